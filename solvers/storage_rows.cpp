#include "solvers/storage_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Row i as after zeroing: the diagonal (0) alone. The room beyond keeps its
// columns: the next pass appends them again in the same order.
void ResetRow(M2Matrix& m, int32_t i)
{
    ++m.pattern_revision;
    m.rows.SetCount(i, 1);
    int32_t* column = m.rows.Index(i);
    m.room_distinct[i] &= column[0] == i;
    column[0] = i;
    m.rows.Value(i)[0] = 0.0;
    m.smallest_column[i] = i;
    m.largest_column[i] = i;
}

// Marks the room of row i distinct when its entries are, the room beyond
// them set to kNoColumn (the slot table tells a repeated column).
void MarkDistinctRoom(M2Matrix& m, int32_t i)
{
    int32_t* column = m.rows.Index(i);
    const int32_t stored = m.rows.count[i];
    const int32_t room = m.rows.capacity[i];
    const int32_t columns = static_cast<int32_t>(m.column_slot.size());
    int32_t* slot = m.column_slot.data();
    for (int32_t k = 0; k < stored; ++k)
        if (column[k] < 0 || column[k] >= columns) return;
    for (int32_t k = 0; k < stored; ++k) slot[column[k]] = k;
    for (int32_t k = 0; k < stored; ++k)
        if (slot[column[k]] != k) return;
    std::fill(column + stored, column + room, kNoColumn);
    m.room_distinct[i] = 1;
}

// An append of column j over the room's column `old` keeps the room
// distinct when it writes the column that was there or the first unused
// place; a row that grew has new room of unknown columns.
inline void KeepRoomDistinct(M2Matrix& m, int32_t row, bool grew, int32_t old, int32_t j)
{
    m.room_distinct[row] &= !grew && (old == j || old == kNoColumn);
}

// After a shrink: entries of the kept rows in columns >= n are removed, the
// rows beyond n reset, so no entry addresses a column outside the matrix.
void DropColumnsFrom(M2Matrix& m, int32_t n)
{
    ++m.pattern_revision;
    std::fill(m.room_distinct.begin(), m.room_distinct.end(), uint8_t{0});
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

// Appends (j, x) to a row known not to hold j, with the growth step given
// (the block increment reads it once for all its entries).
inline void AppendToRow(M2Matrix& m, int32_t row, int32_t j, double x, int32_t step,
                        const char* name)
{
    const bool grows = m.rows.count[row] >= m.rows.capacity[row];
    m.rows.MakeRoom(row, step, name);
    ++m.pattern_revision;
    const int32_t k = m.rows.count[row]++;
    int32_t& column = m.rows.Index(row)[k];
    KeepRoomDistinct(m, row, grows, column, j);
    column = j;
    m.rows.Value(row)[k] = x;
    m.smallest_column[row] = std::min(m.smallest_column[row], j);
    m.largest_column[row] = std::max(m.largest_column[row], j);
    RaiseBandWidth(m, row, j);
}
}  // namespace

void M2AppendEntry(M2Matrix& m, long i, long j, double x, const char* name)
{
    // The caller's word that j is absent is not checked.
    AppendToRow(m, static_cast<int32_t>(i), static_cast<int32_t>(j), x, SparseGrowthStep(), name);
    m.room_distinct[i] = 0;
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
    ResizeChecked(m.room_distinct, static_cast<std::size_t>(last), name, uint8_t{0});
    for (int32_t i = first; i < last; ++i) ResetRow(m, i);
}

void M2ReserveRows(const std::vector<int32_t>& room, const char* name)
{
    M2Matrix& m = CurrentM2(name);
    m.rows.SetRoom(room, name);
    // Rows that moved or took more room hold columns of unknown kind there.
    std::fill(m.room_distinct.begin(), m.room_distinct.end(), uint8_t{0});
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
    // written before it is read. A matrix filled by blocks keeps the
    // columns of its rows' room, which the next pass finds in the same
    // places.
    const bool blocks = !m.column_slot.empty();
    for (int32_t i = 0; i < m.rows.Lines(); ++i)
    {
        if (blocks && !m.room_distinct[i]) MarkDistinctRoom(m, i);
        ResetRow(m, i);
    }
    m.band_width = 0;
    StartBlockPass(m);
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
    AppendToRow(m, static_cast<int32_t>(i), static_cast<int32_t>(j), x, SparseGrowthStep(), name);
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
    AppendToRow(m, static_cast<int32_t>(i), static_cast<int32_t>(j), x, SparseGrowthStep(), name);
}

namespace
{
// What one block increment counts, stored once at its end so that the
// entries of a block do not wait for one another in memory.
struct BlockCounts
{
    std::uint64_t changes = 0;
    std::uint64_t appended = 0;
    int32_t band_width = 0;
};

// The column range of one row and the block's band width, widened by the
// columns appended to the row and stored once.
struct RowRange
{
    RowRange(const M2Matrix& m, int32_t row, BlockCounts& counts)
        : row(row), smallest(m.smallest_column[row]), largest(m.largest_column[row]),
          band_width(counts.band_width)
    {
    }
    void Widen(int32_t j)
    {
        smallest = std::min(smallest, j);
        largest = std::max(largest, j);
        band_width = std::max(band_width, static_cast<int32_t>(std::labs(row - j)));
    }
    void StoreIn(M2Matrix& m, BlockCounts& counts) const
    {
        m.smallest_column[row] = smallest;
        m.largest_column[row] = largest;
        counts.band_width = band_width;
    }
    int32_t row, smallest, largest, band_width;
};

constexpr int32_t kAbsent = -1;
// The cursor of a pass that took more positions than their bound.
constexpr std::size_t kPassBeyondBound = ~std::size_t{0} / 2;

// The block row x into row `row` at the positions its entries took in the
// pass before, when they hold: each position of a nonzero increment names
// its column in the row's room and is either a stored entry or the next
// appended one (the distinct room proving the column absent so far). Then
// the increments are made as the search would make them and true returned;
// otherwise nothing changes and false is returned.
bool IncrementAtKnownPositions(M2Matrix& m, int32_t row, const int32_t* wanted, int column_count,
                               const double* x, const uint8_t* known, BlockCounts& counts)
{
    if (!m.room_distinct[row]) return false;
    const int32_t stored = m.rows.count[row];
    const int32_t room = m.rows.capacity[row];
    const int32_t* column = m.rows.Index(row);
    int32_t next = stored;
    bool holds = true;
    for (int c = 0; c < column_count; ++c)
    {
        const bool nonzero = x[c] != 0.0;
        const int32_t p = known[c];
        const bool found = p < stored;
        const bool inside = p < room;
        holds &= !nonzero || ((found || p == next) && inside && column[inside ? p : 0] == wanted[c]);
        next += nonzero && !found;
    }
    if (!holds) return false;
    // Without branches on found or appended where the compiler can: the
    // column range and the band width widen by the appended columns only
    // (a stored column lies inside them).
    double* value = m.rows.Value(row);
    RowRange range(m, row, counts);
    for (int c = 0; c < column_count; ++c)
    {
        if (x[c] == 0.0) continue;
        ++counts.changes;
        const int32_t p = known[c];
        const bool found = p < stored;
        value[p] = found ? value[p] + x[c] : x[c];
        range.Widen(found ? row : wanted[c]);
    }
    range.StoreIn(m, counts);
    if (next == stored) return true;
    m.rows.SetCount(row, next);
    counts.appended += static_cast<std::uint64_t>(next - stored);
    return true;
}

#if defined(__SSE2__)
// True when none of the 8 increments x is 0.
inline bool NoneIsZero(const double* x)
{
    const __m128d zero = _mm_setzero_pd();
    const __m128d low = _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(x), zero),
                                  _mm_cmpeq_pd(_mm_loadu_pd(x + 2), zero));
    const __m128d high = _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(x + 4), zero),
                                   _mm_cmpeq_pd(_mm_loadu_pd(x + 6), zero));
    return _mm_movemask_pd(_mm_or_pd(low, high)) == 0;
}

// True when two of the 8 columns are the same: each lane against the others
// of its half (turned by one and two lanes) and against every lane of the
// other half.
inline bool AnyColumnTwice(const int32_t* column)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4));
    const __m128i a1 = _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 3, 2, 1));
    const __m128i a2 = _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128i b1 = _mm_shuffle_epi32(b, _MM_SHUFFLE(0, 3, 2, 1));
    const __m128i b2 = _mm_shuffle_epi32(b, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128i b3 = _mm_shuffle_epi32(b, _MM_SHUFFLE(2, 1, 0, 3));
    __m128i same = _mm_or_si128(_mm_cmpeq_epi32(a, a1), _mm_cmpeq_epi32(a, a2));
    same = _mm_or_si128(same, _mm_or_si128(_mm_cmpeq_epi32(b, b1), _mm_cmpeq_epi32(b, b2)));
    same = _mm_or_si128(same, _mm_or_si128(_mm_cmpeq_epi32(a, b), _mm_cmpeq_epi32(a, b1)));
    same = _mm_or_si128(same, _mm_or_si128(_mm_cmpeq_epi32(a, b2), _mm_cmpeq_epi32(a, b3)));
    return _mm_movemask_epi8(same) != 0;
}

// IncrementAtKnownPositions for a block row of 8 increments, none of them
// 0, the positions checked 8 at a time in 16-bit lanes: a position below the
// count is a stored entry, the others must be count, count + 1, ... in
// column order, all inside the room and naming their columns there.
bool IncrementEightAtKnownPositions(M2Matrix& m, int32_t row, const int32_t* wanted,
                                    const double* x, const uint8_t* known, BlockCounts& counts)
{
    if (!m.room_distinct[row]) return false;
    const int32_t stored = m.rows.count[row];
    const int32_t room = m.rows.capacity[row];
    const int32_t* column = m.rows.Index(row);
    // Positions lie below 256, so counts above it compare alike.
    const short stored_lanes = static_cast<short>(std::min(stored, 256));
    const short room_lanes = static_cast<short>(std::min(room, 256));
    const __m128i p = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(known)), _mm_setzero_si128());
    const __m128i count = _mm_set1_epi16(stored_lanes);
    const __m128i found = _mm_cmplt_epi16(p, count);
    // The place of each appended entry: the count plus the appended
    // entries before it (a prefix sum over the lanes).
    const __m128i appends = _mm_andnot_si128(found, _mm_set1_epi16(1));
    __m128i sum = _mm_add_epi16(appends, _mm_slli_si128(appends, 2));
    sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 4));
    sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 8));
    const __m128i place = _mm_add_epi16(count, _mm_sub_epi16(sum, appends));
    __m128i holds = _mm_or_si128(found, _mm_cmpeq_epi16(p, place));
    holds = _mm_and_si128(holds, _mm_cmplt_epi16(p, _mm_set1_epi16(room_lanes)));
    // The columns at the positions (kept inside the room).
    alignas(16) int16_t q[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(q),
                    _mm_min_epi16(p, _mm_set1_epi16(static_cast<short>(room_lanes - 1))));
    alignas(16) int32_t at[8];
    for (int c = 0; c < 8; ++c) at[c] = column[q[c]];
    const __m128i low = _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(at)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted)));
    const __m128i high =
        _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(at + 4)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted + 4)));
    holds = _mm_and_si128(holds, _mm_packs_epi32(low, high));
    if (_mm_movemask_epi8(holds) != 0xFFFF) return false;
    // A stored entry takes v + x, an appended one x, two entries at a time
    // and chosen by masks without a branch: the room's old value is masked
    // to 0 before the sum (no stale value enters an operation), and an
    // appended entry takes the bits of x.
    double* value = m.rows.Value(row);
    const __m128i found_low = _mm_unpacklo_epi16(found, found);
    const __m128i found_high = _mm_unpackhi_epi16(found, found);
    const __m128d keep[4] = {_mm_castsi128_pd(_mm_unpacklo_epi32(found_low, found_low)),
                             _mm_castsi128_pd(_mm_unpackhi_epi32(found_low, found_low)),
                             _mm_castsi128_pd(_mm_unpacklo_epi32(found_high, found_high)),
                             _mm_castsi128_pd(_mm_unpackhi_epi32(found_high, found_high))};
    for (int c = 0; c < 8; c += 2)
    {
        double* first = value + known[c];
        double* second = value + known[c + 1];
        const __m128d mask = keep[c / 2];
        const __m128d old = _mm_and_pd(mask, _mm_loadh_pd(_mm_load_sd(first), second));
        const __m128d increment = _mm_loadu_pd(x + c);
        const __m128d sum = _mm_add_pd(old, increment);
        const __m128d result = _mm_or_pd(_mm_and_pd(mask, sum), _mm_andnot_pd(mask, increment));
        _mm_store_sd(first, result);
        _mm_storeh_pd(second, result);
    }
    counts.changes += 8;
    const int32_t appended = _mm_extract_epi16(sum, 7);
    if (appended == 0) return true;
    // The appended columns (already in the room) widen the column range and
    // the band width.
    const int32_t end = stored + appended;
    RowRange range(m, row, counts);
    for (int32_t k = stored; k < end; ++k) range.Widen(column[k]);
    range.StoreIn(m, counts);
    m.rows.SetCount(row, end);
    counts.appended += static_cast<std::uint64_t>(appended);
    return true;
}
#endif

// The block row x into row `row` by looking its columns up, position[c]
// then the entry column c went to (kAbsent for an increment of 0 of an
// absent column). A block naming a column twice (`repeated`) takes its
// entries one by one as they come.
void IncrementBySearch(M2Matrix& m, int32_t row, const int32_t* wanted, int column_count,
                       const double* x, bool repeated, int32_t step, const char* name,
                       int32_t* position, BlockCounts& counts)
{
    const int32_t stored = m.rows.count[row];
    const int32_t* column = m.rows.Index(row);
    double* value = m.rows.Value(row);
    int32_t* slot = m.column_slot.data();
    // The position of every column in the row, kAbsent when it has none,
    // without a search: each entry of the row writes its position into the
    // slot of its column, the first entry of a column last. A wanted
    // column's slot then holds its first entry's position, or what another
    // row left there, which lies beyond this row or at an entry of another
    // column.
    for (int32_t k = stored - 1; k >= 0; --k) slot[column[k]] = k;
    // The increments of stored entries at once, an increment of 0 or of an
    // absent column going to a spare slot instead of a branch; the absent
    // columns are appended after them in their order.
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
        counts.changes += nonzero;
        double* target = nonzero && found ? value + p : &spare;
        *target += x[c];
    }
    if (!repeated && absent == 0) return;
    RowRange range(m, row, counts);
    if (!repeated && stored + absent <= m.rows.capacity[row])
    {
        // The row has the room: the absent columns appended in one go.
        int32_t* index = m.rows.Index(row);
        int32_t e = stored;
        for (int c = 0; c < column_count; ++c)
        {
            if (x[c] == 0.0 || position[c] != kAbsent) continue;
            const int32_t j = wanted[c];
            KeepRoomDistinct(m, row, false, index[e], j);
            index[e] = j;
            value[e] = x[c];
            position[c] = e;
            ++e;
            range.Widen(j);
        }
        m.rows.SetCount(row, e);
        counts.appended += static_cast<std::uint64_t>(e - stored);
        range.StoreIn(m, counts);
        return;
    }
    for (int c = 0; c < column_count; ++c)
    {
        if (x[c] == 0.0) continue;
        int32_t k = position[c];
        if (!repeated && k != kAbsent) continue;
        if (repeated)
        {
            ++counts.changes;
            // Absent before the block: appended by it under an earlier name?
            if (k == kAbsent)
            {
                const int32_t* now = m.rows.Index(row);
                for (int32_t p = stored; p < m.rows.count[row] && k == kAbsent; ++p)
                    if (now[p] == wanted[c]) k = p;
            }
            if (k != kAbsent)
            {
                m.rows.Value(row)[k] += x[c];
                position[c] = k;
                continue;
            }
        }
        // Appended as M2AppendEntry appends it.
        const int32_t j = wanted[c];
        const bool grows = m.rows.count[row] >= m.rows.capacity[row];
        m.rows.MakeRoom(row, step, name);
        const int32_t e = m.rows.count[row]++;
        KeepRoomDistinct(m, row, grows, m.rows.Index(row)[e], j);
        m.rows.Index(row)[e] = j;
        m.rows.Value(row)[e] = x[c];
        position[c] = e;
        ++counts.appended;
        range.Widen(j);
    }
    range.StoreIn(m, counts);
}

// Room for the positions of `entries` more block entries of this pass: the
// place for them (holding the positions of the pass before where there was
// one), or null in the first pass of blocks and once the pass has taken
// more than a bound on them, when the rest of the pass only searches. The
// bound, 4 positions per entry of room of the rows (a byte each, a third of
// the 12 bytes of an entry), holds every block of an assembly on hexahedra
// (about 2.4 per entry) and keeps meshes whose elements share more
// (tetrahedra) from costing more.
uint8_t* KnownPositions(M2Matrix& m, std::size_t entries, const char* name)
{
    m.blocks_in_pass = true;
    if (!m.keeps_positions) return nullptr;
    const std::size_t end = m.block_cursor + entries;
    if (end > m.block_positions.size())
    {
        if (end > 4 * m.rows.index.size() + 4096)
        {
            m.block_cursor = kPassBeyondBound;
            return nullptr;
        }
        ResizeChecked(m.block_positions, end, name, kNoPosition);
    }
    uint8_t* known = m.block_positions.data() + m.block_cursor;
    m.block_cursor = end;
    return known;
}
}  // namespace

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
    if (row_count <= 0 || column_count <= 0) return;
    // Every index of the block inside the matrix (the error does not name
    // the entry, so one check per index serves every entry).
    // As unsigned numbers a negative index lies above the dimension too.
    const unsigned long dimension = static_cast<unsigned long>(m.dimension);
    bool outside = false;
    for (int r = 0; r < row_count; ++r) outside |= static_cast<unsigned long>(rows[r]) >= dimension;
    for (int c = 0; c < column_count; ++c)
        outside |= static_cast<unsigned long>(columns[c]) >= dimension;
    if (outside) MatrixStorageError(name, 2);
    const int32_t step = SparseGrowthStep();
    // A column named twice in the block (an element naming one node twice)
    // may have been appended by the block itself when it comes again.
    bool repeated = false;
    int32_t wanted[kColumns];
    for (int c = 0; c < column_count; ++c) wanted[c] = static_cast<int32_t>(columns[c]);
#if defined(__SSE2__)
    if (column_count == 8)
        repeated = AnyColumnTwice(wanted);
    else
#endif
        for (int c = 0; c < column_count; ++c)
            for (int e = 0; e < c; ++e) repeated = repeated || wanted[e] == wanted[c];
    if (m.column_slot.size() < static_cast<std::size_t>(m.dimension))
        ResizeChecked(m.column_slot, static_cast<std::size_t>(m.dimension), name, int32_t{0});
    // The positions of the pass before, row after row; this pass's positions
    // replace them where they differ.
    uint8_t* known = KnownPositions(
        m, static_cast<std::size_t>(row_count) * static_cast<std::size_t>(column_count), name);
    int32_t position[kColumns];
    BlockCounts counts;
    counts.band_width = m.band_width;
    for (int r = 0; r < row_count; ++r)
    {
        const int32_t row = static_cast<int32_t>(rows[r]);
        const double* x = values + r * stride;
        uint8_t* row_known = known ? known + r * column_count : nullptr;
        if (row_known && !repeated)
        {
#if defined(__SSE2__)
            if (column_count == 8 && NoneIsZero(x))
            {
                if (IncrementEightAtKnownPositions(m, row, wanted, x, row_known, counts)) continue;
            }
            else
#endif
                if (IncrementAtKnownPositions(m, row, wanted, column_count, x, row_known, counts))
                continue;
        }
        IncrementBySearch(m, row, wanted, column_count, x, repeated, step, name, position, counts);
        if (!row_known) continue;
        for (int c = 0; c < column_count; ++c)
            row_known[c] = position[c] >= 0 && position[c] < kNoPosition
                               ? static_cast<uint8_t>(position[c])
                               : kNoPosition;
    }
    m.revision += counts.changes;
    m.pattern_revision += counts.appended;
    m.band_width = counts.band_width;
}

namespace
{
// Requests every cache line of bytes [first, first + size) for writing.
inline void PrefetchLines(const void* first, std::size_t size)
{
    constexpr std::uintptr_t kLine = 64;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(first) & ~(kLine - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(first) + size;
    for (std::uintptr_t line = begin; line < end; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}
}  // namespace

void RowPrefetch(const M2Matrix& m, const long* rows, int row_count)
{
    for (int r = 0; r < row_count; ++r)
    {
        const long i = rows[r];
        if (i < 0 || i >= m.dimension) continue;
        const int32_t row = static_cast<int32_t>(i);
        // The row's bookkeeping, then its room: every line it touches, a
        // room that does not begin on a line included.
        __builtin_prefetch(m.rows.count.data() + row, 1);
        __builtin_prefetch(m.smallest_column.data() + row, 1);
        __builtin_prefetch(m.largest_column.data() + row, 1);
        __builtin_prefetch(m.room_distinct.data() + row, 1);
        const std::size_t room = static_cast<std::size_t>(m.rows.capacity[row]);
        PrefetchLines(m.rows.Index(row), room * sizeof(int32_t));
        PrefetchLines(m.rows.Value(row), room * sizeof(double));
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
