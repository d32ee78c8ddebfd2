// Secondary node values of a process: the permeability and porosity columns
// that output requests ask for, and the values derived after a solution.
#include <algorithm>
#include <iostream>
#include <vector>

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
    // The test is for a substring, so a request name that merely contains the text counts as well.
    // The first hit ends the search, and an empty request list gives false.
    for (const auto& request : output_requests)
        for (const std::string& name : request->nod_value_names)
            if (name.find(text) != std::string::npos)
                return true;
    return false;
}
}  // namespace

// The output requests are turned into a mode, and the mode into registered columns: 1 is
// permeability alone, 3 porosity alone, 2 both. ComputeNodePermeabilityPorosity reads the same
// mode to decide which columns to fill, so the meaning of the numbers has to stay the same in both
// methods.
void CNQProcess::AddHeterogeneousMediumVariables()
{
    if (OutputAsksFor("PERMEABILITY_X1"))
        heterogeneous_output_mode = 1;
    // This test relies on the permeability test having run first. From a mode of 0 or below, a
    // request for both goes to 1 and then to 2, while porosity alone goes straight to 3. With
    // neither requested the mode keeps its value and no column is added.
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

// Dispatches by process type. The copy flag reaches the saturation update alone; the PS_GLOBAL
// update takes no such argument.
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
        // Multi-phase flow is recognised by its type code rather than by the process type, so the
        // test sits in the default branch. Other types that arrive here are left unchanged.
        if (type_code == TYPE_CODE_MULTI_PHASE_FLOW)
            UpdateSaturationSecondaryVariables(copy != 0);
        return;
    }
}

// Works in two passes: the requested columns are set to 0 on the corner nodes, then each marked
// element is loaded into fem and evaluated. Clearing has to come first so that no values of an
// earlier call are left in the columns when the elements are evaluated.
void CNQProcess::ComputeNodePermeabilityPorosity()
{
    // A negative mode means that nothing was requested. The return comes before the mesh check, so
    // a process without such output needs no element object here.
    if (!ProcessTypeIsFlow(GetPcsType()) || heterogeneous_output_mode < 0)
        return;
    if (!mesh || !fem)
        ExitWithError("Error in CNQProcess::ComputeNodePermeabilityPorosity: " + TypeName() +
                      " has no element object");
    const char* caller = "CNQProcess::ComputeNodePermeabilityPorosity";
    // Integer division takes the leading digit of the code as the number of components: 32 gives 3
    // and 21 gives 2. The cap at 3 keeps the index into the name arrays within bounds.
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
    // The index is a member and keeps this value after the method returns. Code that depends on a
    // particular continuum has to set it again before its own element loop.
    continuum_index = medium_continua.size() == 2 ? 1 : 0;
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        fem->LoadElementGeometry(*element, false);
        fem->CalcNodalPermeabilityPorosity();
    }
}

// Clears the velocity columns and then lets every marked element add to them. The clearing is
// essential because the elements accumulate: without it, each call would add to the result of the
// one before.
void CNQProcess::ComputeNodeVelocities()
{
    // The object is named so that it lives until the method returns; an unnamed temporary would be
    // destroyed at the end of this statement.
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
    // The second set of columns is looked up and cleared just for these two type codes, so other
    // processes need not have registered it.
    if (type_code == TYPE_CODE_MULTI_PHASE_FLOW || type_code == TYPE_CODE_PS_GLOBAL)
        clear(second);
    // Each element adds its extrapolated share, divided by the elements at
    // the node: every node ends with the mean over its elements.
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        fem->LoadElementGeometry(*element, false);
        fem->ExtrapolateGPVelocitiesToNodes(*this, 0, dim);
    }
}

// Copies one velocity per element from the Gauss-point store into the element value table. The
// store is read by element position, so its records must stand in the order of the mesh's element
// list.
void CNQProcess::CalcELEVelocities()
{
    RunPhaseScope phase(RunPhase::Secondary);
    // The return precedes the column lookup, so this process type may lack the velocity columns.
    if (GetPcsType() == RANDOM_WALK)
        return;
    const int columns[3] = {FindElementValueIndex("VELOCITY1_X"), FindElementValueIndex("VELOCITY1_Y"),
                            FindElementValueIndex("VELOCITY1_Z")};
    // All three columns are required whatever the dimension of the mesh, because the loop below
    // writes three components for each element.
    if (columns[0] < 0 || columns[1] < 0 || columns[2] < 0 || !mesh)
        ExitWithError("Fatal error in CNQProcess::CalcELEVelocities - abort");
    const long elements = static_cast<long>(mesh->element_list.size());
    // The size is checked once, before anything is written, which keeps the unchecked indexing in
    // the loop within bounds. A store longer than the element list is accepted.
    if (static_cast<long>(gp_velocity_store.size()) < elements)
        ExitWithError("Error in CNQProcess::CalcELEVelocities: " + TypeName() + " has " +
                      std::to_string(elements) + " elements but only " +
                      std::to_string(gp_velocity_store.size()) + " Gauss-point velocity records");
    // The velocity of Gauss point 0 (not the mean) into both levels.
    double v[3] = {0.0, 0.0, 0.0};
    for (long e = 0; e < elements; ++e)
    {
        const ElementGPVelocity record = gp_velocity_store[static_cast<std::size_t>(e)];
        record.GetGPVelocity(0, v);
        for (int k = 0; k < 3; ++k)
        {
            StoreElementValue(e, columns[k], v[k]);
            StoreElementValue(e, columns[k] + 1, v[k]);
        }
    }
}

// Runs in a fixed order: pressures are derived and the saturation columns zeroed, the elements
// then fill those columns, and at the end the result may be copied to the level before. Primary
// values are read and saturations written at the second of their two columns, hence the + 1.
void CNQProcess::UpdateSaturationSecondaryVariables(bool copy)
{
    if (!mesh || !fem)
        ExitWithError("Error in CNQProcess::UpdateSaturationSecondaryVariables: " + TypeName() +
                      " has no element object");
    const char* caller = "CNQProcess::UpdateSaturationSecondaryVariables";
    // The saturation of each continuum and the pressure it comes from:
    // PRESSURE1 itself is the capillary pressure of MULTI_PHASE_FLOW, else
    // PRESSURE_CAP holds the negative pressure.
    const bool multiphase = type_code == TYPE_CODE_MULTI_PHASE_FLOW;
    std::vector<const char*> saturations = {"SATURATION1"};
    std::vector<const char*> pressures = {multiphase ? "PRESSURE1" : "PRESSURE_CAP1"};
    if (medium_continua.size() == 2)
    {
        saturations.push_back("SATURATION2");
        pressures.push_back("PRESSURE_CAP2");
    }
    const long corners = mesh->corner_node_count;
    for (std::size_t k = 0; k < saturations.size(); ++k)
    {
        const int s = NodeValueColumn(saturations[k], caller) + 1;
        const int p = NodeValueColumn(primary_names.at(k), caller) + 1;
        if (multiphase)
        {
            // the liquid pressure p_g - p_c
            const int w = NodeValueColumn("PRESSURE_W", caller);
            for (long i = 0; i < corners; ++i)
                StoreNodeValue(i, w, FetchNodeValue(i, p + 2) - FetchNodeValue(i, p));
        }
        else
        {
            const int c = NodeValueColumn(pressures[k], caller);
            // The sign is turned: a primary pressure of -9810 is stored as a capillary pressure of
            // 9810.
            for (long i = 0; i < corners; ++i)
                StoreNodeValue(i, c, -FetchNodeValue(i, p));
        }
        // The saturation column collects the elements' shares.
        for (long i = 0; i < corners; ++i)
            StoreNodeValue(i, s, 0.0);
    }
    for (std::size_t k = 0; k < saturations.size(); ++k)
    {
        // The element calculation takes no continuum argument, so the member is set before each
        // sweep. After the method it still holds the index of the last continuum.
        continuum_index = static_cast<int>(k);
        for (const auto& element : mesh->element_list)
        {
            if (!element->mark)
                continue;
            // The flag is cleared before the geometry is loaded, and it stays cleared on the
            // element afterwards.
            element->quadratic = false;
            fem->LoadElementGeometry(*element, false);
            fem->CalcTwoPhaseSecondaryValues();
        }
    }
    // The copy has to wait until the element sweeps are finished, since until then the columns
    // hold partial sums.
    if (copy)
        for (const char* name : saturations)
        {
            const int s = NodeValueColumn(name, caller) + 1;
            for (long i = 0; i < corners; ++i)
                StoreNodeValue(i, s - 1, FetchNodeValue(i, s));
        }
}

// Evaluates the saturations directly at the nodes from the media of the adjoining elements,
// without fem. The level is added to the pressure and saturation columns, while the capillary
// pressure goes to the same column for either level.
void CNQProcess::ComputeTotalSaturation(int level, bool copy)
{
    if (!mesh)
        ExitWithError("Error in CNQProcess::ComputeTotalSaturation: " + TypeName() +
                      " has no mesh");
    const char* caller = "CNQProcess::ComputeTotalSaturation";
    // An empty list of continua counts as a single continuum.
    const std::size_t continua = medium_continua.empty() ? 1 : medium_continua.size();
    if (continua > 2)
        ExitWithError("Error in CNQProcess::ComputeTotalSaturation: " + TypeName() + " has " +
                      std::to_string(continua) + " continua; one or two are known");
    // The column of the secondary entry at a table position: the primary
    // variables' two levels come first.
    const auto secondary_column = [&](std::size_t position)
    {
        return static_cast<int>(2 * primary_names.size() + position);
    };
    // Each continuum's saturation from its own pressure; with two continua
    // both of them, whichever continuum was assembled last.
    for (std::size_t k = 0; k < continua; ++k)
    {
        const int p = NodeValueColumn(primary_names.at(k), caller) + level;
        // The position assumes that the saturations are the first secondary entries, two levels
        // each, continuum by continuum. With two primary variables and two continua, k = 1 at
        // level 1 gives position 3 and column 2 * 2 + 3 = 7.
        const int s = secondary_column(k * continua + static_cast<std::size_t>(level));
        const int c = NodeValueColumn(k == 0 ? "PRESSURE_CAP1" : "PRESSURE_CAP2", caller);
        for (long i = 0; i < mesh->corner_node_count; ++i)
        {
            const double pc = -FetchNodeValue(i, p);
            // The old saturation must be saved before the new one overwrites column s below. At
            // level 0 the copy flag has no effect.
            if (copy && level == 1)
                StoreNodeValue(i, s - 1, FetchNodeValue(i, s));
            StoreNodeValue(i, c, pc);
            // The element volume-weighted saturation of the liquid (phase 0)
            // at the node's capillary pressure, in the medium of the
            // continuum; a node without elements keeps its value.
            double sum = 0.0, volume = 0.0;
            const Mesh_Group::CNode& node = *mesh->node_list[static_cast<std::size_t>(i)];
            for (long e : node.connected_elements)
            {
                const Mesh_Group::CElem& element = *mesh->element_list[static_cast<std::size_t>(e)];
                const long group = element.material_group;
                // With two continua each material group owns two consecutive media: group 3 uses
                // medium 6 for k = 0 and medium 7 for k = 1.
                CMediumProperties* medium =
                    MediumOfGroup(continua == 2 ? 2 * group + static_cast<long>(k) : group);
                if (!medium)
                    ExitWithError("Error in CNQProcess::ComputeTotalSaturation: element " +
                                  std::to_string(e) + " has material group " +
                                  std::to_string(group) + ", which has no medium" +
                                  (continua == 2 ? " of continuum " + std::to_string(k) : ""));
                // Saturations of 0.8 in a volume of 1 and 0.4 in a volume of 3 give (0.8 + 1.2) /
                // 4 = 0.5.
                sum += medium->SaturationCapillaryPressureFunction(pc, 0) * element.volume;
                volume += element.volume;
            }
            if (volume > 0.0)
                StoreNodeValue(i, s, sum / volume);
        }
    }
    // A single continuum returns before TOTAL_SATURATION is looked up, so it does not need that
    // column.
    if (continua < 2)
        return;
    // The total saturation: the continua's saturations by their fractions.
    const int t = NodeValueColumn("TOTAL_SATURATION", caller) + level;
    for (long i = 0; i < mesh->corner_node_count; ++i)
    {
        // Fractions 0.9 and 0.1 with saturations 0.5 and 1.0 give 0.55. The fractions are not
        // normalised here, so they must add up to 1 for the total to be a mean.
        double total = 0.0;
        for (std::size_t j = 0; j < continua; ++j)
            total += medium_continua[j] *
                     FetchNodeValue(i, secondary_column(j * continua + static_cast<std::size_t>(level)));
        StoreNodeValue(i, t, total);
    }
}

// Derives three columns from the two primary unknowns: SATURATION1 as 1 - S2, PRESSURE_CAP from
// that saturation, and PRESSURE2 as PRESSURE1 plus the capillary pressure. The unknowns are read
// at their second level; the results go to the first column of each name.
void CNQProcess::UpdatePSGlobalSecondaryVariables()
{
    if (!mesh)
        ExitWithError("Error in CNQProcess::UpdatePSGlobalSecondaryVariables: " + TypeName() +
                      " has no mesh");
    if (medium_properties.empty())
        ExitWithError("Error in CNQProcess::UpdatePSGlobalSecondaryVariables: " + TypeName() +
                      " needs a medium; the medium file gives none");
    const char* caller = "CNQProcess::UpdatePSGlobalSecondaryVariables";
    const int p1 = NodeValueColumn("PRESSURE1", caller) + 1;
    const int s2 = NodeValueColumn("SATURATION2", caller) + 1;
    const int s1 = NodeValueColumn("SATURATION1", caller);
    const int cap = NodeValueColumn("PRESSURE_CAP", caller);
    const int p2 = NodeValueColumn("PRESSURE2", caller);
    // This flag governs two steps that belong together: switching the node's media to evaluation
    // mode 2, and taking their mean below. The mode must be set before the capillary pressure is
    // evaluated, and it is not reset afterwards.
    const bool media = medium_properties.size() >= 2;
    for (long i = 0; i < mesh->corner_node_count; ++i)
    {
        const double p = FetchNodeValue(i, p1);
        const double S1 = 1.0 - FetchNodeValue(i, s2);
        // Several media: the element means of the media at the node.
        if (media)
            for (long e : mesh->node_list[static_cast<std::size_t>(i)]->connected_elements)
                if (CMediumProperties* m = MediumOfGroup(
                        mesh->element_list[static_cast<std::size_t>(e)]->material_group))
                    m->evaluation_mode = 2;
        StoreNodeValue(i, s1, S1);
        // p_c of the wetting saturation: the harmonic mean of the media at
        // the node, or of the one medium
        const double pc =
            media ? GetCapillaryPressureOnNodeByNeighobringElementPatches(i, 2, S1)
                  : medium_properties.front()->CapillaryPressureFunction(i, nullptr, 1.0, 0, S1);
        StoreNodeValue(i, cap, pc);
        StoreNodeValue(i, p2, p + pc);
    }
}

// The kind selects the mean: 2 is the harmonic mean over the adjoining elements, 0 and 1 return 0,
// and any other value ends the run.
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
        // Elements count equally, whatever their volume. Capillary pressures of 2000 and 6000 give
        // 2 / (1/2000 + 1/6000) = 3000, below the arithmetic mean of 4000.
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
            // The early return also keeps the reciprocal on the next line from dividing by zero.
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

// Averages a node value over the corner nodes of one element. Where the code is not handled, or
// the process, mesh, element or corners are not there, the result is 1.0, so a caller cannot tell
// this fallback from a computed mean of 1.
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
        // The partner index is process_number + 1 when list_position is 0 and process_number - 1
        // otherwise: number 4 leads to 5 or 3. An index outside the list gives the fallback.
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
    // The element index is checked against the mesh of p, because that is the mesh the element is
    // taken from below.
    if (!p || !q || !p->mesh || element < 0 ||
        element >= static_cast<long>(p->mesh->element_list.size()))
        return 1.0;
    // The offset is added to the first column of the name, so 1 selects the second level of a
    // variable that has two.
    const int column = q->NodeValueColumn(name, "FlowNodeValueForTransport") + offset;
    const Mesh_Group::CElem& e = *p->mesh->element_list[static_cast<std::size_t>(element)];
    const int corners = e.corner_node_count;
    if (corners <= 0)
        return 1.0;
    double sum = 0.0;
    // Node indices come from the mesh of p but are used to read values of q, so in two-phase flow
    // both processes must number their nodes alike.
    for (int i = 0; i < corners; ++i)
        sum += q->FetchNodeValue(e.node_indices[static_cast<std::size_t>(i)], column);
    // The mean is unweighted: corner values 0.2, 0.4, 0.6 and 0.8 give 0.5.
    return sum / corners;
}
