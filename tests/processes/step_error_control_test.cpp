// The step-error control of the PI step-size control on processes whose
// values the test sets: the error E against the tolerances, acceptance
// with the next step or rejection, the limits of the step factor, kind 2,
// the 100-rejection stop, and the estimates of several processes under one
// control.
#include <gtest/gtest.h>

#include <cmath>

#include "control/known_system_support.h"
#include "test_support.h"

namespace
{
using pmx_test::KnownSystemProcess;

class StepErrorControl : public pmx_test::KnownSystemTest
{
protected:
    void SetUp() override
    {
        KnownSystemTest::SetUp();
        Restart();
    }
    // An empty model at time 1 with a step of 1.
    void Restart()
    {
        Reset();
        control_ = nullptr;
        current_time = 1.0;
        time_step_size = 1.0;
    }
    // A one-node process under a kind-1 control with the default ratios and
    // no largest step: h_max is the time left, 99.
    KnownSystemProcess& OneNode(ProcessTypeId type = GROUNDWATER_FLOW)
    {
        KnownSystemProcess& p = Add(type, {0.0}, control_ ? control_ : nullptr);
        control_ = p.time_control;
        control_->adaptive_kind = 1;
        control_->max_step = 0.0;
        control_->end_time = 100.0;
        control_->step_index = 2;
        return p;
    }
    // E of the step with the value u before it, the result a and the
    // iterate x before the last update, for one variable on one node.
    static void Estimate(KnownSystemProcess& p, double u, double a, double x)
    {
        std::vector<double> buffer = {u};
        p.StoreNodeValue(0, 1, a);
        p.equation_system->x[0] = x;
        p.EstimateTimeStepError(buffer);
    }
    CTimeDiscretization* control_ = nullptr;
};

// E = 0 accepts with 6 dt; E = 1 accepts with 0.9 dt; a large E rejects with
// dt / 5: the step length, the flag, the counters and the list of lengths.
TEST_F(StepErrorControl, AcceptOrReject)
{
    KnownSystemProcess& p = OneNode();
    CTimeDiscretization& c = *p.time_control;
    Estimate(p, 1.0, 1.0, 1.0);
    EXPECT_TRUE(p.step_accepted);
    EXPECT_EQ(c.step_length, 6.0);
    EXPECT_EQ(p.accepted_steps, 1);

    // m e_rel + e_abs = 0.5 and a - x = 0.5: E = 1 exactly.
    c.relative_tolerance = 0.0;
    c.absolute_tolerance = 0.5;
    ++c.step_index;
    Estimate(p, 0.0, 0.5, 0.0);
    EXPECT_TRUE(p.step_accepted);
    EXPECT_EQ(c.step_length, 1.0 / (1.0 / 0.9));
    // A one-node step with the default tolerances: E within 1e-12 of 1.
    c.relative_tolerance = 1e-4;
    c.absolute_tolerance = 1e-10;
    ++c.step_index;
    Estimate(p, 1.0, 1.0, 1.0 - (1e-4 + 1e-10));
    EXPECT_TRUE(p.step_accepted);
    EXPECT_NEAR(c.step_length, 0.9, 1e-12);

    ++c.step_index;
    c.step_lengths.clear();
    Estimate(p, 1.0, 1.0, -1e8);
    EXPECT_FALSE(p.step_accepted);
    EXPECT_EQ(c.step_length, 0.2);
    EXPECT_EQ(c.step_lengths, std::vector<double>{0.2});
    EXPECT_EQ(p.rejected_steps, 1);
    EXPECT_EQ(p.accepted_steps, 3);
    // A non-finite error rejects with the largest reduction.
    ++c.step_index;
    Estimate(p, 1.0, std::nan(""), 1.0);
    EXPECT_FALSE(p.step_accepted);
    EXPECT_EQ(c.step_length, 0.2);
    EXPECT_EQ(p.rejected_steps, 2);
}

// The factor limits from the ratios (0 or one on the wrong side of 1
// falls back to 5 and 1/6), the largest step, the time left, and no growth
// right after a rejected step.
TEST_F(StepErrorControl, LimitsOfTheNextStep)
{
    struct Case
    {
        double min_ratio, max_ratio, max_step;
        double u, a, x;  // E = |a - x| / (m 1e-4 + 1e-10)
        double expected;
    };
    const Case cases[] = {
        {0.5, 2.0, 0.0, 1.0, 1.0, 1.0, 2.0},     // E = 0: growth by 1/f_min = 2
        {0.5, 2.0, 0.0, 1.0, 1.0, -1e8, 0.5},    // rejection by 1/f_max = 2
        {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 6.0},     // unset ratios: 6 and 1/5
        {0.0, 0.0, 0.0, 1.0, 1.0, -1e8, 0.2},
        {4.0, 0.5, 0.0, 1.0, 1.0, 1.0, 6.0},     // ratios on the wrong side of 1
        {4.0, 0.5, 0.0, 1.0, 1.0, -1e8, 0.2},
        {0.2, 6.0, 3.0, 1.0, 1.0, 1.0, 3.0},     // the largest step
        {0.2, 100.0, 0.0, 1.0, 1.0, 1.0, 99.0},  // the time left
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.min_ratio) + " " + std::to_string(k.max_ratio) + " " +
                     std::to_string(k.x));
        Restart();
        KnownSystemProcess& p = OneNode();
        p.time_control->min_step_ratio = k.min_ratio;
        p.time_control->max_step_ratio = k.max_ratio;
        p.time_control->max_step = k.max_step;
        Estimate(p, k.u, k.a, k.x);
        EXPECT_DOUBLE_EQ(p.time_control->step_length, k.expected);
    }
    // After a rejection the accepted retry proposes at most its own length;
    // the step after it may grow again.
    Restart();
    KnownSystemProcess& p = OneNode();
    CTimeDiscretization& c = *p.time_control;
    Estimate(p, 1.0, 1.0, -1e8);
    time_step_size = c.step_length;
    ++c.step_index;
    Estimate(p, 1.0, 1.0, 1.0);
    EXPECT_EQ(c.step_length, 0.2);
    time_step_size = c.step_length;
    ++c.step_index;
    Estimate(p, 1.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(c.step_length, 1.2);
}

// Kind 1 looks at this step's error only; kind 2 from the second accepted
// step on also at the last one (never below 0.01) and the last step:
// h = dt / max(g, g2), g2 = (E^2 / e_prev)^(1/4) (dt_prev / dt) / 0.9.
TEST_F(StepErrorControl, KindTwoUsesThePreviousError)
{
    // E = |a - x| / 0.5 with e_rel = 0, e_abs = 0.5.
    const auto run = [&](int kind, double first_error)
    {
        Restart();
        KnownSystemProcess& p = OneNode();
        CTimeDiscretization& c = *p.time_control;
        c.adaptive_kind = kind;
        c.relative_tolerance = 0.0;
        c.absolute_tolerance = 0.5;
        time_step_size = 1.0;
        Estimate(p, 0.0, 0.5 * first_error, 0.0);
        const double first = c.step_length;
        time_step_size = 2.0;
        ++c.step_index;
        Estimate(p, 0.0, 0.5 * 0.5, 0.0);  // E = 0.5
        return std::make_pair(first, c.step_length);
    };
    const auto g = [](double E) { return std::max(std::min(std::pow(E, 0.25) / 0.9, 5.0), 1.0 / 6.0); };
    // Kind 1: each step by its own error.
    EXPECT_EQ(run(1, 0.02).second, 2.0 / g(0.5));
    // Kind 2: the first step as kind 1; the second with the PI factor.
    const auto [first, second] = run(2, 0.02);
    EXPECT_EQ(first, 1.0 / g(0.02));
    const double g2 = std::pow(0.5 * 0.5 / 0.02, 0.25) * (1.0 / 2.0) / 0.9;
    EXPECT_EQ(second, 2.0 / std::max(g(0.5), g2));
    EXPECT_GT(g2, g(0.5));  // the previous error matters here
    // A previous error below 0.01 counts as 0.01.
    const double floor = std::pow(0.5 * 0.5 / 0.01, 0.25) * (1.0 / 2.0) / 0.9;
    EXPECT_EQ(run(2, 0.001).second, 2.0 / std::max(g(0.5), floor));
}

using StepErrorControlDeathTest = StepErrorControl;

// The 101st rejection of a process that never accepted a step ends the run;
// after one accepted step rejections go on.
TEST_F(StepErrorControlDeathTest, HundredRejectionsWithoutAnAcceptedStep)
{
    KnownSystemProcess& p = OneNode();
    CTimeDiscretization& c = *p.time_control;
    const auto reject = [&]()
    {
        ++c.step_index;
        Estimate(p, 1.0, 1.0, -1e8);
    };
    for (int i = 0; i < 100; ++i)
        reject();
    EXPECT_EQ(p.rejected_steps, 100);
    PMX_EXPECT_FATAL(reject(), "!!! More than 100 steps rejected and none of steps accepted. Quit "
                               "the simulation now\n");
    // A non-finite solution counts as well.
    PMX_EXPECT_FATAL(p.RejectNonFiniteStep(),
                     "!!! More than 100 steps rejected and none of steps accepted. Quit "
                     "the simulation now\n");
    ++c.step_index;
    Estimate(p, 1.0, 1.0, 1.0);
    for (int i = 0; i < 200; ++i)
        reject();
    EXPECT_EQ(p.rejected_steps, 300);
}

// Two processes under one control in one step: the step is rejected when
// either rejects, the control proposes the smaller h and lists it once;
// the next step starts afresh.
TEST_F(StepErrorControl, SeveralProcessesUnderOneControl)
{
    KnownSystemProcess& first = OneNode(MASS_TRANSPORT);
    KnownSystemProcess& second = OneNode(MASS_TRANSPORT);
    CTimeDiscretization& c = *control_;
    c.step_index = 1;
    c.time_step_length = 1.0;
    Estimate(first, 1.0, 1.0, 1.0);        // h = 6
    Estimate(second, 1.0, 1.0, 1.0 - 1e-4);  // E = 1 - 1e-6: h = 0.9 (1 + 2.5e-7)
    EXPECT_TRUE(first.step_accepted && second.step_accepted);
    EXPECT_NEAR(c.step_length, 0.9, 1e-6);
    // Step 1 lists the current step before the proposal.
    ASSERT_EQ(c.step_lengths.size(), 2u);
    EXPECT_EQ(c.step_lengths[0], 1.0);
    EXPECT_EQ(c.step_lengths[1], c.step_length);

    ++c.step_index;
    Estimate(first, 1.0, 1.0, -1e8);  // rejects: h = 0.2
    Estimate(second, 1.0, 1.0, 1.0);  // accepts with 6
    EXPECT_FALSE(first.step_accepted);
    EXPECT_TRUE(second.step_accepted);
    EXPECT_EQ(c.step_length, 0.2);
    EXPECT_EQ(c.step_lengths.size(), 3u);
    EXPECT_EQ(c.step_lengths.back(), 0.2);

    // The retry after the rejected step grows no more than its length.
    ++c.step_index;
    time_step_size = 0.2;
    Estimate(first, 1.0, 1.0, 1.0);
    Estimate(second, 1.0, 1.0, 1.0);
    EXPECT_EQ(c.step_length, 0.2);
    EXPECT_EQ(c.step_lengths.size(), 4u);
}

// N = 0 equations give E = 0; a buffer shorter than the equations is
// refused rather than read past.
TEST_F(StepErrorControlDeathTest, EmptyAndShortLayouts)
{
    KnownSystemProcess& p = OneNode();
    std::vector<double> buffer;
    PMX_EXPECT_FATAL(p.EstimateTimeStepError(buffer),
                     "Error in CNQProcess::EstimateTimeStepError: the step buffer of 0 values is "
                     "shorter than the 1 equations of GROUNDWATER_FLOW\n");
    PMX_EXPECT_FATAL(p.SaveSolutionForTimeControl(buffer),
                     "Error in CNQProcess::SaveSolutionForTimeControl: the step buffer of 0 values "
                     "is shorter than the 1 equations of GROUNDWATER_FLOW\n");
    p.primary_names.clear();
    p.EstimateTimeStepError(buffer);
    EXPECT_EQ(p.time_control->step_length, 6.0);
}
}  // namespace
