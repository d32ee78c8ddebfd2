// The step function of every slot: one time step of the slot's process,
// answering its step error.
#include "control/messages.h"
#include "control/simulation_driver.h"

namespace
{
[[noreturn]] void RefuseStep(const char* step, const char* type)
{
    ExitNotBuilt(std::string("CSimulationDriver::") + step,
                 std::string("run a time step of ") + type);
}
}  // namespace

double CSimulationDriver::StepLiquidFlow() { RefuseStep("StepLiquidFlow", "LIQUID_FLOW"); }
double CSimulationDriver::StepGroundwaterFlow()
{
    RefuseStep("StepGroundwaterFlow", "GROUNDWATER_FLOW");
}
double CSimulationDriver::StepRichardsFlow() { RefuseStep("StepRichardsFlow", "RICHARDS_FLOW"); }
double CSimulationDriver::StepTwoPhaseFlow() { RefuseStep("StepTwoPhaseFlow", "TWO_PHASE_FLOW"); }
double CSimulationDriver::StepMultiPhaseFlow()
{
    RefuseStep("StepMultiPhaseFlow", "MULTI_PHASE_FLOW");
}
double CSimulationDriver::StepOverlandFlow() { RefuseStep("StepOverlandFlow", "OVERLAND_FLOW"); }
double CSimulationDriver::StepAirFlow() { RefuseStep("StepAirFlow", "AIR_FLOW"); }
double CSimulationDriver::StepHeatTransport() { RefuseStep("StepHeatTransport", "HEAT_TRANSPORT"); }
double CSimulationDriver::StepFluidMomentum() { RefuseStep("StepFluidMomentum", "FLUID_MOMENTUM"); }
double CSimulationDriver::StepRandomWalk() { RefuseStep("StepRandomWalk", "RANDOM_WALK"); }
double CSimulationDriver::StepMassTransport() { RefuseStep("StepMassTransport", "MASS_TRANSPORT"); }
double CSimulationDriver::StepDeformation() { RefuseStep("StepDeformation", "a deformation process"); }
double CSimulationDriver::StepPSGlobal() { RefuseStep("StepPSGlobal", "PS_GLOBAL"); }
double CSimulationDriver::StepPTCFlow() { RefuseStep("StepPTCFlow", "PTC_FLOW"); }

void CSimulationDriver::PCSCalcSecondaryVariables()
{
    ExitNotBuilt("CSimulationDriver::PCSCalcSecondaryVariables",
                 "compute the two-phase values that transport processes read");
}
