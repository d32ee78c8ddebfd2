// Source terms in whole runs: steady groundwater flows driven by a Neumann
// inflow and by a point source, against their exact heads.
#include <gtest/gtest.h>

#include <cmath>

#include "conditions/nodal_source_value.h"
#include "flow_model_support.h"

namespace
{
using pmx_test::FlowModel;
using pmx_test::NodeColumn;

// The HEAD at every node, with the node's x, after the model's run.
std::vector<std::pair<double, double>> Heads(const FlowModel& model)
{
    std::vector<std::pair<double, double>> heads;
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            const CNQProcess& p = *process_list.at(0);
            const std::vector<double> head = NodeColumn(p, "HEAD", 1);
            for (std::size_t k = 0; k < head.size(); ++k)
                heads.emplace_back(p.mesh->node_list[k]->x, head[k]);
        });
    return heads;
}

std::string Condition(const char* keyword, const std::string& geometry,
                      const std::string& distribution)
{
    return std::string("#") + keyword +
           "\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n $GEO_TYPE\n  " +
           geometry + "\n $DIS_TYPE\n  " + distribution + "\n";
}

// The strip 0 <= x <= 3, 0 <= y <= 1 of three unit squares, K = 3e-4: an
// inflow q = 1e-4 per unit length across the left side and the head 0 on
// the right side give the linear head h = q (3 - x) / K = 1 - x / 3. The
// solver's tolerance 1e-16 leaves rounding.
TEST(SourceTermRuns, NeumannInflowGivesTheLinearHead)
{
    const FlowModel model(
        "groundwater_square",
        {{"m.bc", Condition("BOUNDARY_CONDITION", "POLYLINE RIGHT", "CONSTANT 0.0") + "#STOP\n"},
         {"m.st", Condition("SOURCE_TERM", "POLYLINE LEFT", "CONSTANT_NEUMANN 1e-4") + "#STOP\n"}});
    const std::vector<std::pair<double, double>> heads = Heads(model);
    ASSERT_EQ(heads.size(), 8u);
    for (const auto& [x, h] : heads)
        EXPECT_NEAR(h, 1.0 - x / 3.0, 1e-12) << "x = " << x;

    const ProgramResult r = model.RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output << r.errors;
    EXPECT_NE(r.output.find("STRead ... done, read 1 source terms\n"), std::string::npos)
        << r.output;
}

// Five nodes along x, K = 1e-4, the head 0 at both ends and a point source
// Q = 1e-4 at x = 2: half of Q flows to each end, h = (Q / 2K)(2 - |x - 2|),
// 1 at the source.
TEST(SourceTermRuns, PointSourceGivesThePiecewiseLinearHead)
{
    const FlowModel model(
        "groundwater_line",
        {{"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 4 0 0 $NAME RIGHT\n2 2 0 0 $NAME WELL\n#STOP\n"},
         {"m.bc", Condition("BOUNDARY_CONDITION", "POINT LEFT", "CONSTANT 0.0") +
                      Condition("BOUNDARY_CONDITION", "POINT RIGHT", "CONSTANT 0.0") + "#STOP\n"},
         {"m.st", Condition("SOURCE_TERM", "POINT WELL", "CONSTANT 1e-4") + "#STOP\n"}});
    const std::vector<std::pair<double, double>> heads = Heads(model);
    ASSERT_EQ(heads.size(), 5u);
    for (const auto& [x, h] : heads)
        EXPECT_NEAR(h, 0.5 * (2.0 - std::fabs(x - 2.0)), 1e-12) << "x = " << x;
}
}  // namespace

namespace
{
// The SYSTEM_DEPENDENT source records after the run of the model, which
// iterates twice: the second assembly renews them from the velocities of
// the first solution (the value an assembly uses is the one renewed in the
// assembly before, so the heads do not depend on them here).
std::vector<double> SystemDependentValues(const FlowModel& model)
{
    std::vector<double> values;
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            for (const auto& record : process_list.at(0)->st_nodes)
                values.push_back(record->node_value);
        });
    return values;
}

const std::string kTwoIterations =
    "#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$LINEAR_SOLVER\n2 1 1e-16 1000 1.0 1 2\n"
    "$NON_LINEAR_SOLVER\nPICARD 1e-30 2 0.0\n#STOP\n";

// Five nodes along x, K = 1e-4, heads 10 and 2 at the ends: v = 2e-4. A
// line element gives its velocity along x; a node's record sums its
// elements'.
TEST(SourceTermRuns, SystemDependentValuesOfLineElements)
{
    const FlowModel model(
        "groundwater_line",
        {{"m.num", kTwoIterations},
         {"m.st", Condition("SOURCE_TERM", "POINT RIGHT", "SYSTEM_DEPENDENT") +
                      Condition("SOURCE_TERM", "POINT LEFT", "SYSTEM_DEPENDENT") + "#STOP\n"}});
    const std::vector<double> values = SystemDependentValues(model);
    ASSERT_EQ(values.size(), 2u);
    for (double v : values)
        EXPECT_NEAR(v, 2e-4, 1e-18);
}

// The strip of three unit squares, K = 3e-4, head 1 along the bottom and 0
// along the top: v = (0, 3e-4). A term along the top: the elements under
// it give half the flux through a boundary face of theirs, the last one
// computed (the top face of the last element): 1/2 * 1 * 3e-4 at each of
// the four nodes.
TEST(SourceTermRuns, SystemDependentValuesOfQuadrilaterals)
{
    const std::string gli = "#POINTS\n0 0 0 0\n1 3 0 0\n2 0 1 0\n3 3 1 0\n#POLYLINE\n$NAME\nBOTTOM\n"
                            "$POINTS\n0\n1\n#POLYLINE\n$NAME\nTOP\n$POINTS\n2\n3\n#STOP\n";
    const FlowModel model(
        "groundwater_square",
        {{"m.gli", gli},
         {"m.num", kTwoIterations},
         {"m.bc", Condition("BOUNDARY_CONDITION", "POLYLINE BOTTOM", "CONSTANT 1.0") +
                      Condition("BOUNDARY_CONDITION", "POLYLINE TOP", "CONSTANT 0.0") + "#STOP\n"},
         {"m.st", Condition("SOURCE_TERM", "POLYLINE TOP", "SYSTEM_DEPENDENT") + "#STOP\n"}});
    const std::vector<double> values = SystemDependentValues(model);
    ASSERT_EQ(values.size(), 4u);
    for (double v : values)
        EXPECT_NEAR(v, 0.5 * 3e-4, 1e-18);
}
}  // namespace
