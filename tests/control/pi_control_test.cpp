// The PI step-size control in the time loop and the coupling loop of the
// driver, on processes whose assembly is a known system: a step whose
// error stays above 1, and several processes under one control.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/known_system_support.h"
#include "materials/component_properties.h"
#include "test_support.h"

namespace
{
using pmx_test::KnownSystemProcess;

class PIControl : public pmx_test::KnownSystemTest
{
protected:
    // A PI control of kind 1 from time 0 to 10 with a first step of 1 and
    // E = |change| / 0.5 (relative tolerance 0, absolute 0.5).
    CTimeDiscretization& Control(const std::string& type)
    {
        CTimeDiscretization& c = AddControl(type);
        c.control_name = "PI_AUTO_STEP_SIZE";
        c.adaptive_kind = 1;
        c.relative_tolerance = 0.0;
        c.absolute_tolerance = 0.5;
        c.step_length = 1.0;
        c.end_time = 10.0;
        c.max_step = 0.0;
        return c;
    }
    // The driver with its time bounds and step buffer, as its set-up takes
    // them from the controls.
    CSimulationDriver& PIDriver()
    {
        CSimulationDriver& driver = Driver();
        driver.end_time = 10.0;
        driver.time_now = 0.0;
        driver.max_time_steps = 1000000;
        driver.adaptive_buffer.assign(4, 0.0);
        driver.set_up_complete = true;
        return driver;
    }
};

using PIControlDeathTest = PIControl;

// Every attempt changes the value by 1 from its start: E = 2, each retry
// h = dt / (2^(1/4) / 0.9); after 101 rejections (the steps are then still
// above the machine epsilon) the run ends.
TEST_F(PIControlDeathTest, AStepThatNeverPassesEndsTheRun)
{
    Add(GROUNDWATER_FLOW, {1.0}, &Control("GROUNDWATER_FLOW"));
    CSimulationDriver& driver = PIDriver();
    EXPECT_EXIT(
        {
            dup2(2, 1);
            driver.RunTimeLoop();
        },
        testing::ExitedWithCode(1),
        "Time step size: 1\n(.|\n)*This step is rejected.(.|\n)*" +
            pmx_test::Literal("!!! More than 100 steps rejected and none of steps accepted. Quit "
                              "the simulation now\n") +
            "$");
    // 101 rejections take the step to 1.3213^-100 of the first, far above
    // the machine epsilon.
    EXPECT_GT(std::pow(std::pow(2.0, 0.25) / 0.9, -100.0), 1e-13);
}

// Two mass-transport components under one control: one rejecting rejects
// the time step; the control proposes the smaller h of the two.
TEST_F(PIControl, ComponentsUnderOneControl)
{
    CTimeDiscretization& c = Control("MASS_TRANSPORT");
    KnownSystemProcess& small = Add(MASS_TRANSPORT, {0.25}, &c);  // E = 0.5
    KnownSystemProcess& large = Add(MASS_TRANSPORT, {1.0}, &c);   // E = 2
    CSimulationDriver& driver = PIDriver();
    for (int index : {0, 1})
    {
        component_properties[index] = std::make_unique<CompProperties>();
        component_properties[index]->mobile = 1;
    }
    small.component_index = 0;
    large.component_index = 1;
    const auto g = [](double E) { return std::max(std::min(std::pow(E, 0.25) / 0.9, 5.0), 1.0 / 6.0); };

    time_step_size = c.time_step_length = 1.0;
    driver.time_now = current_time = 1.0;
    bool accepted = true;
    Quiet([&] { accepted = driver.RunCouplingIterations(); });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(small.step_accepted);
    EXPECT_FALSE(large.step_accepted);
    EXPECT_EQ(c.step_length, 1.0 / g(2.0));
    // Step 1 lists the current step, then the one proposal.
    EXPECT_EQ(c.step_lengths, (std::vector<double>{1.0, 1.0 / g(2.0)}));

    // The retry of the rejected step: both accept (E = 0.5 would grow, but
    // not right after a rejection), the smaller h wins.
    large.target = {0.5};  // E = 1
    for (KnownSystemProcess* p : {&small, &large})
        p->CopyTimeLevels(false);
    time_step_size = c.step_length;
    Quiet([&] { accepted = driver.RunCouplingIterations(); });
    EXPECT_TRUE(accepted);
    EXPECT_DOUBLE_EQ(c.step_length, time_step_size / g(1.0));
    for (KnownSystemProcess* p : {&small, &large})
        p->CopyTimeLevels(true);
    // The next step: E = 0.5 and E = 0, growth again.
    small.target = {0.5};  // changes by 0.25
    large.target = {0.5};  // unchanged
    const double dt = time_step_size;
    Quiet([&] { accepted = driver.RunCouplingIterations(); });
    EXPECT_TRUE(accepted);
    EXPECT_DOUBLE_EQ(c.step_length, dt / g(0.5));
    EXPECT_EQ(c.step_lengths.size(), 4u);
}
}  // namespace
