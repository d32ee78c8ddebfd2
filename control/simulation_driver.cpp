/*
 * Builds what a run needs from the model files, holds it for the time loop and takes it down at
 * the end. The constructor calls SetUp, which reads the input, creates the processes, fills the
 * step table and then prepares chemistry, coupling settings and time bounds. BuildStepTable gives
 * process types numbered slots, and the same number indexes slot_process, step_table, slot_due and
 * coupled_slot. These tables and the process lists hold plain pointers into the global
 * process_list, so they must be rebuilt when a process is added or removed.
 */
#include "control/simulation_driver.h"

#include <algorithm>
#include <iostream>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_config.h"
#include "chemistry/phreeqc_coupling.h"
#include "conditions/condition_binding.h"
#include "conditions/condition_references.h"
#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "control/base/run_phases.h"
#include "control/model_input.h"
#include "control/program_entry.h"
#include "control/time_control.h"
#include "geometry/geo_objects.h"
#include "materials/component_properties.h"
#include "materials/distributed_properties.h"
#include "materials/medium_group.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "output/output_request.h"
#include "processes/deformation_process.h"
#include "processes/process.h"
#include "processes/subdomain_setup.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"
#include "solvers/subdomain.h"

CSimulationDriver* simulation_driver = nullptr;

CSimulationDriver::CSimulationDriver(const std::string* base_path)
    : geo_objects(std::make_unique<GEOLIB::GEOObjects>())
{
    // -1 marks a slot without a partner; 0 cannot, as it is a valid slot.
    coupled_slot.fill(-1);
    if (base_path)
        base_name = *base_path;
    set_up_complete = SetUp(base_path);
}

// Returns false as soon as the media do not fit the mesh or the check of the processes' medium
// data fails, and the remaining steps are then skipped. The constructor keeps the result in
// set_up_complete. Without a base path no model file is read and the set-up works on the global
// lists as they stand.
bool CSimulationDriver::SetUp(const std::string* base_path)
{
    RunPhaseScope phase(RunPhase::SetUp);
    if (base_path)
    {
        // base_name goes in as the plain path and comes back with ".gli" added. The kinetic set-up
        // further down is handed this geometry name, not the path.
        ReadModelData(*base_path, *geo_objects, base_name);
        DOMRead(*base_path);
        CheckConditionReferences();
    }
    // The sparse-row capacities follow the dimension of the mesh just built.
    SetSparseCapacities();
    for (const auto& process : process_list)
        process->SetDriver(this);
    MMPSetDistributedProperties();
    if (!MSHCheckMediumCount(medium_properties.size()))
    {
        // Material group g takes medium g of the medium file.
        std::cout << ": " << (base_path ? *base_path : std::string("the model")) << ".mmp describes "
                  << medium_properties.size()
                  << " media, the mesh has material groups 0 to " << MSHCountMaterialGroups() - 1
                  << std::endl;
        return false;
    }

    CreateProcesses();
    if (!CheckProcessMediumData())
        return false;
    // Must come before the tests below, since it fills both mass_transport_processes and
    // slot_process.
    BuildStepTable();
    if (!mass_transport_processes.empty())
    {
        CopyFlowTypeCodeToAllProcesses();
        // Slot 3 is shared by TWO_PHASE_FLOW and PS_GLOBAL, so either one leads to this call.
        if (slot_process[3])
            PCSCalcSecondaryVariables();
    }
    // The initial equilibrium chemistry: the results become the initial
    // values of the mass-transport processes.
    if (CPhreeqcCoupling* chemistry = FirstPhreeqcCoupling();
        chemistry && chemistry->active && !component_properties.empty())
    {
        chemistry->AllocateArrays();
        chemistry->LoadConcentrations();
        chemistry->ExecuteReactionsPHREEQCNew();
        // Exactly one coupling remains from here on, however many the input made.
        phreeqc_couplings.resize(1);
    }
    SetUpDomainDecomposition();
    if (!process_list.empty())
        std::cout << "NQR: no restart data" << std::endl;
    // The kinetic reactions bound to the components, their processes and
    // the mesh nodes.
    if (!mass_transport_processes.empty())
    {
        KRConfig(*geo_objects, base_name);
        ConfigureKinBlobs(*geo_objects, base_name);
        CheckKinBlobs();
    }
    OUTValidate();
    TakeOverallCoupling();
    TakeTimeBounds();

    for (const auto& process : process_list)
    {
        process->UpdateSecondaryVariables(1);
        process->ComputeNodePermeabilityPorosity();
    }
    // An empty slot makes the cast yield null, so a model without deformation skips the
    // excavation.
    if (auto* deformation = dynamic_cast<process::CNQProcessDeformation*>(slot_process[12]))
        deformation->RunExcavation();
    return true;
}

// The overall coupling settings that the numerics file gave (1 iteration
// and 1e-4 when it gave none).
void CSimulationDriver::TakeOverallCoupling()
{
    coupling_tolerance = overall_coupling.tolerance;
    coupling_iteration = 0;
    max_coupling_iterations = overall_coupling.max_iterations;
}

// The run spans all time controls; its step limit is the longest list of
// step lengths.
void CSimulationDriver::TakeTimeBounds()
{
    // Starts far above the expected times so that the minimum search takes the first control's
    // value. Two controls running 0 to 100 with 50 step lengths and 10 to 500 with 200 give a
    // start of 0, an end of 500 and a limit of 200 steps.
    start_time = 1e25;
    max_time_steps = 0;
    end_time = 0.0;
    bool adaptive = false;
    for (const auto& control : time_controls)
    {
        control->CollectCriticalTimesFromOutputs();
        start_time = std::min(start_time, control->start_time);
        end_time = std::max(end_time, control->end_time);
        max_time_steps = std::max(max_time_steps, static_cast<int>(control->step_lengths.size()));
        adaptive = adaptive || control->adaptive_kind >= 1;
    }
    // No control lists any step lengths, so the lists set no limit and a large fixed one stands
    // in.
    if (max_time_steps == 0)
        max_time_steps = 1000000;
    time_now = start_time;
    adaptive_buffer.clear();
    if (adaptive)
    {
        // One value per equation of the largest process: with dimensions 500 and 1200 the buffer
        // gets 1200 zeros. Without an adaptive control it stays empty.
        long largest = 0;
        for (const auto& process : process_list)
            largest = std::max(largest, process->equation_dimension);
        adaptive_buffer.assign(static_cast<std::size_t>(largest), 0.0);
    }
}

// Releases the parts in a set order instead of leaving that to the members' own destruction. The
// chemistry is freed while the processes still exist. The processes belong to the global
// process_list and not to the driver, so they need the explicit call to DeleteAllProcesses.
CSimulationDriver::~CSimulationDriver()
{
    EnterRunPhase(RunPhase::Teardown);
    geo_objects.reset();
    // The local column process refers to its mesh.
    local_richards_process.reset();
    local_richards_mesh.reset();
    step_table.fill(nullptr);
    slot_due.fill(false);
    adaptive_buffer.clear();
    // The equilibrium chemistry's tables and the coupling go with the run.
    if (!mass_transport_processes.empty())
        if (CPhreeqcCoupling* chemistry = FirstPhreeqcCoupling())
        {
            chemistry->FreeArrays();
            phreeqc_couplings.clear();
        }
    DeleteAllProcesses();
    GetNQProcessProcessingAndActivation("MT");
    std::cout << "\n^O^: Your simulation is terminated normally ^O^ " << std::endl;
}

// Works in passes over the whole list rather than finishing one process at a time. Config runs for
// each process before the conditions are bound, because a condition may belong to a process
// further down the list. Create follows once the binding is done, and the finite element objects
// and the output requests come after that.
void CSimulationDriver::CreateProcesses()
{
    std::cout << "---------------------------------------------" << std::endl
              << "Create PCS processes" << std::endl;
    TIMSwitchOnErrorControl();
    for (std::size_t i = 0; i < process_list.size(); ++i)
    {
        process_list[i]->list_position = static_cast<int>(i);
        process_list[i]->Config();
    }
    // The condition files were read before the processes knew their
    // variables: each condition now goes to the process owning its variable.
    BindConditionsToProcesses(model_base_name);
    for (const auto& process : process_list)
    {
        std::cout << "............................................." << std::endl
                  << "Create: " << process->TypeName() << std::endl;
        const ProcessTypeId type = process->GetPcsType();
        if (type != MASS_TRANSPORT && type != FLUID_MOMENTUM && type != RANDOM_WALK &&
            !process->primary_names.empty())
            std::cout << " for " << process->primary_names.front() << " "
                      << " pcs_component_number " << process->component_index;
        std::cout << std::endl;
        process->Create();
    }
    process::SetupDeformationProcesses();
    for (const auto& process : process_list)
        MMPAssignProcess(process.get());
    for (const auto& process : process_list)
        process->ConfigureFiniteElementObject();
    for (const auto& request : output_requests)
        request->init();
}

namespace
{
// One row ties a process type to its slot number and to the member function that advances it by a
// step.
struct SlotEntry
{
    ProcessTypeId type;
    int slot;
    StepFunction step;
};

// Tested in this order; every deformation type takes slot 12.
const SlotEntry slot_entries[] = {
    {LIQUID_FLOW, 0, &CSimulationDriver::StepLiquidFlow},
    {GROUNDWATER_FLOW, 1, &CSimulationDriver::StepGroundwaterFlow},
    {RICHARDS_FLOW, 2, &CSimulationDriver::StepRichardsFlow},
    {TWO_PHASE_FLOW, 3, &CSimulationDriver::StepTwoPhaseFlow},
    {MULTI_PHASE_FLOW, 4, &CSimulationDriver::StepMultiPhaseFlow},
    {OVERLAND_FLOW, 6, &CSimulationDriver::StepOverlandFlow},
    {AIR_FLOW, 7, &CSimulationDriver::StepAirFlow},
    {HEAT_TRANSPORT, 8, &CSimulationDriver::StepHeatTransport},
    {FLUID_MOMENTUM, 9, &CSimulationDriver::StepFluidMomentum},
    {RANDOM_WALK, 10, &CSimulationDriver::StepRandomWalk},
    {MASS_TRANSPORT, 11, &CSimulationDriver::StepMassTransport},
    {PS_GLOBAL, 3, &CSimulationDriver::StepPSGlobal},
    {PTC_FLOW, 5, &CSimulationDriver::StepPTCFlow},
};
// SetUp reads slots 3 and 12 by their plain numbers, so a renumbering has to change those places
// too.
constexpr int kDeformationSlot = 12;

// The first word of the process's coupling line ($COUPLING_ITERATIONS of its
// numerics; "FLUX" by default).
std::string CouplingPartnerName(const CNQProcess& process)
{
    // A process without numerics keeps this word.
    std::string word = "FLUX";
    if (process.numerics)
        LineValues(process.numerics->coupling_variable).Read(word);
    return word;
}

// The process that the coupling word of a slot process names: a process of
// that type (none, silently, when the model has no such process), or else
// another process with a primary variable of that name.
CNQProcess* CouplingPartner(const CNQProcess& process, const std::string& word)
{
    // Type names are tried first, so a word that is also a variable name never reaches the search
    // below. Only that search leaves out the process itself.
    if (IsProcessTypeName(word))
        return FindProcessByTypeName(word);
    // The first match in list order wins when several processes share a variable name.
    for (const auto& other : process_list)
        if (other.get() != &process &&
            std::find(other->primary_names.begin(), other->primary_names.end(), word) !=
                other->primary_names.end())
            return other.get();
    ExitWithError("Error in CSimulationDriver::BuildStepTable: the coupling partner \"" + word +
                  "\" of " + process.TypeName() +
                  " is neither a process type nor a primary variable of another process");
}
}  // namespace

// Looks up the slot of a process type and, when store is set, enters the process and its step
// function there. With store false nothing is changed, which lets BuildStepTable turn a partner
// into its slot number. A type without a slot prints an error and returns -1, leaving the tables
// as they were.
int CSimulationDriver::AssignStepSlot(CNQProcess* process, bool store)
{
    const ProcessTypeId type = process->GetPcsType();
    int slot = -1;
    StepFunction step = nullptr;
    for (const SlotEntry& entry : slot_entries)
        if (entry.type == type)
        {
            slot = entry.slot;
            step = entry.step;
            break;
        }
    if (slot < 0 && ProcessTypeIsDeformation(type))
    {
        slot = kDeformationSlot;
        step = &CSimulationDriver::StepDeformation;
    }
    if (slot < 0)
    {
        std::cout << "Error: no process is specified. " << std::endl;
        return -1;
    }
    if (store)
    {
        // A later process with the same slot replaces the earlier one: of three MASS_TRANSPORT
        // processes, slot 11 keeps the last.
        slot_process[slot] = process;
        step_table[slot] = step;
    }
    return slot;
}

// Empties the tables and lists before filling them, so a repeated call leaves no old pointers
// behind. For a list of HEAT_TRANSPORT followed by LIQUID_FLOW it fills slots 8 and 0. If the heat
// process names LIQUID_FLOW as its partner, coupled_slot[8] becomes 0.
void CSimulationDriver::BuildStepTable()
{
    slot_process.fill(nullptr);
    step_table.fill(nullptr);
    coupled_slot.fill(-1);
    slot_due.fill(false);
    active_slots.clear();
    mass_transport_processes.clear();
    two_phase_processes.clear();
    for (const auto& process : process_list)
        AssignStepSlot(process.get(), true);
    // Going through the slots by number puts active_slots in ascending order, whatever the order
    // of the process list: the example above gives 0, 8.
    for (int j = 0; j < kSlotCount; ++j)
    {
        CNQProcess* process = slot_process[j];
        if (!process)
            continue;
        // A partner type that the model lacks gives null here, and the slot keeps its -1.
        if (CNQProcess* partner = CouplingPartner(*process, CouplingPartnerName(*process)))
            coupled_slot[j] = AssignStepSlot(partner, false);
        active_slots.push_back(j);
    }
    // A slot holds a single process, so the full sets of mass-transport and two-phase processes
    // are gathered separately, in list order.
    for (const auto& process : process_list)
    {
        if (process->GetPcsType() == MASS_TRANSPORT)
            mass_transport_processes.push_back(process.get());
        if (process->GetPcsType() == TWO_PHASE_FLOW)
            two_phase_processes.push_back(process.get());
    }
}
