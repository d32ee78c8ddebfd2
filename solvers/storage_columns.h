// Storage models 3 and 4: the diagonal plus one list per column c of the
// entries (r, c), r < c, sorted by r.
//
// Model 3 keeps a symmetric matrix by its upper triangle: writes below the
// diagonal are ignored, reads below it mirror the upper value. Model 4 keeps
// the upper value A(r, c) and the lower value A(c, r) in the same entry. The
// factors of the incomplete factorisation live in the entries as well.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "solvers/sparse_lines.h"
#include "solvers/storage_models.h"

// Value slots of an entry (r, c) of column c.
enum ColumnEntrySlot : int32_t
{
    SLOT_UPPER = 0,         // A(r, c)
    SLOT_LOWER = 1,         // model 4: A(c, r); model 3: the factor U(r, c) = L(c, r)
    SLOT_UPPER_FACTOR = 2,  // model 4: U(r, c)
    SLOT_LOWER_FACTOR = 3,  // model 4: L(c, r)
};

// Factor state of a model-3/4 matrix.
enum FactorState : int32_t
{
    FACTOR_NEW = -1,     // after create or resize
    FACTOR_ZEROED = 0,   // after zeroing
    FACTOR_CHANGED = 1,  // after a set, increment or multiply
    FACTOR_VALID = 2,    // the incomplete factorisation is valid
};

struct M34Matrix : StorageMatrix
{
    int32_t allocated_columns = 0;
    int32_t asymmetric = 0;  // model - 3
    int32_t factor_state = FACTOR_NEW;
    int32_t slots = 2;        // value slots per entry: 2 x model - 4
    int32_t factor_slot = 1;  // first factor slot: model - 2
    std::vector<double> diagonal;
    std::vector<double> reciprocal_pivots;  // of the incomplete factorisation
    SparseLines columns{2};                 // row index and slots of every entry
    std::vector<int32_t> row_extent;        // largest column with an upper entry in the row
    // Raised by every entry inserted and by zeroing and resizing.
    std::uint64_t pattern_revision = 0;
    // For the Dirichlet elimination, built for the pattern of
    // indexed_revision: the upper entries (r, c) of every row r as column c
    // and position in it, ascending by c; row r's at row_entry_starts[r] ..
    // row_entry_starts[r + 1] - 1.
    std::vector<std::size_t> row_entry_starts;
    std::vector<std::pair<int32_t, int32_t>> row_entries;
    std::uint64_t indexed_revision = ~std::uint64_t{0};
};

M34Matrix& CurrentM34(const char* name);
// The largest magnitude of every row (n values, the diagonal included).
void M34RowMaxima(const M34Matrix& m, double* row_max);
// Position of row r in column c, -1 when absent.
int32_t M34FindInColumn(const M34Matrix& m, int32_t r, int32_t c);

StorageMatrix* M34CreateMatrix(long dimension, int model, int unused);
StorageMatrix* M34DeleteMatrix();
void M34ResizeMatrix(long dimension);
void M34ZeroMatrix();
void M34Set(long i, long j, double x);
void M34Inc(long i, long j, double x);
void M34Mul(long i, long j, double x);
double M34Get(long i, long j);
void M34ApplyMatVek(const double* x, double* y);
void M34ApplyMatTVek(const double* x, double* y);
// Row i: the diagonal, the lower positions (i, r) from column i and the
// upper positions (i, c) from the columns up to the row's extent.
void M34VisitRow(long i, RowEntryVisitor visit, void* context);
// The model-3/4 part of MXRandbed with the chosen diagonal d.
void M34EliminateDirichlet(long row, double value, double* b, double d);
