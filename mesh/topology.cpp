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

// True when the element holds every one of the numbers.
bool HoldsNodes(const CElem& element, const long* numbers, int n)
{
    const long* first = element.node_indices.begin();
    const long* last = element.node_indices.end();
    for (int i = 0; i < n; ++i)
    {
        bool held = false;
        for (const long* p = first; p != last && !held; ++p) held = *p == numbers[i];
        if (!held) return false;
    }
    return true;
}

// True when the n numbers a are all among the n numbers b.
bool SameFace(const long* a, const long* b, int n)
{
    for (int i = 0; i < n; ++i)
    {
        bool found = false;
        for (int k = 0; k < n && !found; ++k) found = b[k] == a[i];
        if (!found) return false;
    }
    return true;
}

// The edges made so far, reachable from each of their end nodes in the
// order of their making, with the element that made each: the shared edge of
// a node pair is the first one made by another marked element (the edges of
// unmarked elements are not shared, as only marked elements are linked to
// their nodes). Slot 2 k + s stands for edge k at its end node s.
class EdgesAtNodes
{
public:
    explicit EdgesAtNodes(std::size_t nodes) : first_(nodes, -1), last_(nodes, -1) {}

    // The first edge joining a and b that a marked element other than
    // `element` made; -1 when there is none.
    int32_t Find(long a, long b, int32_t element) const
    {
        for (int32_t slot = first_[a]; slot >= 0; slot = next_[slot])
        {
            const int32_t k = slot / 2;
            if (ends_[slot ^ 1] == b && maker_[k] >= 0 && maker_[k] != element) return k;
        }
        return -1;
    }
    // Edge k (the next one made), joining a and b, made by the element.
    void Add(int32_t k, long a, long b, int32_t element, bool marked)
    {
        maker_.push_back(marked ? element : -1);
        ends_.push_back(static_cast<int32_t>(a));
        ends_.push_back(static_cast<int32_t>(b));
        next_.push_back(-1);
        next_.push_back(-1);
        Append(2 * k, a);
        Append(2 * k + 1, b);
    }

private:
    void Append(int32_t slot, long node)
    {
        if (last_[node] < 0)
            first_[node] = slot;
        else
            next_[last_[node]] = slot;
        last_[node] = slot;
    }

    std::vector<int32_t> first_, last_;  // per node, its first and last slot
    std::vector<int32_t> next_;          // per slot, the next slot at the same node
    std::vector<int32_t> ends_;          // per slot, its node
    std::vector<int32_t> maker_;         // per edge, the element that made it
};
}  // namespace

void CFEMesh::ShowElementLinks(const std::vector<std::size_t>& starts)
{
    for (std::size_t n = 0; n < node_list.size(); ++n)
        node_list[n]->connected_elements =
            Mesh_Group::NodeLinks(element_links_.data() + starts[n],
                                  static_cast<int32_t>(starts[n + 1] - starts[n]));
}

void CFEMesh::ShowNodeLinks(const std::vector<std::size_t>& starts)
{
    for (std::size_t n = 0; n < node_list.size(); ++n)
        node_list[n]->connected_nodes = Mesh_Group::NodeLinks(
            node_links_.data() + starts[n], static_cast<int32_t>(starts[n + 1] - starts[n]));
}

void CFEMesh::BuildElementLinks(bool marked_only, bool corners_only)
{
    const std::size_t node_total = node_list.size();
    auto nodes_of = [corners_only](const CElem& e)
    {
        return corners_only
                   ? std::min(e.node_indices.size(),
                              static_cast<std::size_t>(std::max(e.corner_node_count, 0)))
                   : e.node_indices.size();
    };
    // Each element once per node: the last element linked to every node.
    std::vector<int32_t> last(node_total, -1);
    auto for_each_link = [&](auto link)
    {
        std::fill(last.begin(), last.end(), -1);
        for (std::size_t r = 0; r < element_list.size(); ++r)
        {
            const CElem& e = *element_list[r];
            if (marked_only && !e.mark) continue;
            const std::size_t k = nodes_of(e);
            for (std::size_t i = 0; i < k; ++i)
            {
                const long n = e.node_indices[i];
                if (n < 0 || static_cast<std::size_t>(n) >= node_total) continue;
                if (last[n] == static_cast<int32_t>(r)) continue;
                last[n] = static_cast<int32_t>(r);
                link(static_cast<std::size_t>(n), static_cast<int32_t>(r));
            }
        }
    };
    // Counted first, then filled: one table without gaps.
    std::vector<std::size_t> starts(node_total + 1, 0);
    for_each_link([&starts](std::size_t n, int32_t) { ++starts[n + 1]; });
    for (std::size_t n = 0; n < node_total; ++n) starts[n + 1] += starts[n];
    element_links_.assign(starts[node_total], 0);
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for_each_link([this, &next](std::size_t n, int32_t r) { element_links_[next[n]++] = r; });
    ShowElementLinks(starts);
}

void CFEMesh::LinkNodesToElements(bool all_nodes)
{
    BuildElementLinks(true, !all_nodes);
}

void CFEMesh::LinkNodesToNodes(bool all_nodes)
{
    const std::size_t node_total = node_list.size();
    // The node's old links and the nodes of its connected elements,
    // ascending, without repeats; a stamp per node keeps each out of the
    // list once it is in.
    std::vector<int32_t> stamp(node_total, -1);
    std::vector<long> scratch;
    auto collect = [&](std::size_t n)
    {
        scratch.clear();
        const CNode& node = *node_list[n];
        auto add = [&](long m)
        {
            if (m >= 0 && static_cast<std::size_t>(m) < node_total)
            {
                if (stamp[m] == static_cast<int32_t>(n)) return;
                stamp[m] = static_cast<int32_t>(n);
            }
            scratch.push_back(m);
        };
        for (long m : node.connected_nodes) add(m);
        for (long r : node.connected_elements)
        {
            const CElem& element = *element_list[r];
            const std::size_t k =
                all_nodes
                    ? element.node_indices.size()
                    : std::min(element.node_indices.size(),
                               static_cast<std::size_t>(std::max(element.corner_node_count, 0)));
            for (std::size_t i = 0; i < k; ++i) add(element.node_indices[i]);
        }
        std::sort(scratch.begin(), scratch.end());
        // numbers outside the node list are not stamped
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    };
    std::vector<std::size_t> starts(node_total + 1, 0);
    for (std::size_t n = 0; n < node_total; ++n)
    {
        collect(n);
        starts[n + 1] = starts[n] + scratch.size();
    }
    std::vector<int32_t> links(starts[node_total]);
    std::fill(stamp.begin(), stamp.end(), -1);
    for (std::size_t n = 0; n < node_total; ++n)
    {
        collect(n);
        std::copy(scratch.begin(), scratch.end(), links.begin() + static_cast<long>(starts[n]));
    }
    node_links_.swap(links);
    ShowNodeLinks(starts);
}

void CFEMesh::ConstructGrid()
{
    // 1. Node-to-element links of the corner nodes.
    corner_node_count = static_cast<long>(node_list.size());
    LinkNodesToElements(false);

    // 2. Neighbours and edges, element by element. The node links list
    // the elements at their corners: where no element holds more nodes, an
    // element at a face's first node that is not at its second does not
    // hold the face.
    const bool corners_only =
        std::all_of(element_list.begin(), element_list.end(), [](const auto& e)
                    { return e->node_indices.size() <= static_cast<std::size_t>(e->corner_node_count); });
    EdgesAtNodes edges_at_nodes(node_list.size());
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
        // node, so the elements at it are the candidates, in their order;
        // those also at the second node (both lists ascend) where that
        // decides.
        for (int g = 0; g < e.face_count; ++g)
        {
            if (e.neighbors[g]) continue;
            long face[kMaxFaceNodes];
            const int v = FaceNodeNumbers(e, g, face);
            if (v == 0) continue;
            const Mesh_Group::NodeLinks at_first = node_list[face[0]]->connected_elements;
            const Mesh_Group::NodeLinks at_second =
                corners_only && v > 1 ? node_list[face[1]]->connected_elements : at_first;
            auto second = at_second.begin();
            bool found = false;
            for (long o_position : at_first)
            {
                if (o_position == position) continue;
                while (second != at_second.end() && *second < o_position) ++second;
                if (second == at_second.end()) break;
                if (*second != o_position) continue;
                CElem& o = *element_list[o_position];
                if (!HoldsNodes(o, face + 1, v - 1)) continue;
                for (int j = 0; j < o.face_count && !found; ++j)
                {
                    long other[kMaxFaceNodes];
                    if (FaceNodeNumbers(o, j, other) != v) continue;
                    if (!SameFace(face, other, v)) continue;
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
                const Mesh_Group::NodeLinks at = node_list[e.node_indices[k]]->connected_elements;
                if (at.size() != 2 || (at[0] != position && at[1] != position)) continue;
                e.neighbors[k] = element_list[at[0] == position ? at[1] : at[0]].get();
            }

        // 2.3 Shared edges: the first edge joining the two nodes that another
        // element made (the one every later element takes), or a new one.
        element_edges.assign(std::max(e.edge_count, 0), nullptr);
        orientation.assign(std::max(e.edge_count, 0), 1);
        for (int h = 0; h < e.edge_count; ++h)
        {
            long a = 0, b = 0;
            if (!EdgeNodeNumbers(e, h, a, b)) continue;
            CNode* node_a = node_list[a].get();
            CNode* node_b = node_list[b].get();
            const int32_t k = edges_at_nodes.Find(a, b, static_cast<int32_t>(r));
            if (k >= 0)
            {
                CEdge* shared = edge_list[k].get();
                element_edges[h] = shared;
                if (shared->nodes[1] == node_a && shared->nodes[0] == node_b) orientation[h] = -1;
            }
            else
            {
                const auto made = static_cast<int32_t>(edge_list.size());
                auto edge = std::make_unique<CEdge>(static_cast<long>(made), false);
                edge->nodes = {node_a, node_b, nullptr};
                element_edges[h] = edge.get();
                edge_list.push_back(std::move(edge));
                edges_at_nodes.Add(made, a, b, static_cast<int32_t>(r), e.mark);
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
