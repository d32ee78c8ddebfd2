/*
 * Stores, combines and multiplies dense matrices whose doubles sit in one vector, laid out as the
 * storage tag says. StoredCount turns a shape into a number of doubles and Allocate makes them;
 * the logical size may later change within that storage, so loops run to rows, cols or size and
 * not to the end of the vector. Elementwise operations share one walk over the cells the target
 * stores. The matrix products share kernels that take accessors: raw indexing when every operand
 * is full, the virtual At otherwise. Products add to their target, so a caller who wants the plain
 * product clears it first.
 */
#include "solvers/dense_matrix.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <string>

#include "control/base/little_endian.h"
#include "control/base/messages.h"

namespace Math_Group
{
namespace
{
std::string SizeText(const Matrix& m)
{
    return std::to_string(m.Rows()) + " x " + std::to_string(m.Cols());
}

// Ends the run when the matrices of an operation do not fit each other.
void RequireFit(bool fits, const char* caller, std::initializer_list<const Matrix*> matrices)
{
    if (fits) return;
    std::string sizes;
    // Lists the logical sizes in argument order, for example "2 x 3, 4 x 1"; the text is built
    // only once the check has failed.
    for (const Matrix* m : matrices) sizes += (sizes.empty() ? "" : ", ") + SizeText(*m);
    ExitWithError(std::string("Math_Group::") + caller + ": matrix sizes do not fit (" + sizes +
                  ")");
}

// Number of stored doubles, refused like any failed allocation when it is
// negative or would not fit the 32-bit size.
int CheckedCount(long long count)
{
    // The -1 that StoredCount returns for a negative shape ends here too. For a packed matrix the
    // largest order accepted is 65535 (2147450880 doubles); 65536 would need 2147516416, more than
    // INT_MAX.
    if (count < 0 || count > INT_MAX) throw std::bad_alloc();
    return static_cast<int>(count);
}

long long PackedCount(long long n)
{
    // The product is formed in long long, so any int order can be counted before CheckedCount
    // judges it; in int it would already overflow at n = 46341.
    return n * (n + 1) / 2;
}

// C(i, j) += f sum_k A(i, k) B(k, j) for i < rows, j < cols (j <= i when
// lower), with the entries reached through the accessors.
template <typename GetA, typename GetB, typename RefC>
void MultiplyKernel(int rows, int inner, int cols, bool lower, double f, GetA a, GetB b, RefC c)
{
    for (int i = 0; i < rows; ++i)
    {
        // With lower set, row 1 stops after j = 1. A packed target thus gets each cell updated
        // from one side only, since (i, j) and (j, i) share a double; in a full target the entries
        // above the diagonal stay as they were.
        const int j_end = lower ? std::min(i + 1, cols) : cols;
        for (int k = 0; k < inner; ++k)
        {
            // k runs outside j so that f * A(i, k) is formed once and the inner loop moves along
            // rows of B and C. C is written while A and B are still being read, so it must be a
            // different matrix from both.
            const double fa = f * a(i, k);
            for (int j = 0; j < j_end; ++j) c(i, j) += fa * b(k, j);
        }
    }
}

// D(a, j) += sum_l (sum_k A(a, k) B(k, l)) C(l, j) for a < rows, j < cols
// (j <= a when lower).
template <typename GetA, typename GetB, typename GetC, typename RefD>
void TripleProductKernel(int rows, int inner_k, int inner_l, int cols, bool lower, GetA a, GetB b,
                         GetC c, RefD d)
{
    for (int r = 0; r < rows; ++r)
    {
        const int j_end = lower ? std::min(r + 1, cols) : cols;
        for (int l = 0; l < inner_l; ++l)
        {
            // Entry (r, l) of A B is summed once and then spread over row r of D, which saves both
            // a temporary matrix and a fourth nested loop.
            double ab = 0.0;
            for (int k = 0; k < inner_k; ++k) ab += a(r, k) * b(k, l);
            for (int j = 0; j < j_end; ++j) d(r, j) += ab * c(l, j);
        }
    }
}
}  // namespace

// ---------------------------------------------------------------- Matrix

Matrix::Matrix() = default;

Matrix::Matrix(int rows, int cols) : Matrix(Storage::full, rows, cols) {}

Matrix::Matrix(Storage kind, int rows, int cols) : symmetric(kind != Storage::full), storage(kind)
{
    // Allocate reads the storage tag, which the initializer list has already set.
    Allocate(rows, cols);
}

Matrix::Matrix(const Matrix& other, KeepStorage)
    : rows(other.rows),
      rows_max(other.rows_max),
      cols(other.cols),
      cols_max(other.cols_max),
      size(other.size),
      data(other.data),
      symmetric(other.symmetric),
      storage(other.storage)
{
}

Matrix::Matrix(const Matrix& other) : Matrix(other, KeepStorage())
{
    // The member-wise copy is already complete for a full matrix, including any storage beyond its
    // logical size.
    if (other.storage == Storage::full) return;
    // A packed or diagonal matrix becomes a full one with the same entries.
    storage = Storage::full;
    // The tag has to be full before this call, because StoredCount picks its formula by it. The
    // entries are then read through the other's virtual At, which expands its scheme; the
    // symmetric flag copied earlier stays set, so later products of this copy still fill only j <=
    // i.
    Allocate(other.rows, other.cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) data[FullIndex(i, j)] = other.At(i, j);
}

Matrix& Matrix::operator=(const Matrix& other)
{
    // Shape, scheme and symmetric flag of the target stay. Assigning to a default-constructed 0 x
    // 0 matrix therefore copies nothing.
    if (this != &other) Assign(other);
    return *this;
}

Matrix& Matrix::operator=(double value)
{
    Fill(value);
    return *this;
}

long long Matrix::StoredCount(int new_rows, int new_cols) const
{
    if (new_rows < 0 || new_cols < 0) return -1;
    switch (storage)
    {
        case Storage::packed:
            // The packed and diagonal counts ignore new_cols, so callers make sure beforehand that
            // the shape is square.
            return PackedCount(new_rows);
        case Storage::diagonal:
            return new_rows;
        default:
            return static_cast<long long>(new_rows) * new_cols;
    }
}

void Matrix::Allocate(int new_rows, int new_cols)
{
    // Count and vector come before the size fields, so a refused or failed allocation leaves the
    // matrix as it was.
    const int n = CheckedCount(StoredCount(new_rows, new_cols));
    data = std::vector<double>(static_cast<std::size_t>(n), 0.0);
    rows = rows_max = new_rows;
    cols = cols_max = new_cols;
    size = n;
}

const char* Matrix::ClassName() const
{
    switch (storage)
    {
        case Storage::packed:
            return "SymMatrix";
        case Storage::diagonal:
            return "DiagonalMatrix";
        default:
            return "Matrix";
    }
}

void Matrix::RequireSquare(const char* operation, int new_rows, int new_cols) const
{
    if (storage != Storage::full && new_rows != new_cols)
        ExitWithError(std::string("Math_Group::") + ClassName() + "::" + operation +
                      ": the matrix is square, not " + std::to_string(new_rows) + " x " +
                      std::to_string(new_cols));
}

void Matrix::Reallocate(int new_rows, int new_cols)
{
    RequireSquare("Reallocate", new_rows, new_cols);
    Allocate(new_rows, new_cols);
    // A full matrix that inherited the flag from a packed or diagonal one loses it here; the other
    // schemes keep it.
    symmetric = storage != Storage::full;
}

void Matrix::SetLogicalSize(int new_rows, int new_cols)
{
    RequireSquare("SetLogicalSize", new_rows, new_cols);
    const long long count = StoredCount(new_rows, new_cols);
    // The limit is the number of doubles, not rows_max and cols_max, so a full 2 x 6 matrix may
    // become 3 x 4.
    if (count < 0 || count > static_cast<long long>(data.size()))
        ExitWithError(std::string("Math_Group::") + ClassName() + "::SetLogicalSize: " +
                      std::to_string(new_rows) + " x " + std::to_string(new_cols) +
                      " does not fit the storage of " + std::to_string(data.size()) + " values");
    // No values move. A full matrix uses cols as its row stride, so shrinking 3 x 3 to 2 x 2 makes
    // data[2] entry (1, 0) where it was (0, 2). Packed and diagonal positions do not depend on the
    // size, so their leading entries keep their indices.
    rows = new_rows;
    cols = new_cols;
    size = static_cast<int>(count);
}

int Matrix::FullIndex(int i, int j) const
{
    assert(i >= 0 && i < rows && j >= 0 && j < cols);
    return i * cols + j;
}

void Matrix::Fill(double x)
{
    // Doubles beyond the logical size keep their values.
    std::fill(data.begin(), data.begin() + size, x);
}

void Matrix::Scale(double x)
{
    for (int k = 0; k < size; ++k) data[k] *= x;
}

void Matrix::DivideBy(double x)
{
    for (int k = 0; k < size; ++k) data[k] /= x;
}

void Matrix::AddScalar(double x)
{
    for (int k = 0; k < size; ++k) data[k] += x;
}

double& Matrix::At(int i, int j)
{
    return data[FullIndex(i, j)];
}

double Matrix::At(int i, int j) const
{
    return data[FullIndex(i, j)];
}

template <typename Op>
void Matrix::ApplyToStoredEntries(const Matrix& m, const char* caller, Op op)
{
    // The target's shape sets the range, so a larger m contributes only its leading part.
    RequireFit(m.rows >= rows && m.cols >= cols, caller, {this, &m});
    switch (storage)
    {
        case Storage::full:
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j)
                    op(data[i * cols + j],
                       m.storage == Storage::full ? m.data[i * m.cols + j] : m.At(i, j));
            break;
        case Storage::packed:  // each cell once: the upper triangle
            // Only i <= j is read from m, so the lower triangle of a full m has no influence. Cell
            // (1, 2) lands at 1 + 2 * 3 / 2 = 4.
            for (int j = 0; j < cols; ++j)
                for (int i = 0; i <= j; ++i) op(data[i + j * (j + 1) / 2], m.At(i, j));
            break;
        case Storage::diagonal:
            for (int i = 0; i < rows; ++i) op(data[i], m.At(i, i));
            break;
    }
}

void Matrix::Assign(const Matrix& m)
{
    ApplyToStoredEntries(m, "Matrix::Assign", [](double& a, double b) { a = b; });
}

void Matrix::Add(const Matrix& m)
{
    ApplyToStoredEntries(m, "Matrix::Add", [](double& a, double b) { a += b; });
}

void Matrix::Subtract(const Matrix& m)
{
    ApplyToStoredEntries(m, "Matrix::Subtract", [](double& a, double b) { a -= b; });
}

void Matrix::TransposeInto(Matrix& m) const
{
    // m may be smaller than the transpose and then receives its leading part. It must not be this
    // matrix, as entries would be overwritten before they are read.
    RequireFit(m.rows <= cols && m.cols <= rows, "Matrix::TransposeInto", {this, &m});
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < m.cols; ++j) m.At(i, j) = At(j, i);
}

void Matrix::MultiplyInto(const Matrix& B, Matrix& C, double f) const
{
    RequireFit(C.rows <= rows && cols <= B.rows && C.cols <= B.cols, "Matrix::MultiplyInto",
               {this, &B, &C});
    // Each accessor below strides by its own matrix's cols, since B may be larger than the part
    // that C asks for.
    if (storage == Storage::full && B.storage == Storage::full && C.storage == Storage::full)
    {
        const double* a = data.data();
        const double* b = B.data.data();
        double* c = C.data.data();
        MultiplyKernel(
            C.rows, cols, C.cols, symmetric, f, [&](int i, int k) { return a[i * cols + k]; },
            [&](int k, int j) { return b[k * B.cols + j]; },
            [&](int i, int j) -> double& { return c[i * C.cols + j]; });
        return;
    }
    MultiplyKernel(
        C.rows, cols, C.cols, symmetric, f, [&](int i, int k) { return At(i, k); },
        [&](int k, int j) { return B.At(k, j); },
        [&](int i, int j) -> double& { return C.At(i, j); });
}

void Matrix::TripleProductInto(const Matrix& B, const Matrix& C, Matrix& D) const
{
    RequireFit(D.rows <= rows && cols <= B.rows && C.rows <= B.cols && D.cols <= C.cols,
               "Matrix::TripleProductInto", {this, &B, &C, &D});
    if (storage == Storage::full && B.storage == Storage::full && C.storage == Storage::full &&
        D.storage == Storage::full)
    {
        const double* a = data.data();
        const double* b = B.data.data();
        const double* c = C.data.data();
        double* d = D.data.data();
        TripleProductKernel(
            D.rows, cols, C.rows, D.cols, symmetric, [&](int i, int k) { return a[i * cols + k]; },
            [&](int k, int l) { return b[k * B.cols + l]; },
            [&](int l, int j) { return c[l * C.cols + j]; },
            [&](int i, int j) -> double& { return d[i * D.cols + j]; });
        return;
    }
    // The symmetric flag comes from this matrix alone; those of B, C and D play no part.
    TripleProductKernel(
        D.rows, cols, C.rows, D.cols, symmetric, [&](int i, int k) { return At(i, k); },
        [&](int k, int l) { return B.At(k, l); }, [&](int l, int j) { return C.At(l, j); },
        [&](int i, int j) -> double& { return D.At(i, j); });
}

void Matrix::MultiplyVector(const double* x, double* y, double f) const
{
    for (int i = 0; i < rows; ++i)
    {
        double sum = 0.0;
        if (storage == Storage::full)
            for (int j = 0; j < cols; ++j) sum += data[i * cols + j] * x[j];
        else
            for (int j = 0; j < cols; ++j) sum += At(i, j) * x[j];
        // y is updated row by row while x is still needed for later rows, so the two arrays must
        // not overlap.
        y[i] += f * sum;
    }
}

void Matrix::WriteBinary(std::ostream& os) const
{
    for (int k = 0; k < size; ++k) WriteLittleEndianDouble(os, data[k]);
}

bool Matrix::ReadBinary(std::istream& is)
{
    // The stream carries no shape, so this matrix must already have the size and scheme of the one
    // written.
    for (int k = 0; k < size; ++k)
        if (!ReadLittleEndianDouble(is, data[k])) return false;
    return true;
}

void Matrix::Print(std::ostream& os) const
{
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(12);
    for (int i = 0; i < rows; ++i)
    {
        os << "| ";
        // At is virtual, so packed and diagonal matrices print as full squares.
        for (int j = 0; j < cols; ++j) os << At(i, j) << " ";
        os << "| " << '\n';
    }
    os << '\n';
}

// ---------------------------------------------------------------- SymMatrix

SymMatrix::SymMatrix(int n) : Matrix(Storage::packed, n, n) {}

double& SymMatrix::At(int i, int j)
{
    assert(i >= 0 && i < rows && j >= 0 && j < cols);
    // Both (1, 2) and (2, 1) give data[1 + 2 * 3 / 2] = data[4]; on the diagonal the two formulas
    // agree.
    return i < j ? data[i + j * (j + 1) / 2] : data[j + i * (i + 1) / 2];
}

double SymMatrix::At(int i, int j) const
{
    assert(i >= 0 && i < rows && j >= 0 && j < cols);
    return i < j ? data[i + j * (j + 1) / 2] : data[j + i * (i + 1) / 2];
}

// ---------------------------------------------------------------- DiagonalMatrix

DiagonalMatrix::DiagonalMatrix(int n) : Matrix(Storage::diagonal, n, n) {}

double& DiagonalMatrix::At(int i, int j)
{
    assert(i >= 0 && i < rows && j >= 0 && j < cols);
    if (i == j) return data[i];
    // The cell still holds what was written through the previous off-diagonal reference, so the
    // assert reports a non-zero write at the next such access, not at the write itself.
    assert(zero_cell == 0.0 && "a non-zero value was written off the diagonal");
    zero_cell = 0.0;
    return zero_cell;
}

double DiagonalMatrix::At(int i, int j) const
{
    assert(i >= 0 && i < rows && j >= 0 && j < cols);
    return i == j ? data[i] : 0.0;
}

double* DiagonalMatrix::Element(int i)
{
    assert(i >= 0 && i < rows);
    // The pointer is valid until Reallocate replaces the vector.
    return &data[i];
}

}  // namespace Math_Group
