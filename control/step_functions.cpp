// The step function of every slot: one time step of the slot's process,
// answering its step error. An inactive process answers at once: 0 for
// LIQUID_FLOW and RICHARDS_FLOW, 1e8 for the others.
#include <iostream>

#include "control/base/messages.h"
#include "control/simulation_driver.h"
#include "materials/component_properties.h"
#include "mesh/mesh.h"
#include "solvers/numerics.h"
#include "processes/process.h"

namespace
{
[[noreturn]] void RefuseStep(const char* step, const char* type)
{
    ExitNotBuilt(std::string("CSimulationDriver::") + step,
                 std::string("run a time step of ") + type);
}

// The outside simulators are not part of this build; an unknown simulator
// word would leave the process unsolved.
[[noreturn]] void RefuseSimulator(const char* step, const CNQProcess& process)
{
    if (process.simulator == "ECLIPSE" || process.simulator == "DUMUX")
        ExitNotBuilt(std::string("CSimulationDriver::") + step,
                     "run " + process.TypeName() + " with the simulator " + process.simulator);
    ExitWithError(std::string("Error in CSimulationDriver::") + step + ": unknown $SIMULATOR \"" +
                  process.simulator + "\" of " + process.TypeName() +
                  " (HARNIX, ECLIPSE or DUMUX)");
}
}  // namespace

double CSimulationDriver::StepLiquidFlow()
{
    CNQProcess* process = slot_process[0];
    if (!process || !process->active)
        return 0.0;
    if (process->simulator != "HARNIX")
        RefuseSimulator("StepLiquidFlow", *process);
    const double error = process->RunNonlinearLoop();
    PCSCalcSecondaryVariables();
    process->ComputeGaussPointVelocities();
    // A steady flow is solved once.
    if (process->tim_type_name == "STEADY")
        process->active = false;
    return error;
}

double CSimulationDriver::StepGroundwaterFlow()
{
    CNQProcess* process = slot_process[1];
    if (!process || !process->active)
        return 1e8;
    const double error = process->RunNonlinearLoop();
    std::cout << "      Calculation of secondary NOD values" << std::endl;
    if (process->step_accepted)
    {
        PCSCalcSecondaryVariables();
        std::cout << "      Calculation of secondary GP values" << std::endl;
        process->ComputeGaussPointVelocities();
        process->gauss_velocities_ready = true;
    }
    if (process->tim_type_name == "STEADY")
    {
        std::cout << "      Calculation of secondary ELE values" << std::endl;
        process->CalcELEVelocities();
        process->active = false;
    }
    return error;
}

double CSimulationDriver::StepRichardsFlow()
{
    CNQProcess* process = slot_process[2];
    if (!process || !process->active)
        return 0.0;
    if (process->mesh && process->mesh->geo_name == "REGIONAL")
        RefuseStep("StepRichardsFlow", "the REGIONAL columns of RICHARDS_FLOW");
    // Coupled to groundwater or overland flow: the coupling values first,
    // the saturation by the process's choice.
    const bool coupled = slot_process[1] || slot_process[6];
    if (coupled && process_list.size() > 1 && process->numerics &&
        process->numerics->coupling_max_iterations > 1)
        process->SaveCouplingIterationValues();
    const double error = process->RunNonlinearLoop();
    // The node saturation at the node's own capillary pressure
    // ($SATURATION_SWITCH), or extrapolated from the Gauss points.
    if (coupled || process->step_accepted)
    {
        if (process->saturation_switch)
            process->ComputeTotalSaturation(1, false);
        else
            process->UpdateSaturationSecondaryVariables(false);
    }
    if (process->step_accepted)
        process->ComputeGaussPointVelocities();
    return error;
}
double CSimulationDriver::StepTwoPhaseFlow()
{
    RefuseStep("StepTwoPhaseFlow", "TWO_PHASE_FLOW");
}
double CSimulationDriver::StepMultiPhaseFlow()
{
    RefuseStep("StepMultiPhaseFlow", "MULTI_PHASE_FLOW");
}
double CSimulationDriver::StepOverlandFlow()
{
    RefuseStep("StepOverlandFlow", "OVERLAND_FLOW");
}
double CSimulationDriver::StepAirFlow()
{
    CNQProcess* process = slot_process[7];
    if (!process || !process->active)
        return 1e8;
    const double error = process->RunNonlinearLoop();
    process->ComputeGaussPointVelocities();
    process->gauss_velocities_ready = false;
    process->CalcELEVelocities();
    return error;
}
double CSimulationDriver::StepHeatTransport()
{
    CNQProcess* process = slot_process[8];
    if (!process || !process->active)
        return 1e8;
    return process->RunNonlinearLoop();
}
double CSimulationDriver::StepFluidMomentum()
{
    RefuseStep("StepFluidMomentum", "FLUID_MOMENTUM");
}
double CSimulationDriver::StepRandomWalk()
{
    RefuseStep("StepRandomWalk", "RANDOM_WALK");
}
double CSimulationDriver::StepMassTransport()
{
    CNQProcess* process = slot_process[11];
    if (!process || !process->active)
        return 1e8;
    // Each mobile component in turn (kinetic reactions and the equilibrium
    // chemistry are not read by this build).
    double error = 1e8;
    for (CNQProcess* transport : mass_transport_processes)
        if (CPIsMobile(transport->component_index) > 0)
            error = transport->RunNonlinearLoop();
    return error;
}
double CSimulationDriver::StepDeformation()
{
    RefuseStep("StepDeformation", "a deformation process");
}
double CSimulationDriver::StepPSGlobal()
{
    RefuseStep("StepPSGlobal", "PS_GLOBAL");
}
double CSimulationDriver::StepPTCFlow()
{
    RefuseStep("StepPTCFlow", "PTC_FLOW");
}

void CSimulationDriver::PCSCalcSecondaryVariables()
{
    // The NAPL dissolution of the two-phase values needs kinetic reactions,
    // which this build does not read.
    for (const auto& process : process_list)
    {
        switch (process->type_code)
        {
            case TYPE_CODE_FLOW:
            case TYPE_CODE_MASS_TRANSPORT:
            case TYPE_CODE_HEAT_TRANSPORT:
            case TYPE_CODE_DEFORMATION:
            case 11:  // 11 and 13: codes that no process type is given
            case 13:
            case TYPE_CODE_DEFORMATION_FLOW:
                break;
            case TYPE_CODE_TWO_PHASE_FLOW:
                ExitNotBuilt("UpdateTwoPhaseSecondaryVariables",
                             "compute the secondary values of " + process->TypeName());
            case TYPE_CODE_OVERLAND_FLOW:
                CalcHeadAndWaterDepth(process.get());
                break;
            default:
                std::cout << "PCSCalcSecondaryVariables - nothing to do" << std::endl;
                break;
        }
    }
}

void CSimulationDriver::CalcHeadAndWaterDepth(CNQProcess* process)
{
    const char* caller = "CSimulationDriver::CalcHeadAndWaterDepth";
    const int head = process->NodeValueColumn("HEAD", caller) + 1;
    const int depth = process->NodeValueColumn("WDEPTH", caller);
    const int coupling = process->NodeValueColumn("COUPLING", caller);
    if (!process->mesh)
        return;
    const auto& nodes = process->mesh->node_list;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const long k = static_cast<long>(i);
        // depth = new head - z, never negative
        const double d = process->FetchNodeValue(k, head) - nodes[i]->z;
        process->StoreNodeValue(k, coupling, process->FetchNodeValue(k, coupling + 1));
        process->StoreNodeValue(k, depth, d < 0.0 ? 0.0 : d);
    }
}
