// The time loop and the coupling loop of the driver, driven by scripted step
// functions: step lengths and banners, acceptance and rollback, due slots,
// partner and overall coupling iterations, output calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"
#include "output/output_dispatch.h"
#include "processes/process.h"
#include "solvers/numerics.h"
#include "test_support.h"

namespace
{
// One call of a scripted step function: the slot, the time, the step length
// the slot integrates over and the overall coupling iteration.
struct Call
{
    int slot;
    double time;
    double dt;
    int iteration;
    bool operator==(const Call& o) const
    {
        return slot == o.slot && time == o.time && dt == o.dt && iteration == o.iteration;
    }
};

std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << "{slot " << c.slot << ", t " << c.time << ", dt " << c.dt << ", it " << c.iteration
              << "}";
}

// A driver whose slots run scripted step functions: the k-th call of a slot
// answers errors[slot][k] (the last entry once they run out) and rejects its
// step when reject[slot] holds k.
class ScriptedDriver : public CSimulationDriver
{
public:
    ScriptedDriver() : CSimulationDriver(nullptr)
    {
        Script(std::make_integer_sequence<int, kSlotCount>());
    }

    std::vector<Call> calls;
    std::array<std::vector<double>, kSlotCount> errors;
    std::array<std::vector<int>, kSlotCount> reject;
    // Runs inside every scripted call, before the answer.
    std::function<void(int slot)> effect;

private:
    template <int S>
    double Step()
    {
        const int k = static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.slot == S; }));
        calls.push_back({S, current_time, time_step_size, coupling_iteration});
        if (effect)
            effect(S);
        const std::vector<int>& r = reject[S];
        if (std::find(r.begin(), r.end(), k) != r.end())
            slot_process[S]->step_accepted = false;
        const std::vector<double>& e = errors[S];
        if (e.empty())
            return 0.0;
        return e[std::min(static_cast<std::size_t>(k), e.size() - 1)];
    }
    template <int... S>
    void Script(std::integer_sequence<int, S...>)
    {
        ((step_table[S] = static_cast<StepFunction>(&ScriptedDriver::template Step<S>)), ...);
    }
};

// Processes on a three-node line mesh with one medium; types whose
// accepted-step update needs no element object (HEAT_TRANSPORT in slot 8,
// PTC_FLOW in slot 5).
class TimeLoop : public testing::Test
{
protected:
    void SetUp() override
    {
        Clean();
        model_base_name = dir_ / "m";
        all_meshes.push_back(
            mesh_test::BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"}));
        medium_properties.push_back(std::make_unique<CMediumProperties>());
    }
    void TearDown() override
    {
        Clean();
        model_base_name.clear();
    }
    static void Clean()
    {
        DeleteAllProcesses();
        output_data_calls.clear();
        current_time = 0.0;
        time_step_number = 0;
        time_step_size = 0.0;
    }

    CNQProcess& AddProcess(ProcessTypeId type)
    {
        process_list.push_back(std::make_unique<CNQProcess>());
        process_list.back()->SetPcsType(type);
        return *process_list.back();
    }
    // A control of the type from 0 to end with count steps of length.
    CTimeDiscretization& AddControl(const std::string& type, double end, std::size_t count,
                                    double length)
    {
        time_controls.push_back(std::make_unique<CTimeDiscretization>());
        CTimeDiscretization& control = *time_controls.back();
        control.pcs_type_name = type;
        control.end_time = end;
        control.step_lengths.assign(count, length);
        return control;
    }
    std::unique_ptr<ScriptedDriver> Build()
    {
        testing::internal::CaptureStdout();
        auto driver = std::make_unique<ScriptedDriver>();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(driver->set_up_complete);
        return driver;
    }
    // Runs the time loop and answers what it printed.
    static std::string Run(CSimulationDriver& driver)
    {
        testing::internal::CaptureStdout();
        driver.RunTimeLoop();
        return testing::internal::GetCapturedStdout();
    }
    // Every control back at its start, for another run of the loop.
    static void RestartControls()
    {
        for (const auto& control : time_controls)
        {
            control->step_index = 0;
            control->due_base_time = 0.0;
            control->accumulated_time = 0.0;
        }
    }
    static void Shutdown(std::unique_ptr<ScriptedDriver>& driver)
    {
        testing::internal::CaptureStdout();
        driver.reset();
        testing::internal::GetCapturedStdout();
    }

    pmx_test::TempDir dir_;
};

// The (time, step) of every output call.
std::vector<std::pair<double, int>> Outputs()
{
    std::vector<std::pair<double, int>> calls;
    for (const OutputDataCall& call : output_data_calls)
        calls.emplace_back(call.time, call.step);
    return calls;
}

const std::string kRule = "#############################################################";

std::string Banner(int step, const std::string& time, const std::string& dt)
{
    return "\n\n" + kRule + "\nTime step: " + std::to_string(step) + "|  Time: " + time +
           "|  Time step size: " + dt + "\n";
}
const std::string kAccepted = "This step is accepted.\n\n" + kRule + "\n";
const std::string kRejected = "This step is rejected.\n\n" + kRule + "\n";
std::string Counts(int accepted, int rejected)
{
    return "----------------------------------------------------\n|Acccepted step times |" +
           std::to_string(accepted) + "  |Rejected step times |" + std::to_string(rejected) +
           "\n----------------------------------------------------\n";
}

// Two steps of 0.5: the banners, one sweep per step with its "Coupling
// loop" line only while the step error is 1e-4 or more, output at 0, 0.5, 1.
TEST_F(TimeLoop, StepsBannersAndOutput)
{
    AddProcess(HEAT_TRANSPORT);
    AddControl("HEAT_TRANSPORT", 1.0, 2, 0.5);
    auto driver = Build();
    driver->errors[8] = {1.0, 1e-4 / 2};
    EXPECT_EQ(Run(*driver), "\n\n***Start time steps\n" + Banner(1, "0.5", "0.5") +
                                "Coupling loop: 1 of 1\n" + kAccepted + Banner(2, "1", "0.5") +
                                kAccepted + Counts(2, 0));
    EXPECT_EQ(driver->calls, (std::vector<Call>{{8, 0.5, 0.5, 0}, {8, 1.0, 0.5, 0}}));
    EXPECT_EQ(Outputs(), (std::vector<std::pair<double, int>>{{0.0, 0}, {0.5, 1}, {1.0, 2}}));
    EXPECT_EQ(time_step_number, 2);
    EXPECT_EQ(current_time, 1.0);
    Shutdown(driver);
}

// A critical time between listed steps shortens the first step to it; the
// step limit (three listed steps) ends the run before the end time.
TEST_F(TimeLoop, CriticalTimeAndStepLimit)
{
    AddProcess(HEAT_TRANSPORT);
    AddControl("HEAT_TRANSPORT", 10.0, 3, 1.0).critical_times = {0.5};
    auto driver = Build();
    const std::string out = Run(*driver);
    EXPECT_EQ(out,
              "\n\n***Start time steps\n"
              "Time step set to 0.5 in order to match critical times!\n" +
                  Banner(1, "0.5", "0.5") + kAccepted + Banner(2, "1.5", "1") + kAccepted +
                  Banner(3, "2.5", "1") + kAccepted + Counts(3, 0));
    EXPECT_EQ(driver->time_now, 2.5);
    Shutdown(driver);
}

// A rejected step takes time and step number back and copies the old level
// into the new one; it does not count towards the step limit.
TEST_F(TimeLoop, RejectedStepRollsBack)
{
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT);
    AddControl("HEAT_TRANSPORT", 1.0, 2, 0.5);
    auto driver = Build();
    const int column = heat.GetNodeValueIndex("TEMPERATURE1");
    heat.StoreNodeValue(1, column, 7.0);
    heat.StoreNodeValue(1, column + 1, 7.0);
    std::vector<double> seen_new;
    driver->effect = [&](int)
    {
        seen_new.push_back(heat.FetchNodeValue(1, column + 1));
        heat.StoreNodeValue(1, column + 1, 9.0);
    };
    driver->reject[8] = {0};
    // The rejecting sweep leaves the last error at its start value, 1e8.
    EXPECT_EQ(Run(*driver), "\n\n***Start time steps\n" + Banner(1, "0.5", "0.5") +
                                "Coupling loop: 1 of 1\n" + kRejected + Banner(1, "0.5", "0.5") +
                                kAccepted + Banner(2, "1", "0.5") + kAccepted + Counts(2, 1));
    // The retry started from the old level again.
    EXPECT_EQ(seen_new, (std::vector<double>{7.0, 7.0, 9.0}));
    EXPECT_EQ(heat.FetchNodeValue(1, column), 9.0);
    EXPECT_EQ(Outputs(), (std::vector<std::pair<double, int>>{{0.0, 0}, {0.5, 1}, {1.0, 2}}));
    Shutdown(driver);
}

using TimeLoopDeathTest = TimeLoop;

// A step that is always rejected ends the run: at once when its length is
// already the smallest one, else after 1000 rejections in a row.
TEST_F(TimeLoopDeathTest, EndlessRejection)
{
    AddProcess(HEAT_TRANSPORT);
    AddControl("HEAT_TRANSPORT", 1.0, 2, 0.5);
    auto driver = Build();
    driver->reject[8].resize(2000);
    std::iota(driver->reject[8].begin(), driver->reject[8].end(), 0);
    PMX_EXPECT_FATAL(driver->RunTimeLoop(),
                     "This step is rejected.\nError: time step rejected 1000 times in a row at "
                     "time 0\n");
    time_controls.front()->step_lengths.assign(2, 1e-20);
    PMX_EXPECT_FATAL(driver->RunTimeLoop(),
                     "!!! Too small time step size. Choose smallest number: 2.22045e-16\n");
    PMX_EXPECT_FATAL(
        driver->RunTimeLoop(),
        "This step is rejected.\nError: time step cannot be reduced further at time 0\n");
    Shutdown(driver);
}

// Without coupling iterations the step is accepted without any step.
TEST_F(TimeLoop, NoCouplingIterations)
{
    AddProcess(HEAT_TRANSPORT);
    AddControl("HEAT_TRANSPORT", 1.0, 2, 0.5);
    auto driver = Build();
    driver->max_coupling_iterations = 0;
    const std::string out = Run(*driver);
    EXPECT_TRUE(driver->calls.empty());
    EXPECT_NE(out.find(Counts(2, 0)), std::string::npos);
    EXPECT_EQ(output_data_calls.size(), 3u);
    Shutdown(driver);
}

// Switched-off processes still propose step lengths, are never run and do
// not hold back the output.
TEST_F(TimeLoop, InactiveProcesses)
{
    AddProcess(HEAT_TRANSPORT).active = false;
    AddControl("HEAT_TRANSPORT", 1.0, 4, 0.25);
    auto driver = Build();
    const std::string out = Run(*driver);
    EXPECT_TRUE(driver->calls.empty());
    EXPECT_NE(out.find(Banner(4, "1", "0.25")), std::string::npos);
    EXPECT_EQ(output_data_calls.size(), 5u);
    Shutdown(driver);
}

// Two processes with their own controls: each runs only when due, in slot
// order, over its own accumulated step; output only when both were due.
TEST_F(TimeLoop, DueSlotsInSlotOrder)
{
    AddProcess(HEAT_TRANSPORT);
    AddProcess(PTC_FLOW);
    AddControl("HEAT_TRANSPORT", 1.0, 4, 0.25);
    AddControl("PTC_FLOW", 1.0, 2, 0.5);
    auto driver = Build();
    ASSERT_EQ(driver->active_slots, (std::vector<int>{5, 8}));
    Run(*driver);
    EXPECT_EQ(driver->calls, (std::vector<Call>{{8, 0.25, 0.25, 0},
                                                {5, 0.5, 0.5, 0},
                                                {8, 0.5, 0.25, 0},
                                                {8, 0.75, 0.25, 0},
                                                {5, 1.0, 0.5, 0},
                                                {8, 1.0, 0.25, 0}}));
    EXPECT_EQ(Outputs(), (std::vector<std::pair<double, int>>{{0.0, 0}, {0.5, 2}, {1.0, 4}}));
    // The driver's own step length is back after each slot.
    EXPECT_EQ(time_step_size, 0.25);
    Shutdown(driver);
}

// A slot with a due partner iterates partner and itself until their errors
// agree within the partner's coupling tolerance; the partner then does not
// run in its own turn.
TEST_F(TimeLoop, PartnerIteration)
{
    AddProcess(PTC_FLOW);
    CNQProcess& partner = AddProcess(HEAT_TRANSPORT);
    AddControl("PTC_FLOW", 1.0, 1, 1.0);
    auto driver = Build();
    partner.numerics->coupling_max_iterations = 5;
    partner.numerics->coupling_tolerance = 0.1;
    driver->coupled_slot[5] = 8;
    struct Case
    {
        std::vector<double> slot_errors, partner_errors;
        std::vector<int> order;
    };
    const Case cases[] = {
        // Agreement at the first comparison: each runs once.
        {{1.0}, {1.05}, {5, 8}},
        // 1 vs 2, then 1.5 vs 1.55.
        {{1.0, 1.5}, {2.0, 1.55}, {5, 8, 5, 8}},
        // Never agreeing: the partner's limit of five.
        {{1.0, 2.0}, {5.0}, {5, 8, 5, 8, 5, 8, 5, 8, 5, 8, 5}},
    };
    for (const Case& c : cases)
    {
        driver->calls.clear();
        driver->errors[5] = c.slot_errors;
        driver->errors[8] = c.partner_errors;
        driver->time_now = 0.0;
        RestartControls();
        Run(*driver);
        std::vector<int> order;
        for (const Call& call : driver->calls)
            order.push_back(call.slot);
        EXPECT_EQ(order, c.order);
    }
    // A partner that rejects its step rejects the time step at once.
    driver->calls.clear();
    driver->errors[8] = {5.0};
    driver->reject[8] = {0};
    driver->time_now = 0.0;
    RestartControls();
    const std::string out = Run(*driver);
    ASSERT_GE(driver->calls.size(), 3u);
    EXPECT_EQ(driver->calls[2].slot, 5);
    EXPECT_EQ(
        out.find(Banner(1, "1", "1") + "Coupling loop: 1 of 1\n" + kRejected + Banner(1, "1", "1")),
        out.find(Banner(1, "1", "1")))
        << out;
    EXPECT_NE(out.find(Counts(1, 1)), std::string::npos);
    Shutdown(driver);
}

// Overall coupling: sweeps repeat up to the limit until the last error is
// below the tolerance; a sweep whose error hardly changed ends early; not
// converging still accepts the step.
TEST_F(TimeLoop, OverallCoupling)
{
    AddProcess(HEAT_TRANSPORT);
    AddProcess(PTC_FLOW);
    AddControl("HEAT_TRANSPORT", 1.0, 1, 1.0);
    auto driver = Build();
    driver->max_coupling_iterations = 3;
    driver->coupling_tolerance = 1e-4;
    struct Case
    {
        std::vector<double> ptc, heat;
        std::size_t calls;
        std::string lines;
    };
    const Case cases[] = {
        // Below the tolerance after the second sweep.
        {{1.0, 0.0}, {0.5, 5e-5}, 4, "Coupling loop: 1 of 3\n"},
        // Unchanged errors end the second and third sweeps after slot 5.
        {{0.5}, {0.5}, 4, "Coupling loop: 1 of 3\nCoupling loop: 2 of 3\nCoupling loop: 3 of 3\n"},
    };
    for (const Case& c : cases)
    {
        driver->calls.clear();
        driver->errors[5] = c.ptc;
        driver->errors[8] = c.heat;
        driver->time_now = 0.0;
        RestartControls();
        const std::string out = Run(*driver);
        EXPECT_EQ(driver->calls.size(), c.calls);
        EXPECT_EQ(out, "\n\n***Start time steps\n" + Banner(1, "1", "1") + c.lines + kAccepted +
                           Counts(1, 0));
        for (const Call& call : driver->calls)
            EXPECT_LT(call.iteration, 3);
    }
    Shutdown(driver);
}
}  // namespace
