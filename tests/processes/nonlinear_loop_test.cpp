// One time step of a process: the nonlinear loop and its iterations over a
// stand-in element assembly, the iteration error, the linear solve with the
// process's settings and the operations on the time levels.
#include <cmath>
#include <functional>
#include <limits>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "control/base/step_state.h"
#include "processes/moving_mesh.h"
#include "process_test_support.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/solver_settings.h"
#include "solvers/storage_models.h"

namespace
{
constexpr double kEps = std::numeric_limits<double>::epsilon();

// A process whose assembly stands in for the element code: every line
// element adds k/L [[1, -1], [-1, 1]] with k = coefficient(mean of the
// element's current iterate), then the process's conditions.
class LineProcess : public CNQProcess
{
public:
    std::function<double(double)> coefficient = [](double) { return 1.0; };
    // Added to the right-hand side after the elements.
    std::vector<double> load;
    int assemblies = 0;

    void GlobalAssembly() override
    {
        ++assemblies;
        const int u = PrimaryNewColumns("LineProcess")[0];
        for (const auto& element : mesh->element_list)
        {
            const long a = element->node_indices[0];
            const long b = element->node_indices[1];
            const double k =
                coefficient(0.5 * (FetchNodeValue(a, u) + FetchNodeValue(b, u))) / element->volume;
            matrix_add_entry(a, a, k);
            matrix_add_entry(a, b, -k);
            matrix_add_entry(b, a, -k);
            matrix_add_entry(b, b, k);
        }
        for (std::size_t i = 0; i < load.size(); ++i)
            equation_system->b[i] += load[i];
        IncorporateSourceTerms(-1);
        IncorporateBoundaryConditions(-1);
    }
};

class NonlinearLoop : public process_test::ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        time_step_number = 1;
        current_time = 0.5;
        time_step_size = 0.5;
    }
    void TearDown() override
    {
        ProcessTest::TearDown();
        time_step_number = 0;
        current_time = time_step_size = 0.0;
    }

    // A created process of the type on the three-node line mesh (nodes at
    // x = 0, 1, 2), solved by Gauss elimination.
    LineProcess& CreateLineProcess(ProcessTypeId type = LIQUID_FLOW)
    {
        AddLineMesh();
        return CreateOnLastMesh(type);
    }
    // The same on the mesh added last.
    LineProcess& CreateOnLastMesh(ProcessTypeId type)
    {
        AddTimeControl(ProcessTypeName(type));
        auto owned = std::make_unique<LineProcess>();
        LineProcess& p = *owned;
        p.SetPcsType(type);
        process_list.push_back(std::move(owned));
        ConfigureAndCreate();
        p.numerics->linear_method = static_cast<int>(LinearSolverMethod::GAUSS);
        return p;
    }
    // A Dirichlet record of the process's first variable.
    static CNodalBoundaryValue& Fix(CNQProcess& p, long node, double value)
    {
        return process_test::AddDirichlet(p, node, value);
    }
    static std::vector<double> Column(const CNQProcess& p, int column)
    {
        std::vector<double> values;
        for (long k = 0; k < p.mesh->corner_node_count; ++k)
            values.push_back(p.FetchNodeValue(k, column));
        return values;
    }
    static std::string Loop(CNQProcess& p, double* result = nullptr)
    {
        testing::internal::CaptureStdout();
        const double r = p.RunNonlinearLoop();
        if (result)
            *result = r;
        return testing::internal::GetCapturedStdout();
    }
};

// Fixed values 1 and 0 at the ends: the linear profile in one iteration;
// the next step starts from it and changes nothing.
TEST_F(NonlinearLoop, LinearStepAndItsRepeat)
{
    LineProcess& p = CreateLineProcess();
    Fix(p, 0, 1.0);
    Fix(p, 2, 0.0);
    const int u = p.GetNodeValueIndex("PRESSURE1");
    double result = -1.0;
    EXPECT_EQ(Loop(p, &result),
              "    PCS non-linear iteration: 0/1\n"
              "    ->Process 0: LIQUID_FLOW\n"
              "      Calculate element matrices\n"
              "      Assemble equation system\n"
              "      PCS error: 1\n");
    EXPECT_EQ(result, 1.0);
    EXPECT_EQ(Column(p, u + 1), (std::vector<double>{1.0, 0.5, 0.0}));
    EXPECT_EQ(Column(p, u), (std::vector<double>{0.0, 0.0, 0.0}));
    // The solution vector keeps the previous iterate.
    EXPECT_EQ(p.equation_system->x[1], 0.0);
    EXPECT_EQ(p.linear_iterations, 0);
    // Own numerics: the tolerance stays 1e8, so the step converged.
    EXPECT_FALSE(p.time_control->repeat_step);
    EXPECT_EQ(p.time_control->last_nonlinear_error, 1.0);

    p.CopyTimeLevels(true);
    EXPECT_EQ(Column(p, u), (std::vector<double>{1.0, 0.5, 0.0}));
    time_step_number = 2;
    EXPECT_NE(Loop(p, &result).find("      PCS error: 0\n"), std::string::npos);
    EXPECT_EQ(result, 0.0);
    // Backward after forward: both levels hold the accepted step.
    p.CopyTimeLevels(false);
    EXPECT_EQ(Column(p, u + 1), (std::vector<double>{1.0, 0.5, 0.0}));
}

// k = 1 + u: the iteration goes on until the error falls strictly below
// the tolerance. With the element mean in k the discrete solution is the
// exact one at the middle node, u = -1 + sqrt(2.5) (the Kirchhoff
// transform u + u^2/2 is linear in x).
TEST_F(NonlinearLoop, PicardIteration)
{
    LineProcess& p = CreateLineProcess();
    p.coefficient = [](double u) { return 1.0 + u; };
    Fix(p, 0, 1.0);
    Fix(p, 2, 0.0);
    p.max_nonlinear_iterations = 50;
    p.nonlinear_tolerance = 1e-12;
    const std::string out = Loop(p);
    const int u = p.GetNodeValueIndex("PRESSURE1") + 1;
    // Rounding only: the fixed point is reached to the solver's precision.
    EXPECT_NEAR(p.FetchNodeValue(1, u), -1.0 + std::sqrt(2.5), 1e-12);
    EXPECT_FALSE(p.time_control->repeat_step);
    EXPECT_LT(p.time_control->last_nonlinear_error, 1e-12);
    // Every iteration prints its number and its error.
    const int iterations = p.nonlinear_iteration + 1;
    EXPECT_GT(iterations, 3);
    EXPECT_LT(iterations, 50);
    EXPECT_NE(out.find("    PCS non-linear iteration: " + std::to_string(iterations - 1) + "/50\n"),
              std::string::npos);
    EXPECT_EQ(out.find("    PCS non-linear iteration: " + std::to_string(iterations) + "/50\n"),
              std::string::npos);
    std::size_t errors = 0;
    for (std::size_t at = out.find("PCS error: "); at != std::string::npos;
         at = out.find("PCS error: ", at + 1))
        ++errors;
    EXPECT_EQ(errors, static_cast<std::size_t>(iterations));
}

// An error equal to the tolerance does not converge; running out of
// iterations leaves repeat_step set; a limit of 0 runs nothing.
TEST_F(NonlinearLoop, ToleranceAndLimit)
{
    LineProcess& p = CreateLineProcess();
    Fix(p, 0, 1.0);
    Fix(p, 2, 0.0);
    p.nonlinear_tolerance = 1.0;
    p.max_nonlinear_iterations = 3;
    Loop(p);
    EXPECT_EQ(p.nonlinear_iteration, 1);
    EXPECT_EQ(p.assemblies, 2);
    EXPECT_FALSE(p.time_control->repeat_step);

    p.nonlinear_tolerance = 0.0;
    p.max_nonlinear_iterations = 2;
    Loop(p);
    EXPECT_EQ(p.assemblies, 4);
    EXPECT_TRUE(p.time_control->repeat_step);

    p.max_nonlinear_iterations = 0;
    double result = -1.0;
    EXPECT_EQ(Loop(p, &result), "");
    EXPECT_EQ(result, 0.0);
}

// new = (1 - w) solution + w previous, w = 1 - r for r > 0.
TEST_F(NonlinearLoop, Relaxation)
{
    const std::pair<double, double> cases[] = {{0.5, 0.25}, {0.0, 0.5}, {1.0, 0.5}, {-2.0, 0.5}};
    for (const auto& [factor, middle] : cases)
    {
        process_test::ResetRunState();
        LineProcess& p = CreateLineProcess();
        Fix(p, 0, 1.0);
        Fix(p, 2, 0.0);
        p.numerics->nonlinear_relaxation = factor;
        Loop(p);
        const int u = p.GetNodeValueIndex("PRESSURE1") + 1;
        EXPECT_EQ(p.FetchNodeValue(1, u), middle) << factor;
    }
}

// "Calculate element matrices" is printed in step 1, and later only for a
// $TIM_TYPE of exactly TRANSIENT.
TEST_F(NonlinearLoop, ElementMatrixLine)
{
    LineProcess& p = CreateLineProcess();
    Fix(p, 0, 1.0);
    p.tim_type_name = "STEADY";
    EXPECT_NE(Loop(p).find("Calculate element matrices"), std::string::npos);
    time_step_number = 2;
    EXPECT_EQ(Loop(p).find("Calculate element matrices"), std::string::npos);
    p.tim_type_name = "TRANSIENT";
    EXPECT_NE(Loop(p).find("Calculate element matrices"), std::string::npos);
}

// A Newton method solves for the increment of HEAD at every node; its
// Dirichlet values are imposed as increments too.
TEST_F(NonlinearLoop, NewtonIncrement)
{
    LineProcess& p = CreateLineProcess(GROUNDWATER_FLOW);
    p.numerics->nonlinear_method_name = "NEWTON_RAPHSON";
    p.numerics->nonlinear_method = static_cast<int>(NonLinearMethod::NEWTON);
    const int h = p.GetNodeValueIndex("HEAD") + 1;
    for (long k = 0; k < 3; ++k)
        p.StoreNodeValue(k, h, 10.0);
    // Heads 11 and 8 at the ends: increments 1 and -2.
    Fix(p, 0, 11.0);
    Fix(p, 2, 8.0);
    const std::string out = Loop(p);
    EXPECT_EQ(Column(p, h), (std::vector<double>{11.0, 9.5, 8.0}));
    EXPECT_NE(out.find("      PCS error: 2\n"), std::string::npos);
    // At the target the increments are 0.
    Loop(p);
    EXPECT_EQ(Column(p, h), (std::vector<double>{11.0, 9.5, 8.0}));
}

// The new levels of every variable enter the system as start vector.
TEST_F(NonlinearLoop, StartVectorFromNewLevel)
{
    LineProcess& p = CreateLineProcess();
    const int u = p.GetNodeValueIndex("PRESSURE1") + 1;
    p.StoreNodeValue(1, u, 3.0);
    std::vector<double> start;
    p.coefficient = [&](double)
    {
        if (start.empty())
            start = p.equation_system->x;
        return 1.0;
    };
    Fix(p, 0, 0.0);
    Fix(p, 2, 0.0);
    Loop(p);
    ASSERT_GE(start.size(), 3u);
    EXPECT_EQ(start[1], 3.0);
    EXPECT_EQ(p.FetchNodeValue(1, u), 0.0);
}

// Moving nodes belong to groundwater flow only.
TEST_F(NonlinearLoop, FreeSurfaceMovesAfterEveryIteration)
{
    AddMesh({{0, 0, 10}, {0, 0, 5}, {0, 0, 0}}, {"0 line 0 1", "0 line 1 2"});
    all_meshes.back()->SetNumberOfLayers(2);
    LineProcess& p = CreateOnLastMesh(GROUNDWATER_FLOW);
    for (const auto& node : p.mesh->node_list)
        node->mobility_flag = 4;
    MSHMarkMobileColumnEnds(p.mesh);
    p.moving_nodes = 1;
    Fix(p, 0, 6.0);
    Fix(p, 2, 6.0);
    Loop(p);
    EXPECT_DOUBLE_EQ(p.mesh->node_list[0]->z, 6.0);
    EXPECT_DOUBLE_EQ(p.mesh->node_list[1]->z, 3.0);
}

using NonlinearLoopDeathTest = NonlinearLoop;

TEST_F(NonlinearLoopDeathTest, Failures)
{
    LineProcess& p = CreateLineProcess();
    Fix(p, 0, 1.0);
    Fix(p, 2, 0.0);
    // A solution that is not finite ends the run, also where the Picard
    // error does not see it (a NaN never enters its maximum).
    p.load = {0.0, std::numeric_limits<double>::quiet_NaN(), 0.0};
    PMX_EXPECT_FATAL(p.RunNonlinearLoop(),
                     "Error in CNQProcess::RunNonlinearLoop: non-finite "
                     "solution of LIQUID_FLOW in step 1 at time 0.5\n");
    p.load.clear();
    Fix(p, 1, std::numeric_limits<double>::infinity());
    PMX_EXPECT_FATAL(p.RunNonlinearLoop(), "non-finite solution of LIQUID_FLOW");
}

// Heat transport has no HEAD: it can neither move nodes nor take a Newton
// increment of HEAD.
TEST_F(NonlinearLoopDeathTest, NoHeadColumn)
{
    LineProcess& p = CreateLineProcess(HEAT_TRANSPORT);
    Fix(p, 0, 1.0);
    Fix(p, 2, 0.0);
    p.moving_nodes = 1;
    PMX_EXPECT_FATAL(p.RunNonlinearLoop(), "PCS error: 1\nPCSMoveNOD: no valid process\n");
    p.moving_nodes = -1;
    p.numerics->nonlinear_method_name = "NEWTON";
    p.numerics->nonlinear_method = static_cast<int>(NonLinearMethod::NEWTON);
    PMX_EXPECT_FATAL(p.RunNonlinearLoop(),
                     "Error in CNQProcess::SolveIteration: HEAT_TRANSPORT has no node value HEAD");
}

// Under the PI step-size control a non-finite step is rejected and retried
// with the largest reduction dt / f_max.
TEST_F(NonlinearLoop, NonFiniteStepUnderThePIControl)
{
    LineProcess& p = CreateLineProcess();
    p.time_control->adaptive_kind = 1;
    time_step_size = 2.0;
    // f_max = 1 / min_step_ratio, 5 for a ratio of 0 or one above 1; one
    // step each.
    const std::pair<double, double> cases[] = {{0.2, 0.4}, {0.0, 0.4}, {4.0, 0.4}, {0.5, 1.0}};
    for (const auto& [ratio, length] : cases)
    {
        ++p.time_control->step_index;
        p.step_accepted = true;
        p.time_control->min_step_ratio = ratio;
        testing::internal::CaptureStdout();
        p.RejectNonFiniteStep();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Error in CNQProcess::RunNonlinearLoop: non-finite solution of LIQUID_FLOW in "
                  "step 1 at time 0.5\n");
        EXPECT_FALSE(p.step_accepted);
        EXPECT_EQ(p.time_control->step_length, length) << ratio;
        EXPECT_EQ(p.time_control->step_lengths.back(), length);
    }
    EXPECT_EQ(p.rejected_steps, 4);
}

// The norms of the iteration error on x (solution), v (new level) and u
// (old level).
TEST_F(NonlinearLoop, IterationErrorNorms)
{
    LineProcess& p = CreateLineProcess();
    const int u = p.GetNodeValueIndex("PRESSURE1");
    const double x[] = {2.0, -1.0, 0.5};
    const double v[] = {1.0, -1.0, 1.5};
    const double o[] = {2.0, 0.0, 0.0};
    for (long k = 0; k < 3; ++k)
    {
        p.equation_system->x[static_cast<std::size_t>(k)] = x[k];
        p.StoreNodeValue(k, u + 1, v[k]);
        p.StoreNodeValue(k, u, o[k]);
    }
    struct Case
    {
        int type;
        double error;
    };
    const Case cases[] = {
        {1, 1.0},                       // max |x - v|
        {2, 1.0 / (2.0 + kEps)},        // node 2: 1 / (1.5 + 0.5 + eps)
        {3, 1.0 / (2.0 + kEps)},        // max |x - v| / (max(|x|, |v|) + eps)
        {4, 1.0 / (2.0 - 0.5 + kEps)},  // / (max |x| - min |x| + eps)
        {5, 1.0 / kEps},                // node 0: x = u
        {6, 1.0 / (1.0 + kEps)},        // / (max |x - u| + eps)
        {0, 0.0},
        {7, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(p.IterationError(c.type), c.error) << c.type;
    // No solution change: 0; no variables: 0.
    for (long k = 0; k < 3; ++k)
        p.StoreNodeValue(k, u + 1, x[k]);
    EXPECT_EQ(p.IterationError(1), 0.0);
    p.primary_names.clear();
    EXPECT_EQ(p.IterationError(1), 0.0);
}

// The solver settings are written from each process's numerics before its
// solve; a count that reaches the limit is -1 with a warning.
int32_t recorded_limit = 0;
double recorded_tolerance = 0.0;
int32_t next_count = 0;
int32_t CountingSolver(double*, double*, long)
{
    recorded_limit = solver_max_iterations;
    recorded_tolerance = solver_tolerance;
    return next_count;
}

TEST_F(NonlinearLoop, LinearSolveSettingsAndLimit)
{
    LineProcess& p = CreateLineProcess();
    CNumericalSettings other("default");
    other.linear_max_iterations = 7;
    other.linear_tolerance = 1e-3;
    LinearSolverRecord& eqs = *p.equation_system;
    eqs.solver = &CountingSolver;
    struct Case
    {
        int count;
        int result;
        bool warning;
    };
    for (const Case& c : {Case{6, 6, false}, Case{7, -1, true}, Case{-1, -1, false}})
    {
        p.numerics = &other;
        next_count = c.count;
        testing::internal::CaptureStdout();
        EXPECT_EQ(p.ExecuteLinearSolver(eqs), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  c.warning ? "Warning in CNQProcess::ExecuteLinearSolver() - Maximum iteration "
                              "number reached\n"
                            : "");
        EXPECT_EQ(eqs.iterations, c.count);
        EXPECT_EQ(recorded_limit, 7);
        EXPECT_EQ(recorded_tolerance, 1e-3);
    }
    p.numerics = p.own_numerics.get();
    next_count = 3;
    EXPECT_EQ(p.ExecuteLinearSolver(), 3);
    EXPECT_EQ(recorded_limit, 1000);
    EXPECT_EQ(recorded_tolerance, 1e-12);
}

// Coupling values: the coupling variable's column takes the column after it
// (FLUX, a single column, takes WDEPTH).
TEST_F(NonlinearLoop, CouplingIterationValues)
{
    LineProcess& p = CreateLineProcess(GROUNDWATER_FLOW);
    const int flux = p.GetNodeValueIndex("FLUX");
    ASSERT_GE(flux, 0);
    for (long k = 0; k < 3; ++k)
        p.StoreNodeValue(k, flux + 1, 1.0 + k);
    p.SaveCouplingIterationValues();
    EXPECT_EQ(Column(p, flux), (std::vector<double>{1.0, 2.0, 3.0}));
}
}  // namespace
