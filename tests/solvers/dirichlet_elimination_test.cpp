// The Dirichlet elimination of every storage model against the loops it
// replaced: those scanned every row within the band width (models 1, 2, 5,
// 6) or every column up to the row's extent (models 3, 4) for the condition's
// column. Both must leave the same matrix and right-hand side, bit for bit,
// on a 3-D hexahedral Laplacian, with a symmetric pattern and with entries
// that break its symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "solvers/storage_columns.h"
#include "solvers/storage_dense.h"
#include "solvers/storage_rows.h"
#include "storage_test_support.h"

using namespace storage_test;

namespace
{
// ---- The replaced loops, kept as the reference ----

void ReferenceDense(long row, double value, double* b, double d)
{
    M1Matrix& m = CurrentM1("reference");
    const long n = m.dimension;
    const long first = std::max(row - m.band_width, 0L);
    const long last = std::min(row + m.band_width + 1, n);
    for (long i = first; i < last; ++i)
    {
        b[i] -= m.data[static_cast<std::size_t>(i * n + row)] * value;
        m.data[static_cast<std::size_t>(row * n + i)] = 0.0;
        m.data[static_cast<std::size_t>(i * n + row)] = 0.0;
    }
    b[row] = d * value;
    CurrentMatrixSet(row, row, d);
}

void ReferenceRows(long row, double value, double* b, double d)
{
    M2Matrix& m = CurrentM2("reference");
    ++m.revision;
    const long n = m.dimension;
    const long first = std::max(row - m.band_width, 0L);
    const long last = std::min(row + m.band_width + 1, n);
    for (long r = first; r < last; ++r)
    {
        if (r == row) continue;
        const int32_t* column = m.rows.Index(static_cast<int32_t>(r));
        double* entry = m.rows.Value(static_cast<int32_t>(r));
        for (int32_t k = 1; k < m.rows.count[r]; ++k)
        {
            if (column[k] != row) continue;
            b[r] -= entry[k] * value;
            entry[k] = 0.0;
            break;
        }
    }
    double* own = m.rows.Value(static_cast<int32_t>(row));
    std::fill(own, own + m.rows.count[row], 0.0);
    b[row] = d * value;
    CurrentMatrixSet(row, row, d);
}

void ReferenceColumns(long row, double value, double* b, double d)
{
    M34Matrix& m = CurrentM34("reference");
    const int32_t n = m.dimension;
    const int32_t own = static_cast<int32_t>(row);
    const int32_t model_slot = m.asymmetric ? SLOT_LOWER : SLOT_UPPER;
    const int32_t slots = m.slots;
    {
        const int32_t* rows = m.columns.Index(own);
        double* v = m.columns.Value(own);
        for (int32_t p = 0; p < m.columns.count[own]; ++p)
        {
            b[rows[p]] -= v[p * slots + SLOT_UPPER] * value;
            v[p * slots + model_slot] = 0.0;
            v[p * slots + SLOT_UPPER] = 0.0;
        }
    }
    m.diagonal[own] = d;
    b[own] = d * value;
    const int32_t last = std::min(m.row_extent[own], n - 1);
    for (int32_t c = own + 1; c <= last; ++c)
    {
        const int32_t p = M34FindInColumn(m, own, c);
        if (p < 0) continue;
        double* v = m.columns.Value(c) + p * slots;
        b[c] -= v[model_slot] * value;
        v[SLOT_UPPER] = 0.0;
        v[SLOT_LOWER] = 0.0;
    }
    m.factor_state = FACTOR_CHANGED;
}

// MXRandbed's choice of the diagonal is not under test: the Laplacian's
// diagonals are non-zero, and the eliminated rows keep theirs.
void ReferenceRandbed(long row, double value, double* b)
{
    const double d = CurrentMatrixGet(row, row);
    ASSERT_NE(d, 0.0);
    switch (current_matrix->model)
    {
        case STORAGE_DENSE:
            ReferenceDense(row, value, b, d);
            break;
        case STORAGE_SYMMETRIC_COLUMNS:
        case STORAGE_COLUMNS:
            ReferenceColumns(row, value, b, d);
            break;
        default:
            ReferenceRows(row, value, b, d);
    }
}

// ---- The model ----

// A box of k^3 hexahedra with (k + 1)^3 nodes numbered x fastest.
constexpr int k = 4;
constexpr long m = k + 1;
constexpr long node_count = m * m * m;

long NodeAt(long i, long j, long l)
{
    return i + m * (j + m * l);
}

std::vector<std::vector<long>> Hexahedra()
{
    std::vector<std::vector<long>> hexes;
    for (long l = 0; l < k; ++l)
        for (long j = 0; j < k; ++j)
            for (long i = 0; i < k; ++i)
                hexes.push_back({NodeAt(i, j, l), NodeAt(i + 1, j, l), NodeAt(i + 1, j + 1, l),
                                 NodeAt(i, j + 1, l), NodeAt(i, j, l + 1), NodeAt(i + 1, j, l + 1),
                                 NodeAt(i + 1, j + 1, l + 1), NodeAt(i, j + 1, l + 1)});
    return hexes;
}

// The box as the GROUNDWATER_FLOW mesh (the pattern of model 5).
void UseBoxMesh()
{
    std::vector<std::array<double, 3>> nodes;
    for (long l = 0; l < m; ++l)
        for (long j = 0; j < m; ++j)
            for (long i = 0; i < m; ++i)
                nodes.push_back(
                    {static_cast<double>(i), static_cast<double>(j), static_cast<double>(l)});
    std::vector<std::string> elements;
    for (const auto& hex : Hexahedra())
    {
        std::string record = "0 hex";
        for (long n : hex) record += " " + std::to_string(n);
        elements.push_back(record);
    }
    MSHDestroyAll();
    all_meshes.push_back(mesh_test::BuildMesh(
        mesh_test::OwnFormat(nodes, elements, "$PCS_TYPE\nGROUNDWATER_FLOW\n")));
}

// The element matrix of a hexahedron with the couplings of a Laplacian: by
// the number of coordinates in which local nodes a and b differ, 1/3 (the
// node itself), -1/24 (edge), -1/24 (face diagonal), -1/12 (body diagonal),
// so that rows sum to zero; scaled by the element's conductance. The
// general models also get an advection-like part, w (b - a) / 100, that
// makes the values non-symmetric.
double ElementEntry(int a, int b, double w, bool symmetric)
{
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    int differ = 0;
    for (int d = 0; d < 3; ++d) differ += corner[a][d] != corner[b][d];
    static const double by_difference[4] = {1.0 / 3.0, -1.0 / 24.0, -1.0 / 24.0, -1.0 / 12.0};
    return w * by_difference[differ] + (symmetric ? 0.0 : w * (b - a) / 100.0);
}

void AssembleBox(int model)
{
    const bool symmetric = model == STORAGE_SYMMETRIC_COLUMNS;
    const auto hexes = Hexahedra();
    for (std::size_t e = 0; e < hexes.size(); ++e)
    {
        const double w = 1.0 + 0.037 * static_cast<double>(e);
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
                if (model != STORAGE_SYMMETRIC_COLUMNS || hexes[e][b] >= hexes[e][a])
                    matrix_add_entry(hexes[e][a], hexes[e][b], ElementEntry(a, b, w, symmetric));
    }
}

// Entries that break the symmetry of the pattern: rows that hold the
// column of a condition row which does not hold theirs, and a condition row
// with a column whose row does not hold it.
// Model 3 keeps the upper triangle only: there they are the entries of a
// condition row far outside its neighbours.
void AddAsymmetricEntries(int model)
{
    const long far = NodeAt(4, 4, 4);
    if (model == STORAGE_SYMMETRIC_COLUMNS)
    {
        CurrentMatrixSet(NodeAt(0, 0, 0), far, 0.75);
        CurrentMatrixSet(NodeAt(0, 3, 1), NodeAt(2, 2, 2), -0.5);
        return;
    }
    CurrentMatrixSet(far, NodeAt(0, 0, 0), 0.75);
    CurrentMatrixSet(NodeAt(2, 2, 2), NodeAt(0, 3, 1), -0.5);
    CurrentMatrixSet(NodeAt(0, 1, 2), far, 0.25);
}

struct Condition
{
    long row;
    double value;
};

// Both end faces x = 0 (head 1) and x = k (head 0), an inner node, and a node
// held twice, in no particular order.
std::vector<Condition> Conditions()
{
    std::vector<Condition> conditions;
    for (long l = m - 1; l >= 0; --l)
        for (long j = 0; j < m; ++j)
        {
            conditions.push_back({NodeAt(0, j, l), 1.0});
            conditions.push_back({NodeAt(k, j, l), 0.0});
        }
    conditions.push_back({NodeAt(2, 1, 3), -2.5});
    conditions.push_back({NodeAt(0, 2, 2), 1.5});
    return conditions;
}

std::vector<std::uint64_t> Bits(const std::vector<double>& v)
{
    std::vector<std::uint64_t> bits(v.size());
    std::memcpy(bits.data(), v.data(), v.size() * sizeof(double));
    return bits;
}

std::vector<double> Entries()
{
    std::vector<double> a;
    for (long i = 0; i < node_count; ++i)
        for (long j = 0; j < node_count; ++j) a.push_back(CurrentMatrixGet(i, j));
    return a;
}

// The product with a vector without a pattern, which reads every stored
// entry (also those a get does not reach, such as zeroed ones).
std::vector<double> ProductWithRamp()
{
    std::vector<double> x(node_count);
    for (long i = 0; i < node_count; ++i) x[i] = 1.0 + 0.01 * static_cast<double>(i * i % 97);
    std::vector<double> y(node_count);
    CurrentMatrixMatVek(x.data(), y.data());
    return y;
}
}  // namespace

class DirichletElimination : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        SetSparseCapacities(2);
    }

    // Eliminates the conditions in a matrix of the model through MXRandbed
    // and in another through the reference loop, and compares both.
    void Compare(int model, bool asymmetric)
    {
        if (model == STORAGE_JAGGED_DIAGONAL) UseBoxMesh();
        StorageMatrix* reference = CreateZeroedMatrix(node_count, model);
        AssembleBox(model);
        if (asymmetric) AddAsymmetricEntries(model);
        StorageMatrix* tested = CreateZeroedMatrix(node_count, model);
        AssembleBox(model);
        if (asymmetric) AddAsymmetricEntries(model);

        std::vector<double> b_reference(node_count), b_tested(node_count);
        for (long i = 0; i < node_count; ++i)
            b_reference[i] = b_tested[i] = 0.1 * static_cast<double>(i % 7) - 0.2;
        for (const Condition& c : Conditions())
        {
            MakeMatrixCurrent(reference);
            ReferenceRandbed(c.row, c.value, b_reference.data());
            MakeMatrixCurrent(tested);
            MXRandbed(c.row, c.value, b_tested.data());
        }

        EXPECT_EQ(Bits(b_tested), Bits(b_reference));
        const std::vector<double> a_tested = Entries();
        const std::vector<double> y_tested = ProductWithRamp();
        MakeMatrixCurrent(reference);
        EXPECT_EQ(Bits(a_tested), Bits(Entries()));
        EXPECT_EQ(Bits(y_tested), Bits(ProductWithRamp()));

        CurrentMatrixDestroy();
        MakeMatrixCurrent(tested);
        CurrentMatrixDestroy();
    }
};

TEST_F(DirichletElimination, SymmetricPatternGivesTheMatrixAndRightHandSideOfTheBandScan)
{
    for (int model : all_models)
    {
        SCOPED_TRACE(model);
        Compare(model, false);
    }
}

TEST_F(DirichletElimination, AsymmetricPatternGivesTheMatrixAndRightHandSideOfTheBandScan)
{
    for (int model : all_models)
    {
        SCOPED_TRACE(model);
        Compare(model, true);
    }
}
