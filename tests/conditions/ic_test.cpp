// The initial condition file and the initial values it gives the processes
// of the square model.
#include "conditions_test_support.h"

namespace
{
using conditions_test::Block;
using conditions_test::ConditionTest;

const std::string kLiquid = " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n";
const std::string kHeat = " $PCS_TYPE\n  HEAT_TRANSPORT\n $PRIMARY_VARIABLE\n  TEMPERATURE1\n";

// Each test first calls Run, which builds the driver, the mesh and the two processes (0 liquid, 1
// heat) from the fixture files and leaves the fixture's initial values in the nodes. Assign then
// lays further conditions over those values without resetting them, so an expected list holds the
// old value wherever the new text writes nothing. Files that Run itself has to see must be written
// before it.
class InitialConditions : public ConditionTest
{
protected:
    // The old and the new time level of the process's first primary
    // variable at every node.
    void ExpectValues(const CNQProcess& process, const std::vector<double>& expected)
    {
        // The index is that of the old time level; the new level is the column right after it,
        // which is why the loop reads column + level.
        const int column = process.GetNodeValueIndex(process.primary_names[0]);
        ASSERT_GE(column, 0);
        // A wrong length ends the helper here, before the loop could ask for nodes that the mesh
        // does not have. As with any ASSERT in a helper, the calling test itself goes on.
        ASSERT_EQ(static_cast<std::size_t>(process.mesh->NodeCount(true)), expected.size());
        for (std::size_t node = 0; node < expected.size(); ++node)
            for (int level : {0, 1})
                EXPECT_DOUBLE_EQ(process.FetchNodeValue(static_cast<long>(node), column + level),
                                 expected[node])
                    << "node " << node << ", level " << level;
    }
    // Assigns the conditions read from the text anew, as process creation
    // does, to the first primary variable of the process; answers what was
    // printed.
    std::string Assign(CNQProcess& process, const std::string& ic_text)
    {
        // The list is global. Emptying it first leaves just the conditions of the new text in it,
        // so tests can address them from index 0 and check the size.
        DeleteInitialConditions();
        Write("m.ic", ic_text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The geometry is the one the driver read, not the fixture's geo_, so Run must have come
        // first: without it driver_ is null.
        ICRead(base_, *driver_->geo_objects, driver_->base_name);
        process.AssignInitialConditions();
        // Both captures have to be ended before the next one starts. The error text goes to
        // errors_, where a test can look after the call, while output_ still holds what Run
        // printed.
        errors_ = testing::internal::GetCapturedStderr();
        return testing::internal::GetCapturedStdout();
    }
    // The fixture's gradient gives 100 + 10 * (2 - y), three nodes to a row: 120 at y = 0, 110 at
    // y = 1 and 100 at y = 2.
    const std::vector<double> kPressure = {120, 120, 120, 110, 110, 110, 100, 100, 100};
    // The lower group gives 10 and the upper one 30. The middle row (nodes 3 to 5) belongs to both
    // and ends at 30; the restart records then put 2.5 on node 0 and 9 on node 8.
    const std::vector<double> kTemperature = {2.5, 10, 10, 30, 30, 30, 30, 30, 9};
};

// Pressure by depth (y on this x-y mesh); temperature by material group,
// the middle row taking the later group, then two nodes from the restart
// file (the last of the two values of a record).
TEST_F(InitialConditions, FixtureOnQuadrilaterals)
{
    Run();
    EXPECT_NE(output_.find("ICRead\n"), std::string::npos);
    ASSERT_EQ(initial_conditions.size(), 3u);
    ExpectValues(Process(0), kPressure);
    ExpectValues(Process(1), kTemperature);
}

// Both meshes must give the same values node by node, so the two lists also require that the
// triangles share the node numbering of the quadrilaterals. The mesh file is exchanged before Run
// because Run reads it.
TEST_F(InitialConditions, FixtureOnTriangles)
{
    UseTriangles();
    Run();
    ExpectValues(Process(0), kPressure);
    ExpectValues(Process(1), kTemperature);
}

// The blocks give $DIS_TYPE and $GEO_TYPE in either order and leave one of them out, so that
// reading depends on neither the order nor the presence of both.
TEST_F(InitialConditions, ReadingTheBlocks)
{
    Write("m.ic", Block("INITIAL_CONDITION", kLiquid + "$DIS_TYPE\nGRADIENT 1 2 3\n$GEO_TYPE\n"
                                                       "SURFACE SQUARE\n") +
                      Block("INITIAL_CONDITION", "#INITIAL_CONDITION\n") +
                      Block("INITIAL_CONDITION", kHeat + "$GEO_TYPE\nPOINT CENTRE\n$DIS_TYPE\n"
                                                         "RESTART old.txt\n") +
                      Block("INITIAL_CONDITION", kHeat + "$GEO_TYPE\nPOLYLINE LEFT\n") +
                      Block("INITIAL_CONDITION", kHeat + "$GEO_TYPE\nVOLUME\n") +
                      Block("INITIAL_CONDITION", "; nothing but a comment\n"));
    Run();
    // The block directly followed by another '#' line is dropped; the
    // comment-only block at the end of the file too.
    EXPECT_NE(errors_.find("WARNING: in ICRead: could not read initial condition\n"),
              std::string::npos);
    // Six Block calls leave four conditions. The dropped ones take no place in the list, so index
    // 1 is already the POINT block, the third call.
    ASSERT_EQ(initial_conditions.size(), 4u);
    const CInitialCondition& gradient = *initial_conditions[0];
    EXPECT_EQ(gradient.GetDisType(), GRADIENT);
    // The three numbers of GRADIENT are read in the order reference depth, value at that depth,
    // slope.
    EXPECT_EQ(gradient.gradient_ref_depth, 1.0);
    EXPECT_EQ(gradient.gradient_ref_value, 2.0);
    EXPECT_EQ(gradient.gradient_slope, 3.0);
    EXPECT_EQ(gradient.GetGeomType(), GEO_SURFACE);
    EXPECT_EQ(gradient.geo_name, "SQUARE");
    const CInitialCondition& point = *initial_conditions[1];
    EXPECT_EQ(point.GetDisType(), RESTART);
    // Reading keeps the name alone. No old.txt is written here, and the set-up still gets through.
    EXPECT_EQ(point.restart_file_name, "old.txt");
    EXPECT_EQ(point.GetGeomType(), GEO_POINT);
    EXPECT_EQ(point.GetGeomObject(),
              driver_->geo_objects->findPointVec(driver_->base_name)->FindElementByName("CENTRE"));
    const CInitialCondition& polyline = *initial_conditions[2];
    EXPECT_EQ(polyline.GetDisType(), CONSTANT);  // the default
    EXPECT_EQ(polyline.GetGeomType(), GEO_POLYLINE);
    EXPECT_EQ(polyline.GetGeomObject(), driver_->geo_objects->findPolylineVec(driver_->base_name)
                                            ->FindElementByName("LEFT"));
    EXPECT_EQ(initial_conditions[3]->GetGeomType(), GEO_VOLUME);
    // The process is bound from the type and variable of the block, even though the block names no
    // volume and gives no distribution.
    EXPECT_EQ(initial_conditions[3]->GetPcs(), process_list[1].get());
}

// A model without an .ic file is still set up: the warning goes to standard output and the
// pressure stays at 0 on all nine nodes, at both time levels.
TEST_F(InitialConditions, MissingFile)
{
    std::filesystem::remove(dir_ / "m.ic");
    Run();
    EXPECT_NE(output_.find("WARNING: ICRead: No initial conditions !\n"), std::string::npos);
    ExpectValues(Process(0), std::vector<double>(9, 0.0));
}

// Point, polyline and surface conditions write their nodes only; a later
// condition overwrites an earlier one.
TEST_F(InitialConditions, GeometryConditions)
{
    Run();
    CNQProcess& liquid = Process(0);
    // Traced in file order: DOMAIN puts 1 everywhere; CORNER puts 0 + 1 * (2 - y) on its four
    // nodes; RIGHT puts 5 on nodes 2, 5 and 8, replacing the 2 at node 2; CENTRE puts 7 on node 4,
    // replacing the 1 from CORNER. Another order of the blocks would give other values.
    Assign(liquid, Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 1\n") +
                       Block("INITIAL_CONDITION",
                             kLiquid + "$GEO_TYPE\nSURFACE CORNER\n$DIS_TYPE\nGRADIENT 2 0 1\n") +
                       Block("INITIAL_CONDITION",
                             kLiquid + "$GEO_TYPE\nPOLYLINE RIGHT\n$DIS_TYPE\nCONSTANT 5\n") +
                       Block("INITIAL_CONDITION",
                             kLiquid + "$GEO_TYPE\nPOINT CENTRE\n$DIS_TYPE\nCONSTANT 7\n"));
    // CORNER holds nodes 0, 1, 2 (y = 0: 2) and 4 (y = 1: 1).
    ExpectValues(liquid, {2, 2, 5, 1, 7, 5, 1, 1, 5});
}

// The vertical coordinate of the gradient: y for coordinate codes ending in
// 1, z for those ending in 2, else 0 (and a message, once, on surfaces).
TEST_F(InitialConditions, GradientCoordinate)
{
    Run();
    CNQProcess& liquid = Process(0);
    CFEMesh& mesh = *liquid.mesh;
    // A height of 0.5 keeps the three cases apart. At z = 0, a gradient along z would give the
    // same 120 as one that takes 0 for the coordinate.
    for (std::size_t i = 0; i < mesh.node_list.size(); ++i)
        mesh.node_list[i]->z = 0.5;
    const std::string domain =
        Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nGRADIENT 2 100 10\n");
    // The value is 100 + 10 * (2 - coordinate). Codes 21 and 11 use y and give the fixture's
    // pressures, 22 and 32 use z = 0.5 and give 115, and 10 uses 0 and gives 120.
    const struct
    {
        int code;
        std::vector<double> values;
    } cases[] = {{21, kPressure}, {11, kPressure}, {22, std::vector<double>(9, 115)},
                 {32, std::vector<double>(9, 115)}, {10, std::vector<double>(9, 120)}};
    for (const auto& c : cases)
    {
        mesh.coordinate_code = c.code;
        // The exact comparison also shows that a DOMAIN gradient stays silent for code 10, unlike
        // the surface below.
        EXPECT_EQ(Assign(liquid, domain), "ICRead\n");
        ExpectValues(liquid, c.values);
    }
    // Back in the plane of the surface.
    for (std::size_t i = 0; i < mesh.node_list.size(); ++i)
        mesh.node_list[i]->z = 0.0;
    mesh.coordinate_code = 10;
    const std::string out = Assign(
        liquid, Block("INITIAL_CONDITION",
                      kLiquid + "$GEO_TYPE\nSURFACE SQUARE\n$DIS_TYPE\nGRADIENT 2 100 10\n"));
    const std::string message =
        "Error in CInitialCondition::SetSurface - dis_type: GRADIENTdon't know If 2D or 3D\n";
    EXPECT_NE(out.find(message), std::string::npos) << out;
    // First and last occurrence being the same means that the message is printed a single time,
    // although nine nodes and two time levels are set.
    EXPECT_EQ(out.find(message), out.rfind(message)) << out;
}

// DOMAIN SUB: each group its value; with GRADIENT the first group its
// value and the others the gradient. Later entries win on shared nodes.
TEST_F(InitialConditions, MaterialGroups)
{
    Run();
    CNQProcess& liquid = Process(0);
    // Group 1 comes first and puts 50 on nodes 3 to 8. Group 0 then gets the gradient, its -1
    // being unused, and overwrites the shared middle row with 110, which leaves 50 on the top row
    // alone.
    Assign(liquid, Block("INITIAL_CONDITION", kLiquid + "$DIS_TYPE\nGRADIENT 2 100 10\n"
                                                        "$GEO_TYPE\nDOMAIN_SUB\n2\n1 50.0\n0 -1\n"));
    ASSERT_EQ(initial_conditions.size(), 1u);
    EXPECT_EQ(initial_conditions[0]->subdomain_count, 2u);
    EXPECT_EQ(initial_conditions[0]->subdomain_ids, (std::vector<int>{1, 0}));
    EXPECT_EQ(initial_conditions[0]->subdomain_values, (std::vector<double>{50, -1}));
    ExpectValues(liquid, {120, 120, 120, 110, 110, 110, 50, 50, 50});
    // The entries are read across line ends and blank lines, with the count on the same line as
    // the first entry. The groups' own values win over CONSTANT 3, which shows up at no node.
    Assign(liquid, Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nDOMAIN SUB\n 2 1 50.0\n\n"
                                                        " 0 -1\n$DIS_TYPE\nCONSTANT 3\n"));
    ExpectValues(liquid, {-1, -1, -1, -1, -1, -1, 50, 50, 50});
}

// Stress expressions per material group, left to the deformation process.
TEST_F(InitialConditions, StressExpressions)
{
    Run();
    CNQProcess& liquid = Process(0);
    // Each expression is split into terms at its signs, but not at the sign of an exponent: -2E+3
    // is one number, -2000, and 1e-1*x gives the x coefficient 0.1. A plain number such as 4 fills
    // the constant and leaves the coefficients at 0. The four vectors run parallel to
    // subdomain_ids, while subdomain_values stays empty.
    Assign(liquid, Block("INITIAL_CONDITION",
                         " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  STRESS_XX\n $GEO_TYPE\n"
                         "  DOMAIN SUB\n3\n0 1.0e6+2.5e4*z\n1 -2E+3+1e-1*x+0.5*y+7*t\n2 4\n"));
    ASSERT_EQ(initial_conditions.size(), 1u);
    const CInitialCondition& c = *initial_conditions[0];
    EXPECT_EQ(c.subdomain_ids, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(c.subdomain_values.empty());
    EXPECT_EQ(c.stress_constant, (std::vector<double>{1.0e6, -2e3, 4}));
    EXPECT_EQ(c.stress_x_coefficient, (std::vector<double>{0, 0.1, 0}));
    EXPECT_EQ(c.stress_y_coefficient, (std::vector<double>{0, 0.5, 0}));
    EXPECT_EQ(c.stress_z_coefficient, (std::vector<double>{2.5e4, 0, 0}));
    // Set leaves the node values alone.
    const int column = liquid.GetNodeValueIndex("PRESSURE1");
    // Set is called directly here, so the test supplies the mesh and the process itself.
    initial_conditions[0]->mesh = liquid.mesh;
    initial_conditions[0]->SetPcs(&liquid);
    initial_conditions[0]->Set(column);
    ExpectValues(liquid, kPressure);
}

TEST_F(InitialConditions, OverlandFlowDepth)
{
    Run();
    CNQProcess& liquid = Process(0);
    // Heights equal to the node numbers make the sum visible: for overland flow the given value is
    // a depth added to the node's z, so node 3 gets 3 + 0.25 = 3.25.
    for (std::size_t i = 0; i < liquid.mesh->node_list.size(); ++i)
        liquid.mesh->node_list[i]->z = static_cast<double>(i);
    liquid.SetPcsType(OVERLAND_FLOW);
    Assign(liquid, Block("INITIAL_CONDITION", " $PCS_TYPE\n  OVERLAND_FLOW\n $PRIMARY_VARIABLE\n"
                                              "  PRESSURE1\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\n"
                                              "CONSTANT 0.25\n"));
    ExpectValues(liquid, {0.25, 1.25, 2.25, 3.25, 4.25, 5.25, 6.25, 7.25, 8.25});
    liquid.SetPcsType(LIQUID_FLOW);
}

TEST_F(InitialConditions, RestartFile)
{
    Run();
    CNQProcess& heat = Process(1);
    const std::string ic =
        Block("INITIAL_CONDITION", kHeat + "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nRESTART r.txt\n");
    // Without values per record only the node numbers are read.
    Write("r.txt", "h1\nh2\n0\n3\n4.9\n");
    Assign(heat, ic);
    ExpectValues(heat, kTemperature);
    // The third line says one value per record, and one name line follows the line after it.
    // Records may run over line ends: "1 -4.0" sets node 1, then 2.0e0 and 5, on two lines, set
    // node 2 to 5. The other nodes keep what Run gave them.
    Write("r.txt", "h1\nh2\n1\n7\nT, K\n1 -4.0\n2.0e0\n  5\n");
    Assign(heat, ic);
    ExpectValues(heat, {2.5, -4, 5, 30, 30, 30, 30, 30, 9});
    // A restart file that is not there, or not named, would leave the
    // values at 0: the run ends after the warning.
    std::filesystem::remove(dir_ / "r.txt");
    // Does the same steps as Assign but captures nothing, since the text printed before the run
    // ends is what the checks compare.
    const auto assign = [&](const std::string& text)
    {
        DeleteInitialConditions();
        Write("m.ic", text);
        ICRead(base_, *driver_->geo_objects, driver_->base_name);
        heat.AssignInitialConditions();
    };
    PMX_EXPECT_FATAL(assign(ic),
                     "Warning in CInitialCondition::SetDomain - no NQR file\nError in ICRead: " +
                         dir_ / "m.ic" + ":9: $DIS_TYPE: cannot open the RESTART file \"" +
                         dir_ / "r.txt" + "\"\n");
    PMX_EXPECT_FATAL(assign(Block("INITIAL_CONDITION",
                                  kHeat + "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nRESTART\n")),
                     "Error in ICRead: " + dir_ / "m.ic" +
                         ":9: $DIS_TYPE: the RESTART file name is missing\n");
}

TEST_F(InitialConditions, BadRestartFiles)
{
    Run();
    CNQProcess& heat = Process(1);
    const int column = heat.GetNodeValueIndex("TEMPERATURE1");
    const std::string path = dir_ / "r.txt";
    const struct
    {
        const char* text;
        std::string message;
    } cases[] = {
        {"h1\nh2\n1\n1\nT C\n9 1.0\n", path + ":6: node 9 is not in the mesh (9 nodes)"},
        {"h1\nh2\n1\n1\nT C\n0 1.0\n-0.5 2\n", path + ":7: node -0.5 is not in the mesh (9 nodes)"},
        {"h1\nh2\n2\n1 1\nT C\nT C\n3 1.0\n", path + ":7: node 3: value 2 of 2 is missing or no number"},
        {"h1\nh2\n1\n1\nT C\nfour 1.0\n", path + ":6: \"four\" is no node number"},
        {"h1\nh2\nmany\n", path + ":3: \"many\" is no count of values"},
        {"h1\n", path + ":1: the restart file ends in its two header lines"},
        {"h1\nh2\n3\n1 1 1\nT C\n", path + ":5: the restart file ends before its 3 value names"},
    };
    testing::internal::CaptureStdout();
    ICRead(base_, *driver_->geo_objects, driver_->base_name);
    testing::internal::GetCapturedStdout();
    Write("m.ic", Block("INITIAL_CONDITION", kHeat + "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nRESTART r.txt\n"));
    DeleteInitialConditions();
    testing::internal::CaptureStdout();
    ICRead(base_, *driver_->geo_objects, driver_->base_name);
    testing::internal::GetCapturedStdout();
    CInitialCondition& c = *initial_conditions.at(0);
    // Set needs the mesh to check the node numbers. It is given by hand because the condition does
    // not pass through AssignInitialConditions here.
    c.mesh = heat.mesh;
    for (const auto& bad : cases)
    {
        // Set opens the restart file anew, so the one condition read above serves all cases while
        // the file under it changes.
        Write("r.txt", bad.text);
        PMX_EXPECT_FATAL(c.Set(column), "Error in CInitialCondition::SetDomain: " + bad.message);
    }
}

TEST_F(InitialConditions, BadInput)
{
    Run();
    const GEOLIB::GEOObjects& geo = *driver_->geo_objects;
    const std::string& geo_name = driver_->base_name;
    const std::string file = dir_ / "m.ic";
    const struct
    {
        std::string body;
        std::string message;
    } cases[] = {
        {kLiquid + "$GEO_TYPE\nPOINT WELL\n",
         "error in CInitialCondition::Read: point name \"WELL\" not found!"},
        {kLiquid + "$GEO_TYPE\nPOLYLINE TOP\n",
         "error in CInitialCondition::Read: polyline name \"TOP\" not found!"},
        {kLiquid + "$DIS_TYPE\nSTEP 1\n",
         "Error in ICRead: " + file + ":7: $DIS_TYPE: \"STEP\" is no distribution of an initial condition"},
        {kLiquid + "$DIS_TYPE\nCONSTANT\n",
         "Error in ICRead: " + file + ":7: $DIS_TYPE: the CONSTANT value is missing"},
        {kLiquid + "$DIS_TYPE\nGRADIENT 1 nan 2\n",
         "Error in ICRead: " + file + ":7: $DIS_TYPE: \"nan\" is not a finite number"},
        {kLiquid + "$GEO_TYPE\nSURFACE NOSUCH\n",
         "Error in ICRead: " + file + ":7: $GEO_TYPE: SURFACE \"NOSUCH\" is not in the geometry"},
        {kLiquid + "$GEO_TYPE\nPLANE X\n",
         "Error in ICRead: " + file + ":7: $GEO_TYPE: \"PLANE\" is no geometry of an initial "
         "condition"},
        {kLiquid + "$COMP_NAME\nTracer\n",
         "\n!!!!!!!!  Error: In reading IC file, the input component names are not found in MCP "
         "file!!!"},
        {" $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  STRESS_XX\n $GEO_TYPE\n  DOMAIN SUB\n"
         "1\n0 1.0e6+2.5e4z\n",
         "Error in ICRead: " + file +
             ":9: DOMAIN SUB stress expression \"1.0e6+2.5e4z\": the term \"2.5e4z\" has no '*' "
             "(number*x, *y or *z)"},
        {" $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  STRESS_XX\n $GEO_TYPE\n  DOMAIN SUB\n"
         "1\n0 a+1*x\n",
         "Error in ICRead: " + file + ":9: DOMAIN SUB stress expression \"a+1*x\": \"a\" is no number"},
        {kLiquid + "$GEO_TYPE\nDOMAIN SUB\n2\n0 1.0\n#STOP\n",
         "Error in ICRead: " + file + ":10: DOMAIN SUB: entry 2 of 2: \"#STOP\" is no material group"},
        {kLiquid + "$GEO_TYPE\nDOMAIN SUB\n-1\n",
         "Error in ICRead: " + file + ":8: DOMAIN SUB: \"-1\" is no count of material groups"},
    };
    for (const auto& bad : cases)
    {
        // Each case starts from an empty list, so that no condition of the fixture or of an
        // earlier case plays a part.
        DeleteInitialConditions();
        Write("m.ic", Block("INITIAL_CONDITION", bad.body));
        PMX_EXPECT_FATAL(ICRead(base_, geo, geo_name), bad.message);
    }
}

TEST_F(InitialConditions, WhatSetCannotPlace)
{
    Run();
    CNQProcess& liquid = Process(0);
    // The blocks match the messages below in order: no geometry at all, VOLUME, a surface with
    // RESTART, a polyline with GRADIENT, and a domain with LINEAR. None of them ends the run.
    const std::string out = Assign(
        liquid,
        Block("INITIAL_CONDITION", kLiquid + "$DIS_TYPE\nCONSTANT 1\n") +
            Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nVOLUME\n") +
            Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nSURFACE SQUARE\n$DIS_TYPE\nRESTART r\n") +
            Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nPOLYLINE LEFT\n$DIS_TYPE\nGRADIENT 1 1 1\n") +
            Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nLINEAR\n"));
    // Each message twice: once per time level.
    for (const char* message :
         {"WARNING: CInitialCondition::Set - invalid geo type\n",
          "WARNING: CInitialCondition::Set - ToDo\n",
          "Error in CInitialCondition::SetSurface - dis_type: RESTART not found\n",
          "Error in CInitialCondition::SetPolyline - dis_type: GRADIENT not found\n",
          "Error in CInitialCondition::SetDomain - dis_type: LINEAR not found\n"})
    {
        const std::size_t first = out.find(message);
        EXPECT_NE(first, std::string::npos) << message << out;
        EXPECT_NE(out.find(message, first + 1), std::string::npos) << message << out;
    }
    // The unplaced conditions wrote nothing, so the fixture's pressures are still there at both
    // time levels.
    ExpectValues(liquid, kPressure);
    // A point takes a CONSTANT value only.
    Assign(liquid, Block("INITIAL_CONDITION", kLiquid + "$GEO_TYPE\nPOINT CENTRE\n$DIS_TYPE\n"
                                                        "GRADIENT 1 1 1\n"));
    // This message goes to the error stream and names the point by its coordinates, 1 1 0 for
    // CENTRE; it too comes once per time level.
    EXPECT_EQ(errors_,
              "Error in CInitialCondition::SetPoint - point: 1 1 0 not found\n"
              "Error in CInitialCondition::SetPoint - point: 1 1 0 not found\n");
}
}  // namespace
