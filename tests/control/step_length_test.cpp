// Step-length proposals of the time controls and the due test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control/time_control.h"
#include "control/base/messages.h"
#include "control/time_stepping_support.h"
#include "fem/element_gp_velocity.h"
#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "processes/process_file.h"
#include "solvers/numerics.h"
#include "test_support.h"

namespace
{
class StepLength : public pmx_test::TimeSteppingTest
{
protected:
    // The proposal for the step from x, and what was printed meanwhile.
    static double Propose(CTimeDiscretization& c, double x, std::string* out = nullptr)
    {
        testing::internal::CaptureStdout();
        double dt = c.NextStepLength(x);
        std::string printed = testing::internal::GetCapturedStdout();
        if (out)
            *out = printed;
        return dt;
    }
    // A SELF_ADAPTIVE control with thresholds (5, 10), multipliers (1.2, 0.8)
    // and a last step of 1.
    static CTimeDiscretization SelfAdaptive(const std::string& pcs_type)
    {
        CTimeDiscretization c;
        c.control_name = "SELF_ADAPTIVE";
        c.pcs_type_name = pcs_type;
        c.adaptive_iterations = {5, 10};
        c.adaptive_multipliers = {1.2, 0.8};
        c.time_step_length = 1.0;
        return c;
    }
};

TEST_F(StepLength, ListedLengthsByStepIndexAndTheFirstOnePastTheEnd)
{
    CTimeDiscretization c;
    c.step_lengths = {1.0, 2.0, 3.0};
    EXPECT_EQ(Propose(c, 0.0), 1.0);
    c.step_index = 2;
    EXPECT_EQ(Propose(c, 3.0), 3.0);
    c.step_index = 5;
    EXPECT_EQ(Propose(c, 6.0), 1.0);
    EXPECT_EQ(c.time_step_length, 1.0);
    // STEP_SIZE_RESTRICTION is no rule of its own here.
    c.control_name = "STEP_SIZE_RESTRICTION";
    c.step_index = 1;
    EXPECT_EQ(Propose(c, 6.0), 2.0);
}

TEST_F(StepLength, WithoutListAndRuleTheDriversLastStepIsKept)
{
    CTimeDiscretization c;
    EXPECT_EQ(Propose(c, 0.0), std::numeric_limits<double>::max());
    c.time_step_length = 0.25;  // the step the driver chose
    EXPECT_EQ(Propose(c, 0.25), 0.25);
    EXPECT_EQ(Propose(c, 0.5), 0.25);
    // A critical time ends even an unlimited step.
    CTimeDiscretization open;
    open.critical_times = {3.0};
    EXPECT_EQ(Propose(open, 1.0), 2.0);
}

TEST_F(StepLength, CriticalTimesCutTheStep)
{
    CTimeDiscretization c;
    c.step_lengths = {1.0, 1.0};
    c.critical_times = {0.5};
    std::string out;
    EXPECT_EQ(Propose(c, 0.0, &out), 0.5);
    EXPECT_EQ(out, "Time step set to 0.5 in order to match critical times!\n");
    // The next step comes from the list again.
    c.step_index = 1;
    EXPECT_EQ(Propose(c, 0.5, &out), 1.0);
    EXPECT_EQ(out, "");

    // A critical time at exactly x + dt is reached without a cut.
    c.critical_times = {1.0};
    c.step_index = 0;
    EXPECT_EQ(Propose(c, 0.0, &out), 1.0);
    EXPECT_EQ(out, "");

    // The first critical time inside the step in list order; one closer to x
    // than the machine epsilon leaves the step but is still reported.
    c.critical_times = {0.2, 0.5};
    EXPECT_EQ(Propose(c, 0.0), 0.2);
    c.critical_times = {std::nextafter(1.0, 2.0)};
    EXPECT_EQ(Propose(c, 1.0, &out), 1.0);
    EXPECT_EQ(out, "Time step set to 1 in order to match critical times!\n");
}

TEST_F(StepLength, PiControlPassesItsOwnStepThrough)
{
    CTimeDiscretization c;
    c.control_name = "PI_AUTO_STEP_SIZE";
    c.step_lengths = {5.0};
    c.step_length = 0.1;
    EXPECT_EQ(Propose(c, 0.0), 0.1);
    c.critical_times = {0.05};
    EXPECT_EQ(Propose(c, 0.0), 0.05);
}

TEST_F(StepLength, CourantKeepsTheStoredStepOutsideItsUpdateSteps)
{
    CTimeDiscretization c;
    c.control_name = "COURANT";
    c.courant_step = 0.01;
    c.courant_update_steps = 3;
    EXPECT_EQ(Propose(c, 0.0), 0.01);  // the file's step at index 0
    c.step_index = 4;
    c.courant_step = 0.02;  // as stored by the updates at indices 1 to 3
    EXPECT_EQ(Propose(c, 1.0), 0.02);
    EXPECT_EQ(c.courant_step, 0.02);
}

// The first NEUMANN or SELF_ADAPTIVE step at time 0: the last process
// decides; groundwater flow and mass transport take the smallest step, other
// types (except Richards flow) are reported and take it as well.
TEST_F(StepLength, FirstStepEstimateByProcessType)
{
    AddProcess(GROUNDWATER_FLOW);
    AddProcess(HEAT_TRANSPORT);
    for (const char* control : {"NEUMANN", "SELF_ADAPTIVE"})
    {
        SCOPED_TRACE(control);
        CTimeDiscretization c;
        c.control_name = control;
        c.min_step = 0.125;
        c.neumann_limit = 3.0;
        std::string out;
        EXPECT_EQ(Propose(c, 0.0, &out), 0.125);
        EXPECT_EQ(out, "CTimeDiscretization::FirstTimeStepEstimate default case\n");
        EXPECT_EQ(c.neumann_limit, 3.0);
        // A repeated step goes to the rule itself.
        c.repeat_step = true;
        c.adaptive_iterations = {5, 10};
        c.adaptive_multipliers = {1.2, 0.8};
        c.pcs_type_name = "GROUNDWATER_FLOW";
        Propose(c, 0.0, &out);
        EXPECT_EQ(out.find("default case"), std::string::npos) << out;
    }
    AddProcess(MASS_TRANSPORT);
    CTimeDiscretization c;
    c.control_name = "NEUMANN";
    c.min_step = 0.5;
    std::string out;
    EXPECT_EQ(Propose(c, 0.0, &out), 0.5);
    EXPECT_EQ(out, "CTimeDiscretization::FirstTimeStepEstimate default case\n");
}

// A process with the node values of a variable (old and new level) on a
// mesh of line elements, and numerics of the nonlinear tolerance.
class StepRules : public StepLength
{
protected:
    void SetUp() override
    {
        StepLength::SetUp();
        Clear();
    }
    void TearDown() override
    {
        Clear();
        StepLength::TearDown();
    }
    static void Clear()
    {
        DeleteAllProcesses();
        gp_velocity_store.clear();
        numerics_list.clear();
        all_meshes.clear();
    }
    static CFEMesh& AddMesh(const std::vector<std::array<double, 3>>& nodes,
                            const std::vector<std::string>& elements)
    {
        all_meshes.push_back(mesh_test::BuildMesh(nodes, elements));
        return *all_meshes.back();
    }
    static CNQProcess& AddWithValues(ProcessTypeId type, CFEMesh& mesh, const std::string& name,
                                     const std::vector<double>& new_values, double tolerance)
    {
        CNQProcess& p = *AddProcess(type);
        p.mesh = &mesh;
        p.node_value_names = {name, name};
        p.node_value_count = 2;
        p.node_values.Reset(new_values.size(), 2);
        for (std::size_t k = 0; k < new_values.size(); ++k)
            p.StoreNodeValue(static_cast<long>(k), 1, new_values[k]);
        p.own_numerics = std::make_unique<CNumericalSettings>(p.TypeName());
        p.numerics = p.own_numerics.get();
        p.numerics->nonlinear_tolerance = tolerance;
        return p;
    }
    // Numerics records of the .num file with the tolerance.
    static void AddNumerics(double tolerance)
    {
        numerics_list.push_back(std::make_unique<CNumericalSettings>("RICHARDS_FLOW"));
        numerics_list.back()->nonlinear_tolerance = tolerance;
    }
};

// dt = min(1e10, sqrt(tol0 / e) 5 / f): e the largest magnitude of the
// element means of the new pressure (at least 1e-10), tol0 the tolerance of
// the first numerics record, f the process's seconds per time unit.
TEST_F(StepRules, ErrorControlInitialStep)
{
    CFEMesh& line = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"});
    CTimeDiscretization c;
    c.control_name = "ERROR_CONTROL_ADAPTIVE";
    AddNumerics(1e-4);
    CNQProcess& richards = AddWithValues(RICHARDS_FLOW, line, "PRESSURE1", {100, -300, -500}, 1e-2);
    std::string out;
    // Element means 100 and -400.
    EXPECT_EQ(Propose(c, 0.0, &out), std::min(1e10, std::sqrt(1e-4 / 400.0) * 5.0));
    EXPECT_EQ(out, "Error Control Time Step: 0.0025\n");
    richards.time_unit_factor = 2.0;
    EXPECT_EQ(Propose(c, 0.0), std::sqrt(1e-4 / 400.0) * 5.0 / 2.0);
    // Without numerics records the first process's own tolerance.
    numerics_list.clear();
    EXPECT_EQ(Propose(c, 0.0), std::sqrt(1e-2 / 400.0) * 5.0 / 2.0);
    // Pressures near 0: e = 1e-10, and the 1e10 cap.
    for (long k = 0; k < 3; ++k)
        richards.StoreNodeValue(k, 1, 0.0);
    EXPECT_EQ(Propose(c, 0.0), std::sqrt(1e-2 / 1e-10) * 5.0 / 2.0);
    richards.numerics->nonlinear_tolerance = 1e30;
    EXPECT_EQ(Propose(c, 0.0), 1e10);
    // A step below the machine epsilon becomes 1e-8.
    richards.numerics->nonlinear_tolerance = 0.0;
    EXPECT_EQ(Propose(c, 0.0, &out), 1e-8);
    EXPECT_EQ(out, "Warning : Time Control Step Wrong, dt = 0.0 \nError Control Time Step: 1e-08\n");
    // The last process decides: groundwater flow takes the smallest step.
    AddProcess(GROUNDWATER_FLOW);
    c.min_step = 0.75;
    EXPECT_EQ(Propose(c, 0.0), 0.75);
}

TEST_F(StepRules, ErrorControlInitialStepNeedsNumerics)
{
    CTimeDiscretization c;
    c.control_name = "ERROR_CONTROL_ADAPTIVE";
    PMX_EXPECT_FATAL(c.NextStepLength(0.0),
                     "Error in CTimeDiscretization::ErrorControlInitialStep: no numerics for the "
                     "tolerance of the first ERROR_CONTROL_ADAPTIVE step\n");
}

// Later steps: the driver's last step times x = 0.8 sqrt(tol / last error),
// at least 0.5 for a repeated step, at most 5 otherwise; without a last
// error x = 5.
TEST_F(StepRules, ErrorControlAdaptiveStep)
{
    struct Case
    {
        double last_error;
        bool repeat;
        double factor;
    };
    const Case cases[] = {
        {1e-4, false, 0.8},
        {1e-4, true, 0.8},
        {1e-2, false, 0.8 * std::sqrt(1e-4 / 1e-2)},
        {1e-2, true, 0.5},
        {1e-8, false, 5.0},
        {1e-8, true, 0.8 * std::sqrt(1e-4 / 1e-8)},
        {0.0, false, 5.0},
        {0.0, true, 5.0},
    };
    CFEMesh& line = AddMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    AddWithValues(RICHARDS_FLOW, line, "PRESSURE1", {0, 0}, 1e-4);
    AddProcess(HEAT_TRANSPORT);
    current_time = 1.0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.last_error) + (k.repeat ? " repeated" : ""));
        CTimeDiscretization c;
        c.control_name = "ERROR_CONTROL_ADAPTIVE";
        c.time_step_length = 2.0;
        c.last_nonlinear_error = k.last_error;
        c.repeat_step = k.repeat;
        std::string out;
        EXPECT_DOUBLE_EQ(Propose(c, 1.0, &out), 2.0 * k.factor);
        EXPECT_EQ(out, "Error_Self_Adaptive Time Step: " + DoubleText(2.0 * k.factor) +
                           "\nFatal error: No valid PCS type\n");
    }
}

// The first NEUMANN step of a Richards column: the smallest over the
// elements of 0.5 V^2 |dS/dpc| (mu phi / k) / f at the element's mean old
// saturation, recomputed here with the medium's own derivative.
TEST_F(StepRules, FirstRichardsStepFromTheSaturationDerivative)
{
    pmx_test::TempDir dir;
    dir.Write("m.pcs", "#PROCESS\n$PCS_TYPE\nRICHARDS_FLOW\n#STOP\n");
    dir.Write("m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n"
                       "1 1e-3\n#STOP\n");
    dir.Write("m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                       "$PERMEABILITY_TENSOR\nISOTROPIC 1e-11\n$PERMEABILITY_SATURATION\n4 0.1 1 0.5\n"
                       "$CAPILLARY_PRESSURE\n4 2\n#STOP\n");
    CFEMesh& column = AddMesh({{0, 0, 0}, {0, 0, 0.5}, {0, 0, 2}}, {"0 line 0 1", "0 line 1 2"});
    testing::internal::CaptureStdout();
    PCSRead(dir / "m");
    MFPRead(dir / "m");
    MMPRead(dir / "m");
    time_controls.push_back(std::make_unique<CTimeDiscretization>());
    time_controls.back()->pcs_type_name = "RICHARDS_FLOW";
    CNQProcess& p = *process_list.front();
    p.Config();
    p.Create();
    testing::internal::GetCapturedStdout();
    const int c = p.GetNodeValueIndex("SATURATION1");
    const double saturation[3] = {0.9, 0.7, 0.4};
    for (long k = 0; k < 3; ++k)
        p.StoreNodeValue(k, c, saturation[k]);

    CTimeDiscretization neumann;
    neumann.control_name = "NEUMANN";
    neumann.neumann_limit = 3.0;
    std::string out;
    const double dt = Propose(neumann, 0.0, &out);
    CMediumProperties& medium = *medium_properties.front();
    double expected = 1e10;
    for (const auto& element : column.element_list)
    {
        const double S = 0.5 * (saturation[element->node_indices[0]] + saturation[element->node_indices[1]]);
        const double A = 0.5 * element->volume * element->volume *
                         medium.SaturationCapillaryPressureDerivative(S, 1000.0, 1.0);
        expected = std::min(expected, A * (1e-3 * 0.3 / 1e-11));
    }
    EXPECT_EQ(dt, expected);
    EXPECT_GT(expected, 0.0);
    EXPECT_LT(expected, 1e10);
    EXPECT_EQ(out, "Neumann Time Step: " + DoubleText(expected) + "\n");
    EXPECT_EQ(neumann.neumann_limit, 1e10);
    EXPECT_EQ(medium.process, &p);
    // Held below the largest step; seconds per time unit divide.
    neumann.max_step = 0.5 * expected;
    EXPECT_EQ(Propose(neumann, 0.0), 0.5 * expected);
    neumann.max_step = 1e10;
    p.time_unit_factor = 4.0;
    EXPECT_DOUBLE_EQ(Propose(neumann, 0.0), expected / 4.0);
}

TEST_F(StepRules, FirstRichardsStepNeedsTheLiquid)
{
    CFEMesh& line = AddMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    AddWithValues(RICHARDS_FLOW, line, "SATURATION1", {1, 1}, 1e-4);
    CTimeDiscretization c;
    c.control_name = "SELF_ADAPTIVE";
    PMX_EXPECT_FATAL(c.NextStepLength(0.0),
                     "Error in CTimeDiscretization::FirstTimeStepEstimate: the first step of "
                     "RICHARDS_FLOW needs a fluid of type LIQUID\n");
}

// Two rectangles 2 wide and 1 high whose Gauss-point velocities the test
// sets: c = min over the elements of L factor / |v|, L the extent along the
// flow.
class CourantRule : public StepRules
{
protected:
    void SetUp() override
    {
        StepRules::SetUp();
        AddMesh({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 1, 0}, {2, 1, 0}, {4, 1, 0}},
                {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
        gp_velocity_store.AddSet(nullptr, all_meshes.front()->element_list);
        c.control_name = "COURANT";
        c.pcs_type_name = "GROUNDWATER_FLOW";
        c.courant_factor = 0.5;
        c.courant_step = 0.01;
        current_time = 1.0;
    }
    static void SetVelocity(std::size_t element, double vx, double vy)
    {
        ElementGPVelocity record = gp_velocity_store[element];
        for (int g = 0; g < record.Cols(); ++g)
        {
            record.At(0, g) = vx;
            record.At(1, g) = vy;
        }
    }
    CTimeDiscretization c;
};

TEST_F(CourantRule, StepFromTheElementVelocities)
{
    // Along x: 2 * 0.5 / |v|.
    SetVelocity(0, 0.5, 0.0);
    SetVelocity(1, -0.25, 0.0);
    EXPECT_EQ(c.CourantStep(), 2.0 * 0.5 / 0.5);
    // Along (3, 4) / 5: L = 2 * 0.6 + 1 * 0.8.
    SetVelocity(0, 0.3, 0.4);
    EXPECT_DOUBLE_EQ(c.CourantStep(), (2.0 * 0.6 + 1.0 * 0.8) * 0.5 / 0.5);
    // An element at rest sets no limit; without any flow the stored step.
    SetVelocity(0, 0.0, 0.0);
    EXPECT_EQ(c.CourantStep(), 2.0 * 0.5 / 0.25);
    SetVelocity(1, 0.0, 0.0);
    EXPECT_EQ(c.CourantStep(), 0.01);
    // Below the machine epsilon: 1e-6.
    SetVelocity(1, 1e20, 0.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.CourantStep(), 1e-6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Fatal error: Courant time step is less than machine tolerance, setting dt = "
                   "1.e-6\n");
}

// With 3 update steps the step is recomputed and stored at indices 1 to 3
// and kept from index 4 on, whatever the velocities do; with 0 it follows
// them every step and is not stored.
TEST_F(CourantRule, UpdateSteps)
{
    SetVelocity(0, 0.5, 0.0);
    SetVelocity(1, 0.5, 0.0);
    c.courant_update_steps = 3;
    EXPECT_EQ(Propose(c, 1.0), 0.01);  // index 0: the file's step
    for (int index = 1; index <= 3; ++index)
    {
        c.step_index = index;
        EXPECT_EQ(Propose(c, 1.0), 2.0);
        EXPECT_EQ(c.courant_step, 2.0);
    }
    SetVelocity(0, 1.0, 0.0);
    SetVelocity(1, 1.0, 0.0);
    c.step_index = 4;
    EXPECT_EQ(Propose(c, 1.0), 2.0);

    c.courant_update_steps = 0;
    c.courant_step = 0.01;
    EXPECT_EQ(Propose(c, 1.0), 1.0);
    EXPECT_EQ(c.courant_step, 0.01);
}

using CourantRuleDeathTest = CourantRule;

TEST_F(CourantRuleDeathTest, MeshLargerThanTheVelocityRecords)
{
    gp_velocity_store.pop_back();
    PMX_EXPECT_FATAL(c.CourantStep(),
                     "Error in CTimeDiscretization::CourantStep: the COURANT control of "
                     "GROUNDWATER_FLOW has a mesh of 2 elements but only 1 Gauss-point velocity "
                     "records\n");
}

TEST_F(StepLength, NeumannProposesTheLimitOfTheAssembly)
{
    AddProcess(RICHARDS_FLOW);
    AddProcess(HEAT_TRANSPORT);
    CTimeDiscretization c;
    c.control_name = "NEUMANN";
    c.neumann_limit = 3.5;
    current_time = 1.0;
    std::string out;
    EXPECT_EQ(Propose(c, 1.0, &out), 3.5);
    EXPECT_EQ(out, "Fatal error: No valid PCS type\nNeumann Time Step: 3.5\n");
    EXPECT_EQ(c.neumann_limit, 1e10);

    // Without a Richards flow process the step stays.
    process_list.clear();
    c.step_lengths = {2.0};
    EXPECT_EQ(Propose(c, 1.0, &out), 2.0);
    EXPECT_EQ(out, "Neumann Time Step: 2\n");
}

struct SelfAdaptiveCase
{
    ProcessTypeId type;
    int iterations;
    double min_step;
    double max_step;
    double expected;
};

TEST_F(StepLength, SelfAdaptiveScalesTheLastStepByTheIterations)
{
    // Thresholds (5, 10), multipliers (1.2, 0.8), last step 1.
    const SelfAdaptiveCase cases[] = {
        {GROUNDWATER_FLOW, 12, 0.0, 100.0, 0.8},
        {GROUNDWATER_FLOW, 10, 0.0, 100.0, 0.8},
        {GROUNDWATER_FLOW, -1, 0.0, 100.0, 0.8},  // the solver's limit was hit
        {GROUNDWATER_FLOW, 3, 0.0, 100.0, 1.2},
        {GROUNDWATER_FLOW, 5, 0.0, 100.0, 1.2},
        {GROUNDWATER_FLOW, 7, 0.0, 100.0, 1.0},
        {GROUNDWATER_FLOW, 3, 0.0, 1.1, 1.1},     // held below the largest step
        {GROUNDWATER_FLOW, 12, 0.9, 100.0, 1.0},  // 0.8 would pass below the smallest step
        {GROUNDWATER_FLOW, 7, 1.5, 100.0, 1.5},
        {RICHARDS_FLOW, 12, 0.0, 100.0, 0.8 * 0.8},  // the multiplier applies twice
        {RICHARDS_FLOW, -1, 0.0, 100.0, 0.8 * 0.8},
        {RICHARDS_FLOW, 3, 0.0, 100.0, 1.2 * 1.2},
        {RICHARDS_FLOW, 7, 0.0, 100.0, 1.0},
        {MASS_TRANSPORT, 12, 0.0, 100.0, 0.8},
        {MASS_TRANSPORT, 3, 0.0, 100.0, 1.2},
        {MASS_TRANSPORT, 7, 0.0, 100.0, 1.0},
    };
    current_time = 1.0;
    for (const SelfAdaptiveCase& k : cases)
    {
        SCOPED_TRACE(ProcessTypeName(k.type) + " " + std::to_string(k.iterations));
        process_list.clear();
        AddProcess(k.type, k.iterations);
        CTimeDiscretization c = SelfAdaptive(ProcessTypeName(k.type));
        c.min_step = k.min_step;
        c.max_step = k.max_step;
        EXPECT_DOUBLE_EQ(Propose(c, 1.0), k.expected);
    }
}

TEST_F(StepLength, SelfAdaptiveMessages)
{
    current_time = 1.0;
    AddProcess(GROUNDWATER_FLOW, 3);
    CTimeDiscretization c = SelfAdaptive("GROUNDWATER_FLOW");
    std::string out;
    Propose(c, 1.0, &out);
    EXPECT_EQ(out, "Self_Adaptive Time Step:  imflag 2 dr 1.2 max iterations: 1 number of evaluated "
                   "processes: 1\n");
    process_list[0]->linear_iterations = 11;
    Propose(c, 1.0, &out);
    EXPECT_EQ(out, "Self adaptive time step: to many iterations for Groundwater flow\n"
                   "Self_Adaptive Time Step:  imflag 0 dr 0.96 max iterations: 1 number of evaluated "
                   "processes: 1\n");

    // Transport: the first process with too many iterations decides.
    process_list.clear();
    AddProcess(MASS_TRANSPORT, 12);
    AddProcess(HEAT_TRANSPORT, 1);
    AddProcess(MASS_TRANSPORT, 3);
    c.pcs_type_name = "MASS_TRANSPORT";
    c.time_step_length = 1.0;
    EXPECT_DOUBLE_EQ(Propose(c, 1.0, &out), 0.8);
    EXPECT_EQ(out, "Self adaptive time step: to many iterations for Transport 12 10\n"
                   "Self_Adaptive Time Step:  imflag 0 dr 0.8 max iterations: 12 number of evaluated "
                   "processes: 2\n");

    // A type without a rule of its own keeps the step within the bounds.
    c.pcs_type_name = "HEAT_TRANSPORT";
    c.adaptive_iterations.clear();
    c.adaptive_multipliers.clear();
    c.max_step = 0.5;
    c.time_step_length = 1.0;
    EXPECT_EQ(Propose(c, 1.0, &out), 0.5);
    EXPECT_EQ(out, "Fatal error: No valid PCS type\nSelf_Adaptive Time Step:  imflag 1 dr 0.5 max "
                   "iterations: 1 number of evaluated processes: 1\n");
}

TEST_F(StepLength, SelfAdaptiveRepeatedStepRestoresTheProcess)
{
    // Even at time 0 a repeated step goes to the rule, which restores
    // first: nothing for groundwater flow; Richards flow and mass transport
    // have no backup and say so once.
    AddProcess(GROUNDWATER_FLOW, 3);
    CTimeDiscretization c = SelfAdaptive("GROUNDWATER_FLOW");
    c.repeat_step = true;
    std::string out;
    EXPECT_DOUBLE_EQ(Propose(c, 0.0, &out), 1.2);
    EXPECT_EQ(out.find("   TIM step is repeated\nSelf_Adaptive Time Step: "), 0u) << out;
    for (ProcessTypeId type : {RICHARDS_FLOW, MASS_TRANSPORT})
    {
        process_list.clear();
        CNQProcess& p = *AddProcess(type, 7);
        p.component_index = 2;
        CTimeDiscretization repeated = SelfAdaptive(ProcessTypeName(type));
        repeated.repeat_step = true;
        Propose(repeated, 1.0, &out);
        const std::string column = type == RICHARDS_FLOW ? "STORAGE_P" : "CONC_BACK_2";
        EXPECT_EQ(out.find("   TIM step is repeated\nWarning in CNQProcess::RestoreAfterRejectedStep: " +
                           ProcessTypeName(type) + " keeps no backup column " + column +
                           "; the repeated step starts from the values of the step before\n"),
                  0u)
            << out;
        Propose(repeated, 1.0, &out);
        EXPECT_EQ(out.find("Warning"), std::string::npos);
    }
    c.repeat_step = false;
    process_list.clear();
    AddProcess(GROUNDWATER_FLOW, 3);
    // A table too short for the rule is refused rather than read past its end.
    c.repeat_step = false;
    c.adaptive_iterations = {5};
    c.adaptive_multipliers = {1.2};
    current_time = 1.0;
    PMX_EXPECT_FATAL(c.NextStepLength(1.0),
                     "Error in CTimeDiscretization::SelfAdaptiveStep: the SELF_ADAPTIVE table of the "
                     "GROUNDWATER_FLOW time control has too few rows\n");
}

using StepIfDue = pmx_test::TimeSteppingTest;

TEST_F(StepIfDue, OneControlIsAlwaysDueWithTheDriversStep)
{
    CTimeDiscretization* c = AddControl();
    c->step_lengths = {10.0};
    EXPECT_EQ(c->StepIfDue(4.0, 4.0), 4.0);
    EXPECT_EQ(c->accumulated_time, 0.0);
    EXPECT_EQ(c->step_length, 0.0);
    EXPECT_EQ(c->due_base_time, 0.0);
}

TEST_F(StepIfDue, SlowControlIsDueWhenTheDriverHasCaughtUp)
{
    AddControl();
    CTimeDiscretization* h = AddControl();
    h->step_lengths = {10.0};
    h->end_time = 100.0;
    const double answers[] = {0, 0, 12, 0, 8, 0, 0, 12};
    double t = 0.0;
    for (double expected : answers)
    {
        t += 4.0;
        SCOPED_TRACE(t);
        double answer = h->StepIfDue(t, 4.0);
        EXPECT_EQ(answer, expected);
        if (answer > CTimeDiscretization::smallest_normal)
            ++h->step_index;  // as the driver does
    }
    EXPECT_EQ(h->due_base_time, 30.0);
}

TEST_F(StepIfDue, MeasuresWithTheLastListedLengthPastTheEnd)
{
    AddControl();
    CTimeDiscretization* c = AddControl();
    c->step_lengths = {1.0, 2.0, 3.0};
    c->step_index = 5;
    c->end_time = 100.0;
    EXPECT_EQ(c->StepIfDue(2.5, 2.5), 0.0);
    EXPECT_EQ(c->StepIfDue(3.0, 0.5), 3.0);
    EXPECT_EQ(c->due_base_time, 3.0);
}

TEST_F(StepIfDue, DueWithinTheMachineEpsilon)
{
    AddControl();
    CTimeDiscretization* c = AddControl();
    c->step_lengths = {0.1 + 0.2};  // 0.30000000000000004
    c->end_time = 10.0;
    EXPECT_EQ(c->StepIfDue(0.3, 0.3), 0.3);
}

TEST_F(StepIfDue, ControlWhoseStepPassesItsEndIsNeverDue)
{
    AddControl();
    CTimeDiscretization* c = AddControl();
    c->step_lengths = {10.0};
    c->end_time = 5.0;
    for (double t : {5.0, 10.0, 15.0, 20.0})
    {
        EXPECT_EQ(c->StepIfDue(t, 5.0), 0.0);
        EXPECT_EQ(c->accumulated_time, 0.0);
        EXPECT_EQ(c->step_length, 0.0);
    }
}

TEST_F(StepIfDue, StepSpanningTheRunIsDueAtItsEnd)
{
    AddControl();
    CTimeDiscretization* c = AddControl();
    c->step_length = 10.0;  // no list: the own step
    c->end_time = 10.0;
    c->due_base_time = 5.0;
    c->accumulated_time = 3.0;
    EXPECT_EQ(c->StepIfDue(10.0, 2.0), 5.0);
    EXPECT_EQ(c->accumulated_time, 0.0);
    EXPECT_EQ(c->due_base_time, 5.0);
}
}  // namespace
