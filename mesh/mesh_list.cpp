/*
 * Owns the global list of meshes and answers questions across it, by process name or material
 * group.
 */
#include "mesh/mesh_list.h"

#include <iostream>

std::vector<std::unique_ptr<CFEMesh>> all_meshes;
int problem_dimension_index = -1;

CFEMesh* MSHFindByProcessName(const std::string& name)
{
    // A single mesh serves every process: its pcs_type_name is not compared, so any name finds it.
    if (all_meshes.size() == 1)
        return all_meshes.front().get();
    for (const auto& mesh : all_meshes)
        if (mesh->pcs_type_name == name)
            return mesh.get();
    return nullptr;
}

void MSHDestroyAll() { all_meshes.clear(); }

int MSHCountMaterialGroups()
{
    int result = 0;
    for (const auto& mesh : all_meshes)
    {
        // Highest group index plus one, gaps included: groups 0 and 3 give 4, no elements give 0.
        int groups = 0;
        for (const auto& element : mesh->element_list)
            if (element->material_group + 1 > groups)
                groups = element->material_group + 1;
        mesh->max_material_groups = groups;
        if (groups > result)
            result = groups;
    }
    return result;
}

bool MSHCheckMediumCount(std::size_t medium_count)
{
    const int groups = MSHCountMaterialGroups();
    if (medium_count >= static_cast<std::size_t>(groups))
        return true;
    std::cout << "Error: not enough MMP data" << std::flush;
    return false;
}
