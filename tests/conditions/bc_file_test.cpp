// The boundary condition file: keywords, geometry, distributions, and the
// messages of bad input.
#include "conditions/condition_references.h"
#include "conditions_test_support.h"
#include "control/base/curves.h"

namespace
{
using conditions_test::Block;
using conditions_test::ConditionTest;

// Checks how BCRead turns the text of a .bc file into entries of the boundary_conditions list, and
// which message ends the run on input it cannot use. Good input comes from the fixture's m.bc or
// through ReadBC, and the entries are then compared field by field; bad input is mostly written to
// m.bc and read inside PMX_EXPECT_FATAL. Curve numbers are handled later: the read accepts them,
// and CheckConditionReferences compares them with the curve file. Geometry and processes are read
// before each test body, because conditions keep pointers into both.
class BCFile : public ConditionTest
{
protected:
    void SetUp() override
    {
        // An override replaces the inherited SetUp, so the base part runs only because it is
        // called here, and it has to come before the geometry and processes are read.
        ConditionTest::SetUp();
        ReadGeometryAndProcesses();
    }
    // The index is the position of the block in the file. at() throws on a bad index instead of
    // reading past the end. The list owns the conditions, so the reference must not be used after
    // DeleteBoundaryConditions.
    const CBoundaryCondition& Condition(std::size_t i) { return *boundary_conditions.at(i); }
};

const std::string kLiquid = " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n";

TEST_F(BCFile, FixtureConditions)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(BCRead(base_, geo_, geo_name_));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BCRead ... done, read 4 boundary conditions\n");
    // ASSERT rather than EXPECT: with fewer than four entries the test stops here, before an index
    // below can throw.
    ASSERT_EQ(boundary_conditions.size(), 4u);

    const CBoundaryCondition& left = Condition(0);
    EXPECT_EQ(left.GetPcsType(), LIQUID_FLOW);
    EXPECT_EQ(left.GetPcs(), process_list[0].get());
    EXPECT_EQ(left.GetPrimaryVar(), PRESSURE1);
    EXPECT_EQ(left.GetGeomType(), GEO_POLYLINE);
    EXPECT_EQ(left.geo_type_name, "POLYLINE");
    EXPECT_EQ(left.geo_name, "LEFT");
    // The same object as in the geometry store, not a copy, so the store must outlive the
    // condition.
    EXPECT_EQ(left.GetGeomObject(), geo_.findPolylineVec(geo_name_)->FindElementByName("LEFT"));
    EXPECT_EQ(left.GetDisType(), CONSTANT);
    EXPECT_EQ(left.geo_node_value, 5.0);
    EXPECT_EQ(left.CurveIndex, 1);
    EXPECT_TRUE(left.fct_name.empty());
    EXPECT_TRUE(left.msh_type_name.empty());
    // The value for "no mesh node". It cannot be mistaken for input, since "NODE -1" is refused
    // (see MeshNodeNeedsItsNumber).
    EXPECT_EQ(left.msh_node_number, -1);
    EXPECT_EQ(left.epsilon, 1e-9);
    EXPECT_FALSE(left.periodic);

    // A time curve keeps the profile of a LINEAR distribution.
    const CBoundaryCondition& right = Condition(1);
    EXPECT_EQ(right.GetDisType(), LINEAR);
    EXPECT_EQ(right.CurveIndex, 2);
    // Ids and values are parallel and stay in file order: point 2 has 10.0, point 1 has 0.0.
    // Sorting along the polyline is left to the placement.
    EXPECT_EQ(right.linear_point_ids, (std::vector<int>{2, 1}));
    EXPECT_EQ(right.linear_point_values, (std::vector<double>{10.0, 0.0}));
    EXPECT_TRUE(right.linear_point_fct_names.empty());
    EXPECT_FALSE(right.linear_points_have_functions);

    const CBoundaryCondition& centre = Condition(2);
    EXPECT_EQ(centre.GetGeomType(), GEO_POINT);
    EXPECT_EQ(centre.geo_type_name, "POINT");
    EXPECT_EQ(centre.GetGeomObject(), geo_.findPointVec(geo_name_)->FindElementByName("CENTRE"));
    EXPECT_EQ(centre.fct_name, "RAMP");
    EXPECT_EQ(centre.msh_type_name, "NODE");
    // One condition can name both a point and a mesh node; the placement then makes a record for
    // each, both with the function RAMP.
    EXPECT_EQ(centre.msh_node_number, 7);
    EXPECT_EQ(centre.CurveIndex, -1);

    const CBoundaryCondition& square = Condition(3);
    EXPECT_EQ(square.GetPcs(), process_list[1].get());
    EXPECT_EQ(square.GetPrimaryVar(), TEMPERATURE1);
    EXPECT_EQ(square.GetGeomType(), GEO_SURFACE);
    EXPECT_EQ(square.geo_type_name, "SURFACE");
    EXPECT_EQ(square.GetGeomObject(), nullptr);  // found by name when placed
    EXPECT_EQ(square.geo_node_value, 20.0);
}

// A missing file does not end the run: BCRead reports it on standard output and returns false with
// an empty list, whereas a file with bad content is fatal.
TEST_F(BCFile, MissingFile)
{
    std::filesystem::remove(dir_ / "m.bc");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BCRead(base_, geo_, geo_name_));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "! Error in BCRead: No boundary conditions !\n");
    EXPECT_TRUE(boundary_conditions.empty());
}

// CURVE turns every distribution but LINEAR into CONSTANT.
TEST_F(BCFile, TimeCurve)
{
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid + "$DIS_TYPE\nCONSTANT 5\n$TIM_TYPE\nCURVE 2\n") +
           Block("BOUNDARY_CONDITION", kLiquid + "$DIS_TYPE\nDIRECT values.txt\n$TIM_TYPE\nCURVE 3\n") +
           Block("BOUNDARY_CONDITION", kLiquid + "$TIM_TYPE\nSTEADY 4\n"));
    ASSERT_EQ(boundary_conditions.size(), 3u);
    EXPECT_EQ(Condition(0).GetDisType(), CONSTANT);
    EXPECT_EQ(Condition(0).geo_node_value, 5.0);
    EXPECT_EQ(Condition(0).CurveIndex, 2);
    EXPECT_EQ(Condition(1).GetDisType(), CONSTANT);
    // The file name survives the change from DIRECT to CONSTANT, with the model directory put in
    // front of it.
    EXPECT_EQ(Condition(1).direct_file_name, model_directory + "values.txt");
    EXPECT_EQ(Condition(1).CurveIndex, 3);
    // No $DIS_TYPE was given, so the type stays invalid, and "STEADY 4" sets no curve: the 4 is
    // not taken for a curve number.
    EXPECT_EQ(Condition(2).GetDisType(), INVALID_DIS_TYPE);
    EXPECT_EQ(Condition(2).CurveIndex, -1);
}

// The curve a condition names must be in the curve file; a number above
// 10000000 names the curve it adds (10000002: curve 2).
TEST_F(BCFile, NamedCurvesMustExist)
{
    // Two curves, so 2 is the highest number that a condition may name, directly or as 10000002.
    Write("m.nqd", "#CURVE\n0 1\n1 2\n#CURVE\n0 0\n1 1\n#STOP\n");
    CURRead(base_);
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid + "$TIM_TYPE\nCURVE 2\n") +
           Block("BOUNDARY_CONDITION", kLiquid + "$TIM_TYPE\nCURVE 10000002\n"));
    CheckConditionReferences();
    // The index is stored as written; the 10000000 is taken off only to find the curve, so users
    // of CurveIndex must expect both forms.
    EXPECT_EQ(Condition(1).CurveIndex, 10000002);
    DeleteBoundaryConditions();
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid + "$TIM_TYPE\nCURVE 10000003\n"));
    PMX_EXPECT_FATAL(CheckConditionReferences(),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":7: $TIM_TYPE: curve 3 (added, as 10000003) is not in the curve file "
                         "(.nqd), which has 2 curves\n");
    // The failed check does not remove its condition, so the list is emptied before the next
    // block; otherwise curve 10000003 could be reported again in place of curve 3.
    DeleteBoundaryConditions();
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid + "$TIM_TYPE\nCURVE 3\n"));
    PMX_EXPECT_FATAL(CheckConditionReferences(),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":7: $TIM_TYPE: curve 3 is not in the curve file (.nqd), which has 2 "
                         "curves\n");
    CURRead("");
}

TEST_F(BCFile, GeometryWords)
{
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOLYLINES LEFT\n") +
           Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nVOLUME BOX\n") +
           Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nSURFACE SQUARE\n"));
    ASSERT_EQ(boundary_conditions.size(), 3u);
    EXPECT_EQ(Condition(0).GetGeomType(), GEO_POLYLINE);
    EXPECT_EQ(Condition(0).geo_name, "LEFT");
    EXPECT_EQ(Condition(1).GetGeomType(), GEO_VOLUME);
    EXPECT_EQ(Condition(1).geo_name, "BOX");
    // A volume is recognisable by GetGeomType() only; the type name that points, polylines and
    // surfaces carry stays empty.
    EXPECT_TRUE(Condition(1).geo_type_name.empty());
    EXPECT_EQ(Condition(2).GetGeomType(), GEO_SURFACE);
    EXPECT_EQ(Condition(2).geo_name, "SQUARE");
    // POINTS is no point condition (the point test takes the exact word); a
    // surface must be in the geometry, or the condition would get no nodes.
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOINTS CENTRE\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":7: $GEO_TYPE: \"POINTS\" is no geometry of a boundary condition "
                         "(POINT, POLYLINE, SURFACE, VOLUME)\n");
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nSURFACE NOSUCH\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":7: $GEO_TYPE: SURFACE \"NOSUCH\" is not in the geometry\n");
}

TEST_F(BCFile, LinearPointLines)
{
    // The comment line and the blank line do not count towards the three announced points. That
    // $EPSILON is still read as a keyword shows that the reader stops after exactly the third.
    ReadBC(Block("BOUNDARY_CONDITION",
                 kLiquid + "$GEO_TYPE\nPOLYLINE RIGHT\n$DIS_TYPE\nLINEAR 3\n"
                           "1 0.5 F_LOW ; a function on the first line\n; a comment line\n"
                           "2 1.5\n\n2 2.5 F_HIGH\n$EPSILON\n0.25\n") +
           Block("BOUNDARY_CONDITION", kLiquid + "$DIS_TYPE\nLINEAR 0\n$FCT_TYPE\nF\n"));
    ASSERT_EQ(boundary_conditions.size(), 2u);
    const CBoundaryCondition& c = Condition(0);
    EXPECT_EQ(c.GetDisType(), LINEAR);
    EXPECT_EQ(c.linear_point_ids, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(c.linear_point_values, (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(c.linear_point_fct_names, (std::vector<std::string>{"F_LOW", "F_HIGH"}));
    EXPECT_TRUE(c.linear_points_have_functions);
    EXPECT_EQ(c.epsilon, 0.25);
    // No point line: the next keyword is read as such.
    EXPECT_TRUE(Condition(1).linear_point_ids.empty());
    EXPECT_EQ(Condition(1).fct_name, "F");
}

// Fewer point lines than announced end the run.
TEST_F(BCFile, LinearPointLinesCutShort)
{
    Write("m.bc", Block("BOUNDARY_CONDITION",
                        kLiquid + "$DIS_TYPE\nLINEAR 1000000000\n1 0.5\n$FCT_TYPE\nF\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":8: $DIS_TYPE LINEAR: 1000000000 point lines announced, 1 found\n");
}

TEST_F(BCFile, DisTypeConditionTakesThreeLines)
{
    // The three data lines are consumed together. Only the first sets the distribution;
    // HEAT_TRANSPORT in the third must not replace the process type of the condition.
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid +
                                           "$DIS_TYPE_CONDITION\nCONSTANT 4.5\n0.0 SUBDOMAIN "
                                           "NODE PRESSURE1 1.0\nPCS HEAT_TRANSPORT\n"
                                           "$EPSILON\n0.5\n"));
    ASSERT_EQ(boundary_conditions.size(), 1u);
    EXPECT_EQ(Condition(0).GetDisType(), CONSTANT);
    EXPECT_EQ(Condition(0).geo_node_value, 4.5);
    EXPECT_EQ(Condition(0).epsilon, 0.5);
    EXPECT_EQ(Condition(0).GetPcsType(), LIQUID_FLOW);
}

// Without "#STOP" the file is read to its end; comments, blank lines and
// Windows line ends are passed over.
TEST_F(BCFile, EndOfFileCommentsAndLineEnds)
{
    // The last line has no line end at all, so 2e-3 also checks that an unterminated final line is
    // not lost.
    const std::string out =
        ReadBC("; conditions\r\n#BOUNDARY_CONDITION ; first\r\n $PCS_TYPE\r\n\r\n  LIQUID_FLOW "
               "; type\r\n $PRIMARY_VARIABLE\r\n  PRESSURE1\r\n $DIS_TYPE\r\n  CONSTANT 1e3\r\n"
               "#BOUNDARY_CONDITION\r\n $EPSILON\r\n 2e-3");
    EXPECT_EQ(out, "BCRead ... done, read 2 boundary conditions\n");
    ASSERT_EQ(boundary_conditions.size(), 2u);
    EXPECT_EQ(Condition(0).GetPrimaryVar(), PRESSURE1);
    EXPECT_EQ(Condition(0).geo_node_value, 1000.0);
    EXPECT_EQ(Condition(1).epsilon, 2e-3);
}

TEST_F(BCFile, MalformedOrMissingNumberEndsTheRunNamingTheLine)
{
    // The whole word must be a number. A parser content with a leading part would take "1,5" as 1
    // and go on with a wrong value.
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$DIS_TYPE\nCONSTANT 1,5\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" + ":7: $DIS_TYPE: \"1,5\" is not a number\n");
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$EPSILON\nsmall\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" + ":7: $EPSILON: \"small\" is not a number\n");
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$DIS_TYPE\nCONSTANT\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" + ":7: $DIS_TYPE: the CONSTANT value is missing\n");
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$DIS_TYPE\n$FCT_TYPE\nF\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" + ":6: $DIS_TYPE: the data line is missing\n");
}

TEST_F(BCFile, MeshNodeNeedsItsNumber)
{
    // NODE_NUMBER is accepted too, but stored as plain NODE.
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid + "$MSH_TYPE\nNODE_NUMBER 3\n"));
    EXPECT_EQ(Condition(0).msh_type_name, "NODE");
    EXPECT_EQ(Condition(0).msh_node_number, 3);
    for (const char* line : {"NODE\n", "ELEMENT 3\n", "NODE -1\n", ""})
    {
        Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$MSH_TYPE\n" + line));
        const std::string where = dir_ / (std::string("m.bc:") + (*line ? "7" : "6"));
        PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                         "Error in BCRead: " + where +
                             ": $MSH_TYPE: a condition on a mesh node needs \"NODE\" and the node "
                             "number");
    }
}

TEST_F(BCFile, UnknownGeometryEndsTheRun)
{
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOINT WELL\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "ERROR in CBoundaryCondition::Read() - Point name \"WELL\" from geometry \"" +
                         geo_name_ + "\" not found!");
    // Despite its first word, "Warning", this message ends the run.
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOLYLINE TOP\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Warning CBoundaryCondition::Read: polyline name \"TOP\" not found!");
    // Without a point vector the container says so first.
    GEOLIB::GEOObjects empty;
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOINT CENTRE\n"));
    PMX_EXPECT_FATAL(BCRead(base_, empty, geo_name_),
                     "GEOObjects::getPointVec() - No entry found with name \"" + geo_name_ + "\".");
}

// A polyline of a geometry without polylines would get no nodes.
TEST_F(BCFile, PolylineWithoutPolylineVector)
{
    // LEFT exists in the fixture's geometry, so the empty store is the cause here. The message
    // differs from that for an unknown name among existing polylines, and it gives file and line.
    GEOLIB::GEOObjects empty;
    Write("m.bc", Block("BOUNDARY_CONDITION", kLiquid + "$GEO_TYPE\nPOLYLINE LEFT\n"));
    PMX_EXPECT_FATAL(BCRead(base_, empty, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":7: $GEO_TYPE: POLYLINE \"LEFT\" is not in the geometry\n");
}

TEST_F(BCFile, NamesOutsideTheTables)
{
    // Names are compared whole: LIQUID and P merely begin like LIQUID_FLOW and PRESSURE1, and
    // neither is accepted.
    Write("m.bc", Block("BOUNDARY_CONDITION", " $PCS_TYPE\n  LIQUID\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "WARNING in convertProcessType: process type #LIQUID# unknown");
    Write("m.bc", Block("BOUNDARY_CONDITION", " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  P\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_), "convertPrimaryVariable #P# not found");
}

// A component needs $PCS_TYPE MASS_TRANSPORT first; this model has no
// components at all.
TEST_F(BCFile, Components)
{
    Write("m.bc", Block("BOUNDARY_CONDITION", " $PCS_TYPE\n  MASS_TRANSPORT\n $PRIMARY_VARIABLE\n  "
                                              "Tracer\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "\n!!!!!!!!  Error: In reading BC file, the input component names are not "
                     "found in MCP file!!!");
    Write("m.bc", Block("BOUNDARY_CONDITION", " $PRIMARY_VARIABLE\n  Tracer\n $PCS_TYPE\n"
                                              "  MASS_TRANSPORT\n"));
    PMX_EXPECT_FATAL(BCRead(base_, geo_, geo_name_),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":3: $PRIMARY_VARIABLE \"Tracer\" is no primary variable; a component "
                         "name needs $PCS_TYPE MASS_TRANSPORT before it\n"
                         "convertPrimaryVariable #Tracer# not found");
    // $COMP_NAME is read for mass transport only.
    ReadBC(Block("BOUNDARY_CONDITION", kLiquid + " $COMP_NAME\n  Tracer\n"));
    // Tracer is no known component, so looking it up would have ended the run. The name is passed
    // over and the variable set before it stays.
    EXPECT_EQ(Condition(0).GetPrimaryVar(), PRESSURE1);
}
}  // namespace
