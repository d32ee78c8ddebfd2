// The step function of every slot: one time step of the slot's process (or
// processes), answering its step error, and the secondary values that follow
// a flow step. An inactive process answers at once: 0 for LIQUID_FLOW and
// RICHARDS_FLOW, 1e8 for the others; the deformation step has no activity
// test.
#include <iostream>
#include <string>

#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "chemistry/phreeqc_coupling.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "control/time_control.h"
#include "coupling/outside_simulators.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "particles/fluid_momentum.h"
#include "particles/particle_tracker.h"
#include "processes/deformation_process.h"
#include "processes/process.h"
#include "processes/two_phase_values.h"
#include "solvers/numerics.h"

namespace
{
// The step index of the process's time control, which the outside
// simulators and the phase transition count by.
int StepIndex(const CNQProcess& process, const char* step)
{
    // The exit names the calling step, so a process set up without a time control is reported at
    // the function that needed the index. After this test the pointer can be followed without a
    // further check.
    if (!process.time_control)
        ExitWithError(std::string("Error in CSimulationDriver::") + step + ": " +
                      process.TypeName() + " has no time control");
    return process.time_control->step_index;
}

// Marked noreturn so that the step functions can put it at the end of their $SIMULATOR chain
// without a value to answer there.
[[noreturn]] void UnknownSimulator(const char* step, const CNQProcess& process)
{
    ExitWithError(std::string("Error in CSimulationDriver::") + step + ": unknown $SIMULATOR \"" +
                  process.simulator + "\" of " + process.TypeName() +
                  " (HARNIX, ECLIPSE or DUMUX)");
}

// One step of the process with an outside simulator, through the coupling
// object that the process keeps (made on first use). A failed run ends the
// run: its results would be taken for a converged step.
template <typename Coupling>
void RunOutsideStep(std::unique_ptr<Coupling>& coupling, bool (Coupling::*run)(int, CNQProcess*),
                    CNQProcess& process, const char* step, const char* failure)
{
    // The process owns the coupling object through its unique_ptr, so the object and whatever it
    // holds last from one time step to the next and go when the process goes.
    if (!coupling)
        coupling = std::make_unique<Coupling>();
    // The member pointer lets one template serve both simulators. StepIndex ends the run before
    // the simulator starts if the process has no time control.
    if (!((*coupling).*run)(StepIndex(process, step), &process))
        ExitWithError(failure);
}

void RunEclipseStep(CNQProcess& process, const char* step)
{
    // Nothing comes back from an outside step but success. The calling step function therefore
    // answers the value its error started with: 0.0 in StepLiquidFlow, 1e8 in StepMultiPhaseFlow.
    RunOutsideStep(process.eclipse_coupling, &EclipseCoupling::RunEclipse, process, step,
                   "Error running Eclipse!");
}

void RunDuMuxStep(CNQProcess& process, const char* step)
{
    RunOutsideStep(process.dumux_coupling, &DuMuxCoupling::RunDuMux, process, step,
                   "Error running DuMux!");
}

// The own solution; the Gauss-point velocities of a step the process kept.
double SolveWithVelocities(CNQProcess& process)
{
    // The loop has to run first, because step_accepted is read afterwards as the verdict on this
    // step. When the step is rejected the velocities are not recomputed, and the error is still
    // answered for the caller to judge.
    const double error = process.RunNonlinearLoop();
    if (process.step_accepted)
        process.ComputeGaussPointVelocities();
    return error;
}

// A steady process is solved once and is off afterwards.
void SwitchOffWhenSteady(CNQProcess& process)
{
    // Clearing active makes the next call of the step function return at its opening test, so the
    // stored solution stays as it is for the processes that go on running.
    if (process.tim_type_name == "STEADY")
        process.active = false;
}

// The phase transition works on the fluids "LIQUID" and "GAS", whose density
// and viscosity it computes itself (model 18).
void CheckPhaseTransitionFluids()
{
    // Both fluids are looked up by type, so their order in the fluid list does not matter. The
    // first one that is absent or has another model ends the run.
    for (const char* type : {"LIQUID", "GAS"})
    {
        const CFluidProperties* fluid = MFPGetByFluidType(type);
        if (!fluid)
            ExitWithError(std::string("Error in CSimulationDriver::StepMultiPhaseFlow: the phase "
                                      "transition needs a fluid of type ") +
                          type);
        if (fluid->density_model != 18 || fluid->viscosity_model != 18)
        {
            std::cout << "If the Phase_Transition_Model is used the density model and the viscosity "
                         "model should be 18!"
                      << std::endl;
            ExitWithError("The run is terminated now ...");
        }
    }
}

// The random-walk mode of each $NUM_TYPE word of a RANDOM_WALK process.
struct RandomWalkMode
{
    const char* name;
    // The name and its _FDM twin share a number; the difference between them is the velocity
    // source, which StepRandomWalk picks by searching the name for "FDM".
    int mode;
};
// StepRandomWalk compares whole names, so "HETERO" does not catch "HETERO_FDM" and the order of
// the rows is free. A name without a row leaves the tracker at mode 0. A new _FDM row needs no
// further code for the grid, since that part goes by the name alone.
const RandomWalkMode random_walk_modes[] = {
    {"HETERO", 1},
    {"HOMO_ADVECTION", 2},
    {"HETERO_ADVECTION", 3},
    {"HOMO_DISPERSION", 4},
    {"HETERO_DISPERSION", 5},
    {"HETERO_FDM", 1},
    {"HOMO_ADVECTION_FDM", 2},
    {"HETERO_ADVECTION_FDM", 3},
    {"HOMO_DISPERSION_FDM", 4},
    {"HETERO_DISPERSION_FDM", 5},
};
}  // namespace

// Three routes by $SIMULATOR. HARNIX solves here and is the one route that fills error; ECLIPSE
// and DUMUX work through the coupling objects and leave it at 0.0, the same answer as for an
// inactive process.
double CSimulationDriver::StepLiquidFlow()
{
    CNQProcess* process = slot_process[0];
    if (!process || !process->active)
        return 0.0;
    double error = 0.0;
    if (process->simulator == "HARNIX")
    {
        error = process->RunNonlinearLoop();
        // Secondary values are renewed between the solution and the velocities, so that
        // ComputeGaussPointVelocities runs on values that belong to the new solution.
        PCSCalcSecondaryVariables();
        process->ComputeGaussPointVelocities();
        SwitchOffWhenSteady(*process);
    }
    else if (process->simulator == "ECLIPSE")
    {
        RunEclipseStep(*process, "StepLiquidFlow");
        SwitchOffWhenSteady(*process);
    }
    else if (process->simulator == "DUMUX")
        RunDuMuxStep(*process, "StepLiquidFlow");
    else
        UnknownSimulator("StepLiquidFlow", *process);
    return error;
}

double CSimulationDriver::StepGroundwaterFlow()
{
    CNQProcess* process = slot_process[1];
    if (!process || !process->active)
        return 1e8;
    const double error = process->RunNonlinearLoop();
    std::cout << "      Calculation of secondary NOD values" << std::endl;
    // After a rejected step the secondary values and velocities are left alone, so they still
    // belong to the last step that was kept.
    if (process->step_accepted)
    {
        PCSCalcSecondaryVariables();
        std::cout << "      Calculation of secondary GP values" << std::endl;
        process->ComputeGaussPointVelocities();
        process->gauss_velocities_ready = true;
    }
    // Element velocities of a steady process have to be computed here. The update after an
    // accepted step takes active processes only, and this one is switched off two statements
    // later, so that pass would miss it.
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
    double error = 0.0;
    // Coupled to groundwater or overland flow: the coupling values first.
    const bool coupled = slot_process[1] || slot_process[6];
    // Iteration values are saved when there can be a second iteration to compare with: another
    // process in the list and a coupling limit above 1. The save comes before the solution, which
    // would otherwise have overwritten the values of the previous iteration.
    if (coupled && process_list.size() > 1 && process->numerics &&
        process->numerics->coupling_max_iterations > 1)
        process->SaveCouplingIterationValues();
    // A mesh of vertical columns is solved column by column.
    const CFEMesh* mesh = MSHFindByProcessName("RICHARDS_FLOW");
    // The column scheme answers no error, so error stays 0.0 on this branch. Its results are
    // written back into the regional process, which is why the saturation and velocity steps below
    // serve both branches.
    if (mesh && mesh->geo_name == "REGIONAL")
        CreateLocalRichardsProcesses(*process);
    else
        error = process->RunNonlinearLoop();
    // The node saturation at the node's own capillary pressure
    // ($SATURATION_SWITCH), or extrapolated from the Gauss points; coupled,
    // whether or not the step was kept.
    if (coupled || process->step_accepted)
    {
        if (process->saturation_switch)
            process->ComputeTotalSaturation(1, false);
        else
            process->UpdateSaturationSecondaryVariables(false);
    }
    // Unlike the saturations above, the velocities follow step_accepted even when the flow is
    // coupled.
    if (process->step_accepted)
        process->ComputeGaussPointVelocities();
    return error;
}

// Solves the pair one after the other, each seeing the secondary values that the other left
// behind. The error answered is that of the last process solved, not the larger of the two;
// whether both kept their step is for SlotAccepted to find out.
double CSimulationDriver::StepTwoPhaseFlow()
{
    // Activity is tested on the process in the slot alone and then holds for the whole pair.
    if (!slot_process[3] || !slot_process[3]->active)
        return 1e8;
    // The pair in file order; element velocities of the first only.
    double error = 1e8;
    for (std::size_t i = 0; i < two_phase_processes.size(); ++i)
    {
        CNQProcess& process = *two_phase_processes[i];
        error = process.RunNonlinearLoop();
        // A rejected first process does not keep the second from being solved; only its own
        // secondary values and velocities are passed over.
        if (!process.step_accepted)
            continue;
        // Called inside the loop so that the second process is assembled with the two-phase values
        // that follow from the first one's new solution.
        PCSCalcSecondaryVariables();
        process.ComputeGaussPointVelocities();
        if (i == 0)
            process.CalcELEVelocities();
    }
    return error;
}

double CSimulationDriver::StepPSGlobal()
{
    // PS_GLOBAL shares slot 3 with TWO_PHASE_FLOW; the step table decides which of the two
    // functions runs. This one solves the slot's process alone and does not touch
    // two_phase_processes.
    CNQProcess* process = slot_process[3];
    if (!process || !process->active)
        return 1e8;
    return SolveWithVelocities(*process);
}

// With the phase transition on and the own solver, step index 1 runs: fluid check, densities and
// viscosities, solution, densities and viscosities again, CO2PhaseTransition(false). From index 2
// on, CO2PhaseTransition(true) takes the place of the check and the first density update. Without
// the transition only the solution or the outside simulator runs.
double CSimulationDriver::StepMultiPhaseFlow()
{
    CNQProcess* process = slot_process[4];
    if (!process || !process->active)
        return 1e8;
    const char* step = "StepMultiPhaseFlow";
    double error = 1e8;
    // Exactly 1 turns the transition on; any other value leaves it off.
    const bool transition = process->phase_transition == 1;
    const bool own_solver = process->simulator == "HARNIX";
    // The fluids are checked before any density or viscosity is computed.
    const bool first = transition && StepIndex(*process, step) == 1;
    // The model 18 demand is made for the own solver alone. With ECLIPSE or DUMUX the transition
    // starts without it.
    if (first && own_solver)
        CheckPhaseTransitionFluids();
    if (transition)
    {
        if (first)
        {
            std::cout << " The Viscosity is not calculated yet!!!" << std::endl;
            // At index 1 there are no node densities and viscosities from an earlier step, so they
            // are computed before anything uses them.
            process->UpdateNodeDensityViscosity();
        }
        else
            process->CO2PhaseTransition(true);
    }
    if (own_solver)
        error = SolveWithVelocities(*process);
    else if (process->simulator == "ECLIPSE")
        RunEclipseStep(*process, step);
    else if (process->simulator == "DUMUX")
        RunDuMuxStep(*process, step);
    else
        UnknownSimulator(step, *process);
    if (transition && own_solver)
    {
        // Densities and viscosities are brought up to the new solution before the transition after
        // the step, so the two calls must keep this order. An outside simulator skips both.
        process->UpdateNodeDensityViscosity();
        process->CO2PhaseTransition(false);
    }
    SwitchOffWhenSteady(*process);
    return error;
}

double CSimulationDriver::StepPTCFlow()
{
    CNQProcess* process = slot_process[5];
    if (!process || !process->active)
        return 1e8;
    return SolveWithVelocities(*process);
}

double CSimulationDriver::StepOverlandFlow()
{
    CNQProcess* process = slot_process[6];
    if (!process || !process->active)
        return 1e8;
    const double error = process->RunNonlinearLoop();
    // This reaches CalcHeadAndWaterDepth, which overwrites the old COUPLING values. Holding it
    // back for a rejected step keeps those old values for the repetition.
    if (process->step_accepted)
        PCSCalcSecondaryVariables();
    return error;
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
    CNQProcess* process = slot_process[9];
    if (!process || !process->active)
        return 1e8;
    // The momentum object hangs on the first mesh, whatever mesh the process itself has. An empty
    // mesh list is treated like a mesh without the object.
    CFluidMomentum* momentum = all_meshes.empty() ? nullptr : all_meshes.front()->fluid_momentum;
    if (!momentum)
        ExitWithError(
            "Error in CSimulationDriver::StepFluidMomentum: the first mesh has no fluid momentum "
            "object");
    momentum->RunTimeStep();
    // A steady momentum takes the flow of the first two steps and ends it.
    if (process->num_type_name == "STEADY" && time_step_number > 1)
    {
        process->active = false;
        for (ProcessTypeId type : {RICHARDS_FLOW, LIQUID_FLOW, GROUNDWATER_FLOW})
            if (CNQProcess* flow = FindProcessByType(type))
                flow->active = false;
    }
    // The momentum solution has no error measure to hand on, so a completed step answers the same
    // 1e8 as an inactive one.
    return 1e8;
}

double CSimulationDriver::StepRandomWalk()
{
    CNQProcess* walk = slot_process[10];
    if (!walk || !walk->active)
        return 1e8;
    const char* who = "Error in CSimulationDriver::StepRandomWalk: ";
    bool flow = false;
    // The search covers the whole process list and asks for the type only, not for activity: a
    // steady flow that has already switched itself off still counts, as its velocities remain.
    for (const auto& process : process_list)
    {
        const ProcessTypeId type = process->GetPcsType();
        flow = flow || type == RICHARDS_FLOW || type == LIQUID_FLOW || type == GROUNDWATER_FLOW;
    }
    if (!flow)
        ExitWithError(std::string(who) +
                      "RANDOM_WALK needs a RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW process");
    // The particle file reader puts the tracker into the first mesh.
    ParticleTracker* tracker =
        all_meshes.empty() ? nullptr : all_meshes.front()->particle_tracker.get();
    if (!tracker)
        ExitWithError(std::string(who) + "the first mesh has no particle tracker");

    // Velocities come from a file instead of a flow process here. The file is read at every call,
    // and an "FDM" name below still replaces source 1 by source 2.
    if (walk->tim_type_name == "PURERWPT")
    {
        tracker->velocity_source = 1;
        tracker->ReadVelocityFile(model_base_name);
    }
    const std::string& name = walk->num_type_name;
    // The mode is set afresh at every step, starting from 0, so nothing from the last call shows
    // through when the name has no row in the table.
    tracker->mode = 0;
    bool listed = false;
    for (const RandomWalkMode& entry : random_walk_modes)
        if (name == entry.name)
        {
            tracker->mode = entry.mode;
            listed = true;
            std::cout << "RWPT is on " << name << " mode." << std::endl;
            break;
        }
    if (!listed)
        std::cout << "RWPT is on HOMO_ADVECTION_DISPERSION mode." << std::endl;
    // Velocities from the background grid, built once.
    if (name.find("FDM") != std::string::npos)
    {
        // For "HETERO_DISPERSION_FDM" the table gives mode 5 and this part adds source 2. The
        // source is set at every step, while grid_built lives in the tracker and lets the grid be
        // made only once.
        tracker->velocity_source = 2;
        if (!tracker->grid_built)
        {
            tracker->BuildGrid();
            tracker->grid_built = 1;
        }
    }
    // Only a negative count is replaced. time_splits is shared state, so the 10 stays for later
    // steps; a count of 0 is passed on as it is.
    if (time_splits < 0)
        time_splits = 10;
    // time_step_size is at this moment the slot's own step length, set by RunSlot, and not
    // necessarily the driver's step.
    tracker->AdvanceTimeStep(time_step_size, time_splits);
    // The particles are written every step.
    all_due = true;
    tracker->WriteOutput(current_time, time_step_number);
    return 0.0;
}

double CSimulationDriver::StepMassTransport()
{
    if (!slot_process[11] || !slot_process[11]->active)
        return 1e8;
    double error = 1e8;
    // Components that do not move are not solved. The error answered is that of the last mobile
    // component in the list; with no mobile component it stays at 1e8.
    for (CNQProcess* process : mass_transport_processes)
        if (CPIsMobile(process->component_index) > 0)
            error = process->RunNonlinearLoop();
    // Reactions come after the loop because they work on all components together: inside it, some
    // concentrations would be from the new step and others from the old one. Kinetics run first,
    // then PHREEQC on their result.
    if (!kinetic_reaction_data.empty())
        kinetic_reaction_data.front()->ExecuteKineticReactions();
    if (CPhreeqcCoupling* chemistry = FirstPhreeqcCoupling(); chemistry && chemistry->active)
        chemistry->ExecuteReactionsPHREEQCNew();
    return error;
}

double CSimulationDriver::StepDeformation()
{
    CNQProcess* process = slot_process[12];
    if (!process)
        return 1e8;
    // The slot holds a plain process pointer, and RunLoadSteps exists only in the derived class.
    // The checked cast turns a wrongly filled slot into a message instead of undefined behaviour.
    auto* deformation = dynamic_cast<process::CNQProcessDeformation*>(process);
    if (!deformation)
        ExitWithError("Error in CSimulationDriver::StepDeformation: " + process->TypeName() +
                      " is not a deformation process");
    const double error = deformation->RunLoadSteps(coupling_iteration);
    // Only this deformation type carries a flow solution of its own, so only it has velocities to
    // renew after the load steps.
    if (process->type_code == TYPE_CODE_DEFORMATION_FLOW)
    {
        process->gauss_velocities_ready = true;
        process->ComputeGaussPointVelocities();
    }
    return error;
}

// Goes through every process, not just the one that was stepped, so one coupling iteration may run
// it several times. That does no harm to the water depth: it is computed from the current HEAD,
// and copying COUPLING twice gives the same result.
void CSimulationDriver::PCSCalcSecondaryVariables()
{
    // Asked once before the loop, so all two-phase processes of this pass are treated alike.
    const bool napl = HasNAPLDissolution();
    for (const auto& process : process_list)
    {
        if (!process)
            continue;
        switch (process->type_code)
        {
            // These types have no secondary values to compute here. They are listed so that the
            // message of the default branch is kept for codes that the switch does not know.
            case TYPE_CODE_FLOW:
            case TYPE_CODE_MASS_TRANSPORT:
            case TYPE_CODE_HEAT_TRANSPORT:
            case TYPE_CODE_DEFORMATION:
            case 11:  // 11 and 13: codes that no process type is given
            case 13:
            case TYPE_CODE_DEFORMATION_FLOW:
                break;
            case TYPE_CODE_TWO_PHASE_FLOW:
                UpdateTwoPhaseSecondaryVariables(*process, napl);
                break;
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
    // A name's column holds the old value and the next column the new one. HEAD is read with the
    // +1, as the depth must follow the new solution; WDEPTH is written to its column directly.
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
        // Column coupling + 1 is the new value and goes over the old one. The order against the
        // depth is free, since neither reads what the other writes.
        process->StoreNodeValue(k, coupling, process->FetchNodeValue(k, coupling + 1));
        // With a head of 3.1 over a node at z = 2.5 the depth is 0.6. With a head of 2.0 the
        // difference is -0.5, and the node counts as dry with depth 0.
        process->StoreNodeValue(k, depth, d < 0.0 ? 0.0 : d);
    }
}
