// A model with two fluids and three media: reading, medium groups, the
// binding of media to processes and the material groups of the elements.
#include "materials_test_support.h"
#include "mesh/mesh_file.h"
#include "mesh_support.h"

using materials_test::AddProcess;
using materials_test::MaterialsTest;

namespace
{
// Provides a small mesh and the group step of process creation. The material group of an element
// is an index into medium_properties, so changing it changes which medium the element uses.
class MediumGroups : public MaterialsTest
{
protected:
    // Four quadrilaterals in a row with the material groups 0, 1, 2, 3.
    CFEMesh& FourQuads()
    {
        // Nodes 0 to 4 form the lower row and 5 to 9 the upper one, so quad i has the nodes i,
        // i+1, i+6 and i+5. The second number of an element line is its material group.
        dir_.Write(
            "m.msh",
            "#FEM_MSH\n$NODES\n10\n"
            "0 0 0 0\n1 1 0 0\n2 2 0 0\n3 3 0 0\n4 4 0 0\n"
            "5 0 1 0\n6 1 1 0\n7 2 1 0\n8 3 1 0\n9 4 1 0\n"
            "$ELEMENTS\n4\n"
            "0 0 quad 0 1 6 5\n1 1 quad 1 2 7 6\n2 2 quad 2 3 8 7\n3 3 quad 3 4 9 8\n#STOP\n");
        // Captures and drops what the mesh reader prints, to keep it out of the test output.
        testing::internal::CaptureStdout();
        all_meshes.push_back(FEMRead(dir_ / "m"));
        testing::internal::GetCapturedStdout();
        return *all_meshes.back();
    }
    static std::vector<int> Groups(const CFEMesh& mesh)
    {
        std::vector<int> groups;
        for (const auto& e : mesh.element_list) groups.push_back(e->material_group);
        return groups;
    }
    // What process creation does for the medium group of a process.
    static void CreateGroup(CNQProcess& process)
    {
        // The group carries the name of the process type and is created once for each type. The
        // mesh of the process must be set before this call, because AssignMaterialIndex may
        // rewrite the groups of its elements.
        const std::string type = ProcessTypeName(process.GetPcsType());
        if (MMPGetGroup(type)) return;
        auto group = std::make_unique<CMediumGroup>();
        group->name = type;
        group->AssignMaterialIndex(&process);
        medium_groups.push_back(std::move(group));
    }
};

TEST_F(MediumGroups, ModelWithTwoFluidsAndThreeMedia)
{
    // Fluids come first: GRAVEL has two saturation lines, and the reader takes one for each known
    // fluid.
    std::string fluids_out = ReadFluids(
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n7\n$VISCOSITY\n1 1.8e-5\n#STOP\n");
    std::string media_out = ReadMedia(
        "#MEDIUM_PROPERTIES\n$NAME\nGRAVEL\n$GEOMETRY_DIMENSION\n2\n$POROSITY\n1 0.3\n"
        "$PERMEABILITY_TENSOR\nISOTROPIC 1e-10\n$PERMEABILITY_SATURATION\n2 0.1 1\n3 0.05 0.9 2\n"
        "#MEDIUM_PROPERTIES\n$NAME\nSAND\n$GEOMETRY_DIMENSION\n2\n$POROSITY\n1 0.35\n"
        "$PERMEABILITY_TENSOR\nORTHOTROPIC 1e-11 1e-12\n"
        "#MEDIUM_PROPERTIES\n$NAME\nWELL\n$PCS_TYPE\nRICHARDS_FLOW\n$GEOMETRY_DIMENSION\n2\n"
        "$POROSITY\n1 0.9\n#STOP\n");
    EXPECT_EQ(fluids_out, "MFPRead\n");
    EXPECT_EQ(media_out, "MMPRead ... done, read 3 medium properties\n");
    ASSERT_EQ(fluid_properties.size(), 2u);
    ASSERT_EQ(medium_properties.size(), 3u);
    EXPECT_EQ(MFPGetByFluidType("LIQUID")->phase, 0);
    EXPECT_EQ(MFPGetByFluidType("GAS")->phase, 1);
    EXPECT_EQ(medium_properties[0]->relative_permeability_model[1], 3);
    EXPECT_DOUBLE_EQ(medium_properties[0]->saturation_exponent[1], 2.0);

    CFEMesh& mesh = FourQuads();
    ASSERT_EQ(Groups(mesh), (std::vector<int>{0, 1, 2, 3}));
    // Ten nodes, to match the mesh of FourQuads.
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {}, 10);
    flow.mesh = &mesh;
    CreateGroup(flow);
    // No medium names LIQUID_FLOW: the groups of the mesh file stay.
    EXPECT_EQ(Groups(mesh), (std::vector<int>{0, 1, 2, 3}));
    // Binding goes through the elements: groups 0, 1 and 2 each lead to a medium, and WELL is
    // bound too although it names another process type.
    MMPAssignProcess(&flow);
    for (const auto& medium : medium_properties)
        EXPECT_EQ(medium->process, &flow) << medium->name;  // group 3 has no medium
    ASSERT_NE(MMPGetGroup("LIQUID_FLOW"), nullptr);
    // The lookup needs the full name; the beginning of one is not enough.
    EXPECT_EQ(MMPGetGroup("LIQUID"), nullptr);

    // This is 1e-7. In dimension 2 the tensor is a 2 by 2 matrix stored by rows, so entry 3 is its
    // second diagonal value.
    const double q = 1e-10 / 1e-3;  // conductance k / mu of the gravel
    EXPECT_DOUBLE_EQ(
        medium_properties[mesh.element_list[0]->material_group]->PermeabilityTensor(0)[3] /
            MFPGetByFluidType("LIQUID")->Viscosity(),
        q);
    // The two orthotropic values move to the diagonal places 0 and 3, and the rest is zero.
    EXPECT_EQ(medium_properties[mesh.element_list[1]->material_group]->PermeabilityTensor(1),
              (std::array<double, 9>{1e-11, 0, 0, 1e-12}));

    // A Richards-flow process on the same mesh: the one medium of its type
    // takes every element.
    CNQProcess& richards = AddProcess(RICHARDS_FLOW, {"PRESSURE1"}, {}, 10);
    richards.mesh = &mesh;
    CreateGroup(richards);
    // WELL is medium 2 and alone in naming RICHARDS_FLOW, so the elements all get group 2. The
    // mesh is shared, so the flow process sees the new groups as well.
    EXPECT_EQ(Groups(mesh), (std::vector<int>{2, 2, 2, 2}));
    MMPAssignProcess(&richards);
    // No element leads to media 0 and 1 any more, so they keep the flow process, while WELL
    // changes over to the new one.
    EXPECT_EQ(medium_properties[2]->process, &richards);
    EXPECT_EQ(medium_properties[0]->process, &flow);
    // Element 3 had group 3, which has no medium; the lookup is valid because the group is now 2.
    EXPECT_DOUBLE_EQ(medium_properties[mesh.element_list[3]->material_group]->Porosity(3, 1.0),
                     0.9);

    EXPECT_EQ(medium_groups.size(), 2u);
    MMPDeleteGroups();
    EXPECT_TRUE(medium_groups.empty());
}

// With two media of the type the process alone cannot decide which one an element uses, so the
// groups from the mesh file are left as they are.
TEST_F(MediumGroups, SeveralMediaOfOneTypeKeepTheMeshGroups)
{
    ReadMedia(
        "#MEDIUM_PROPERTIES\n$PCS_TYPE\nLIQUID_FLOW\n"
        "#MEDIUM_PROPERTIES\n$PCS_TYPE\nLIQUID_FLOW\n#STOP\n");
    CFEMesh& mesh = FourQuads();
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {}, 10);
    flow.mesh = &mesh;
    CreateGroup(flow);
    EXPECT_EQ(Groups(mesh), (std::vector<int>{0, 1, 2, 3}));
}

// AddProcess sets no mesh. The group step then just prints a warning, and binding takes the whole
// list of media because there are no elements to go through.
TEST_F(MediumGroups, ProcessWithoutMesh)
{
    ReadMedia("#MEDIUM_PROPERTIES\n$PCS_TYPE\nLIQUID_FLOW\n#MEDIUM_PROPERTIES\n#STOP\n");
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"});
    CMediumGroup group;
    group.name = "LIQUID_FLOW";
    testing::internal::CaptureStdout();
    group.AssignMaterialIndex(&flow);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in CSourceTermGroup::Set - no MSH data\n");
    // Every medium is bound.
    MMPAssignProcess(&flow);
    EXPECT_EQ(medium_properties[0]->process, &flow);
    // The second medium names no process type and is bound all the same.
    EXPECT_EQ(medium_properties[1]->process, &flow);
}

// Groups below zero or past the end of the list must be skipped before they are used as an index.
TEST_F(MediumGroups, MaterialGroupsBeyondTheMediaAreSkipped)
{
    all_meshes.push_back(materials_test::TwoQuadMesh());
    ReadMedia("#MEDIUM_PROPERTIES\n#STOP\n");
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {}, 6);
    flow.mesh = all_meshes[0].get();
    all_meshes[0]->element_list[0]->material_group = -1;
    // Element 0 has no group, element 1 the group 1 without a medium.
    MMPAssignProcess(&flow);
    // Neither element leads to the single medium, so its process pointer stays null.
    EXPECT_EQ(medium_properties[0]->process, nullptr);
    all_meshes[0]->element_list[1]->material_group = 0;
    MMPAssignProcess(&flow);
    EXPECT_EQ(medium_properties[0]->process, &flow);
    CNQProcess& second = AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {}, 6);
    second.mesh = all_meshes[0].get();
    MMPAssignProcess(&second);  // the last process assigned wins
    EXPECT_EQ(medium_properties[0]->process, &second);
}
}  // namespace
