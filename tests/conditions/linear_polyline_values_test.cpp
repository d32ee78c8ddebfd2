// LINEAR polyline boundary conditions whose point lines name functions:
// their records renewed at the start of every step from the supporting
// values times their functions at the current time, interpolated by
// running length. On the square model: RIGHT runs from point 1 (2, 0) to
// point 2 (2, 2) through the nodes 2, 5, 8 at lengths 0, 1, 2; the
// function RAMP rises from 0 at t = 0 to 1 at t = 1.
#include <cmath>
#include <filesystem>

#include "conditions/polyline_node_distances.h"
#include "conditions_test_support.h"
#include "control/base/step_state.h"

namespace
{
using conditions_test::Block;
using conditions_test::ConditionTest;

const std::string kRight =
    " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n"
    " $GEO_TYPE\n  POLYLINE RIGHT\n $DIS_TYPE\n";

class LinearPolylineValues : public ConditionTest
{
protected:
    void TearDown() override
    {
        current_time = 0.0;
        ConditionTest::TearDown();
    }
    // The square with the one condition of the point lines on RIGHT.
    void Create(const std::string& point_lines, int count)
    {
        Write("m.bc", Block("BOUNDARY_CONDITION",
                            kRight + "  LINEAR " + std::to_string(count) + "\n" + point_lines) +
                          "#STOP\n");
        Run();
    }
    // The job at the time; answers what it printed.
    std::string Renew(double time)
    {
        current_time = time;
        testing::internal::CaptureStdout();
        Process(0).WriteRasterFiles();
        return testing::internal::GetCapturedStdout();
    }
    std::vector<double> Values(std::size_t first = 0)
    {
        std::vector<double> values;
        for (std::size_t k = first; k < Process(0).bc_nodes.size(); ++k)
            values.push_back(Process(0).bc_nodes[k]->node_value);
        return values;
    }
};

// A record of another condition (none) at the node, appended to the process.
CNodalBoundaryValue& AppendRecord(CNQProcess& p, long node, double value)
{
    p.bc_nodes.push_back(std::make_unique<CNodalBoundaryValue>());
    p.bc_nodes.back()->geo_node_number = p.bc_nodes.back()->msh_node_number = node;
    p.bc_nodes.back()->node_value = value;
    p.bc_node_conditions.push_back(nullptr);
    return *p.bc_nodes.back();
}

const char* kNoFunction = "Warning in CBoundaryConditionsGroup - no FCT data\n";

// At each time the records hold the interpolation of value x RAMP(t); a
// zero value is used as 1e-20 and stays so in the condition. Records that
// follow the group but belong to another condition are left alone.
TEST_F(LinearPolylineValues, ScaledAtEveryCall)
{
    Create("   1 4.0 RAMP\n   2 0.0 RAMP\n", 2);
    ASSERT_EQ(Process(0).bc_linear_group_starts, (std::vector<int>{0}));
    CNodalBoundaryValue& other = AppendRecord(Process(0), 4, 7.0);
    for (double t : {0.5, 0.25, 1.0})
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(Renew(t), "");
        const std::vector<double> values = Values();
        ASSERT_EQ(values.size(), 4u);
        // The interpolation at the far end loses 1e-20 against 4t.
        EXPECT_EQ(values[0], 4.0 * t);
        EXPECT_DOUBLE_EQ(values[1], 2.0 * t);
        EXPECT_NEAR(values[2], 0.0, 1e-15);
        EXPECT_EQ(other.node_value, 7.0);
    }
    EXPECT_EQ(boundary_conditions[0]->linear_point_values, (std::vector<double>{4.0, 1e-20}));
}

// Which supporting points count and which are scaled.
TEST_F(LinearPolylineValues, SupportingPoints)
{
    const struct
    {
        const char* lines;
        int count;
        double time;
        std::vector<double> expected;  // at the nodes 2, 5, 8
        int warnings;
    } cases[] = {
        // A line without a function: not scaled either.
        {"1 4.0 RAMP\n2 6.0\n", 2, 0.5, {2.0, 4.0, 6.0}, 1},
        // Point 0 does not lie on RIGHT: it gives no support and is not
        // looked up.
        {"1 4.0 RAMP\n0 100.0 RAMP\n2 6.0 RAMP\n", 3, 0.5, {2.0, 2.5, 3.0}, 0},
        // The supports in the other order along the polyline.
        {"2 6.0 RAMP\n1 4.0\n", 2, 0.5, {4.0, 3.5, 3.0}, 1},
        // After the function's last time it is not valid: not scaled.
        {"1 4.0 RAMP\n2 6.0 RAMP\n", 2, 2.0, {4.0, 5.0, 6.0}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        Create(c.lines, c.count);
        const std::string out = Renew(c.time);
        std::string warnings;
        for (int k = 0; k < c.warnings; ++k) warnings += kNoFunction;
        EXPECT_EQ(out, warnings);
        EXPECT_EQ(Values(), c.expected);
    }
}

using LinearPolylineValuesDeathTest = LinearPolylineValues;

// A function that the function file does not have is refused when the
// model is set up, naming the condition's line.
TEST_F(LinearPolylineValuesDeathTest, FunctionThatDoesNotExist)
{
    Write("m.bc", Block("BOUNDARY_CONDITION", kRight + "  LINEAR 2\n1 4.0 RAMP\n2 6.0 NOPE\n"));
    PMX_EXPECT_FATAL(CSimulationDriver driver(&base_),
                     "Error in BCRead: " + dir_ / "m.bc" +
                         ":9: $DIS_TYPE LINEAR: the function \"NOPE\" is not in the function file "
                         "(.fct)\n");
}

// Records that are not the polyline's nodes.
TEST_F(LinearPolylineValuesDeathTest, RecordsOffThePolyline)
{
    Create("1 4.0 RAMP\n2 6.0 RAMP\n", 2);
    CNQProcess& p = Process(0);
    const std::string text =
        "Error in CBoundaryConditionsGroup: the LINEAR boundary condition on "
        "polyline \"RIGHT\" of LIQUID_FLOW has ";
    p.bc_nodes.pop_back();
    p.bc_node_conditions.pop_back();
    PMX_EXPECT_FATAL(p.WriteRasterFiles(),
                     text + "2 node records; they do not match the nodes found on its polyline\n");
    AppendRecord(p, 8, 0.0);
    p.bc_node_conditions.back() = boundary_conditions[0].get();
    p.bc_nodes[0]->geo_node_number = 4;
    PMX_EXPECT_FATAL(p.WriteRasterFiles(),
                     text + "3 node records; they do not match the nodes found on its polyline\n");
}

// The whole program: each step renews the values before it is solved. The
// liquid line (pressure fixed at x = 0 and x = 2) with its polyline carrying
// RAMP x 2 at x = 0 and 6 at x = 2: after the second step (t = 1) the
// pressures are 2, 4, 6 (after the first, at t = 0.5, they were 1, 3.5, 6).
TEST(LinearPolylineRun, RenewedAtEveryStep)
{
    pmx_test::TempDir dir;
    conditions_test::CopyModel(std::string(PMX_TEST_DATA) + "/flow_steps/liquid_line", dir);
    dir.Write("m.gli",
              "#POINTS\n0 0 0 0 $NAME LEFT\n1 2 0 0 $NAME RIGHT\n"
              "#POLYLINE\n$NAME\nLINE\n$POINTS\n0\n1\n#STOP\n");
    dir.Write("m.bc", Block("BOUNDARY_CONDITION",
                            " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n"
                            "  PRESSURE1\n $GEO_TYPE\n  POLYLINE LINE\n"
                            " $DIS_TYPE\n  LINEAR 2\n   0 2.0 RAMP\n"
                            "   1 6.0\n") +
                          "#STOP\n");
    dir.Write("m.fct", "#FUNCTION\n$TYPE\nRAMP\n$VARIABLES\nTIME VALUE\n$DATA\n0 0\n1 1\n#STOP\n");
    conditions_test::RunModel(
        dir,
        [](const std::string& out)
        {
            const CNQProcess& p = *process_list.at(0);
            const int pressure = p.GetNodeValueIndex("PRESSURE1");
            const double step2[] = {2.0, 4.0, 6.0};
            for (long node = 0; node < 3; ++node)
                EXPECT_NEAR(p.FetchNodeValue(node, pressure + 1), step2[node], 1e-12)
                    << node << out;
            // Each step warns of the point without a function.
            std::size_t warnings = 0;
            for (std::size_t at = out.find(kNoFunction); at != std::string::npos;
                 at = out.find(kNoFunction, at + 1))
                ++warnings;
            EXPECT_EQ(warnings, 2u) << out;
        });
}
}  // namespace
