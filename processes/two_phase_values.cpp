// The secondary values of a TWO_PHASE_FLOW pair and of NAPL dissolution.
//
// The pair: phase 0 (list position 0) solves PRESSURE1, phase 1 the
// nonwetting saturation SATURATION2; the partner of phase 0 is the process
// after it in process_list, that of phase 1 the one before. Old column =
// the column GetNodeValueIndex gives, new column = the one after it.
#include "processes/two_phase_values.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "conditions/boundary_condition_group.h"
#include "control/base/messages.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

namespace
{
// The pair partner, checked to be a TWO_PHASE_FLOW process; null for a
// process of neither phase.
CNQProcess* Partner(const CNQProcess& process, const char* caller)
{
    const int phase = process.list_position;
    if (phase != 0 && phase != 1)
        return nullptr;
    const long k = process.process_number + (phase == 0 ? 1 : -1);
    if (k < 0 || k >= static_cast<long>(process_list.size()) ||
        process_list[static_cast<std::size_t>(k)]->GetPcsType() != TWO_PHASE_FLOW)
        ExitWithError(std::string("Error in ") + caller + ": the TWO_PHASE_FLOW process of phase " +
                      std::to_string(phase) + " has no TWO_PHASE_FLOW partner at position " +
                      std::to_string(k) + " of the process list");
    return process_list[static_cast<std::size_t>(k)].get();
}

CMediumProperties& MediumOf(long group, const char* caller)
{
    if (group < 0 || group >= static_cast<long>(medium_properties.size()))
        ExitWithError(std::string("Error in ") + caller + ": there is no medium for material group " +
                      std::to_string(group));
    return *medium_properties[static_cast<std::size_t>(group)];
}

// s held in [p1, 1 - p0], the bounds of the nonwetting saturation from the
// residual saturations of the medium.
double Bounded(double s, const CMediumProperties& medium)
{
    return std::min(std::max(s, medium.residual_saturation[1]), 1.0 - medium.residual_saturation[0]);
}

// S(i, s): with two or more media the harmonic mean over the node's elements
// of s bounded by each element's medium (switched to evaluation mode 2); a
// node without elements, and a model of one medium, take medium 0.
double NodeSaturation(const CNQProcess& process, long i, double s)
{
    const char* caller = "UpdateTwoPhaseSecondaryVariables";
    const std::vector<long>& elements =
        process.mesh->node_list[static_cast<std::size_t>(i)]->connected_elements;
    if (medium_properties.size() < 2 || elements.empty())
        return Bounded(s, MediumOf(0, caller));
    double sum = 0.0;
    for (long e : elements)
    {
        CMediumProperties& medium =
            MediumOf(process.mesh->element_list[static_cast<std::size_t>(e)]->material_group, caller);
        medium.evaluation_mode = 2;
        sum += 1.0 / Bounded(s, medium);
    }
    return static_cast<double>(elements.size()) / sum;
}

// Pc(i, w) for the wetting saturation w: the harmonic mean over the node's
// elements with two or more media, else the capillary pressure of medium 0.
double NodeCapillaryPressure(const CNQProcess& process, long i, double w)
{
    if (medium_properties.size() >= 2)
        return process.GetCapillaryPressureOnNodeByNeighobringElementPatches(i, 2, w);
    return MediumOf(0, "UpdateTwoPhaseSecondaryVariables")
        .CapillaryPressureFunction(i, nullptr, 1.0, 0, w);
}

// A NAPL component: its MASS_TRANSPORT process (first primary variable: the
// concentration), molar weight M and molar density rho.
struct NaplComponent
{
    const CNQProcess* process;
    int concentration;  // old column
    double molar_weight;
    double molar_density;
};

// The MASS_TRANSPORT processes whose component has transport phase 3, in
// process-list order; a NAPL component needs its molar weight and density.
std::vector<NaplComponent> NaplComponents(const char* caller)
{
    std::vector<NaplComponent> components;
    for (const auto& process : process_list)
    {
        if (process->GetPcsType() != MASS_TRANSPORT)
            continue;
        const CompProperties* component = ComponentOfIndex(process->component_index);
        if (!component || component->transport_phase != 3)
            continue;
        if (!component->molar_weight.given || !component->molar_density.given)
            ExitWithError(std::string("Error in ") + caller + ": the NAPL component " +
                          component->name + " needs $MOLAR_WEIGHT and $MOLAR_DENSITY");
        if (process->primary_names.empty())
            ExitWithError(std::string("Error in ") + caller + ": the MASS_TRANSPORT process of " +
                          component->name + " has no concentration");
        components.push_back({process.get(),
                              process->NodeValueColumn(process->primary_names.front(), caller),
                              component->molar_weight.value, component->molar_density.value});
    }
    return components;
}

// The process of the pair that holds the saturation (phase 1).
CNQProcess& SaturationProcess(CNQProcess& process, const char* caller)
{
    if (process.list_position == 0)
        if (CNQProcess* partner = Partner(process, caller))
            return *partner;
    return process;
}

int FluidPhase(const CNQProcess& process, const char* caller)
{
    const int phase = process.list_position;
    if (phase < 0 || phase >= static_cast<int>(fluid_properties.size()))
        ExitWithError(std::string("Error in ") + caller + ": there is no fluid of phase " +
                      std::to_string(phase) + " for " + process.TypeName());
    return phase;
}

// M c summed (A) and c / rho summed (V) over the NAPL components at node j,
// from the new or the old level; concentrations below 1e-19 count as 0.
void NaplMass(const std::vector<NaplComponent>& components, long j, bool new_level, double& A,
              double& V)
{
    A = V = 0.0;
    for (const NaplComponent& c : components)
    {
        double value = c.process->FetchNodeValue(j, c.concentration + (new_level ? 1 : 0));
        if (std::abs(value) < 1e-19)
            value = 0.0;
        A += c.molar_weight * value;
        V += value / c.molar_density;
    }
}
}  // namespace

void CNQProcess::CopySourceTermValuesToNodes()
{
    const int column = NodeValueColumn(primary_names.empty() ? std::string() : primary_names.front(),
                                       "CNQProcess::CopySourceTermValuesToNodes");
    for (const std::unique_ptr<CNodalBoundaryValue>& record : bc_nodes)
    {
        StoreNodeValue(record->msh_node_number, column, record->node_value);
        StoreNodeValue(record->msh_node_number, column + 1, record->node_value);
    }
}

void UpdateTwoPhaseSecondaryVariables(CNQProcess& P, bool napl_dissolution)
{
    const char* caller = "UpdateTwoPhaseSecondaryVariables";
    P.CopySourceTermValuesToNodes();
    CNQProcess* Q = Partner(P, caller);
    if (!P.mesh)
        ExitWithError(std::string("Error in ") + caller + ": " + P.TypeName() + " has no mesh");
    const int phase = P.list_position;
    const long nodes = static_cast<long>(P.mesh->node_list.size());
    if (phase == 0 && Q)
    {
        // pc = Pc(1 - S(s)) and p2 = p1 + pc from the partner's saturation.
        const int p1 = P.NodeValueColumn("PRESSURE1", caller) + 1;
        const int s2 = Q->NodeValueColumn("SATURATION2", caller) + 1;
        const int cap = P.NodeValueColumn("PRESSURE_CAP", caller);
        const int p2 = P.NodeValueColumn("PRESSURE2", caller);
        for (long i = 0; i < nodes; ++i)
        {
            const double S = NodeSaturation(P, i, Q->FetchNodeValue(i, s2));
            const double pc = NodeCapillaryPressure(P, i, 1.0 - S);
            const double pressure = P.FetchNodeValue(i, p1);
            P.StoreNodeValue(i, cap, pc);
            P.StoreNodeValue(i, p2, pc + pressure);
            P.StoreNodeValue(i, p2 + 1, pc + pressure);
        }
        std::cout << "Pressure2 from the known Pressure1 is updated for Process 0" << std::endl;
    }
    else if (phase == 1 && Q)
    {
        // S = S(s), the wetting saturation 1 - S, the partner's pc.
        const int s2 = P.NodeValueColumn("SATURATION2", caller) + 1;
        const int s1 = P.NodeValueColumn("SATURATION1", caller);
        const int cap = Q->NodeValueColumn("PRESSURE_CAP", caller);
        for (long i = 0; i < nodes; ++i)
        {
            const double S = NodeSaturation(P, i, P.FetchNodeValue(i, s2));
            const double pc = NodeCapillaryPressure(P, i, 1.0 - S);
            P.StoreNodeValue(i, s2, S);
            P.StoreNodeValue(i, s1, 1.0 - S);
            P.StoreNodeValue(i, s1 + 1, 1.0 - S);
            Q->StoreNodeValue(i, cap, pc);
        }
        std::cout << "Saturation1 from the known Saturation2 is updated for Process 1" << std::endl;
    }
    // The phase's density and viscosity, each evaluated at its node.
    const int fluid = FluidPhase(P, caller);
    const std::string suffix = std::to_string(fluid + 1);
    const int density = P.NodeValueColumn("DENSITY" + suffix, caller);
    const int viscosity = P.NodeValueColumn("VISCOSITY" + suffix, caller);
    for (long i = 0; i < nodes; ++i)
    {
        P.StoreNodeValue(i, density, napl_dissolution && fluid == 1
                                         ? ComputeNAPLDensity(P, i)
                                         : MFPGetNodeValue(i, "DENSITY", fluid));
        P.StoreNodeValue(i, viscosity, MFPGetNodeValue(i, "VISCOSITY", fluid));
    }
}

void CalcNewNAPLSat(CNQProcess& process)
{
    const char* caller = "CalcNewNAPLSat";
    CNQProcess& T = SaturationProcess(process, caller);
    const int fluid = FluidPhase(T, caller);
    const std::vector<NaplComponent> components = NaplComponents(caller);
    if (all_meshes.empty())
        return;
    const int s2 = T.NodeValueColumn("SATURATION2", caller);
    const int s1 = T.NodeValueColumn("SATURATION1", caller);
    const int density = T.NodeValueColumn("DENSITY2", caller);
    const long nodes = static_cast<long>(all_meshes.front()->node_list.size());
    for (long j = 0; j < nodes; ++j)
    {
        // The NAPL mass before the step (O) and after it (N = A).
        double O = 0.0, V = 0.0;
        NaplMass(components, j, false, O, V);
        O = O > 0.0 ? O : 0.0;
        double A = 0.0;
        NaplMass(components, j, true, A, V);
        const double N = A > 0.0 ? A : 0.0;
        // The saturation follows the mass: S2 (1 + (1 - O / N)).
        double S = T.FetchNodeValue(j, s2);
        if (S * N * O > 0.0)
            S += S * (1.0 - O / N);
        if (S < 0.0)
            std::cout << " Warning in fct CalcNewNAPLSat: NAPL-Sat: " << S << std::endl;
        S = std::min(std::max(S, 0.0), 1.0);
        T.StoreNodeValue(j, s2 + 1, S);
        T.StoreNodeValue(j, s1 + 1, 1.0 - S);
        T.StoreNodeValue(j, density, A * V > 0.0 ? A / V : MFPGetNodeValue(j, "DENSITY", fluid));
    }
}

double ComputeNAPLDensity(CNQProcess& process, long node)
{
    const char* caller = "ComputeNAPLDensity";
    const CNQProcess& T = SaturationProcess(process, caller);
    const int fluid = FluidPhase(T, caller);
    double A = 0.0, V = 0.0;
    NaplMass(NaplComponents(caller), node, false, A, V);
    return A * V > 0.0 ? A / V : MFPGetNodeValue(node, "DENSITY", fluid);
}
