// Entry rules of the storage models: what is stored, the triangle rules of
// models 3 and 4, zeroing, growth of full rows and columns, resize and the
// rebuilt copies of models 5 and 6.
#include <gtest/gtest.h>

#include <cfloat>
#include <numeric>

#include "solvers/storage_columns.h"
#include "solvers/storage_dense.h"
#include "solvers/storage_ellpack.h"
#include "solvers/storage_rows.h"
#include "storage_test_support.h"

using namespace storage_test;

class StorageEntries : public StorageTest
{
};

TEST_F(StorageEntries, RowModelKeepsTinyCoefficientsAndDropsOnlyExactZeros)
{
    MakeMatrix(STORAGE_ROWS, 4);
    M2Matrix& m = CurrentM2("test");
    // Conductances of tight rock in SI units lie far below the machine epsilon.
    CurrentMatrixSet(0, 2, 1e-20);
    CurrentMatrixInc(1, 3, 3e-300);
    CurrentMatrixInc(1, 3, 1e-300);
    EXPECT_EQ(CurrentMatrixGet(0, 2), 1e-20);
    EXPECT_EQ(CurrentMatrixGet(1, 3), 4e-300);

    // A set of 0 on an absent entry stores nothing but widens the column range.
    CurrentMatrixSet(2, 0, 0.0);
    EXPECT_EQ(m.rows.count[2], 1);
    EXPECT_EQ(m.smallest_column[2], 0);
    EXPECT_EQ(m.largest_column[2], 2);
    // An increment of 0 does not even create the entry.
    CurrentMatrixInc(2, 3, 0.0);
    EXPECT_EQ(m.rows.count[2], 1);
    EXPECT_EQ(m.largest_column[2], 2);
    // A present entry is overwritten by any value, 0 included.
    CurrentMatrixSet(0, 2, 0.0);
    EXPECT_EQ(m.rows.count[0], 2);
    EXPECT_EQ(CurrentMatrixGet(0, 2), 0.0);
    EXPECT_EQ(m.band_width, 2);
}

TEST_F(StorageEntries, ZeroingLeavesEveryRowWithItsDiagonalAlone)
{
    for (int model : {STORAGE_ROWS, STORAGE_ELLPACK})
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 5);
        AddTriplets(Laplacian5Point(5, 1), model);
        CurrentMatrixZero();
        M2Matrix& m = CurrentM2("test");
        EXPECT_EQ(m.band_width, 0);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(m.rows.count[i], 1);
            EXPECT_EQ(m.rows.Index(i)[0], i);
            EXPECT_EQ(m.rows.Value(i)[0], 0.0);
        }
        EXPECT_EQ(ReadBack(5), Table(5, std::vector<double>(5, 0.0)));
        CurrentMatrixDestroy();
    }
}

// Model 5 holds the connected nodes of the mesh from the start; zeroing
// keeps that pattern.
TEST_F(StorageEntries, JaggedDiagonalRowsFollowTheMeshConnectivity)
{
    UseGridMesh(3, 2);  // nodes 0 1 2 / 3 4 5
    MakeMatrix(STORAGE_JAGGED_DIAGONAL, 6);
    M2Matrix& m = CurrentM2("test");
    const std::vector<std::vector<int32_t>> pattern = {{0, 1, 3}, {1, 0, 2, 4}, {2, 1, 5},
                                                       {3, 0, 4}, {4, 1, 3, 5}, {5, 2, 4}};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::vector<int32_t>(m.rows.Index(i), m.rows.Index(i) + m.rows.count[i]),
                  pattern[i]);
    AddTriplets(Laplacian5Point(3, 2), STORAGE_JAGGED_DIAGONAL);
    CurrentMatrixZero();
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(m.rows.count[i], static_cast<int32_t>(pattern[i].size()));
    EXPECT_EQ(ReadBack(6), Table(6, std::vector<double>(6, 0.0)));
    // The system takes the node count of the mesh, whatever dimension is asked.
    CurrentMatrixDestroy();
    CreateZeroedMatrix(99, STORAGE_JAGGED_DIAGONAL);
    EXPECT_EQ(current_matrix->dimension, 6);
}

TEST_F(StorageEntries, FreshRowsHoldTheirDiagonalFirst)
{
    // Never zeroed: the first set off the diagonal must not take entry 0.
    M2CreateMatrix(3, STORAGE_ROWS, 0);
    MakeMatrixCurrent(current_matrix);
    CurrentMatrixSet(1, 2, 5.0);
    CurrentMatrixSet(1, 1, 2.0);
    M2Matrix& m = CurrentM2("test");
    EXPECT_EQ(m.rows.Index(1)[0], 1);
    EXPECT_EQ(m.rows.Value(1)[0], 2.0);
}

TEST_F(StorageEntries, SymmetricColumnsIgnoreLowerWritesAndMirrorReads)
{
    MakeMatrix(STORAGE_SYMMETRIC_COLUMNS, 3);
    CurrentMatrixSet(0, 2, 4.0);
    CurrentMatrixSet(2, 0, 9.0);  // ignored
    CurrentMatrixInc(2, 0, 1.0);  // ignored
    CurrentMatrixMul(2, 0, 3.0);  // ignored
    EXPECT_EQ(CurrentMatrixGet(0, 2), 4.0);
    EXPECT_EQ(CurrentMatrixGet(2, 0), 4.0);
    CurrentMatrixInc(1, 0, 2.0);  // ignored: no entry (0, 1) appears
    EXPECT_EQ(CurrentMatrixGet(0, 1), 0.0);
    CurrentMatrixDestroy();

    MakeMatrix(STORAGE_COLUMNS, 3);
    CurrentMatrixSet(0, 2, 4.0);
    CurrentMatrixSet(2, 0, 9.0);
    CurrentMatrixInc(1, 0, 2.0);
    EXPECT_EQ(CurrentMatrixGet(0, 2), 4.0);
    EXPECT_EQ(CurrentMatrixGet(2, 0), 9.0);
    EXPECT_EQ(CurrentMatrixGet(1, 0), 2.0);
    EXPECT_EQ(CurrentMatrixGet(0, 1), 0.0);  // the new entry's other slot is 0
    M34Matrix& m = CurrentM34("test");
    EXPECT_EQ(m.row_extent[0], 2);
    EXPECT_EQ(m.factor_state, FACTOR_CHANGED);
}

TEST_F(StorageEntries, ColumnModelsInsertOnlyNormalValues)
{
    MakeMatrix(STORAGE_COLUMNS, 3);
    M34Matrix& m = CurrentM34("test");
    CurrentMatrixSet(0, 1, DBL_MIN / 4);  // subnormal: not inserted
    EXPECT_EQ(m.columns.count[1], 0);
    CurrentMatrixSet(0, 1, DBL_MIN);
    EXPECT_EQ(m.columns.count[1], 1);
    CurrentMatrixSet(0, 1, 0.0);  // present: overwritten
    EXPECT_EQ(m.columns.count[1], 1);
    EXPECT_EQ(CurrentMatrixGet(0, 1), 0.0);
}

// Rows and columns that outgrow their initial capacity several times, in a
// scrambled order, keep every value; the first product packs the pool, and
// a zeroed matrix assembled again with the same pattern does not grow it.
TEST_F(StorageEntries, FullLinesGrowAndArePackedBeforeTheProduct)
{
    SetSparseCapacities(0);  // 3 initial entries, growth by 1
    const long n = 12;
    std::vector<Triplet> entries;
    for (long k = 0; k < n * n; ++k)
    {
        const long i = (k * 5) % n, j = (k * 7 + k / n) % n;
        entries.push_back({i, j, 1.0 + 0.5 * k});
    }
    Table reference(n, std::vector<double>(n, 0.0));
    for (const Triplet& t : entries) reference[t.i][t.j] += t.a;
    std::vector<double> x(n);
    std::iota(x.begin(), x.end(), 1.0);
    for (int model : general_models)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, n);
        for (int pass = 0; pass < 2; ++pass)
        {
            CurrentMatrixZero();
            AddTriplets(entries, model);
            EXPECT_EQ(ReadBack(n), reference);
            ExpectClose(Product(x),
                        [&]
                        {
                            std::vector<double> y(n, 0.0);
                            for (long i = 0; i < n; ++i)
                                for (long j = 0; j < n; ++j) y[i] += reference[i][j] * x[j];
                            return y;
                        }());
            if (model == STORAGE_ROWS)
            {
                const SparseLines& rows = CurrentM2("test").rows;
                EXPECT_EQ(rows.index.size(), static_cast<std::size_t>(n * n));
            }
            if (model == STORAGE_COLUMNS)
            {
                const M34Matrix& m = CurrentM34("test");
                EXPECT_EQ(m.columns.index.size(), static_cast<std::size_t>(n * (n - 1) / 2));
                for (int32_t c = 0; c < n; ++c)
                    for (int32_t e = 1; e < m.columns.count[c]; ++e)
                        EXPECT_LT(m.columns.Index(c)[e - 1], m.columns.Index(c)[e]);
            }
        }
        EXPECT_EQ(ReadBack(n), reference);
        CurrentMatrixDestroy();
    }
}

TEST_F(StorageEntries, ResizeKeepsSparseEntriesAndClearsTheDenseArray)
{
    for (int model : {STORAGE_ROWS, STORAGE_COLUMNS})
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 3);
        CurrentMatrixSet(0, 2, 4.0);
        CurrentMatrixSet(2, 1, 5.0);
        CurrentMatrixResize(5);
        EXPECT_EQ(current_matrix->dimension, 5);
        EXPECT_EQ(CurrentMatrixGet(0, 2), 4.0);
        EXPECT_EQ(CurrentMatrixGet(2, 1), 5.0);
        CurrentMatrixSet(4, 3, 6.0);
        EXPECT_EQ(CurrentMatrixGet(4, 3), 6.0);
        // Shrinking drops what lies outside; the product stays inside the arrays.
        CurrentMatrixResize(2);
        std::vector<double> x = {1.0, 1.0};
        EXPECT_EQ(Product(x), (std::vector<double>{0.0, 0.0}));
        CurrentMatrixResize(5);
        EXPECT_EQ(CurrentMatrixGet(4, 3), model == STORAGE_ROWS ? 0.0 : 6.0);
        CurrentMatrixDestroy();
    }
    MakeMatrix(STORAGE_DENSE, 2);
    CurrentMatrixSet(1, 1, 3.0);
    CurrentMatrixResize(3);
    EXPECT_EQ(ReadBack(3), Table(3, std::vector<double>(3, 0.0)));
    EXPECT_EQ(CurrentM1("test").band_width, 0);
}

TEST_F(StorageEntries, EllpackAndJaggedCopiesFollowEveryChange)
{
    const std::vector<double> x = {1.0, 2.0, 3.0};
    for (int model : {STORAGE_JAGGED_DIAGONAL, STORAGE_ELLPACK})
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 3);
        CurrentMatrixSet(0, 0, 2.0);
        CurrentMatrixSet(0, 2, 1.0);
        EXPECT_EQ(Product(x), (std::vector<double>{5.0, 0.0, 0.0}));
        CurrentMatrixInc(1, 0, 4.0);
        EXPECT_EQ(Product(x), (std::vector<double>{5.0, 4.0, 0.0}));
        CurrentMatrixMul(0, 2, 3.0);
        EXPECT_EQ(Product(x), (std::vector<double>{11.0, 4.0, 0.0}));
        std::vector<double> b(3, 0.0);
        MXRandbed(2, 1.0, b.data());
        EXPECT_EQ(Product(x), (std::vector<double>{2.0, 4.0, 3.0 * 2.0}));
        CurrentMatrixZero();
        EXPECT_EQ(Product(x), (std::vector<double>{0.0, 0.0, 0.0}));
        CurrentMatrixDestroy();
    }
}

TEST_F(StorageEntries, JaggedDiagonalsTakeTheRowsByDecreasingLength)
{
    // Row lengths 2, 3, 1, 3: the longer rows first, equal ones in row order.
    MakeMatrixCurrent(M5CreateRows(4));
    CurrentMatrixSet(0, 1, 1.0);
    CurrentMatrixSet(1, 0, 2.0);
    CurrentMatrixSet(1, 3, 3.0);
    CurrentMatrixSet(3, 0, 4.0);
    CurrentMatrixSet(3, 2, 5.0);
    for (long i = 0; i < 4; ++i) CurrentMatrixSet(i, i, 10.0 + i);
    const std::vector<double> x = {1.0, 10.0, 100.0, 1000.0};
    EXPECT_EQ(Product(x), (std::vector<double>{20.0, 3112.0, 1200.0, 13504.0}));
    const M5Matrix& m = static_cast<const M5Matrix&>(*current_matrix);
    EXPECT_EQ(m.permutation, (std::vector<int32_t>{1, 3, 0, 2}));
    EXPECT_EQ(m.rows_per_diagonal, (std::vector<int32_t>{4, 3, 2}));
    EXPECT_EQ(m.diagonal_starts, (std::vector<int64_t>{0, 4, 7, 9}));
    EXPECT_EQ(m.diagonal_positions, (std::vector<int64_t>{2, 0, 3, 1}));

    std::vector<int32_t> order;
    SortKeysWithIndex({2, 5, 2, 7, 5}, order);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 4, 0, 2}));
}

// Rows given their length before the assembly hold the same entries in the
// same order as rows that grew into it, so every product is the same to the
// bit; the pool holds exactly the reserved room (no row grew), shorter
// reservations grow as before, and a room of 0 keeps the row's room.
TEST_F(StorageEntries, ReservedRowsHoldTheSameEntriesWithoutGrowing)
{
    const int nx = 7, ny = 5;
    const long n = nx * ny;
    const std::vector<Triplet> laplacian = Laplacian5Point(nx, ny);
    std::vector<int32_t> length(n, 1);  // the diagonal
    for (const Triplet& t : laplacian)
        if (t.i != t.j && t.a != 0.0 && t.i < t.j)
        {
            ++length[t.i];
            ++length[t.j];
        }
    std::vector<double> x(n);
    for (long i = 0; i < n; ++i) x[i] = 1.0 / (3.0 + i);
    struct Case
    {
        const char* what;
        int capacities;  // SetSparseCapacities index
        int extra;       // room added to each exact length (-1: one short)
        bool zero_first; // the first row keeps its room
    };
    const Case cases[] = {
        {"exact lengths, 11 initial entries", 1, 0, false},
        {"longer than the initial room: gathered", 0, 4, false},
        {"one short: the rows grow", 1, -1, false},
        {"room 0 keeps the initial room", 1, 0, true},
    };
    for (int model : {STORAGE_ROWS, STORAGE_ELLPACK})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + ", model " + std::to_string(model));
            SetSparseCapacities(c.capacities);
            MakeMatrix(model, n);
            AddTriplets(laplacian, model);
            const M2Matrix& grown = CurrentM2("test");
            std::vector<std::vector<int32_t>> columns(n);
            for (int32_t i = 0; i < n; ++i)
                columns[i].assign(grown.rows.Index(i), grown.rows.Index(i) + grown.rows.count[i]);
            const std::vector<double> y_grown = Product(x);
            CurrentMatrixDestroy();

            // The room given to the made matrix, or set before it is made
            // (then its rows are made so at once): the same rows.
            for (bool before : {false, true})
            {
            SCOPED_TRACE(before ? "room set before the matrix is made" : "room reserved");
            std::vector<int32_t> room(length);
            for (int32_t& r : room) r += c.extra;
            const int32_t initial = SparseInitialEntries();
            if (c.zero_first) room[0] = 0;
            if (before) SetRoomOfNextRowMatrix(room);
            MakeMatrix(model, n);
            if (!before) M2ReserveRows(room, "test");
            M2Matrix& m = CurrentM2("test");
            std::size_t reserved = 0;
            for (long i = 0; i < n; ++i)
            {
                const int32_t expected = c.zero_first && i == 0 ? initial : room[i];
                EXPECT_EQ(m.rows.capacity[i], expected) << "row " << i;
                EXPECT_EQ(m.rows.offset[i], reserved) << "row " << i;
                EXPECT_EQ(m.rows.count[i], 1);
                EXPECT_EQ(m.rows.Index(static_cast<int32_t>(i))[0], i);
                reserved += static_cast<std::size_t>(expected);
            }
            EXPECT_EQ(m.rows.index.size(), reserved);
            AddTriplets(laplacian, model);
            if (c.extra >= 0)
            {
                EXPECT_EQ(m.rows.index.size(), reserved);
            }
            for (int32_t i = 0; i < n; ++i)
                EXPECT_EQ(std::vector<int32_t>(m.rows.Index(i), m.rows.Index(i) + m.rows.count[i]),
                          columns[i])
                    << "row " << i;
            EXPECT_EQ(Product(x), y_grown);
            CurrentMatrixDestroy();
            }
            // The room went to that matrix alone.
            MakeMatrix(model, n);
            EXPECT_EQ(CurrentM2("test").rows.capacity[n - 1], SparseInitialEntries());
            CurrentMatrixDestroy();
        }
}
