// The Dirichlet node records that the boundary conditions give the
// processes of the square model.
#include <cmath>

#include "conditions_test_support.h"

namespace
{
using conditions_test::Block;
using conditions_test::ConditionTest;

// What a record should hold.
struct Expected
{
    long node;
    long row;
    double value;
    int curve;
    std::string function;
};

void ExpectRecords(const CNQProcess& process, const std::vector<Expected>& expected)
{
    ASSERT_EQ(process.bc_nodes.size(), expected.size());
    ASSERT_EQ(process.bc_node_conditions.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        const CNodalBoundaryValue& r = *process.bc_nodes[k];
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_EQ(r.geo_node_number, expected[k].node);
        EXPECT_EQ(r.msh_node_number, expected[k].row);
        // Interpolated values: a few rounding errors of the running lengths.
        EXPECT_NEAR(r.node_value, expected[k].value, 1e-12 * (1 + std::fabs(expected[k].value)));
        EXPECT_EQ(r.CurveIndex, expected[k].curve);
        EXPECT_EQ(r.fct_name, expected[k].function);
        EXPECT_EQ(r.substitute_node_number, -1);
        EXPECT_EQ(r.conditional, 0);
        EXPECT_EQ(r.pcs_pv_name, process.primary_names[0]);
    }
}

const std::string kLiquid = " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n";
const std::string kHeat = " $PCS_TYPE\n  HEAT_TRANSPORT\n $PRIMARY_VARIABLE\n  TEMPERATURE1\n";

// Records of the fixture: CONSTANT on LEFT in ascending node order, LINEAR
// on RIGHT in polyline order from its supporting points sorted along the
// polyline (0 used as 1e-20), the centre point with its function and the
// mesh node 7; the temperature on the whole square.
const std::vector<Expected> kLiquidRecords = {
    {0, 0, 5.0, 1, ""},       {3, 3, 5.0, 1, ""},      {6, 6, 5.0, 1, ""},
    {2, 2, 1e-20, 2, ""},     {5, 5, 5.0, 2, ""},      {8, 8, 10.0, 2, ""},
    {4, 4, 7.0, -1, "RAMP"},  {7, 7, 7.0, -1, "RAMP"},
};

class BCNodeValues : public ConditionTest
{
protected:
    void ExpectFixtureRecords()
    {
        ASSERT_EQ(process_list.size(), 2u);
        ExpectRecords(Process(0), kLiquidRecords);
        std::vector<Expected> heat;
        for (long node = 0; node < 9; ++node)
            heat.push_back({node, node, 20.0, -1, ""});
        ExpectRecords(Process(1), heat);
        // Each record keeps the condition that made it.
        const std::vector<std::size_t> owners = {0, 0, 0, 1, 1, 1, 2, 2};
        for (std::size_t k = 0; k < owners.size(); ++k)
            EXPECT_EQ(Process(0).bc_node_conditions[k], boundary_conditions[owners[k]].get());
        EXPECT_EQ(Process(1).bc_node_conditions[0], boundary_conditions[3].get());
        EXPECT_EQ(boundary_conditions[3]->surface_node_ids.size(), 9u);
        EXPECT_TRUE(Process(0).bc_linear_group_starts.empty());
        EXPECT_EQ(output_.find("no boundary conditions specified"), std::string::npos) << output_;
    }
};

TEST_F(BCNodeValues, FixtureOnQuadrilaterals)
{
    Run();
    ExpectFixtureRecords();
    ASSERT_EQ(boundary_condition_groups.size(), 2u);
    EXPECT_EQ(boundary_condition_groups[0]->group_name, "LIQUID_FLOW");
    EXPECT_EQ(boundary_condition_groups[0]->pcs_pv_name, "PRESSURE1");
    EXPECT_EQ(boundary_condition_groups[1]->group_name, "HEAT_TRANSPORT");
    EXPECT_EQ(FindBoundaryConditionsGroup("HEAT_TRANSPORT", "TEMPERATURE1"),
              boundary_condition_groups[1].get());
    EXPECT_EQ(FindBoundaryConditionsGroup("HEAT_TRANSPORT", "PRESSURE1"), nullptr);
    // The placement leaves the conditions as read.
    EXPECT_EQ(boundary_conditions[1]->linear_point_values, (std::vector<double>{10.0, 0.0}));
}

TEST_F(BCNodeValues, FixtureOnTriangles)
{
    UseTriangles();
    Run();
    ASSERT_EQ(all_meshes.size(), 1u);
    EXPECT_EQ(all_meshes[0]->CountTriangles(), 8);
    ExpectFixtureRecords();
}

// The shift of the variable moves every geometry record; the mesh node
// record keeps its number.
TEST_F(BCNodeValues, ShiftAndRecreation)
{
    Run();
    CNQProcess& liquid = Process(0);
    liquid.bc_nodes.clear();
    liquid.bc_node_conditions.clear();
    DeleteBoundaryConditionsGroup("LIQUID_FLOW", "PRESSURE1");
    CBoundaryConditionsGroup group;
    group.pcs_type_name = "LIQUID_FLOW";
    group.pcs_pv_name = "PRESSURE1";
    testing::internal::CaptureStdout();
    group.Set(&liquid, 9, "");
    testing::internal::GetCapturedStdout();
    std::vector<Expected> shifted = kLiquidRecords;
    for (std::size_t k = 0; k + 1 < shifted.size(); ++k)
        shifted[k].row += 9;
    ExpectRecords(liquid, shifted);
    EXPECT_EQ(boundary_condition_groups.size(), 1u);
}

// A second variable of the same process gets none of the records.
TEST_F(BCNodeValues, RecordsGoToTheirOwnVariable)
{
    Write("m.bc", Block("BOUNDARY_CONDITION",
                        kLiquid + "$GEO_TYPE\nPOLYLINE LEFT\n$DIS_TYPE\nLINEAR 2\n3 1.0 RAMP\n0 2.0\n"));
    Run();
    CNQProcess& liquid = Process(0);
    ExpectRecords(liquid, {{6, 6, 0.0, -1, ""}, {3, 3, 0.0, -1, ""}, {0, 0, 0.0, -1, ""}});
    EXPECT_EQ(liquid.bc_linear_group_starts, (std::vector<int>{0}));
    CBoundaryConditionsGroup other;
    other.pcs_type_name = "LIQUID_FLOW";
    other.pcs_pv_name = "PRESSURE2";
    testing::internal::CaptureStdout();
    other.Set(&liquid, 9, "");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(liquid.bc_nodes.size(), 3u);
    EXPECT_EQ(liquid.bc_linear_group_starts, (std::vector<int>{0}));
    EXPECT_TRUE(Process(1).bc_nodes.empty());
    EXPECT_NE(output_.find("Warning: no boundary conditions specified for HEAT_TRANSPORT\n"),
              std::string::npos);
}

// A function-bearing LINEAR polyline comes after the other conditions of
// its group; the group start is the record count at that moment.
TEST_F(BCNodeValues, LinearGroupsWithFunctionsComeLast)
{
    Write("m.bc", Block("BOUNDARY_CONDITION",
                        kLiquid + "$GEO_TYPE\nPOLYLINE RIGHT\n$DIS_TYPE\nLINEAR 2\n1 1.0 RAMP\n"
                                  "2 2.0\n$TIM_TYPE\nCURVE 2\n") +
                      Block("BOUNDARY_CONDITION",
                            kLiquid + "$GEO_TYPE\nPOINT CENTRE\n$DIS_TYPE\nCONSTANT 3\n"));
    Run();
    ExpectRecords(Process(0),
                  {{4, 4, 3.0, -1, ""}, {2, 2, 0.0, 2, ""}, {5, 5, 0.0, 2, ""}, {8, 8, 0.0, 2, ""}});
    EXPECT_EQ(Process(0).bc_linear_group_starts, (std::vector<int>{1}));
}

// A function scales only the records of its own condition.
TEST_F(BCNodeValues, FunctionOfOneConditionOnly)
{
    Write("m.bc",
          Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOINT CENTRE\n$DIS_TYPE\nCONSTANT 1\n") +
              Block("BOUNDARY_CONDITION",
                    kLiquid + "$GEO_TYPE\nPOLYLINE RIGHT\n$DIS_TYPE\nCONSTANT 2\n$FCT_TYPE\nF2\n") +
              Block("BOUNDARY_CONDITION", kHeat + "$MSH_TYPE\nNODE 3\n$DIS_TYPE\nCONSTANT 4\n"
                                                  "$FCT_TYPE\nF3\n$TIM_TYPE\nCURVE 1\n"));
    // The functions named must exist.
    Write("m.fct", "#FUNCTION\n$TYPE\nF2\n$VARIABLES\nTIME VALUE\n$DATA\n0 0\n1 1\n"
                   "#FUNCTION\n$TYPE\nF3\n$VARIABLES\nTIME VALUE\n$DATA\n0 0\n1 1\n#STOP\n");
    Run();
    ExpectRecords(Process(0),
                  {{4, 4, 1.0, -1, ""}, {2, 2, 2.0, -1, "F2"}, {5, 5, 2.0, -1, "F2"},
                   {8, 8, 2.0, -1, "F2"}});
    ExpectRecords(Process(1), {{3, 3, 4.0, 1, "F3"}});
}

// Supporting points given as 0 ... 10 in file order or the other way round
// give the same profile; nodes beyond the last support take its value.
TEST_F(BCNodeValues, LinearProfileAlongThePolyline)
{
    for (const char* lines : {"1 0.0\n2 10.0\n", "2 10.0\n1 0.0\n"})
    {
        Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOLYLINE RIGHT\n"
                                                            "$DIS_TYPE\nLINEAR 2\n" +
                                                            lines));
        Run();
        ExpectRecords(Process(0), {{2, 2, 1e-20, -1, ""}, {5, 5, 5.0, -1, ""}, {8, 8, 10.0, -1, ""}});
    }
    // One support, at the lower end of LEFT: its value everywhere.
    Write("m.bc", Block("BOUNDARY_CONDITION",
                        kLiquid + "$GEO_TYPE\nPOLYLINE LEFT\n$DIS_TYPE\nLINEAR 1\n0 4.0\n"));
    Run();
    ExpectRecords(Process(0), {{6, 6, 4.0, -1, ""}, {3, 3, 4.0, -1, ""}, {0, 0, 4.0, -1, ""}});
}

// Surface values interpolated in the fan triangles of the square around the
// mean of its five polyline points (0,0 counted twice): (0.8, 0.8) with the
// value (2 * 1e-20 + 10 + 20 + 30) / 5 = 12. Nodes on an edge get the edge's
// linear value; the centre node (1, 1) lies on the line from the fan centre
// to the corner (2, 2), a sixth of the way: 12 + (20 - 12) / 6.
TEST_F(BCNodeValues, LinearSurface)
{
    Write("m.bc", Block("BOUNDARY_CONDITION",
                        kHeat + "$GEO_TYPE\nSURFACE SQUARE\n$DIS_TYPE\nLINEAR 4\n0 0\n1 10\n"
                                "2 20\n3 30\n"));
    Run();
    const double centre = 12.0 + 8.0 / 6.0;
    ExpectRecords(Process(1), {{0, 0, 1e-20, -1, ""},
                               {1, 1, 5.0, -1, ""},
                               {2, 2, 10.0, -1, ""},
                               {3, 3, 15.0, -1, ""},
                               {4, 4, centre, -1, ""},
                               {5, 5, 15.0, -1, ""},
                               {6, 6, 30.0, -1, ""},
                               {7, 7, 25.0, -1, ""},
                               {8, 8, 20.0, -1, ""}});
    // The geometry store's point values stay as read.
    for (const auto& point : gli_points)
        EXPECT_EQ(point->point_value, 0.0);
    EXPECT_EQ(boundary_conditions[0]->linear_point_values[0], 0.0);
}

// The triangle 0 (0,0) 1 (2,0) 4 (1,1), closed: fan centre (0.75, 0.25) with
// (3 + 6 + 9 + 3) / 4; a node outside every fan triangle gets 0.
TEST_F(BCNodeValues, SurfaceNodeOutsideTheFan)
{
    Write("m.bc", Block("BOUNDARY_CONDITION",
                        kHeat + "$GEO_TYPE\nSURFACE CORNER\n$DIS_TYPE\nLINEAR 3\n0 3\n1 6\n4 9\n"));
    Run();
    std::vector<double> values;
    InterpolateSurfaceNodeValues(*boundary_conditions[0], Process(1), {0, 1, 4, 8, 2}, values);
    EXPECT_EQ(values, (std::vector<double>{3.0, 4.5, 9.0, 0.0, 6.0}));
}

TEST_F(BCNodeValues, WhatGivesNoRecords)
{
    Write("m.bc",
          Block("BOUNDARY_CONDITION",
                kLiquid + "$GEO_TYPE\nPOINT CENTRE\n$DIS_TYPE\nDIRECT values.txt\n") +
              Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nVOLUME BOX\n$DIS_TYPE\nCONSTANT 1\n") +
              Block("BOUNDARY_CONDITION",
                    kLiquid + "$GEO_TYPE\nPOLYLINE LEFT\n$DIS_TYPE\nDIRECT values.txt\n"));
    Run();
    EXPECT_TRUE(Process(0).bc_nodes.empty());
    for (const char* warning :
         {"Warning in CBoundaryConditionsGroup::Set - point \"CENTRE\": distribution DIRECT gives "
          "no node on a point (only CONSTANT does); the condition is skipped\n",
          "Warning in CBoundaryConditionsGroup::Set - polyline \"LEFT\": distribution DIRECT gives "
          "no nodes on a polyline (CONSTANT and LINEAR do)\n",
          "Warning: no boundary conditions specified for LIQUID_FLOW\n"})
        EXPECT_NE(output_.find(warning), std::string::npos) << warning << output_;
}

TEST_F(BCNodeValues, MeshNodeOutsideTheMesh)
{
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$MSH_TYPE\nNODE 9\n"));
    PMX_EXPECT_FATAL(CSimulationDriver driver(&base_),
                     "Error in CBoundaryConditionsGroup::Set - the mesh node 9 of a $MSH_TYPE NODE "
                     "condition of LIQUID_FLOW is not in the mesh (9 nodes)");
}

// The node mode of the mesh follows the process and the group's variable.
TEST_F(BCNodeValues, NodeModeAndMissingMesh)
{
    Write("m.bc", "#STOP\n");
    Run();
    CNQProcess& liquid = Process(0);
    CFEMesh& mesh = *liquid.mesh;
    CBoundaryConditionsGroup group;
    const struct
    {
        int type_code;
        const char* variable;
        bool all_nodes;
    } cases[] = {{41, "DISPLACEMENT_X1", true}, {41, "VELOCITY_DM_Y", true},
                 {41, "PRESSURE1", false},      {4, "PRESSURE1", true},
                 {1, "DISPLACEMENT_X1", false}};
    testing::internal::CaptureStdout();
    for (const auto& c : cases)
    {
        liquid.type_code = c.type_code;
        mesh.quadratic_mode = !c.all_nodes;
        group.Set(&liquid, 0, c.variable);
        EXPECT_EQ(mesh.quadratic_mode, c.all_nodes) << c.type_code << " " << c.variable;
        EXPECT_EQ(group.pcs_pv_name, c.variable);
    }
    liquid.mesh = nullptr;
    group.Set(&liquid, 0, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in CBoundaryConditionsGroup::Set - no MSH data\n");
    liquid.mesh = &mesh;
}
}  // namespace

namespace
{
// The middle nodes of quadratic elements along a LINEAR polyline take the
// value at their own running length.
TEST_F(BCNodeValues, LinearPolylineWithMiddleNodes)
{
    Write("m.bc", "#STOP\n");
    Run();
    CNQProcess& liquid = Process(0);
    CFEMesh& mesh = *liquid.mesh;
    mesh.CreateQuadraticNodes();
    ASSERT_GT(mesh.total_node_count, mesh.corner_node_count);
    auto c = std::make_unique<CBoundaryCondition>();
    c->SetPcs(&liquid);
    c->SetPrimaryVar(PRESSURE1);
    c->SetGeomType(GEO_POLYLINE);
    c->SetGeomObject(driver_->geo_objects->findPolylineVec(driver_->base_name)
                         ->FindElementByName("RIGHT"));
    c->geo_name = "RIGHT";
    c->SetDisType(LINEAR);
    c->linear_point_ids = {1, 2};
    c->linear_point_values = {0.0, 10.0};
    boundary_conditions.push_back(std::move(c));
    liquid.type_code = 4;  // displacements: middle nodes too
    CBoundaryConditionsGroup group;
    group.pcs_type_name = "LIQUID_FLOW";
    group.pcs_pv_name = "PRESSURE1";
    group.Set(&liquid, 0, "");
    // Nodes 2, 5, 8 and the middle nodes at y = 0.5 and 1.5 on x = 2.
    ASSERT_EQ(liquid.bc_nodes.size(), 5u);
    for (const auto& record : liquid.bc_nodes)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[record->geo_node_number];
        EXPECT_DOUBLE_EQ(node.x, 2.0);
        const double expected = node.y == 0.0 ? 1e-20 : 5.0 * node.y;
        EXPECT_NEAR(record->node_value, expected, 1e-12) << "y = " << node.y;
    }
}

// Conditions do not make a variable without a number end the run.
TEST_F(BCNodeValues, VariableWithoutNumber)
{
    Run();
    CBoundaryConditionsGroup group;
    group.pcs_type_name = "HEAT_TRANSPORT";
    group.pcs_pv_name = "TEMPERATURE2";
    const std::size_t before = Process(1).bc_nodes.size();
    group.Set(&Process(1), 9, "");
    EXPECT_EQ(Process(1).bc_nodes.size(), before);
}

// The whole program on the square: conditions read, placed and assigned.
TEST(ConditionsProgram, SquareModelRuns)
{
    const ProgramResult r = pmx_test::RunPmxProgram({"m"}, "", conditions_test::kSquare);
    EXPECT_EQ(r.exit_code, 0) << r.output << r.errors;
    EXPECT_NE(r.output.find("BCRead ... done, read 4 boundary conditions\n"), std::string::npos);
    EXPECT_NE(r.output.find("ICRead\n"), std::string::npos);
    for (const char* absent : {"Warning in CBoundaryConditionsGroup", "no boundary conditions",
                               "CInitialCondition"})
        EXPECT_EQ(r.output.find(absent), std::string::npos) << absent << r.output;
    EXPECT_TRUE(r.errors.empty()) << r.errors;
}
}  // namespace
