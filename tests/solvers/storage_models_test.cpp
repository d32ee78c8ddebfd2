// The six storage models hold and multiply the same matrices alike, and the
// operation table follows the current matrix.
#include <gtest/gtest.h>

#include <array>

#include "solvers/preconditioners.h"
#include "solvers/storage_columns.h"
#include "solvers/storage_dense.h"
#include "solvers/storage_ellpack.h"
#include "solvers/storage_rows.h"
#include "storage_test_support.h"

using namespace storage_test;

namespace
{
// Symmetric positive definite, with entries that are not small integers.
const Table symmetric4 = {
    {4.0, 1.5, 0.0, 0.25}, {1.5, 5.0, 0.5, 0.0}, {0.0, 0.5, 3.0, 1.25}, {0.25, 0.0, 1.25, 6.0}};
// Non-symmetric, with a lower entry whose upper partner is absent.
const Table general4 = {
    {4.0, -1.0, 0.0, 0.3}, {-2.0, 4.0, -1.0, 0.0}, {0.7, -2.0, 4.0, -1.0}, {0.0, 0.0, -2.0, 4.0}};
const std::vector<double> x4 = {0.3, -1.7, 2.9, 0.11};

// y = A x and y = A^T x summed in ascending index order, as model 1 does.
std::vector<double> ReferenceProduct(const Table& a, const std::vector<double>& x, bool transposed)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j)
        {
            if (transposed)
                y[j] += a[i][j] * x[i];
            else
                y[i] += a[i][j] * x[j];
        }
    return y;
}

bool SumsRowByRow(int model)
{
    return model != STORAGE_SYMMETRIC_COLUMNS && model != STORAGE_COLUMNS;
}

Table LaplacianTable(int nx, int ny)
{
    const long n = nx * ny;
    Table a(n, std::vector<double>(n, 0.0));
    for (const Triplet& t : Laplacian5Point(nx, ny)) a[t.i][t.j] += t.a;
    return a;
}
// Products to the last bit where the summation order is the same: model 1
// sums each row in column order like the reference; models 2, 5 and 6 sum
// the rows in the order of their entries (diagonal first); the transposed
// products of models 1, 2, 5, 6 add row by row. Models 3 and 4 sum in
// another order and agree to 1e-14.
void ExpectSameProducts(const Table& a, int model, std::vector<double>& rows_product)
{
    const std::vector<double> y = Product(x4);
    const std::vector<double> yt = Product(x4, true);
    ExpectClose(y, ReferenceProduct(a, x4, false));
    ExpectClose(yt, ReferenceProduct(a, x4, true));
    if (model == STORAGE_DENSE)
    {
        EXPECT_EQ(y, ReferenceProduct(a, x4, false));
    }
    if (model == STORAGE_ROWS) rows_product = y;
    if (model == STORAGE_JAGGED_DIAGONAL || model == STORAGE_ELLPACK)
    {
        EXPECT_EQ(y, rows_product);
    }
    if (SumsRowByRow(model))
    {
        EXPECT_EQ(yt, ReferenceProduct(a, x4, true));
    }
}

// One of the 4 x 4 systems in the model, current. Model 5 is built on a mesh
// whose lines give the pattern: the edges of a square, or every pair of
// nodes.
void MakeSmallSystem(const Table& a, int model, bool symmetric)
{
    if (symmetric)
        UseLineMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
    else
        UseCompleteMesh(4);
    MakeMatrix(model, 4);
    AddTable(a, model);
}
}  // namespace

class StorageModels : public StorageTest
{
};

// The symmetric system in all six models, the non-symmetric one in the five
// that keep both triangles.
TEST_F(StorageModels, SmallSystemsReadAndMultiplyAlike)
{
    for (const Table* a : {&symmetric4, &general4})
    {
        const bool symmetric = a == &symmetric4;
        std::vector<double> rows_product;
        for (int model : all_models)
        {
            if (!symmetric && model == STORAGE_SYMMETRIC_COLUMNS) continue;
            SCOPED_TRACE(model);
            MakeSmallSystem(*a, model, symmetric);
            EXPECT_EQ(ReadBack(4), *a);
            ExpectSameProducts(*a, model, rows_product);
            CurrentMatrixDestroy();
        }
    }
}

TEST_F(StorageModels, LaplacianAssembledEdgeByEdgeAgreesAcrossModels)
{
    const int nx = 5, ny = 4;
    const long n = nx * ny;
    const Table reference = LaplacianTable(nx, ny);
    std::vector<double> x(n);
    for (long i = 0; i < n; ++i) x[i] = std::sin(1.0 + i);
    const std::vector<double> dense = ReferenceProduct(reference, x, false);
    std::vector<double> rows_product;
    UseGridMesh(nx, ny);
    for (int model : all_models)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, n);
        AddTriplets(Laplacian5Point(nx, ny), model);
        // Every entry is the same sum in the same order in every model.
        EXPECT_EQ(ReadBack(n), reference);
        const std::vector<double> y = Product(x);
        const std::vector<double> yt = Product(x, true);
        ExpectClose(y, dense);
        ExpectClose(yt, dense);
        if (model == STORAGE_DENSE)
        {
            EXPECT_EQ(y, dense);
        }
        // Models 5 and 6 sum every row in the order of the model-2 rows.
        if (model == STORAGE_ROWS) rows_product = y;
        if (model == STORAGE_JAGGED_DIAGONAL || model == STORAGE_ELLPACK)
        {
            EXPECT_EQ(y, rows_product);
        }
        CurrentMatrixDestroy();
    }
}

TEST_F(StorageModels, TableIsBoundForTheModelOfTheCurrentMatrix)
{
    ASSERT_EQ(SelectStorageModel(STORAGE_ELLPACK), 1);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixMatVek, &M6ApplyMatVek);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixGet, &M2Get);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixPrecondition, &M2Vorkond);
    ASSERT_EQ(SelectStorageModel(STORAGE_JAGGED_DIAGONAL), 1);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixResize, &M2ResizeMatrix);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixMatVek, &M5ApplyMatVek);
    ASSERT_EQ(SelectStorageModel(STORAGE_SYMMETRIC_COLUMNS), 1);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixMatTVek, &M34ApplyMatTVek);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixExportCSR, &ExportCSRByGet);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixDec, &IncNegated);

    // 0 and 7 are refused and leave the table as it was.
    const auto bound_get = MatrixOperationTable.CurrentMatrixGet;
    EXPECT_EQ(SelectStorageModel(0), 0);
    EXPECT_EQ(SelectStorageModel(7), 0);
    EXPECT_EQ(MatrixOperationTable.CurrentMatrixGet, bound_get);

    // The add-entry pointer is the increment slot itself.
    EXPECT_EQ(&matrix_add_entry, &MatrixOperationTable.CurrentMatrixInc);
    SelectStorageModel(STORAGE_DENSE);
    EXPECT_EQ(matrix_add_entry, &M1Inc);
}

TEST_F(StorageModels, SwitchingTheCurrentMatrixRebindsTheTable)
{
    StorageMatrix* dense = CreateZeroedMatrix(3, STORAGE_DENSE);
    EXPECT_EQ(current_matrix, dense);
    matrix_add_entry(0, 2, 5.0);
    StorageMatrix* columns = CreateZeroedMatrix(3, STORAGE_COLUMNS);
    EXPECT_EQ(current_matrix, columns);
    matrix_add_entry(2, 0, 7.0);
    EXPECT_EQ(CurrentMatrixGet(0, 2), 0.0);

    EXPECT_EQ(MakeMatrixCurrent(dense), 1);
    EXPECT_EQ(CurrentMatrixGet(0, 2), 5.0);
    EXPECT_EQ(CurrentMatrixGet(2, 0), 0.0);
    EXPECT_EQ(CurrentMatrixDestroy(), nullptr);
    EXPECT_EQ(current_matrix, nullptr);
    EXPECT_EQ(MakeMatrixCurrent(nullptr), 0);

    EXPECT_EQ(MakeMatrixCurrent(columns), 1);
    EXPECT_EQ(CurrentMatrixGet(2, 0), 7.0);
}

TEST_F(StorageModels, GenericOperationsGoThroughTheBoundSlots)
{
    for (int model : general_models)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 3);
        CurrentMatrixSet(0, 1, 6.0);
        CurrentMatrixDec(0, 1, 2.0);
        EXPECT_EQ(CurrentMatrixGet(0, 1), 4.0);
        CurrentMatrixDiv(0, 1, 8.0);
        EXPECT_EQ(CurrentMatrixGet(0, 1), 0.5);
        CurrentMatrixMul(0, 1, 3.0);
        EXPECT_EQ(CurrentMatrixGet(0, 1), 1.5);
        CurrentMatrixCopy(2, 0, 0, 1);
        EXPECT_EQ(CurrentMatrixGet(2, 0), 1.5);
        CurrentMatrixDestroy();
    }
}

TEST_F(StorageModels, CapacitiesFollowTheProblemDimension)
{
    const struct
    {
        int index;
        int32_t initial, step;
    } cases[] = {{0, 3, 1}, {1, 11, 2}, {2, 33, 6}, {3, 33, 6}, {-1, 33, 6}};
    for (const auto& c : cases)
    {
        SetSparseCapacities(c.index);
        EXPECT_EQ(sparse_initial_entries, c.initial) << c.index;
        EXPECT_EQ(sparse_growth_step, c.step) << c.index;
        EXPECT_EQ(SparseInitialEntries(), c.initial);
        EXPECT_EQ(SparseGrowthStep(), c.step);
    }
    // Without an argument the dimension of the mesh decides (-1 before any mesh).
    const int saved = problem_dimension_index;
    problem_dimension_index = 0;
    SetSparseCapacities();
    EXPECT_EQ(sparse_initial_entries, 3);
    problem_dimension_index = -1;
    SetSparseCapacities();
    EXPECT_EQ(sparse_initial_entries, 33);
    problem_dimension_index = saved;
}

TEST_F(StorageModels, CompressedRowsBeginWithTheDiagonal)
{
    const std::vector<double> in1 = {1, 2, 3, 4}, in2 = {5, 6, 7, 8};
    for (int model : {STORAGE_DENSE, STORAGE_ROWS, STORAGE_COLUMNS, STORAGE_ELLPACK})
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 4);
        AddTable(general4, model);
        CurrentMatrixSet(1, 1, 0.0);  // a zero diagonal is still written first
        CompressedRowExport csr;
        std::vector<double> out1(4), out2(4);
        CurrentMatrixExportCSR(csr, in1.data(), out1.data(), in2.data(), out2.data());
        EXPECT_EQ(csr.row_starts, (std::vector<int32_t>{1, 4, 7, 11, 13}));
        EXPECT_EQ(csr.columns, (std::vector<int32_t>{1, 2, 4, 2, 1, 3, 3, 1, 2, 4, 4, 3}));
        EXPECT_EQ(csr.values, (std::vector<double>{4, -1, 0.3, 0, -2, -1, 4, 0.7, -2, -1, 4, -2}));
        EXPECT_EQ(out1, in1);
        EXPECT_EQ(out2, in2);
        CurrentMatrixDestroy();
    }
    // Model 5 writes its rows as stored: the mesh pattern, diagonal first.
    MakeMatrix(STORAGE_JAGGED_DIAGONAL, 4);
    AddTable({{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}},
             STORAGE_JAGGED_DIAGONAL);
    CompressedRowExport csr;
    CurrentMatrixExportCSR(csr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(csr.row_starts, (std::vector<int32_t>{1, 3, 6, 9, 11}));
    EXPECT_EQ(csr.columns, (std::vector<int32_t>{1, 2, 2, 1, 3, 3, 2, 4, 4, 3}));
    EXPECT_EQ(csr.values, (std::vector<double>{2, -1, 2, -1, -1, 2, -1, -1, 2, -1}));
}

// A block increment is the increments of its entries, row after row: the
// same stored entries in the same order and the same sums, bit for bit. The
// blocks name a row and a column twice (as an element with a repeated node
// does), hold exact zeros (not stored) and outgrow the initial room of the
// rows of model 2; one is the 8 x 8 block of a hexahedron.
TEST_F(StorageModels, BlockIncrementEqualsItsEntriesOneByOne)
{
    SetSparseCapacities(0);  // rows of model 2 with room for 3 entries, grown by 1
    constexpr long n = 9;
    const long rows[] = {3, 0, 7, 3};
    const long columns[] = {7, 3, 0, 8, 3, 5};
    // 4 x 6 values with a row stride of 7 (the last column is not read).
    std::vector<double> values;
    for (int k = 0; k < 4 * 7; ++k) values.push_back(k % 5 == 0 ? 0.0 : 0.1 * k - 1.3 / (k + 1));
    const long rows2[] = {1, 4, 6, 2, 8, 5};
    const long columns2[] = {2, 6, 1, 4};
    const long hexahedron[] = {0, 1, 4, 3, 5, 6, 8, 4};
    for (int model : general_models)
    {
        SCOPED_TRACE(model);
        CompressedRowExport one_by_one, block;
        Table expected;
        for (bool as_block : {false, true})
        {
            MakeMatrix(model, n);
            for (int pass = 0; pass < 2; ++pass)
            {
                const double* v = values.data() + pass;
                if (as_block)
                {
                    CurrentMatrixIncBlock(rows, 4, columns, 6, v, 7);
                    CurrentMatrixIncBlock(rows2, 6, columns2, 4, v, 4);
                    CurrentMatrixIncBlock(hexahedron, 3, hexahedron, 8, v, 8);
                    continue;
                }
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 6; ++c) matrix_add_entry(rows[r], columns[c], v[r * 7 + c]);
                for (int r = 0; r < 6; ++r)
                    for (int c = 0; c < 4; ++c)
                        matrix_add_entry(rows2[r], columns2[c], v[r * 4 + c]);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 8; ++c)
                        matrix_add_entry(hexahedron[r], hexahedron[c], v[r * 8 + c]);
            }
            if (!as_block) expected = ReadBack(n);
            CurrentMatrixExportCSR(as_block ? block : one_by_one, nullptr, nullptr, nullptr,
                                   nullptr);
            if (as_block)
            {
                EXPECT_EQ(ReadBack(n), expected);
            }
            CurrentMatrixDestroy();
        }
        EXPECT_EQ(block.row_starts, one_by_one.row_starts);
        EXPECT_EQ(block.columns, one_by_one.columns);
        EXPECT_EQ(block.values, one_by_one.values);
    }
}

// The same for blocks without a repeated name into rows with room for
// them (appended in one go): two hexahedra sharing a face, each block
// added twice, with zeros among the values, then a block of other rows.
TEST_F(StorageModels, BlockIncrementIntoRowsWithRoomEqualsItsEntriesOneByOne)
{
    SetSparseCapacities(2);  // rows of model 2 with room for 33 entries
    constexpr long n = 12;
    const long first[] = {0, 1, 4, 3, 6, 7, 10, 9};
    const long second[] = {1, 2, 5, 4, 7, 8, 11, 10};
    const long rows[] = {11, 0, 5};
    std::vector<double> values;
    for (int k = 0; k < 72; ++k) values.push_back(k % 7 == 3 ? 0.0 : 0.37 * k - 2.1 / (k + 1));
    for (int model : general_models)
    {
        SCOPED_TRACE(model);
        CompressedRowExport exported[2];
        for (bool as_block : {false, true})
        {
            MakeMatrix(model, n);
            auto add = [&](const long* r, int row_count, const long* c, const double* v)
            {
                if (as_block)
                    CurrentMatrixIncBlock(r, row_count, c, 8, v, 8);
                else
                    for (int i = 0; i < row_count; ++i)
                        for (int j = 0; j < 8; ++j) matrix_add_entry(r[i], c[j], v[i * 8 + j]);
            };
            for (int pass = 0; pass < 2; ++pass)
            {
                add(first, 8, first, values.data() + pass);
                add(second, 8, second, values.data() + 3 * pass);
            }
            add(rows, 3, second, values.data() + 5);
            CurrentMatrixExportCSR(exported[as_block], nullptr, nullptr, nullptr, nullptr);
            CurrentMatrixDestroy();
        }
        EXPECT_EQ(exported[1].row_starts, exported[0].row_starts);
        EXPECT_EQ(exported[1].columns, exported[0].columns);
        EXPECT_EQ(exported[1].values, exported[0].values);
    }
}

// Assemblies repeated after zeroing go where the pass before put them
// (rows keep the columns of their room); whatever happens between or within
// the passes, every row holds the same entries, in the same order, with the
// same values as the entries added one by one. Four hexahedra on a
// 3 x 3 x 2 node grid, four passes, the third one disturbed (the first
// keeps no positions, the second keeps them for the third).
TEST_F(StorageModels, RepeatedBlockAssembliesEqualTheirEntriesOneByOne)
{
    constexpr long n = 18;
    auto node = [](int x, int y, int z) { return static_cast<long>(x + 3 * y + 9 * z); };
    std::vector<std::array<long, 8>> elements;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            elements.push_back({node(x, y, 0), node(x + 1, y, 0), node(x + 1, y + 1, 0),
                                node(x, y + 1, 0), node(x, y, 1), node(x + 1, y, 1),
                                node(x + 1, y + 1, 1), node(x, y + 1, 1)});
    enum Disturbance
    {
        kNone,
        kOtherOrder,         // the elements in reverse order
        kOtherZeros,         // other increments exactly 0, a whole row of them too
        kForeignColumn,      // a set outside the element pattern before the blocks
        kColumnTwiceByHand,  // a row made to hold a column twice
        kProductsBetween,    // products (which pack the rows) after and within a pass
        kShrinkAndGrow,      // the matrix made smaller and larger again
        kFourColumns,        // blocks of 4 columns (the first 4 nodes)
        kNodeTwice,          // an element naming a node twice
        kLongPass,           // every pass 30 times over the elements (more
                             // blocks than the positions kept for a pass)
    };
    struct Case
    {
        const char* name;
        Disturbance disturbance;
    };
    const Case cases[] = {{"same passes", kNone},
                          {"other order", kOtherOrder},
                          {"other zeros", kOtherZeros},
                          {"foreign column", kForeignColumn},
                          {"column twice by hand", kColumnTwiceByHand},
                          {"products between", kProductsBetween},
                          {"shrink and grow", kShrinkAndGrow},
                          {"four columns", kFourColumns},
                          {"node twice", kNodeTwice},
                          {"long pass", kLongPass}};
    auto value = [](int pass, int element, int k)
    { return 0.37 * (k + 1) - 2.1 / (element + 1) + 0.013 * pass * k; };
    for (const Case& c : cases)
        for (int capacities : {0, 2})  // rows that grow, rows with room
            for (int model : general_models)
            {
                SCOPED_TRACE(c.name);
                SCOPED_TRACE(capacities);
                SCOPED_TRACE(model);
                SetSparseCapacities(capacities);
                std::vector<CompressedRowExport> exported[2];
                for (bool as_block : {false, true})
                {
                    MakeMatrix(model, n);
                    const bool rows_model = model == STORAGE_ROWS || model == STORAGE_ELLPACK;
                    std::vector<double> x(n, 0.5), y(n);
                    for (int pass = 0; pass < 4; ++pass)
                    {
                        const bool disturbed = pass == 2;
                        if (disturbed && c.disturbance == kForeignColumn)
                            CurrentMatrixSet(4, 17, 2.5);
                        if (disturbed && c.disturbance == kColumnTwiceByHand && rows_model)
                        {
                            M2AppendEntry(CurrentM2("test"), 4, 13, 1.0, "test");
                            M2AppendEntry(CurrentM2("test"), 4, 13, 3.0, "test");
                        }
                        const int blocks = c.disturbance == kLongPass ? 120 : 4;
                        for (int e = 0; e < blocks; ++e)
                        {
                            const int element =
                                disturbed && c.disturbance == kOtherOrder ? 3 - e : e % 4;
                            std::array<long, 8> nodes = elements[element];
                            if (c.disturbance == kNodeTwice && element == 2) nodes[6] = nodes[1];
                            const int columns = c.disturbance == kFourColumns ? 4 : 8;
                            double v[64];
                            for (int k = 0; k < 64; ++k)
                            {
                                v[k] = value(pass, element, k);
                                if (disturbed && c.disturbance == kOtherZeros &&
                                    (k % 5 == element || k / 8 == 3))
                                    v[k] = 0.0;
                            }
                            if (as_block)
                                CurrentMatrixIncBlock(nodes.data(), columns, nodes.data(), columns,
                                                      v, 8);
                            else
                                for (int i = 0; i < columns; ++i)
                                    for (int j = 0; j < columns; ++j)
                                        matrix_add_entry(nodes[i], nodes[j], v[i * 8 + j]);
                            if (disturbed && c.disturbance == kProductsBetween && e == 1)
                                CurrentMatrixMatVek(x.data(), y.data());
                        }
                        exported[as_block].emplace_back();
                        CurrentMatrixExportCSR(exported[as_block].back(), nullptr, nullptr,
                                               nullptr, nullptr);
                        if (c.disturbance == kProductsBetween)
                            CurrentMatrixMatVek(x.data(), y.data());
                        if (c.disturbance == kShrinkAndGrow && pass == 1)
                        {
                            CurrentMatrixResize(11);
                            CurrentMatrixResize(n);
                        }
                        CurrentMatrixZero();
                        // The rows' room known distinct: the next pass goes
                        // through the positions of this one.
                        if (as_block && model == STORAGE_ROWS && c.disturbance == kNone)
                        {
                            EXPECT_EQ(CurrentM2("test").room_distinct[4], 1);
                        }
                    }
                    CurrentMatrixDestroy();
                }
                ASSERT_EQ(exported[1].size(), exported[0].size());
                for (std::size_t pass = 0; pass < exported[0].size(); ++pass)
                {
                    SCOPED_TRACE(pass);
                    EXPECT_EQ(exported[1][pass].row_starts, exported[0][pass].row_starts);
                    EXPECT_EQ(exported[1][pass].columns, exported[0][pass].columns);
                    EXPECT_EQ(exported[1][pass].values, exported[0][pass].values);
                }
            }
    SetSparseCapacities();
}

// A block whose column the pass before appended at the next place of the
// row, where the room still names it, finds the entry when the row already
// holds that column (added by hand at another place since the zeroing).
TEST_F(StorageModels, RepeatedBlockFindsAColumnTheRowTookAtAnotherPlace)
{
    SetSparseCapacities(0);  // rows of model 2 with room for 3 entries
    const long row[] = {0};
    const long first[] = {0, 5};
    const long second[] = {0, 7};
    const long again[] = {0, 7};
    const double a[] = {1.0, 2.0};
    const double b[] = {3.0, 4.0};
    for (int model : {STORAGE_ROWS, STORAGE_ELLPACK})
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 10);
        // (The first pass keeps no positions, the second keeps them.)
        for (int pass = 0; pass < 2; ++pass)
        {
            CurrentMatrixIncBlock(row, 1, first, 2, a, 2);
            CurrentMatrixIncBlock(row, 1, second, 2, b, 2);  // row 0: 0, 5, 7
            CurrentMatrixZero();
        }
        CurrentMatrixInc(0, 7, 5.0);                     // row 0: 0, 7
        CurrentMatrixIncBlock(row, 1, again, 2, a, 2);
        CurrentMatrixIncBlock(row, 1, second, 2, b, 2);  // 7 is stored at 1
        CompressedRowExport csr;
        CurrentMatrixExportCSR(csr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(csr.row_starts[1], 3);
        EXPECT_EQ(std::vector<int32_t>(csr.columns.begin(), csr.columns.begin() + 2),
                  (std::vector<int32_t>{1, 8}));
        EXPECT_EQ(std::vector<double>(csr.values.begin(), csr.values.begin() + 2),
                  (std::vector<double>{4.0, 11.0}));
        CurrentMatrixDestroy();
    }
    SetSparseCapacities();
}

// A row that holds a column twice (appended by hand) takes the block's
// increment in its first entry of that column, as the increment of the entry
// does.
TEST_F(StorageModels, BlockIncrementOfARowHoldingAColumnTwiceGoesToTheFirst)
{
    const long row[] = {1};
    const long columns[] = {2, 0};
    const double values[] = {0.5, 0.25};
    std::vector<double> stored[2];
    for (bool as_block : {false, true})
    {
        MakeMatrix(STORAGE_ROWS, 3);
        M2Matrix& m = CurrentM2("test");
        M2AppendEntry(m, 1, 2, 1.0, "test");
        M2AppendEntry(m, 1, 2, 3.0, "test");
        if (as_block)
            CurrentMatrixIncBlock(row, 1, columns, 2, values, 2);
        else
            for (int c = 0; c < 2; ++c) matrix_add_entry(row[0], columns[c], values[c]);
        stored[as_block].assign(m.rows.Value(1), m.rows.Value(1) + m.rows.count[1]);
        CurrentMatrixDestroy();
    }
    EXPECT_EQ(stored[0], (std::vector<double>{0.0, 1.5, 3.0, 0.25}));
    EXPECT_EQ(stored[1], stored[0]);
}

// Asking for rows ahead of an increment changes nothing, for rows outside
// the matrix and without a current matrix as well.
TEST_F(StorageModels, PrefetchOfRowsChangesNothing)
{
    const long rows[] = {-1, 0, 3, 4, 1L << 40};
    CurrentMatrixPrefetchRows(rows, 5);
    for (int model : all_models)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 4);
        AddTable(general4, model);
        const Table before = ReadBack(4);
        CurrentMatrixPrefetchRows(rows, 5);
        EXPECT_EQ(ReadBack(4), before);
        CurrentMatrixDestroy();
    }
}

// Visiting a row gives every stored position with its value: the row read
// back from a visit equals the row of the table (positions not stored are
// 0). Scaling every visited position through the bound multiply scales the
// matrix once, model 3 included (its lower positions mirror the upper ones
// and take no multiply of their own); so does setting them to 0.
TEST_F(StorageModels, RowVisitsSeeEveryStoredPosition)
{
    for (const Table* a : {&symmetric4, &general4})
    {
        const bool symmetric = a == &symmetric4;
        for (int model : all_models)
        {
            if (!symmetric && model == STORAGE_SYMMETRIC_COLUMNS) continue;
            SCOPED_TRACE(std::to_string(model) + (symmetric ? " symmetric" : " general"));
            MakeSmallSystem(*a, model, symmetric);
            for (long i = 0; i < 4; ++i)
            {
                std::vector<double> row(4, 0.0);
                std::vector<int> seen(4, 0);
                auto take = [&](long j, double value)
                {
                    ASSERT_GE(j, 0);
                    ASSERT_LT(j, 4);
                    row[static_cast<std::size_t>(j)] += value;
                    ++seen[static_cast<std::size_t>(j)];
                };
                CurrentMatrixVisitRow(i, take);
                EXPECT_EQ(row, (*a)[static_cast<std::size_t>(i)]) << "row " << i;
                EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 1) << "row " << i;
            }
            Table scaled = *a;
            for (auto& r : scaled)
                for (double& x : r) x *= 0.5;
            for (long i = 0; i < 4; ++i)
            {
                auto halve = [i](long j, double) { CurrentMatrixMul(i, j, 0.5); };
                CurrentMatrixVisitRow(i, halve);
            }
            EXPECT_EQ(ReadBack(4), scaled);
            for (long i = 0; i < 4; ++i)
            {
                auto clear = [i](long j, double) { CurrentMatrixSet(i, j, 0.0); };
                CurrentMatrixVisitRow(i, clear);
            }
            EXPECT_EQ(ReadBack(4), Table(4, std::vector<double>(4, 0.0)));
            CurrentMatrixDestroy();
        }
    }
}
