// Secondary node values of a process: the permeability and porosity columns
// that output requests ask for, and the values derived after a solution.
#include <iostream>

#include "control/messages.h"
#include "mesh/mesh.h"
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

void CNQProcess::UpdateSecondaryVariables(int copy)
{
    switch (GetPcsType())
    {
    case PTC_FLOW:
    case GROUNDWATER_FLOW:
    case LIQUID_FLOW:
    case TWO_PHASE_FLOW:
        return;
    case PS_GLOBAL:
        UpdatePSGlobalSecondaryVariables();
        return;
    case RICHARDS_FLOW:
        UpdateSaturationSecondaryVariables(copy != 0);
        return;
    default:
        if (type_code == 1212)
            UpdateSaturationSecondaryVariables(copy != 0);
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

void CNQProcess::ComputeNodeVelocities()
{
    ExitNotBuilt("CNQProcess::ComputeNodeVelocities", "compute the node velocities of " + TypeName());
}

void CNQProcess::CalcELEVelocities()
{
    ExitNotBuilt("CNQProcess::CalcELEVelocities", "compute the element velocities of " + TypeName());
}

// The saturation functions of the media at the integration points are not
// part of this build yet.
void CNQProcess::UpdateSaturationSecondaryVariables(bool)
{
    ExitNotBuilt("CNQProcess::UpdateSaturationSecondaryVariables",
                 "compute the saturations of " + TypeName());
}

void CNQProcess::ComputeTotalSaturation(int, bool)
{
    ExitNotBuilt("CNQProcess::ComputeTotalSaturation",
                 "compute the saturations of " + TypeName() + " ($SATURATION_SWITCH)");
}

void CNQProcess::UpdatePSGlobalSecondaryVariables()
{
    ExitNotBuilt("CNQProcess::UpdatePSGlobalSecondaryVariables",
                 "compute the secondary variables of PS_GLOBAL");
}

double CNQProcess::GetCapillaryPressureOnNodeByNeighobringElementPatches(long, int kind,
                                                                         double) const
{
    switch (kind)
    {
    case 0:
    case 1:
        return 0.0;
    case 2:
        ExitNotBuilt("GetCapillaryPressureOnNodeByNeighobringElementPatches",
                     "compute capillary pressures from the media");
    default:
        std::cout << "Please define the option for various means!" << std::endl
                  << "The code stops at GetCapillaryPressureOnNodeByNeighobringElementPatches "
                     "function!"
                  << std::endl;
        ExitFatal();
    }
}

double FlowNodeValueForTransport(long element, int code, const std::string& name, int offset)
{
    const CNQProcess* p = nullptr;  // its mesh holds the element
    const CNQProcess* q = nullptr;  // the values come from it
    switch (code)
    {
    case 12:
    {
        p = FindProcessByType(TWO_PHASE_FLOW);
        if (!p)
            return 1.0;
        // The partner phase stands next to the process in the list.
        const long partner = p->process_number + (p->list_position == 0 ? 1 : -1);
        if (partner < 0 || partner >= static_cast<long>(process_list.size()))
            return 1.0;
        q = process_list[static_cast<std::size_t>(partner)].get();
        break;
    }
    case 22:
        p = q = FindProcessByType(RICHARDS_FLOW);
        break;
    case 1212:
        p = q = FindProcessByType(MULTI_PHASE_FLOW);
        break;
    default:
        return 1.0;
    }
    if (!p || !q || !p->mesh || element < 0 ||
        element >= static_cast<long>(p->mesh->element_list.size()))
        return 1.0;
    const int column = q->NodeValueColumn(name, "FlowNodeValueForTransport") + offset;
    const Mesh_Group::CElem& e = *p->mesh->element_list[static_cast<std::size_t>(element)];
    const int corners = e.corner_node_count;
    if (corners <= 0)
        return 1.0;
    double sum = 0.0;
    for (int i = 0; i < corners; ++i)
        sum += q->FetchNodeValue(e.node_indices[static_cast<std::size_t>(i)], column);
    return sum / corners;
}
