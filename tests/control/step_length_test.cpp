// Step-length proposals of the time controls and the due test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control/time_control.h"
#include "control/time_stepping_support.h"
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

// Rules that need meshes, material properties or numerics refuse to guess.
struct Refusal
{
    const char* control;
    double time;
    int step_index;
    int update_steps;
    const char* message;
};

TEST_F(StepLength, RulesThatNeedTheModelRefuseClearly)
{
    const Refusal cases[] = {
        {"NEUMANN", 0.0, 0, 0,
         "Error in CTimeDiscretization::FirstTimeStepEstimate: this build of pmx cannot compute the "
         "first NEUMANN step length yet (it needs fluid and medium properties and the meshes of the "
         "processes)\n"},
        {"SELF_ADAPTIVE", 0.0, 0, 0,
         "Error in CTimeDiscretization::FirstTimeStepEstimate: this build of pmx cannot compute the "
         "first SELF_ADAPTIVE step length yet"},
        {"ERROR_CONTROL_ADAPTIVE", 0.0, 0, 0,
         "Error in CTimeDiscretization::ErrorControlInitialStep: this build of pmx cannot compute the "
         "first ERROR_CONTROL_ADAPTIVE step length yet (it needs the numerics settings and the meshes "
         "of the processes)\n"},
        {"ERROR_CONTROL_ADAPTIVE", 1.0, 3, 0,
         "Error in CTimeDiscretization::ErrorControlAdaptiveStep: this build of pmx cannot compute the "
         "ERROR_CONTROL_ADAPTIVE step length yet (it needs the numerics settings of the processes)\n"},
        {"COURANT", 1.0, 1, 0,
         "Error in CTimeDiscretization::CourantStep: this build of pmx cannot compute the COURANT step "
         "length yet (it needs the meshes and the element velocities of the processes)\n"},
        {"COURANT", 1.0, 3, 3, "Error in CTimeDiscretization::CourantStep:"},
    };
    for (const Refusal& r : cases)
    {
        SCOPED_TRACE(r.control);
        CTimeDiscretization c;
        c.control_name = r.control;
        c.pcs_type_name = "RICHARDS_FLOW";
        c.step_index = r.step_index;
        c.courant_update_steps = r.update_steps;
        current_time = r.time;
        PMX_EXPECT_FATAL(c.NextStepLength(r.time), r.message);
    }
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
    // Even at time 0 a repeated step goes to the rule, which restores first.
    AddProcess(GROUNDWATER_FLOW, 3);
    CTimeDiscretization c = SelfAdaptive("GROUNDWATER_FLOW");
    c.repeat_step = true;
    PMX_EXPECT_FATAL(c.NextStepLength(0.0),
                     "   TIM step is repeated\nError in CNQProcess::RestoreAfterRejectedStep: this build "
                     "of pmx cannot restore the values of a repeated GROUNDWATER_FLOW step yet\n");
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
