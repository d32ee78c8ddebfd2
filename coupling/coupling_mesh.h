// The mesh that the outside-simulator couplings work on.
#pragma once

#include <string>

class CFEMesh;

// The first mesh of all_meshes; without one the run ends with a message
// naming the caller.
CFEMesh& CouplingMesh(const std::string& caller);
