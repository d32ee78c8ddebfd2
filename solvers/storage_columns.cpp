#include "solvers/storage_columns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "solvers/storage_checks.h"

namespace
{
bool IsColumnModel(int model)
{
    return model == STORAGE_SYMMETRIC_COLUMNS || model == STORAGE_COLUMNS;
}

// The stored pair of entry (i, j), i != j: column c, row r < c and the value
// slot. False for a lower entry of model 3, which is not stored.
bool LocateEntry(const M34Matrix& m, long i, long j, int32_t& r, int32_t& c, int32_t& slot)
{
    if (i < j)
    {
        r = static_cast<int32_t>(i);
        c = static_cast<int32_t>(j);
        slot = SLOT_UPPER;
        return true;
    }
    if (!m.asymmetric) return false;
    r = static_cast<int32_t>(j);
    c = static_cast<int32_t>(i);
    slot = SLOT_LOWER;
    return true;
}

// The first position in column c whose row is not below r.
int32_t LowerBound(const M34Matrix& m, int32_t r, int32_t c)
{
    const int32_t* row = m.columns.Index(c);
    const int32_t count = m.columns.count[c];
    int32_t p = 0;
    while (p < count && row[p] < r) ++p;
    return p;
}

// Inserts the entry (r, c) at position p of column c with x in `slot`.
void InsertEntry(M34Matrix& m, int32_t r, int32_t c, int32_t p, int32_t slot, double x)
{
    SparseLines& columns = m.columns;
    columns.MakeRoom(c, SparseGrowthStep(), "M34Set");
    const int32_t count = columns.count[c];
    int32_t* row = columns.Index(c);
    double* value = columns.Value(c);
    const std::size_t slots = static_cast<std::size_t>(m.slots);
    std::memmove(row + p + 1, row + p, sizeof(int32_t) * static_cast<std::size_t>(count - p));
    std::memmove(value + (p + 1) * slots, value + p * slots,
                 sizeof(double) * slots * static_cast<std::size_t>(count - p));
    row[p] = r;
    ++m.pattern_revision;
    std::fill(value + p * slots, value + (p + 1) * slots, 0.0);
    value[p * slots + slot] = x;
    ++columns.count[c];
    m.row_extent[r] = std::max(m.row_extent[r], c);
}

// A(i,j) = x, or A(i,j) += x with `add`. A missing entry is inserted only for
// a value of at least the smallest normal double.
void StoreEntry(M34Matrix& m, long i, long j, double x, bool add)
{
    m.factor_state = FACTOR_CHANGED;
    if (i == j)
    {
        m.diagonal[i] = add ? m.diagonal[i] + x : x;
        return;
    }
    int32_t r, c, slot;
    if (!LocateEntry(m, i, j, r, c, slot)) return;
    const int32_t p = LowerBound(m, r, c);
    if (p < m.columns.count[c] && m.columns.Index(c)[p] == r)
    {
        double& entry = m.columns.Value(c)[p * m.slots + slot];
        entry = add ? entry + x : x;
        return;
    }
    if (std::fabs(x) < DBL_MIN) return;
    InsertEntry(m, r, c, p, slot, x);
}

void InitialiseColumns(M34Matrix& m, int32_t first, int32_t last, const char* name)
{
    m.columns.AppendLines(last - first, SparseInitialEntries(), name);
    const std::size_t n = static_cast<std::size_t>(last);
    ResizeChecked(m.diagonal, n, name, 0.0);
    ResizeChecked(m.reciprocal_pivots, n, name, 0.0);
    ResizeChecked(m.row_extent, n, name, int32_t{0});
}

// Worker of both products; t = 0 for y = A x, 1 for y = A^T x. Column by
// column: y[c] = A(c,c) x[c], then for every entry (r, c):
// y[r] += x[c] slot(1 + t), y[c] += x[r] slot(2 - t) (model 3: slot 1 both).
void M34Product(const double* x, double* y, int t)
{
    M34Matrix& m = CurrentM34("M34Mat(T)Vek");
    CheckVectors(x, y, "M34Mat(T)Vek");
    m.columns.PackIfChanged("M34Mat(T)Vek");
    const int32_t n = m.dimension;
    const int32_t slots = m.slots;
    const int32_t to_row = m.asymmetric ? t : SLOT_UPPER;
    const int32_t to_column = m.asymmetric ? 1 - t : SLOT_UPPER;
    const double* diagonal = m.diagonal.data();
    const std::size_t* offset = m.columns.offset.data();
    const int32_t* count = m.columns.count.data();
    const int32_t* row = m.columns.index.data();
    const double* value = m.columns.value.data();
    for (int32_t c = 0; c < n; ++c)
    {
        const double xc = x[c];
        double yc = diagonal[c] * xc;
        const std::size_t first = offset[c];
        const std::size_t last = first + static_cast<std::size_t>(count[c]);
        for (std::size_t p = first; p < last; ++p)
        {
            const int32_t r = row[p];
            const double* v = value + p * slots;
            y[r] += xc * v[to_row];
            yc += x[r] * v[to_column];
        }
        y[c] = yc;
    }
}
}  // namespace

M34Matrix& CurrentM34(const char* name)
{
    return CurrentRecordOf<M34Matrix>(name, IsColumnModel);
}

void M34RowMaxima(const M34Matrix& m, double* row_max)
{
    const int32_t lower_value = m.asymmetric ? SLOT_LOWER : SLOT_UPPER;
    for (int32_t c = 0; c < m.dimension; ++c) row_max[c] = std::fabs(m.diagonal[c]);
    for (int32_t c = 0; c < m.dimension; ++c)
    {
        const int32_t* row = m.columns.Index(c);
        const double* v = m.columns.Value(c);
        for (int32_t e = 0; e < m.columns.count[c]; ++e)
        {
            // entry (r, c) holds A(r, c) and A(c, r)
            row_max[row[e]] = std::max(row_max[row[e]], std::fabs(v[e * m.slots + SLOT_UPPER]));
            row_max[c] = std::max(row_max[c], std::fabs(v[e * m.slots + lower_value]));
        }
    }
}

int32_t M34FindInColumn(const M34Matrix& m, int32_t r, int32_t c)
{
    const int32_t p = LowerBound(m, r, c);
    return p < m.columns.count[c] && m.columns.Index(c)[p] == r ? p : -1;
}

StorageMatrix* M34CreateMatrix(long dimension, int model, int)
{
    const int32_t n = CheckedDimension(dimension, "M34CreateMatrix");
    M34Matrix* m = NewRecordChecked<M34Matrix>("M34CreateMatrix");
    m->dimension = n;
    m->model = model;
    m->asymmetric = model - STORAGE_SYMMETRIC_COLUMNS;
    m->factor_state = FACTOR_NEW;
    m->slots = 2 * model - 4;
    m->factor_slot = model - 2;
    m->columns = SparseLines(m->slots);
    InitialiseColumns(*m, 0, n, "M34CreateMatrix");
    m->allocated_columns = n;
    current_matrix = m;
    return m;
}

StorageMatrix* M34DeleteMatrix()
{
    delete &CurrentM34("M34DeleteMatrix");
    current_matrix = nullptr;
    return nullptr;
}

void M34ResizeMatrix(long dimension)
{
    M34Matrix& m = CurrentM34("M34ResizeMatrix");
    const int32_t n = CheckedDimension(dimension, "M34ResizeMatrix");
    ++m.pattern_revision;
    m.dimension = n;
    if (n <= m.allocated_columns) return;
    m.factor_state = FACTOR_NEW;
    InitialiseColumns(m, m.allocated_columns, n, "M34ResizeMatrix");
    m.allocated_columns = n;
}

void M34ZeroMatrix()
{
    M34Matrix& m = CurrentM34("M34ZeroMatrix");
    std::fill(m.diagonal.begin(), m.diagonal.end(), 0.0);
    m.columns.ClearCounts();
    ++m.pattern_revision;
    for (std::size_t c = 0; c < m.row_extent.size(); ++c) m.row_extent[c] = static_cast<int32_t>(c);
    m.factor_state = FACTOR_ZEROED;
}

void M34Set(long i, long j, double x)
{
    M34Matrix& m = CurrentM34("M34Set");
    CheckEntryIndices(i, j, m.dimension, "M34Set");
    StoreEntry(m, i, j, x, false);
}

void M34Inc(long i, long j, double x)
{
    M34Matrix& m = CurrentM34("M34Inc");
    CheckEntryIndices(i, j, m.dimension, "M34Inc");
    StoreEntry(m, i, j, x, true);
}

void M34Mul(long i, long j, double x)
{
    M34Matrix& m = CurrentM34("M34Mul");
    CheckEntryIndices(i, j, m.dimension, "M34Mul");
    m.factor_state = FACTOR_CHANGED;
    if (i == j)
    {
        m.diagonal[i] *= x;
        return;
    }
    int32_t r, c, slot;
    if (!LocateEntry(m, i, j, r, c, slot)) return;
    const int32_t p = M34FindInColumn(m, r, c);
    if (p >= 0) m.columns.Value(c)[p * m.slots + slot] *= x;
}

double M34Get(long i, long j)
{
    M34Matrix& m = CurrentM34("M34Get");
    CheckEntryIndices(i, j, m.dimension, "M34Get");
    if (i == j) return m.diagonal[i];
    // Model 3 answers below the diagonal with the mirrored upper value.
    const int32_t r = static_cast<int32_t>(std::min(i, j));
    const int32_t c = static_cast<int32_t>(std::max(i, j));
    const int32_t slot = i > j && m.asymmetric ? SLOT_LOWER : SLOT_UPPER;
    const int32_t p = M34FindInColumn(m, r, c);
    return p < 0 ? 0.0 : m.columns.Value(c)[p * m.slots + slot];
}

void M34ApplyMatVek(const double* x, double* y)
{
    M34Product(x, y, 0);
}

void M34ApplyMatTVek(const double* x, double* y)
{
    M34Product(x, y, 1);
}

void M34VisitRow(long i, RowEntryVisitor visit, void* context)
{
    M34Matrix& m = CurrentM34("M34VisitRow");
    CheckEntryIndices(i, i, m.dimension, "M34VisitRow");
    const int32_t c = static_cast<int32_t>(i);
    visit(context, i, m.diagonal[c]);
    // (i, r), r < i: entry (r, i) of column i, its lower value (model 3: the
    // mirrored upper one).
    const int32_t lower = m.asymmetric ? SLOT_LOWER : SLOT_UPPER;
    for (int32_t e = 0; e < m.columns.count[c]; ++e)
        visit(context, m.columns.Index(c)[e], m.columns.Value(c)[e * m.slots + lower]);
    // (i, j), j > i: entry (i, j) of column j.
    for (int32_t j = c + 1; j <= m.row_extent[c] && j < m.dimension; ++j)
    {
        const int32_t p = M34FindInColumn(m, c, j);
        if (p >= 0)
            visit(context, j, m.columns.Value(j)[p * m.slots + SLOT_UPPER]);
    }
}

namespace
{
// The row index of the pattern as it is now, over the columns of the
// matrix's dimension.
void IndexRows(M34Matrix& m)
{
    if (m.indexed_revision == m.pattern_revision) return;
    const char* name = "MXRandbed";
    const int32_t n = m.dimension;
    ResizeChecked(m.row_entry_starts, static_cast<std::size_t>(n) + 1, name, std::size_t{0});
    std::fill(m.row_entry_starts.begin(), m.row_entry_starts.end(), 0);
    for (int32_t c = 0; c < n; ++c)
    {
        const int32_t* rows = m.columns.Index(c);
        for (int32_t p = 0; p < m.columns.count[c]; ++p) ++m.row_entry_starts[rows[p] + 1];
    }
    for (int32_t r = 0; r < n; ++r) m.row_entry_starts[r + 1] += m.row_entry_starts[r];
    ResizeChecked(m.row_entries, m.row_entry_starts[n], name, std::pair<int32_t, int32_t>{});
    // Filled column after column, so every row's entries come by ascending c.
    std::vector<std::size_t> next(m.row_entry_starts.begin(), m.row_entry_starts.end() - 1);
    for (int32_t c = 0; c < n; ++c)
    {
        const int32_t* rows = m.columns.Index(c);
        for (int32_t p = 0; p < m.columns.count[c]; ++p) m.row_entries[next[rows[p]]++] = {c, p};
    }
    m.indexed_revision = m.pattern_revision;
}
}  // namespace

// Column `row` and row `row` cleared into b with the diagonal d and
// b[row] = d value.
void M34EliminateDirichlet(long row, double value, double* b, double d)
{
    M34Matrix& m = CurrentM34("MXRandbed");
    const int32_t own = static_cast<int32_t>(row);
    const int32_t model_slot = m.asymmetric ? SLOT_LOWER : SLOT_UPPER;
    const int32_t slots = m.slots;
    IndexRows(m);
    // Column `row`: the entries (i, row) above the diagonal.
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
    // Row `row` right of the diagonal: its entries (row, c) in the columns c.
    for (std::size_t e = m.row_entry_starts[own]; e < m.row_entry_starts[own + 1]; ++e)
    {
        const auto [c, p] = m.row_entries[e];
        double* v = m.columns.Value(c) + p * slots;
        b[c] -= v[model_slot] * value;
        v[SLOT_UPPER] = 0.0;
        v[SLOT_LOWER] = 0.0;
    }
    m.factor_state = FACTOR_CHANGED;
}
