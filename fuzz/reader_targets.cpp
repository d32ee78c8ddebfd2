/*
 * Binds a harness name to the suffix of the file it writes, the function that reads that file and
 * the model context the read needs. FindReaderTarget picks the row and remembers it in current;
 * SetUpReaderContext and ClearReaderLists then switch on that row's context, so a lookup must have
 * succeeded before either runs. Setup runs once and its results serve input after input, so
 * clearing between inputs leaves in place what setup built.
 */
#include "fuzz/reader_targets.h"

#include <filesystem>
#include <memory>

#include "conditions/boundary_condition.h"
#include "conditions/initial_condition.h"
#include "chemistry/kinetic_file.h"
#include "conditions/source_term.h"
#include "control/base/curves.h"
#include "control/base/functions.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "control/time_control.h"
#include "geometry/geo_objects.h"
#include "geometry/gli_reader.h"
#include "geometry/gli_store.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_list.h"
#include "mesh/topology.h"
#include "output/output_request.h"
#include "particles/particle_tracker.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "solvers/numerics.h"
#include "solvers/subdomain.h"

namespace
{
// What a harness needs before its file is read.
enum class Context
{
    None,        // the file alone
    Components,  // a process that carries components
    Geometry,    // the processes and the geometry of the condition fixture
    Driver,      // the condition fixture set up as a whole model
};

// Filled by SetUpReaderContext in the Geometry context and null in the others; the rows of that
// context dereference it. The name is the full .gli path, the same string for readGLIFile and for
// the readers.
std::unique_ptr<GEOLIB::GEOObjects> geometry;
std::string geometry_name;
// Never destroyed: at the end of the program the lists it refers to may be
// gone already.
CSimulationDriver* driver = nullptr;

// The mesh, and its topology, which the file loop of the model input builds.
void ReadMesh(const std::string& base)
{
    GEOLIB::GEOObjects geo;
    const std::string name = base + ".gli";
    if (std::unique_ptr<CFEMesh> mesh = FEMRead(base, &geo, &name))
    {
        // MSHConstructAllGrids takes no mesh argument, so the mesh goes into the global list
        // first. A null result from FEMRead adds nothing and skips the grids.
        all_meshes.push_back(std::move(mesh));
        MSHConstructAllGrids(false);
    }
}

// Runs one input through two parsers: the first takes the base path, the second the full file name
// and a local store that is dropped on return. An input that ends the first with a fatal error
// never reaches the second.
void ReadGeometry(const std::string& base)
{
    GEOReadGliFile(base);
    GEOLIB::GEOObjects geo;
    GEOLIB::readGLIFile(base + ".gli", geo);
}

struct Row
{
    ReaderTarget target;
    Context context;
};

// The lambdas capture nothing, as a plain function pointer requires, so the geometry comes from
// the globals above. The suffix is joined to the base without a separator: base "/tmp/x/m" and
// ".bc" give "/tmp/x/m.bc". The last two rows ignore the base and need a process at the front of
// process_list.
const Row kRows[] = {
    {{"pcs", ".pcs", [](const std::string& b) { PCSRead(b); }}, Context::None},
    {{"msh_fem", ".msh", ReadMesh}, Context::None},
    {{"msh_headerless", ".msh", ReadMesh}, Context::None},
    {{"msh_gmsh", ".msh", ReadMesh}, Context::None},
    {{"gli", ".gli", ReadGeometry}, Context::None},
    {{"bc", ".bc",
      [](const std::string& b) { BCRead(b, *geometry, geometry_name); }},
     Context::Geometry},
    {{"ic", ".ic",
      [](const std::string& b) { ICRead(b, *geometry, geometry_name); }},
     Context::Geometry},
    {{"st", ".st",
      [](const std::string& b) { STRead(b, *geometry, geometry_name); }},
     Context::Geometry},
    {{"mfp", ".mfp", [](const std::string& b) { MFPRead(b); }}, Context::None},
    {{"mmp", ".mmp", [](const std::string& b) { MMPRead(b); }}, Context::None},
    {{"msp", ".msp", [](const std::string& b) { MSPRead(b); }}, Context::None},
    {{"mcp", ".mcp", [](const std::string& b) { CPRead(b); }}, Context::Components},
    {{"num", ".num", [](const std::string& b) { NUMRead(b); }}, Context::None},
    {{"tim", ".tim", [](const std::string& b) { TIMRead(b); }}, Context::None},
    {{"out", ".out",
      [](const std::string& b) { OUTRead(b, *geometry, geometry_name); }},
     Context::Geometry},
    {{"nqd", ".nqd", [](const std::string& b) { CURRead(b); }}, Context::None},
    {{"fct", ".fct", [](const std::string& b) { FCTRead(b); }}, Context::None},
    {{"ddc", ".ddc", [](const std::string& b) { DOMRead(b); }}, Context::None},
    {{"krc", ".krc",
      [](const std::string& b) { KRCRead(b, *geometry, geometry_name); }},
     Context::Geometry},
    {{"pct", ".pct", [](const std::string& b) { ReadParticleFile(b); }}, Context::Driver},
    {{"restart", "_LIQUID_FLOW_PRESSURE1_primary_value.asc",
      [](const std::string&) { process_list.front()->ReadPrimaryValues(); }},
     Context::Driver},
    {{"st_rhs", "_LIQUID_FLOW_ST_RHS.asc",
      [](const std::string&) { process_list.front()->ReadSourceTermRHS(); }},
     Context::Driver},
};

// Points into kRows, which lives as long as the program; null until a lookup finds a name.
const Row* current = nullptr;

// The condition fixture: two processes on a square of four quadrilaterals
// with named points, polylines and surfaces.
void CopyConditionFixture(const std::string& base)
{
    const std::filesystem::path fixture =
        std::filesystem::path(PMX_SOURCE_DIR) / "tests" / "data" / "conditions" / "square";
    const std::filesystem::path folder = std::filesystem::path(base).parent_path();
    // The files keep their own names, so the readers find them only if the fixture's file stem
    // equals the last component of base. Subfolders are not walked, and copy_file fails on a
    // directory, so the fixture folder has to stay flat.
    for (const auto& entry : std::filesystem::directory_iterator(fixture))
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}
}  // namespace

const ReaderTarget* FindReaderTarget(const std::string& name)
{
    for (const Row& row : kRows)
        if (name == row.target.name)
        {
            current = &row;
            return &row.target;
        }
    return nullptr;
}

void SetUpReaderContext(const std::string& base)
{
    // Both globals are set before the switch, since the cases below already read files. For base
    // "/tmp/x/m" the directory becomes "/tmp/x/", with the slash that parent_path leaves off.
    model_base_name = base;
    model_directory = std::filesystem::path(base).parent_path().string() + "/";
    switch (current->context)
    {
        case Context::None:
            break;
        case Context::Components:
            process_list.push_back(std::make_unique<CNQProcess>());
            process_list.back()->SetPcsType(RANDOM_WALK);
            break;
        case Context::Geometry:
            CopyConditionFixture(base);
            // The fixture must be in the folder before this read. The input later replaces only
            // the file with the row's own suffix.
            PCSRead(base);
            geometry_name = base + ".gli";
            geometry = std::make_unique<GEOLIB::GEOObjects>();
            GEOReadGliFile(base);
            GEOLIB::readGLIFile(geometry_name, *geometry);
            break;
        case Context::Driver:
            CopyConditionFixture(base);
            // The driver gets the address of the caller's string, not a copy; the harness passes a
            // string at namespace scope, which outlives the inputs.
            driver = new CSimulationDriver(&base);
            break;
    }
}

void ClearReaderLists()
{
    switch (current->context)
    {
        case Context::None:
            // Setup put nothing into these lists, so they can be emptied whichever reader of this
            // context ran.
            DeleteAllProcesses();
            MSHDestroyAll();
            GEOClearAll();
            MFPClear();
            MMPClear();
            MSPClear();
            DeleteAllNumerics();
            TIMClear();
            CURRead("");
            fct_functions.clear();
            subdomain_list.clear();
            break;
        case Context::Components:
            // The process that setup added stays, because setup does not run again for the next
            // input.
            CPClear();
            break;
        case Context::Geometry:
            // Processes and geometry are kept: the next input's conditions are read against them.
            DeleteBoundaryConditions();
            DeleteInitialConditions();
            DeleteSourceTerms();
            OUTClear();
            break;
        case Context::Driver:
            // The model stays: the restart and st_rhs rows need process_list.front() for the next
            // input as well.
            break;
    }
}
