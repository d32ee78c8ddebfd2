// Topology construction of the meshes of the run. The per-mesh operations are
// members of CFEMesh: ConstructGrid, CreateQuadraticNodes, LinkNodesToNodes,
// LinkNodesToElements (mesh.h).
#pragma once

// For every mesh of all_meshes in order: ConstructGrid, then
// PrepareElementTransforms. fluid_momentum_present: the model has a
// FLUID_MOMENTUM process.
void MSHConstructAllGrids(bool fluid_momentum_present);
