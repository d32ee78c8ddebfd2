// Storage model 2: one unsorted entry list per row. Models 5 and 6 keep their
// rows the same way and share these routines.
//
// Every row holds its diagonal at entry 0, from its creation on and again
// after every zeroing; the preconditioner, MXRandbed and the export rely on
// it. Other entries follow in insertion order.
#pragma once

#include <cstdint>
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
};

// The current matrix as a row-model record (models 2, 5, 6).
M2Matrix& CurrentM2(const char* name);
// Initialises the new rows first .. last - 1 of a row record: capacity of the
// initial entries, the diagonal (0) at entry 0.
void M2AppendRows(M2Matrix& m, int32_t first, int32_t last, const char* name);

// Set, increment and get of the row models, errors under the routine name.
// An entry is stored only when x is not exactly 0 (an existing one is
// overwritten with any value); an increment of exactly 0 changes nothing.
void RowSet(long i, long j, double x, const char* name);
void RowInc(long i, long j, double x, const char* name);
double RowGet(long i, long j, const char* name);
// RowInc of values[r * stride + c] into (rows[r], columns[c]) for every r
// below row_count and c below column_count, row after row and column after
// column: the same entries, in the same order, with the same sums. The
// record is looked up once, and each row is searched for the block's columns
// without a branch per stored entry.
void RowIncBlock(const long* rows, int row_count, const long* columns, int column_count,
                 const double* values, int stride, const char* name);

// Requests the room of the rows (their stored entries and the room an
// increment appends to) from the memory system; a hint that changes nothing.
// Rows outside the matrix are passed over.
void RowPrefetch(const M2Matrix& m, const long* rows, int row_count);

// Appends (j, x) to row i without looking for j (the caller knows it is
// absent), growing the row when it is full and widening its column range.
void M2AppendEntry(M2Matrix& m, long i, long j, double x, const char* name);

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
