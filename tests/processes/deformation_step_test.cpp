// The parts of a deformation step on small models set up by the driver: the
// Newton convergence test driven with given norms, the start-of-step
// storage of every kind, the coupling iterations of a partitioned model and
// the conditions of a dynamic process.
#include <gtest/gtest.h>

#include <cmath>

#include "conditions/boundary_condition_group.h"
#include "control/base/step_state.h"
#include "deformation_model_support.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "processes/deformation_process.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

// A column of rows quadrilaterals (1 m each) on rollers, with its process
// lines and more files.
std::map<std::string, std::string> Column(const std::string& process, int rows,
                                          const std::map<std::string, std::string>& more = {})
{
    std::map<std::string, std::string> texts = {{"pcs", Process(process)},
                                                {"msh", QuadMesh(1, rows, 1.0, rows)},
                                                {"gli", RectangleGeometry(1.0, rows)},
                                                {"bc", Rollers(process)},
                                                {"msp", Solid("$DENSITY\n1 2000\n")},
                                                {"mmp", Medium()},
                                                {"num", Numerics("DEFORMATION")},
                                                {"tim", TimeSteps(process, 1, 1.0)}};
    for (const auto& [name, text] : more) texts[name] = text;
    return Files(texts);
}

// The convergence test with the norms given (tolerance 1e-3, coupling
// iteration 0, the first step): step 1 with norms 1 and 1 gives the error 1
// and damping 1; step 2 with 0.5 and 0.5 the error 0.5 and damping 0.5 (the
// error fell by less than a factor 10); step 3 with 0.0005 ends the loop
// (the right-hand side fell below 0.001 of its first norm). A second step
// whose error (the smaller of the right-hand-side and increment quotients)
// exceeds 100 has diverged.
TEST(NewtonConvergence, GivenNorms)
{
    FlowModel model("", Column("DEFORMATION", 2));
    model.SetUpDriver(
        [&](CSimulationDriver&, const std::string&)
        {
            process::CNQProcessDeformation& p = Deformation();
            deformation_nonlinear_tolerance = 1e-3;
            p.step_count = 1;
            double damping = 0.0;
            struct Step
            {
                double rhs, increment;
                bool ends;
                double damping;
                const char* row;
            };
            const Step steps[] = {
                {1.0, 1.0, false, 1.0,
                 "1.000e+00 | 1.000e+00 | 1.000e+00 | 1.000e+00    | 1.000e+00\n"},
                {0.5, 0.5, false, 0.5,
                 "5.000e-01 | 1.000e+00 | 5.000e-01 | 5.000e-01    | 5.000e-01\n"},
                {5e-4, 5e-4, true, 1.0,
                 "5.000e-04 | 1.000e+00 | 5.000e-04 | 5.000e-04    | 1.000e+00\n"},
            };
            std::ios state(nullptr);
            state.copyfmt(std::cout);
            for (int k = 0; k < 3; ++k)
            {
                SCOPED_TRACE(k + 1);
                p.newton_step = k + 1;
                testing::internal::CaptureStdout();
                const bool ends =
                    p.NewtonStepConverged(steps[k].rhs, steps[k].increment, 0, damping);
                const std::string table = testing::internal::GetCapturedStdout();
                EXPECT_EQ(ends, steps[k].ends);
                EXPECT_EQ(damping, steps[k].damping);
                pmx_test::ExpectInOrder(
                    table,
                    {"\n------------------------------------------------------------------ \n",
                     "*** Newton-Raphson steps: " + std::to_string(k + 1) + "\n",
                     "\nError      | RHS Norm 0 | RHS Norm   | Unknowns Norm | Damping\n",
                     steps[k].row,
                     "------------------------------------------------------------------ \n"});
            }
            EXPECT_EQ(p.initial_rhs_norm, 1.0);
            EXPECT_EQ(p.first_step_increment_norm, 1.0);
            // A right-hand side below 10 t at the first step ends at once.
            p.newton_error = p.newton_increment_error = 1e8;
            p.newton_step = 1;
            testing::internal::CaptureStdout();
            EXPECT_TRUE(p.NewtonStepConverged(0.005, 1.0, 0, damping));
            // References of 0 give errors of 0, not quotients of zeros.
            p.newton_error = p.newton_increment_error = 1e8;
            p.first_step_increment_norm = 0.0;
            EXPECT_TRUE(p.NewtonStepConverged(0.0, 0.0, 0, damping));
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(p.newton_error, 0.0);
            EXPECT_EQ(damping, 1.0);
            std::cout.copyfmt(state);

            p.newton_error = p.newton_increment_error = 1e8;
            p.newton_step = 1;
            testing::internal::CaptureStdout();
            p.NewtonStepConverged(1.0, 1.0, 0, damping);
            testing::internal::GetCapturedStdout();
            // The error is the smaller of the two quotients: with an
            // increment of 0.5 a right-hand side of 200 gives 0.5 and goes on.
            p.newton_step = 2;
            testing::internal::CaptureStdout();
            EXPECT_FALSE(p.NewtonStepConverged(200.0, 0.5, 0, damping));
            EXPECT_NE(testing::internal::GetCapturedStdout().find(
                          "5.000e-01 | 1.000e+00 | 2.000e+02 | 5.000e-01    | 5.000e-01\n"),
                      std::string::npos);
            p.newton_error = p.newton_increment_error = 1.0;
            PMX_EXPECT_FATAL(p.NewtonStepConverged(200.0, 200.0, 0, damping),
                             "\n  Attention: Newton-Raphson step has diverged. Programme halt!\n");
            std::cout.copyfmt(state);
        });
}

// The start-of-step values by kind: DEFORMATION 2 N values (N all nodes),
// DEFORMATION_FLOW 2 N + n (n corner nodes), a dry DEFORMATION_DYNAMIC 3 N
// with its pressure rate on all nodes after the accelerations; an
// axisymmetric mesh gives the element object its coordinate code negated.
TEST(DeformationSetup, StoredSolutionAndElementObject)
{
    struct Case
    {
        const char* name;
        std::string process;
        std::string mesh_extra;
        int blocks;  // of N values, besides the corner-node pressure
        bool pressure;
    };
    const Case cases[] = {{"DEFORMATION", "DEFORMATION", "", 2, false},
                          {"DEFORMATION_FLOW", "DEFORMATION\nLIQUID_FLOW", "", 2, true},
                          {"DEFORMATION_DYNAMIC", "DEFORMATION_DYNAMIC", "", 3, false},
                          {"axisymmetric", "DEFORMATION", "$AXISYMMETRY\n", 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string mesh = QuadMesh(1, 2, 1.0, 2.0);
        mesh.insert(mesh.find("$NODES"), c.mesh_extra);
        FlowModel model("", Column(c.process, 2,
                                   {{"msh", mesh},
                                    {"mfp",
                                     "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n"
                                     "$VISCOSITY\n1 1e-3\n"}}));
        model.SetUpDriver(
            [&](CSimulationDriver&, const std::string&)
            {
                process::CNQProcessDeformation& p = Deformation();
                const long N = p.mesh->total_node_count, n = p.mesh->corner_node_count;
                EXPECT_EQ(N, 15);  // 6 corners, 7 edge middles, 2 element middles
                EXPECT_EQ(p.stored_solution.size(),
                          static_cast<std::size_t>(c.blocks * N + (c.pressure ? n : 0)));
                EXPECT_EQ(p.stored_solution.size(), static_cast<std::size_t>(p.equation_dimension));
                if (c.blocks == 3 || c.pressure)
                {
                    EXPECT_EQ(p.equation_offsets[2], 2 * N);
                }
                EXPECT_EQ(p.fem_vec->axisymmetric, !c.mesh_extra.empty());
                EXPECT_EQ(all_element_deformation_values.size(), 2u);
            });
    }
}

// DEFORMATION beside LIQUID_FLOW (partitioned): the records keep a working
// copy in which the coupling iterations compute; the stresses reach
// stress_level_1 only when the step is accepted. Each coupling iteration
// after the first answers the relative change of the displacement norm
// against the iteration before.
TEST(PartitionedDeformation, CouplingIterations)
{
    const std::string water =
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n";
    const std::string deformation = "DEFORMATION", flow = "LIQUID_FLOW";
    FlowModel model(
        "", Column(deformation, 2,
                   {{"pcs", Process(deformation) + Process(flow)},
                    {"mfp", water},
                    {"bc", Rollers(deformation) + Fixed(flow, "PRESSURE1", "POLYLINE TOP")},
                    {"st", Block("SOURCE_TERM", deformation, "DISPLACEMENT_Y1", "POLYLINE TOP",
                                 "CONSTANT_NEUMANN -1e4")},
                    {"num", Numerics(deformation) + Numerics(flow)},
                    {"tim", TimeSteps(deformation, 1, 1.0) + TimeSteps(flow, 1, 1.0)}}));
    model.SetUpDriver(
        [&](CSimulationDriver&, const std::string&)
        {
            process::CNQProcessDeformation& p = Deformation();
            CNQProcess& flow_process = *process_list.at(1);
            for (const auto& r : all_element_deformation_values) ASSERT_TRUE(r->stress_level_2);
            auto norm = [&p]()
            {
                double sum = 0.0;
                for (long k = 0; k < p.mesh->total_node_count; ++k)
                    for (const char* name : {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"})
                    {
                        const double u = p.FetchNodeValue(k, p.GetNodeValueIndex(name) + 1);
                        sum += u * u;
                    }
                return std::sqrt(sum);
            };
            // The pressure of the flow pushes against the load in later
            // iterations.
            const int pressure = flow_process.GetNodeValueIndex("PRESSURE1") + 1;
            auto set_pressure = [&](double value)
            {
                for (long k = 0; k < flow_process.mesh->corner_node_count; ++k)
                    flow_process.StoreNodeValue(k, pressure, value);
            };
            time_step_size = 1.0;
            current_time = 1.0;
            testing::internal::CaptureStdout();
            const double r0 = p.RunLoadSteps(0);
            const double n0 = norm();
            set_pressure(2e3);
            const double r1 = p.RunLoadSteps(1);
            const double n1 = norm();
            set_pressure(5e3);
            const double r2 = p.RunLoadSteps(2);
            const double n2 = norm();
            testing::internal::GetCapturedStdout();
            EXPECT_GT(n0, 0.0);
            EXPECT_EQ(r0, n0);
            EXPECT_GT(std::fabs(n1 - n0), 1e-3 * n0);
            EXPECT_NEAR(r1, std::fabs(n1 - n0) / n0, 1e-12);
            EXPECT_NEAR(r2, std::fabs(n2 - n1) / n1, 1e-12);
            // Each iteration starts from the step's start: the displacement
            // answers the last pressure alone.
            const ElementStressRecord& record = *all_element_deformation_values[0];
            EXPECT_EQ(record.current_stress, record.stress_level_2.get());
            EXPECT_NE(record.stress_level_2->At(1, 0), 0.0);
            EXPECT_EQ(record.stress_level_1->At(1, 0), 0.0);
            p.UpdateGaussPointHistory();
            EXPECT_EQ(record.current_stress, record.stress_level_1.get());
            EXPECT_EQ(record.stress_level_1->At(1, 0), record.stress_level_2->At(1, 0));
        });
    // A whole run commits the stresses after its accepted step.
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            const ElementStressRecord& record = *all_element_deformation_values[1];
            EXPECT_EQ(record.current_stress, record.stress_level_1.get());
            EXPECT_NE(record.stress_level_1->At(1, 4), 0.0);
            EXPECT_EQ(record.stress_level_1->At(1, 4), record.stress_level_2->At(1, 4));
        });
}

// DEFORMATION listed before MULTI_PHASE_FLOW: the Gauss-point velocities of
// the first process's set serve the flow and have its second phase; both
// processes step to the end.
TEST(PartitionedDeformation, BesideMultiPhaseFlow)
{
    const std::string deformation = "DEFORMATION", flow = "MULTI_PHASE_FLOW";
    const std::string fluids =
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1\n$VISCOSITY\n1 1e-5\n";
    std::string conditions, initial;
    for (const char* pressure : {"PRESSURE1", "PRESSURE2"})
    {
        conditions += Fixed(flow, pressure, "POLYLINE TOP", 1e5);
        initial += Block("INITIAL_CONDITION", flow, pressure, "DOMAIN", "CONSTANT 1e5");
    }
    FlowModel model(
        "", Column(deformation, 4,
                   {{"pcs", Process(deformation) + Process(flow)},
                    {"mfp", fluids},
                    {"bc", Rollers(deformation) + conditions},
                    {"ic", initial},
                    {"st", Block("SOURCE_TERM", deformation, "DISPLACEMENT_Y1", "POLYLINE TOP",
                                 "CONSTANT_NEUMANN -1e4")},
                    {"mmp", Medium("$STORAGE\n1 1e-9\n$CAPILLARY_PRESSURE\n6 5000\n"
                                   "$PERMEABILITY_SATURATION\n6 0.1 1 2\n66 0.05 1 2\n")},
                    {"num", Numerics(deformation) + Numerics(flow)},
                    {"tim", TimeSteps(deformation, 2, 1.0) + TimeSteps(flow, 2, 1.0)}}));
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000
                                                                        : 0);
    std::size_t steps = 0;
    for (std::size_t at = r.output.find("->Process: 1, DEFORMATION\n"); at != std::string::npos;
         at = r.output.find("->Process: 1, DEFORMATION\n", at + 1))
        ++steps;
    EXPECT_EQ(steps, 2u);
}

// The conditions of a dynamic process: a prescribed horizontal velocity
// moves its node by dt v plus the acceleration term dt^2 / 2 b a (a the
// step's acceleration, the start value 0) and leaves the vertical motion
// to the Newmark update; a displacement whose curve does not cover the
// time (neither the set-up's nor the step's) leaves its node free; the
// pressure of the dry solid keeps its initial value.
TEST(DynamicDeformation, Conditions)
{
    const std::string process = "DEFORMATION_DYNAMIC";
    const double v = 0.25, dt = 0.01;
    const std::string bc =
        Fixed(process, "DISPLACEMENT_X1", "POLYLINE BOTTOM") +
        Fixed(process, "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
        Block("BOUNDARY_CONDITION", process, "VELOCITY_DM_X", "POINT HEAD", "CONSTANT " + Text(v)) +
        Block("BOUNDARY_CONDITION", process, "DISPLACEMENT_Y1", "POLYLINE TOP", "CONSTANT 0.5",
              "$TIM_TYPE\nCURVE 1\n");
    FlowModel model(
        "",
        Column(process, 2,
               {{"bc", bc},
                {"st", Block("SOURCE_TERM", process, "DISPLACEMENT_Y1", "POLYLINE TOP",
                             "CONSTANT_NEUMANN -1e5")},
                {"ic", Block("INITIAL_CONDITION", process, "PRESSURE1", "DOMAIN", "CONSTANT 7")},
                {"nqd", "#CURVE\n0.002 1\n0.005 1\n"},
                {"num", Numerics(process, "$DYNAMIC_DAMPING\n0.5 0.6 0.5\n")},
                {"tim", TimeSteps(process, 1, dt)}}));
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            process::CNQProcessDeformation& p = Deformation();
            const long head = NodeAt(*p.mesh, 0, 2.0);
            auto value = [&](const char* name, int level, long n)
            { return p.FetchNodeValue(n, p.GetNodeValueIndex(name) + level); };
            // The acceleration of the step: its new level (the start was 0).
            const double ax = value("ACCELERATION_X1", 1, head);
            const double ay = value("ACCELERATION_Y1", 1, head);
            EXPECT_NE(ax, 0.0);
            EXPECT_NEAR(value("DISPLACEMENT_X1", 0, head), dt * v + 0.5 * dt * dt * 0.6 * ax,
                        1e-15);
            EXPECT_NEAR(value("VELOCITY_DM_X", 0, head), v, 1e-15);
            // Free vertically: the Newmark update of the start (at rest).
            EXPECT_LT(ay, 0.0);
            EXPECT_NEAR(value("DISPLACEMENT_Y1", 0, head), 0.5 * dt * dt * 0.6 * ay, 1e-15);
            EXPECT_NEAR(value("VELOCITY_DM_Y", 0, head), dt * 0.5 * ay, 1e-15);
            for (long n = 0; n < p.mesh->corner_node_count; ++n)
                EXPECT_EQ(value("PRESSURE1", 0, n), 7.0);
        });
}
}  // namespace
