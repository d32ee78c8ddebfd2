// The meshes of the run and the mesh-wide globals.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mesh/mesh.h"

// Every mesh of the run, owned. The model input empties it and appends the
// mesh of the model's mesh file; other meshes (local column models, particle
// grids) live outside it.
extern std::vector<std::unique_ptr<CFEMesh>> all_meshes;

// coordinate_code / 10 - 1 of the mesh constructed last: 0 along one axis,
// 1 planar, 2 three-dimensional, -1 before any mesh is constructed.
extern int problem_dimension_index;

// The only mesh when there is exactly one, whatever the name; otherwise the
// first whose pcs_type_name equals the name; null when none does.
CFEMesh* MSHFindByProcessName(const std::string& name);
// Deletes every mesh and empties the list.
void MSHDestroyAll();
// Stores each mesh's number of material groups (largest group + 1, 0 without
// elements) in its max_material_groups and returns the largest over all
// meshes (0 without meshes).
int MSHCountMaterialGroups();
// True when medium_count media cover every material group; otherwise writes
// "Error: not enough MMP data" (no line end) and returns false.
bool MSHCheckMediumCount(std::size_t medium_count);
