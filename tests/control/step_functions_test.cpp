// The step functions of the flow slots without a solve: inactive answers,
// simulators that this build does not run, and the secondary values that
// follow a flow step.
#include <gtest/gtest.h>

#include "control/simulation_driver.h"
#include "mesh/mesh_test_support.h"
#include "processes/process.h"
#include "test_support.h"

namespace
{
class StepFunctions : public testing::Test
{
protected:
    void SetUp() override
    {
        DeleteAllProcesses();
        testing::internal::CaptureStdout();
        driver_ = std::make_unique<CSimulationDriver>(nullptr);  // no process: no set-up
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        driver_.reset();
        testing::internal::GetCapturedStdout();
        DeleteAllProcesses();
    }
    CNQProcess& AddProcess(ProcessTypeId type, int slot)
    {
        process_list.push_back(std::make_unique<CNQProcess>());
        process_list.back()->SetPcsType(type);
        driver_->slot_process[slot] = process_list.back().get();
        return *process_list.back();
    }
    std::unique_ptr<CSimulationDriver> driver_;
};

// Inactive processes answer at once: 0 for liquid flow, 1e8 for
// groundwater flow.
TEST_F(StepFunctions, InactiveAnswers)
{
    EXPECT_EQ(driver_->StepLiquidFlow(), 0.0);
    EXPECT_EQ(driver_->StepGroundwaterFlow(), 1e8);
    AddProcess(LIQUID_FLOW, 0).active = false;
    AddProcess(GROUNDWATER_FLOW, 1).active = false;
    EXPECT_EQ(driver_->StepLiquidFlow(), 0.0);
    EXPECT_EQ(driver_->StepGroundwaterFlow(), 1e8);
}

// Overland flow after a flow step: water depth = new head - z, not below
// 0; the new coupling values become the old ones. Types without secondary
// values are reported.
TEST_F(StepFunctions, SecondaryValuesAfterAFlowStep)
{
    auto mesh =
        mesh_test::BuildMesh({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}, {"0 line 0 1", "0 line 1 2"});
    CNQProcess& overland = AddProcess(OVERLAND_FLOW, 6);
    overland.type_code = 66;
    overland.mesh = mesh.get();
    overland.node_value_names = {"HEAD", "HEAD", "WDEPTH", "COUPLING", "COUPLING"};
    overland.node_value_count = 5;
    overland.node_values.assign(15, 0.0);
    for (long k = 0; k < 3; ++k)
    {
        overland.StoreNodeValue(k, 1, 2.5);
        overland.StoreNodeValue(k, 4, 10.0 + k);
    }
    CNQProcess& richards = AddProcess(RICHARDS_FLOW, 2);
    richards.type_code = 14;
    AddProcess(LIQUID_FLOW, 0).type_code = 1;
    testing::internal::CaptureStdout();
    driver_->PCSCalcSecondaryVariables();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PCSCalcSecondaryVariables - nothing to do\n");
    for (long k = 0; k < 3; ++k)
    {
        EXPECT_EQ(overland.FetchNodeValue(k, 2), k == 2 ? 0.0 : 1.5 - k) << k;
        EXPECT_EQ(overland.FetchNodeValue(k, 3), 10.0 + k);
    }
}

using StepFunctionsDeathTest = StepFunctions;

TEST_F(StepFunctionsDeathTest, Simulators)
{
    CNQProcess& flow = AddProcess(LIQUID_FLOW, 0);
    flow.simulator = "ECLIPSE";
    PMX_EXPECT_FATAL(driver_->StepLiquidFlow(),
                     "Error in CSimulationDriver::StepLiquidFlow: this build of pmx cannot run "
                     "LIQUID_FLOW with the simulator ECLIPSE yet");
    flow.simulator = "HARNIX2";
    PMX_EXPECT_FATAL(
        driver_->StepLiquidFlow(),
        "Error in CSimulationDriver::StepLiquidFlow: unknown $SIMULATOR \"HARNIX2\" of "
        "LIQUID_FLOW (HARNIX, ECLIPSE or DUMUX)");
    // Two-phase values come with the two-phase flow.
    flow.type_code = 12;
    PMX_EXPECT_FATAL(driver_->PCSCalcSecondaryVariables(),
                     "Error in UpdateTwoPhaseSecondaryVariables: this build of pmx cannot compute "
                     "the secondary values of LIQUID_FLOW yet");
}
}  // namespace
