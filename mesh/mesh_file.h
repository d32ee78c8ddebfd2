// Reading the model's mesh file (base path + ".msh") in any of its three
// layouts: the own "#FEM_MSH" keyword format, its headerless variant, or a
// GMSH file of format version 2 in text form.
#pragma once

#include <memory>
#include <string>

#include "mesh/mesh.h"

class MeshFileReader;

// Reads base_path + ".msh" into a new mesh; null (after a message) when the
// file cannot be opened. A malformed file ends the run with a message naming
// the file, the line and the record.
//
// A GMSH mesh gets a null geometry container and name; the others get the
// given ones. The mesh holds nodes and elements only: ConstructGrid builds
// its topology.
std::unique_ptr<CFEMesh> FEMRead(const std::string& base_path,
                                 GEOLIB::GEOObjects* geo_objects = nullptr,
                                 const std::string* geo_file_name = nullptr);

// The headerless variant from the start of the file: a first line that is
// skipped, then "<ignored> <node count> <element count>", the node records
// "number x y z" and the element records "number material type nodes...".
void MSHReadHeaderlessFile(MeshFileReader& reader, CFEMesh& mesh);
