// Storage model 5: jagged diagonals, for the systems on the groundwater mesh.
//
// A model-5 matrix belongs to the groundwater mesh: one row per equation of
// its nodes, each holding from the start the entries of its node's connected
// nodes. It keeps its entries in rows as model 2 does (entry operations,
// transposed product and export are the row routines; zeroing keeps the
// pattern and sets the values to 0) and builds its jagged-diagonal arrays from the rows before a
// product whenever the matrix changed since the last build: the rows sorted by decreasing length
// (equal lengths keep their order), entry k of the p-th longest row at diagonal_starts[k] + p.
#pragma once

#include <cstdint>
#include <vector>

#include "solvers/storage_rows.h"

struct M5Matrix : M2Matrix
{
    int32_t diagonal_count = 0;  // the longest row
    int64_t total_entries = 0;
    std::vector<int32_t> row_lengths;
    std::vector<int32_t> permutation;        // rows by decreasing length
    std::vector<int32_t> rows_per_diagonal;  // rows longer than k
    std::vector<int64_t> diagonal_starts;    // prefix sums of rows_per_diagonal
    std::vector<double> work;
    std::vector<int32_t> columns;
    std::vector<double> values;
    std::vector<int64_t> diagonal_positions;  // where row i's diagonal lies in values
    std::uint64_t built_revision = 0;
    bool built = false;
};

// The keys' indices sorted by decreasing key; equal keys keep their order.
void SortKeysWithIndex(const std::vector<int32_t>& keys, std::vector<int32_t>& indices);

// A model-5 matrix of n rows holding their diagonal alone, left current.
StorageMatrix* M5CreateRows(int32_t n);
// Rebuilds the jagged-diagonal arrays when the rows changed since the last build.
void M5BuildJaggedDiagonals(M5Matrix& m);

StorageMatrix* M5BuildMatrix(long unused_dimension, int model, int unused);
StorageMatrix* M5DeleteMatrix();
void M5ZeroMatrix();
void M5SetEntry(long i, long j, double x);
void M5Inc(long i, long j, double x);
double M5Get(long i, long j);
void M5ApplyMatVek(const double* x, double* y);
// The model-5 part of MXRandbed with the chosen diagonal d.
void M5EliminateDirichlet(long row, double value, double* b, double d);
