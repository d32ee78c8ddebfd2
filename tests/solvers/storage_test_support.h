// Helpers of the storage-model tests: matrices of any model, assembly of
// dense tables and of the 2-D 5-point Laplacian, and a fixture that leaves no
// matrix or setting behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"
#include "solvers/solver_settings.h"
#include "solvers/storage_jagged_diagonal.h"
#include "solvers/storage_models.h"

namespace storage_test
{
using Table = std::vector<std::vector<double>>;

// System S (symmetric positive definite): tridiag(-1, 2, -1),
// b = (1, 0, 0, 1) -> x = (1, 1, 1, 1).
inline const Table system_s = {{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}};
inline const std::vector<double> b_s = {1, 0, 0, 1};
inline const std::vector<double> x_s = {1, 1, 1, 1};
// System N (non-symmetric, diagonally dominant): b = (2, 3, 4, 10) -> x = (1, 2, 3, 4).
inline const Table system_n = {{4, -1, 0, 0}, {-2, 4, -1, 0}, {0, -2, 4, -1}, {0, 0, -2, 4}};
inline const std::vector<double> b_n = {2, 3, 4, 10};
inline const std::vector<double> x_n = {1, 2, 3, 4};

struct Triplet
{
    long i, j;
    double a;
};

// Makes a GROUNDWATER_FLOW mesh of line elements, one per node pair, the
// only mesh of the run.
inline void UseLineMesh(const std::vector<std::array<double, 3>>& nodes,
                        const std::vector<std::pair<long, long>>& lines)
{
    std::vector<std::string> elements;
    for (const auto& line : lines)
        elements.push_back("0 line " + std::to_string(line.first) + " " +
                           std::to_string(line.second));
    MSHDestroyAll();
    all_meshes.push_back(mesh_test::BuildMesh(
        mesh_test::OwnFormat(nodes, elements, "$PCS_TYPE\nGROUNDWATER_FLOW\n")));
}

// A chain of n nodes along x: the pattern of a tridiagonal matrix.
inline void UseChainMesh(long n)
{
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::pair<long, long>> lines;
    for (long i = 0; i < n; ++i)
    {
        nodes.push_back({static_cast<double>(i), 0.0, 0.0});
        if (i > 0) lines.push_back({i - 1, i});
    }
    UseLineMesh(nodes, lines);
}

// Every node joined to every other: a full pattern.
inline void UseCompleteMesh(long n)
{
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::pair<long, long>> lines;
    for (long i = 0; i < n; ++i)
    {
        nodes.push_back({std::cos(1.0 * i), std::sin(1.0 * i), 0.0});
        for (long j = 0; j < i; ++j) lines.push_back({j, i});
    }
    UseLineMesh(nodes, lines);
}

// The grid lines of an nx x ny grid: the pattern of the 5-point Laplacian.
inline void UseGridMesh(int nx, int ny)
{
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::pair<long, long>> lines;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
        {
            const long p = y * nx + x;
            nodes.push_back({static_cast<double>(x), static_cast<double>(y), 0.0});
            if (x + 1 < nx) lines.push_back({p, p + 1});
            if (y + 1 < ny) lines.push_back({p, p + nx});
        }
    UseLineMesh(nodes, lines);
}

// A zeroed matrix of the model, current. Model 5 is built on the only mesh,
// a chain of n nodes unless a test made another one.
inline StorageMatrix* MakeMatrix(int model, long n)
{
    if (model == STORAGE_JAGGED_DIAGONAL &&
        (all_meshes.size() != 1 || all_meshes.front()->NodeCountByOrder() != n))
        UseChainMesh(n);
    return CreateZeroedMatrix(n, model);
}

// Adds the non-zero entries of the table row by row, model 3 only the upper
// triangle (the assembly of a symmetric system into model 3).
inline void AddTable(const Table& a, int model)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j)
            if (a[i][j] != 0.0 && (model != STORAGE_SYMMETRIC_COLUMNS || j >= i))
                matrix_add_entry(static_cast<long>(i), static_cast<long>(j), a[i][j]);
}

// The 5-point Laplacian on an nx x ny grid, assembled edge by edge as an
// element loop does: every edge (p, q) with conductance w adds w to (p, p)
// and (q, q) and -w to (p, q) and (q, p). The conductances vary so that no
// two entries are alike.
inline std::vector<Triplet> Laplacian5Point(int nx, int ny)
{
    std::vector<Triplet> t;
    auto edge = [&t](long p, long q, double w)
    {
        t.push_back({p, p, w});
        t.push_back({p, q, -w});
        t.push_back({q, p, -w});
        t.push_back({q, q, w});
    };
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
        {
            const long p = y * nx + x;
            if (x + 1 < nx) edge(p, p + 1, 1.0 + 0.01 * p);
            if (y + 1 < ny) edge(p, p + nx, 0.5 + 0.03 * p);
        }
    return t;
}

inline void AddTriplets(const std::vector<Triplet>& t, int model)
{
    for (const Triplet& e : t)
        if (model != STORAGE_SYMMETRIC_COLUMNS || e.j >= e.i) matrix_add_entry(e.i, e.j, e.a);
}

inline Table ReadBack(long n)
{
    Table a(n, std::vector<double>(n, 0.0));
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) a[i][j] = CurrentMatrixGet(i, j);
    return a;
}

inline std::vector<double> Product(const std::vector<double>& x, bool transposed = false)
{
    std::vector<double> y(x.size(), -1.0);
    if (transposed)
        CurrentMatrixMatTVek(x.data(), y.data());
    else
        CurrentMatrixMatVek(x.data(), y.data());
    return y;
}

// Equal to 1e-14 relative to the larger magnitude (1 for values near 0).
inline void ExpectClose(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-14 * std::max({1.0, std::fabs(a[i]), std::fabs(b[i])}))
            << "entry " << i;
}

// Leaves no current matrix, the default preconditioner code and the
// two-dimensional capacities.
class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        solver_precond_code = 1;
        SetSparseCapacities(1);
    }
    void TearDown() override
    {
        if (current_matrix)
        {
            MakeMatrixCurrent(current_matrix);
            CurrentMatrixDestroy();
        }
        MSHDestroyAll();
        solver_precond_code = 1;
    }
};

constexpr int all_models[] = {
    STORAGE_DENSE,           STORAGE_ROWS,   STORAGE_SYMMETRIC_COLUMNS, STORAGE_COLUMNS,
    STORAGE_JAGGED_DIAGONAL, STORAGE_ELLPACK};
// The models that keep a non-symmetric matrix.
constexpr int general_models[] = {STORAGE_DENSE, STORAGE_ROWS, STORAGE_COLUMNS,
                                  STORAGE_JAGGED_DIAGONAL, STORAGE_ELLPACK};
}  // namespace storage_test
