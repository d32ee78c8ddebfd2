// The 3-D 7-point Laplacian on a 100 x 100 x 100 grid (10^6 unknowns), the
// matrix of the benchmarks.
#pragma once

#include <Eigen/Sparse>
#include <vector>

#include "solvers/storage_models.h"

namespace laplacian_3d
{
constexpr long side = 100;
constexpr long unknowns = side * side * side;

// The stencil row by row, columns in ascending order: 6 on the diagonal,
// -1 for each of the up to six neighbours.
template <class Add>
void ForEachEntry(Add add)
{
    const long plane = side * side;
    for (long z = 0; z < side; ++z)
        for (long y = 0; y < side; ++y)
            for (long x = 0; x < side; ++x)
            {
                const long i = z * plane + y * side + x;
                if (z > 0) add(i, i - plane, -1.0);
                if (y > 0) add(i, i - side, -1.0);
                if (x > 0) add(i, i - 1, -1.0);
                add(i, i, 6.0);
                if (x + 1 < side) add(i, i + 1, -1.0);
                if (y + 1 < side) add(i, i + side, -1.0);
                if (z + 1 < side) add(i, i + plane, -1.0);
            }
}

inline long Entries()
{
    long entries = 0;
    ForEachEntry([&entries](long, long, double) { ++entries; });
    return entries;
}

// Adds every entry to the current matrix, as an element loop does.
inline void Assemble()
{
    ForEachEntry([](long i, long j, double a) { matrix_add_entry(i, j, a); });
}

// The same matrix for Eigen, compressed rows.
inline Eigen::SparseMatrix<double, Eigen::RowMajor> EigenMatrix()
{
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(static_cast<std::size_t>(Entries()));
    ForEachEntry([&triplets](long i, long j, double a) { triplets.emplace_back(i, j, a); });
    Eigen::SparseMatrix<double, Eigen::RowMajor> a(unknowns, unknowns);
    a.setFromTriplets(triplets.begin(), triplets.end());
    a.makeCompressed();
    return a;
}
}  // namespace laplacian_3d
