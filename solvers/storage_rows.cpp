#include "solvers/storage_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "solvers/storage_checks.h"
#include "solvers/storage_ellpack.h"

namespace
{
bool IsRowModel(int model)
{
    return model == STORAGE_ROWS || model == STORAGE_JAGGED_DIAGONAL || model == STORAGE_ELLPACK;
}

// Position of column j in row i, -1 when absent.
int32_t FindInRow(const M2Matrix& m, long i, long j)
{
    const int32_t* column = m.rows.Index(static_cast<int32_t>(i));
    const int32_t count = m.rows.count[i];
    for (int32_t k = 0; k < count; ++k)
        if (column[k] == j) return k;
    return -1;
}

void RaiseBandWidth(M2Matrix& m, long i, long j)
{
    m.band_width = std::max(m.band_width, static_cast<int32_t>(std::labs(i - j)));
}

// Row i as after zeroing: the diagonal (0) alone.
void ResetRow(M2Matrix& m, int32_t i)
{
    ++m.pattern_revision;
    m.rows.SetCount(i, 1);
    m.rows.Index(i)[0] = i;
    m.rows.Value(i)[0] = 0.0;
    m.smallest_column[i] = i;
    m.largest_column[i] = i;
}

// After a shrink: entries of the kept rows in columns >= n are removed, the
// rows beyond n reset, so no entry addresses a column outside the matrix.
void DropColumnsFrom(M2Matrix& m, int32_t n)
{
    ++m.pattern_revision;
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t* column = m.rows.Index(i);
        double* value = m.rows.Value(i);
        int32_t kept = 0;
        for (int32_t k = 0; k < m.rows.count[i]; ++k)
        {
            if (column[k] >= n) continue;
            column[kept] = column[k];
            value[kept] = value[k];
            ++kept;
        }
        m.rows.SetCount(i, kept);
        m.largest_column[i] = std::min(m.largest_column[i], n - 1);
    }
    for (int32_t i = n; i < m.rows.Lines(); ++i) ResetRow(m, i);
}

// M2AppendEntry with the growth step given (the block increment reads it
// once for all its entries).
inline void AppendToRow(M2Matrix& m, int32_t row, int32_t j, double x, int32_t step,
                        const char* name)
{
    m.rows.MakeRoom(row, step, name);
    ++m.pattern_revision;
    const int32_t k = m.rows.count[row]++;
    m.rows.Index(row)[k] = j;
    m.rows.Value(row)[k] = x;
    m.smallest_column[row] = std::min(m.smallest_column[row], j);
    m.largest_column[row] = std::max(m.largest_column[row], j);
    RaiseBandWidth(m, row, j);
}
}  // namespace

void M2AppendEntry(M2Matrix& m, long i, long j, double x, const char* name)
{
    AppendToRow(m, static_cast<int32_t>(i), static_cast<int32_t>(j), x, SparseGrowthStep(), name);
}

M2Matrix& CurrentM2(const char* name)
{
    return CurrentRecordOf<M2Matrix>(name, IsRowModel);
}

namespace
{
std::vector<int32_t> room_of_next_matrix;
}  // namespace

void SetRoomOfNextRowMatrix(std::vector<int32_t> room)
{
    room_of_next_matrix = std::move(room);
}

void M2AppendRows(M2Matrix& m, int32_t first, int32_t last, const char* name)
{
    // A new matrix takes the room set for it (as M2ReserveRows would give it).
    if (first == 0 && m.rows.Lines() == 0 && !room_of_next_matrix.empty())
    {
        const std::vector<int32_t> room = std::move(room_of_next_matrix);
        room_of_next_matrix.clear();
        m.rows.AppendLines(last - first, SparseInitialEntries(), name, &room);
        ++m.revision;
    }
    else
        m.rows.AppendLines(last - first, SparseInitialEntries(), name);
    ResizeChecked(m.smallest_column, static_cast<std::size_t>(last), name, int32_t{0});
    ResizeChecked(m.largest_column, static_cast<std::size_t>(last), name, int32_t{0});
    for (int32_t i = first; i < last; ++i) ResetRow(m, i);
}

void M2ReserveRows(const std::vector<int32_t>& room, const char* name)
{
    M2Matrix& m = CurrentM2(name);
    m.rows.SetRoom(room, name);
    ++m.revision;
}

StorageMatrix* M2CreateMatrix(long dimension, int model, int)
{
    const int32_t n = CheckedDimension(dimension, "M2CreateMatrix");
    M2Matrix* m = model == STORAGE_ELLPACK ? NewRecordChecked<M6Matrix>("M2CreateMatrix")
                                           : NewRecordChecked<M2Matrix>("M2CreateMatrix");
    m->dimension = n;
    m->model = model;
    M2AppendRows(*m, 0, n, "M2CreateMatrix");
    m->allocated_rows = n;
    current_matrix = m;
    return m;
}

StorageMatrix* M2DeleteMatrix()
{
    delete &CurrentM2("M2DeleteMatrix");
    current_matrix = nullptr;
    return nullptr;
}

void M2ResizeMatrix(long dimension)
{
    M2Matrix& m = CurrentM2("M2ResizeMatrix");
    const int32_t n = CheckedDimension(dimension, "M2ResizeMatrix");
    ++m.revision;
    if (n < m.dimension) DropColumnsFrom(m, n);
    m.dimension = n;
    if (n <= m.allocated_rows) return;
    M2AppendRows(m, m.allocated_rows, n, "M2ResizeMatrix");
    m.allocated_rows = n;
}

void M2ZeroMatrix()
{
    M2Matrix& m = CurrentM2("M2ZeroMatrix");
    ++m.revision;
    // Every row back to its diagonal, 0; the room beyond a row's entries is
    // written before it is read.
    for (int32_t i = 0; i < m.rows.Lines(); ++i) ResetRow(m, i);
    m.band_width = 0;
}

void RowSet(long i, long j, double x, const char* name)
{
    M2Matrix& m = CurrentM2(name);
    CheckEntryIndices(i, j, m.dimension, name);
    m.smallest_column[i] = std::min(m.smallest_column[i], static_cast<int32_t>(j));
    m.largest_column[i] = std::max(m.largest_column[i], static_cast<int32_t>(j));
    const int32_t k = FindInRow(m, i, j);
    if (k >= 0)
    {
        m.rows.Value(static_cast<int32_t>(i))[k] = x;
        ++m.revision;
        return;
    }
    // Only an exact zero is not stored: coefficients of tight rock in SI
    // units lie far below the machine epsilon and must be kept.
    if (x == 0.0) return;
    M2AppendEntry(m, i, j, x, name);
    ++m.revision;
}

void RowInc(long i, long j, double x, const char* name)
{
    M2Matrix& m = CurrentM2(name);
    CheckEntryIndices(i, j, m.dimension, name);
    if (x == 0.0) return;
    ++m.revision;
    const int32_t k = FindInRow(m, i, j);
    if (k >= 0)
    {
        m.rows.Value(static_cast<int32_t>(i))[k] += x;
        return;
    }
    M2AppendEntry(m, i, j, x, name);
}

void RowIncBlock(const long* rows, int row_count, const long* columns, int column_count,
                 const double* values, int stride, const char* name)
{
    // An element row has at most the 40 columns of the two-unknown elements;
    // a longer block goes entry by entry.
    constexpr int kColumns = 64;
    if (column_count > kColumns)
    {
        for (int r = 0; r < row_count; ++r)
            for (int c = 0; c < column_count; ++c)
                RowInc(rows[r], columns[c], values[r * stride + c], name);
        return;
    }
    M2Matrix& m = CurrentM2(name);
    // Every index of the block inside the matrix (the error does not name
    // the entry, so one check per index serves every entry).
    if (row_count > 0 && column_count > 0)
    {
        for (int r = 0; r < row_count; ++r) CheckEntryIndices(rows[r], 0, m.dimension, name);
        for (int c = 0; c < column_count; ++c) CheckEntryIndices(0, columns[c], m.dimension, name);
    }
    const int32_t step = SparseGrowthStep();
    // A column named twice in the block (an element naming one node twice)
    // may have been appended by the block itself when it comes again.
    bool repeated = false;
    int32_t wanted[kColumns];
    for (int c = 0; c < column_count; ++c)
    {
        wanted[c] = static_cast<int32_t>(columns[c]);
        for (int e = 0; e < c; ++e) repeated = repeated || columns[e] == columns[c];
    }
    // The slot of every column: the position of its entry in the row last
    // looked at (see below).
    if (m.column_slot.size() < static_cast<std::size_t>(m.dimension))
        ResizeChecked(m.column_slot, static_cast<std::size_t>(m.dimension), name, int32_t{0});
    int32_t* slot = m.column_slot.data();
    int32_t position[kColumns];
    // The revisions and the band width are counted here and stored once, so
    // that the entries of a block do not wait for one another in memory.
    std::uint64_t changes = 0;
    std::uint64_t appended = 0;
    int32_t band_width = m.band_width;
    constexpr int32_t kAbsent = -1;
    for (int r = 0; r < row_count; ++r)
    {
        const long i = rows[r];
        const double* x = values + r * stride;
        const int32_t row = static_cast<int32_t>(i);
        const int32_t stored = m.rows.count[row];
        const int32_t* column = m.rows.Index(row);
        double* value = m.rows.Value(row);
        // The position of every column in the row, kAbsent when it has none,
        // without a search: each entry of the row writes its position into
        // the slot of its column, the first entry of a column last. A wanted
        // column's slot then holds its first entry's position, or what
        // another row left there, which lies beyond this row or at an entry
        // of another column.
        for (int32_t k = stored - 1; k >= 0; --k) slot[column[k]] = k;
        // The increments of stored entries at once, an increment of 0 or of
        // an absent column going to a spare slot instead of a branch; the
        // absent columns are appended after them in their order. A block
        // naming a column twice takes its entries one by one as they come.
        double spare = 0.0;
        int absent = 0;
        for (int c = 0; c < column_count; ++c)
        {
            const int32_t p = slot[wanted[c]];
            const bool found = p < stored && column[p] == wanted[c];
            position[c] = found ? p : kAbsent;
            const bool nonzero = x[c] != 0.0;
            absent += nonzero && !found;
            if (repeated) continue;
            changes += nonzero;
            double* target = nonzero && found ? value + p : &spare;
            *target += x[c];
        }
        if (!repeated && absent == 0) continue;
        int32_t smallest = m.smallest_column[row];
        int32_t largest = m.largest_column[row];
        if (!repeated && stored + absent <= m.rows.capacity[row])
        {
            // The row has the room: the absent columns appended in one go.
            int32_t* index = m.rows.Index(row);
            int32_t e = stored;
            for (int c = 0; c < column_count; ++c)
            {
                if (x[c] == 0.0 || position[c] != kAbsent) continue;
                const int32_t j = wanted[c];
                index[e] = j;
                value[e] = x[c];
                ++e;
                smallest = std::min(smallest, j);
                largest = std::max(largest, j);
                band_width = std::max(band_width, static_cast<int32_t>(std::labs(i - j)));
            }
            m.rows.SetCount(row, e);
            appended += static_cast<std::uint64_t>(e - stored);
            m.smallest_column[row] = smallest;
            m.largest_column[row] = largest;
            continue;
        }
        for (int c = 0; c < column_count; ++c)
        {
            if (x[c] == 0.0) continue;
            int32_t k = position[c];
            if (!repeated && k != kAbsent) continue;
            if (repeated)
            {
                ++changes;
                // Absent before the block: appended by it under an earlier
                // name?
                if (k == kAbsent)
                {
                    const int32_t* now = m.rows.Index(row);
                    for (int32_t p = stored; p < m.rows.count[row] && k == kAbsent; ++p)
                        if (now[p] == wanted[c]) k = p;
                }
                if (k != kAbsent)
                {
                    m.rows.Value(row)[k] += x[c];
                    continue;
                }
            }
            // Appended as M2AppendEntry appends it.
            const int32_t j = wanted[c];
            m.rows.MakeRoom(row, step, name);
            const int32_t e = m.rows.count[row]++;
            m.rows.Index(row)[e] = j;
            m.rows.Value(row)[e] = x[c];
            ++appended;
            smallest = std::min(smallest, j);
            largest = std::max(largest, j);
            band_width = std::max(band_width, static_cast<int32_t>(std::labs(i - j)));
        }
        m.smallest_column[row] = smallest;
        m.largest_column[row] = largest;
    }
    m.revision += changes;
    m.pattern_revision += appended;
    m.band_width = band_width;
}

void RowPrefetch(const M2Matrix& m, const long* rows, int row_count)
{
    // A cache line holds 16 column indices and 8 values.
    for (int r = 0; r < row_count; ++r)
    {
        const long i = rows[r];
        if (i < 0 || i >= m.dimension) continue;
        const int32_t row = static_cast<int32_t>(i);
        const int32_t room = m.rows.capacity[row];
        const int32_t* column = m.rows.Index(row);
        const double* value = m.rows.Value(row);
        for (int32_t k = 0; k < room; k += 16) __builtin_prefetch(column + k, 1);
        for (int32_t k = 0; k < room; k += 8) __builtin_prefetch(value + k, 1);
    }
}

void M2Mul(long i, long j, double x)
{
    M2Matrix& m = CurrentM2("M2Mul");
    CheckEntryIndices(i, j, m.dimension, "M2Mul");
    const int32_t k = FindInRow(m, i, j);
    if (k < 0) return;
    m.rows.Value(static_cast<int32_t>(i))[k] *= x;
    ++m.revision;
}

double RowGet(long i, long j, const char* name)
{
    M2Matrix& m = CurrentM2(name);
    CheckEntryIndices(i, j, m.dimension, name);
    if (j < m.smallest_column[i] || j > m.largest_column[i]) return 0.0;
    const int32_t k = FindInRow(m, i, j);
    return k < 0 ? 0.0 : m.rows.Value(static_cast<int32_t>(i))[k];
}

void M2Set(long i, long j, double x)
{
    RowSet(i, j, x, "M2Set");
}

void M2Inc(long i, long j, double x)
{
    RowInc(i, j, x, "M2Inc");
}

double M2Get(long i, long j)
{
    return RowGet(i, j, "M2Get");
}

void M2VisitRow(long i, RowEntryVisitor visit, void* context)
{
    M2Matrix& m = CurrentM2("M2VisitRow");
    CheckEntryIndices(i, i, m.dimension, "M2VisitRow");
    const int32_t row = static_cast<int32_t>(i);
    const int32_t count = m.rows.count[row];
    for (int32_t k = 0; k < count; ++k)
        visit(context, m.rows.Index(row)[k], m.rows.Value(row)[k]);
}

// y[i] = sum over the entries (j, a) of row i of a x[j]
void M2MatVek(const double* x, double* y)
{
    M2Matrix& m = CurrentM2("M2MatVek");
    CheckVectors(x, y, "M2MatVek");
    M2RowProducts(m, x, [y](int32_t i, double sum) { y[i] = sum; });
}

// y[j] += a x[i] for every entry (j, a) of every row i
void M2MatTVek(const double* x, double* y)
{
    M2Matrix& m = CurrentM2("M2MatTVek");
    CheckVectors(x, y, "M2MatTVek");
    m.rows.PackIfChanged("M2MatTVek");
    const int32_t n = m.dimension;
    std::fill(y, y + n, 0.0);
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t* column = m.rows.Index(i);
        const double* value = m.rows.Value(i);
        const double xi = x[i];
        for (int32_t k = 0; k < m.rows.count[i]; ++k) y[column[k]] += value[k] * xi;
    }
}

void M2ExportCSR(CompressedRowExport& csr, const double* in1, double* out1, const double* in2,
                 double* out2)
{
    M2Matrix& m = CurrentM2("M2ExportCSR");
    const int32_t n = m.dimension;
    csr.values.clear();
    csr.columns.clear();
    csr.row_starts.assign(1, 1);
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t* column = m.rows.Index(i);
        const double* value = m.rows.Value(i);
        for (int32_t k = 0; k < m.rows.count[i]; ++k)
        {
            csr.values.push_back(value[k]);
            csr.columns.push_back(column[k] + 1);
        }
        csr.row_starts.push_back(static_cast<int32_t>(csr.values.size()) + 1);
    }
    if (in1 && out1) std::copy(in1, in1 + n, out1);
    if (in2 && out2) std::copy(in2, in2 + n, out2);
}

namespace
{
// Position of column j among the entries 1, 2, ... of row i (entry 0 is the
// diagonal), -1 when absent.
int32_t FindOffDiagonal(const M2Matrix& m, int32_t i, int32_t j)
{
    const int32_t* column = m.rows.Index(i);
    const int32_t count = m.rows.count[i];
    for (int32_t k = 1; k < count; ++k)
        if (column[k] == j) return k;
    return -1;
}

// The column counts of the pattern as it is now.
void CountColumnEntries(M2Matrix& m, const char* name)
{
    if (m.counted_revision == m.pattern_revision &&
        m.column_counts.size() == static_cast<std::size_t>(m.dimension))
        return;
    ResizeChecked(m.column_counts, static_cast<std::size_t>(m.dimension), name, int32_t{0});
    std::fill(m.column_counts.begin(), m.column_counts.end(), 0);
    for (int32_t i = 0; i < m.dimension; ++i)
    {
        const int32_t* column = m.rows.Index(i);
        for (int32_t k = 1; k < m.rows.count[i]; ++k) ++m.column_counts[column[k]];
    }
    m.counted_revision = m.pattern_revision;
}

// The rows r != row that hold column `row`, each with the position of its
// first such entry, into m.holders. The flow matrices have a symmetric
// pattern, so these are among the columns of row `row`; true when the
// column count confirms that they are all, each holding the column once.
bool FindColumnHolders(M2Matrix& m, int32_t row, const char* name)
{
    CountColumnEntries(m, name);
    m.holders.clear();
    const int32_t* column = m.rows.Index(row);
    for (int32_t k = 1; k < m.rows.count[row]; ++k)
    {
        const int32_t r = column[k];
        if (r == row) continue;
        const int32_t position = FindOffDiagonal(m, r, row);
        if (position >= 0) m.holders.emplace_back(r, position);
    }
    if (m.holders.size() != static_cast<std::size_t>(m.column_counts[row])) return false;
    std::sort(m.holders.begin(), m.holders.end());
    for (std::size_t h = 1; h < m.holders.size(); ++h)
        if (m.holders[h].first == m.holders[h - 1].first) return false;
    return true;
}
}  // namespace

// b[r] -= A(r, row) value and A(r, row) = 0 for every other row r; the row
// itself is cleared to the diagonal d and b[row] = d value.
void M2EliminateDirichlet(long row, double value, double* b, double d)
{
    M2Matrix& m = CurrentM2("MXRandbed");
    ++m.revision;
    const int32_t own = static_cast<int32_t>(row);
    if (FindColumnHolders(m, own, "MXRandbed"))
    {
        for (const auto& [r, k] : m.holders)
        {
            double& entry = m.rows.Value(r)[k];
            b[r] -= entry * value;
            entry = 0.0;
        }
    }
    else
    {
        // A pattern that is not symmetric here: every row within the band
        // width is searched.
        const long n = m.dimension;
        const long first = std::max(row - m.band_width, 0L);
        const long last = std::min(row + m.band_width + 1, n);
        for (long r = first; r < last; ++r)
        {
            if (r == row) continue;
            const int32_t k = FindOffDiagonal(m, static_cast<int32_t>(r), own);
            if (k < 0) continue;
            double& entry = m.rows.Value(static_cast<int32_t>(r))[k];
            b[r] -= entry * value;
            entry = 0.0;
        }
    }
    double* values = m.rows.Value(own);
    std::fill(values, values + m.rows.count[own], 0.0);
    b[row] = d * value;
    CurrentMatrixSet(row, row, d);
}
