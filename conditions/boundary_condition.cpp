#include "conditions/boundary_condition.h"

#include <iostream>

#include "control/messages.h"
#include "control/unbuilt_services.h"
#include "mesh/mesh.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CBoundaryCondition>> boundary_conditions;
std::vector<std::unique_ptr<CBoundaryConditionsGroup>> boundary_condition_groups;

bool BCRead(const std::string& base_path, GEOLIB::GEOObjects&, const std::string&)
{
    if (RefuseModelFile("BCRead", base_path + ".bc", "boundary condition file"))
        return true;
    std::cout << "! Error in BCRead: No boundary conditions !" << std::endl;
    return false;
}

void DeleteBoundaryConditions()
{
    boundary_conditions.clear();
}

void CBoundaryConditionsGroup::Set(CNQProcess* process, int, const std::string& pv_name)
{
    group_name = pcs_type_name;
    if (!pv_name.empty())
        pcs_pv_name = pv_name;
    if (!process->mesh)
        std::cout << "Warning in CBoundaryConditionsGroup::Set - no MSH data" << std::endl;
    else if (process->type_code == 41)
        process->mesh->quadratic_mode = pcs_pv_name.find("DISPLACEMENT") != std::string::npos ||
                                        pcs_pv_name.find("VELOCITY_DM") != std::string::npos;
    else
        process->mesh->quadratic_mode = process->type_code == 4;

    // TEMPERATURE2 (heat transport with two continua) has no primary variable
    // number: nothing to convert while there are no conditions.
    if (boundary_conditions.empty())
        return;
    const PrimaryVariableId variable = convertPrimaryVariable(pcs_pv_name);
    for (const std::unique_ptr<CBoundaryCondition>& condition : boundary_conditions)
        if (condition->GetPcsType() == process->GetPcsType() &&
            condition->GetPrimaryVar() == variable)
            ExitNotBuilt("CBoundaryConditionsGroup::Set",
                         "place the boundary conditions of " + pcs_type_name + " on the mesh");
}

CBoundaryConditionsGroup* FindBoundaryConditionsGroup(const std::string& pcs_type_name,
                                                      const std::string& pcs_pv_name)
{
    for (const std::unique_ptr<CBoundaryConditionsGroup>& group : boundary_condition_groups)
        if (group->pcs_type_name == pcs_type_name && group->pcs_pv_name == pcs_pv_name)
            return group.get();
    return nullptr;
}

void DeleteBoundaryConditionsGroup(const std::string& pcs_type_name,
                                   const std::string& pcs_pv_name)
{
    for (auto it = boundary_condition_groups.begin(); it != boundary_condition_groups.end(); ++it)
        if ((*it)->pcs_type_name == pcs_type_name && (*it)->pcs_pv_name == pcs_pv_name)
        {
            boundary_condition_groups.erase(it);
            return;
        }
}

void DeleteBoundaryConditionsGroups()
{
    boundary_condition_groups.clear();
}
