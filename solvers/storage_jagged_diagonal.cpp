/*
 * Holds the model-5 matrix as editable rows and derives from them the jagged-diagonal arrays its
 * product reads. Building the matrix creates rows with their diagonal and appends zero entries for
 * the mesh neighbours; assembly then changes values through the row routines. The product rebuilds
 * the derived arrays when the matrix revision differs from the one they were built for. Code that
 * changes the rows directly must therefore raise the revision, as zeroing does.
 */
#include "solvers/storage_jagged_diagonal.h"

#include <algorithm>
#include <numeric>

#include "control/base/messages.h"
#include "mesh/mesh_list.h"
#include "solvers/storage_checks.h"

namespace
{
M5Matrix& CurrentM5(const char* name)
{
    M2Matrix& rows = CurrentM2(name);
    // CurrentM2 returns the base type, so the model has to be confirmed before the downcast.
    if (rows.model != STORAGE_JAGGED_DIAGONAL) MatrixStorageError(name, 4);
    return static_cast<M5Matrix&>(rows);
}
}  // namespace

void SortKeysWithIndex(const std::vector<int32_t>& keys, std::vector<int32_t>& indices)
{
    indices.resize(keys.size());
    std::iota(indices.begin(), indices.end(), 0);
    // The comparison is strictly greater, as a sort predicate requires, and the stable sort leaves
    // ties in index order. Keys 2, 3, 1, 3 give the indices 1, 3, 0, 2.
    std::stable_sort(indices.begin(), indices.end(),
                     [&keys](int32_t a, int32_t b) { return keys[a] > keys[b]; });
}

// The dimension is taken as already checked. The new record replaces the current pointer without
// deleting the matrix it pointed to.
StorageMatrix* M5CreateRows(int32_t n)
{
    M5Matrix* m = NewRecordChecked<M5Matrix>("M5BuildMatrix");
    m->dimension = n;
    m->model = STORAGE_JAGGED_DIAGONAL;
    M2AppendRows(*m, 0, n, "M5BuildMatrix");
    m->allocated_rows = n;
    current_matrix = m;
    return m;
}

void M5BuildJaggedDiagonals(M5Matrix& m)
{
    // A new matrix can carry a revision equal to the initial built_revision, so the built flag is
    // tested as well.
    if (m.built && m.built_revision == m.revision) return;
    const char* name = "M5ApplyMatVek";
    const int32_t n = m.dimension;
    ResizeChecked(m.row_lengths, static_cast<std::size_t>(n), name, int32_t{0});
    m.diagonal_count = 0;
    m.total_entries = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        m.row_lengths[i] = m.rows.count[i];
        m.diagonal_count = std::max(m.diagonal_count, m.row_lengths[i]);
        m.total_entries += m.row_lengths[i];
    }
    // The longest row fixes the number of diagonals and the sum of the lengths fixes the entry
    // storage, so both are known before the arrays are sized. A matrix without entries gives 0
    // diagonals and a single start.
    const std::size_t diagonals = static_cast<std::size_t>(m.diagonal_count);
    ResizeChecked(m.rows_per_diagonal, diagonals, name, int32_t{0});
    ResizeChecked(m.diagonal_starts, diagonals + 1, name, int64_t{0});
    ResizeChecked(m.work, static_cast<std::size_t>(n), name, 0.0);
    ResizeChecked(m.columns, static_cast<std::size_t>(m.total_entries), name, int32_t{0});
    ResizeChecked(m.values, static_cast<std::size_t>(m.total_entries), name, 0.0);
    ResizeChecked(m.diagonal_positions, static_cast<std::size_t>(n), name, int64_t{-1});
    SortKeysWithIndex(m.row_lengths, m.permutation);
    // The p-th longest row has more than k entries for p < rows_per_diagonal[k].
    std::fill(m.rows_per_diagonal.begin(), m.rows_per_diagonal.end(), 0);
    // Row lengths 2, 3, 1, 3 give the counts 4, 3, 2 and from them the starts 0, 4, 7, 9. The last
    // start equals the total number of entries.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < m.row_lengths[i]; ++k) ++m.rows_per_diagonal[k];
    m.diagonal_starts[0] = 0;
    for (std::size_t k = 0; k < diagonals; ++k)
        m.diagonal_starts[k + 1] = m.diagonal_starts[k] + m.rows_per_diagonal[k];
    for (std::size_t k = 0; k < diagonals; ++k)
    {
        // Rows are sorted by falling length, so the first rows_per_diagonal[k] of them are exactly
        // those with an entry k, and the row access stays in range. In the example above, p = 2 is
        // row 0, and its entry 1 goes to 4 + 2 = 6.
        for (int32_t p = 0; p < m.rows_per_diagonal[k]; ++p)
        {
            const int32_t i = m.permutation[p];
            const int64_t position = m.diagonal_starts[k] + p;
            m.columns[position] = m.rows.Index(i)[k];
            m.values[position] = m.rows.Value(i)[k];
            if (m.columns[position] == i) m.diagonal_positions[i] = position;
        }
    }
    // Recorded only once all arrays are filled, so that the next call can return early.
    m.built_revision = m.revision;
    m.built = true;
}

// The rows of the equations of the groundwater mesh (the only mesh when there
// is one), each holding from the start the entries of its node's connected
// nodes: the diagonal first, then the others by equation index.
StorageMatrix* M5BuildMatrix(long, int, int)
{
    const CFEMesh* mesh = MSHFindByProcessName("GROUNDWATER_FLOW");
    if (!mesh)
        ExitWithError(
            "Error in M5BuildMatrix: storage model 5 needs the GROUNDWATER_FLOW mesh, and there "
            "is neither a mesh of that process type nor exactly one mesh");
    const int32_t n = CheckedDimension(mesh->NodeCountByOrder(), "M5BuildMatrix");
    // Every row index below n is also used as a node position, so the mesh must list at least n
    // nodes.
    if (static_cast<std::size_t>(n) > mesh->node_list.size())
        MatrixStorageError("M5BuildMatrix", 2);
    M5Matrix& m = static_cast<M5Matrix&>(*M5CreateRows(n));
    for (int32_t i = 0; i < n; ++i)
    {
        for (long position : mesh->ConnectedNodes(static_cast<std::size_t>(i)))
        {
            if (position < 0 || static_cast<std::size_t>(position) >= mesh->node_list.size())
                continue;
            const long column = mesh->node_list[position]->equation_index;
            // Nodes outside the equations in use (middle nodes of a linear
            // system) have no column.
            if (column < 0 || column >= n || column == i) continue;
            // The diagonal was skipped above because M5CreateRows has already stored it. The value
            // 0 only reserves the position for assembly.
            M2AppendEntry(m, i, column, 0.0, "M5BuildMatrix");
        }
    }
    return &m;
}

StorageMatrix* M5DeleteMatrix()
{
    delete &CurrentM5("M5DeleteMatrix");
    current_matrix = nullptr;
    return nullptr;
}

// Every value 0; the entries of the mesh pattern (and any added later) stay.
void M5ZeroMatrix()
{
    M5Matrix& m = CurrentM5("M5ZeroMatrix");
    // The product reads copies of the values, so without a new revision it would go on using the
    // ones from before the zeroing.
    ++m.revision;
    StartBlockPass(m);
    std::fill(m.rows.value.begin(), m.rows.value.end(), 0.0);
}

void M5SetEntry(long i, long j, double x)
{
    RowSet(i, j, x, "M5SetEntry");
}

void M5Inc(long i, long j, double x)
{
    RowInc(i, j, x, "M5Inc");
}

double M5Get(long i, long j)
{
    return RowGet(i, j, "M5Get");
}

// work[p] += x[column] value over every diagonal k and position p in it,
// then y[permutation[p]] = work[p]
void M5ApplyMatVek(const double* x, double* y)
{
    M5Matrix& m = CurrentM5("M5ApplyMatVek");
    CheckVectors(x, y, "M5ApplyMatVek");
    // This must precede taking the work pointer, since a rebuild may resize that array.
    M5BuildJaggedDiagonals(m);
    const int32_t n = m.dimension;
    double* work = m.work.data();
    std::fill(y, y + n, 0.0);
    std::fill(work, work + n, 0.0);
    for (int32_t k = 0; k < m.diagonal_count; ++k)
    {
        const int32_t* column = m.columns.data() + m.diagonal_starts[k];
        const double* value = m.values.data() + m.diagonal_starts[k];
        // Sums are gathered in sorted order, so p runs without gaps from 0 within each diagonal.
        for (int32_t p = 0; p < m.rows_per_diagonal[k]; ++p) work[p] += x[column[p]] * value[p];
    }
    // Undoes the sorting: with the permutation 1, 3, 0, 2, work[0] is the result for row 1.
    for (int32_t p = 0; p < n; ++p) y[m.permutation[p]] = work[p];
}

// As in model 2; the diagonal becomes d like in every other model.
void M5EliminateDirichlet(long row, double value, double* b, double d)
{
    // Called for its model check alone; the elimination itself works on the rows.
    CurrentM5("MXRandbed");
    M2EliminateDirichlet(row, value, b, d);
}
