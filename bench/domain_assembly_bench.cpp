// Assembly of transient two-dimensional LIQUID_FLOW on 250 x 400 unit
// quadrilaterals (10^5 elements, 100651 nodes, storage model 2, 2 x 2 Gauss
// points) into four domains of 125 x 200 elements, against the same
// assembly without domains, both in every iteration of one run. With domains
// the pass is what the global assembly runs: every domain's elements into
// the domain system, then AssembleSubdomainSystems adds the domain systems
// into the process's system. Zeroing the process's system is not timed.
//
// Counters: the element rates of both passes, time_ratio the domain pass
// over the undivided one, transfer_share the part of the domain pass spent
// in AssembleSubdomainSystems.
//
//   build-rel/bench/pmx_bench --benchmark_filter='Stiff|Domain'
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/base/step_state.h"
#include "control/time_control.h"
#include "groundwater_model.h"
#include "materials/fluid_properties.h"
#include "materials/medium_group.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "processes/subdomain_setup.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"
#include "solvers/subdomain.h"

namespace
{
constexpr long kNx = 250;
constexpr long kNy = 400;

long Node(long i, long j)
{
    return i + (kNx + 1) * j;
}

// The mesh file of the model at base: element (i, j) has the nodes (i, j),
// (i+1, j), (i+1, j+1), (i, j+1).
void WriteMeshFile(const std::string& base)
{
    std::FILE* f = std::fopen((base + ".msh").c_str(), "w");
    std::fprintf(f, "#FEM_MSH\n$PCS_TYPE\nLIQUID_FLOW\n$NODES\n%ld\n", (kNx + 1) * (kNy + 1));
    for (long j = 0; j <= kNy; ++j)
        for (long i = 0; i <= kNx; ++i)
            std::fprintf(f, "%ld %ld %ld 0\n", Node(i, j), i, j);
    std::fprintf(f, "$ELEMENTS\n%ld\n", kNx * kNy);
    for (long j = 0; j < kNy; ++j)
        for (long i = 0; i < kNx; ++i)
            std::fprintf(f, "%ld 0 quad %ld %ld %ld %ld\n", i + kNx * j, Node(i, j), Node(i + 1, j),
                         Node(i + 1, j + 1), Node(i, j + 1));
    std::fprintf(f, "#STOP\n");
    std::fclose(f);
}

// The domain file: domain q holds the elements of its quarter and their
// nodes.
std::string DomainFile()
{
    std::string text;
    for (int q = 0; q < 4; ++q)
    {
        const long i0 = (q % 2) * kNx / 2, j0 = (q / 2) * kNy / 2;
        text += "#DOMAIN\n$ELEMENTS\n";
        for (long j = j0; j < j0 + kNy / 2; ++j)
            for (long i = i0; i < i0 + kNx / 2; ++i)
                text += std::to_string(i + kNx * j) + "\n";
        text += "$NODES_INNER\n";
        for (long j = j0; j <= j0 + kNy / 2; ++j)
            for (long i = i0; i <= i0 + kNx / 2; ++i)
                text += std::to_string(Node(i, j)) + "\n";
    }
    return text + "#STOP\n";
}

// The liquid flow process with its four domains, made as the driver's
// set-up makes them.
CNQProcess& DomainModel()
{
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("pmx_bench_domains_" + std::to_string(getpid())))
                                 .string();
    WriteMeshFile(base);
    bench_model::MakeModel(
        base,
        {{".pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n#STOP\n"},
         {".mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#STOP\n"},
         {".mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n2\n$STORAGE\n1 1e-4\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n#STOP\n"},
         {".num", "#NUMERICS\n$PCS_TYPE\nLIQUID_FLOW\n$LINEAR_SOLVER\n2 1 1e-10 1000 1.0 1 2\n"
                  "$ELE_GAUSS_POINTS\n2\n#STOP\n"},
         {".ddc", DomainFile()}});
    SetUpDomainDecomposition();
    return *process_list.front();
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_LiquidFlowAssemblyInFourDomains(benchmark::State& state)
{
    CNQProcess& p = DomainModel();
    time_step_size = 1.0;
    time_step_number = 1;
    std::vector<std::unique_ptr<CSubDomain>> domains;
    // One pass: with the domains (swapped in) or without them.
    auto pass = [&](bool with_domains, double& transfer)
    {
        ZeroLinearSolver(p.equation_system);
        const auto start = std::chrono::steady_clock::now();
        if (with_domains)
        {
            p.AssembleSubdomains();
            const auto middle = std::chrono::steady_clock::now();
            p.AssembleSubdomainSystems();
            const auto end = std::chrono::steady_clock::now();
            transfer = Seconds(middle, end);
            return Seconds(start, end);
        }
        domains.swap(subdomain_list);
        p.GlobalAssembly();
        const auto end = std::chrono::steady_clock::now();
        domains.swap(subdomain_list);
        return Seconds(start, end);
    };
    // First passes grow the sparse rows of all systems to their patterns.
    double transfer = 0.0;
    pass(false, transfer);
    pass(true, transfer);
    double whole_seconds = 0.0, domain_seconds = 0.0, transfer_seconds = 0.0;
    for (auto _ : state)
    {
        const double w = pass(false, transfer);
        const double d = pass(true, transfer);
        whole_seconds += w;
        domain_seconds += d;
        transfer_seconds += transfer;
        state.SetIterationTime(w + d);
        benchmark::ClobberMemory();
    }
    // An inner row of the domain pass: the storage and conductance of four
    // elements, which sum to the storage alone over the row.
    ActivateLinearSolverRecord(p.equation_system);
    const long inner = Node(kNx / 2, kNy / 2);  // where the four domains meet
    double row_sum = 0.0;
    for (long di = -1; di <= 1; ++di)
        for (long dj = -1; dj <= 1; ++dj)
            row_sum += CurrentMatrixGet(inner, Node(kNx / 2 + di, kNy / 2 + dj));
    if (!(CurrentMatrixGet(inner, inner) > 0.0) || std::fabs(row_sum - 1e-4) > 1e-9)
        state.SkipWithError("the domain systems do not add up to the mesh's system");

    const double elements = static_cast<double>(p.mesh->element_list.size());
    const double passes = static_cast<double>(state.iterations());
    state.counters["elements"] = elements;
    state.counters["undivided_elements_per_second"] = elements * passes / whole_seconds;
    state.counters["domain_elements_per_second"] = elements * passes / domain_seconds;
    state.counters["time_ratio"] = domain_seconds / whole_seconds;
    state.counters["transfer_share"] = transfer_seconds / domain_seconds;
    DeleteAllProcesses();
}
BENCHMARK(BM_LiquidFlowAssemblyInFourDomains)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace
