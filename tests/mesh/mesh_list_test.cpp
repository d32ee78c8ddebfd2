// The mesh list: lookup by process name, material groups, medium count.
#include <gtest/gtest.h>

#include "mesh/mesh_list.h"
#include "mesh_test_support.h"

namespace
{
// Fills the program-wide list all_meshes with meshes made by hand and checks what the lookup, the
// group count and the medium check make of it. The helper gives a mesh just a process name and one
// element per entry of groups, so these tests need neither a file nor a grid. As the list is
// shared, the fixture empties it before and after each test. The last test looks at a single mesh
// outside the list.
std::unique_ptr<CFEMesh> MeshWithGroups(const std::string& name, const std::vector<int>& groups)
{
    auto mesh = std::make_unique<CFEMesh>();
    mesh->pcs_type_name = name;
    for (int g : groups)
    {
        mesh->element_list.push_back(std::make_unique<Mesh_Group::CElem>(0));
        mesh->element_list.back()->material_group = g;
    }
    return mesh;
}

class MeshList : public testing::Test
{
protected:
    void SetUp() override { MSHDestroyAll(); }
    void TearDown() override { MSHDestroyAll(); }
};

TEST_F(MeshList, FindByProcessName)
{
    EXPECT_EQ(MSHFindByProcessName("LIQUID_FLOW"), nullptr);
    all_meshes.push_back(MeshWithGroups("NotSpecified", {}));
    EXPECT_EQ(MSHFindByProcessName("HEAT_TRANSPORT"), all_meshes[0].get());  // the only mesh

    all_meshes[0]->pcs_type_name = "LIQUID_FLOW";
    all_meshes.push_back(MeshWithGroups("HEAT_TRANSPORT", {}));
    // Two meshes now share a name, and the lookup must return the one that stands first in the
    // list.
    all_meshes.push_back(MeshWithGroups("HEAT_TRANSPORT", {}));
    EXPECT_EQ(MSHFindByProcessName("HEAT_TRANSPORT"), all_meshes[1].get());
    EXPECT_EQ(MSHFindByProcessName("LIQUID_FLOW"), all_meshes[0].get());
    EXPECT_EQ(MSHFindByProcessName("MASS_TRANSPORT"), nullptr);
    EXPECT_EQ(MSHFindByProcessName("LIQUID"), nullptr);  // exact names only

    MSHDestroyAll();
    EXPECT_TRUE(all_meshes.empty());
    MSHDestroyAll();  // on an empty list: nothing
}

TEST_F(MeshList, MaterialGroupsAndMediumCount)
{
    EXPECT_EQ(MSHCountMaterialGroups(), 0);
    all_meshes.push_back(MeshWithGroups("A", {2, 0, 1}));
    // Groups count from 0, so the largest one, 2, gives 2 + 1 = 3.
    EXPECT_EQ(MSHCountMaterialGroups(), 3);
    all_meshes.push_back(MeshWithGroups("B", {0, 5}));
    all_meshes.push_back(MeshWithGroups("C", {}));
    // Group 5 makes 6 for B although its elements use just two groups, and C without elements
    // gives 0. The result is the largest of 3, 6 and 0, not their sum.
    EXPECT_EQ(MSHCountMaterialGroups(), 6);
    EXPECT_EQ(all_meshes[0]->max_material_groups, 3);
    EXPECT_EQ(all_meshes[1]->max_material_groups, 6);
    EXPECT_EQ(all_meshes[2]->max_material_groups, 0);

    all_meshes.pop_back();
    all_meshes.pop_back();
    all_meshes.push_back(MeshWithGroups("B", {1, 0}));
    EXPECT_EQ(MSHCountMaterialGroups(), 3);  // meshes of 3 and 2 groups

    testing::internal::CaptureStdout();
    // Groups 0 to 2 need three media, so 2 fails with a message and 3 passes silently.
    EXPECT_FALSE(MSHCheckMediumCount(2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: not enough MMP data");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(MSHCheckMediumCount(3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MeshList, MeshDefaultsAndCounts)
{
    CFEMesh mesh;
    EXPECT_EQ(mesh.pcs_type_name, "NotSpecified");
    EXPECT_EQ(mesh.geometric_tolerance, 0.001);
    EXPECT_EQ(mesh.GetGeometricTolerance(), 0.001);
    EXPECT_EQ(mesh.coordinate_code, 1);
    EXPECT_EQ(mesh.element_type, -1);
    EXPECT_FALSE(mesh.particle_tracker);
    mesh.StoreElementType(5);
    EXPECT_EQ(mesh.element_type, 5);
    mesh.corner_node_count = 4;
    mesh.total_node_count = 9;
    // NodeCountByOrder follows quadratic_mode, while NodeCount goes by its argument and so still
    // gives 4 after the switch.
    EXPECT_EQ(mesh.NodeCountByOrder(), 4);
    EXPECT_EQ(mesh.NodeCount(true), 9);
    mesh.quadratic_mode = true;
    EXPECT_EQ(mesh.NodeCountByOrder(), 9);
    EXPECT_EQ(mesh.NodeCount(false), 4);
}
}  // namespace
