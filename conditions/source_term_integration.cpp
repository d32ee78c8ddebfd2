// Line and area densities of source terms turned into nodal shares: the
// integral of the interpolated value times each node's shape function over
// the mesh edges, elements or element faces whose nodes all belong to the
// term's node set.
//
// The node set is kept in a table of its own (mesh node -> position in the
// list), so the mesh's marks, which element deactivation uses, stay as they
// were.
#include <array>
#include <iostream>
#include <memory>

#include "conditions/source_term.h"
#include "fem/element.h"
#include "fem/gauss_quadrature.h"
#include "fem/shape_functions.h"
#include "mesh/mesh.h"

namespace
{
// Position of every mesh node in the node list; -1 for nodes not listed.
std::vector<long> NodePositions(const CFEMesh& mesh, const std::vector<long>& nodes)
{
    std::vector<long> position(mesh.node_list.size(), -1);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] >= 0 && static_cast<std::size_t>(nodes[i]) < position.size())
            position[static_cast<std::size_t>(nodes[i])] = static_cast<long>(i);
    return position;
}

long PositionOf(const std::vector<long>& position, const Mesh_Group::CNode* node)
{
    if (!node || node->index < 0 || static_cast<std::size_t>(node->index) >= position.size())
        return -1;
    return position[static_cast<std::size_t>(node->index)];
}

// The coordinate-system code of the mesh for an element object: negative
// for an axisymmetric mesh.
int ElementCode(const CFEMesh& mesh)
{
    return mesh.axisymmetric ? -mesh.coordinate_code : mesh.coordinate_code;
}

// Adds, for each listed node of the element, factor times its share of the
// values integrated over the element (a line, triangle or quadrilateral, in
// the mesh's coordinates) to result.
void AddElementShares(FiniteElement::CElement& fem, Mesh_Group::CElem& element, int order,
                      int count, double factor, const std::vector<long>& position,
                      const std::vector<double>& values, std::vector<double>& result)
{
    std::array<double, FiniteElement::CElement::kMaxNodes> v{};
    std::array<long, FiniteElement::CElement::kMaxNodes> at{};
    for (int j = 0; j < count; ++j)
    {
        at[j] = PositionOf(position, element.nodes[j]);
        v[j] = values[static_cast<std::size_t>(at[j])];
    }
    fem.LoadElementGeometry(element, true);
    fem.SetInterpolationOrder(order);
    fem.FaceIntegration(v.data());
    for (int j = 0; j < count; ++j)
        result[static_cast<std::size_t>(at[j])] += factor * v[j];
}

// Whether the first count nodes of the element are all listed.
bool AllListed(const Mesh_Group::CElem& element, int count, const std::vector<long>& position)
{
    if (static_cast<int>(element.nodes.size()) < count)
        return false;
    for (int j = 0; j < count; ++j)
        if (PositionOf(position, element.nodes[j]) < 0)
            return false;
    return true;
}
}  // namespace

void CSourceTerm::DistributeAlongEdges(const CFEMesh& mesh, const std::vector<long>& nodes,
                                       std::vector<double>& values) const
{
    const std::vector<long> position = NodePositions(mesh, nodes);
    // The edges whose nodes are all listed, each once.
    std::vector<char> seen(mesh.EdgeList().size(), 0);
    std::vector<const Mesh_Group::CEdge*> edges;
    for (long node : nodes)
    {
        if (node < 0 || static_cast<std::size_t>(node) >= mesh.node_list.size())
            continue;
        for (long e : mesh.node_list[static_cast<std::size_t>(node)]->connected_elements)
        {
            const Mesh_Group::CElem& element = *mesh.element_list[static_cast<std::size_t>(e)];
            for (const Mesh_Group::CEdge* edge : element.edges)
            {
                if (!edge || edge->index < 0 ||
                    static_cast<std::size_t>(edge->index) >= seen.size() || seen[edge->index])
                    continue;
                // An edge without its middle node is integrated as a linear one.
                const bool quadratic = mesh.quadratic_mode && edge->nodes[2];
                if (PositionOf(position, edge->nodes[0]) < 0 ||
                    PositionOf(position, edge->nodes[1]) < 0 ||
                    (quadratic && PositionOf(position, edge->nodes[2]) < 0))
                    continue;
                seen[edge->index] = 1;
                edges.push_back(edge);
            }
        }
    }

    const DistributionTypeId type = GetDisType();
    const bool constant = type == CONSTANT || type == CONSTANT_NEUMANN;
    const bool axisymmetric = mesh.axisymmetric;
    std::vector<double> result(nodes.size(), 0.0);
    for (const Mesh_Group::CEdge* edge : edges)
    {
        const bool quadratic = mesh.quadratic_mode && edge->nodes[2];
        const int n = quadratic ? 3 : 2;
        long at[3] = {PositionOf(position, edge->nodes[0]), PositionOf(position, edge->nodes[1]),
                      quadratic ? PositionOf(position, edge->nodes[2]) : -1};
        const double a = values[static_cast<std::size_t>(at[0])];
        const double b = values[static_cast<std::size_t>(at[1])];
        const double J = edge->ComputeLength() / 2.0;
        double share[3] = {0.0, 0.0, 0.0};
        if (!quadratic && !axisymmetric && constant)
            share[0] = share[1] = a * J;
        else if (!quadratic && !axisymmetric)
        {
            share[0] = (2.0 * a + b) * J / 3.0;
            share[1] = (2.0 * b + a) * J / 3.0;
        }
        else if (quadratic && !axisymmetric && constant)
        {
            share[0] = share[1] = a * J / 3.0;
            share[2] = 4.0 * J * a / 3.0;
        }
        else
        {
            // 3-point Gauss-Legendre on [-1, 1]: v(x) = (a + b)/2 + (b - a) x/2,
            // weighted by the radius on axisymmetric meshes.
            for (int k = 0; k < 3; ++k)
            {
                const double x = GaussLegendrePoint(3, k);
                double N[3];
                if (quadratic)
                    LineShapeQuadratic(N, &x);
                else
                    LineShapeLinear(N, &x);
                double f = GaussLegendreWeight(3, k) * J;
                if (axisymmetric)
                {
                    double r = 0.0;
                    for (int j = 0; j < n; ++j)
                        r += N[j] * edge->nodes[j]->x;
                    f *= r;
                }
                const double v = 0.5 * (a + b) + 0.5 * (b - a) * x;
                for (int j = 0; j < n; ++j)
                    share[j] += v * N[j] * f;
            }
        }
        for (int j = 0; j < n; ++j)
            result[static_cast<std::size_t>(at[j])] += share[j];
    }
    values = result;
}

void CSourceTerm::DistributeOverVolume(const CFEMesh& mesh, const std::vector<long>& nodes,
                                       std::vector<double>& values) const
{
    const std::vector<long> position = NodePositions(mesh, nodes);
    std::vector<double> result(nodes.size(), 0.0);
    FiniteElement::CElement fem(ElementCode(mesh), 1);
    for (const std::unique_ptr<Mesh_Group::CElem>& element : mesh.element_list)
    {
        if (!element->mark)
            continue;
        const bool quadratic = mesh.quadratic_mode && element->quadratic;
        const int count = element->NodeCount(quadratic);
        if (AllListed(*element, count, position))
            AddElementShares(fem, *element, quadratic ? 2 : 1, count, 1.0, position, values,
                             result);
    }
    values = result;
}

void CSourceTerm::FaceIntegration(CFEMesh* mesh, const std::vector<long>& nodes,
                                  std::vector<double>& values) const
{
    if (!mesh)
    {
        std::cout << "Warning in CSourceTerm::FaceIntegration: no MSH data, function doesn't "
                     "function"
                  << std::flush;
        return;
    }
    const std::vector<long> position = NodePositions(*mesh, nodes);
    std::vector<double> result(nodes.size(), 0.0);
    FiniteElement::CElement fem(ElementCode(*mesh), 1);
    Mesh_Group::CElem face;
    face.AllocateEightNodeSlots();

    // The elements at the listed nodes, each once, with the number of listed
    // nodes each holds.
    std::vector<long> listed(mesh->element_list.size(), 0);
    std::vector<long> elements;
    for (long node : nodes)
    {
        if (node < 0 || static_cast<std::size_t>(node) >= mesh->node_list.size())
            continue;
        for (long e : mesh->node_list[static_cast<std::size_t>(node)]->connected_elements)
            if (listed[static_cast<std::size_t>(e)]++ == 0)
                elements.push_back(e);
    }

    for (long e : elements)
    {
        Mesh_Group::CElem& element = *mesh->element_list[static_cast<std::size_t>(e)];
        // Only solid elements have faces that are surfaces.
        if (!element.mark || element.dimension != 3)
            continue;
        const bool quadratic = mesh->quadratic_mode && element.quadratic;
        for (int f = 0; f < element.face_count; ++f)
        {
            int local[8];
            int count = element.GetElementFaceNodes(f, local);
            if (!quadratic && element.quadratic)
                count /= 2;  // the corner nodes come first
            if (count <= 0 || listed[static_cast<std::size_t>(e)] < count)
                continue;
            bool all = true;
            for (int j = 0; j < count && all; ++j)
                all = PositionOf(position, element.nodes[static_cast<std::size_t>(local[j])]) >= 0;
            if (!all || face.SetFace(&element, f) == 0)
                continue;
            for (int j = 0; j < count; ++j)
            {
                face.nodes[static_cast<std::size_t>(j)] =
                    element.nodes[static_cast<std::size_t>(local[j])];
                if (static_cast<std::size_t>(j) >= face.node_indices.size())
                    face.node_indices.resize(static_cast<std::size_t>(j) + 1, 0);
                face.node_indices[static_cast<std::size_t>(j)] = element.node_indices[local[j]];
            }
            face.quadratic = quadratic;
            // An inner face is reached from both of its elements.
            const Mesh_Group::CElem* across =
                static_cast<std::size_t>(f) < element.neighbors.size() ? element.neighbors[f]
                                                                       : nullptr;
            const double factor = across && across->dimension == element.dimension ? 0.5 : 1.0;
            AddElementShares(fem, face, quadratic ? 2 : 1, count, factor, position, values,
                             result);
        }
    }
    values = result;
}
