// Gauss-point velocities to node values (extrapolation, averaged over the
// elements at a node), and Gauss-point velocities taken over from the node
// velocities of a coupled reservoir simulator.
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "control/base/messages.h"
#include "coupling/outside_simulators.h"
#include "fem/element_gp_velocity.h"
#include "fem/gauss_quadrature.h"
#include "fem/scalar_element.h"
#include "mesh/element.h"
#include "mesh/node.h"
#include "processes/process.h"

namespace FiniteElement
{
namespace
{
[[noreturn]] void UnknownPhase()
{
    ExitWithError(
        "The program is canceled because there is a phase used which is not considered yet!");
}

// The local points and linear shape functions at the extrapolation points of
// the corners of one element type (quadrilaterals and hexahedra at one
// scale): the same for every element of the type, so made once.
struct ExtrapolationShapes
{
    bool ready = false;
    double scale = 0.0;
    std::array<std::array<double, 4>, 8> point{};
    std::array<std::array<double, 8>, 8> shape{};
};
}  // namespace

int CFiniteElementStd::ExtrapolationSlot(int g)
{
    // The Gauss point's number, or on quadrilaterals and hexahedra the corner
    // it stands for (only the outermost points of each direction do).
    if (mesh_element->type != MshElemType::QUAD && mesh_element->type != MshElemType::HEX)
        return g;
    int r, s, t;
    SetGaussPoint(g, r, s, t);
    const int per_direction = gauss_points_per_direction;
    auto outer = [per_direction](int index) { return index == 0 || index == per_direction - 1; };
    const bool hex = mesh_element->type == MshElemType::HEX;
    if (!outer(r) || !outer(s) || (hex && !outer(t))) return -1;
    const int slot = GetLocalIndex(r, s, t);
    return slot >= 0 && slot < corner_node_count ? slot : -1;
}

void CFiniteElementStd::NodeWeights()
{
    for (int i = 0; i < corner_node_count; ++i)
        node_work_buffer[i] =
            static_cast<double>(mesh_element->nodes[i]->connected_elements.size());
}

void CFiniteElementStd::ExtrapolationPoint(int i, bool line)
{
    if (line)
        // Node i at r = -+1: its position seen from the two Gauss points,
        // the first of which lies at +r_g
        local_point = {-(i == 0 ? -1.0 : 1.0) / GaussLegendrePoint(2, 0), 0.0, 0.0, 0.0};
    else
        SetExtrapolationPoint(i);
}

void CFiniteElementStd::SlotsToNodes(const double* slots, const double* by_point, int filled,
                                     double* nodes)
{
    const int n = corner_node_count;
    const bool by_corner = mesh_element->type == MshElemType::QUAD ||
                           mesh_element->type == MshElemType::HEX;
    if (by_corner) ExtrapolationScale();
    const bool tet = mesh_element->type == MshElemType::TET;
    const bool line = mesh_element->type == MshElemType::LINE;
    // A one-point rule leaves the corners of a quadrilateral or hexahedron
    // without values: the mean of the Gauss values stands for them.
    double mean = 0.0;
    if (extrapolation_method == 2)
        mean = AverageOfGaussValues(slots);
    else if (by_corner && filled < n)
    {
        for (int g = 0; g < gauss_point_count; ++g) mean += by_point[g] / gauss_point_count;
    }
    else
    {
        // The shape functions at the extrapolation point of the node times
        // the Gauss values (tetrahedra: without their first point).
        static std::array<ExtrapolationShapes, 8> by_type;
        const int number = static_cast<int>(mesh_element->type);
        ExtrapolationShapes* shapes =
            number >= 1 && number <= 7 && n <= 8 ? &by_type[number] : nullptr;
        const double scale = by_corner ? extrapolation_scale : 0.0;
        if (shapes && (!shapes->ready || shapes->scale != scale))
        {
            for (int i = 0; i < n; ++i)
            {
                ExtrapolationPoint(i, line);
                EvaluateShapeFunctions(1);
                shapes->point[i] = local_point;
                std::copy_n(shape_linear.begin(), n, shapes->shape[i].begin());
            }
            shapes->ready = true;
            shapes->scale = scale;
        }
        const int offset = tet ? 1 : 0;
        for (int i = 0; i < n; ++i)
        {
            if (!shapes)
            {
                ExtrapolationPoint(i, line);
                EvaluateShapeFunctions(1);
            }
            const double* N = shapes ? shapes->shape[i].data() : shape_linear.data();
            double value = 0.0;
            for (int k = 0; k < n; ++k) value += N[k] * slots[k + offset];
            nodes[i] = value;
        }
        // The element is left at the last node's point, as evaluated there.
        if (shapes && n > 0)
        {
            local_point = shapes->point[n - 1];
            std::copy_n(shapes->shape[n - 1].begin(), n, shape_linear.begin());
        }
        return;
    }
    for (int i = 0; i < n; ++i) nodes[i] = mean;
}

void CFiniteElementStd::ExtrapolateGPVelocitiesToNodes(CNQProcess& P, int c)
{
    ExtrapolateGPVelocitiesToNodes(P, c, c + 1);
}

void CFiniteElementStd::ExtrapolateGPVelocitiesToNodes(CNQProcess& P, int first, int last)
{
    if (first >= last) return;
    for (int c = first; c < last; ++c)
        if (c < 0 || c > 2 || velocity_indices[c] < 0)
            ExitWithError("Error in CFiniteElementStd::ExtrapolateGPVelocitiesToNodes: " +
                          P.TypeName() + " has no node velocity column for component " +
                          std::to_string(c));
    // The second phase of the two-phase processes.
    const bool second = IsTwoPhaseVelocityCode(P.type_code);
    const ElementGPVelocity& V = VelocityRecord(element_index, "ExtrapolateGPVelocitiesToNodes");
    if (V.Cols() < gauss_point_count ||
        (second && V.second_phase_velocity.Cols() < gauss_point_count))
        ExitWithError("Error in CFiniteElementStd::ExtrapolateGPVelocitiesToNodes: the velocity "
                      "record of element " +
                      std::to_string(element_index) + " holds fewer than its " +
                      std::to_string(gauss_point_count) + " Gauss points");
    const int n = corner_node_count;
    NodeWeights();
    // The corner each Gauss point stands for (-1: none), the same for every
    // component.
    int slot_of[64];
    int filled = 0;
    for (int g = 0; g < gauss_point_count && g < 64; ++g)
    {
        slot_of[g] = ExtrapolationSlot(g);
        if (slot_of[g] >= 0) ++filled;
    }
    for (int c = first; c < last; ++c)
    {
        int second_column = -1;
        if (second)
        {
            const char* names[3] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
            second_column =
                P.NodeValueColumn(names[c], "CFiniteElementStd::ExtrapolateGPVelocitiesToNodes");
        }
        // The Gauss values by slot and by point.
        double slots[64] = {}, slots2[64] = {}, points[64] = {}, points2[64] = {};
        for (int g = 0; g < gauss_point_count && g < 64; ++g)
        {
            points[g] = time_unit_factor * V.At(c, g);
            if (second) points2[g] = time_unit_factor * V.second_phase_velocity.At(c, g);
            const int slot = slot_of[g];
            if (slot < 0) continue;
            slots[slot] = points[g];
            slots2[slot] = points2[g];
        }
        double nodes[kNodeBuffer], nodes2[kNodeBuffer];
        SlotsToNodes(slots, points, filled, nodes);
        if (second) SlotsToNodes(slots2, points2, filled, nodes2);
        // The element's share of the node's mean.
        for (int i = 0; i < n; ++i)
        {
            const double weight = node_work_buffer[i];
            if (weight <= 0.0) continue;
            const long node = node_indices[i];
            P.StoreNodeValue(node, velocity_indices[c],
                             P.FetchNodeValue(node, velocity_indices[c]) + nodes[i] / weight);
            if (second)
                P.StoreNodeValue(node, second_column,
                                 P.FetchNodeValue(node, second_column) + nodes2[i] / weight);
        }
    }
}

std::string CFiniteElementStd::InterpolateGPVelocitiesEclipse(const std::string& line,
                                                              int phase_index,
                                                              const std::string& phase_name)
{
    const char* who = "Error in CFiniteElementStd::InterpolateGPVelocitiesEclipse: ";
    if (phase_name != "WATER" && phase_name != "GAS" && phase_name != "OIL")
        UnknownPhase();
    if (phase_name != "WATER" && !IsTwoPhaseVelocityCode(process->type_code))
        ExitWithError(std::string(who) + process->TypeName() +
                      " keeps no Gauss-point velocities of a second phase (" + phase_name + ")");
    if (!process->eclipse_coupling)
        ExitWithError(std::string(who) + process->TypeName() + " has no ECLIPSE coupling");
    // The element's node velocities of the phase from the face flows.
    double values[3][kNodeBuffer] = {};
    process->eclipse_coupling->CalcNodeVelocitiesFromFaces(element_index, values[0], values[1],
                                                           values[2], phase_index);
    return InterpolateGPVelocitiesFromNodes(line, phase_index, phase_name, values[0], values[1],
                                            values[2]);
}

std::string CFiniteElementStd::ReplaceGaussVelocities(const std::string& line,
                                                      const PhaseGPVelocity& old_source,
                                                      PhaseGPVelocity& target,
                                                      const double* const* node_velocity)
{
    if (old_source.Cols() < gauss_point_count || target.Cols() < gauss_point_count)
        ExitWithError("Error in CFiniteElementStd: the velocity record of element " +
                      std::to_string(element_index) + " has no room for the phase's " +
                      std::to_string(gauss_point_count) + " Gauss points");
    const int d = coordinate_dimension;
    double old_mean[3] = {0.0, 0.0, 0.0}, new_mean[3] = {0.0, 0.0, 0.0};
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        GaussPoint(gauss_point);
        for (int i = 0; i < 3; ++i)
        {
            const double old_value = old_source.At(i, gauss_point);
            const double new_value = InterpolateNodalValues(node_velocity[i]);
            if (i < d) target.At(i, gauss_point) = new_value;
            old_mean[i] += old_value / gauss_point_count;
            new_mean[i] += new_value / gauss_point_count;
        }
    }
    std::ostringstream os;
    os << line;
    for (int i = 0; i < d; ++i) os << "; " << old_mean[i];
    for (int i = 0; i < d; ++i) os << "; " << new_mean[i];
    return os.str();
}

std::string CFiniteElementStd::InterpolateGPVelocitiesFromNodes(const std::string& line,
                                                                int phase_index,
                                                                const std::string& phase_name,
                                                                const double* vx, const double* vy,
                                                                const double* vz)
{
    ElementGPVelocity V = VelocityRecord(element_index, "InterpolateGPVelocitiesEclipse");
    PhaseGPVelocity* target = nullptr;
    if (phase_name == "WATER")
        target = &V;
    else if (phase_name == "GAS" || phase_name == "OIL")
        target = &V.second_phase_velocity;
    else
        UnknownPhase();
    const PhaseGPVelocity& old_source =
        phase_index == 0 ? static_cast<const PhaseGPVelocity&>(V) : V.second_phase_velocity;
    const double* nodes[3] = {vx, vy, vz};
    return ReplaceGaussVelocities(line, old_source, *target, nodes);
}

std::string CFiniteElementStd::InterpolateGPVelocitiesDumux(const int* velocity_columns,
                                                            CNQProcess* flow, int phase_index)
{
    if (!flow || flow->simulator != "DUMUX") return std::string();
    if (phase_index != 0 && phase_index != 1) UnknownPhase();
    ElementGPVelocity V = VelocityRecord(element_index, "InterpolateGPVelocitiesDumux");
    PhaseGPVelocity& phase =
        phase_index == 0 ? static_cast<PhaseGPVelocity&>(V) : V.second_phase_velocity;
    // The phase's node velocities of the element (new level).
    double values[3][kNodeBuffer];
    for (int i = 0; i < 3; ++i) GatherColumn(*flow, velocity_columns[i], values[i]);
    const double* nodes[3] = {values[0], values[1], values[2]};
    return ReplaceGaussVelocities(std::string(), phase, phase, nodes);
}
}  // namespace FiniteElement
