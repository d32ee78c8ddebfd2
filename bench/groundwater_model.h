// The groundwater flow model of the benchmarks: the unit cube in n^3
// slightly distorted hexahedra, read from model files and made ready as the
// driver's set-up makes a process (configured, created, its medium bound,
// its element object coupled). It stays in the global model lists.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "hex_mesh_file.h"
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
// The model files at base (process, fluid, medium, numerics, mesh; the
// domain file when there is one) read and removed, and the one process made
// ready as the driver's set-up makes it: configured, created, its medium
// bound, its element object coupled.
inline CNQProcess& ReadOneProcessModel(const std::string& base, const std::string& type)
{
    PCSRead(base);
    MFPRead(base);
    MMPRead(base);
    NUMRead(base);
    std::unique_ptr<CFEMesh> mesh = FEMRead(base);
    mesh->ConstructGrid();
    all_meshes.push_back(std::move(mesh));
    if (std::filesystem::exists(base + ".ddc"))
        DOMRead(base);
    for (const char* extension : {".msh", ".ddc", ".pcs", ".mfp", ".mmp", ".num"})
        std::filesystem::remove(base + extension);
    SetSparseCapacities(problem_dimension_index);
    time_controls.push_back(std::make_unique<CTimeDiscretization>());
    time_controls.back()->pcs_type_name = type;
    CNQProcess& process = *process_list.front();
    process.Config();
    process.Create();
    MMPAssignProcess(&process);
    process.ConfigureFiniteElementObject();
    return process;
}

// Conductivity 1e-5, storage model 2; the medium and numerics blocks take
// the extra keyword lines given.
inline CNQProcess& MakeHexGroundwaterModel(int n, const std::string& medium_lines = "",
                                           const std::string& numerics_lines = "")
{
    const std::string base = bench_mesh::WriteStructuredHexMesh(n, 0.2);
    auto write = [&base](const char* extension, const std::string& text)
    { std::ofstream(base + extension) << text; };
    write(".pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n#STOP\n");
    write(".mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n#STOP\n");
    write(".mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\n"
                  "ISOTROPIC 1e-5\n" + medium_lines + "#STOP\n");
    write(".num", "#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$LINEAR_SOLVER\n2 1 1e-10 1000 1.0 1 2\n" +
                      numerics_lines + "#STOP\n");
    return ReadOneProcessModel(base, "GROUNDWATER_FLOW");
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
