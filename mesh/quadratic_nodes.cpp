// Middle nodes of quadratic elements.
//
// Every edge gets one middle node, shared by the elements around it (the edge
// objects are shared since ConstructGrid); a quadrilateral also gets a centre
// node; a line takes the middle node of an element edge it coincides with.
// New nodes are numbered after all existing ones in the order of creation:
// element by element, edge by edge, a quadrilateral's centre after its edges,
// the lines' middle nodes last.
#include "control/base/messages.h"
#include "mesh/mesh.h"

using Mesh_Group::CEdge;
using Mesh_Group::CElem;
using Mesh_Group::CNode;

namespace
{
// The middle node of an edge that joins the two nodes, among the edges of
// the elements at node a other than `line`; null when there is none.
CNode* SharedMiddleNode(const CFEMesh& mesh, const CNode* a, const CNode* b, long line)
{
    for (long j : a->connected_elements)
    {
        if (j == line) continue;
        for (const CEdge* edge : mesh.element_list[j]->edges)
        {
            if (!edge || !edge->nodes[2]) continue;
            if ((edge->nodes[0] == a && edge->nodes[1] == b) ||
                (edge->nodes[0] == b && edge->nodes[1] == a))
                return edge->nodes[2];
        }
    }
    return nullptr;
}
}  // namespace

void CFEMesh::CreateQuadraticNodes()
{
    if (total_node_count > corner_node_count) return;  // the middle nodes exist already

    // Every element at its corner nodes, marked or not.
    BuildElementLinks(false, true);

    auto new_node = [this](double x, double y, double z)
    {
        node_list.push_back(std::make_unique<CNode>(static_cast<long>(node_list.size()), x, y, z));
        return node_list.back().get();
    };

    // Edge middle nodes and quadrilateral centres.
    std::vector<CNode*> element_nodes;
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        if (e.type == MshElemType::LINE) continue;
        element_nodes.assign(e.nodes.begin(), e.nodes.begin() + e.corner_node_count);
        for (int k = 0; k < e.edge_count; ++k)
        {
            CEdge* edge = static_cast<std::size_t>(k) < e.edges.size() ? e.edges[k] : nullptr;
            if (!edge)
                ExitWithError("CFEMesh::CreateQuadraticNodes: element " + std::to_string(r) +
                              " has no edge " + std::to_string(k) +
                              "; the mesh topology must be built first");
            if (!edge->nodes[2])
            {
                const CNode* a = edge->nodes[0];
                const CNode* b = edge->nodes[1];
                // the mean of the two end nodes
                edge->nodes[2] =
                    new_node(0.5 * (a->x + b->x), 0.5 * (a->y + b->y), 0.5 * (a->z + b->z));
            }
            element_nodes.push_back(edge->nodes[2]);
        }
        if (e.type == MshElemType::QUAD)
        {
            // the mean of the four corners
            double c[3] = {0.0, 0.0, 0.0};
            for (int i = 0; i < 4; ++i)
            {
                c[0] += 0.25 * e.nodes[i]->x;
                c[1] += 0.25 * e.nodes[i]->y;
                c[2] += 0.25 * e.nodes[i]->z;
            }
            element_nodes.push_back(new_node(c[0], c[1], c[2]));
        }
        e.quadratic = true;
        e.AssignNodes(element_nodes, true);
    }

    // Line middle nodes: shared with a coinciding element edge, else new.
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        if (e.type != MshElemType::LINE) continue;
        CNode* a = e.nodes[0];
        CNode* b = e.nodes[1];
        CNode* middle = SharedMiddleNode(*this, a, b, static_cast<long>(r));
        if (!middle)
            middle = new_node(0.5 * (a->x + b->x), 0.5 * (a->y + b->y), 0.5 * (a->z + b->z));
        e.quadratic = true;
        element_nodes.assign({a, b, middle});
        e.AssignNodes(element_nodes, true);
    }

    // Numbering of the new nodes.
    total_node_count = static_cast<long>(node_list.size());
    node_numbers.resize(static_cast<std::size_t>(corner_node_count));
    for (long i = corner_node_count; i < total_node_count; ++i)
    {
        node_list[i]->equation_index = i;
        node_numbers.push_back(node_list[i]->index);
    }

    // Every element at its middle nodes as well.
    BuildElementLinks(false, false);

    // Links over all nodes.
    LinkNodesToNodes(true);
    LinkNodesToElements(true);
}
