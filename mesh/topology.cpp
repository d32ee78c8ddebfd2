// Topology construction of a freshly read mesh: node-element and node-node
// links, element neighbours across faces, shared edges with orientation signs,
// boundary faces, per-type counts, measures, node numbering, the coordinate
// code and the element centroids.
//
// Every search looks only at the elements connected to a node of the element
// in hand, so the construction is linear in the number of elements.
#include "mesh/topology.h"

#include <algorithm>
#include <cfloat>
#include <iostream>

#include "control/base/run_phases.h"
#include "mesh/mesh_list.h"

using Mesh_Group::CEdge;
using Mesh_Group::CElem;
using Mesh_Group::CNode;

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;

// True when the numbers after the first (which the candidates hold by
// construction) occur among the element's nodes.
bool HoldsOtherNodes(const CElem& element, const long* numbers, int n)
{
    for (int i = 1; i < n; ++i)
        if (std::find(element.node_indices.begin(), element.node_indices.end(), numbers[i]) ==
            element.node_indices.end())
            return false;
    return true;
}

// The node numbers of face `face` of the element; their count (0 when the face
// names a node slot the element does not have).
int FaceNodeNumbers(const CElem& element, int face, long* numbers)
{
    int local[kMaxFaceNodes];
    const int n = element.GetElementFaceNodes(face, local);
    for (int i = 0; i < n; ++i)
    {
        if (static_cast<std::size_t>(local[i]) >= element.node_indices.size()) return 0;
        numbers[i] = element.node_indices[local[i]];
    }
    return n;
}

// The node numbers of edge `edge` of the element; false for a missing slot.
bool EdgeNodeNumbers(const CElem& element, int edge, long& a, long& b)
{
    int ends[2] = {-1, -1};
    element.GetLocalIndicesOfEdgeNodes(edge, ends);
    const std::size_t n = element.node_indices.size();
    if (ends[0] < 0 || ends[1] < 0 || static_cast<std::size_t>(ends[0]) >= n ||
        static_cast<std::size_t>(ends[1]) >= n)
        return false;
    a = element.node_indices[ends[0]];
    b = element.node_indices[ends[1]];
    return true;
}
}  // namespace

void CFEMesh::LinkNodesToElements(bool all_nodes)
{
    const long node_total = static_cast<long>(node_list.size());
    auto nodes_of = [all_nodes](const CElem& e)
    {
        return all_nodes ? e.node_indices.size()
                         : std::min(e.node_indices.size(),
                                    static_cast<std::size_t>(std::max(e.corner_node_count, 0)));
    };
    // Counted first so that every list is allocated once.
    std::vector<long> counts(node_list.size(), 0);
    for (const auto& element : element_list)
        if (element->mark)
            for (std::size_t i = 0; i < nodes_of(*element); ++i)
            {
                const long n = element->node_indices[i];
                if (n >= 0 && n < node_total) ++counts[n];
            }
    for (std::size_t n = 0; n < node_list.size(); ++n)
    {
        node_list[n]->connected_elements.clear();
        node_list[n]->connected_elements.reserve(counts[n]);
    }
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        const CElem& element = *element_list[r];
        if (!element.mark) continue;
        for (std::size_t i = 0; i < nodes_of(element); ++i)
        {
            const long n = element.node_indices[i];
            if (n < 0 || n >= node_total) continue;
            std::vector<long>& list = node_list[n]->connected_elements;
            if (list.empty() || list.back() != static_cast<long>(r))
                list.push_back(static_cast<long>(r));
        }
    }
}

void CFEMesh::LinkNodesToNodes(bool all_nodes)
{
    std::vector<long> scratch;
    for (auto& node : node_list)
    {
        scratch.assign(node->connected_nodes.begin(), node->connected_nodes.end());
        for (long r : node->connected_elements)
        {
            const CElem& element = *element_list[r];
            const std::size_t k =
                all_nodes
                    ? element.node_indices.size()
                    : std::min(element.node_indices.size(),
                               static_cast<std::size_t>(std::max(element.corner_node_count, 0)));
            scratch.insert(scratch.end(), element.node_indices.begin(),
                           element.node_indices.begin() + static_cast<long>(k));
        }
        // ascending, without repeats
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
        node->connected_nodes.assign(scratch.begin(), scratch.end());
    }
}

void CFEMesh::ConstructGrid()
{
    // 1. Node-to-element links of the corner nodes.
    corner_node_count = static_cast<long>(node_list.size());
    LinkNodesToElements(false);

    // 2. Neighbours and edges, element by element.
    std::vector<CNode*> element_nodes;
    std::vector<CEdge*> element_edges;
    std::vector<int> orientation;
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        const long position = static_cast<long>(r);
        if (static_cast<int>(e.neighbors.size()) < e.face_count)
            e.neighbors.resize(e.face_count, nullptr);

        // 2.1 Face neighbours: an element that shares the face holds its first
        // node, so the elements at that node are the candidates.
        for (int g = 0; g < e.face_count; ++g)
        {
            if (e.neighbors[g]) continue;
            long face[kMaxFaceNodes];
            const int v = FaceNodeNumbers(e, g, face);
            if (v == 0) continue;
            bool found = false;
            for (long o_position : node_list[face[0]]->connected_elements)
            {
                if (o_position == position) continue;
                CElem& o = *element_list[o_position];
                if (!HoldsOtherNodes(o, face, v)) continue;
                for (int j = 0; j < o.face_count && !found; ++j)
                {
                    long other[kMaxFaceNodes];
                    if (FaceNodeNumbers(o, j, other) != v) continue;
                    bool same = true;
                    for (int i = 0; i < v && same; ++i)
                        same = std::find(other, other + v, face[i]) != other + v;
                    if (!same) continue;
                    e.neighbors[g] = &o;
                    if (static_cast<int>(o.neighbors.size()) <= j)
                        o.neighbors.resize(j + 1, nullptr);
                    o.neighbors[j] = &e;
                    found = true;
                }
                if (found) break;
            }
        }

        // 2.2 A line's slot k holds the element across its end node k: the
        // other element where exactly two meet.
        if (e.type == MshElemType::LINE && e.node_indices.size() >= 2)
            for (int k = 0; k < 2; ++k)
            {
                const std::vector<long>& at = node_list[e.node_indices[k]]->connected_elements;
                if (at.size() != 2 || (at[0] != position && at[1] != position)) continue;
                e.neighbors[k] = element_list[at[0] == position ? at[1] : at[0]].get();
            }

        // 2.3 Shared edges: an element that shares the edge holds its end node a.
        element_edges.assign(std::max(e.edge_count, 0), nullptr);
        orientation.assign(std::max(e.edge_count, 0), 1);
        for (int h = 0; h < e.edge_count; ++h)
        {
            long a = 0, b = 0;
            if (!EdgeNodeNumbers(e, h, a, b)) continue;
            CNode* node_a = node_list[a].get();
            CNode* node_b = node_list[b].get();
            CEdge* shared = nullptr;
            for (long f_position : node_a->connected_elements)
            {
                if (f_position == position) continue;
                // An edge object joins the node objects at its element's local
                // edge nodes, so the node objects identify it.
                const CElem& f = *element_list[f_position];
                if (std::find(f.node_indices.begin(), f.node_indices.end(), b) ==
                    f.node_indices.end())
                    continue;
                const int f_edges = std::min(f.edge_count, static_cast<int>(f.edges.size()));
                for (int g = 0; g < f_edges && !shared; ++g)
                {
                    CEdge* edge = f.edges[g];
                    if (edge && ((edge->nodes[0] == node_a && edge->nodes[1] == node_b) ||
                                 (edge->nodes[0] == node_b && edge->nodes[1] == node_a)))
                        shared = edge;
                }
                if (shared) break;
            }
            if (shared)
            {
                element_edges[h] = shared;
                if (shared->nodes[1] == node_a && shared->nodes[0] == node_b) orientation[h] = -1;
            }
            else
            {
                auto edge = std::make_unique<CEdge>(static_cast<long>(edge_list.size()), false);
                edge->nodes = {node_a, node_b, nullptr};
                element_edges[h] = edge.get();
                edge_list.push_back(std::move(edge));
            }
        }

        // 2.4 The element takes its edges and its corner node objects.
        e.quadratic = false;
        e.edge_orientation = orientation;
        e.edges = element_edges;
        element_nodes.clear();
        for (long n : e.node_indices) element_nodes.push_back(node_list[n].get());
        e.AssignNodes(element_nodes, true);
    }

    // 3. Counts by type, measures and boundary faces.
    long* const counts[7] = {&line_count, &quad_count,  &hex_count,    &tri_count,
                             &tet_count,  &prism_count, &pyramid_count};  // by type number
    for (long* count : counts) *count = 0;
    for (auto& element : element_list)
    {
        CElem& e = *element;
        const int number = static_cast<int>(e.type);
        if (number >= 1 && number <= 7)
            ++*counts[number - 1];
        else
            std::cerr << "CFEMesh::ConstructGrid MshElemType not handled" << std::endl;
        e.ComputeVolume();
        if (e.type == MshElemType::LINE) continue;
        for (int g = 0; g < e.face_count; ++g)
        {
            if (e.neighbors[g]) continue;
            auto face = std::make_unique<CElem>(static_cast<long>(face_list.size()), &e, g);
            ++e.boundary_face_count;
            e.neighbors[g] = face.get();
            face_list.push_back(std::move(face));
        }
    }

    // 4. Node count.
    total_node_count = static_cast<long>(node_list.size());

    // 5. Largest element dimension.
    if (hex_count + tet_count + prism_count + pyramid_count > 0)
        max_element_dim = 3;
    else if (quad_count + tri_count > 0)
        max_element_dim = 2;
    else
        max_element_dim = 1;
    if ((max_element_dim == 2 && line_count > 0) ||
        (max_element_dim == 3 && line_count + tri_count + quad_count > 0))
        mixed_dimension = true;

    // 6. Equation numbering and extents.
    node_numbers.clear();
    node_numbers.reserve(node_list.size());
    double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (std::size_t i = 0; i < node_list.size(); ++i)
    {
        CNode& node = *node_list[i];
        node.equation_index = static_cast<long>(i);
        node_numbers.push_back(node.index);
        const double xyz[3] = {node.x, node.y, node.z};
        for (int d = 0; d < 3; ++d)
        {
            low[d] = std::min(low[d], xyz[d]);
            high[d] = std::max(high[d], xyz[d]);
        }
    }

    // 7. Coordinate-system code from the extents.
    const double dx = high[0] - low[0];
    const double dy = high[1] - low[1];
    const double dz = high[2] - low[2];
    if (dx > 0 && dy < kEpsilon && dz < kEpsilon)
        coordinate_code = 10;
    else if (dy > 0 && dx < kEpsilon && dz < kEpsilon)
        coordinate_code = 11;
    else if (dz > 0 && dx < kEpsilon && dy < kEpsilon)
        coordinate_code = 12;
    else if (dx > 0 && dy > 0 && dz < kEpsilon)
        coordinate_code = 21;
    else if (dx > 0 && dz > 0 && dy < kEpsilon)
        coordinate_code = 22;
    else if (dx > 0 && dy > 0 && dz > 0)
        coordinate_code = 32;
    else if (dy > 0 && dz > 0 && dx < kEpsilon)
        coordinate_code = 32;  // a y-z plane: plane elements in space
    if (line_count > 0 && dx > 0 && ((dy > 0 && dz < kEpsilon) || (dz > 0 && dy < kEpsilon)))
        coordinate_code = 32;
    problem_dimension_index = coordinate_code / 10 - 1;

    // 8. Centroids: the mean of the corner nodes.
    for (auto& element : element_list)
    {
        CElem& e = *element;
        const int n = std::min(e.corner_node_count, static_cast<int>(e.nodes.size()));
        double sum[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < n; ++i)
        {
            sum[0] += e.nodes[i]->x;
            sum[1] += e.nodes[i]->y;
            sum[2] += e.nodes[i]->z;
        }
        if (n > 0)
            for (int d = 0; d < 3; ++d) e.centroid[d] = sum[d] / n;
    }

    // 9. Node-to-node links of the corner nodes.
    LinkNodesToNodes(false);
}

void MSHConstructAllGrids(bool fluid_momentum_present)
{
    RunPhaseScope phase(RunPhase::Topology);
    for (auto& mesh : all_meshes)
    {
        mesh->ConstructGrid();
        mesh->PrepareElementTransforms(fluid_momentum_present);
    }
}
