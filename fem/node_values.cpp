// Node values that a process derives from the Gauss points of its elements
// after a step: saturations from capillary pressure, and the permeability
// and porosity that output asks for. Each element adds its extrapolated
// values, divided by the number of elements at the node, so that a node
// ends with the mean over its elements.
#include <algorithm>
#include <limits>
#include <string>

#include "control/base/messages.h"
#include "fem/scalar_element.h"
#include "materials/medium_properties.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/process.h"

namespace FiniteElement
{
namespace
{
constexpr double kNoCap = std::numeric_limits<double>::infinity();
}  // namespace

void CFiniteElementStd::AddNodeShares(CNQProcess& p, int column, const double* values, double cap)
{
    for (int i = 0; i < corner_node_count; ++i)
    {
        const double weight = node_work_buffer[i];
        if (weight <= 0.0) continue;
        const long node = node_indices[i];
        p.StoreNodeValue(node, column,
                         std::min(p.FetchNodeValue(node, column) + values[i] / weight, cap));
    }
}

void CFiniteElementStd::CalcTwoPhaseSecondaryValues()
{
    CNQProcess& P = *process;
    const int code = P.type_code;
    // The medium of the continuum (2g + continuum for two continua).
    SetMaterialProperties();
    CMediumProperties& m = Medium("CalcTwoPhaseSecondaryValues");
    const char* who = "CFiniteElementStd::CalcTwoPhaseSecondaryValues";
    const bool second = code == TYPE_CODE_RICHARDS_TWO_CONTINUA && P.continuum_index == 1;
    const int pressure = P.NodeValueColumn(second ? "PRESSURE2" : "PRESSURE1", who) + 1;
    const int saturation = P.NodeValueColumn(second ? "SATURATION2" : "SATURATION1", who) + 1;
    // The capillary pressure at the corners: PRESSURE1 itself for the
    // multiphase codes, else -p.
    const double sign =
        code == TYPE_CODE_MULTI_PHASE_FLOW || code == TYPE_CODE_DEFORMATION_H2 ? 1.0 : -1.0;
    double pc[kNodeBuffer];
    GatherColumn(P, pressure, pc);
    for (int i = 0; i < corner_node_count; ++i) pc[i] *= sign;
    NodeWeights();
    double slots[64] = {}, points[64] = {};
    int filled = 0;
    for (gauss_point = 0; gauss_point < gauss_point_count && gauss_point < 64; ++gauss_point)
    {
        const int g = gauss_point;
        GaussPointShapeFunctions(g);
        points[g] = m.SaturationCapillaryPressureFunction(InterpolateNodalValues(pc), 0);
        const int slot = ExtrapolationSlot(g);
        // A point whose slot lies beyond the corners carries no node.
        if (slot < 0 || slot > corner_node_count) continue;
        ++filled;
        slots[slot] = points[g];
    }
    double nodes[kNodeBuffer];
    SlotsToNodes(slots, points, filled, nodes);
    AddNodeShares(P, saturation, nodes, 1.0);
}

void CFiniteElementStd::CalcNodalPermeabilityPorosity()
{
    CNQProcess& P = *process;
    const int mode = P.heterogeneous_output_mode;
    if (mode < 1) return;
    SetMaterialProperties();
    if (coupled_process)
    {
        GatherColumn(*coupled_process, coupled_index_old, coupled_values_old.data());
        GatherColumn(*coupled_process, coupled_index_new, coupled_values_new.data());
    }
    CMediumProperties& m = Medium("CalcNodalPermeabilityPorosity");
    const char* who = "CFiniteElementStd::CalcNodalPermeabilityPorosity";
    const int d = std::min(coordinate_dimension, 3);
    const bool permeability = mode == 1 || mode == 2;
    const bool porosity = mode >= 2;
    NodeWeights();
    // Slots and points of the permeability diagonal (k = 0..d-1) and of the
    // porosity (k = 3).
    double slots[4][64] = {}, points[4][64] = {};
    int filled = 0;
    for (gauss_point = 0; gauss_point < gauss_point_count && gauss_point < 64; ++gauss_point)
    {
        const int g = gauss_point;
        GaussPointShapeFunctions(g);
        if (permeability)
        {
            std::array<double, 9> K;
            PermeabilityInMeshAxes(K, false);
            double factors[3] = {1.0, 1.0, 1.0};
            if (m.stress_permeability_model == 2 || m.stress_permeability_model == 3)
            {
                const double T = coupled_process
                                     ? InterpolateNodalValues(coupled_values_new.data()) + 273.15
                                     : 293.15;
                m.PermeabilityFunctionStress(factors, T);
            }
            for (int k = 0; k < d; ++k) points[k][g] = K[k * d + k] * factors[k];
        }
        if (porosity) points[3][g] = m.Porosity(element_index, 1.0);
        const int slot = ExtrapolationSlot(g);
        if (slot < 0 || slot > corner_node_count) continue;
        ++filled;
        for (int k = 0; k < 4; ++k) slots[k][slot] = points[k][g];
    }
    double nodes[kNodeBuffer];
    if (permeability)
    {
        const char* names[3] = {"PERMEABILITY_X1", "PERMEABILITY_Y1", "PERMEABILITY_Z1"};
        for (int k = 0; k < d; ++k)
        {
            SlotsToNodes(slots[k], points[k], filled, nodes);
            AddNodeShares(P, P.NodeValueColumn(names[k], who), nodes, kNoCap);
        }
    }
    if (porosity)
    {
        SlotsToNodes(slots[3], points[3], filled, nodes);
        AddNodeShares(P, P.NodeValueColumn("POROSITY", who), nodes, kNoCap);
    }
}
}  // namespace FiniteElement
