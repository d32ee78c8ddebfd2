// Node services after the topology is built.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "mesh_test_support.h"

using mesh_test::BuildMesh;

namespace
{
TEST(NearestNode, StrictlyNearerWinsAndTiesKeepTheEarlier)
{
    auto mesh = BuildMesh(mesh_test::TwoTriangles());
    const double centre[3] = {0.5, 0.5, 0.0};  // equally near all four corners
    EXPECT_EQ(mesh->FindNearestNode(centre), 0);
    const double near_two[3] = {0.9, 0.8, 0.0};
    EXPECT_EQ(mesh->FindNearestNode(near_two), 2);
    const std::array<double, 3> near_three = {-1.0, 2.0, 0.0};
    EXPECT_EQ(mesh->FindNearestNode(near_three), 3);

    // Middle nodes count only in quadratic mode.
    mesh->CreateQuadraticNodes();
    const double mid[3] = {0.5, 0.0, 0.0};
    EXPECT_EQ(mesh->FindNearestNode(mid), 0);
    mesh->quadratic_mode = true;
    EXPECT_EQ(mesh->FindNearestNode(mid), 4);

    auto single = BuildMesh({{3, 3, 3}}, {});
    EXPECT_EQ(single->FindNearestNode(centre), 0);

    CFEMesh empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.FindNearestNode(centre), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CFEMesh::FindNearestNode: the mesh has no nodes\n");
}

TEST(MaterialGroupNodes, MarkedElementsOfTheGroupEachNodeOnce)
{
    auto mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                          {"1 tri 0 1 2", "1 tri 0 2 3", "0 tri 1 4 5", "1 tri 1 5 2"});
    std::vector<long> nodes = {99};
    mesh->CollectMaterialGroupNodes(1, nodes, false);
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 2, 3, 5}));
    mesh->element_list[3]->mark = false;
    mesh->CollectMaterialGroupNodes(1, nodes, false);
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 2, 3}));
    mesh->CollectMaterialGroupNodes(0, nodes, false);
    EXPECT_EQ(nodes, (std::vector<long>{1, 4, 5}));
    mesh->CollectMaterialGroupNodes(7, nodes, false);
    EXPECT_TRUE(nodes.empty());

    // With all nodes: the middle nodes follow each element's corners.
    mesh->element_list[3]->mark = true;
    mesh->CreateQuadraticNodes();
    mesh->CollectMaterialGroupNodes(0, nodes, true);
    EXPECT_EQ(nodes.size(), 6u);
    mesh->CollectMaterialGroupNodes(1, nodes, true);
    // 5 corners, and the middles of edges 0-1, 1-2, 2-0, 2-3, 3-0, 1-5, 5-2
    EXPECT_EQ(nodes.size(), 12u);
}

TEST(ElementTransforms, OnlyWhereTheElementCodeNeedsThem)
{
    auto has_transform = [](const CFEMesh& mesh)
    {
        std::vector<bool> result;
        for (const auto& e : mesh.element_list) result.push_back(static_cast<bool>(e->Transform()));
        return result;
    };

    auto tets = BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {"0 tet 0 1 2 3"});
    tets->PrepareElementTransforms(true);
    EXPECT_EQ(has_transform(*tets), (std::vector<bool>{false}));

    // A plane mesh in x-z: its quadrilaterals need none, with or without
    // fluid momentum (lines would have made the code 32).
    const std::vector<std::array<double, 3>> xz = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    auto plane = BuildMesh(xz, {"0 quad 0 1 2 3"});
    ASSERT_EQ(plane->coordinate_code, 22);
    plane->PrepareElementTransforms(false);
    plane->PrepareElementTransforms(true);
    EXPECT_EQ(has_transform(*plane), (std::vector<bool>{false}));
    auto with_line = BuildMesh(xz, {"0 quad 0 1 2 3", "0 line 0 1"});
    ASSERT_EQ(with_line->coordinate_code, 32);
    with_line->PrepareElementTransforms(false);
    EXPECT_EQ(has_transform(*with_line), (std::vector<bool>{true, true}));

    // Code 32: every marked line, quadrilateral and triangle.
    auto space = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                           {"0 quad 0 1 2 3", "0 tri 0 1 4", "0 line 0 4", "0 tri 0 3 4"});
    ASSERT_EQ(space->coordinate_code, 32);
    space->element_list[3]->mark = false;
    space->PrepareElementTransforms(false);
    EXPECT_EQ(has_transform(*space), (std::vector<bool>{true, true, true, false}));
    // The triangle in the x-z plane: normal (0, -1, 0) from (p1 - p0) x (p2 - p1).
    EXPECT_NEAR(space->element_list[1]->GetTransformEntry(7), -1.0, 1e-15);
}

TEST(FaceNormals, InPlaneNormalsOfBoundaryEdgesBuiltOnce)
{
    auto mesh = BuildMesh(mesh_test::TwoTriangles());
    mesh->element_list[1]->mark = false;
    mesh->BuildFaceNormalVectors();
    ASSERT_EQ(mesh->face_normal_list.size(), 4u);
    // Faces in order: triangle 0 edges 0-1 and 1-2, triangle 1 edges 2-3 and 3-0.
    const double expected[4][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int f = 0; f < 4; ++f)
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(mesh->face_normal_list[f][d], expected[f][d], 1e-15) << f << d;
    for (const auto& face : mesh->face_list) EXPECT_DOUBLE_EQ(face->volume, 1.0);

    mesh->element_list[1]->mark = true;
    mesh->BuildFaceNormalVectors();  // built already
    EXPECT_EQ(mesh->face_normal_list.size(), 4u);
    EXPECT_EQ(mesh->face_normal_list[2][0], 0.0);

    // A mesh of lines has no boundary faces, and nothing is built.
    auto lines = BuildMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    lines->BuildFaceNormalVectors();
    EXPECT_TRUE(lines->face_normal_list.empty());
}

TEST(FaceNormals, OrientationMarksTheTopFacesOfABox)
{
    // Two unit cubes side by side along x.
    std::vector<std::array<double, 3>> nodes;
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) nodes.push_back({double(x), double(y), double(z)});
    // node (x, y, z) = x + 3 y + 6 z
    auto mesh = BuildMesh(nodes, {"0 hex 0 1 4 3 6 7 10 9", "0 hex 1 2 5 4 7 8 11 10"});
    ASSERT_EQ(mesh->face_list.size(), 10u);
    mesh->OrientFaceNormals();
    EXPECT_TRUE(mesh->face_normals_oriented);
    int marked = 0;
    for (const auto& face : mesh->face_list)
    {
        double z_sum = 0.0;
        for (long n : face->node_indices) z_sum += mesh->node_list[n]->z;
        const bool top = z_sum == 4.0;
        EXPECT_EQ(face->mark, top);
        if (top)
        {
            ++marked;
            EXPECT_NEAR(face->GetTransformEntry(6), 0.0, 1e-15);
            EXPECT_NEAR(face->GetTransformEntry(7), 0.0, 1e-15);
            EXPECT_NEAR(face->GetTransformEntry(8), 1.0, 1e-15);
        }
        EXPECT_DOUBLE_EQ(face->volume, 1.0);
    }
    EXPECT_EQ(marked, 2);
}

TEST(PatchAreas, OneThirdOfTheTrianglesAroundANode)
{
    auto mesh = BuildMesh(mesh_test::TwoTriangles());
    mesh->ComputeNodePatchAreas();
    const double expected[4] = {1.0 / 3.0, 1.0 / 6.0, 1.0 / 3.0, 1.0 / 6.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(mesh->NodePatchArea(i), expected[i], 1e-15) << i;

    // The fourth corner of a quadrilateral is not among its first three nodes:
    // that element adds nothing to it.
    auto quad = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {"0 quad 0 1 2 3"});
    quad->ComputeNodePatchAreas();
    EXPECT_EQ(quad->NodePatchArea(3), 0.0);
    // Node 0 sees corners 2 (the diagonal through the centroid: no area) and 1.
    EXPECT_NEAR(quad->NodePatchArea(0), 0.125, 1e-15);

    // Lines have fewer than three corners and add nothing.
    auto lines = BuildMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    lines->ComputeNodePatchAreas();
    EXPECT_EQ(lines->NodePatchArea(0), 0.0);
}
}  // namespace
