// Moving meshes: marking the mobile nodes of an unconfined aquifer and
// moving the free-surface columns to the computed head.
#include "processes/moving_mesh.h"

#include <gtest/gtest.h>

#include "materials/medium_properties.h"
#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"
#include "processes/process.h"
#include "test_support.h"

namespace
{
// Three vertical columns of three nodes (two layers), numbered layer by
// layer from the top: top 0, 1, 2 at z 10, middle 3, 4, 5 at z 5, bottom
// 6, 7, 8 at z 0.
std::unique_ptr<CFEMesh> ColumnMesh()
{
    std::vector<std::array<double, 3>> nodes;
    for (double z : {10.0, 5.0, 0.0})
        for (double x : {0.0, 1.0, 2.0})
            nodes.push_back({x, 0.0, z});
    auto mesh = mesh_test::BuildMesh(nodes, {"0 line 0 3", "0 line 3 6", "0 line 1 4", "0 line 4 7",
                                             "0 line 2 5", "0 line 5 8"});
    mesh->SetNumberOfLayers(2);
    return mesh;
}

std::vector<int> Flags(const CFEMesh& mesh)
{
    std::vector<int> flags;
    for (const auto& node : mesh.node_list)
        flags.push_back(node->mobility_flag);
    return flags;
}

std::vector<double> Heights(const CFEMesh& mesh)
{
    std::vector<double> z;
    for (const auto& node : mesh.node_list)
        z.push_back(node->z);
    return z;
}

class MovingMesh : public testing::Test
{
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        process_list.clear();
        medium_properties.clear();
    }

    // A GROUNDWATER_FLOW process on the mesh with a HEAD column pair.
    CNQProcess& HeadProcess(CFEMesh& mesh, ProcessTypeId type = GROUNDWATER_FLOW)
    {
        process_list.push_back(std::make_unique<CNQProcess>());
        CNQProcess& p = *process_list.back();
        p.SetPcsType(type);
        p.type_code = 1;
        p.mesh = &mesh;
        p.node_value_names = {"HEAD", "HEAD"};
        p.node_value_count = 2;
        p.node_values.Reset(mesh.node_list.size(), 2);
        return p;
    }
    // Moves the columns with the new head at every top node.
    static void Move(CNQProcess& p, double head)
    {
        for (long k = 0; k < 3; ++k)
            p.StoreNodeValue(k, 1, head);
        testing::internal::CaptureStdout();
        MSHMoveFreeSurfaceNodes(&p);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(MovingMesh, ColumnEnds)
{
    auto mesh = ColumnMesh();
    for (const auto& node : mesh->node_list)
        node->mobility_flag = 4;
    MSHMarkMobileColumnEnds(mesh.get());
    EXPECT_EQ(Flags(*mesh), (std::vector<int>{1, 1, 1, 4, 4, 4, 2, 2, 2}));

    // Only the top layer mobile: each top node is its own lowest node.
    mesh->DefineMobileNodes();
    EXPECT_EQ(Flags(*mesh), std::vector<int>(9, -1));
    for (long k = 0; k < 3; ++k)
        mesh->node_list[k]->mobility_flag = 4;
    MSHMarkMobileColumnEnds(mesh.get());
    EXPECT_EQ(Flags(*mesh), (std::vector<int>{2, 2, 2, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(MSHColumnNodeIndices(1, 2, *mesh), (std::vector<long>{1, 4, 7}));

    // No column moves then.
    CNQProcess& p = HeadProcess(*mesh);
    Move(p, 6.0);
    EXPECT_EQ(Heights(*mesh), (std::vector<double>{10, 10, 10, 5, 5, 5, 0, 0, 0}));
}

// The top moves to the head, the middle halfway; never closer than 0.1 to
// the bottom; never above the overland flow's ground.
TEST_F(MovingMesh, FreeSurfaceColumns)
{
    struct Case
    {
        double head;
        double ground;  // z of the overland mesh's node 0; 0 for no overland flow
        double top, middle;
    };
    const Case cases[] = {{6.0, 0.0, 6.0, 3.0}, {-5.0, 0.0, 0.1, 0.05}, {6.0, 4.0, 4.0, 2.0}};
    for (const Case& c : cases)
    {
        Clean();
        auto mesh = ColumnMesh();
        auto ground = ColumnMesh();
        for (const auto& node : ground->node_list)
            node->z = c.ground;
        for (const auto& node : mesh->node_list)
            node->mobility_flag = 4;
        MSHMarkMobileColumnEnds(mesh.get());
        CNQProcess& p = HeadProcess(*mesh);
        if (c.ground != 0.0)
            HeadProcess(*ground, OVERLAND_FLOW);
        Move(p, c.head);
        EXPECT_EQ(Heights(*mesh),
                  (std::vector<double>{c.top, c.top, c.top, c.middle, c.middle, c.middle, 0, 0, 0}))
            << c.head;
    }
}

// A column without a lowest mobile node ends at the bottom of the mesh.
TEST_F(MovingMesh, WalkStopsAtTheBottom)
{
    auto mesh = ColumnMesh();
    mesh->node_list[0]->mobility_flag = 1;
    CNQProcess& p = HeadProcess(*mesh);
    Move(p, 8.0);
    EXPECT_EQ(Heights(*mesh), (std::vector<double>{8, 10, 10, 4, 5, 5, 0, 0, 0}));
}

// Media decide: unconfined on a 3-D mesh, or any medium on a cross-section
// mesh, with the DOMAIN geometry type.
TEST_F(MovingMesh, UnconfinedAquiferMarks)
{
    struct Case
    {
        int unconfined;
        int dimension;
        bool cross_section;
        std::string geo_type;
        bool marked;
    };
    const Case cases[] = {{1, 3, false, "DOMAIN", true},
                          {1, 2, false, "DOMAIN", false},
                          {-1, 2, true, "DOMAIN", true},
                          {-1, 3, false, "DOMAIN", false},
                          {1, 3, false, "SURFACE", false}};
    for (const Case& c : cases)
    {
        Clean();
        auto mesh = ColumnMesh();
        mesh->max_element_dim = c.dimension;
        mesh->cross_section = c.cross_section;
        medium_properties.push_back(std::make_unique<CMediumProperties>());
        medium_properties.back()->unconfined_flag = c.unconfined;
        medium_properties.back()->geo_type_name = c.geo_type;
        CNQProcess& p = HeadProcess(*mesh);
        MSHMarkUnconfinedMobileNodes(&p);
        EXPECT_EQ(p.moving_nodes, c.marked ? 1 : -1);
        EXPECT_EQ(Flags(*mesh), c.marked ? (std::vector<int>{1, 1, 1, 4, 4, 4, 2, 2, 2})
                                         : std::vector<int>(9, -1));
    }
}

using MovingMeshDeathTest = MovingMesh;

// Nodes that do not split into equal node layers have no columns.
TEST_F(MovingMeshDeathTest, NodeCountNotLayered)
{
    auto mesh = ColumnMesh();
    mesh->SetNumberOfLayers(3);
    PMX_EXPECT_FATAL(MSHMarkMobileColumnEnds(mesh.get()),
                     "Error in MSHMarkMobileColumnEnds: the mesh has 9 nodes, which do not split "
                     "into 4 node layers of equal size ($LAYER 3)");
    mesh->SetNumberOfLayers(2);
    mesh->node_list[0]->mobility_flag = 1;
    CNQProcess& p = HeadProcess(*mesh);
    auto small = mesh_test::BuildMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    HeadProcess(*small, OVERLAND_FLOW);
    // The overland mesh has nodes 0 and 1, none above the column of 2.
    mesh->node_list[0]->mobility_flag = -1;
    mesh->node_list[2]->mobility_flag = 1;
    PMX_EXPECT_FATAL(MSHMoveFreeSurfaceNodes(&p),
                     "Error in MSHMoveFreeSurfaceNodes: the OVERLAND_FLOW mesh has "
                     "no node 2 above the free-surface column");
}
}  // namespace
