// The model input and the driver set-up: whole runs of the program on small
// models, and the step table, coupling settings and time bounds of a driver
// built in the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/base/messages.h"
#include "control/model_input.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "control/time_control.h"
#include "geometry/geo_objects.h"
#include "materials/medium_properties.h"
#include "solvers/numerics.h"
#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"
#include "processes/process.h"
#include "solvers/numerics.h"
#include "test_support.h"

namespace
{
using pmx_test::ExpectInOrder;
using pmx_test::RunPmxProgram;
using pmx_test::TempDir;

// Folder of the fixture model. Its files all have the base name "m", so the runs below pass "m" as
// the argument and this folder, or a copy of it, as the last argument.
const std::string kModel = std::string(PMX_TEST_DATA) + "/liquid_heat";

// The fixture model copied into a temporary folder, without the files named.
void CopyModel(const TempDir& dir, const std::vector<std::string>& leave_out = {})
{
    // Extensions are compared with their dot, so a caller leaves out ".mmp", not "mmp". Just these
    // four files are copied; a further file that a test needs in the folder has to be written
    // there separately.
    for (const char* extension : {".pcs", ".msh", ".tim", ".mmp"})
        if (std::find(leave_out.begin(), leave_out.end(), extension) == leave_out.end())
            std::filesystem::copy_file(kModel + "/m" + extension, dir / (std::string("m") + extension));
}

// The whole set-up and shut-down of a liquid flow and a heat transport
// process.
TEST(DriverRun, LiquidFlowAndHeatTransport)
{
    // This run uses the fixture folder itself, not a copy, which is why the checks at the end look
    // for files left behind in it.
    const ProgramResult r = RunPmxProgram({"m"}, "", kModel);
    ASSERT_FALSE(r.output.empty());
    EXPECT_EQ(r.exit_code, 0) << r.output << r.errors;
    // What the creation of one process prints, in order. The empty entry holds the place of the
    // one line that contains the process type; the two loops below fill it in, once for
    // LIQUID_FLOW and once for HEAT_TRANSPORT.
    const std::vector<std::string> create_lines = {
        "->Create MMP\n",
        "->Create NUM\nWarning in CNQProcess::Create() - no NUM data\n->Create EQS\n",
        "->Create TIM\n",
        "->Create BC\n",
        "",
        "->Create ST\n",
        "->Config ELE values\n",
        "->Config NOD values\n",
        "->Assign IC\n"};
    // The expected lines follow the order of the set-up: reading the input files, configuring,
    // then creating each process. Later insertions append to this list, so their order in the code
    // is part of the expectation.
    std::vector<std::string> lines = {
        "---------------------------------------------\nData input:\n",
        "GEOLIB::readGLIFile open stream from file m.gli ... done\n",
        "PCSRead ... done, read 2 processes\n",
        "! Error in BCRead: No boundary conditions !\n",
        "! Warning in STRead: No source terms !\n",
        "WARNING: ICRead: No initial conditions !\n",
        "TIMRead\n",
        "MSHRead:  ASCII file\n",
        "DOMRead: no DDC file\n",
        "---------------------------------------------\nCreate PCS processes\n",
        "CNQProcess::Config LIQUID_FLOW\n",
        ".............................................\nCreate: LIQUID_FLOW\n"
        " for PRESSURE1  pcs_component_number -1\n"};
    for (const std::string& line : create_lines)
        lines.push_back(line.empty() ? "Warning: no boundary conditions specified for LIQUID_FLOW\n"
                                     : line);
    lines.push_back(".............................................\nCreate: HEAT_TRANSPORT\n"
                    " for TEMPERATURE1  pcs_component_number -1\n");
    for (const std::string& line : create_lines)
        lines.push_back(line.empty() ? "Warning: no boundary conditions specified for HEAT_TRANSPORT\n"
                                     : line);
    // These lines come once, after both processes are created. Both step counts are 0 because no
    // step is run, and the last entry stops before the time itself, which is not compared.
    lines.insert(lines.end(), {"NQR: no restart data\n", "Checking output data \n",
                               // The time control ends at its start: no step.
                               "\n\n***Start time steps\n"
                               "----------------------------------------------------\n"
                               "|Acccepted step times |0  |Rejected step times |0\n"
                               "----------------------------------------------------\n",
                               "GetNQProcessProcessingAndActivation - to be removed\n",
                               "\n^O^: Your simulation is terminated normally ^O^ \n",
                               "Simulation time: "});
    ExpectInOrder(r.output, lines);
    // The set-up writes no file of its own.
    EXPECT_FALSE(std::filesystem::exists(kModel + "/m.msg"));
    // Counts the directory entries from the first to the default-constructed end iterator. Five is
    // the content of the fixture folder before the run, so adding a file to the fixture means
    // changing this number too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kModel),
                            std::filesystem::directory_iterator()),
              5);
}

// An existing message protocol receives only the utility layer's messages
// of the model input: none for this model.
TEST(DriverRun, MessageProtocol)
{
    // Works on a copy because the test has to create m.msg, and the run above requires the fixture
    // folder to have none.
    TempDir dir;
    CopyModel(dir);
    dir.Write("m.msg", "");
    const ProgramResult r = RunPmxProgram({"m"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(pmx_test::ReadFile(dir / "m.msg"), "");
    // The reading messages still go to standard output, so an empty m.msg does not mean that the
    // input was skipped.
    EXPECT_NE(r.output.find("PCSRead ... done, read 2 processes\n"), std::string::npos);
}

// Models that cannot be set up end with a message and exit code 1.
TEST(DriverRun, ModelsThatStop)
{
    struct Case
    {
        std::vector<std::string> leave_out;
        std::string pcs;  // replaces the process file when not empty
        std::vector<std::string> lines;
    };
    // The first three cases each take one file away; the last two keep all four but replace the
    // process file, once with an unknown process type and once with no process at all. The missing
    // media and the empty process list both end in the same "stopped early" line, which comes from
    // the time loop and not from the set-up.
    const Case cases[] = {
        {{".mmp"}, "", {"! Error in MMPRead: No material data !\n", "Error: not enough MMP data",
                        "the set-up of the model stopped early; no time step is run"}},
        {{".msh"}, "", {"Error in CNQProcess::Config - no MSH data\n"}},
        {{".tim"}, "", {"Error in CNQProcess::Create: no time control for LIQUID_FLOW"}},
        {{}, "#PROCESS\n$PCS_TYPE\nLIQUID\n#STOP\n",
         {"WARNING in convertProcessType: process type #LIQUID# unknown"}},
        {{}, "#STOP\n", {"PCSRead ... done, read 0 processes\n",
                         "the set-up of the model stopped early; no time step is run"}},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case, so that a file replaced or left out in one case cannot
        // affect the next.
        TempDir dir;
        CopyModel(dir, c.leave_out);
        // Has to follow CopyModel, which has already put the fixture's own m.pcs in place; this
        // overwrites it.
        if (!c.pcs.empty())
            dir.Write("m.pcs", c.pcs);
        const ProgramResult r = RunPmxProgram({"m"}, "", dir.path());
        EXPECT_EQ(r.exit_code, 1) << r.output;
        ExpectInOrder(r.output, c.lines);
        // The early stop must also not print the closing line of a normal run.
        EXPECT_EQ(r.output.find("terminated normally"), std::string::npos) << r.output;
    }
}

// ReadModelData alone: the geometry name, and the message protocol that is
// used only when it exists.
TEST(ModelInput, GeometryNameAndProtocol)
{
    TempDir dir;
    // The only file in the folder. The process reader finds its end mark at once and reads 0
    // processes, and the messages expected below come from the readers whose files are absent.
    dir.Write("m.pcs", "#STOP\n");
    GEOLIB::GEOObjects geo;
    std::string geo_name;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ReadModelData(dir / "m", geo, geo_name);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // The geometry name is the base path with ".gli" added, even though no such file exists here.
    EXPECT_EQ(geo_name, dir / "m.gli");
    EXPECT_TRUE(message_protocol_path.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "m.msg"));
    ExpectInOrder(out, {"\n---------------------------------------------\nData input:\n",
                        "PCSRead ... done, read 0 processes\n",
                        "! Error in BCRead: No boundary conditions !\n",
                        "! Warning in STRead: No source terms !\n",
                        "WARNING: ICRead: No initial conditions !\n",
                        "! Error in MMPRead: No material data !\n",
                        "CFEMesh::FEMRead() - Could not open file...\n"});
    // The model input works on global lists, so they are emptied for the tests that follow.
    DeleteAllProcesses();
}

// A driver built in the test from process, mesh and time-control lists that
// the test fills (no model files: a null base path skips the model input).
class DriverSetUp : public testing::Test
{
protected:
    // The lists are global and outlive a test, so they are emptied before being filled. Each test
    // then starts with one mesh of three nodes and two line elements, both in material group 0,
    // and one medium, which is just enough for that group.
    void SetUp() override
    {
        DeleteAllProcesses();
        model_base_name = dir_ / "m";
        all_meshes.push_back(mesh_test::BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                                                  {"0 line 0 1", "0 line 1 2"}));
        medium_properties.push_back(std::make_unique<CMediumProperties>());
    }
    // The overall coupling is a global value that NUMRead changes, so it is reset by assignment.
    // Without this, the limit 5 and tolerance 0.001 of one test would still be there when Defaults
    // expects 1 and 1e-4.
    void TearDown() override
    {
        model_base_name.clear();
        DeleteAllProcesses();
        DeleteAllNumerics();
        overall_coupling = OverallCoupling();
    }

    // The list owns the process and the reference points to the object on the heap, so it stays
    // valid while more processes are added. It ends when the list is emptied, which destroying a
    // driver also does.
    CNQProcess& AddProcess(ProcessTypeId type)
    {
        process_list.push_back(std::make_unique<CNQProcess>());
        process_list.back()->SetPcsType(type);
        return *process_list.back();
    }
    // The number of step lengths is what matters to these tests, not their sum: 7 entries of 0.1
    // give a limit of 7 steps, although they cover only 0.7 time units. With 0 entries the driver
    // falls back to its default limit.
    CTimeDiscretization& AddTimeControl(double start, double end, std::size_t steps)
    {
        time_controls.push_back(std::make_unique<CTimeDiscretization>());
        CTimeDiscretization& control = *time_controls.back();
        control.pcs_type_name = "LIQUID_FLOW";
        control.start_time = start;
        control.end_time = end;
        control.step_lengths.assign(steps, 0.1);
        return control;
    }
    // Takes the lists as they are at the call, so processes, time controls and numerics must be in
    // place before it. Standard output is captured here, and googletest allows one such capture at
    // a time, so a caller has to end its own first.
    std::unique_ptr<CSimulationDriver> Build()
    {
        testing::internal::CaptureStdout();
        auto driver = std::make_unique<CSimulationDriver>(nullptr);
        output_ = testing::internal::GetCapturedStdout();
        return driver;
    }
    TempDir dir_;
    std::string output_;
};

TEST_F(DriverSetUp, TimeBoundsAndCoupling)
{
    // The two time controls overlap: 5 to 10 with 3 steps and 2 to 20 with 7 steps. The driver is
    // expected to have the smaller start 2, the larger end 20 and the larger count 7.
    AddProcess(LIQUID_FLOW);
    AddTimeControl(5, 10, 3);
    AddTimeControl(2, 20, 7);
    dir_.Write("m.num", "#NUMERICS\n$OVERALL_COUPLING\n; limit and tolerance\n5 0.001\n#STOP\n");
    testing::internal::CaptureStdout();
    NUMRead(dir_ / "m");  // the numerics file gives the overall coupling
    testing::internal::GetCapturedStdout();
    auto driver = Build();
    EXPECT_TRUE(driver->set_up_complete);
    EXPECT_EQ(driver->start_time, 2.0);
    EXPECT_EQ(driver->end_time, 20.0);
    EXPECT_EQ(driver->time_now, 2.0);
    EXPECT_EQ(driver->max_time_steps, 7);
    EXPECT_EQ(driver->max_coupling_iterations, 5);
    EXPECT_EQ(driver->coupling_tolerance, 0.001);
    EXPECT_TRUE(driver->adaptive_buffer.empty());
    EXPECT_EQ(process_list[0]->driver, driver.get());
    testing::internal::CaptureStdout();
    // The destructor prints the closing lines and empties the process list, so the driver is
    // destroyed inside a capture and no process may be used after this.
    driver.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "GetNQProcessProcessingAndActivation - to be removed\n"
              "\n^O^: Your simulation is terminated normally ^O^ \n");
    EXPECT_TRUE(process_list.empty());
}

TEST_F(DriverSetUp, Defaults)
{
    AddProcess(LIQUID_FLOW);
    // No step lengths, so the step limit is the default of 1000000; the adaptive kind 1 is what
    // makes the driver allocate its PI buffer, which stays empty in the test above.
    AddTimeControl(0, 1, 0).adaptive_kind = 1;
    // "$OVERALL_COUPLING" after "#STOP" is never read.
    dir_.Write("m.num", "#STOP\n$OVERALL_COUPLING\n5 0.001\n");
    testing::internal::CaptureStdout();
    NUMRead(dir_ / "m");
    testing::internal::GetCapturedStdout();
    auto driver = Build();
    EXPECT_EQ(driver->max_time_steps, 1000000);
    EXPECT_EQ(driver->max_coupling_iterations, 1);
    EXPECT_EQ(driver->coupling_tolerance, 1e-4);
    // The PI buffer holds one entry per equation of the largest system.
    EXPECT_EQ(driver->adaptive_buffer.size(),
              static_cast<std::size_t>(process_list[0]->equation_dimension));
}

TEST_F(DriverSetUp, TooFewMedia)
{
    AddProcess(LIQUID_FLOW);
    AddTimeControl(0, 1, 1);
    // The second element now needs medium 1, while SetUp supplied only medium 0. Groups 0 to 1
    // need two media and there is one.
    all_meshes[0]->element_list[1]->material_group = 1;
    auto driver = Build();
    EXPECT_FALSE(driver->set_up_complete);
    // The line names the medium file and what is missing.
    EXPECT_EQ(output_, "Error: not enough MMP data: the model.mmp describes 1 media, the mesh has "
                       "material groups 0 to 1\n");
    // The set-up stopped before the step table was built, so no slot is active.
    EXPECT_TRUE(driver->active_slots.empty());
}

// Slots: the last process of a slot's types wins; TWO_PHASE_FLOW and
// PS_GLOBAL share slot 3; a type without a slot is reported and passed over.
TEST_F(DriverSetUp, StepTable)
{
    auto driver = Build();  // no process: the set-up stops before the table
    EXPECT_FALSE(driver->set_up_complete);
    struct Slot
    {
        ProcessTypeId type;
        int slot;
        StepFunction step;
    };
    // PS_GLOBAL stands last on purpose of the check: slot 3 was already filled by TWO_PHASE_FLOW
    // on the same driver, so its row shows that a later assignment replaces both the process and
    // the step function. The four deformation types share slot 12 and one step function.
    const Slot slots[] = {
        {LIQUID_FLOW, 0, &CSimulationDriver::StepLiquidFlow},
        {GROUNDWATER_FLOW, 1, &CSimulationDriver::StepGroundwaterFlow},
        {RICHARDS_FLOW, 2, &CSimulationDriver::StepRichardsFlow},
        {TWO_PHASE_FLOW, 3, &CSimulationDriver::StepTwoPhaseFlow},
        {MULTI_PHASE_FLOW, 4, &CSimulationDriver::StepMultiPhaseFlow},
        {PTC_FLOW, 5, &CSimulationDriver::StepPTCFlow},
        {OVERLAND_FLOW, 6, &CSimulationDriver::StepOverlandFlow},
        {AIR_FLOW, 7, &CSimulationDriver::StepAirFlow},
        {HEAT_TRANSPORT, 8, &CSimulationDriver::StepHeatTransport},
        {FLUID_MOMENTUM, 9, &CSimulationDriver::StepFluidMomentum},
        {RANDOM_WALK, 10, &CSimulationDriver::StepRandomWalk},
        {MASS_TRANSPORT, 11, &CSimulationDriver::StepMassTransport},
        {DEFORMATION, 12, &CSimulationDriver::StepDeformation},
        {DEFORMATION_DYNAMIC, 12, &CSimulationDriver::StepDeformation},
        {DEFORMATION_FLOW, 12, &CSimulationDriver::StepDeformation},
        {DEFORMATION_H2, 12, &CSimulationDriver::StepDeformation},
        {PS_GLOBAL, 3, &CSimulationDriver::StepPSGlobal},
    };
    for (const Slot& s : slots)
    {
        CNQProcess process;
        process.SetPcsType(s.type);
        EXPECT_EQ(driver->AssignStepSlot(&process, true), s.slot) << ProcessTypeName(s.type);
        // The slot holds a plain pointer to the local process, so it is compared before the
        // process goes out of scope.
        EXPECT_EQ(driver->slot_process[s.slot], &process);
        EXPECT_TRUE(driver->step_table[s.slot] == s.step) << ProcessTypeName(s.type);
    }
    // For a type without a slot the answer is -1 and one line is printed.
    for (ProcessTypeId type : {FLUID_FLOW, FLUX, NO_PCS})
    {
        CNQProcess process;
        process.SetPcsType(type);
        testing::internal::CaptureStdout();
        EXPECT_EQ(driver->AssignStepSlot(&process, true), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: no process is specified. \n");
    }

    // Two processes compete for slot 11 and two for slot 3, and FLUID_FLOW has no slot, which
    // accounts for the single error line. LIQUID_FLOW is added last although its slot is 0, so the
    // order of the active slots can be told from the order of the list.
    CNQProcess& first = AddProcess(MASS_TRANSPORT);
    CNQProcess& second = AddProcess(MASS_TRANSPORT);
    AddProcess(TWO_PHASE_FLOW);
    CNQProcess& ps = AddProcess(PS_GLOBAL);
    AddProcess(FLUID_FLOW);
    CNQProcess& flow = AddProcess(LIQUID_FLOW);
    testing::internal::CaptureStdout();
    // The driver was built with no process, so the table is built by an explicit call once the
    // list is filled.
    driver->BuildStepTable();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: no process is specified. \n");
    EXPECT_EQ(driver->slot_process[11], &second);
    // Slot 11 keeps only the second process, but this list keeps both, in the order they were
    // added.
    EXPECT_EQ(driver->mass_transport_processes, (std::vector<CNQProcess*>{&first, &second}));
    EXPECT_EQ(driver->slot_process[3], &ps);
    EXPECT_TRUE(driver->step_table[3] == &CSimulationDriver::StepPSGlobal);
    EXPECT_EQ(driver->two_phase_processes.size(), 1u);
    EXPECT_EQ(driver->slot_process[0], &flow);
    // Ascending slot numbers, not the order in which the processes were added.
    EXPECT_EQ(driver->active_slots, (std::vector<int>{0, 3, 11}));
    // The default coupling word "FLUX" names no process: no partners.
    for (int partner : driver->coupled_slot)
        EXPECT_EQ(partner, -1);
}

// The coupling word of a process's numerics names its partner by process
// type, or else by a primary variable of another process.
TEST_F(DriverSetUp, CouplingPartners)
{
    // The three words take the three paths: a process type that is present, a primary variable of
    // the LIQUID_FLOW process, and a process type that is known but not present.
    for (const char* word : {"LIQUID_FLOW", "PRESSURE1", "MASS_TRANSPORT"})
    {
        SCOPED_TRACE(word);
        // The fixture is set up once per test, not once per word, so it is renewed by hand here.
        // Otherwise processes and numerics of the previous word would remain in the lists.
        TearDown();
        SetUp();
        AddProcess(LIQUID_FLOW);
        AddProcess(HEAT_TRANSPORT);
        AddTimeControl(0, 1, 1);
        // The settings belong to a process through the type name and must exist before Build,
        // which resolves the partners. LIQUID_FLOW gets none of its own.
        numerics_list.push_back(std::make_unique<CNumericalSettings>("default"));
        numerics_list.back()->pcs_type_name = "HEAT_TRANSPORT";
        numerics_list.back()->coupling_variable = word;
        auto driver = Build();
        ASSERT_TRUE(driver->set_up_complete);
        EXPECT_EQ(driver->active_slots, (std::vector<int>{0, 8}));
        // No MASS_TRANSPORT process: no partner, silently.
        EXPECT_EQ(driver->coupled_slot[8], std::string(word) == "MASS_TRANSPORT" ? -1 : 0);
        // Coupling runs one way: naming slot 0 as the partner of slot 8 does not make slot 8 the
        // partner of slot 0.
        EXPECT_EQ(driver->coupled_slot[0], -1);
        testing::internal::CaptureStdout();
        driver.reset();
        testing::internal::GetCapturedStdout();
    }
}

using DriverSetUpDeathTest = DriverSetUp;

TEST_F(DriverSetUpDeathTest, UnknownCouplingPartner)
{
    AddProcess(LIQUID_FLOW);
    AddTimeControl(0, 1, 1);
    numerics_list.push_back(std::make_unique<CNumericalSettings>("default"));
    numerics_list.back()->pcs_type_name = "LIQUID_FLOW";
    // Its own variable is no partner.
    numerics_list.back()->coupling_variable = "PRESSURE1";
    // The constructor itself is expected to end the run, so it is called directly and not through
    // Build, which would wrap it in a capture of standard output.
    PMX_EXPECT_FATAL(CSimulationDriver driver(nullptr),
                     "Error in CSimulationDriver::BuildStepTable: the coupling partner "
                     "\"PRESSURE1\" of LIQUID_FLOW is neither a process type nor a primary "
                     "variable of another process");
}

TEST_F(DriverSetUpDeathTest, NoTimeLoopAfterAnEarlyStop)
{
    // With no process in the list the constructor still returns a driver, only with its set-up
    // incomplete. The run ends when the time loop is asked for.
    auto driver = Build();
    PMX_EXPECT_FATAL(driver->RunTimeLoop(),
                     "Error in CSimulationDriver::RunTimeLoop: the set-up of the model stopped "
                     "early; no time step is run");
}
}  // namespace
