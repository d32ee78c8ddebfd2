// Node values of stresses and strains: the Gauss-point values of an element
// carried to its corner nodes. Each element adds its extrapolated value
// divided by the number of elements at the node, so that after all elements
// a node holds their average.
//
// A Gauss point's slot: on quadrilaterals and hexahedra the node it stands
// for (CElement::GetLocalIndex; -1 for none), on the other types its
// number. The corner values come from slots 0 to m - 1 (1 to m for
// tetrahedra, whose first point is the centre) through the linear shape
// functions at the corners' extrapolation points, or as the mean of the
// slots for prisms and pyramids. Lines keep and give nothing.
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "mesh/element.h"
#include "mesh/node.h"

namespace FiniteElement
{
int CFiniteElementVec::GaussPointSlot(int g)
{
    const MshElemType type = mesh_element->type;
    if (type == MshElemType::LINE) return -1;
    if (type != MshElemType::QUAD && type != MshElemType::HEX) return g;
    int r, s, t;
    SetGaussPoint(g, r, s, t);
    return GetLocalIndex(r, s, t);
}

void CFiniteElementVec::StoreGaussPointValues(int g, int r, int s, int t)
{
    const MshElemType type = mesh_element->type;
    if (type == MshElemType::LINE) return;
    const int slot =
        type == MshElemType::QUAD || type == MshElemType::HEX ? GetLocalIndex(r, s, t) : g;
    if (slot < 0 || slot >= kMaxNodes) return;
    for (int k = 0; k < stress_component_count; ++k) gauss_values[k][slot] = strain_increment[k];
}

void CFiniteElementVec::ExtrapolateToCorners(int components, bool with_plastic_strain,
                                             std::array<std::array<double, kMaxCorners>, 7>& nodes)
{
    const MshElemType type = mesh_element->type;
    const int m = corner_node_count;
    if (type == MshElemType::QUAD || type == MshElemType::HEX) ExtrapolationScale();
    const int first = type == MshElemType::TET ? 1 : 0;
    const int rows = components + (with_plastic_strain ? 1 : 0);
    auto source = [&](int k) -> const double*
    { return k < components ? gauss_values[k].data() : gauss_plastic_strain.data(); };
    for (int j = 0; j < m; ++j)
    {
        for (int k = 0; k < rows; ++k) nodes[k][j] = 0.0;
        if (extrapolation_method == 2)
        {
            for (int k = 0; k < rows; ++k) nodes[k][j] = AverageOfGaussValues(source(k));
            continue;
        }
        if (extrapolation_method != 0) continue;
        // sum over the slots of N_slot(node's extrapolation point) value
        SetExtrapolationPoint(j);
        EvaluateShapeFunctions(1);
        for (int k = 0; k < rows; ++k)
        {
            const double* v = source(k) + first;
            double sum = 0.0;
            for (int i = 0; i < m; ++i) sum += shape_linear[i] * v[i];
            nodes[k][j] = sum;
        }
    }
}

namespace
{
// The elements at corner node j of the current element; none ends the run
// (the node-to-element links are missing).
int ElementsAtNode(const Mesh_Group::CElem& element, int j)
{
    const int count = static_cast<int>(element.nodes[j]->connected_elements.size());
    if (count < 1)
        ExitWithError("Error in FiniteElement::CFiniteElementVec: node " +
                      std::to_string(element.node_indices[j]) + " of element " +
                      std::to_string(element.index) + " is linked to no element");
    return count;
}
}  // namespace

void CFiniteElementVec::ExtrapolateStrainIncrements()
{
    if (mesh_element->type == MshElemType::LINE) return;
    std::array<std::array<double, kMaxCorners>, 7> nodes;
    const int ns = stress_component_count;
    ExtrapolateToCorners(ns, false, nodes);
    for (int j = 0; j < corner_node_count; ++j)
    {
        const long node = node_indices[j];
        const double count =
            node_element_counts[j] > 0 ? node_element_counts[j] : ElementsAtNode(*mesh_element, j);
        for (int k = 0; k < ns; ++k)
            process->StoreNodeValue(
                node, strain_indices[k],
                process->FetchNodeValue(node, strain_indices[k]) + nodes[k][j] / count);
    }
}

void CFiniteElementVec::ExtrapolateStressStrain()
{
    if (!mesh_element)
        ExitWithError(
            "Error in FiniteElement::CFiniteElementVec::ExtrapolateStressStrain: no "
            "element is current");
    if (mesh_element->type == MshElemType::LINE) return;
    for (int j = 0; j < corner_node_count; ++j)
        node_element_counts[j] = ElementsAtNode(*mesh_element, j);
    ElementStressRecord* record =
        element_index >= 0 &&
                element_index < static_cast<long>(all_element_deformation_values.size())
            ? all_element_deformation_values[static_cast<std::size_t>(element_index)].get()
            : nullptr;
    if (!record || record->GaussPoints() != gauss_point_count)
        ExitWithError(
            "Error in FiniteElement::CFiniteElementVec::ExtrapolateStressStrain: "
            "element " +
            std::to_string(element_index) + " of " + process->TypeName() +
            (record ? " has a stress record of another Gauss rule" : " has no stress record"));
    stress_record = record;
    const int ns = stress_component_count;
    const bool plastic = record->plastic_strain != nullptr;
    // The Gauss-point stresses (and plastic strain) into their slots.
    const Math_Group::Matrix& sigma = *record->current_stress;
    for (int g = 0; g < gauss_point_count; ++g)
    {
        const int slot = GaussPointSlot(g);
        if (slot < 0 || slot >= kMaxNodes) continue;
        for (int k = 0; k < ns; ++k) gauss_values[k][slot] = sigma.At(k, g);
        gauss_plastic_strain[slot] = plastic ? record->plastic_strain->At(g) : 0.0;
    }
    std::array<std::array<double, kMaxCorners>, 7> nodes;
    ExtrapolateToCorners(ns, true, nodes);
    for (int j = 0; j < corner_node_count; ++j)
    {
        const long node = node_indices[j];
        const double count = node_element_counts[j];
        for (int k = 0; k < ns; ++k)
            process->StoreNodeValue(
                node, stress_indices[k],
                process->FetchNodeValue(node, stress_indices[k]) + nodes[k][j] / count);
        // STRAIN_PLS = |STRAIN_PLS + value / count|
        if (plastic)
            process->StoreNodeValue(node, plastic_strain_index,
                                    std::fabs(process->FetchNodeValue(node, plastic_strain_index) +
                                              nodes[ns][j] / count));
    }
}
}  // namespace FiniteElement
