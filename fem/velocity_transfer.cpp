// Gauss-point velocities to node values (extrapolation, averaged over the
// elements at a node), and Gauss-point velocities taken over from the node
// velocities of a coupled reservoir simulator.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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
                                     double* nodes, int sets)
{
    const int n = corner_node_count;
    const bool by_corner = mesh_element->type == MshElemType::QUAD ||
                           mesh_element->type == MshElemType::HEX;
    if (by_corner) ExtrapolationScale();
    const bool tet = mesh_element->type == MshElemType::TET;
    const bool line = mesh_element->type == MshElemType::LINE;
    // A one-point rule leaves the corners of a quadrilateral or hexahedron
    // without values: the mean of the Gauss values stands for them.
    if (extrapolation_method == 2 || (by_corner && filled < n))
    {
        for (int k = 0; k < sets; ++k)
        {
            const double* set_slots = slots + k * kGaussSlots;
            const double* set_points = by_point + k * kGaussSlots;
            double mean = 0.0;
            if (extrapolation_method == 2)
                mean = AverageOfGaussValues(set_slots);
            else
                for (int g = 0; g < gauss_point_count; ++g)
                    mean += set_points[g] / gauss_point_count;
            std::fill_n(nodes + k * kNodeBuffer, n, mean);
        }
        return;
    }
    // The shape functions at the extrapolation point of the node times the
    // Gauss values (tetrahedra: without their first point).
    static std::array<ExtrapolationShapes, 8> by_type;
    const int number = static_cast<int>(mesh_element->type);
    ExtrapolationShapes* shapes = number >= 1 && number <= 7 && n <= 8 ? &by_type[number] : nullptr;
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
        for (int k = 0; k < sets; ++k)
        {
            const double* set_slots = slots + k * kGaussSlots + offset;
            double value = 0.0;
            for (int j = 0; j < n; ++j) value += N[j] * set_slots[j];
            nodes[k * kNodeBuffer + i] = value;
        }
    }
    // The element is left at the last node's point, as evaluated there.
    if (shapes && n > 0)
    {
        local_point = shapes->point[n - 1];
        std::copy_n(shapes->shape[n - 1].begin(), n, shape_linear.begin());
    }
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
    const ElementGPVelocity V = VelocityRecord(element_index, "ExtrapolateGPVelocitiesToNodes");
    if (V.Cols() < gauss_point_count ||
        (second && V.second_phase_velocity.Cols() < gauss_point_count))
        ExitWithError("Error in CFiniteElementStd::ExtrapolateGPVelocitiesToNodes: the velocity "
                      "record of element " +
                      std::to_string(element_index) + " holds fewer than its " +
                      std::to_string(gauss_point_count) + " Gauss points");
    int second_columns[3] = {-1, -1, -1};
    if (second)
    {
        const char* names[3] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
        for (int c = first; c < last; ++c)
            second_columns[c] =
                P.NodeValueColumn(names[c], "CFiniteElementStd::ExtrapolateGPVelocitiesToNodes");
    }
    const int n = corner_node_count;
    const int points = std::min(gauss_point_count, kGaussSlots);
    NodeWeights();
    const ExtrapolationSlots& slot_of = SlotsOfGaussPoints();
    // The Gauss values of each phase and component by slot and by point
    // (the slots read: the corners, one more for a tetrahedron, and the
    // points of one direction for the mean), and the node values they give.
    const int read = std::min(std::max({points, n + 1, gauss_points_per_direction}), kGaussSlots);
    const int phases = second ? 2 : 1;
    const int components = last - first;
    const PhaseGPVelocity* phase[2] = {&V, &V.second_phase_velocity};
    double slots[6][kGaussSlots], by_point[6][kGaussSlots], nodes[6][kNodeBuffer];
    for (int k = 0; k < phases; ++k)
        for (int c = first; c < last; ++c)
        {
            const int set = k * components + (c - first);
            std::fill_n(slots[set], read, 0.0);
            std::fill_n(by_point[set], read, 0.0);
            const double* values = phase[k]->Data() + c * phase[k]->Cols();
            for (int g = 0; g < points; ++g)
            {
                by_point[set][g] = time_unit_factor * values[g];
                if (slot_of.slot[g] >= 0) slots[set][slot_of.slot[g]] = by_point[set][g];
            }
        }
    SlotsToNodes(slots[0], by_point[0], slot_of.filled, nodes[0], phases * components);
    // The element's share of the node's mean.
    constexpr double no_cap = std::numeric_limits<double>::infinity();
    for (int k = 0; k < phases; ++k)
        for (int c = first; c < last; ++c)
            AddNodeShares(P, k == 0 ? velocity_indices[c] : second_columns[c],
                          nodes[k * components + (c - first)], no_cap);
}

const CFiniteElementStd::ExtrapolationSlots& CFiniteElementStd::SlotsOfGaussPoints()
{
    // The same for every element of a type and rule, so made once for each.
    static std::array<ExtrapolationSlots, 9> by_type;
    const int type = static_cast<int>(mesh_element->type);
    ExtrapolationSlots& slots = by_type[type >= 0 && type < 8 ? type : 8];
    const int points = std::min(gauss_point_count, kGaussSlots);
    if (slots.type != type || slots.points != gauss_point_count ||
        slots.per_direction != gauss_points_per_direction || slots.corners != corner_node_count)
    {
        slots.type = type;
        slots.points = gauss_point_count;
        slots.per_direction = gauss_points_per_direction;
        slots.corners = corner_node_count;
        slots.filled = 0;
        for (int g = 0; g < points; ++g)
        {
            slots.slot[g] = ExtrapolationSlot(g);
            if (slots.slot[g] >= 0) ++slots.filled;
        }
    }
    else if ((mesh_element->type == MshElemType::QUAD || mesh_element->type == MshElemType::HEX) &&
             points > 0)
    {
        // The element is left at the last Gauss point, as the search for the
        // slots leaves it.
        int r, s, t;
        SetGaussPoint(points - 1, r, s, t);
    }
    return slots;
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
