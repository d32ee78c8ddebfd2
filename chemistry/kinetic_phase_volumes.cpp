// Phase volume fractions, densities and the pore velocity at a mesh node,
// as the kinetic rates and the NAPL dissolution use them.
#include <array>
#include <cmath>
#include <iostream>

#include "chemistry/kinetic_reactions.h"
#include "control/base/messages.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace
{
// A node closer to an element's centroid than this share of the element's
// size takes that element's value alone (its inverse-distance weight would
// be infinite).
constexpr double kCentroidShare = 1e-12;

// Ends the run when the list is empty or its first entry is null, so the callers can use the
// reference without a check.
const CFEMesh& FirstMesh(const char* caller)
{
    if (all_meshes.empty() || !all_meshes.front())
        ExitWithError(std::string("Error in ") + caller + ": no mesh");
    return *all_meshes.front();
}

// The largest distance between the element's centroid and a corner node.
double ElementSize(const CFEMesh& mesh, const Mesh_Group::CElem& element)
{
    // Gives the centroid test in NodeMean a length to compare with, so that the test does not
    // depend on the unit or the scale of the mesh.
    double size = 0.0;
    for (long k : element.node_indices)
    {
        const Mesh_Group::CNode& n = *mesh.node_list[static_cast<std::size_t>(k)];
        size = std::max(size, std::hypot(n.x - element.centroid[0], n.y - element.centroid[1],
                                         n.z - element.centroid[2]));
    }
    return size;
}

// The inverse-distance mean over the elements at the node of value(e) (K
// numbers per element): weights 1 / |x_node - x_E| with x_E the element
// centroid; an element whose centroid the node meets gives its value alone.
// Zeros for a node without elements.
template <std::size_t K, typename Value>
std::array<double, K> NodeMean(const CFEMesh& mesh, long node, Value value)
{
    // The zeros are needed both as the start of the sums and as the answer for a node without
    // elements.
    std::array<double, K> sum{};
    double weights = 0.0;
    const Mesh_Group::CNode& n = *mesh.node_list[static_cast<std::size_t>(node)];
    for (long e : n.connected_elements)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[static_cast<std::size_t>(e)];
        const std::array<double, K> v = value(e, element);
        const double d = std::hypot(n.x - element.centroid[0], n.y - element.centroid[1],
                                    n.z - element.centroid[2]);
        // For an element of size 10 the limit is 1e-11. The comparison includes equality, so an
        // element of size zero met at distance zero also returns here instead of dividing by zero.
        // What was summed from earlier elements is dropped.
        if (d <= kCentroidShare * ElementSize(mesh, element))
            return v;
        // Values 0.2 at distance 1 and 0.4 at distance 3 add up to 0.2 + 0.1333 = 0.3333 with
        // weights 1 + 0.3333 = 1.3333, which gives the mean 0.25: the nearer element counts three
        // times as much.
        for (std::size_t k = 0; k < K; ++k)
            sum[k] += v[k] / d;
        weights += 1.0 / d;
    }
    // The weights stay zero only when no element was visited; the test then avoids dividing zero
    // by zero.
    if (weights > 0.0)
        for (double& s : sum)
            s /= weights;
    return sum;
}

// A material group without a medium ends the run, so the callers always get a usable medium.
CMediumProperties& ElementMedium(long e, const Mesh_Group::CElem& element, const char* caller)
{
    CMediumProperties* medium = MediumOfGroup(element.material_group);
    if (!medium)
        ExitWithError(std::string("Error in ") + caller + ": element " + std::to_string(e) +
                      " has the material group " + std::to_string(element.material_group) +
                      ", but " + std::to_string(medium_properties.size()) + " media are given");
    return *medium;
}

// The volume fraction of the solid (vol_mat) or bio-phase of the element by
// the medium's model: 1 the medium's value, 2 the element's value of that
// name; another model gives 0 with a warning.
double ElementVolumeFraction(const CFEMesh& mesh, const CMediumProperties& medium, long e,
                             const Mesh_Group::CElem& element, bool solid)
{
    // The flag selects model, name and value together; the three choices must stay in step, or one
    // phase would be computed with the data of the other.
    const int model = solid ? medium.vol_mat_model : medium.vol_bio_model;
    const char* name = solid ? "VOL_MAT" : "VOL_BIO";
    if (model == 1)
        return solid ? medium.vol_mat : medium.vol_bio;
    if (model == 2)
    {
        // The position of the name among the mesh's value names is also the position of the value
        // in every element, so both lists must keep the same order.
        std::size_t k = 0;
        while (k < mesh.element_value_names.size() && mesh.element_value_names[k] != name)
            ++k;
        if (k == mesh.element_value_names.size())
            ExitWithError("Error in CKinReact::GetPhaseVolumeAtNode: the medium " + medium.name +
                          " of material group " + std::to_string(element.material_group) +
                          " takes $" + name +
                          " from the element values (model 2), but the mesh has no element value " +
                          name);
        // An element may hold fewer values than the mesh has names; without this check the access
        // below would read past its end.
        if (k >= element.MaterialValues().size())
            ExitWithError(std::string("Error in CKinReact::GetPhaseVolumeAtNode: element ") +
                          std::to_string(e) + " has no value " + name);
        return element.MaterialValues()[k];
    }
    std::cout << "Warning! No valid " << name << " model in CKinReact::GetPhaseVolumeAtNode, "
              << (solid ? "vol_mat_model =" : "vol_bio_model =") << model << std::endl;
    // The run goes on, and the zero enters the node mean with the full weight of this element,
    // lowering the result.
    return 0.0;
}

// The water saturation at the node: 1 unless the first flow process is a
// RICHARDS_FLOW or TWO_PHASE_FLOW process (its old-level SATURATION1; for
// the pressure process of a two-phase pair, that of its partner).
double WaterSaturation(long node)
{
    CNQProcess* flow = FindFirstFlowProcess();
    if (!flow)
        return 1.0;
    const ProcessTypeId type = flow->GetPcsType();
    if (type != RICHARDS_FLOW && type != TWO_PHASE_FLOW)
        return 1.0;
    // Only a process at list position 0 is exchanged for the one at position 1; a two-phase
    // process found elsewhere gives its own saturation. With a single process in the list there is
    // no position 1 and the run ends.
    if (type == TWO_PHASE_FLOW && flow->list_position == 0)
    {
        const std::size_t next = static_cast<std::size_t>(flow->list_position) + 1;
        if (next >= process_list.size())
            ExitWithError("Error in CKinReact::GetComponentPhaseVolume: the TWO_PHASE_FLOW process "
                          "of phase 0 has no partner process after it");
        flow = process_list[next].get();
    }
    return flow->FetchNodeValue(
        node, flow->NodeValueColumn("SATURATION1", "CKinReact::GetComponentPhaseVolume"));
}

// Ends the run for an unknown index, so the callers can read the component's phase and name
// without a check.
const CompProperties& Component(int component, const char* caller)
{
    const CompProperties* c = ComponentOfIndex(component);
    if (!c)
        ExitWithError(std::string("Error in ") + caller + ": there is no component " +
                      std::to_string(component));
    return *c;
}
}  // namespace

// Chooses the element value by phase and leaves the averaging to NodeMean: 0 is the porosity, 1
// the solid, 2 the bio-phase and 3 the constant 1. The weight theta matters only for the porosity.
// Water saturation is not included; GetComponentPhaseVolume applies it.
double CKinReact::GetPhaseVolumeAtNode(long node, double theta, int phase)
{
    const CFEMesh& mesh = FirstMesh("CKinReact::GetPhaseVolumeAtNode");
    return NodeMean<1>(mesh, node, [&](long e, const Mesh_Group::CElem& element) {
        std::array<double, 1> v{0.0};
        switch (phase)
        {
            case 0:
                v[0] = ElementMedium(e, element, "CKinReact::GetPhaseVolumeAtNode")
                           .Porosity(e, theta);
                break;
            case 1:
            case 2:
                v[0] = ElementVolumeFraction(
                    mesh, ElementMedium(e, element, "CKinReact::GetPhaseVolumeAtNode"), e,
                    element, phase == 1);
                break;
            case 3:
                // The mean of ones is 1 at a node with elements, but a node without elements still
                // gets 0 from NodeMean.
                v[0] = 1.0;
                break;
            // An unknown phase leaves the value at 0 and the run goes on; the message appears once
            // for each element at the node.
            default:
                std::cout << "Error in CKinReact::GetPhaseVolumeAtNode: no valid phase"
                          << std::endl;
                break;
        }
        return v;
    })[0];
}

// Turns the component's transport phase into a volume fraction. A component without a process, or
// whose process has no numerics, is evaluated with theta 1.
double CKinReact::GetComponentPhaseVolume(int component, long node)
{
    const CompProperties& c = Component(component, "CKinReact::GetComponentPhaseVolume");
    const CNQProcess* process = c.GetPcs();
    const double theta =
        process && process->numerics ? process->numerics->time_theta : 1.0;
    switch (c.transport_phase)
    {
        case 0:
            // Water fills only the saturated share of the pores: porosity 0.3 and saturation 0.5
            // give 0.15. The solid and bio-phase fractions below are not scaled.
            return GetPhaseVolumeAtNode(node, theta, 0) * WaterSaturation(node);
        case 3:
            // Answered without the element loop, so it is 1 even at a node that has no elements.
            return 1.0;
        default:
            return GetPhaseVolumeAtNode(node, theta, c.transport_phase);
    }
}

// The node is unnamed because it has no influence: the density is that of the first fluid or the
// first solid, whatever the material at the node. Any other transport phase gives 0, which a
// caller that divides by the density has to rule out.
double CKinReact::GetComponentDensity(int component, long)
{
    const CompProperties& c = Component(component, "CKinReact::GetComponentDensity");
    if (c.transport_phase == 0)
    {
        if (fluid_properties.empty())
            ExitWithError("Error in CKinReact::GetComponentDensity: component " + c.name +
                          " in water needs the density of a fluid, but no fluid is given");
        return fluid_properties.front()->Density();
    }
    if (c.transport_phase == 1)
    {
        if (solid_properties.empty())
            ExitWithError("Error in CKinReact::GetComponentDensity: component " + c.name +
                          " in the solid phase needs the density of a solid, but no solid is "
                          "given");
        return solid_properties.front()->Density(0.0);
    }
    return 0.0;
}

// Divides the velocity by the porosity in each element, averages the vectors at the node, and
// divides the length of the mean by the water saturation there. A node without elements therefore
// gets 0.
double CKinReact::GetPoreVelocityAtNode(long node)
{
    const char* caller = "CKinReact::GetPoreVelocityAtNode";
    // A two-phase process is preferred even when another flow process comes first in the list.
    CNQProcess* flow = FindProcessByType(TWO_PHASE_FLOW);
    if (!flow)
        flow = FindFirstFlowProcess();
    if (!flow)
        ExitWithError("Error in CKinReact::GetPoreVelocityAtNode: NAPL dissolution needs the pore "
                      "velocity of a flow process, but the model has none");
    int columns[3];
    const char* names[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
    // The columns are resolved once, before the loop over the elements; a negative index means
    // that the process lacks the value, and the run ends before it could be used as a column.
    for (int k = 0; k < 3; ++k)
        if ((columns[k] = flow->FindElementValueIndex(names[k])) < 0)
            ExitWithError("Error in CKinReact::GetPoreVelocityAtNode: NAPL dissolution needs the "
                          "element velocities of " +
                          flow->TypeName() + ", which has no element value " + names[k]);
    const double theta = flow->numerics ? flow->numerics->time_theta : 1.0;
    const CFEMesh& mesh = FirstMesh(caller);
    // The components are averaged before the length is taken, so opposite flows cancel: (1, 0, 0)
    // and (-1, 0, 0) at equal distances give 0, not 1.
    const std::array<double, 3> v =
        NodeMean<3>(mesh, node, [&](long e, const Mesh_Group::CElem& element) {
            const double porosity = ElementMedium(e, element, caller).Porosity(e, theta);
            // Written as a negated comparison so that a porosity that is not a number is caught as
            // well as zero and negative ones.
            if (!(porosity > 0.0))
                ExitWithError("Error in CKinReact::GetPoreVelocityAtNode: element " +
                              std::to_string(e) + " has the porosity " + DoubleText(porosity) +
                              "; the pore velocity divides by it");
            std::array<double, 3> pore;
            for (int k = 0; k < 3; ++k)
                pore[k] = flow->FetchElementValue(e, columns[k]) / porosity;
            return pore;
        });
    // The saturation is a node value, unlike the porosity, and so enters after the averaging. A
    // mean of (0.3, 0.4, 0) has the length 0.5; with saturation 0.5 the result is 1.
    const double saturation = WaterSaturation(node);
    // The negation also catches a saturation that is not a number; a completely dry node ends the
    // run instead of giving an infinite velocity.
    if (!(saturation > 0.0))
        ExitWithError("Error in CKinReact::GetPoreVelocityAtNode: the water saturation at node " +
                      std::to_string(node) + " is " + DoubleText(saturation) +
                      "; the pore velocity divides by it");
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / saturation;
}
