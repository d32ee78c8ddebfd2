// The one simulation driver of a run.
//
// Its constructor reads the model, checks the media, configures and creates
// every process, builds the step table that gives each process type a slot
// and a step function, takes the overall coupling settings of the numerics file and derives the
// time bounds of the run; its destructor tears everything down.
//
// Step table: fourteen slots in the order in which the coupling loop steps
// them: 0 LIQUID_FLOW, 1 GROUNDWATER_FLOW, 2 RICHARDS_FLOW, 3 TWO_PHASE_FLOW
// or PS_GLOBAL, 4 MULTI_PHASE_FLOW, 5 PTC_FLOW, 6 OVERLAND_FLOW, 7 AIR_FLOW,
// 8 HEAT_TRANSPORT, 9 FLUID_MOMENTUM, 10 RANDOM_WALK, 11 MASS_TRANSPORT,
// 12 the deformation types; slot 13 stays empty. A slot holds the last
// process of its types in the process list.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace GEOLIB
{
class GEOObjects;
}
class CFEMesh;
class CNQProcess;
class CSimulationDriver;

// Advances one slot's process by the current step; answers its step error.
using StepFunction = double (CSimulationDriver::*)();

class CSimulationDriver
{
public:
    static constexpr int kSlotCount = 14;

    // Builds the run state; with a null base path the model input and the
    // domain decomposition file are skipped.
    explicit CSimulationDriver(const std::string* base_path);
    ~CSimulationDriver();
    CSimulationDriver(const CSimulationDriver&) = delete;
    CSimulationDriver& operator=(const CSimulationDriver&) = delete;

    // Steps the run from the start to the end time (time_loop.cpp): per step
    // the smallest proposed step length, the coupling loop, then the update
    // and output of an accepted step or the rollback of a rejected one. A
    // step rejected 1000 times in a row, or rejected at the smallest step
    // length, ends the run.
    void RunTimeLoop();
    // The coupling loop of one step: marks the due slots, then sweeps over
    // them in slot order (with partner iterations) up to the overall
    // coupling limit. True when the step is accepted.
    bool RunCouplingIterations();
    // Secondary values, old time levels and element velocities after an
    // accepted step.
    void UpdateAfterAcceptedStep();
    // The step function of the slot, run over the slot's own step length
    // (the length its time control found due), which is time_step_size
    // while it runs.
    double RunSlot(int slot);

    // Configures, then creates, every process in list order.
    void CreateProcesses();
    // Fills the slot members from the process list.
    void BuildStepTable();
    // The slot of the process's type, -1 (after a message) for a type without
    // one; with store, the slot takes the process and its step function.
    int AssignStepSlot(CNQProcess* process, bool store);

    // Step functions, one per slot.
    double StepLiquidFlow();
    double StepGroundwaterFlow();
    double StepRichardsFlow();
    double StepTwoPhaseFlow();
    double StepMultiPhaseFlow();
    double StepOverlandFlow();
    double StepAirFlow();
    double StepHeatTransport();
    double StepFluidMomentum();
    double StepRandomWalk();
    double StepMassTransport();
    double StepDeformation();
    double StepPSGlobal();
    double StepPTCFlow();
    // Secondary values that follow a flow step, by type code: two-phase
    // values (12), water depth of overland flow (66).
    void PCSCalcSecondaryVariables();
    // Water depth of an overland flow process: new HEAD minus the node's z,
    // not below 0; the new COUPLING values become the old ones.
    void CalcHeadAndWaterDepth(CNQProcess* process);
    // Element velocities of every active process whose type begins with A,
    // G, L, O or R.
    void UpdateElementVelocities();
    // The regional Richards scheme (regional_richards.cpp): the process of a
    // mesh of vertical columns solved column by column with one local
    // RICHARDS_FLOW process on a mesh of one column, which the first call
    // makes; the results go back into the regional process.
    void CreateLocalRichardsProcesses(CNQProcess& regional);
    // Every process of the slot (all components for slot 11, the two-phase
    // pair for slot 3) has kept its step.
    bool SlotAccepted(int slot) const;

    // Consecutive rejections of one step that end the run.
    static constexpr int kMaxRejectionsInRow = 1000;

    // Smallest start and largest end time of all time controls.
    double start_time = 1e25;
    double end_time = 0.0;
    // The simulated time; current_time (control/base/step_state.h) is its
    // copy for the rest of the program.
    double time_now = 0.0;
    // One entry per equation of the largest equation system, for the PI
    // step-size control; empty unless a time control uses it.
    std::vector<double> adaptive_buffer;
    double minimum_time_step = 0.0;
    // Overall coupling: the current iteration (0-based), its limit and
    // tolerance ($OVERALL_COUPLING of the numerics file).
    int coupling_iteration = 0;
    int max_coupling_iterations = 1;
    // The largest number of listed step lengths of any time control.
    int max_time_steps = 0;
    double coupling_tolerance = 1e-4;
    // Every occupied slot is due in the current step.
    bool all_due = false;
    std::array<CNQProcess*, kSlotCount> slot_process{};
    std::vector<CNQProcess*> mass_transport_processes;
    std::vector<CNQProcess*> two_phase_processes;
    std::array<StepFunction, kSlotCount> step_table{};
    // The occupied slots, ascending.
    std::vector<int> active_slots;
    // The slot of each slot's coupled partner; -1 for none.
    std::array<int, kSlotCount> coupled_slot{};
    std::array<bool, kSlotCount> slot_due{};
    // The step length that each due slot integrates over in the current
    // step: the answer of its time control's StepIfDue (the driver's step
    // with one control, else the control's step_length); RunSlot makes it
    // time_step_size.
    std::array<double, kSlotCount> slot_step_length{};
    // Steps accepted and rejected by the time loop.
    int accepted_step_count = 0;
    int rejected_step_count = 0;
    std::unique_ptr<GEOLIB::GEOObjects> geo_objects;
    // The geometry name: the base path followed by ".gli" after the model
    // input.
    std::string base_name;
    // The constructor ran to its end; after an early stop (too few media, no
    // process) no time step may run.
    bool set_up_complete = false;
    // The local column process and its mesh of the regional Richards scheme,
    // owned here and used by that scheme alone (they are not in
    // process_list and all_meshes); null until its first step.
    std::unique_ptr<CNQProcess> local_richards_process;
    std::unique_ptr<CFEMesh> local_richards_mesh;

private:
    // The rest of the construction once the processes exist; false when it
    // stops early.
    bool SetUp(const std::string* base_path);
    void TakeOverallCoupling();
    void TakeTimeBounds();
};

// The driver while it exists; null before and after.
extern CSimulationDriver* simulation_driver;
