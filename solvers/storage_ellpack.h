// Storage model 6: the rows of model 2 with an ELLPACK-ordered product.
//
// The ELLPACK arrays are copies of the rows kept by each matrix: width w (the
// longest row), and w x n column indices and values, slot k of row i at
// k * n + i; shorter rows are padded with their own column and 0. They are
// rebuilt from the rows before a product whenever the matrix changed since
// the last build.
#pragma once

#include <cstdint>
#include <vector>

#include "solvers/storage_rows.h"

struct M6Matrix : M2Matrix
{
    int32_t ellpack_width = 0;
    std::vector<int32_t> ellpack_columns;
    std::vector<double> ellpack_values;
    std::uint64_t built_revision = 0;
    bool built = false;
};

// Rebuilds the ELLPACK arrays of the current model-6 matrix when its rows
// changed since the last build.
void M6BuildEllpack(M6Matrix& m);
void M6ApplyMatVek(const double* x, double* y);
