/*
 * Reads the files of a model one after another into the geometry store and the global lists.
 * ReadModelData passes the same base path to each reader, and the readers that need geometry also
 * get the store and the name under which it is kept. The order of the calls is part of the
 * contract, since later readers look up what earlier ones stored. The protocol path is set just
 * for the time of the reading.
 */
#include "control/model_input.h"

#include <fstream>
#include <iostream>

#include "chemistry/kinetic_echo.h"
#include "chemistry/kinetic_file.h"
#include "chemistry/phreeqc_coupling.h"
#include "conditions/boundary_condition.h"
#include "conditions/initial_condition.h"
#include "conditions/source_term.h"
#include "control/base/curves.h"
#include "control/base/functions.h"
#include "control/base/messages.h"
#include "control/base/run_phases.h"
#include "control/time_control.h"
#include "geometry/gli_reader.h"
#include "geometry/gli_store.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_list.h"
#include "mesh/topology.h"
#include "output/output_request.h"
#include "particles/fluid_momentum.h"
#include "particles/particle_tracker.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "solvers/numerics.h"

namespace
{
// The protocol file is used only when the user provides it: it must open
// for reading and for appending.
std::string ExistingProtocol(const std::string& path)
{
    // Opening for appending would create a missing file, so the read test has to come first.
    if (!std::ifstream(path))
        return std::string();
    // Append mode leaves the existing text in place while testing that the file can be written.
    if (!std::ofstream(path, std::ios::app))
        return std::string();
    return path;
}
}  // namespace

void ReadModelData(const std::string& base_path, GEOLIB::GEOObjects& geo_objects,
                   std::string& geo_name)
{
    RunPhaseScope phase(RunPhase::Input);
    std::cout << std::endl
              << "---------------------------------------------" << std::endl
              << "Data input:" << std::endl;
    message_protocol_path = ExistingProtocol(base_path + ".msg");

    // Set before the geometry is read, because the store files it under this name and the
    // condition readers look it up by the same one.
    geo_name = base_path + ".gli";
    GEOReadGliFile(base_path);
    GEOLIB::readGLIFile(geo_name, geo_objects);
    PCSRead(base_path);
    MFPRead(base_path);
    CPRead(base_path);
    BCRead(base_path, geo_objects, geo_name);
    STRead(base_path, geo_objects, geo_name);
    ICRead(base_path, geo_objects, geo_name);
    OUTRead(base_path, geo_objects, geo_name);
    TIMRead(base_path);
    MSPRead(base_path);
    MMPRead(base_path);
    PQCRead(base_path);
    KRCRead(base_path, geo_objects, geo_name);
    KRCWriteEcho(base_path);
    NUMRead(base_path);
    DestroyFluidMomentum();
    MSHDestroyAll();
    // Without a mesh from the reader the list stays as it is and no grid is built.
    if (std::unique_ptr<CFEMesh> mesh = FEMRead(base_path, &geo_objects, &geo_name))
    {
        // The list takes ownership first; the grids are then built for the meshes in it. The flag
        // tells whether the model has a fluid momentum process, which is why the process file must
        // be read before this point.
        all_meshes.push_back(std::move(mesh));
        MSHConstructAllGrids(FindProcessByType(FLUID_MOMENTUM) != nullptr);
    }
    ReadParticleFile(base_path);
    CreateFluidMomentum(base_path);
    FCTRead(base_path);
    CURRead(base_path);

    // An empty path is also what a missing protocol file gives, so both cases look alike to later
    // code.
    message_protocol_path.clear();
}
