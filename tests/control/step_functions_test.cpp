// The step functions of every slot, on processes whose assembly is a small
// known system: inactive answers, what each step solves and computes after
// the solution, the switch-off of steady processes, the outside simulators,
// fluid momentum, random walk, mass transport with kinetics and the
// equilibrium chemistry, the phase transition, deformation and the
// secondary values that follow a flow step.
#include <gtest/gtest.h>

#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "chemistry/phreeqc_coupling.h"
#include "control/base/messages.h"
#include "control/known_system_support.h"
#include "control/program_entry.h"
#include "control/regional_columns.h"
#include "coupling/outside_simulators.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "conditions/boundary_condition_group.h"
#include "mesh/mesh_test_support.h"
#include "particles/fluid_momentum.h"
#include "particles/particle_tracker.h"
#include "processes/process_file.h"
#include "processes/process_test_support.h"
#include "processes/two_phase_values.h"
#include "test_support.h"

namespace
{
using pmx_test::KnownSystemProcess;
using pmx_test::RecordedCalls;
using Calls = std::vector<std::string>;

class StepFunctions : public pmx_test::KnownSystemTest
{
protected:
    void TearDown() override
    {
        kinetic_reactions.clear();
        kinetic_reaction_data.clear();
        phreeqc_couplings.clear();
        fluid_properties.clear();
        component_properties.clear();
        time_splits = -1;
        model_base_name.clear();
        KnownSystemTest::TearDown();
    }
    // The step function's answer, with standard output captured into *out.
    double Step(StepFunction step, std::string* out = nullptr)
    {
        double error = 0.0;
        const std::string printed = Quiet([&] { error = (driver_.get()->*step)(); });
        if (out)
            *out = printed;
        return error;
    }
};

struct Slot
{
    ProcessTypeId type;
    StepFunction step;
    double inactive;
};

const Slot kSlots[] = {
    {LIQUID_FLOW, &CSimulationDriver::StepLiquidFlow, 0.0},
    {GROUNDWATER_FLOW, &CSimulationDriver::StepGroundwaterFlow, 1e8},
    {RICHARDS_FLOW, &CSimulationDriver::StepRichardsFlow, 0.0},
    {TWO_PHASE_FLOW, &CSimulationDriver::StepTwoPhaseFlow, 1e8},
    {PS_GLOBAL, &CSimulationDriver::StepPSGlobal, 1e8},
    {MULTI_PHASE_FLOW, &CSimulationDriver::StepMultiPhaseFlow, 1e8},
    {PTC_FLOW, &CSimulationDriver::StepPTCFlow, 1e8},
    {OVERLAND_FLOW, &CSimulationDriver::StepOverlandFlow, 1e8},
    {AIR_FLOW, &CSimulationDriver::StepAirFlow, 1e8},
    {HEAT_TRANSPORT, &CSimulationDriver::StepHeatTransport, 1e8},
    {FLUID_MOMENTUM, &CSimulationDriver::StepFluidMomentum, 1e8},
    {RANDOM_WALK, &CSimulationDriver::StepRandomWalk, 1e8},
    {MASS_TRANSPORT, &CSimulationDriver::StepMassTransport, 1e8},
};

// An inactive process answers at once and nothing runs; so does an empty
// slot.
TEST_F(StepFunctions, InactiveProcessesAnswerAtOnce)
{
    for (const Slot& slot : kSlots)
    {
        SCOPED_TRACE(ProcessTypeName(slot.type));
        Reset();
        Driver();
        EXPECT_EQ(Step(slot.step), slot.inactive);
        Add(slot.type).active = false;
        Driver();
        EXPECT_EQ(Step(slot.step), slot.inactive);
        EXPECT_EQ(RecordedCalls(), Calls{});
    }
}

struct ActiveCase
{
    ProcessTypeId type;
    const char* tim_type;
    StepFunction step;
    Calls calls;
    bool active_after;
};

// One process per slot, solving targets (0.25, 0.5) from 0: the error is
// 0.5, and each step function computes what follows its solution.
TEST_F(StepFunctions, ActiveProcessesSolveAndFollowUp)
{
    const ActiveCase cases[] = {
        {LIQUID_FLOW, "TRANSIENT", &CSimulationDriver::StepLiquidFlow,
         {"assemble", "gauss velocities"}, true},
        {LIQUID_FLOW, "STEADY", &CSimulationDriver::StepLiquidFlow,
         {"assemble", "gauss velocities"}, false},
        {GROUNDWATER_FLOW, "TRANSIENT", &CSimulationDriver::StepGroundwaterFlow,
         {"assemble", "gauss velocities"}, true},
        {GROUNDWATER_FLOW, "STEADY", &CSimulationDriver::StepGroundwaterFlow,
         {"assemble", "gauss velocities", "element velocities"}, false},
        // The nonlinear loop updates the saturations, then the step again.
        {RICHARDS_FLOW, "TRANSIENT", &CSimulationDriver::StepRichardsFlow,
         {"assemble", "saturations", "saturations", "gauss velocities"}, true},
        // PS_GLOBAL updates its values after every iteration and the step.
        {PS_GLOBAL, "TRANSIENT", &CSimulationDriver::StepPSGlobal,
         {"assemble", "ps values", "ps values", "gauss velocities"}, true},
        {MULTI_PHASE_FLOW, "STEADY", &CSimulationDriver::StepMultiPhaseFlow,
         {"assemble", "gauss velocities"}, false},
        {PTC_FLOW, "TRANSIENT", &CSimulationDriver::StepPTCFlow, {"assemble", "gauss velocities"},
         true},
        {OVERLAND_FLOW, "TRANSIENT", &CSimulationDriver::StepOverlandFlow, {"assemble"}, true},
        {AIR_FLOW, "TRANSIENT", &CSimulationDriver::StepAirFlow,
         {"assemble", "gauss velocities", "element velocities"}, true},
        {HEAT_TRANSPORT, "STEADY", &CSimulationDriver::StepHeatTransport, {"assemble"}, true},
    };
    for (const ActiveCase& c : cases)
    {
        SCOPED_TRACE(ProcessTypeName(c.type) + " " + c.tim_type);
        Reset();
        KnownSystemProcess& p = Add(c.type);
        p.tim_type_name = c.tim_type;
        Driver();
        EXPECT_EQ(Step(c.step), 0.5);
        EXPECT_EQ(RecordedCalls(), c.calls);
        EXPECT_EQ(p.active, c.active_after);
        EXPECT_EQ(p.FetchNodeValue(1, 1), 0.5);
    }
}

// A step that the process did not keep (its PI control rejected it) is
// followed by nothing but what the step does regardless.
TEST_F(StepFunctions, RejectedStepsSkipTheirFollowUps)
{
    const ActiveCase cases[] = {
        {GROUNDWATER_FLOW, "TRANSIENT", &CSimulationDriver::StepGroundwaterFlow, {"assemble"}, true},
        {RICHARDS_FLOW, "TRANSIENT", &CSimulationDriver::StepRichardsFlow, {"assemble"}, true},
        {PTC_FLOW, "TRANSIENT", &CSimulationDriver::StepPTCFlow, {"assemble"}, true},
        {AIR_FLOW, "TRANSIENT", &CSimulationDriver::StepAirFlow,
         {"assemble", "gauss velocities", "element velocities"}, true},
    };
    for (const ActiveCase& c : cases)
    {
        SCOPED_TRACE(ProcessTypeName(c.type));
        Reset();
        KnownSystemProcess& p = Add(c.type);
        p.step_accepted = false;
        Driver();
        Step(c.step);
        EXPECT_EQ(RecordedCalls(), c.calls);
        EXPECT_FALSE(p.gauss_velocities_ready);
    }
}

// Coupled to groundwater flow, Richards flow keeps the coupling values when
// it iterates with its partner and updates its saturations whether or not
// it kept its step; with the saturation switch it computes the total
// saturation instead.
TEST_F(StepFunctions, RichardsFlowCoupledToGroundwaterFlow)
{
    KnownSystemProcess& richards = Add(RICHARDS_FLOW);
    richards.label = "richards";
    Add(GROUNDWATER_FLOW).label = "groundwater";
    richards.node_value_names = {"X", "X", "SATURATION1", "SATURATION1"};
    richards.node_value_count = 4;
    richards.node_values.Reset(2, 4);
    richards.numerics->coupling_variable = "X";
    richards.numerics->coupling_max_iterations = 2;
    richards.StoreNodeValue(1, 1, 7.0);
    richards.StoreNodeValue(1, 3, 0.3);
    Driver();
    richards.step_accepted = false;
    EXPECT_EQ(Step(&CSimulationDriver::StepRichardsFlow), 7.0 - 0.5);
    EXPECT_EQ(RecordedCalls(), (Calls{"richards: assemble", "richards: saturations"}));
    // The new level of the coupling variable and the saturation was kept.
    EXPECT_EQ(richards.FetchNodeValue(1, 0), 7.0);
    EXPECT_EQ(richards.FetchNodeValue(1, 2), 0.3);

    RecordedCalls().clear();
    richards.step_accepted = true;
    richards.saturation_switch = true;
    Step(&CSimulationDriver::StepRichardsFlow);
    EXPECT_EQ(RecordedCalls(), (Calls{"richards: assemble", "richards: saturations",
                                      "richards: total saturation", "richards: gauss velocities"}));
}

// The pair is solved in file order; the element velocities come from the
// first, and the answer is the second's error.
TEST_F(StepFunctions, TwoPhasePairInFileOrder)
{
    Add(TWO_PHASE_FLOW).label = "first";
    Add(TWO_PHASE_FLOW, {1.0, 2.0}).label = "second";
    Driver();
    EXPECT_EQ(Step(&CSimulationDriver::StepTwoPhaseFlow), 2.0);
    EXPECT_EQ(RecordedCalls(),
              (Calls{"first: assemble", "first: gauss velocities", "first: element velocities",
                     "second: assemble", "second: gauss velocities"}));
}

// A stand-in for the ECLIPSE or DuMux run: answers ok and records the step
// index it is given.
template <typename Coupling>
class SimulatorDouble : public Coupling
{
public:
    bool ok = true;
    std::vector<int> steps;
    bool Run(int step)
    {
        steps.push_back(step);
        return ok;
    }
};
class EclipseDouble : public SimulatorDouble<EclipseCoupling>
{
public:
    bool RunEclipse(int step, CNQProcess*) override { return Run(step); }
};
class DuMuxDouble : public SimulatorDouble<DuMuxCoupling>
{
public:
    bool RunDuMux(int step, CNQProcess*) override { return Run(step); }
};

// The outside simulators take the step with the control's step index; the
// process keeps the object it holds; a steady process is off afterwards
// (liquid flow with ECLIPSE).
TEST_F(StepFunctions, OutsideSimulatorsTakeTheStep)
{
    KnownSystemProcess& liquid = Add(LIQUID_FLOW);
    liquid.simulator = "ECLIPSE";
    liquid.tim_type_name = "STEADY";
    liquid.time_control->step_index = 3;
    auto eclipse = std::make_unique<EclipseDouble>();
    EclipseDouble* installed = eclipse.get();
    liquid.eclipse_coupling = std::move(eclipse);
    Driver();
    EXPECT_EQ(Step(&CSimulationDriver::StepLiquidFlow), 0.0);
    EXPECT_EQ(installed->steps, std::vector<int>{3});
    EXPECT_EQ(liquid.eclipse_coupling.get(), installed);
    EXPECT_FALSE(liquid.active);
    EXPECT_EQ(RecordedCalls(), Calls{});

    Reset();
    KnownSystemProcess& multi = Add(MULTI_PHASE_FLOW);
    multi.simulator = "DUMUX";
    multi.time_control->step_index = 1;
    auto dumux = std::make_unique<DuMuxDouble>();
    DuMuxDouble* kept = dumux.get();
    multi.dumux_coupling = std::move(dumux);
    Driver();
    EXPECT_EQ(Step(&CSimulationDriver::StepMultiPhaseFlow), 1e8);
    EXPECT_EQ(Step(&CSimulationDriver::StepMultiPhaseFlow), 1e8);
    EXPECT_EQ(kept->steps, (std::vector<int>{1, 1}));
    EXPECT_EQ(RecordedCalls(), Calls{});
}

using StepFunctionsDeathTest = StepFunctions;

// A failed outside run ends the run in every step function; a process
// without a coupling object gets the real one; an unknown simulator word is
// an error.
TEST_F(StepFunctionsDeathTest, OutsideSimulatorFailures)
{
    struct Case
    {
        ProcessTypeId type;
        const char* simulator;
        StepFunction step;
        const char* message;
    };
    const Case cases[] = {
        {LIQUID_FLOW, "ECLIPSE", &CSimulationDriver::StepLiquidFlow, "Error running Eclipse!\n"},
        {LIQUID_FLOW, "DUMUX", &CSimulationDriver::StepLiquidFlow, "Error running DuMux!\n"},
        {MULTI_PHASE_FLOW, "ECLIPSE", &CSimulationDriver::StepMultiPhaseFlow,
         "Error running Eclipse!\n"},
        {MULTI_PHASE_FLOW, "DUMUX", &CSimulationDriver::StepMultiPhaseFlow,
         "Error running DuMux!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ProcessTypeName(c.type) + " " + c.simulator);
        Reset();
        KnownSystemProcess& p = Add(c.type);
        p.simulator = c.simulator;
        auto eclipse = std::make_unique<EclipseDouble>();
        auto dumux = std::make_unique<DuMuxDouble>();
        eclipse->ok = dumux->ok = false;
        p.eclipse_coupling = std::move(eclipse);
        p.dumux_coupling = std::move(dumux);
        Driver();
        PMX_EXPECT_FATAL((driver_.get()->*c.step)(), c.message);
    }
    // The step function makes the real ECLIPSE coupling, which reads its
    // deck.
    Reset();
    KnownSystemProcess& p = Add(LIQUID_FLOW);
    p.simulator = "ECLIPSE";
    Driver();
    pmx_test::TempDir eclipse;
    p.simulator_model_path = eclipse / "CASE.data";
    p.time_control->step_index = 1;
    PMX_EXPECT_FATAL(driver_->StepLiquidFlow(), "The file: " + (eclipse / "CASE.data") +
                                                    "could not been read! The program is "
                                                    "canceled\n");
    // The step function makes the real DuMux coupling, which looks for its
    // program.
    p.simulator = "DUMUX";
    pmx_test::TempDir dumux;
    p.simulator_model_path = dumux / "run";
    p.simulator_path = dumux / "no_such_program";
    PMX_EXPECT_FATAL(driver_->StepLiquidFlow(), "The DuMux executable could not be found! (" +
                                                    (dumux / "no_such_program") + ")\n");
    p.simulator = "HARNIX2";
    PMX_EXPECT_FATAL(driver_->StepLiquidFlow(),
                     "Error in CSimulationDriver::StepLiquidFlow: unknown $SIMULATOR \"HARNIX2\" "
                     "of LIQUID_FLOW (HARNIX, ECLIPSE or DUMUX)\n");
}

// The liquid and gas phases of the phase transition.
void AddPhaseTransitionFluids(int liquid_model, bool with_gas)
{
    fluid_properties.clear();
    fluid_properties.push_back(std::make_unique<CFluidProperties>());
    fluid_properties.back()->fluid_type = "LIQUID";
    fluid_properties.back()->density_model = liquid_model;
    fluid_properties.back()->viscosity_model = 18;
    if (!with_gas)
        return;
    fluid_properties.push_back(std::make_unique<CFluidProperties>());
    fluid_properties.back()->fluid_type = "GAS";
    fluid_properties.back()->density_model = 18;
    fluid_properties.back()->viscosity_model = 18;
}

// Step index 1: the fluids are checked, then the first densities and
// viscosities; later steps move the dissolved gas first. After the own
// solution both are updated again.
TEST_F(StepFunctions, PhaseTransition)
{
    AddPhaseTransitionFluids(18, true);
    KnownSystemProcess& p = Add(MULTI_PHASE_FLOW);
    p.phase_transition = 1;
    p.time_control->step_index = 1;
    Driver();
    std::string out;
    EXPECT_EQ(Step(&CSimulationDriver::StepMultiPhaseFlow, &out), 0.5);
    EXPECT_EQ(out.find(" The Viscosity is not calculated yet!!!\n"), 0u) << out;
    EXPECT_EQ(RecordedCalls(), (Calls{"density viscosity", "assemble", "gauss velocities",
                                      "density viscosity", "phase transition false"}));
    RecordedCalls().clear();
    p.time_control->step_index = 2;
    Step(&CSimulationDriver::StepMultiPhaseFlow, &out);
    EXPECT_EQ(out.find("Viscosity"), std::string::npos);
    EXPECT_EQ(RecordedCalls(), (Calls{"phase transition true", "assemble", "gauss velocities",
                                      "density viscosity", "phase transition false"}));
}

TEST_F(StepFunctionsDeathTest, PhaseTransitionNeedsModel18Fluids)
{
    KnownSystemProcess& p = Add(MULTI_PHASE_FLOW);
    p.phase_transition = 1;
    p.time_control->step_index = 1;
    Driver();
    // The two lines come before anything else is computed or printed.
    AddPhaseTransitionFluids(1, true);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            driver_->StepMultiPhaseFlow();
        },
        testing::ExitedWithCode(1),
        "^" + pmx_test::Literal("If the Phase_Transition_Model is used the density model and the "
                                "viscosity model should be 18!\nThe run is terminated now ...\n"));
    AddPhaseTransitionFluids(18, false);
    PMX_EXPECT_FATAL(driver_->StepMultiPhaseFlow(),
                     "Error in CSimulationDriver::StepMultiPhaseFlow: the phase transition needs "
                     "a fluid of type GAS\n");
}

class MomentumDouble : public CFluidMomentum
{
public:
    int steps = 0;
    double RunTimeStep() override { return ++steps; }
};

// A steady momentum runs in steps 1 and 2, then switches itself and the
// first liquid, groundwater and Richards flows off; a transient one stays.
TEST_F(StepFunctions, SteadyFluidMomentumEndsTheFlowAfterStepTwo)
{
    for (const char* num_type : {"STEADY", "FEM"})
    {
        SCOPED_TRACE(num_type);
        Reset();
        KnownSystemProcess& momentum = Add(FLUID_MOMENTUM);
        momentum.num_type_name = num_type;
        std::vector<CNQProcess*> flows = {&Add(LIQUID_FLOW), &Add(GROUNDWATER_FLOW),
                                          &Add(RICHARDS_FLOW), &Add(HEAT_TRANSPORT)};
        MomentumDouble double_momentum;
        all_meshes.front()->fluid_momentum = &double_momentum;
        Driver();
        const bool steady = std::string(num_type) == "STEADY";
        for (int step = 1; step <= 3; ++step)
        {
            time_step_number = step;
            EXPECT_EQ(Step(&CSimulationDriver::StepFluidMomentum), 1e8);
            const bool on = !steady || step < 2;
            EXPECT_EQ(momentum.active, on) << step;
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(flows[i]->active, on) << step << " " << i;
            EXPECT_TRUE(flows[3]->active);
        }
        EXPECT_EQ(double_momentum.steps, steady ? 2 : 3);
        all_meshes.front()->fluid_momentum = nullptr;
    }
}

class TrackerDouble : public ParticleTracker
{
public:
    std::vector<std::string> calls;
    int ReadVelocityFile(const std::string& base_path) override
    {
        calls.push_back("read " + base_path);
        return 0;
    }
    void BuildGrid() override { calls.push_back("grid"); }
    void AdvanceTimeStep(double step_length, int sub_steps) override
    {
        calls.push_back("advance " + DoubleText(step_length) + " " + std::to_string(sub_steps));
    }
    void WriteOutput(double time, int step) override
    {
        calls.push_back("output " + DoubleText(time) + " " + std::to_string(step));
    }
};

// The tracker of the first mesh takes the mode of the $NUM_TYPE word, the
// velocity source and its sub-steps; the grid of the FDM modes is built
// once; the step asks for the output of every process.
TEST_F(StepFunctions, RandomWalk)
{
    KnownSystemProcess& walk = Add(RANDOM_WALK);
    walk.num_type_name = "HOMO_ADVECTION_FDM";
    Add(LIQUID_FLOW);
    auto owned = std::make_unique<TrackerDouble>();
    TrackerDouble& tracker = *owned;
    all_meshes.front()->particle_tracker =
        ParticleTrackerPtr(owned.release(), ParticleTrackerDeleter{DestroyParticleTracker});
    Driver();
    current_time = 2.5;
    time_step_number = 3;
    time_step_size = 0.5;
    std::string out;
    for (int i = 0; i < 2; ++i)
    {
        driver_->all_due = false;
        EXPECT_EQ(Step(&CSimulationDriver::StepRandomWalk, &out), 0.0);
        EXPECT_EQ(out, "RWPT is on HOMO_ADVECTION_FDM mode.\n");
        EXPECT_TRUE(driver_->all_due);
    }
    EXPECT_EQ(tracker.mode, 2);
    EXPECT_EQ(tracker.velocity_source, 2);
    EXPECT_EQ(tracker.grid_built, 1);
    EXPECT_EQ(time_splits, 10);
    EXPECT_EQ(tracker.calls, (std::vector<std::string>{"grid", "advance 0.5 10", "output 2.5 3",
                                                       "advance 0.5 10", "output 2.5 3"}));

    // Velocities from the file every step; a word not in the table is mode
    // 0; given sub-steps are kept.
    tracker.calls.clear();
    walk.tim_type_name = "PURERWPT";
    walk.num_type_name = "HETERO_DISPERSION";
    model_base_name = "/model/m";
    time_splits = 4;
    Step(&CSimulationDriver::StepRandomWalk, &out);
    EXPECT_EQ(out, "RWPT is on HETERO_DISPERSION mode.\n");
    EXPECT_EQ(tracker.mode, 5);
    EXPECT_EQ(tracker.velocity_source, 1);
    walk.num_type_name = "PARTICLES";
    Step(&CSimulationDriver::StepRandomWalk, &out);
    EXPECT_EQ(out, "RWPT is on HOMO_ADVECTION_DISPERSION mode.\n");
    EXPECT_EQ(tracker.mode, 0);
    EXPECT_EQ(tracker.calls,
              (std::vector<std::string>{"read /model/m", "advance 0.5 4", "output 2.5 3",
                                        "read /model/m", "advance 0.5 4", "output 2.5 3"}));
}

TEST_F(StepFunctionsDeathTest, RandomWalkNeedsAFlowAndATracker)
{
    Add(RANDOM_WALK);
    Add(HEAT_TRANSPORT);
    Driver();
    PMX_EXPECT_FATAL(driver_->StepRandomWalk(),
                     "Error in CSimulationDriver::StepRandomWalk: RANDOM_WALK needs a "
                     "RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW process\n");
    Add(GROUNDWATER_FLOW);
    PMX_EXPECT_FATAL(driver_->StepRandomWalk(),
                     "Error in CSimulationDriver::StepRandomWalk: the first mesh has no particle "
                     "tracker\n");
}

class KineticsDouble : public CKinReactData
{
public:
    int steps = 0;
    void ExecuteKineticReactions() override { ++steps; }
};
class ChemistryDouble : public CPhreeqcCoupling
{
public:
    int runs = 0;
    void ExecuteReactionsPHREEQCNew() override { ++runs; }
};

// Mobile components are solved in list order (the answer is the last
// one's error); the kinetic reactions run after them, the equilibrium
// chemistry when its coupling is active. Without a mobile component the
// answer is 1e8, and the reactions still run.
TEST_F(StepFunctions, MassTransportComponentsAndReactions)
{
    KnownSystemProcess& first = Add(MASS_TRANSPORT);
    first.label = "first";
    first.component_index = 0;
    KnownSystemProcess& second = Add(MASS_TRANSPORT, {1.0, 3.0});
    second.label = "second";
    second.component_index = 1;
    auto kinetics = std::make_unique<KineticsDouble>();
    KineticsDouble& reactions = *kinetics;
    kinetic_reaction_data.push_back(std::move(kinetics));
    auto coupling = std::make_unique<ChemistryDouble>();
    ChemistryDouble& chemistry = *coupling;
    phreeqc_couplings.push_back(std::move(coupling));
    Driver();
    // Components 0 and 1 by their mobile flags.
    const auto mobility = [](int first_flag, int second_flag)
    {
        component_properties.clear();
        for (int flag : {first_flag, second_flag})
        {
            const int index = static_cast<int>(component_properties.size());
            component_properties[index] = std::make_unique<CompProperties>();
            component_properties[index]->mobile = flag;
        }
    };

    mobility(0, 0);
    EXPECT_EQ(Step(&CSimulationDriver::StepMassTransport), 1e8);
    EXPECT_EQ(RecordedCalls(), Calls{});
    EXPECT_EQ(reactions.steps, 1);
    EXPECT_EQ(chemistry.runs, 0);

    mobility(1, 0);
    EXPECT_EQ(Step(&CSimulationDriver::StepMassTransport), 0.5);
    mobility(1, 1);
    chemistry.active = true;
    EXPECT_EQ(Step(&CSimulationDriver::StepMassTransport), 3.0);
    EXPECT_EQ(RecordedCalls(), (Calls{"first: assemble", "first: assemble", "second: assemble"}));
    EXPECT_EQ(reactions.steps, 3);
    EXPECT_EQ(chemistry.runs, 1);

    // Components that the component file does not give are not mobile.
    component_properties.clear();
    std::string out;
    EXPECT_EQ(Step(&CSimulationDriver::StepMassTransport, &out), 1e8);
    EXPECT_EQ(out, "The requested component properties are not defined!\n            "
                   "The requested component properties are not defined!\n            ");
}

// The deformation step runs its load steps whether or not the process is
// active, in the current coupling iteration; a deformation with liquid flow
// (code 41) computes its Gauss-point velocities as well.
TEST_F(StepFunctions, DeformationRunsItsLoadSteps)
{
    auto& deformation = Add<pmx_test::DeformationDouble>(DEFORMATION_FLOW);
    deformation.error = 0.125;
    deformation.active = false;
    CSimulationDriver& driver = Driver();
    driver.coupling_iteration = 2;
    deformation.type_code = TYPE_CODE_DEFORMATION;
    EXPECT_EQ(Step(&CSimulationDriver::StepDeformation), 0.125);
    EXPECT_EQ(RecordedCalls(), Calls{});
    deformation.type_code = TYPE_CODE_DEFORMATION_FLOW;
    EXPECT_EQ(Step(&CSimulationDriver::StepDeformation), 0.125);
    EXPECT_EQ(deformation.iterations, (std::vector<int>{2, 2}));
    EXPECT_EQ(RecordedCalls(), Calls{"gauss velocities (ready)"});
}

// A mesh of columns of line elements numbered column by column.
std::unique_ptr<CFEMesh> ColumnMesh(int columns, int layers)
{
    auto mesh = std::make_unique<CFEMesh>();
    for (int u = 0; u < columns; ++u)
        for (int i = 0; i <= layers; ++i)
            mesh->node_list.push_back(std::make_unique<Mesh_Group::CNode>(
                u * (layers + 1) + i, double(u), 0.0, -double(i)));
    for (int u = 0; u < columns; ++u)
        for (int i = 0; i < layers; ++i)
        {
            const long e = u * layers + i;
            auto element = std::make_unique<Mesh_Group::CElem>(e);
            element->setElementProperties(MshElemType::LINE, false);
            element->node_indices = {u * (layers + 1) + i, u * (layers + 1) + i + 1};
            mesh->element_list.push_back(std::move(element));
        }
    mesh->SetNumberOfLayers(layers);
    mesh->geo_name = "REGIONAL";
    mesh->ConstructGrid();
    return mesh;
}

// Two layers and six elements: three columns of three nodes; column 1 is
// made of the regional nodes 3, 4, 5 and elements 2, 3.
TEST(RegionalColumns, NumberingColumnByColumn)
{
    const std::unique_ptr<CFEMesh> mesh = ColumnMesh(3, 2);
    const RegionalColumns layout = RegionalColumnsOf(*mesh);
    EXPECT_EQ(layout.layers, 2);
    EXPECT_EQ(layout.columns, 3);
    EXPECT_EQ((std::vector<long>{layout.Node(1, 0), layout.Node(1, 1), layout.Node(1, 2)}),
              (std::vector<long>{3, 4, 5}));
    EXPECT_EQ((std::vector<long>{layout.Element(1, 0), layout.Element(1, 1)}),
              (std::vector<long>{2, 3}));
    // Every node of column u lies in its column.
    for (long u = 0; u < layout.columns; ++u)
        for (int i = 0; i <= layout.layers; ++i)
            EXPECT_EQ(mesh->node_list[static_cast<std::size_t>(layout.Node(u, i))]->x, double(u));
}

TEST(RegionalColumnsDeathTest, MeshesThatAreNoColumns)
{
    const char* who = "Error in CSimulationDriver::CreateLocalRichardsProcesses: ";
    std::unique_ptr<CFEMesh> mesh = ColumnMesh(3, 2);
    mesh->SetNumberOfLayers(0);
    PMX_EXPECT_FATAL(RegionalColumnsOf(*mesh),
                     std::string(who) + "the REGIONAL mesh has 0 layers ($LAYER); it needs 1 or more\n");
    mesh->SetNumberOfLayers(4);
    PMX_EXPECT_FATAL(RegionalColumnsOf(*mesh),
                     std::string(who) +
                         "the 6 elements of the REGIONAL mesh do not form columns of 4 layers\n");
    mesh->SetNumberOfLayers(3);
    PMX_EXPECT_FATAL(RegionalColumnsOf(*mesh),
                     std::string(who) + "the REGIONAL mesh has 9 nodes; its 2 columns of 3 layers "
                                        "need 8\n");
    std::unique_ptr<CFEMesh> quads = mesh_test::BuildMesh(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {"0 quad 0 1 2 3"});
    quads->SetNumberOfLayers(1);
    PMX_EXPECT_FATAL(RegionalColumnsOf(*quads),
                     std::string(who) + "the REGIONAL mesh has 4 nodes; its 1 columns of 1 layers "
                                        "need 2\n");
}

// The columns are solved one after another, so a step that one column
// rejects could not be taken back for the others.
TEST_F(StepFunctionsDeathTest, RegionalSchemeRefusesThePIControl)
{
    all_meshes.push_back(ColumnMesh(3, 2));
    KnownSystemProcess& richards = Add(RICHARDS_FLOW);
    richards.time_control->adaptive_kind = 1;
    Driver();
    PMX_EXPECT_FATAL(driver_->StepRichardsFlow(),
                     "Error in CSimulationDriver::CreateLocalRichardsProcesses: the REGIONAL "
                     "RICHARDS_FLOW process cannot run under the PI step-size control "
                     "(PI_AUTO_STEP_SIZE)\n");
}

// Overland flow after a flow step: water depth = new head - z, not below
// 0; the new coupling values become the old ones. Types without secondary
// values are reported.
TEST_F(StepFunctions, SecondaryValuesAfterAFlowStep)
{
    auto mesh =
        mesh_test::BuildMesh({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}, {"0 line 0 1", "0 line 1 2"});
    KnownSystemProcess& overland = Add(OVERLAND_FLOW);
    overland.type_code = TYPE_CODE_OVERLAND_FLOW;
    overland.mesh = mesh.get();
    overland.node_value_names = {"HEAD", "HEAD", "WDEPTH", "COUPLING", "COUPLING"};
    overland.node_value_count = 5;
    overland.node_values.Reset(3, 5);
    for (long k = 0; k < 3; ++k)
    {
        overland.StoreNodeValue(k, 1, 2.5);
        overland.StoreNodeValue(k, 4, 10.0 + k);
    }
    Add(RICHARDS_FLOW).type_code = TYPE_CODE_RICHARDS_FLOW;
    Add(LIQUID_FLOW).type_code = TYPE_CODE_FLOW;
    Driver();
    std::string out = Quiet([&] { driver_->PCSCalcSecondaryVariables(); });
    EXPECT_EQ(out, "PCSCalcSecondaryVariables - nothing to do\n");
    for (long k = 0; k < 3; ++k)
    {
        EXPECT_EQ(overland.FetchNodeValue(k, 2), k == 2 ? 0.0 : 1.5 - k) << k;
        EXPECT_EQ(overland.FetchNodeValue(k, 3), 10.0 + k);
    }
}

// The Dirichlet values of a process go into both levels of its first
// variable, at each record's shifted node.
TEST_F(StepFunctions, DirichletValuesIntoBothLevels)
{
    KnownSystemProcess& p = Add(TWO_PHASE_FLOW, {0.0, 0.0, 0.0});
    auto record = std::make_unique<CNodalBoundaryValue>();
    record->geo_node_number = 0;
    record->msh_node_number = 2;
    record->node_value = 4.5;
    p.bc_nodes.push_back(std::move(record));
    p.CopySourceTermValuesToNodes();
    EXPECT_EQ(p.node_values.RowMajor(), (std::vector<double>{0, 0, 0, 0, 4.5, 4.5}));
}

// The two-phase values need a pair in place and a capillary pressure model
// of the medium; a shifted node outside the mesh is refused.
TEST_F(StepFunctionsDeathTest, TwoPhaseValues)
{
    KnownSystemProcess& pressure = Add(TWO_PHASE_FLOW);
    pressure.type_code = TYPE_CODE_TWO_PHASE_FLOW;
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    Driver();
    PMX_EXPECT_FATAL(driver_->PCSCalcSecondaryVariables(),
                     "Error in UpdateTwoPhaseSecondaryVariables: the TWO_PHASE_FLOW process of "
                     "phase 0 has no TWO_PHASE_FLOW partner at position 1 of the process list\n");
    KnownSystemProcess& saturation = Add(TWO_PHASE_FLOW);
    saturation.node_value_names = {"SATURATION2", "SATURATION2"};
    pressure.node_value_names = {"PRESSURE1", "PRESSURE1", "PRESSURE2", "PRESSURE2",
                                 "PRESSURE_CAP"};
    pressure.node_value_count = 5;
    pressure.node_values.Reset(2, 5);
    pressure.primary_names = {"PRESSURE1"};
    // A medium without a capillary pressure model has no formula for it.
    PMX_EXPECT_FATAL(UpdateTwoPhaseSecondaryVariables(pressure, false),
                     "medium DEFAULT: capillary pressure model -1 has no formula\n");
    process_test::AddDirichlet(pressure, 5, 1.0);
    PMX_EXPECT_FATAL(UpdateTwoPhaseSecondaryVariables(pressure, false),
                     "Error in CNQProcess::StoreNodeValue: node 5, column 0 lies outside the node "
                     "values of the TWO_PHASE_FLOW process\n");
}

// After an accepted step with NAPL dissolution the saturation process of
// the two-phase pair takes the dissolved NAPL mass. Without NAPL components
// (this build reads none) the saturation keeps its old value and the NAPL
// density is the fluid's.
TEST_F(StepFunctions, NaplSaturationAfterAnAcceptedStep)
{
    Add(TWO_PHASE_FLOW);
    KnownSystemProcess& saturation = Add(TWO_PHASE_FLOW);
    Add(MASS_TRANSPORT);
    saturation.primary_names = {"SATURATION2"};
    saturation.node_value_names = {"SATURATION2", "SATURATION2", "SATURATION1", "SATURATION1",
                                   "DENSITY2"};
    saturation.node_value_count = 5;
    saturation.node_values.AssignRowMajor(5, {0.3, 0.9, 0.7, 0.1, 0.0, 0.4, 0.9, 0.6, 0.1, 0.0});
    AddPhaseTransitionFluids(1, true);
    fluid_properties[1]->density_model = 1;
    fluid_properties[1]->density = 800.0;
    CSimulationDriver& driver = Driver();
    EXPECT_FALSE(HasNAPLDissolution());
    kinetic_reactions.push_back(std::make_unique<CKinReact>());
    kinetic_reactions.back()->type = "monod";
    EXPECT_FALSE(HasNAPLDissolution());
    kinetic_reactions.push_back(std::make_unique<CKinReact>());
    kinetic_reactions.back()->type = "NAPLdissolution";
    EXPECT_TRUE(HasNAPLDissolution());
    Quiet([&] { driver.UpdateAfterAcceptedStep(); });
    // New level = old level; the new level then became the old one.
    for (long j = 0; j < 2; ++j)
    {
        const double old_saturation = j == 0 ? 0.3 : 0.4;
        EXPECT_EQ(saturation.FetchNodeValue(j, 0), old_saturation);
        EXPECT_EQ(saturation.FetchNodeValue(j, 1), old_saturation);
        EXPECT_DOUBLE_EQ(saturation.FetchNodeValue(j, 3), 1.0 - old_saturation);
        EXPECT_EQ(saturation.FetchNodeValue(j, 4), 800.0);
    }
}
}  // namespace
