// The topology construction against the element-by-element searches it
// replaced (kept here as the reference): for every element its candidates
// were the elements at a face's first node and at an edge's first node, each
// searched for the other nodes. Both must give the same entities in the same
// numbering: neighbours, edges and their orientations, boundary faces and the
// node links, also for unmarked elements, repeated nodes and faces shared by
// more than two elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mesh/edge.h"
#include "mesh/mesh.h"
#include "mesh_test_support.h"

using Mesh_Group::CEdge;
using Mesh_Group::CElem;
using Mesh_Group::CNode;

namespace
{
// ---- The replaced construction of links, neighbours, edges and faces ----

struct ReferenceTopology
{
    std::vector<std::vector<long>> element_links;  // per node
    std::vector<std::vector<long>> node_links;     // per node
    std::vector<std::unique_ptr<CEdge>> edges;      // in order of their making
    // Per element and per face: its edges and their orientation signs.
    std::vector<std::vector<CEdge*>> element_edges, face_edges;
    std::vector<std::vector<int>> element_signs, face_signs;
};

bool HoldsOtherNodes(const CElem& element, const long* numbers, int n)
{
    for (int i = 1; i < n; ++i)
        if (std::find(element.node_indices.begin(), element.node_indices.end(), numbers[i]) ==
            element.node_indices.end())
            return false;
    return true;
}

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

// Steps 1 to 3 of the construction as they were, on a freshly read mesh.
ReferenceTopology ConstructReference(CFEMesh& mesh)
{
    ReferenceTopology t;
    auto& node_list = mesh.node_list;
    auto& element_list = mesh.element_list;
    // 1. Node-to-element links of the corner nodes of the marked elements.
    t.element_links.assign(node_list.size(), {});
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        const CElem& e = *element_list[r];
        if (!e.mark) continue;
        const std::size_t k = std::min(e.node_indices.size(),
                                       static_cast<std::size_t>(std::max(e.corner_node_count, 0)));
        for (std::size_t i = 0; i < k; ++i)
        {
            std::vector<long>& list = t.element_links[e.node_indices[i]];
            if (list.empty() || list.back() != static_cast<long>(r))
                list.push_back(static_cast<long>(r));
        }
    }
    // 2. Neighbours and edges, element by element.
    t.element_edges.assign(element_list.size(), {});
    t.element_signs.assign(element_list.size(), {});
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        const long position = static_cast<long>(r);
        if (static_cast<int>(e.neighbors.size()) < e.face_count)
            e.neighbors.resize(e.face_count, nullptr);
        for (int g = 0; g < e.face_count; ++g)
        {
            if (e.neighbors[g]) continue;
            long face[kMaxFaceNodes];
            const int v = FaceNodeNumbers(e, g, face);
            if (v == 0) continue;
            bool found = false;
            for (long o_position : t.element_links[face[0]])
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
        if (e.type == MshElemType::LINE && e.node_indices.size() >= 2)
            for (int k = 0; k < 2; ++k)
            {
                const std::vector<long>& at = t.element_links[e.node_indices[k]];
                if (at.size() != 2 || (at[0] != position && at[1] != position)) continue;
                e.neighbors[k] = element_list[at[0] == position ? at[1] : at[0]].get();
            }
        std::vector<CEdge*> element_edges(std::max(e.edge_count, 0), nullptr);
        std::vector<int> orientation(std::max(e.edge_count, 0), 1);
        for (int h = 0; h < e.edge_count; ++h)
        {
            long a = 0, b = 0;
            if (!EdgeNodeNumbers(e, h, a, b)) continue;
            CNode* node_a = node_list[a].get();
            CNode* node_b = node_list[b].get();
            CEdge* shared = nullptr;
            for (long f_position : t.element_links[a])
            {
                if (f_position == position) continue;
                const CElem& f = *element_list[f_position];
                if (std::find(f.node_indices.begin(), f.node_indices.end(), b) ==
                    f.node_indices.end())
                    continue;
                const std::vector<CEdge*>& f_list = t.element_edges[f_position];
                const int f_edges = std::min(f.edge_count, static_cast<int>(f_list.size()));
                for (int g = 0; g < f_edges && !shared; ++g)
                {
                    CEdge* edge = f_list[g];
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
                auto edge = std::make_unique<CEdge>(static_cast<long>(t.edges.size()), false);
                edge->nodes = {node_a, node_b, nullptr};
                element_edges[h] = edge.get();
                t.edges.push_back(std::move(edge));
            }
        }
        e.quadratic = false;
        t.element_signs[r] = orientation;
        t.element_edges[r] = element_edges;
        std::vector<CNode*> element_nodes;
        for (long n : e.node_indices) element_nodes.push_back(node_list[n].get());
        e.AssignNodes(element_nodes, true);
    }
    // 3. Boundary faces.
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        if (e.type == MshElemType::LINE) continue;
        for (int g = 0; g < e.face_count; ++g)
        {
            if (e.neighbors[g]) continue;
            auto face = std::make_unique<CElem>(static_cast<long>(mesh.face_list.size()), &e, g);
            // Face edge k joins face corners k and k+1; it is the owner's
            // edge between the same two local nodes.
            int local[kMaxFaceNodes];
            const int n = e.GetElementFaceNodes(g, local);
            const int corners = std::min(n, face->corner_node_count);
            const std::vector<CEdge*>& owner_edges = t.element_edges[r];
            std::vector<CEdge*> face_edges(std::max(corners, 0), nullptr);
            std::vector<int> face_signs(std::max(corners, 0), 1);
            for (int k = 0; k < corners; ++k)
            {
                const int c0 = local[k];
                const int c1 = local[(k + 1) % corners];
                for (int h = 0; h < e.edge_count; ++h)
                {
                    int ends[2] = {-1, -1};
                    e.GetLocalIndicesOfEdgeNodes(h, ends);
                    if (!((ends[0] == c0 && ends[1] == c1) || (ends[0] == c1 && ends[1] == c0)))
                        continue;
                    CEdge* edge = static_cast<std::size_t>(h) < owner_edges.size() ? owner_edges[h]
                                                                                    : nullptr;
                    if (edge)
                    {
                        face_edges[k] = edge;
                        edge->location_code = 'B';
                        if (ends[0] == c1) face_signs[k] = -1;
                    }
                    break;
                }
            }
            t.face_edges.push_back(face_edges);
            t.face_signs.push_back(face_signs);
            ++e.boundary_face_count;
            e.neighbors[g] = face.get();
            mesh.face_list.push_back(std::move(face));
        }
    }
    // 9. Node-to-node links of the corner nodes: sorted, without repeats.
    t.node_links.assign(node_list.size(), {});
    for (std::size_t n = 0; n < node_list.size(); ++n)
    {
        std::vector<long>& list = t.node_links[n];
        for (long r : t.element_links[n])
        {
            const CElem& e = *element_list[r];
            const std::size_t k = std::min(
                e.node_indices.size(), static_cast<std::size_t>(std::max(e.corner_node_count, 0)));
            list.insert(list.end(), e.node_indices.begin(), e.node_indices.begin() + k);
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return t;
}

// ---- Comparison by positions ----

// An entity by its list and position: 'e' element, 'f' face, '-' none.
std::string Where(const CFEMesh& mesh, const CElem* p)
{
    if (!p) return "-";
    for (std::size_t i = 0; i < mesh.element_list.size(); ++i)
        if (mesh.element_list[i].get() == p) return "e" + std::to_string(i);
    for (std::size_t i = 0; i < mesh.face_list.size(); ++i)
        if (mesh.face_list[i].get() == p) return "f" + std::to_string(i);
    return "?";
}

std::string EdgeAt(const std::vector<std::unique_ptr<CEdge>>& edge_list, const CEdge* p)
{
    if (!p) return "-";
    for (std::size_t i = 0; i < edge_list.size(); ++i)
        if (edge_list[i].get() == p) return std::to_string(i);
    return "?";
}

long NodeAt(const CFEMesh& mesh, const CNode* p)
{
    for (std::size_t i = 0; i < mesh.node_list.size(); ++i)
        if (mesh.node_list[i].get() == p) return static_cast<long>(i);
    return -1;
}

// Everything the construction leaves on an element or face, by positions;
// its edges and their signs as given, among the edges of the list.
std::vector<std::string> Describe(const CFEMesh& mesh, const CElem& e,
                                  const std::vector<std::unique_ptr<CEdge>>& edge_list,
                                  const std::vector<CEdge*>& edges, const std::vector<int>& signs)
{
    std::vector<std::string> d;
    for (long n : e.node_indices) d.push_back("n" + std::to_string(n));
    for (const CNode* n : e.nodes) d.push_back("o" + std::to_string(NodeAt(mesh, n)));
    for (const CElem* o : e.neighbors) d.push_back("nb " + Where(mesh, o));
    for (const CEdge* k : edges) d.push_back("ed " + EdgeAt(edge_list, k));
    for (int s : signs) d.push_back("or " + std::to_string(s));
    d.push_back("parent " + Where(mesh, e.Parent()));
    d.push_back("face " + std::to_string(e.LocalFaceIndex()) + " boundary " +
                std::to_string(e.boundary_face_count) + " code " + e.location_code);
    return d;
}

// edit changes both meshes once they are read (what the mesh file refuses);
// the elements unmarked_later are unmarked in the tested mesh after its
// construction, before the first look at its edges and node links (which
// are those of the construction).
void ExpectSameTopology(const std::string& text, const std::vector<long>& unmarked = {},
                        const std::function<void(CFEMesh&)>& edit = nullptr,
                        const std::vector<long>& unmarked_later = {})
{
    std::unique_ptr<CFEMesh> tested = mesh_test::ReadMeshText(text);
    std::unique_ptr<CFEMesh> reference = mesh_test::ReadMeshText(text);
    ASSERT_TRUE(tested && reference);
    if (edit)
    {
        edit(*tested);
        edit(*reference);
    }
    for (long r : unmarked)
    {
        tested->element_list[r]->mark = false;
        reference->element_list[r]->mark = false;
    }
    tested->ConstructGrid();
    for (long r : unmarked_later)
    {
        tested->element_list[r]->MarkWithNodesAndEdges(false);
        tested->LinkNodesToElements(false);
    }
    const ReferenceTopology t = ConstructReference(*reference);

    ASSERT_EQ(tested->EdgeList().size(), t.edges.size());
    for (std::size_t k = 0; k < t.edges.size(); ++k)
    {
        const CEdge& a = *tested->EdgeList()[k];
        const CEdge& b = *t.edges[k];
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(NodeAt(*tested, a.nodes[0]), NodeAt(*reference, b.nodes[0])) << "edge " << k;
        EXPECT_EQ(NodeAt(*tested, a.nodes[1]), NodeAt(*reference, b.nodes[1])) << "edge " << k;
        EXPECT_EQ(a.location_code, b.location_code) << "edge " << k;
    }
    ASSERT_EQ(tested->element_list.size(), reference->element_list.size());
    for (std::size_t r = 0; r < tested->element_list.size(); ++r)
    {
        const CElem& e = *tested->element_list[r];
        EXPECT_EQ(Describe(*tested, e, tested->EdgeList(), e.edges, e.edges.Signs()),
                  Describe(*reference, *reference->element_list[r], t.edges, t.element_edges[r],
                           t.element_signs[r]))
            << "element " << r;
    }
    ASSERT_EQ(tested->face_list.size(), reference->face_list.size());
    for (std::size_t f = 0; f < tested->face_list.size(); ++f)
    {
        const CElem& e = *tested->face_list[f];
        EXPECT_EQ(Describe(*tested, e, tested->EdgeList(), e.edges, e.edges.Signs()),
                  Describe(*reference, *reference->face_list[f], t.edges, t.face_edges[f],
                           t.face_signs[f]))
            << "face " << f;
    }
    for (std::size_t n = 0; n < tested->node_list.size(); ++n)
    {
        if (unmarked_later.empty())
        {
            EXPECT_EQ(tested->node_list[n]->connected_elements, t.element_links[n])
                << "node " << n;
        }
        EXPECT_EQ(tested->ConnectedNodes(n), t.node_links[n]) << "node " << n;
        EXPECT_EQ(tested->node_list[n]->location_code, reference->node_list[n]->location_code);
    }
}

// A box of kx x ky x kz unit hexahedra, nodes numbered x fastest.
std::string HexBox(int kx, int ky, int kz)
{
    std::vector<std::array<double, 3>> nodes;
    for (int z = 0; z <= kz; ++z)
        for (int y = 0; y <= ky; ++y)
            for (int x = 0; x <= kx; ++x) nodes.push_back({1.0 * x, 1.0 * y, 1.0 * z});
    auto at = [&](int x, int y, int z)
    { return std::to_string(x + (kx + 1) * (y + (ky + 1) * z)); };
    std::vector<std::string> elements;
    for (int z = 0; z < kz; ++z)
        for (int y = 0; y < ky; ++y)
            for (int x = 0; x < kx; ++x)
                elements.push_back("0 hex " + at(x, y, z) + " " + at(x + 1, y, z) + " " +
                                   at(x + 1, y + 1, z) + " " + at(x, y + 1, z) + " " +
                                   at(x, y, z + 1) + " " + at(x + 1, y, z + 1) + " " +
                                   at(x + 1, y + 1, z + 1) + " " + at(x, y + 1, z + 1));
    return mesh_test::OwnFormat(nodes, elements);
}
}  // namespace

TEST(TopologyReference, HexahedralBoxWithAndWithoutUnmarkedElements)
{
    ExpectSameTopology(HexBox(3, 2, 2));
    ExpectSameTopology(HexBox(3, 2, 2), {0, 4, 5, 11});
    ExpectSameTopology(HexBox(3, 2, 2), {}, nullptr, {0, 4, 5, 11});
}

// Every element type, faces shared between types, lines along edges and a
// face shared by three quadrilaterals (a "book" of three pages on one edge,
// whose later pages overwrite the neighbour slot of the first).
TEST(TopologyReference, MixedTypesAndFacesOfThreeElements)
{
    auto nodes = mesh_test::UnitCube();
    nodes.push_back({0.5, 0.5, 1.5});  // 8: apex of the pyramid on the top face
    nodes.push_back({0.5, -1, 1.2});   // 9: tetrahedron on a pyramid face
    nodes.push_back({2, 0, 0});        // 10, 11: a prism beside the hexahedron
    nodes.push_back({2, 1, 0});
    nodes.push_back({0, -1, 0});  // 12, 13, 14: three pages on the edge 0-4
    nodes.push_back({-1, 0, 0});
    nodes.push_back({-1, -1, 0});
    nodes.push_back({-1, -1, 1});  // 15: a triangle on the page
    ExpectSameTopology(mesh_test::OwnFormat(
        nodes, {"0 hex 0 1 2 3 4 5 6 7", "1 pyra 4 5 6 7 8", "2 tet 4 5 8 9",
                "3 pris 1 10 2 5 11 6", "4 line 0 1", "5 line 5 6", "6 quad 0 12 14 4",
                "7 quad 0 13 14 4", "8 quad 0 3 14 4", "9 tri 14 15 4", "10 line 14 4"}));
    ExpectSameTopology(mesh_test::OwnFormat(nodes, {"0 quad 0 12 15 4", "0 quad 0 13 15 4",
                                                    "0 quad 0 14 15 4", "0 tri 0 4 12"}),
                       {1});
}

// An element that names a node twice can hold a node pair on two edges: it
// makes an edge for each, and later elements share the first. The mesh file
// refuses such elements, so they are made after reading.
TEST(TopologyReference, RepeatedNodesInAnElement)
{
    auto nodes = mesh_test::UnitCube();
    nodes.push_back({0, 0, 2});  // 8
    nodes.push_back({1, 0, 2});  // 9
    nodes.push_back({1, 1, 2});  // 10
    ExpectSameTopology(mesh_test::OwnFormat(
                           nodes, {"0 tri 8 9 10", "0 hex 0 1 2 3 4 5 6 7", "0 tet 4 5 7 8",
                                   "0 hex 0 1 2 3 4 5 6 7", "0 tri 5 6 7", "0 line 5 7",
                                   "0 tri 8 9 10", "0 quad 9 8 4 5"}),
                       {},
                       [](CFEMesh& mesh)
                       {
                           // tri 8 9 8, hex 0 1 2 3 4 5 5 4, tri 5 5 7
                           mesh.element_list[0]->node_indices[2] = 8;
                           mesh.element_list[1]->node_indices[6] = 5;
                           mesh.element_list[1]->node_indices[7] = 4;
                           mesh.element_list[4]->node_indices[1] = 5;
                       });
}
