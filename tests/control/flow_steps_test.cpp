// Liquid and groundwater flow models stepped in time, as whole runs of the
// program (banners, iteration errors, step counts) and as runs of the
// driver in the test (the node and element values, against exact answers).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "control/time_control.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "flow_model_support.h"
#include "test_support.h"

namespace
{
using pmx_test::ExpectInOrder;
using pmx_test::FlowModel;
using pmx_test::NodeColumn;
using pmx_test::RunPmxProgram;
using pmx_test::TempDir;

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

const std::string kRule = "#############################################################";

std::string TimeSteps(const std::string& steps, const std::string& end,
                      const std::string& extra = "")
{
    return "#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_START\n0\n$TIME_END\n" + end +
           "\n$TIME_STEPS\n" + steps + "\n" + extra + "#STOP\n";
}

// Two steps of 0.5: the banners, the iteration and its error, the coupling
// line only while the error is 1e-4 or more, and the closing counts.
TEST(FlowSteps, LiquidFlowTwoSteps)
{
    const ProgramResult r = FlowModel("liquid_line").RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output << r.errors;
    ExpectInOrder(r.output,
                  {"\n\n***Start time steps\n", "\n\n" + kRule + "\nTime step: 1|  Time: 0.5|  Time step size: 0.5\n",
                   "    PCS non-linear iteration: 0/1\n", "    ->Process 0: LIQUID_FLOW\n",
                   "      Calculate element matrices\n", "      Assemble equation system\n",
                   "      PCS error: 1\n", "Coupling loop: 1 of 1\n", "This step is accepted.\n",
                   "\n" + kRule + "\n",
                   "\n\n" + kRule + "\nTime step: 2|  Time: 1|  Time step size: 0.5\n",
                   "      PCS error: 0\n", "This step is accepted.\n", "\n" + kRule + "\n",
                   "----------------------------------------------------\n"
                   "|Acccepted step times |2  |Rejected step times |0\n"
                   "----------------------------------------------------\n",
                   "terminated normally"});
    EXPECT_EQ(Count(r.output, "Coupling loop"), 1u);

    FlowModel("liquid_line").RunDriver([](CSimulationDriver&) {
        const CNQProcess& p = *process_list.at(0);
        EXPECT_EQ(NodeColumn(p, "PRESSURE1", 1), (std::vector<double>{1.0, 0.5, 0.0}));
        EXPECT_EQ(NodeColumn(p, "PRESSURE1", 0), (std::vector<double>{1.0, 0.5, 0.0}));
    });
}

// A critical time between the listed steps shortens the first step to it.
TEST(FlowSteps, CriticalTime)
{
    const ProgramResult r =
        FlowModel("liquid_line", {{"m.tim", TimeSteps("3 1.0", "10", "$CRITICAL_TIME\n0.5\n")}})
            .RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(Count(r.output, "Time step set to 0.5 in order to match critical times!\n"), 1u);
    ExpectInOrder(r.output, {"Time step set to 0.5 in order to match critical times!\n",
                             "Time step: 1|  Time: 0.5|  Time step size: 0.5\n",
                             "Time step: 2|  Time: 1.5|  Time step size: 1\n",
                             "Time step: 3|  Time: 2.5|  Time step size: 1\n",
                             "|Acccepted step times |3  |Rejected step times |0\n"});
}

// A steady liquid flow is solved in the first step and off afterwards.
TEST(FlowSteps, SteadyLiquidFlowSolvesOnce)
{
    const ProgramResult r =
        FlowModel("liquid_line", {{"m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$TIM_TYPE\nSTEADY\n#STOP\n"}})
            .RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(Count(r.output, "PCS non-linear iteration"), 1u) << r.output;
    EXPECT_NE(r.output.find("|Acccepted step times |2  |Rejected step times |0\n"), std::string::npos);
}

// One step of the time loop as the banners and the verdicts show it.
struct LoopStep
{
    double time;
    double length;
    bool accepted;
};

std::vector<LoopStep> LoopSteps(const std::string& output)
{
    std::vector<LoopStep> steps;
    std::size_t at = 0;
    while ((at = output.find("|  Time: ", at)) != std::string::npos)
    {
        LoopStep step{};
        step.time = std::stod(output.substr(at + 9));
        const std::size_t size = output.find("|  Time step size: ", at);
        step.length = std::stod(output.substr(size + 19));
        const std::size_t accepted = output.find("This step is accepted.", size);
        const std::size_t rejected = output.find("This step is rejected.", size);
        step.accepted = accepted < rejected;
        steps.push_back(step);
        at = size;
    }
    return steps;
}

// Under the PI step-size control, kinds 1 and 2, the source model rejects
// its first steps, then reaches the end time 3: each step is at least a
// fifth and at most six times the one before unless the time left cuts it,
// the step after an accepted retry is no longer than the retry, and the
// last step ends on the end time. (The banners print six digits; the
// bounds allow for that.)
TEST(FlowSteps, PIStepSizeControlReachesTheEndTime)
{
    for (const char* kind : {"1", "2"})
    {
        SCOPED_TRACE(std::string("kind ") + kind);
        const std::string tim = "#TIME_STEPPING\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIME_START\n0\n"
                                "$TIME_END\n3\n$TIME_CONTROL\nPI_AUTO_STEP_SIZE\n" +
                                std::string(kind) + " 1e-2 1e-4 0.5\n#STOP\n";
        const ProgramResult r = FlowModel("groundwater_source", {{"m.tim", tim}}).RunProgram();
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const std::vector<LoopStep> steps = LoopSteps(r.output);
        ASSERT_GE(steps.size(), 3u);
        EXPECT_FALSE(steps.front().accepted);
        EXPECT_TRUE(steps.back().accepted);
        EXPECT_EQ(steps.back().time, 3.0);
        const double slack = 1e-5;
        double time = 0.0;
        for (std::size_t k = 0; k + 1 < steps.size(); ++k)
        {
            if (steps[k].accepted)
                time = steps[k].time;
            const double ratio = steps[k + 1].length / steps[k].length;
            const bool cut = std::abs(steps[k + 1].length - (3.0 - time)) < slack;
            EXPECT_TRUE(cut || (ratio >= 0.2 * (1 - slack) && ratio <= 6.0 * (1 + slack)))
                << k << ": " << steps[k].length << " then " << steps[k + 1].length;
            if (k > 0 && !steps[k - 1].accepted && steps[k].accepted)
            {
                EXPECT_LE(steps[k + 1].length, steps[k].length * (1 + slack)) << k;
            }
        }
        FlowModel("groundwater_source", {{"m.tim", tim}}).RunDriver([](CSimulationDriver& driver) {
            EXPECT_EQ(driver.time_now, 3.0);
            EXPECT_GT(driver.rejected_step_count, 0);
            // The head at the middle approaches the steady 11.
            const std::vector<double> head = NodeColumn(*process_list.at(0), "HEAD", 1);
            EXPECT_NEAR(head[1], 11.0, 0.05);
            EXPECT_LT(head[1], 11.0);
        });
    }
}

// Steady groundwater flow with fixed heads at both ends: the linear head in
// one step, and the velocity -K grad h at the nodes and in the elements.
// Tolerance: the solver's (1e-16 relative) on heads of order 10.
TEST(FlowSteps, SteadyGroundwaterFlow)
{
    struct Case
    {
        const char* model;
        double head_at_0, slope, velocity;
    };
    for (const Case& c : {Case{"groundwater_line", 10.0, -2.0, 2e-4},
                          Case{"groundwater_square", 1.0, -1.0 / 3.0, 1e-4}})
    {
        SCOPED_TRACE(c.model);
        const ProgramResult r = FlowModel(c.model).RunProgram();
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(Count(r.output, "PCS non-linear iteration"), 1u);
        ExpectInOrder(r.output, {"      Calculation of secondary NOD values\n",
                                 "      Calculation of secondary GP values\n",
                                 "      Calculation of secondary ELE values\n",
                                 "|Acccepted step times |2  |Rejected step times |0\n"});
        FlowModel(c.model).RunDriver([&](CSimulationDriver&) {
            const CNQProcess& p = *process_list.at(0);
            EXPECT_FALSE(p.active);
            const std::vector<double> head = NodeColumn(p, "HEAD", 1);
            const std::vector<double> vx = NodeColumn(p, "VELOCITY_X1", 0);
            const std::vector<double> vy = NodeColumn(p, "VELOCITY_Y1", 0);
            for (std::size_t k = 0; k < head.size(); ++k)
            {
                const double x = p.mesh->node_list[k]->x;
                EXPECT_NEAR(head[k], c.head_at_0 + c.slope * x, 1e-9) << k;
                EXPECT_NEAR(vx[k], c.velocity, 1e-12) << k;
                EXPECT_NEAR(vy[k], 0.0, 1e-12) << k;
            }
            const int ex = p.FindElementValueIndex("VELOCITY1_X");
            const int ey = p.FindElementValueIndex("VELOCITY1_Y");
            ASSERT_GE(ex, 0);
            for (long e = 0; e < static_cast<long>(p.mesh->element_list.size()); ++e)
            {
                EXPECT_NEAR(p.FetchElementValue(e, ex), c.velocity, 1e-12) << e;
                EXPECT_NEAR(p.FetchElementValue(e, ex + 1), c.velocity, 1e-12) << e;
                EXPECT_NEAR(p.FetchElementValue(e, ey), 0.0, 1e-12) << e;
            }
        });
    }
}

// Transient groundwater flow, theta 1, consistent mass: the middle head
// after one, two and three steps, computed by hand (see the model's
// README).
TEST(FlowSteps, TransientGroundwaterFlow)
{
    const double expected[] = {5.0 / 16.0, 29.0 / 64.0, 125.0 / 256.0};
    for (int steps = 1; steps <= 3; ++steps)
    {
        const std::string end = std::to_string(steps);
        FlowModel model("groundwater_transient",
                        {{"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIME_START\n0\n"
                                   "$TIME_END\n" +
                                       end + "\n$TIME_STEPS\n3 1.0\n#STOP\n"}});
        model.RunDriver([&](CSimulationDriver& driver) {
            EXPECT_EQ(driver.time_now, steps);
            const std::vector<double> head = NodeColumn(*process_list.at(0), "HEAD", 1);
            // Rounding of the solve only.
            EXPECT_NEAR(head[1], expected[steps - 1], 1e-12) << steps;
            EXPECT_EQ(head[0], 1.0);
            EXPECT_EQ(head[2], 0.0);
        });
    }
}

// The saturated thickness of an unconfined plane aquifer makes the flow
// nonlinear: Picard iterations until the error is below 1e-10, each with
// its printed error, ending at the Dupuit heads sqrt(4 - 3x/4).
TEST(FlowSteps, PicardIterationOfAnUnconfinedAquifer)
{
    const ProgramResult r = FlowModel("unconfined_strip").RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::size_t iterations = Count(r.output, "PCS non-linear iteration: ");
    EXPECT_GT(iterations, 3u);
    EXPECT_LT(iterations, 50u);
    EXPECT_EQ(Count(r.output, "      PCS error: "), iterations);
    // The last error printed is the first below the tolerance.
    const std::size_t last = r.output.rfind("      PCS error: ");
    const double error = std::stod(r.output.substr(last + 17));
    EXPECT_LT(error, 1e-10);
    EXPECT_NE(r.output.find("/50\n", r.output.rfind("PCS non-linear iteration: ")),
              std::string::npos);

    FlowModel("unconfined_strip").RunDriver([](CSimulationDriver&) {
        const CNQProcess& p = *process_list.at(0);
        EXPECT_FALSE(p.time_control->repeat_step);
        const std::vector<double> head = NodeColumn(p, "HEAD", 1);
        for (std::size_t k = 0; k < head.size(); ++k)
        {
            const double x = p.mesh->node_list[k]->x;
            // The storage term of the step of 1e8 and the iteration tolerance
            // leave a few 1e-10.
            EXPECT_NEAR(head[k], std::sqrt(4.0 - 0.75 * x), 1e-8) << k;
        }
    });
}

// The top of an unconfined cross-section follows the head after the
// iteration: top nodes to z = 6, the middle ones evenly between.
TEST(FlowSteps, UnconfinedFreeSurface)
{
    FlowModel("unconfined_section").RunDriver([](CSimulationDriver&) {
        const CNQProcess& p = *process_list.at(0);
        EXPECT_EQ(p.moving_nodes, 1);
        const double z[] = {6.0, 6.0, 3.0, 3.0, 0.0, 0.0};
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(p.mesh->node_list[k]->z, z[k], 1e-12) << k;
    });
}
}  // namespace
