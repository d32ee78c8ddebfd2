// Dense matrices: storage schemes, products, binary form and printing.
#include "solvers/dense_matrix.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

#include "test_support.h"

using Math_Group::DiagonalMatrix;
using Math_Group::Matrix;
using Math_Group::SymMatrix;

namespace
{
// A rows x cols matrix from row-major values.
Matrix Make(int rows, int cols, std::initializer_list<double> values)
{
    Matrix m(rows, cols);
    // The list is read row by row without a bounds check, so it must hold rows x cols values.
    auto v = values.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m.At(i, j) = *v++;
    return m;
}

// Compares by logical position, not by storage: a packed or diagonal matrix is listed as its full
// square, so a SymMatrix of order 3 needs nine values although it stores six.
void ExpectEntries(const Matrix& m, std::initializer_list<double> values)
{
    auto v = values.begin();
    for (int i = 0; i < m.Rows(); ++i)
        for (int j = 0; j < m.Cols(); ++j)
            EXPECT_EQ(m.At(i, j), *v++) << "entry (" << i << ", " << j << ")";
}

TEST(DenseMatrix, ConstructionZeroesAndStoresRowMajor)
{
    Matrix m(2, 3);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_EQ(m.RowsMax(), 2);
    EXPECT_EQ(m.ColsMax(), 3);
    EXPECT_FALSE(m.IsSymmetric());
    ExpectEntries(m, {0, 0, 0, 0, 0, 0});
    m.At(1, 2) = 7.0;
    // Row 1, column 2 with three columns per row lands at index 5, the last of the six values.
    EXPECT_EQ(m.Data()[1 * 3 + 2], 7.0);
    // (i) alone is the entry of a column vector
    Matrix column(3, 1);
    column.At(2) = 4.0;
    EXPECT_EQ(column.At(2, 0), 4.0);

    Matrix empty;
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.Rows(), 0);
}

TEST(DenseMatrix, SymmetricMatrixPacksTheUpperTriangleByColumns)
{
    SymMatrix m(3);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_TRUE(m.IsSymmetric());
    // Entry (i, j) with i <= j sits at j (j + 1) / 2 + i: (0, 2) gives 3, (1, 2) gives 4 and (2,
    // 2) gives 5. The mirrored index (2, 0) must yield the same address, so a write to either
    // triangle changes both.
    EXPECT_EQ(&m.At(0, 2), m.Data() + 3);
    EXPECT_EQ(&m.At(2, 0), m.Data() + 3);
    EXPECT_EQ(&m.At(1, 1), m.Data() + 2);
    EXPECT_EQ(&m.At(1, 2), m.Data() + 4);
    EXPECT_EQ(&m.At(2, 2), m.Data() + 5);
    m.At(2, 1) = 3.0;
    EXPECT_EQ(m.At(1, 2), 3.0);
    // The scalar operations run over the six stored values only.
    m.Fill(2.0);
    m.Scale(3.0);
    m.AddScalar(1.0);
    m.DivideBy(7.0);
    // Each value runs through 2 x 3 + 1 = 7 and 7 / 7 = 1, all exact in binary, so exact
    // comparison is valid.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m.Data()[k], 1.0);
}

TEST(DenseMatrix, DiagonalMatrixReadsZeroOffTheDiagonal)
{
    DiagonalMatrix d(4);
    EXPECT_EQ(d.Size(), 4);
    EXPECT_TRUE(d.IsSymmetric());
    d.Fill(5.0);
    // Through a const reference only the const access can be called, which keeps these reads apart
    // from the writable access used below.
    const DiagonalMatrix& cd = d;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(cd.At(i, j), i == j ? 5.0 : 0.0);
    *d.Element(2) = 1.5;
    EXPECT_EQ(d.At(2, 2), 1.5);
    // Writable access off the diagonal: a zero written there reaches no
    // other entry, and every later read is still 0.
    d.At(1, 2) = 0.0;
    EXPECT_EQ(d.At(3, 0), 0.0);
    EXPECT_EQ(cd.At(1, 2), 0.0);
}

#ifndef NDEBUG
TEST(DenseMatrixDeathTest, DebugBuildsCheckIndicesAndOffDiagonalWrites)
{
    Matrix m(2, 2);
    EXPECT_DEATH(m.At(2, 0), "");
    EXPECT_DEATH(m.At(0, -1), "");
    SymMatrix s(2);
    EXPECT_DEATH(s.At(0, 2), "");
    DiagonalMatrix d(3);
    // The access returns before the assignment stores 4.0, so only a later access can notice the
    // bad value. That is why the block needs the second At.
    EXPECT_DEATH(
        {
            d.At(0, 1) = 4.0;
            d.At(1, 0);
        },
        "non-zero value was written off the diagonal");
}
#endif

TEST(DenseMatrix, CopiesExpandPackedMatricesAndAssignmentKeepsTheSize)
{
    SymMatrix s(2);
    s.At(0, 0) = 1.0;
    s.At(0, 1) = 2.0;
    s.At(1, 1) = 3.0;
    // The three packed values become four, with (0, 1) copied to (1, 0) as well. The symmetry flag
    // travels with the copy even though the storage is now full.
    Matrix full(s);
    EXPECT_EQ(full.Size(), 4);
    EXPECT_TRUE(full.IsSymmetric());
    ExpectEntries(full, {1, 2, 2, 3});
    // Reallocation gives fresh zeros and clears the flag.
    full.Reallocate(3, 2);
    EXPECT_FALSE(full.IsSymmetric());
    EXPECT_EQ(full.Size(), 6);
    ExpectEntries(full, {0, 0, 0, 0, 0, 0});

    SymMatrix copy(s);
    EXPECT_EQ(copy.Size(), 3);
    EXPECT_EQ(copy.At(1, 0), 2.0);

    // Assignment copies over this matrix's own rows and columns.
    Matrix small(1, 2);
    // The target stays 1 x 2, so only entries (0, 0) and (0, 1) of the 2 x 3 source are taken.
    small = Make(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(small.Rows(), 1);
    ExpectEntries(small, {1, 2});
    small = 9.0;
    ExpectEntries(small, {9, 9});
}

TEST(DenseMatrix, VariantsReallocateInTheirOwnScheme)
{
    SymMatrix s(2);
    s.Reallocate(4, 4);
    // Order 4 packs into 4 x 5 / 2 = 10 values; a full scheme would need 16.
    EXPECT_EQ(s.Size(), 10);
    EXPECT_TRUE(s.IsSymmetric());
    DiagonalMatrix d(2);
    d.Reallocate(5, 5);
    EXPECT_EQ(d.Size(), 5);
    PMX_EXPECT_FATAL(s.Reallocate(2, 3),
                     "Math_Group::SymMatrix::Reallocate: the matrix is square, not 2 x 3");
}

TEST(DenseMatrix, LogicalSizeWorksOnTheLeadingStorage)
{
    Matrix m(3, 3);
    // The row stride follows the logical column count, not the allocated one: (1, 1) moves to 1 x
    // 2 + 1 = 3, where the 3 x 3 layout had it at 4.
    m.SetLogicalSize(2, 2);
    EXPECT_EQ(m.Size(), 4);
    EXPECT_EQ(m.RowsMax(), 3);
    m.At(1, 1) = 1.0;
    EXPECT_EQ(m.Data()[3], 1.0);
    m.Fill(2.0);
    EXPECT_EQ(m.Data()[4], 0.0);  // beyond the logical size
    // The limit is the number of stored values, not each dimension: 1 x 9 fits the nine values
    // although the matrix was built with three columns.
    m.SetLogicalSize(1, 9);
    EXPECT_EQ(m.Size(), 9);

    SymMatrix s(4);
    s.SetLogicalSize(3);
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Rows(), 3);
    DiagonalMatrix d(4);
    d.SetLogicalSize(2);
    EXPECT_EQ(d.Size(), 2);

    PMX_EXPECT_FATAL(m.SetLogicalSize(4, 3),
                     "Math_Group::Matrix::SetLogicalSize: 4 x 3 does not fit the storage of 9 "
                     "values");
    // Order 5 would need 5 x 6 / 2 = 15 packed values, more than the 10 allocated for order 4.
    PMX_EXPECT_FATAL(s.SetLogicalSize(5),
                     "Math_Group::SymMatrix::SetLogicalSize: 5 x 5 does not fit the storage of "
                     "10 values");
}

TEST(DenseMatrix, SizesThatCannotBeStoredFailLikeAllocation)
{
    EXPECT_THROW(Matrix(70000, 70000), std::bad_alloc);  // 4.9e9 doubles
    EXPECT_THROW(Matrix(-1, 3), std::bad_alloc);
    // Even packed, this needs 70000 x 70001 / 2 = 2450035000 values, above the largest 32-bit int.
    EXPECT_THROW(SymMatrix(70000), std::bad_alloc);
    Matrix m(2, 2);
    // The product is 2^32, which wraps to 0 in 32-bit arithmetic; a size computed that way would
    // pass for an empty matrix.
    EXPECT_THROW(m.Reallocate(1 << 16, 1 << 16), std::bad_alloc);
}

TEST(DenseMatrix, AddSubtractAndAssignVisitEveryStoredCellOnce)
{
    const Matrix sym = Make(3, 3, {1, 2, 3, 2, 4, 5, 3, 5, 6});
    SymMatrix s(3);
    s.Add(sym);
    // The full operand holds each off-diagonal value twice, but the packed target has one cell for
    // both. Visiting both would make (0, 1) 8 after two additions instead of 4.
    s.Add(sym);
    ExpectEntries(s, {2, 4, 6, 4, 8, 10, 6, 10, 12});
    s.Subtract(sym);
    ExpectEntries(s, {1, 2, 3, 2, 4, 5, 3, 5, 6});

    Matrix full(3, 3);
    full.Assign(s);
    ExpectEntries(full, {1, 2, 3, 2, 4, 5, 3, 5, 6});
    full.Add(Make(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}));
    ExpectEntries(full, {2, 3, 4, 3, 5, 6, 4, 6, 7});

    DiagonalMatrix d(3);
    // Only the diagonal has storage here, so the off-diagonal values of the source are dropped.
    d.Assign(sym);
    ExpectEntries(d, {1, 0, 0, 0, 4, 0, 0, 0, 6});

    PMX_EXPECT_FATAL(full.Add(Matrix(2, 3)),
                     "Math_Group::Matrix::Add: matrix sizes do not fit (3 x 3, 2 x 3)");
}

TEST(DenseMatrix, TransposeIntoAnotherMatrix)
{
    const Matrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    Matrix t(3, 2);
    a.TransposeInto(t);
    ExpectEntries(t, {1, 4, 2, 5, 3, 6});
}

TEST(DenseMatrix, MultiplyIntoAddsTheScaledProduct)
{
    const Matrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix b = Make(3, 2, {1, 0, 0, 1, 2, -1});
    Matrix c = Make(2, 2, {1, 1, 1, 1});
    // The result is added to what c holds: entry (0, 0) becomes 1 + 2 x 7 = 15 and (1, 0) becomes
    // 1 + 2 x 16 = 33.
    a.MultiplyInto(b, c, 2.0);
    // a b = [7 -1; 16 -1]
    ExpectEntries(c, {15, -1, 33, -1});

    // The same through packed and diagonal operands.
    SymMatrix s(2);
    s.At(0, 0) = 1;
    s.At(0, 1) = 2;
    s.At(1, 1) = 3;
    DiagonalMatrix d(2);
    *d.Element(0) = 2;
    *d.Element(1) = -1;
    Matrix e(2, 2);
    d.MultiplyInto(Make(2, 2, {1, 2, 3, 4}), e);
    ExpectEntries(e, {2, 0, -3, -4});  // only j <= i: d is flagged symmetric
    Matrix g(2, 2);
    Make(2, 2, {1, 1, 0, 1}).MultiplyInto(s, g);
    // A symmetric right factor does not restrict the result; the left factor is unflagged, so (0,
    // 1) is computed too.
    ExpectEntries(g, {3, 5, 2, 3});

    PMX_EXPECT_FATAL(a.MultiplyInto(a, c),
                     "Math_Group::Matrix::MultiplyInto: matrix sizes do not fit (2 x 3, 2 x 3, "
                     "2 x 2)");
}

TEST(DenseMatrix, SymmetricFactorComputesOnlyTheLowerTriangle)
{
    SymMatrix s(2);
    s.At(0, 0) = 1;
    s.At(0, 1) = 2;
    s.At(1, 1) = 3;
    Matrix c = Make(2, 2, {-1, -1, -1, -1});
    s.MultiplyInto(Make(2, 2, {1, 0, 0, 1}), c);
    // With the identity as right factor, s is added to the -1 entries: (1, 0) becomes -1 + 2 = 1,
    // while (0, 1) keeps its -1.
    ExpectEntries(c, {0, -1, 1, 2});  // C(0, 1) untouched

    // Into a packed result every cell is computed once.
    const Matrix n = Make(1, 3, {1, 2, 3});
    Matrix nt(3, 1);
    n.TransposeInto(nt);
    SymMatrix mass(3);
    SymMatrix flagged(3);  // an identity flagged symmetric
    for (int i = 0; i < 3; ++i) flagged.At(i, i) = 1.0;
    Matrix outer(3, 3);
    nt.MultiplyInto(n, outer);
    // The flagged left factor limits the work to j <= i. Without that, (0, 1) and (1, 0) would
    // both add into the same packed cell and give 4 instead of 2.
    flagged.MultiplyInto(outer, mass);
    ExpectEntries(mass, {1, 2, 3, 2, 4, 6, 3, 6, 9});
}

TEST(DenseMatrix, TripleProductEqualsTwoProducts)
{
    const Matrix bt = Make(3, 2, {1, 2, 0, 1, -1, 3});
    const Matrix k = Make(2, 2, {2, 1, 1, 4});
    Matrix b(2, 3);
    bt.TransposeInto(b);
    Matrix d = Make(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    bt.TripleProductInto(k, b, d);

    Matrix kb(2, 3), expected = Make(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Products accumulate, so kb has to start from zeros, while expected starts from the same ones
    // as d.
    k.MultiplyInto(b, kb);
    bt.MultiplyInto(kb, expected);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(d.At(i, j), expected.At(i, j));

    // A symmetric first factor: lower triangle only.
    SymMatrix s(2);
    s.At(0, 0) = 1;
    s.At(1, 1) = 1;
    Matrix f(2, 2);
    s.TripleProductInto(k, Make(2, 2, {1, 0, 0, 1}), f);
    // The full product is k itself; (0, 1) would be 1 but stays 0 because s is flagged symmetric.
    ExpectEntries(f, {2, 0, 1, 4});
}

TEST(DenseMatrix, MultiplyVectorAddsTheScaledProduct)
{
    const Matrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const double x[3] = {1, -1, 2};
    double y[2] = {1, 1};
    a.MultiplyVector(x, y, 0.5);
    // The first row gives 1 - 2 + 6 = 5 and the second 4 - 5 + 12 = 11, each halved and added to
    // the initial 1.
    EXPECT_EQ(y[0], 1 + 0.5 * 5);
    EXPECT_EQ(y[1], 1 + 0.5 * 11);

    SymMatrix s(2);
    s.At(0, 1) = 1;
    const double u[2] = {3, 4};
    double v[2] = {0, 0};
    s.MultiplyVector(u, v);
    // Unlike the matrix product, the vector product uses both triangles: the single stored value
    // couples v[0] to u[1] and v[1] to u[0].
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v[1], 3);
}

TEST(DenseMatrix, BinaryFormIsLittleEndianDoublesWithoutSizes)
{
    SymMatrix s(2);
    s.At(0, 0) = 1.0;
    s.At(0, 1) = -2.5;
    s.At(1, 1) = 1e-300;
    std::stringstream stream;
    s.WriteBinary(stream);
    const std::string bytes = stream.str();
    // Only the three packed values are written, 8 bytes each. The reader must therefore already
    // have the right order and scheme, as back does below.
    ASSERT_EQ(bytes.size(), 24u);
    // The explicit length is needed because the bytes begin with zeros, which would otherwise end
    // the string at once.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8));  // 1.0

    SymMatrix back(2);
    EXPECT_TRUE(back.ReadBinary(stream));
    EXPECT_EQ(back.At(1, 0), -2.5);
    EXPECT_EQ(back.At(1, 1), 1e-300);

    // Twenty bytes hold two whole doubles and half of the third, so the read has to report
    // failure.
    std::stringstream truncated(bytes.substr(0, 20));
    EXPECT_FALSE(back.ReadBinary(truncated));
}

TEST(DenseMatrix, PrintWritesRowsBetweenBars)
{
    const Matrix m = Make(2, 3, {1, -2.5, 0, 1e-3, 123456.789, 7});
    std::ostringstream os;
    m.Print(os);
    EXPECT_EQ(os.str(),
              "| 1.000000000000e+00 -2.500000000000e+00 0.000000000000e+00 | \n"
              "| 1.000000000000e-03 1.234567890000e+05 7.000000000000e+00 | \n"
              "\n");
    // The notation stays set on the stream.
    os.str("");
    // Emptying the buffer leaves the format flags and precision alone, so this value shows what
    // Print left set.
    os << 0.5;
    EXPECT_EQ(os.str(), "5.000000000000e-01");

    SymMatrix s(2);
    s.At(0, 1) = 1;
    std::ostringstream packed;
    // Printing goes by logical entries: the one stored off-diagonal value appears in both rows.
    s.Print(packed);
    EXPECT_EQ(packed.str(),
              "| 0.000000000000e+00 1.000000000000e+00 | \n"
              "| 1.000000000000e+00 0.000000000000e+00 | \n\n");
}

}  // namespace
