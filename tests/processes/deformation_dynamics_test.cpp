// The dynamic deformation process: a column loaded suddenly by its weight
// and a load on its top (a wave bouncing between the fixed base and the
// free top), and the conditions on velocities and on time curves.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "deformation_model_support.h"
#include "processes/deformation_process.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

constexpr double kH = 10.0, kRho = 2000.0, kG = 9.81, kLoad = 1e4;

// The dry column of 20 quadrilaterals as DEFORMATION_DYNAMIC: rollers on
// the sides and the bottom, q on the top from the start, with the damping
// line and steps of dt; the top displacement every step and the profile of
// the left side every step.
FlowModel DynamicColumn(const std::string& damping, int steps, double dt)
{
    const std::string process = "DEFORMATION_DYNAMIC";
    return FlowModel(
        "",
        Files({{"pcs", Process(process)},
               {"msh", QuadMesh(1, 20, 1.0, kH)},
               {"gli", RectangleGeometry(1.0, kH)},
               {"bc", Rollers(process)},
               {"st", Block("SOURCE_TERM", process, "DISPLACEMENT_Y1", "POLYLINE TOP",
                            "CONSTANT_NEUMANN " + Text(-kLoad))},
               {"msp", Solid("$DENSITY\n1 2000\n")},
               {"mmp", Medium()},
               {"num", Numerics(process, damping, kIterativeSolver)},
               {"out", "#OUTPUT\n$NOD_VALUES\nDISPLACEMENT_Y1\n$GEO_TYPE\nPOINT HEAD\n$PCS_TYPE\n" +
                           process +
                           "\n#OUTPUT\n$NOD_VALUES\nDISPLACEMENT_Y1\n$GEO_TYPE\n"
                           "POLYLINE LEFT\n$PCS_TYPE\n" +
                           process + "\n$TIM_TYPE\nSTEPS 1\n"},
               {"tim", TimeSteps(process, steps, dt)}}));
}

// The second column of every row of a Tecplot file after its header lines.
std::vector<double> SecondColumn(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream row(line);
        double a, b;
        if (row >> a >> b) values.push_back(b);
    }
    return values;
}

// The static settlement of the top under weight and load.
double StaticTop()
{
    return -(kRho * kG * kH * kH / (2 * kConstrained) + kLoad * kH / kConstrained);
}

// With b = gamma = 0.5 (no numerical damping) and dt = H / (200 c), c the
// speed sqrt((lambda + 2 G) / rho) of the compression wave, the top swings
// between 0 and twice the static settlement with the period 4 H / c: its
// mean over the first period lies within 1 % of u_s, its largest magnitude
// within 2 % of 2 |u_s|.
TEST(DynamicDeformation, SuddenLoadSwingsAboutTheStaticSettlement)
{
    const double c = std::sqrt(kConstrained / kRho);
    const double dt = kH / (200 * c);
    const int period = 800;
    FlowModel model = DynamicColumn("$DYNAMIC_DAMPING\n0.5 0.5 0.5\n", period, dt);
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000
                                                                        : 0);
    const std::vector<double> top =
        SecondColumn(pmx_test::ReadFile(model.Path() + "/m_time_HEAD_DEFORMATION_DYNAMIC.tec"));
    ASSERT_EQ(top.size(), static_cast<std::size_t>(period + 1));
    double sum = 0.0, largest = 0.0;
    for (int k = 1; k <= period; ++k)
    {
        sum += top[k];
        largest = std::max(largest, std::fabs(top[k]));
    }
    const double us = StaticTop();
    EXPECT_NEAR(sum / period, us, 0.01 * std::fabs(us));
    EXPECT_NEAR(largest, 2 * std::fabs(us), 0.02 * 2 * std::fabs(us));
}

// With the defaults (b = gamma = 0.51) and dt = H / c the scheme stays
// stable and damps the swing: no node moves beyond 2 |u_s| in 200 steps,
// the swing of the last 20 steps is less than half that of the first 20,
// and the top ends within 5 % of u_s.
TEST(DynamicDeformation, DefaultsStayBounded)
{
    const double c = std::sqrt(kConstrained / kRho);
    const int steps = 200;
    FlowModel model = DynamicColumn("$DYNAMIC_DAMPING\n", steps, kH / c);
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000
                                                                        : 0);
    const std::vector<double> top =
        SecondColumn(pmx_test::ReadFile(model.Path() + "/m_time_HEAD_DEFORMATION_DYNAMIC.tec"));
    ASSERT_EQ(top.size(), static_cast<std::size_t>(steps + 1));
    const double us = StaticTop();
    EXPECT_NEAR(top.back(), us, 0.05 * std::fabs(us));
    double first = 0.0, last = 0.0;
    for (int k = 1; k <= 20; ++k)
    {
        first = std::max(first, std::fabs(top[k] - us));
        last = std::max(last, std::fabs(top[steps + 1 - k] - us));
    }
    EXPECT_LT(last, 0.5 * first);
    const std::vector<double> nodes =
        SecondColumn(pmx_test::ReadFile(model.Path() + "/m_ply_LEFT_t1_DEFORMATION_DYNAMIC.tec"));
    EXPECT_EQ(nodes.size(), static_cast<std::size_t>((steps + 1) * 21));
    for (double u : nodes) EXPECT_LE(std::fabs(u), 2 * std::fabs(us));
}
}  // namespace
