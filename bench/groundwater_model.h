// The groundwater flow model of the benchmarks: the unit cube in n^3
// slightly distorted hexahedra, read from model files and made ready as the
// driver's set-up makes a process (configured, created, its medium bound,
// its element object coupled). It stays in the global model lists.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "hex_mesh_file.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_group.h"
#include "materials/medium_properties.h"
#include "memory_use.h"
#include "mesh/mesh.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"
#include "solvers/subdomain.h"

namespace bench_model
{
// The processes of the process file of the model at base (its mesh file
// written already), read from the model files given (extension and text;
// a ".ddc" text is the domain file), configured, created, their media bound
// and element objects coupled as the driver's set-up makes them; one time
// control per process type. The model lists are emptied first (the
// benchmarks of a program share them) and the files removed after reading.
inline void MakeModel(const std::string& base, const std::map<std::string, std::string>& files)
{
    DeleteAllProcesses();
    mass_transport_process_count = 0;
    mass_transport_present = heat_transport_present = false;
    for (const auto& [extension, text] : files) std::ofstream(base + extension) << text;
    PCSRead(base);
    MFPRead(base);
    if (files.count(".mcp")) CPRead(base);
    MMPRead(base);
    NUMRead(base);
    std::unique_ptr<CFEMesh> mesh = FEMRead(base);
    mesh->ConstructGrid();
    all_meshes.push_back(std::move(mesh));
    if (files.count(".ddc")) DOMRead(base);
    std::filesystem::remove(base + ".msh");
    for (const auto& file : files) std::filesystem::remove(base + file.first);
    SetSparseCapacities(problem_dimension_index);
    for (const auto& p : process_list)
    {
        time_controls.push_back(std::make_unique<CTimeDiscretization>());
        time_controls.back()->pcs_type_name = p->TypeName();
    }
    for (const auto& p : process_list) p->Config();
    CopyFlowTypeCodeToAllProcesses();
    for (const auto& p : process_list) p->Create();
    for (const auto& p : process_list)
    {
        MMPAssignProcess(p.get());
        p->ConfigureFiniteElementObject();
    }
}

// The same on the unit cube in n^3 slightly distorted hexahedra.
inline void MakeHexModel(int n, const std::map<std::string, std::string>& files)
{
    MakeModel(bench_mesh::WriteStructuredHexMesh(n, 0.2), files);
}

// Conductivity 1e-5, storage model 2; the medium and numerics blocks take
// the extra keyword lines given.
inline CNQProcess& MakeHexGroundwaterModel(int n, const std::string& medium_lines = "",
                                           const std::string& numerics_lines = "")
{
    MakeHexModel(
        n, {{".pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n#STOP\n"},
            {".mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n#STOP\n"},
            {".mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\n"
                     "ISOTROPIC 1e-5\n" + medium_lines + "#STOP\n"},
            {".num", "#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$LINEAR_SOLVER\n"
                     "2 1 1e-10 1000 1.0 1 2\n" + numerics_lines + "#STOP\n"}});
    return *process_list.front();
}

// The element loop of the global assembly: each element made current and
// assembled.
inline void AssembleElements(CNQProcess& p)
{
    FiniteElement::CFiniteElementStd& fem = *p.fem;
    for (const auto& element : p.mesh->element_list)
    {
        fem.LoadElementGeometry(*element);
        fem.AssembleElement();
    }
}

// Seconds of one assembly pass of the process into its zeroed system; the
// allocations of the pass are added to allocations.
inline double TimedPass(CNQProcess& p, long& allocations)
{
    ZeroLinearSolver(p.equation_system);
    const long before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    AssembleElements(p);
    const auto end = std::chrono::steady_clock::now();
    allocations += AllocationCount() - before;
    return std::chrono::duration<double>(end - start).count();
}

// The timed loop of an assembly benchmark: the element loop each
// iteration, the system zeroed before it untimed. Answers the allocations
// made inside the timed part.
inline long TimeAssemblies(benchmark::State& state, CNQProcess& p)
{
    long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ZeroLinearSolver(p.equation_system);
        state.ResumeTiming();
        const long before = AllocationCount();
        AssembleElements(p);
        allocations += AllocationCount() - before;
        benchmark::ClobberMemory();
    }
    return allocations;
}
}  // namespace bench_model
