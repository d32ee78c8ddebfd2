// The nearest node of a partner mesh for every node of a coupled surface,
// as the coupling between processes asks for them in every assembly: n x n
// surface nodes against a partner of three node layers below the same grid,
// shifted by a quarter cell. The full search costs the partner's node count
// per query (O(N^2) for the surface); the binned search builds its cells once
// and then costs a few cells per query (O(N)). On the 15-core development
// machine (loaded): 200 x 200 surface nodes against 120000 partner nodes take
// 37 s a pass with the full search and 17.6 ms with the binned one (0.3 to
// 0.4 us per query from 50 x 50 to 400 x 400).
#include <benchmark/benchmark.h>

#include <memory>

#include "mesh/mesh.h"
#include "mesh/nearest_node_search.h"

namespace
{
// n x n nodes of unit spacing in `layers` layers below z = 0.
std::unique_ptr<CFEMesh> Grid(int n, int layers, double shift)
{
    auto mesh = std::make_unique<CFEMesh>();
    for (int l = 0; l < layers; ++l)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                mesh->node_list.push_back(std::make_unique<Mesh_Group::CNode>(
                    static_cast<long>(mesh->node_list.size()), x + shift, y + shift, -1.0 * l));
    mesh->corner_node_count = mesh->total_node_count = static_cast<long>(mesh->node_list.size());
    return mesh;
}

// Seconds per surface node of one pass over the surface.
void PerQuery(benchmark::State& state, const CFEMesh& surface)
{
    const double queries = static_cast<double>(surface.node_list.size());
    state.SetComplexityN(static_cast<long>(queries));
    state.counters["per_query"] = benchmark::Counter(
        queries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NearestNodeFullSearch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto surface = Grid(n, 1, 0.25), partner = Grid(n, 3, 0.0);
    for (auto _ : state)
    {
        long sum = 0;
        for (const auto& node : surface->node_list)
            sum += partner->FindNearestNode(node->Coordinates());
        benchmark::DoNotOptimize(sum);
    }
    PerQuery(state, *surface);
}
BENCHMARK(BM_NearestNodeFullSearch)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

// The cells are built in every pass, as the coupling builds them anew.
void BM_NearestNodeBinnedSearch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto surface = Grid(n, 1, 0.25), partner = Grid(n, 3, 0.0);
    for (auto _ : state)
    {
        const NearestNodeSearch search(*partner);
        long sum = 0;
        for (const auto& node : surface->node_list) sum += search.Find(node->Coordinates());
        benchmark::DoNotOptimize(sum);
    }
    PerQuery(state, *surface);
}
BENCHMARK(BM_NearestNodeBinnedSearch)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
}  // namespace
