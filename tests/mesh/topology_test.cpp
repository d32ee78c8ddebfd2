// Topology construction: links, neighbours, edges, boundary faces, measures,
// coordinate codes and quadratic nodes, with counts worked out by hand.
#include "mesh/topology.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh/mesh_list.h"
#include "mesh_test_support.h"

using Mesh_Group::CElem;
using mesh_test::BuildMesh;
using mesh_test::OwnFormat;

namespace
{
TEST(Topology, TwoTrianglesShareAnEdge)
{
    auto mesh = BuildMesh(mesh_test::TwoTriangles());
    ASSERT_TRUE(mesh);
    const CElem& t0 = *mesh->element_list[0];
    const CElem& t1 = *mesh->element_list[1];
    EXPECT_EQ(mesh->EdgeList().size(), 5u);
    ASSERT_EQ(mesh->face_list.size(), 4u);
    for (const auto& face : mesh->face_list)
    {
        EXPECT_EQ(face->type, MshElemType::LINE);
        EXPECT_EQ(face->location_code, 'B');
    }
    EXPECT_EQ(t0.boundary_face_count, 2);
    EXPECT_EQ(t1.boundary_face_count, 2);
    // Triangle 0's face 2 (2, 0) is triangle 1's face 0 (0, 2).
    EXPECT_EQ(t0.neighbors[2], &t1);
    EXPECT_EQ(t1.neighbors[0], &t0);
    EXPECT_EQ(t0.neighbors[0]->Parent(), &t0);
    EXPECT_EQ(t1.neighbors[2]->Parent(), &t1);
    EXPECT_EQ(t0.edges[2], t1.edges[0]);
    EXPECT_EQ(t0.edges.Signs(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(t1.edges.Signs(), (std::vector<int>{-1, 1, 1}));
    EXPECT_EQ(mesh->coordinate_code, 21);
    EXPECT_EQ(problem_dimension_index, 1);
    EXPECT_FALSE(mesh->mixed_dimension);
    EXPECT_EQ(mesh->max_element_dim, 2);
    EXPECT_EQ(mesh->CountTriangles(), 2);
    EXPECT_EQ(mesh->corner_node_count, 4);
    EXPECT_EQ(mesh->total_node_count, 4);
    for (const CElem* t : {&t0, &t1})
    {
        EXPECT_DOUBLE_EQ(t->volume, 0.5);
        EXPECT_DOUBLE_EQ(t->LengthScale(), 2.8284271247461903);
    }
    EXPECT_NEAR(t0.centroid[0], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(t0.centroid[1], 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(t1.centroid[0], 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(t1.centroid[1], 2.0 / 3.0, 1e-15);
    EXPECT_EQ(mesh->ConnectedNodes(0), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(mesh->ConnectedNodes(1), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(mesh->ConnectedNodes(3), (std::vector<long>{0, 2, 3}));
    EXPECT_EQ(mesh->node_list[2]->connected_elements, (std::vector<long>{0, 1}));
    EXPECT_EQ(mesh->node_numbers, (std::vector<long>{0, 1, 2, 3}));
    for (long i = 0; i < 4; ++i) EXPECT_EQ(mesh->node_list[i]->equation_index, i);
    EXPECT_EQ(t1.nodes[1], mesh->node_list[2].get());
}

// One element of each type: counts of edges and boundary faces, measure,
// coordinate code and the node count after CreateQuadraticNodes.
// The node links are built when first asked for; they are those of the
// elements at construction, also after an element is switched off and the
// element links are rebuilt without it (as an excavation does).
TEST(Topology, NodeLinksAskedForLaterAreThoseOfTheConstruction)
{
    auto mesh = BuildMesh(mesh_test::TwoTriangles());
    ASSERT_TRUE(mesh);
    mesh->element_list[1]->mark = false;
    mesh->LinkNodesToElements(false);
    EXPECT_EQ(mesh->node_list[3]->connected_elements.size(), 0u);
    EXPECT_EQ(mesh->ConnectedNodes(0), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(mesh->ConnectedNodes(3), (std::vector<long>{0, 2, 3}));
    EXPECT_TRUE(mesh->ConnectedNodes(4).empty());  // no such node
}

// The counts of the linked nodes below a bound, before and after the links
// are built.
TEST(Topology, ConnectedNodesAreCountedWithoutBuildingThem)
{
    for (bool built : {false, true})
    {
        auto mesh = BuildMesh(mesh_test::TwoTriangles());
        ASSERT_TRUE(mesh);
        if (built) mesh->ConnectedNodes(0);
        std::vector<int32_t> counts;
        mesh->CountConnectedNodes(4, counts);
        EXPECT_EQ(counts, (std::vector<int32_t>{4, 3, 4, 3})) << built;
        mesh->CountConnectedNodes(2, counts);
        EXPECT_EQ(counts, (std::vector<int32_t>{2, 2})) << built;
        mesh->CountConnectedNodes(9, counts);  // (no more than the nodes)
        EXPECT_EQ(counts.size(), 4u);
    }
}

TEST(Topology, EveryElementTypeAlone)
{
    const auto cube = mesh_test::UnitCube();
    struct Case
    {
        const char* record;
        std::vector<std::array<double, 3>> nodes;
        std::size_t edges, faces;
        double volume;
        int code, dimension;
        std::size_t quadratic_nodes;
    } cases[] = {
        {"0 line 0 1", {{0, 0, 0}, {2, 0, 0}}, 0, 0, 2.0, 10, 1, 3},
        {"0 quad 0 1 2 3", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 4, 4, 1.0, 21, 2, 9},
        {"0 hex 0 1 2 3 4 5 6 7", cube, 12, 6, 1.0, 32, 3, 20},
        {"0 tri 0 1 2", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, 3, 0.5, 21, 2, 6},
        {"0 tet 0 1 2 3", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 6, 4, 1.0 / 6.0, 32, 3, 10},
        {"0 pris 0 1 2 3 4 5",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
         9,
         5,
         0.5,
         32,
         3,
         15},
        {"0 pyra 0 1 2 3 4",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
         8,
         5,
         1.0 / 3.0,
         32,
         3,
         13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        auto mesh = BuildMesh(c.nodes, {c.record});
        ASSERT_TRUE(mesh);
        const CElem& e = *mesh->element_list[0];
        EXPECT_EQ(mesh->EdgeList().size(), c.edges);
        EXPECT_EQ(mesh->face_list.size(), c.faces);
        EXPECT_EQ(e.boundary_face_count, static_cast<int>(c.faces));
        EXPECT_NEAR(e.volume, c.volume, 1e-15);
        EXPECT_EQ(mesh->coordinate_code, c.code);
        EXPECT_EQ(problem_dimension_index, c.code / 10 - 1);
        EXPECT_EQ(mesh->max_element_dim, c.dimension);
        EXPECT_FALSE(mesh->mixed_dimension);
        EXPECT_EQ(mesh->node_list.size(), c.nodes.size());
        EXPECT_EQ(mesh->element_list.size(), 1u);
        // Every face of a single element is a boundary face owned by it, in
        // its neighbour slot (lines have no boundary faces).
        for (const auto& face : mesh->face_list) EXPECT_EQ(face->Parent(), &e);
        for (int g = 0; g < e.face_count; ++g)
        {
            if (e.type == MshElemType::LINE)
            {
                EXPECT_EQ(e.neighbors[g], nullptr);
                continue;
            }
            ASSERT_NE(e.neighbors[g], nullptr);
            EXPECT_EQ(e.neighbors[g]->LocalFaceIndex(), g);
            EXPECT_EQ(e.neighbors[g], mesh->face_list[g].get());
        }
        mesh->CreateQuadraticNodes();
        EXPECT_EQ(mesh->node_list.size(), c.quadratic_nodes);
        EXPECT_EQ(mesh->total_node_count, static_cast<long>(c.quadratic_nodes));
        EXPECT_EQ(mesh->corner_node_count, static_cast<long>(c.nodes.size()));
        EXPECT_TRUE(e.quadratic);
        EXPECT_EQ(e.node_indices.size(), c.quadratic_nodes);
        EXPECT_EQ(mesh->node_numbers.size(), c.quadratic_nodes);
        EXPECT_EQ(mesh->NodeCount(true), static_cast<long>(c.quadratic_nodes));
        EXPECT_EQ(mesh->NodeCount(false), static_cast<long>(c.nodes.size()));
        // Every node of the element sees all the element's nodes.
        for (std::size_t n = 0; n < mesh->node_list.size(); ++n)
            EXPECT_EQ(mesh->ConnectedNodes(n).size(), c.quadratic_nodes);
    }
}

TEST(Topology, HexahedronFacesAndQuadraticNodePlacement)
{
    auto mesh = BuildMesh(mesh_test::UnitCube(), {"0 hex 0 1 2 3 4 5 6 7"});
    const CElem& hex = *mesh->element_list[0];
    for (int f = 0; f < 6; ++f)
    {
        const CElem& face = *hex.neighbors[f];
        EXPECT_EQ(face.type, MshElemType::QUAD);
        EXPECT_EQ(face.LocalFaceIndex(), f);
        EXPECT_NEAR(face.ComputeMeasure(), 1.0, 1e-15);
        for (const auto* edge : face.edges) EXPECT_NE(edge, nullptr);
    }
    EXPECT_EQ(mesh->face_list[1]->node_indices, (std::vector<long>{4, 5, 6, 7}));
    // Face 2 (corners 0 4 5 1) takes the owner's edges 8, 4, 9, 0 and marks
    // them boundary edges.
    const auto& edges = mesh->EdgeList();
    ASSERT_EQ(edges.size(), 12u);
    const CElem& face = *mesh->face_list[2];
    EXPECT_EQ(face.edges, (std::vector<Mesh_Group::CEdge*>{edges[8].get(), edges[4].get(),
                                                           edges[9].get(), edges[0].get()}));
    EXPECT_EQ(face.edges.Signs(), (std::vector<int>{1, 1, -1, -1}));
    EXPECT_EQ(edges[8]->location_code, 'B');
    EXPECT_EQ(hex.edges[8], edges[8].get());
    EXPECT_EQ(hex.LengthScale(), 1.0);

    mesh->CreateQuadraticNodes();
    // Middle node of edge k is local node 8 + k, at the edge's midpoint.
    for (int k = 0; k < 12; ++k)
    {
        int ends[2];
        hex.GetLocalIndicesOfEdgeNodes(k, ends);
        const auto& m = *hex.nodes[8 + k];
        EXPECT_DOUBLE_EQ(m.x, 0.5 * (hex.nodes[ends[0]]->x + hex.nodes[ends[1]]->x)) << k;
        EXPECT_DOUBLE_EQ(m.y, 0.5 * (hex.nodes[ends[0]]->y + hex.nodes[ends[1]]->y)) << k;
        EXPECT_DOUBLE_EQ(m.z, 0.5 * (hex.nodes[ends[0]]->z + hex.nodes[ends[1]]->z)) << k;
        EXPECT_EQ(m.index, 8 + k);
        EXPECT_EQ(m.equation_index, 8 + k);
        EXPECT_EQ(mesh->EdgeList()[k]->nodes[2], &m);
    }
    // A second call changes nothing.
    mesh->CreateQuadraticNodes();
    EXPECT_EQ(mesh->node_list.size(), 20u);
}

TEST(Topology, QuadraticNodesOfTwoTrianglesAreShared)
{
    auto mesh = BuildMesh(mesh_test::TwoTriangles());
    mesh->CreateQuadraticNodes();
    ASSERT_EQ(mesh->node_list.size(), 9u);
    const double expected[5][3] = {
        {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}};
    for (int i = 0; i < 5; ++i)
    {
        const auto& node = *mesh->node_list[4 + i];
        EXPECT_DOUBLE_EQ(node.x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(node.y, expected[i][1]) << i;
        EXPECT_EQ(node.index, 4 + i);
    }
    EXPECT_EQ(mesh->element_list[1]->node_indices, (std::vector<long>{0, 2, 3, 6, 7, 8}));
    EXPECT_EQ(mesh->element_list[0]->node_indices, (std::vector<long>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(mesh->node_list[6]->connected_elements, (std::vector<long>{0, 1}));
    EXPECT_EQ(mesh->ConnectedNodes(6), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(mesh->ConnectedNodes(4), (std::vector<long>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(mesh->node_numbers.size(), 9u);
}

TEST(Topology, TwoQuadrilateralsAndAMixedLine)
{
    const std::vector<std::array<double, 3>> nodes = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                                      {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    auto quads = BuildMesh(nodes, {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    EXPECT_EQ(quads->EdgeList().size(), 7u);
    EXPECT_EQ(quads->face_list.size(), 6u);
    EXPECT_EQ(quads->element_list[0]->neighbors[1], quads->element_list[1].get());
    EXPECT_EQ(quads->element_list[1]->neighbors[3], quads->element_list[0].get());
    EXPECT_EQ(quads->element_list[1]->edges.Signs(), (std::vector<int>{1, 1, 1, -1}));
    EXPECT_FALSE(quads->mixed_dimension);
    quads->CreateQuadraticNodes();
    EXPECT_EQ(quads->node_list.size(), 15u);  // 6 corners, 7 edge middles, 2 centres
    // The first quadrilateral's centre comes after its four edge middles.
    const auto& centre = *quads->node_list[10];
    EXPECT_EQ(quads->element_list[0]->node_indices[8], 10);
    EXPECT_DOUBLE_EQ(centre.x, 0.5);
    EXPECT_DOUBLE_EQ(centre.y, 0.5);

    // A line along the bottom edge of the first quadrilateral: mixed
    // dimension, neighbours across its end nodes, and the quadrilateral's
    // middle node of that edge.
    auto mixed = BuildMesh(nodes, {"0 quad 0 1 4 3", "0 quad 1 2 5 4", "1 line 0 1"});
    EXPECT_TRUE(mixed->mixed_dimension);
    EXPECT_EQ(mixed->coordinate_code, 32);  // lines in the x-y plane
    EXPECT_EQ(mixed->CountLines(), 1);
    const CElem& line = *mixed->element_list[2];
    EXPECT_EQ(line.neighbors[0], mixed->element_list[0].get());  // node 0: quad 0 and the line
    mixed->CreateQuadraticNodes();
    EXPECT_EQ(mixed->node_list.size(), 15u);
    EXPECT_EQ(line.node_indices.size(), 3u);
    EXPECT_EQ(line.node_indices[2], mixed->element_list[0]->node_indices[4]);

    // Two separate lines get middle nodes of their own.
    auto lines =
        BuildMesh({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}}, {"0 line 0 1", "0 line 2 3"});
    EXPECT_EQ(lines->coordinate_code, 10);
    lines->CreateQuadraticNodes();
    ASSERT_EQ(lines->node_list.size(), 6u);
    EXPECT_DOUBLE_EQ(lines->node_list[4]->x, 0.5);
    EXPECT_DOUBLE_EQ(lines->node_list[5]->x, 4.0);
}

TEST(Topology, LineNeighboursFollowTheirEndNodes)
{
    // Three lines in a row: the middle one has the first across node 1 and
    // the last across node 2.
    auto mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                          {"0 line 0 1", "0 line 1 2", "0 line 2 3"});
    const CElem& middle = *mesh->element_list[1];
    EXPECT_EQ(middle.neighbors[0], mesh->element_list[0].get());
    EXPECT_EQ(middle.neighbors[1], mesh->element_list[2].get());
    EXPECT_EQ(mesh->element_list[0]->neighbors[0], nullptr);  // a free end
    EXPECT_EQ(mesh->element_list[0]->neighbors[1], &middle);
    EXPECT_TRUE(mesh->face_list.empty());  // lines get no boundary faces
    EXPECT_TRUE(mesh->EdgeList().empty());
}

// A hexahedron with a pyramid on its top face, a tetrahedron on one pyramid
// face and a line along a hexahedron edge; counts worked out by hand.
TEST(Topology, MixedVolumeMesh)
{
    auto nodes = mesh_test::UnitCube();
    nodes.push_back({0.5, 0.5, 1.5});  // 8: apex
    nodes.push_back({0.5, -1, 1.2});   // 9: outside the pyramid face 4 5 8
    auto mesh = BuildMesh(
        nodes, {"0 hex 0 1 2 3 4 5 6 7", "1 pyra 4 5 6 7 8", "2 tet 4 5 8 9", "3 line 0 1"});
    const CElem& hex = *mesh->element_list[0];
    const CElem& pyramid = *mesh->element_list[1];
    const CElem& tet = *mesh->element_list[2];
    const CElem& line = *mesh->element_list[3];
    EXPECT_EQ(mesh->EdgeList().size(), 19u);  // 12 + 4 apex edges + 3 to node 9
    EXPECT_EQ(mesh->face_list.size(), 11u);  // 5 + 3 + 3
    EXPECT_EQ(hex.neighbors[1], &pyramid);
    EXPECT_EQ(pyramid.neighbors[0], &hex);
    EXPECT_EQ(pyramid.neighbors[1], &tet);
    EXPECT_EQ(hex.boundary_face_count, 5);
    EXPECT_EQ(pyramid.boundary_face_count, 3);
    EXPECT_EQ(tet.boundary_face_count, 3);
    EXPECT_EQ(line.neighbors[0], &hex);
    EXPECT_EQ(line.neighbors[1], &hex);
    EXPECT_NEAR(pyramid.volume, 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(tet.volume, 0.1, 1e-15);
    EXPECT_TRUE(mesh->mixed_dimension);
    EXPECT_EQ(mesh->max_element_dim, 3);
    EXPECT_EQ(mesh->coordinate_code, 32);
    EXPECT_EQ(mesh->CountHexahedra() + mesh->CountPyramids() + mesh->CountTetrahedra(), 3);
    // Face types: the hexahedron's quadrilaterals, the pyramid's and the
    // tetrahedron's triangles.
    int quads = 0, tris = 0;
    for (const auto& face : mesh->face_list) (face->type == MshElemType::QUAD ? quads : tris)++;
    EXPECT_EQ(quads, 5);
    EXPECT_EQ(tris, 6);

    mesh->CreateQuadraticNodes();
    EXPECT_EQ(mesh->node_list.size(), 29u);  // 10 corners + 19 edge middles; the line shares one
    EXPECT_EQ(line.node_indices[2], hex.node_indices[8]);
    EXPECT_EQ(pyramid.node_indices.size(), 13u);
    EXPECT_EQ(pyramid.node_indices[5], hex.node_indices[12]);  // shared edge 4-5
}

TEST(Topology, CoordinateCodes)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<double, 3>> nodes;
        std::vector<std::string> elements;
        int code;
    } cases[] = {
        {"triangle in z = 5", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {"0 tri 0 1 2"}, 21},
        {"triangle in x-z", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {"0 tri 0 1 2"}, 22},
        {"lines along x", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"}, 10},
        {"lines along y", {{0, 0, 0}, {0, 1, 0}}, {"0 line 0 1"}, 11},
        {"lines along z", {{0, 0, 0}, {0, 0, 1}}, {"0 line 0 1"}, 12},
        {"line in x-y", {{0, 0, 0}, {1, 1, 0}}, {"0 line 0 1"}, 32},
        {"line in x-z", {{0, 0, 0}, {1, 0, 1}}, {"0 line 0 1"}, 32},
        {"line in y-z", {{0, 0, 0}, {0, 1, 1}}, {"0 line 0 1"}, 32},
        {"triangle in y-z", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {"0 tri 0 1 2"}, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto mesh = BuildMesh(c.nodes, c.elements);
        EXPECT_EQ(mesh->coordinate_code, c.code);
        EXPECT_EQ(problem_dimension_index, c.code / 10 - 1);
    }

    // A mesh with a single point keeps the initial code.
    auto point = BuildMesh({{1, 1, 1}}, {});
    EXPECT_EQ(point->coordinate_code, 1);
    EXPECT_EQ(problem_dimension_index, -1);
}

TEST(Topology, AllMeshesAreBuiltWithTheirTransforms)
{
    all_meshes.clear();
    all_meshes.push_back(mesh_test::ReadMeshText(mesh_test::TwoTriangles()));
    // Two triangles folded along the x axis: plane elements in space.
    all_meshes.push_back(mesh_test::ReadMeshText(
        OwnFormat({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {"0 tri 0 1 2", "0 tri 0 1 3"})));
    MSHConstructAllGrids(false);
    EXPECT_EQ(all_meshes[0]->EdgeList().size(), 5u);
    EXPECT_FALSE(all_meshes[0]->element_list[0]->Transform());  // code 21: none
    EXPECT_EQ(all_meshes[1]->coordinate_code, 32);
    EXPECT_TRUE(all_meshes[1]->element_list[1]->Transform());
    EXPECT_EQ(problem_dimension_index, 2);  // the last mesh decides
    MSHDestroyAll();
}
}  // namespace
