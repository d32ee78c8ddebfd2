// The element object's inner work in an assembly: make a linear hexahedron
// current and compute its global shape-function derivatives at the 8 points
// of the 2 x 2 x 2 rule, over a structured mesh of n^3 slightly distorted
// hexahedra. per_element is the time for one element (8 Gauss points);
// allocations_per_element counts the heap allocations made inside the loop
// and must be 0. BM_Hex8SolidLinearPoints: the same geometry as the
// assembly computes it, all points of an element at once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fem/element.h"
#include "memory_use.h"
#include "mesh/element.h"
#include "mesh/node.h"

namespace
{
struct HexMesh
{
    std::vector<std::unique_ptr<Mesh_Group::CNode>> nodes;
    std::vector<std::unique_ptr<Mesh_Group::CElem>> elements;
};

// The unit cube in n^3 hexahedra, inner nodes moved by up to a fifth of the
// spacing so that no Jacobian is constant.
HexMesh StructuredHexMesh(int n)
{
    HexMesh mesh;
    const long m = n + 1;
    const double h = 1.0 / n;
    for (long k = 0; k < m; ++k)
        for (long j = 0; j < m; ++j)
            for (long i = 0; i < m; ++i)
            {
                const double shift = 0.2 * h * std::sin(1.7 * i + 2.3 * j + 3.1 * k);
                const bool inner = i > 0 && j > 0 && k > 0 && i < n && j < n && k < n;
                const double d = inner ? shift : 0.0;
                mesh.nodes.push_back(std::make_unique<Mesh_Group::CNode>(
                    static_cast<long>(mesh.nodes.size()), i * h + d, j * h - d, k * h + 0.5 * d));
            }
    auto node = [&](long i, long j, long k) { return mesh.nodes[i + m * (j + m * k)].get(); };
    for (long k = 0; k < n; ++k)
        for (long j = 0; j < n; ++j)
            for (long i = 0; i < n; ++i)
            {
                auto e =
                    std::make_unique<Mesh_Group::CElem>(static_cast<long>(mesh.elements.size()));
                e->setElementProperties(MshElemType::HEX, false);
                e->AssignNodes({node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1), node(i, j, k + 1),
                                node(i + 1, j, k + 1), node(i + 1, j + 1, k), node(i, j + 1, k),
                                node(i, j, k), node(i + 1, j, k)},
                               true);
                mesh.elements.push_back(std::move(e));
            }
    return mesh;
}

// Times the loop over the mesh's elements: each made current, then
// volume_of(element object) integrates its volume; the volumes must add up
// to 1.
template <class VolumeOf>
void TimeElementLoop(benchmark::State& state, const HexMesh& mesh, FiniteElement::CElement& fem,
                     VolumeOf volume_of)
{
    double volume = 0.0;
    long allocations = 0;
    for (auto _ : state)
    {
        const long before = AllocationCount();
        volume = 0.0;
        for (const auto& element : mesh.elements)
        {
            fem.LoadElementGeometry(*element);
            volume += volume_of(fem);
        }
        benchmark::ClobberMemory();
        allocations += AllocationCount() - before;
    }
    if (std::fabs(volume - 1.0) > 1e-12) state.SkipWithError("the volumes do not add up to 1");

    const double elements = static_cast<double>(mesh.elements.size());
    state.counters["elements"] = elements;
    state.counters["per_element"] = benchmark::Counter(
        elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_element"] =
        static_cast<double>(allocations) / (elements * static_cast<double>(state.iterations()));
}

void BM_Hex8GradientsAtGaussPoints(benchmark::State& state)
{
    HexMesh mesh = StructuredHexMesh(static_cast<int>(state.range(0)));
    FiniteElement::CElement fem(32);
    fem.SetGaussPointsPerDirection(2);
    TimeElementLoop(state, mesh, fem, [](FiniteElement::CElement& e) {
        double volume = 0.0;
        for (e.gauss_point = 0; e.gauss_point < e.gauss_point_count; ++e.gauss_point)
        {
            volume += e.GetGaussData(e.gauss_point);
            e.EvaluateShapeGradients(1);
            benchmark::DoNotOptimize(e.grad_linear.data());
        }
        return volume;
    });
}
BENCHMARK(BM_Hex8GradientsAtGaussPoints)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// The same points as the assembly's point cache takes them: every point of
// the element at once, side by side (the argument: 2 lanes, or 4 where the
// processor has AVX), into tables laid out as the cache's. per_element is
// the time for one element (making it current and its 8 points).
void BM_Hex8SolidLinearPoints(benchmark::State& state)
{
    const int lanes = static_cast<int>(state.range(0));
    if (lanes > FiniteElement::CElement::WidestSolidPointLanes())
    {
        state.SkipWithError("the processor has no AVX");
        return;
    }
    HexMesh mesh = StructuredHexMesh(40);
    FiniteElement::CElement fem(32);
    fem.SetGaussPointsPerDirection(2);
    fem.solid_point_lanes = lanes;
    double J[9 * 8], inv[9 * 8], dN[24 * 8], local[4 * 8], shape[8 * 8], weight[8];
    bool written[8];
    const FiniteElement::CElement::SolidPointTables tables{J, inv, dN, local, shape, weight, written};
    TimeElementLoop(state, mesh, fem, [&](FiniteElement::CElement& e) {
        e.SolidLinearPoints(0, tables);
        benchmark::DoNotOptimize(dN);
        double volume = 0.0;
        for (int g = 0; g < 8; ++g) volume += weight[g];
        return volume;
    });
}
BENCHMARK(BM_Hex8SolidLinearPoints)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
}  // namespace
