/*
 * Keeps the list of medium groups and ties media, processes and mesh elements together through
 * material_group, the position of a medium in medium_properties. AssignMaterialIndex writes that
 * position into the elements, and MMPAssignProcess follows it back to the media, so the
 * renumbering has to come first. Both need the media to be read already. The group lookup hands
 * out a plain pointer, which MMPDeleteGroups leaves dangling.
 */
#include "materials/medium_group.h"

#include <iostream>

#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CMediumGroup>> medium_groups;

void CMediumGroup::AssignMaterialIndex(CNQProcess* process)
{
    if (!process || !process->mesh)
    {
        std::cout << "Warning in CSourceTermGroup::Set - no MSH data" << std::endl;
        return;
    }
    int match = -1;
    int matches = 0;
    for (std::size_t i = 0; i < medium_properties.size(); ++i)
        if (medium_properties[i]->pcs_type_name == name)
        {
            match = static_cast<int>(i);
            ++matches;
        }
    if (matches != 1) return;
    for (const std::unique_ptr<Mesh_Group::CElem>& element : process->mesh->element_list)
        element->material_group = match;
}

void MMPAssignProcess(CNQProcess* process)
{
    if (!process->mesh)
    {
        for (const std::unique_ptr<CMediumProperties>& medium : medium_properties)
            medium->process = process;
        return;
    }
    for (const std::unique_ptr<Mesh_Group::CElem>& element : process->mesh->element_list)
    {
        const int group = element->material_group;
        if (group >= 0 && static_cast<std::size_t>(group) < medium_properties.size())
            medium_properties[group]->process = process;
    }
}

CMediumGroup* MMPGetGroup(const std::string& name)
{
    for (const std::unique_ptr<CMediumGroup>& group : medium_groups)
        if (group->name == name) return group.get();
    return nullptr;
}

void MMPDeleteGroups()
{
    medium_groups.clear();
}
