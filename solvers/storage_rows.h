// Storage model 2: one unsorted entry list per row. Models 5 and 6 keep their
// rows the same way and share these routines.
//
// Every row holds its diagonal at entry 0, from its creation on and again
// after every zeroing; the preconditioner, MXRandbed and the export rely on
// it. Other entries follow in insertion order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "solvers/sparse_lines.h"
#include "solvers/storage_models.h"

struct M2Matrix : StorageMatrix
{
    int32_t allocated_rows = 0;
    int32_t band_width = 0;  // largest |i - j| inserted since the last zeroing
    SparseLines rows{1};     // column index and value of every entry, row by row
    // The column range addressed by a set in each row since the last zeroing
    // (a get outside it answers 0 without a search).
    std::vector<int32_t> smallest_column;
    std::vector<int32_t> largest_column;
    // Raised by every change of entries or values; the ELLPACK and
    // jagged-diagonal copies are rebuilt when it moved.
    std::uint64_t revision = 0;
    // Raised by every entry added and every row reset: the pattern changed.
    std::uint64_t pattern_revision = 0;
    // For the Dirichlet elimination: per column j the number of entries
    // (i, j), i != j, counted for the pattern of counted_revision; and room
    // for the rows it finds.
    std::vector<int32_t> column_counts;
    std::uint64_t counted_revision = ~std::uint64_t{0};
    std::vector<std::pair<int32_t, int32_t>> holders;
    // For the block increments: per column the position of its entry in
    // the row looked at last (made on the first block, 4 bytes a row).
    std::vector<int32_t> column_slot;
    // For the block increments after a zeroing: the position every entry of
    // every block took in the pass before, block after block (kNoPosition
    // where it took none), which the next pass checks instead of looking the
    // columns up; block_cursor counts the positions this pass has used.
    // A matrix keeps them from its second pass of blocks on
    // (keeps_positions), so one assembled once pays neither their bytes
    // nor their writing.
    PoolArray<uint8_t> block_positions;
    std::size_t block_cursor = 0;
    bool blocks_in_pass = false;
    bool keeps_positions = false;
    // Per row: 1 when the column indices of its whole room are distinct, the
    // unused end of the room holding kNoColumn, so that finding column j at
    // position p >= count proves j absent from the row (1 byte a row).
    std::vector<uint8_t> room_distinct;
};

// A block entry that took no position (an increment of 0 of an absent
// column), and the column index of unused room in a row of distinct room.
constexpr uint8_t kNoPosition = 255;
constexpr int32_t kNoColumn = -1;

// The current matrix as a row-model record (models 2, 5, 6).
M2Matrix& CurrentM2(const char* name);
// A zeroing: the next block increments start a new pass, through the
// positions of this one when this was not the first.
inline void StartBlockPass(M2Matrix& m)
{
    m.keeps_positions = m.keeps_positions || m.blocks_in_pass;
    m.blocks_in_pass = false;
    m.block_cursor = 0;
}
// Initialises the new rows first .. last - 1 of a row record: capacity of the
// initial entries, the diagonal (0) at entry 0.
void M2AppendRows(M2Matrix& m, int32_t first, int32_t last, const char* name);

// The room of each row of the next row-model matrix made (models 2, 5 and
// 6): row i of it is made with room for room[i] entries instead of the
// initial room where room[i] is above 0, which is what M2ReserveRows would
// give it, without laying the rows out twice. The creation takes the list;
// an empty list clears it.
void SetRoomOfNextRowMatrix(std::vector<int32_t> room);
// Room for room[i] entries in row i of the current row-model matrix (at
// least the entries it holds), the rows laid out without gaps: the rows take
// their final length once, before the first assembly fills them, instead of
// the initial room of every row and its growth.
void M2ReserveRows(const std::vector<int32_t>& room, const char* name);

// Set, increment and get of the row models, errors under the routine name.
// An entry is stored only when x is not exactly 0 (an existing one is
// overwritten with any value); an increment of exactly 0 changes nothing.
void RowSet(long i, long j, double x, const char* name);
void RowInc(long i, long j, double x, const char* name);
double RowGet(long i, long j, const char* name);
// RowInc of values[r * stride + c] into (rows[r], columns[c]) for every r
// below row_count and c below column_count, row after row and column after
// column: the same entries, in the same order, with the same sums. The
// record is looked up once, and the block's columns are found in each row
// through a table of column slots instead of a search.
void RowIncBlock(const long* rows, int row_count, const long* columns, int column_count,
                 const double* values, int stride, const char* name);

// Requests the room of the rows (their stored entries and the room an
// increment appends to) from the memory system; a hint that changes nothing.
// Rows outside the matrix are passed over.
void RowPrefetch(const M2Matrix& m, const long* rows, int row_count);

// Appends (j, x) to row i without looking for j (the caller knows it is
// absent), growing the row when it is full and widening its column range.
void M2AppendEntry(M2Matrix& m, long i, long j, double x, const char* name);

// No vector work before the rows read x.
struct NoPreparation
{
    void operator()(int32_t, int32_t) const {}
};

// The products of the rows with the K vectors x[0] .. x[K - 1] in row
// order, handed to take(i, sums) with sums[v] = the entries A(i, k) x[v][k]
// added in entry order from 0 (the product y = A x[v]). Before a row reads
// the vectors, prepare(first, last) is called for every j up to its largest
// column not prepared yet (each j once, ascending, all of them by the end),
// so that a vector update of x runs in the same pass over memory. Packs the
// rows first when they changed.
//
// The rows are taken two at a time: their sums are independent chains of
// additions that the processor overlaps, each still added in entry order.
// Before a pair of short rows (16 entries or fewer, as of a 7-point
// stencil) the pool is requested from memory a fixed number of entries
// ahead, which makes such products about a seventh faster; for longer rows
// (27 entries of a hexahedral mesh), bound by their chains of additions,
// the same request made them slower by 5 to 15 %.
template <int K, class Take, class Prepare>
void M2RowProductsOf(M2Matrix& m, const double* const (&x)[K], Take&& take, Prepare&& prepare)
{
    // Packed, row i + 1 begins where row i ends.
    m.rows.PackIfChanged("M2MatVek");
    const int32_t n = m.dimension;
    const int32_t* count = m.rows.count.data();
    const int32_t* c = m.rows.index.data();
    const double* a = m.rows.value.data();
    constexpr bool prepares = !std::is_same_v<std::decay_t<Prepare>, NoPreparation>;
    [[maybe_unused]] const int32_t* largest = m.largest_column.data();
    [[maybe_unused]] int32_t ready = 0;
    // Prepares x up to the largest column of rows first .. last - 1 (every
    // row holds its diagonal, so x[v][i] is ready when row i is taken).
    [[maybe_unused]] auto prepare_rows = [&](int32_t first, int32_t last)
    {
        int32_t need = last;
        for (int32_t i = first; i < last; ++i) need = std::max(need, largest[i] + 1);
        need = std::min(need, n);
        if (need > ready)
        {
            prepare(ready, need);
            ready = need;
        }
    };
    constexpr std::size_t ahead = 512;  // entries
    constexpr int32_t short_pair = 16;  // entries
    const std::size_t last_entry = m.rows.index.size() > 0 ? m.rows.index.size() - 1 : 0;
    const int32_t* const c0 = c;
    const double* const a0 = a;
    int32_t i = 0;
    for (; i + 1 < n; i += 2)
    {
        if constexpr (prepares) prepare_rows(i, i + 2);
        const int32_t entries = count[i];
        const int32_t next_entries = count[i + 1];
        if (entries + next_entries <= short_pair)
        {
            const std::size_t position = static_cast<std::size_t>(c - c0);
            const std::size_t requested = std::min(position + ahead, last_entry);
            __builtin_prefetch(c0 + requested);
            __builtin_prefetch(a0 + requested);
        }
        const int32_t* const next_c = c + entries;
        const double* const next_a = a + entries;
        double sums[K] = {};
        double next_sums[K] = {};
        const int32_t both = std::min(entries, next_entries);
        int32_t k = 0;
        for (; k < both; ++k)
            for (int v = 0; v < K; ++v)
            {
                sums[v] += a[k] * x[v][c[k]];
                next_sums[v] += next_a[k] * x[v][next_c[k]];
            }
        for (int32_t r = k; r < entries; ++r)
            for (int v = 0; v < K; ++v) sums[v] += a[r] * x[v][c[r]];
        for (int32_t r = k; r < next_entries; ++r)
            for (int v = 0; v < K; ++v) next_sums[v] += next_a[r] * x[v][next_c[r]];
        c = next_c + next_entries;
        a = next_a + next_entries;
        take(i, static_cast<const double*>(sums));
        take(i + 1, static_cast<const double*>(next_sums));
    }
    if (i < n)
    {
        if constexpr (prepares) prepare_rows(i, i + 1);
        const int32_t entries = count[i];
        double sums[K] = {};
        for (int32_t k = 0; k < entries; ++k)
            for (int v = 0; v < K; ++v) sums[v] += a[k] * x[v][c[k]];
        take(i, static_cast<const double*>(sums));
    }
    if constexpr (prepares)
        if (ready < n) prepare(ready, n);
}

// The same for one vector: take(i, sum).
template <class Take, class Prepare = NoPreparation>
void M2RowProducts(M2Matrix& m, const double* x, Take&& take, Prepare&& prepare = Prepare())
{
    const double* const vectors[1] = {x};
    M2RowProductsOf<1>(
        m, vectors, [&take](int32_t i, const double* sums) { take(i, sums[0]); }, prepare);
}

StorageMatrix* M2CreateMatrix(long dimension, int model, int unused);
StorageMatrix* M2DeleteMatrix();
void M2ResizeMatrix(long dimension);
void M2ZeroMatrix();
void M2Set(long i, long j, double x);
void M2Inc(long i, long j, double x);
void M2Mul(long i, long j, double x);
double M2Get(long i, long j);
void M2MatVek(const double* x, double* y);
void M2MatTVek(const double* x, double* y);
void M2VisitRow(long i, RowEntryVisitor visit, void* context);
void M2ExportCSR(CompressedRowExport& csr, const double* in1, double* out1, const double* in2,
                 double* out2);
// The model-2 and model-6 part of MXRandbed with the chosen diagonal d.
void M2EliminateDirichlet(long row, double value, double* b, double d);
