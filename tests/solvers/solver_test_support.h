// Helpers of the linear solver tests: systems with exact solutions, their
// assembly into any storage model, the solver settings of a case, and a
// fixture that leaves every setting as it found it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solvers/linear_solvers.h"
#include "solvers/solver_settings.h"
#include "storage_test_support.h"

namespace solver_test
{
using storage_test::Table;

struct TestSystem
{
    std::string name;
    Table a;
    std::vector<double> x;  // the exact solution
    std::vector<double> b;  // A x
    bool symmetric;
    int grid_side;  // the 5-point grid of the pattern; 0 for a chain
};

inline std::vector<double> Multiply(const Table& a, const std::vector<double>& x)
{
    std::vector<double> b(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j) b[i] += a[i][j] * x[j];
    return b;
}

inline TestSystem SystemS()
{
    return {"S", storage_test::system_s, storage_test::x_s, storage_test::b_s, true, 0};
}

inline TestSystem SystemN()
{
    return {"N", storage_test::system_n, storage_test::x_n, storage_test::b_n, false, 0};
}

// The 5-point Laplacian of an n x n grid with varying conductances, made
// strictly diagonally dominant: symmetric with 0.1 added to the diagonal, or
// with the upper entries scaled by 1.3 and the lower by 0.7 (a convection-like
// asymmetry) and a diagonal of the row's off-diagonal sum plus 0.5. The
// solution is x_i = 1 + 0.1 i.
inline TestSystem GridSystem(int side, bool symmetric)
{
    const int n = side * side;
    Table a(n, std::vector<double>(n, 0.0));
    for (const storage_test::Triplet& t : storage_test::Laplacian5Point(side, side))
        if (t.i != t.j) a[t.i][t.j] += symmetric ? t.a : t.a * (t.i < t.j ? 1.3 : 0.7);
    for (int i = 0; i < n; ++i)
    {
        double off = 0.0;
        for (int j = 0; j < n; ++j) off += std::fabs(a[i][j]);
        a[i][i] = off + (symmetric ? 0.1 : 0.5);
    }
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = 1.0 + 0.1 * i;
    return {symmetric ? "grid SPD" : "grid convection", a, x, Multiply(a, x), symmetric, side};
}

struct Settings
{
    double tolerance = 1e-11;
    int criterion = 1;
    int max_iterations = 5000;
    int precond_code = 1;
};

inline void Apply(const Settings& s)
{
    solver_tolerance = s.tolerance;
    solver_stop_criterion = s.criterion;
    solver_max_iterations = s.max_iterations;
    solver_precond_code = s.precond_code;
}

// A new zeroed matrix of the model, current, in place of the current one.
inline void FreshMatrix(int model, long n)
{
    if (current_matrix) CurrentMatrixDestroy();
    storage_test::MakeMatrix(model, n);
}

// A new matrix of the model holding A, current (model 5 on the system's mesh).
inline void Assemble(const TestSystem& s, int model)
{
    if (current_matrix) CurrentMatrixDestroy();
    if (model == STORAGE_JAGGED_DIAGONAL)
    {
        if (s.grid_side > 0)
            storage_test::UseGridMesh(s.grid_side, s.grid_side);
        else
            storage_test::UseChainMesh(static_cast<long>(s.a.size()));
    }
    storage_test::MakeMatrix(model, static_cast<long>(s.a.size()));
    storage_test::AddTable(s.a, model);
}

// Assembles the system, applies the settings and solves from x (b copied).
inline int32_t Solve(LinearSolverRoutine routine, const TestSystem& s, int model,
                     std::vector<double>& x, const Settings& settings = Settings())
{
    Assemble(s, model);
    Apply(settings);
    std::vector<double> b = s.b;
    return routine(b.data(), x.data(), static_cast<long>(b.size()));
}

inline double MaxError(const std::vector<double>& x, const std::vector<double>& exact)
{
    double e = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) e = std::max(e, std::fabs(x[i] - exact[i]));
    return e;
}

// Restores every solver setting after the test.
class SolverTest : public storage_test::StorageTest
{
protected:
    void TearDown() override
    {
        storage_test::StorageTest::TearDown();
        Apply(Settings{1e-10, 6, -1, 1});
        solver_relaxation = 1.0;
        bicgstab_restart_limit = 1;
    }
};

// Methods 2 to 10 (the iterative ones).
constexpr int iterative_methods[] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
}  // namespace solver_test
