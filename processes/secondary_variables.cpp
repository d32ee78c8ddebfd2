// Secondary node values of a process: the permeability and porosity columns
// that output requests ask for, and the values derived after a solution.
#include "control/messages.h"
#include "mesh/mesh_list.h"
#include "output/output_request.h"
#include "processes/process.h"

namespace
{
// Whether some output request names a node value that holds the text.
bool OutputAsksFor(const char* text)
{
    for (const auto& request : output_requests)
        for (const std::string& name : request->nod_value_names)
            if (name.find(text) != std::string::npos)
                return true;
    return false;
}
}  // namespace

void CNQProcess::AddHeterogeneousMediumVariables()
{
    if (OutputAsksFor("PERMEABILITY_X1"))
        heterogeneous_output_mode = 1;
    if (OutputAsksFor("POROSITY"))
        heterogeneous_output_mode = heterogeneous_output_mode <= 0 ? 3 : 2;
    if (heterogeneous_output_mode == 1 || heterogeneous_output_mode == 2)
    {
        AddSecondaryValue("PERMEABILITY_X1", "1/m^2");
        AddSecondaryValue("PERMEABILITY_Y1", "1/m^2");
        if (problem_dimension_index == 2)
            AddSecondaryValue("PERMEABILITY_Z1", "1/m^2");
    }
    if (heterogeneous_output_mode == 2 || heterogeneous_output_mode == 3)
        AddSecondaryValue("POROSITY", "-");
}

void CNQProcess::UpdateSecondaryVariables(int)
{
    switch (GetPcsType())
    {
    case PTC_FLOW:
    case GROUNDWATER_FLOW:
    case LIQUID_FLOW:
    case TWO_PHASE_FLOW:
        return;
    case PS_GLOBAL:
        ExitNotBuilt("CNQProcess::UpdatePSGlobalSecondaryVariables",
                     "compute the secondary variables of PS_GLOBAL");
    case RICHARDS_FLOW:
        ExitNotBuilt("CNQProcess::UpdateSaturationSecondaryVariables",
                     "compute the saturations of RICHARDS_FLOW");
    default:
        if (type_code == 1212)
            ExitNotBuilt("CNQProcess::UpdateSaturationSecondaryVariables",
                         "compute the saturations of " + TypeName());
        return;
    }
}

void CNQProcess::ComputeNodePermeabilityPorosity()
{
    if (!ProcessTypeIsFlow(GetPcsType()) || heterogeneous_output_mode < 0)
        return;
    ExitNotBuilt("CNQProcess::ComputeNodePermeabilityPorosity",
                 "compute node permeabilities and porosities");
}
