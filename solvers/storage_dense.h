// Storage model 1: the full matrix, row-major.
#pragma once

#include <cstdint>
#include <vector>

#include "solvers/storage_models.h"

struct M1Matrix : StorageMatrix
{
    int32_t allocated_dimension = 0;  // the largest dimension the data was sized for
    int32_t band_width = 0;           // largest |i - j| written since the last zeroing
    std::vector<double> data;         // entry (i, j) at i * dimension + j
};

M1Matrix& CurrentM1(const char* name);

StorageMatrix* M1CreateMatrix(long dimension, int model, int unused);
StorageMatrix* M1DeleteMatrix();
void M1ResizeMatrix(long dimension);
void M1ZeroMatrix();
void M1Set(long i, long j, double x);
void M1Inc(long i, long j, double x);
void M1Mul(long i, long j, double x);
double M1Get(long i, long j);
void M1MatVek(const double* x, double* y);
void M1MatTVek(const double* x, double* y);
void M1VisitRow(long i, RowEntryVisitor visit, void* context);
// The model-1 part of MXRandbed with the chosen diagonal d.
void M1EliminateDirichlet(long row, double value, double* b, double d);
