/*
 * Chooses the reader for a mesh file: the GMSH check on the path comes first, then the first line
 * separates the keyword format from the headerless one.
 */
#include "mesh/mesh_file.h"

#include <iostream>

#include "control/base/run_phases.h"
#include "mesh/gmsh_interface.h"
#include "mesh/mesh_file_reader.h"

std::unique_ptr<CFEMesh> FEMRead(const std::string& base_path, GEOLIB::GEOObjects* geo_objects,
                                 const std::string* geo_file_name)
{
    RunPhaseScope phase(RunPhase::MeshRead);
    const std::string path = base_path + ".msh";
    if (GMSHInterface::isGMSHMeshFile(path))
    {
        auto mesh = std::make_unique<CFEMesh>(nullptr, nullptr);
        GMSHInterface::ReadMeshFile(path, *mesh);
        return mesh;
    }

    MeshFileReader reader(path);
    if (!reader.IsOpen())
    {
        std::cout << "CFEMesh::FEMRead() - Could not open file...\n" << std::flush;
        return nullptr;
    }
    std::cout << "MSHRead:  ASCII file" << std::endl;
    std::string first_line;
    reader.GetLine(first_line);
    auto mesh = std::make_unique<CFEMesh>(geo_objects, geo_file_name);
    if (first_line.find("#FEM_MSH") == std::string::npos)
    {
        // Testing for the keyword consumed the first line, and the headerless reader skips one
        // line itself, so without going back it would lose the line with the counts.
        reader.Rewind();
        MSHReadHeaderlessFile(reader, *mesh);
    }
    else
        mesh->ReadFEMBlock(reader);
    return mesh;
}
