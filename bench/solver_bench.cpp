// CG and BiCGSTAB with diagonal preconditioning on the 3-D 7-point Laplacian
// with 10^6 unknowns, storage models 2 and 4, against Eigen's
// ConjugateGradient and BiCGSTAB with DiagonalPreconditioner on the same
// matrix, all to the relative residual 1e-8 from x = 0 with b = 1; and CG
// without preconditioner (storage model 2) against Eigen's CG with the
// IdentityPreconditioner.
//
// Counters: "iterations" of one solve, "ms/iteration" the solve time divided
// by its iterations.
//
//   build-bench/bench/pmx_bench --benchmark_filter='Solve'
#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>
#include <chrono>
#include <cstdio>
#include <vector>

#include "laplacian_3d.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_settings.h"
#include "solvers/stopping_criteria.h"
#include "solvers/storage_models.h"

namespace
{
using laplacian_3d::unknowns;
constexpr double tolerance = 1e-8;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Report(benchmark::State& state, double seconds, long iterations)
{
    state.counters["iterations"] = static_cast<double>(iterations) / state.iterations();
    state.counters["ms/iteration"] = 1e3 * seconds / static_cast<double>(iterations);
}

// One solve per benchmark iteration; the matrix (which the diagonal scaling
// rewrites), b and x are reset outside the timing.
void BM_Solve(benchmark::State& state, LinearSolverRoutine routine, int precond_code)
{
    const int model = static_cast<int>(state.range(0));
    SetSparseCapacities(2);
    StorageMatrix* m = CreateZeroedMatrix(unknowns, model);
    laplacian_3d::Assemble();
    solver_tolerance = tolerance;
    solver_stop_criterion = static_cast<int>(StopCriterion::RELATIVE_B);
    solver_max_iterations = 10000;
    solver_precond_code = precond_code;  // 1: diagonal scaling
    std::vector<double> b(unknowns), x(unknowns);
    double seconds = 0.0;
    long iterations = 0;
    for (auto _ : state)
    {
        CurrentMatrixZero();
        laplacian_3d::Assemble();
        std::fill(b.begin(), b.end(), 1.0);
        std::fill(x.begin(), x.end(), 0.0);
        const auto start = std::chrono::steady_clock::now();
        iterations += routine(b.data(), x.data(), unknowns);
        seconds += Seconds(start);
        benchmark::DoNotOptimize(x.data());
    }
    std::fflush(stdout);
    Report(state, seconds, iterations);
    MakeMatrixCurrent(m);
    CurrentMatrixDestroy();
}

template <class Solver>
void BM_SolveEigen(benchmark::State& state)
{
    const Eigen::SparseMatrix<double, Eigen::RowMajor> a = laplacian_3d::EigenMatrix();
    Solver solver;
    solver.setTolerance(tolerance);
    solver.setMaxIterations(10000);
    solver.compute(a);
    const Eigen::VectorXd b = Eigen::VectorXd::Ones(unknowns);
    Eigen::VectorXd x(unknowns);
    double seconds = 0.0;
    long iterations = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        x = solver.solve(b);
        seconds += Seconds(start);
        iterations += solver.iterations();
        benchmark::DoNotOptimize(x.data());
    }
    Report(state, seconds, iterations);
}

using EigenCG =
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double, Eigen::RowMajor>,
                             Eigen::Lower | Eigen::Upper, Eigen::DiagonalPreconditioner<double>>;
using EigenPlainCG =
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double, Eigen::RowMajor>,
                             Eigen::Lower | Eigen::Upper, Eigen::IdentityPreconditioner>;
using EigenBiCGSTAB = Eigen::BiCGSTAB<Eigen::SparseMatrix<double, Eigen::RowMajor>,
                                      Eigen::DiagonalPreconditioner<double>>;
}  // namespace

BENCHMARK_CAPTURE(BM_Solve, CG, SolveCG, 1)
    ->Arg(STORAGE_ROWS)
    ->Arg(STORAGE_COLUMNS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_TEMPLATE(BM_SolveEigen, EigenCG)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Solve, BiCGSTAB, SpBICGSTAB, 1)
    ->Arg(STORAGE_ROWS)
    ->Arg(STORAGE_COLUMNS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_TEMPLATE(BM_SolveEigen, EigenBiCGSTAB)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Solve, PlainCG, SolveCG, 0)
    ->Arg(STORAGE_ROWS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_TEMPLATE(BM_SolveEigen, EigenPlainCG)->Unit(benchmark::kMillisecond)->Iterations(2);
