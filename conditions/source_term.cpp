#include "conditions/source_term.h"

#include <iostream>

#include "control/messages.h"
#include "control/unbuilt_services.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CSourceTerm>> source_terms;
std::vector<std::unique_ptr<CSourceTermGroup>> source_term_groups;
std::vector<std::string> analytical_variable_names;
std::vector<std::string> analytical_polyline_names;

CSourceTerm::~CSourceTerm()
{
    DeletePastValueArrays();
}

bool STRead(const std::string& base_path, const GEOLIB::GEOObjects&, const std::string&)
{
    if (RefuseModelFile("STRead", base_path + ".st", "source term file"))
        return true;
    std::cout << "! Warning in STRead: No source terms !" << std::endl;
    return false;
}

void DeleteSourceTerms()
{
    source_terms.clear();
}

void CSourceTermGroup::Set(CNQProcess* process, int, const std::string& pv_name)
{
    if (!pv_name.empty())
        pcs_pv_name = pv_name;
    mesh = MSHFindByProcessName(pcs_type_name);
    if (!mesh)
    {
        std::cout << "Warning in CSourceTermGroup::Set - no MSH data" << std::endl;
        return;
    }
    if (process->mesh)
        process->mesh->quadratic_mode =
            process->type_code == 41 ? pcs_pv_name.find("DISPLACEMENT") != std::string::npos
                                     : process->type_code == 4;
    for (const std::unique_ptr<CSourceTerm>& term : source_terms)
        if (ProcessTypeName(term->GetPcsType()) == pcs_type_name &&
            PrimaryVariableName(term->GetPrimaryVar()) == pcs_pv_name)
            ExitNotBuilt("CSourceTermGroup::Set",
                         "place the source terms of " + pcs_type_name + " on the mesh");
}

CSourceTermGroup* FindSourceTermGroup(const std::string& pcs_type_name,
                                      const std::string& pcs_pv_name)
{
    for (const std::unique_ptr<CSourceTermGroup>& group : source_term_groups)
        if (group->pcs_type_name == pcs_type_name && group->pcs_pv_name == pcs_pv_name)
            return group.get();
    return nullptr;
}

void DeleteSourceTermGroups()
{
    source_term_groups.clear();
}
