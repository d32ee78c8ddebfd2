// CG and BiCGSTAB with diagonal preconditioning on the 3-D 7-point Laplacian
// with 10^6 unknowns, storage models 2 and 4, against Eigen's
// ConjugateGradient and BiCGSTAB with DiagonalPreconditioner on the same
// matrix, all to the relative residual 1e-8 from x = 0 with b = 1; and CG
// without preconditioner (storage model 2) against Eigen's CG with the
// IdentityPreconditioner.
//
// Counters: "iterations" of one solve, "ms/iteration" the solve time divided
// by its iterations. The paired benchmarks (Versus) solve with pmx and with
// Eigen in turn, so that both meet the same load of the machine, and give
// both times per iteration and their ratio (pmx / Eigen), the median over
// the pairs.
//
//   build-bench/bench/pmx_bench --benchmark_filter='Solve'
#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>
#include <algorithm>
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

// The Laplacian in a new matrix of the model, current, and the solver
// settings of every solve here.
StorageMatrix* AssembledSystem(int model, int precond_code)
{
    SetSparseCapacities(2);
    StorageMatrix* m = CreateZeroedMatrix(unknowns, model);
    laplacian_3d::Assemble();
    solver_tolerance = tolerance;
    solver_stop_criterion = static_cast<int>(StopCriterion::RELATIVE_B);
    solver_max_iterations = 10000;
    solver_precond_code = precond_code;  // 1: diagonal scaling
    return m;
}

// An Eigen solver with the same settings, factorised for the matrix.
template <class Solver>
void PrepareEigen(Solver& solver, const Eigen::SparseMatrix<double, Eigen::RowMajor>& a)
{
    solver.setTolerance(tolerance);
    solver.setMaxIterations(10000);
    solver.compute(a);
}

// One solve per benchmark iteration; the matrix (which the diagonal scaling
// rewrites), b and x are reset outside the timing.
void BM_Solve(benchmark::State& state, LinearSolverRoutine routine, int precond_code)
{
    StorageMatrix* m = AssembledSystem(static_cast<int>(state.range(0)), precond_code);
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
    PrepareEigen(solver, a);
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

namespace
{
// pmx (storage model 2) and Eigen on the same system in turn, one solve of
// each per benchmark iteration.
template <class Solver>
void SolveVersusEigen(benchmark::State& state, LinearSolverRoutine routine, int precond_code)
{
    StorageMatrix* m = AssembledSystem(STORAGE_ROWS, precond_code);
    std::vector<double> b(unknowns), x(unknowns);
    const Eigen::SparseMatrix<double, Eigen::RowMajor> a = laplacian_3d::EigenMatrix();
    Solver solver;
    PrepareEigen(solver, a);
    const Eigen::VectorXd eigen_b = Eigen::VectorXd::Ones(unknowns);
    Eigen::VectorXd eigen_x(unknowns);
    std::vector<double> ours, theirs, ratios;
    for (auto _ : state)
    {
        state.PauseTiming();
        MakeMatrixCurrent(m);
        CurrentMatrixZero();
        laplacian_3d::Assemble();
        std::fill(b.begin(), b.end(), 1.0);
        std::fill(x.begin(), x.end(), 0.0);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        const int32_t count = routine(b.data(), x.data(), unknowns);
        ours.push_back(1e3 * Seconds(start) / count);
        start = std::chrono::steady_clock::now();
        eigen_x = solver.solve(eigen_b);
        theirs.push_back(1e3 * Seconds(start) / static_cast<double>(solver.iterations()));
        ratios.push_back(ours.back() / theirs.back());
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(eigen_x.data());
    }
    std::fflush(stdout);
    auto median = [](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["pmx_ms/iteration"] = median(ours);
    state.counters["eigen_ms/iteration"] = median(theirs);
    state.counters["pmx/eigen"] = median(ratios);
    MakeMatrixCurrent(m);
    CurrentMatrixDestroy();
}

void BM_PlainCGVersusEigen(benchmark::State& state)
{
    SolveVersusEigen<EigenPlainCG>(state, SolveCG, 0);
}
void BM_CGVersusEigen(benchmark::State& state)
{
    SolveVersusEigen<EigenCG>(state, SolveCG, 1);
}
void BM_BiCGSTABVersusEigen(benchmark::State& state)
{
    SolveVersusEigen<EigenBiCGSTAB>(state, SpBICGSTAB, 1);
}
}  // namespace

BENCHMARK(BM_PlainCGVersusEigen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CGVersusEigen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BiCGSTABVersusEigen)->Unit(benchmark::kMillisecond)->Iterations(5);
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
