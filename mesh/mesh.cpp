#include "mesh/mesh.h"

CFEMesh::CFEMesh(GEOLIB::GEOObjects* geo_objects_, const std::string* geo_file_name_)
    : geo_objects(geo_objects_),
      geo_file_name(geo_file_name_),
      edge_table_(std::make_unique<Mesh_Group::ElementEdgeTable>(*this))
{
}

// Elements, faces and edges refer to nodes without owning them; the lists free
// everything, the particle tracker goes with its deleter.
CFEMesh::~CFEMesh() = default;
