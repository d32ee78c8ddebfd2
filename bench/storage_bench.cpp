// Assembly through matrix_add_entry and the product of the 3-D 7-point
// Laplacian with 10^6 unknowns in storage models 2 and 4, against Eigen's
// row-major sparse matrix on the same matrix, and the STREAM triad bandwidth
// of the machine as the yardstick of the bytes moved per second; and the
// three in turn (MatVekVersusTriad), for their ratios under one load; and
// the product of the 27-point rows of a hexahedral mesh against Eigen's.
//
//   build-bench/bench/pmx_bench --benchmark_filter='Laplacian|Triad'
#include <benchmark/benchmark.h>

#include <Eigen/Sparse>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "laplacian_3d.h"
#include "solvers/storage_columns.h"
#include "solvers/storage_models.h"
#include "solvers/storage_rows.h"

namespace
{
using laplacian_3d::Entries;
using laplacian_3d::unknowns;

// A matrix of the model assembled once (and multiplied once, which packs it).
StorageMatrix* AssembledMatrix(int model)
{
    static std::map<int, StorageMatrix*> matrices;
    StorageMatrix*& m = matrices[model];
    if (!m)
    {
        SetSparseCapacities(2);
        m = CreateZeroedMatrix(unknowns, model);
        laplacian_3d::Assemble();
        std::vector<double> x(unknowns, 1.0), y(unknowns);
        CurrentMatrixMatVek(x.data(), y.data());
    }
    MakeMatrixCurrent(m);
    return m;
}

std::vector<double> TestVector()
{
    std::vector<double> x(unknowns);
    for (long i = 0; i < unknowns; ++i) x[i] = 1.0 + 1e-6 * static_cast<double>(i % 1000);
    return x;
}

// The compulsory traffic of one product: every array of the matrix once, x
// once, y written once.
double ProductBytes(int model)
{
    const double n = static_cast<double>(unknowns);
    const double entries = static_cast<double>(Entries());
    const double vectors = 16.0 * n;
    if (model == STORAGE_ROWS)  // count (packed rows run on); column + value per entry
        return 4.0 * n + 12.0 * entries + vectors;
    if (model == STORAGE_COLUMNS)  // offset, count, diagonal; row + 4 slots per upper entry
        return 20.0 * n + 36.0 * (entries - n) / 2.0 + vectors;
    return 4.0 * (n + 1.0) + 12.0 * entries + vectors;  // compressed rows
}

// Creating the zeroed matrix with the three-dimensional capacities.
void BM_LaplacianCreate(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    SetSparseCapacities(2);
    for (auto _ : state)
    {
        StorageMatrix* m = CreateZeroedMatrix(unknowns, model);
        state.PauseTiming();
        MakeMatrixCurrent(m);
        CurrentMatrixDestroy();
        state.ResumeTiming();
    }
}

// The first assembly into a freshly created matrix: every entry is inserted.
void BM_LaplacianFirstAssembly(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    SetSparseCapacities(2);
    for (auto _ : state)
    {
        state.PauseTiming();
        StorageMatrix* m = CreateZeroedMatrix(unknowns, model);
        state.ResumeTiming();
        laplacian_3d::Assemble();
        state.PauseTiming();
        MakeMatrixCurrent(m);
        CurrentMatrixDestroy();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(Entries());
}

// Zeroing and assembling an existing matrix again, as every nonlinear
// iteration does.
void BM_LaplacianReassemble(benchmark::State& state)
{
    AssembledMatrix(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        CurrentMatrixZero();
        laplacian_3d::Assemble();
    }
    state.counters["entries"] = static_cast<double>(Entries());
}

// The first product after the first assembly gathers the rows or columns
// into a compact pool.
void BM_LaplacianFirstProduct(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    SetSparseCapacities(2);
    const std::vector<double> x = TestVector();
    std::vector<double> y(unknowns);
    for (auto _ : state)
    {
        state.PauseTiming();
        StorageMatrix* m = CreateZeroedMatrix(unknowns, model);
        laplacian_3d::Assemble();
        state.ResumeTiming();
        CurrentMatrixMatVek(x.data(), y.data());
        state.PauseTiming();
        MakeMatrixCurrent(m);
        CurrentMatrixDestroy();
        state.ResumeTiming();
    }
}

void BM_LaplacianMatVek(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    AssembledMatrix(model);
    const std::vector<double> x = TestVector();
    std::vector<double> y(unknowns);
    for (auto _ : state)
    {
        CurrentMatrixMatVek(x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ProductBytes(model)));
}

void BM_LaplacianMatVekEigen(benchmark::State& state)
{
    const Eigen::SparseMatrix<double, Eigen::RowMajor> a = laplacian_3d::EigenMatrix();
    const std::vector<double> xv = TestVector();
    const Eigen::Map<const Eigen::VectorXd> x(xv.data(), unknowns);
    Eigen::VectorXd y(unknowns);
    for (auto _ : state)
    {
        y.noalias() = a * x;
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ProductBytes(0)));
}

// STREAM triad a = b + s c over arrays far beyond the caches; 24 bytes per
// element as STREAM counts them.
void BM_StreamTriad(benchmark::State& state)
{
    const std::size_t n = 20000000;
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
    const double s = 3.0;
    for (auto _ : state)
    {
        double* pa = a.data();
        const double* pb = b.data();
        const double* pc = c.data();
        for (std::size_t i = 0; i < n; ++i) pa[i] = pb[i] + s * pc[i];
        benchmark::DoNotOptimize(pa);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 24.0 * n));
}

using Clock = std::chrono::steady_clock;
using EigenRows = Eigen::SparseMatrix<double, Eigen::RowMajor>;

double SecondsSince(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The seconds of the product of the current matrix, y = A x, and then of
// Eigen's, eigen_y = a eigen_x, timed one after the other.
std::pair<double, double> ProductSecondsInTurn(const std::vector<double>& x, std::vector<double>& y,
                                               const EigenRows& a,
                                               const Eigen::Map<const Eigen::VectorXd>& eigen_x,
                                               Eigen::VectorXd& eigen_y)
{
    auto start = Clock::now();
    CurrentMatrixMatVek(x.data(), y.data());
    benchmark::DoNotOptimize(y.data());
    const double ours = SecondsSince(start);
    start = Clock::now();
    eigen_y.noalias() = a * eigen_x;
    benchmark::DoNotOptimize(eigen_y.data());
    return {ours, SecondsSince(start)};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The product of storage model 2, Eigen's product and the STREAM triad in
// turn, so that all three meet the same load of the machine: the bytes per
// second of each (as counted above), and the ratios pmx / triad (of the
// bandwidths) and pmx / Eigen (of the times), the medians over the rounds.
void BM_MatVekVersusTriad(benchmark::State& state)
{
    AssembledMatrix(STORAGE_ROWS);
    const std::vector<double> x = TestVector();
    std::vector<double> y(unknowns);
    const EigenRows a = laplacian_3d::EigenMatrix();
    const Eigen::Map<const Eigen::VectorXd> eigen_x(x.data(), unknowns);
    Eigen::VectorXd eigen_y(unknowns);
    const std::size_t n = 20000000;
    std::vector<double> ta(n, 0.0), tb(n, 1.0), tc(n, 2.0);
    std::vector<double> ours, theirs, triad, to_triad, to_eigen;
    for (auto _ : state)
    {
        const auto [t_ours, t_theirs] = ProductSecondsInTurn(x, y, a, eigen_x, eigen_y);
        const auto start = Clock::now();
        double* pa = ta.data();
        const double* pb = tb.data();
        const double* pc = tc.data();
        for (std::size_t i = 0; i < n; ++i) pa[i] = pb[i] + 3.0 * pc[i];
        benchmark::DoNotOptimize(pa);
        benchmark::ClobberMemory();
        const double t_triad = SecondsSince(start);
        ours.push_back(ProductBytes(STORAGE_ROWS) / t_ours);
        theirs.push_back(ProductBytes(0) / t_theirs);
        triad.push_back(24.0 * n / t_triad);
        to_triad.push_back(ours.back() / triad.back());
        to_eigen.push_back(t_ours / t_theirs);
    }
    state.counters["pmx_GB/s"] = Median(ours) / 1e9;
    state.counters["eigen_GB/s"] = Median(theirs) / 1e9;
    state.counters["triad_GB/s"] = Median(triad) / 1e9;
    state.counters["pmx/triad"] = Median(to_triad);
    state.counters["pmx/eigen_time"] = Median(to_eigen);
}

// The 27-point stencil of a hexahedral mesh on a 70 x 70 x 70 grid: rows of
// up to 27 entries, the diagonal first, as the flow assembly of linear
// hexahedra leaves them. Storage model 2 against Eigen's compressed rows in
// turn, the median of the time ratios.
template <class Add>
void ForEachHexStencilEntry(Add add)
{
    const long side = 70, plane = side * side;
    for (long z = 0; z < side; ++z)
        for (long y = 0; y < side; ++y)
            for (long x = 0; x < side; ++x)
            {
                const long i = z * plane + y * side + x;
                add(i, i, 26.0);
                for (long dz = -1; dz <= 1; ++dz)
                    for (long dy = -1; dy <= 1; ++dy)
                        for (long dx = -1; dx <= 1; ++dx)
                        {
                            const long zz = z + dz, yy = y + dy, xx = x + dx;
                            if ((dz == 0 && dy == 0 && dx == 0) || zz < 0 || yy < 0 || xx < 0 ||
                                zz >= side || yy >= side || xx >= side)
                                continue;
                            add(i, zz * plane + yy * side + xx,
                                -1.0 - 0.01 * static_cast<double>(dx + 3 * dy));
                        }
            }
}

void BM_HexStencilMatVekVersusEigen(benchmark::State& state)
{
    const long n = 70 * 70 * 70;
    SetSparseCapacities(3);
    StorageMatrix* m = CreateZeroedMatrix(n, STORAGE_ROWS);
    std::vector<Eigen::Triplet<double>> triplets;
    ForEachHexStencilEntry(
        [&triplets](long i, long j, double a)
        {
            matrix_add_entry(i, j, a);
            triplets.emplace_back(i, j, a);
        });
    EigenRows a(n, n);
    a.setFromTriplets(triplets.begin(), triplets.end());
    a.makeCompressed();
    std::vector<double> x(n), y(n);
    for (long i = 0; i < n; ++i) x[i] = 1.0 + 1e-6 * static_cast<double>(i % 1000);
    CurrentMatrixMatVek(x.data(), y.data());
    const Eigen::Map<const Eigen::VectorXd> eigen_x(x.data(), n);
    Eigen::VectorXd eigen_y(n);
    std::vector<double> ours, to_eigen;
    for (auto _ : state)
    {
        const auto [t_ours, t_theirs] = ProductSecondsInTurn(x, y, a, eigen_x, eigen_y);
        benchmark::ClobberMemory();
        ours.push_back(t_ours);
        to_eigen.push_back(t_ours / t_theirs);
    }
    state.counters["pmx_ms"] = 1e3 * Median(ours);
    state.counters["pmx/eigen_time"] = Median(to_eigen);
    MakeMatrixCurrent(m);
    CurrentMatrixDestroy();
}
}  // namespace

BENCHMARK(BM_LaplacianCreate)
    ->Arg(STORAGE_ROWS)
    ->Arg(STORAGE_COLUMNS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LaplacianFirstAssembly)
    ->Arg(STORAGE_ROWS)
    ->Arg(STORAGE_COLUMNS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LaplacianReassemble)
    ->Arg(STORAGE_ROWS)
    ->Arg(STORAGE_COLUMNS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LaplacianFirstProduct)
    ->Arg(STORAGE_ROWS)
    ->Arg(STORAGE_COLUMNS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LaplacianMatVek)
    ->Arg(STORAGE_ROWS)
    ->Arg(STORAGE_COLUMNS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaplacianMatVekEigen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamTriad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatVekVersusTriad)->Unit(benchmark::kMillisecond)->Iterations(41);
BENCHMARK(BM_HexStencilMatVekVersusEigen)->Unit(benchmark::kMillisecond)->Iterations(41);
