// The first-step work of the ECLIPSE coupling on a 60 x 60 x 10 grid
// (36000 blocks): reading the formatted grid file, and finding the blocks'
// neighbours without a cache (then writing the cache). Each iteration
// times both in the same run; the counters are their seconds and
// "neighbours/read", the neighbour search's share of the time of the read
// (below 1 when finding the neighbours costs less than reading the grid).
//
//   build-rel/bench/pmx_bench --benchmark_filter=EclipseGrid
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_grid_file.h"

namespace
{
namespace fs = std::filesystem;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<double> Edges(int cells)
{
    std::vector<double> edges;
    for (int i = 0; i <= cells; ++i) edges.push_back(10.0 * i);
    return edges;
}

void BM_EclipseGridMapping(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / "pmx_bench_eclipse_grid";
    fs::create_directories(dir);
    const std::string root = (dir / "CASE").string();
    {
        const eclipse_files::BoxGrid grid{Edges(60), Edges(60), Edges(10)};
        std::ofstream(root + ".FGRID") << eclipse_files::GridFileText(grid.Cells());
    }
    // The coupling's progress lines are not part of the measurement.
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    double read = 0.0, neighbours = 0.0;
    for (auto _ : state)
    {
        EclipseCoupling coupling;
        auto start = std::chrono::steady_clock::now();
        coupling.ReadEclipseGrid(root + ".FGRID");
        read += Seconds(start);
        fs::remove(root + ".neighbours");
        start = std::chrono::steady_clock::now();
        coupling.DetermineNeighbourElements(root);
        neighbours += Seconds(start);
        benchmark::DoNotOptimize(coupling.blocks.back()->neighbours);
        sink.str("");
    }
    std::cout.rdbuf(console);
    fs::remove_all(dir);
    const double n = static_cast<double>(state.iterations());
    state.counters["read_s"] = read / n;
    state.counters["neighbours_s"] = neighbours / n;
    state.counters["neighbours/read"] = neighbours / read;
}
BENCHMARK(BM_EclipseGridMapping)->Unit(benchmark::kMillisecond);
}  // namespace
