// Secondary node values of a process: the permeability and porosity columns
// that output requests ask for, and the values derived after a solution.
#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "control/base/run_phases.h"
#include "fem/element_gp_velocity.h"
#include "fem/scalar_element.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "mesh/node.h"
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
        if (type_code == TYPE_CODE_MULTI_PHASE_FLOW)
            UpdateSaturationSecondaryVariables(copy != 0);
        return;
    }
}

void CNQProcess::ComputeNodePermeabilityPorosity()
{
    if (!ProcessTypeIsFlow(GetPcsType()) || heterogeneous_output_mode < 0)
        return;
    if (!mesh || !fem)
        ExitWithError("Error in CNQProcess::ComputeNodePermeabilityPorosity: " + TypeName() +
                      " has no element object");
    const char* caller = "CNQProcess::ComputeNodePermeabilityPorosity";
    const int dim = std::min(mesh->coordinate_code / 10, 3);
    auto clear = [&](const char* name) {
        const int column = NodeValueColumn(name, caller);
        for (long k = 0; k < mesh->corner_node_count; ++k)
            StoreNodeValue(k, column, 0.0);
    };
    if (heterogeneous_output_mode == 1 || heterogeneous_output_mode == 2)
    {
        const char* names[3] = {"PERMEABILITY_X1", "PERMEABILITY_Y1", "PERMEABILITY_Z1"};
        for (int c = 0; c < dim; ++c)
            clear(names[c]);
    }
    if (heterogeneous_output_mode > 1)
        clear("POROSITY");
    continuum_index = medium_continua.size() == 2 ? 1 : 0;
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        fem->LoadElementGeometry(*element, false);
        fem->CalcNodalPermeabilityPorosity();
    }
}

void CNQProcess::ComputeNodeVelocities()
{
    RunPhaseScope phase(RunPhase::Secondary);
    if (!mesh || !fem)
        ExitWithError("Error in CNQProcess::ComputeNodeVelocities: " + TypeName() +
                      " has no element object");
    const int dim = std::min(mesh->coordinate_code / 10, 3);
    const char* caller = "CNQProcess::ComputeNodeVelocities";
    // The first dim velocity columns start at 0 on every corner node.
    const auto clear = [&](const char* const (&names)[3]) {
        for (int c = 0; c < dim; ++c)
        {
            const int column = NodeValueColumn(names[c], caller);
            for (long k = 0; k < mesh->corner_node_count; ++k)
                StoreNodeValue(k, column, 0.0);
        }
    };
    static const char* const first[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
    static const char* const second[3] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
    clear(first);
    if (type_code == TYPE_CODE_MULTI_PHASE_FLOW || type_code == TYPE_CODE_PS_GLOBAL)
        clear(second);
    // Each element adds its extrapolated share, divided by the elements at
    // the node: every node ends with the mean over its elements.
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        fem->LoadElementGeometry(*element, false);
        for (int c = 0; c < dim; ++c)
            fem->ExtrapolateGPVelocitiesToNodes(*this, c);
    }
}

void CNQProcess::CalcELEVelocities()
{
    RunPhaseScope phase(RunPhase::Secondary);
    if (GetPcsType() == RANDOM_WALK)
        return;
    const int columns[3] = {FindElementValueIndex("VELOCITY1_X"), FindElementValueIndex("VELOCITY1_Y"),
                            FindElementValueIndex("VELOCITY1_Z")};
    if (columns[0] < 0 || columns[1] < 0 || columns[2] < 0 || !mesh)
        ExitWithError("Fatal error in CNQProcess::CalcELEVelocities - abort");
    const long elements = static_cast<long>(mesh->element_list.size());
    if (static_cast<long>(gp_velocity_store.size()) < elements)
        ExitWithError("Error in CNQProcess::CalcELEVelocities: " + TypeName() + " has " +
                      std::to_string(elements) + " elements but only " +
                      std::to_string(gp_velocity_store.size()) + " Gauss-point velocity records");
    // The velocity of Gauss point 0 (not the mean) into both levels.
    double v[3] = {0.0, 0.0, 0.0};
    for (long e = 0; e < elements; ++e)
    {
        const ElementGPVelocity& record = *gp_velocity_store[static_cast<std::size_t>(e)];
        record.GetGPVelocity(0, v);
        for (int k = 0; k < 3; ++k)
        {
            StoreElementValue(e, columns[k], v[k]);
            StoreElementValue(e, columns[k] + 1, v[k]);
        }
    }
}

void CNQProcess::UpdateSaturationSecondaryVariables(bool copy)
{
    if (type_code == TYPE_CODE_MULTI_PHASE_FLOW || medium_continua.size() == 2)
        ExitNotBuilt("CNQProcess::UpdateSaturationSecondaryVariables",
                     "compute the saturations of " + TypeName() +
                         (type_code == TYPE_CODE_MULTI_PHASE_FLOW ? std::string()
                                                                  : " with two continua"));
    if (!mesh || !fem)
        ExitWithError("Error in CNQProcess::UpdateSaturationSecondaryVariables: " + TypeName() +
                      " has no element object");
    const char* caller = "CNQProcess::UpdateSaturationSecondaryVariables";
    const int s = NodeValueColumn("SATURATION1", caller) + 1;
    const int p = NodeValueColumn("PRESSURE1", caller) + 1;
    const int c = NodeValueColumn("PRESSURE_CAP1", caller);
    // The capillary pressure is the negative pressure; the saturation
    // column collects the elements' shares.
    for (long k = 0; k < mesh->corner_node_count; ++k)
    {
        StoreNodeValue(k, c, -FetchNodeValue(k, p));
        StoreNodeValue(k, s, 0.0);
    }
    continuum_index = 0;
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        fem->LoadElementGeometry(*element, false);
        fem->CalcTwoPhaseSecondaryValues();
    }
    if (copy)
        for (long k = 0; k < mesh->corner_node_count; ++k)
            StoreNodeValue(k, s - 1, FetchNodeValue(k, s));
}

void CNQProcess::ComputeTotalSaturation(int level, bool copy)
{
    if (medium_continua.size() > 1)
        ExitNotBuilt("CNQProcess::ComputeTotalSaturation",
                     "compute the saturations of " + TypeName() + " with two continua");
    if (!mesh)
        ExitWithError("Error in CNQProcess::ComputeTotalSaturation: " + TypeName() +
                      " has no mesh");
    const char* caller = "CNQProcess::ComputeTotalSaturation";
    const int p = NodeValueColumn("PRESSURE1", caller) + level;
    const int s = NodeValueColumn("SATURATION1", caller) + level;
    const int c = NodeValueColumn("PRESSURE_CAP1", caller);
    for (long i = 0; i < mesh->corner_node_count; ++i)
    {
        const double pc = -FetchNodeValue(i, p);
        if (copy && level == 1)
            StoreNodeValue(i, s - 1, FetchNodeValue(i, s));
        StoreNodeValue(i, c, pc);
        // The element volume-weighted saturation of the liquid (phase 0) at
        // the node's capillary pressure; a node without elements keeps its
        // value.
        double sum = 0.0, volume = 0.0;
        const Mesh_Group::CNode& node = *mesh->node_list[static_cast<std::size_t>(i)];
        for (long e : node.connected_elements)
        {
            const Mesh_Group::CElem& element = *mesh->element_list[static_cast<std::size_t>(e)];
            CMediumProperties* medium = MediumOfGroup(element.material_group);
            if (!medium)
                ExitWithError("Error in CNQProcess::ComputeTotalSaturation: element " +
                              std::to_string(e) + " has material group " +
                              std::to_string(element.material_group) + ", which has no medium");
            sum += medium->SaturationCapillaryPressureFunction(pc, 0) * element.volume;
            volume += element.volume;
        }
        if (volume > 0.0)
            StoreNodeValue(i, s, sum / volume);
    }
}

void CNQProcess::UpdatePSGlobalSecondaryVariables()
{
    ExitNotBuilt("CNQProcess::UpdatePSGlobalSecondaryVariables",
                 "compute the secondary variables of PS_GLOBAL");
}

double CNQProcess::GetCapillaryPressureOnNodeByNeighobringElementPatches(long node, int kind,
                                                                         double saturation) const
{
    switch (kind)
    {
    case 0:
    case 1:
        return 0.0;
    case 2:
    {
        // The harmonic mean m / sum(1 / pc_e) over the node's elements; 0
        // where one of them gives 0 (the mean's limit) and without elements.
        const Mesh_Group::CNode* n =
            mesh && node >= 0 && node < static_cast<long>(mesh->node_list.size())
                ? mesh->node_list[static_cast<std::size_t>(node)].get()
                : nullptr;
        if (!n || n->connected_elements.empty())
            return 0.0;
        double inverse_sum = 0.0;
        long count = 0;
        for (long e : n->connected_elements)
        {
            const Mesh_Group::CElem& element = *mesh->element_list[static_cast<std::size_t>(e)];
            CMediumProperties* medium = MediumOfGroup(element.material_group);
            if (!medium)
                ExitWithError("Error in GetCapillaryPressureOnNodeByNeighobringElementPatches: "
                              "element " +
                              std::to_string(e) + " has material group " +
                              std::to_string(element.material_group) + ", which has no medium");
            const double pc = medium->CapillaryPressureFunction(count, nullptr, 1.0, 0, saturation);
            if (pc == 0.0)
                return 0.0;
            inverse_sum += 1.0 / pc;
            ++count;
        }
        return static_cast<double>(count) / inverse_sum;
    }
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
    case TYPE_CODE_TWO_PHASE_FLOW:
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
    case TYPE_CODE_RICHARDS_FLOW:
    case TYPE_CODE_RICHARDS_TWO_CONTINUA:
        // Richards flow with one or two continua
        p = q = FindProcessByType(RICHARDS_FLOW);
        break;
    case TYPE_CODE_MULTI_PHASE_FLOW:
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
