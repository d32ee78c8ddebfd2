// Particle sub-steps per second: 10^4 particles on a 100 x 100 quadrilateral
// mesh in a uniform flow (pore velocity 1 along x), 10 steps of length 1
// with 10 sub-steps each, so that every particle crosses about ten element
// edges and stays inside. Mode 2 (advection, no element search) against
// mode 3 (advection, drift and the element search after every displacement)
// and mode 1 (all of mode 3 with dispersion, aL = 0.01, aT = 0.001) in the
// same run; full_scans counts the searches of MoveToNeighbour that fell back
// to the whole mesh (none while the particles stay inside). On the 15-core
// development machine (loaded, Release): mode 2 0.47 million sub-steps per
// second, mode 3 0.23 million, mode 1 0.17 million; no full scans.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_list.h"
#include "particles/particle_tracker.h"
#include "processes/process.h"

namespace
{
constexpr int kCells = 100;
constexpr int kParticles = 10000;
constexpr int kSteps = 10;
constexpr int kSubSteps = 10;

// The unit-spaced n x n quadrilateral mesh, its flow and momentum processes
// with the velocity (1, 0, 0) at every node, and one medium of porosity 1.
void SetUpModel()
{
    if (!all_meshes.empty())
        return;
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("pmx_bench_quads_" + std::to_string(getpid())))
                                 .string();
    std::FILE* f = std::fopen((base + ".msh").c_str(), "w");
    const int m = kCells + 1;
    std::fprintf(f, "#FEM_MSH\n$NODES\n%d\n", m * m);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) std::fprintf(f, "%d %d %d 0\n", i + m * j, i, j);
    std::fprintf(f, "$ELEMENTS\n%d\n", kCells * kCells);
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i)
            std::fprintf(f, "%d 0 quad %d %d %d %d\n", i + kCells * j, i + m * j, i + 1 + m * j,
                         i + 1 + m * (j + 1), i + m * (j + 1));
    std::fprintf(f, "#STOP\n");
    std::fclose(f);
    std::unique_ptr<CFEMesh> mesh = FEMRead(base);
    std::filesystem::remove(base + ".msh");
    mesh->ConstructGrid();
    const long nodes = static_cast<long>(mesh->node_list.size());
    all_meshes.push_back(std::move(mesh));

    auto flow = std::make_unique<CNQProcess>();
    flow->SetPcsType(GROUNDWATER_FLOW);
    flow->mesh = all_meshes.front().get();
    auto momentum = std::make_unique<CNQProcess>();
    momentum->SetPcsType(FLUID_MOMENTUM);
    momentum->mesh = all_meshes.front().get();
    momentum->node_value_names = {"VELOCITY1_X", "VELOCITY1_X", "VELOCITY1_Y",
                                  "VELOCITY1_Y", "VELOCITY1_Z", "VELOCITY1_Z"};
    momentum->node_value_count = 6;
    momentum->node_values.Reset(static_cast<std::size_t>(nodes), 6);
    for (long k = 0; k < nodes; ++k) momentum->StoreNodeValue(k, 1, 1.0);
    process_list.push_back(std::move(flow));
    process_list.push_back(std::move(momentum));
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    medium_properties.back()->porosity = 1.0;
    medium_properties.back()->tortuosity_model = 1;
    medium_properties.back()->tortuosity_tensor[0] = 1.0;
    medium_properties.back()->mass_dispersion_longitudinal = 0.01;
    medium_properties.back()->mass_dispersion_transverse = 0.001;
    auto component = std::make_unique<CompProperties>();
    component->diffusion_model = 1;
    component->diffusion_value_count = 1;
    component->diffusion_values[0] = 1e-9;
    component_properties[0] = std::move(component);
}

// 10^4 particles at random places with x in [2, 80], y in [2, 98].
void Seed(ParticleTracker& tracker)
{
    std::srand(1);
    tracker.particles.clear();
    tracker.uniform_draws.clear();
    for (int i = 0; i < kParticles; ++i)
    {
        TrackedParticle p;
        p.x = 2.0 + 78.0 * std::rand() / (RAND_MAX + 1.0);
        p.y = 2.0 + 96.0 * std::rand() / (RAND_MAX + 1.0);
        p.element = static_cast<int>(p.x) + kCells * static_cast<int>(p.y);
        tracker.particles.push_back(ParticleStepPair{p, p});
        tracker.uniform_draws.push_back(0.5);
    }
    tracker.particle_count = kParticles;
}

void BM_ParticleSubSteps(benchmark::State& state)
{
    SetUpModel();
    ParticleTracker tracker(2);
    tracker.mode = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        Seed(tracker);
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step) tracker.AdvanceTimeStep(1.0, kSubSteps);
    }
    state.counters["sub_steps_per_s"] = benchmark::Counter(
        static_cast<double>(kParticles) * kSteps * kSubSteps, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["full_scans"] = static_cast<double>(tracker.full_scans);
}
BENCHMARK(BM_ParticleSubSteps)->ArgName("mode")->Arg(2)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
