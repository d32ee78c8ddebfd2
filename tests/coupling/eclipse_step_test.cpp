// The coupled step of a flow process with the ECLIPSE stand-in of
// tests/stand_ins: two blocks along x (x 0..1 and 1..3, y 0..1, depth 0..1;
// volumes 1 and 2, so the node weights 1 / (0.125 V) are 8 and 4), the decks
// in <model>/ecl/, steps of half a day.
//
// Mesh nodes: ix + 3 (iy + 2 iz) at x = 0, 1, 3; the nodes with ix = 1 are
// shared by both blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "control/base/messages.h"
#include "coupling/coupling_test_support.h"
#include "coupling/eclipse_array_file.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_grid_file.h"
#include "fem/assembly_test_support.h"
#include "fem/element_gp_velocity.h"
#include "mesh/mesh.h"
#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

const std::string kStandIn = std::string(PMX_STAND_INS) + "/eclipse_stand_in";
const eclipse_files::BoxGrid kGrid{{0, 1, 3}, {0, 1}, {0, 1}};
constexpr double kM = 44.009 * 0.001;  // kg/mol of CO2

// The weighted mean at a shared node of the values of blocks 0 and 1.
double Shared(double block0, double block1)
{
    return (8.0 * block0 + 4.0 * block1) / 12.0;
}
// The value at node n: block 0 at x = 0, block 1 at x = 3, else shared.
double AtNode(long n, double block0, double block1)
{
    const long ix = n % 3;
    return ix == 0 ? block0 : ix == 2 ? block1 : Shared(block0, block1);
}

const char* const kWaterOil = "WATER\nOIL\n";
const char* const kThreePhases = "WATER\nOIL\nGAS\n";
const char* const kE300 = "CNAMES\n 'H2O'\n 'CO2'\n 'NACL'\n/\n";

struct Options
{
    const char* phases = kWaterOil;
    std::vector<std::string> switches;
    bool with_co2 = false;
    bool precalculated = false;
    bool wells = false;
    std::string density = "2.0";
    std::string exe = kStandIn;
};
Options WithPhases(const char* phases, bool with_co2 = false)
{
    Options o;
    o.phases = phases;
    o.with_co2 = with_co2;
    return o;
}

class EclipseStep : public assembly_test::AssemblyTest
{
protected:
    std::string Ecl() const { return dir_.path() + "/ecl/"; }
    std::string Text(const std::string& name) const { return pmx_test::ReadFile(Ecl() + name); }
    bool Exists(const std::string& name) const { return fs::exists(Ecl() + name); }

    // The mesh, the medium, the decks and the grid fixture in ecl/, and the
    // coupled process of the type with its coupling.
    CNQProcess& Model(ProcessTypeId type, const Options& o = Options())
    {
        AddMesh(kGrid.MeshNodes(), kGrid.MeshElements());
        ReadMaterials(assembly_test::kWater,
                      assembly_test::Medium(3, 1e-12, "$POROSITY\n1 0.25\n"));
        fs::create_directories(Ecl());
        dir_.Write("ecl/grid_fixture.txt", eclipse_files::GridFileText(kGrid.Cells()));
        std::string switches;
        for (const std::string& s : o.switches) switches += s + "\n";
        dir_.Write("ecl/stand_in.txt", switches);
        const std::string wells =
            o.wells ? "WCONINJE\nINJ1 WATER OPEN RATE 999 /\n\n/\n" : std::string();
        dir_.Write("ecl/CASE.data", std::string("RUNSPEC\n") + o.phases + "\nDENSITY\n800 1000 " +
                                        o.density + " /\n\nTSTEP\n1*1 /\n\n" + wells);
        dir_.Write("ecl/CASE_RESTART.data", "RESTART\nnone /\n\nTSTEP\n1*1 /\n\n" + wells);
        dir_.Write("ecl/CASE.user", "kept");
        if (o.wells)
            dir_.Write("ecl/wells.txt", "$NAME\nINJ1\n$TIMECURVE\n0 1000\n0.8 500\n#STOP\n");

        AddTimeControl(ProcessTypeName(type), "DAY");
        std::string keywords = "$SIMULATOR\nECLIPSE\n$SIMULATOR_PATH\n" + o.exe +
                               "\n$SIMULATOR_MODEL_PATH\n" + Ecl() + "CASE.data\n";
        if (o.precalculated) keywords += "$USE_PRECALCULATED_FILES\n";
        if (o.wells) keywords += "$SIMULATOR_WELL_PATH\n" + Ecl() + "wells.txt\n";
        if (o.with_co2) coupling_test::AddCo2Component();
        CNQProcess& p =
            o.with_co2 ? Create({{type, keywords}, {MASS_TRANSPORT, ""}}) : Create(type, keywords);
        co2_ = o.with_co2 ? process_list[1].get() : nullptr;
        p.model_base_path = dir_ / "m";
        p.time_control->time_step_length = 0.5;
        p.eclipse_coupling = std::make_unique<EclipseCoupling>();
        flow_ = &p;
        return p;
    }
    EclipseCoupling& Coupling() const { return *flow_->eclipse_coupling; }
    // One coupled step; answers what it printed.
    std::string Step(int step)
    {
        flow_->time_control->step_index = step;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(Coupling().RunEclipse(step, flow_));
        return testing::internal::GetCapturedStdout();
    }
    // The step as the step functions run it: a failed one ends the run.
    void StepOrEnd(int step)
    {
        flow_->time_control->step_index = step;
        if (!Coupling().RunEclipse(step, flow_)) ExitWithError("Error running Eclipse!");
    }
    int Calls() const
    {
        std::ifstream in(Ecl() + "calls.txt");
        int calls = 0;
        in >> calls;
        return calls;
    }
    double New(const std::string& name, long i) const
    {
        return flow_->FetchNodeValue(i, flow_->GetNodeValueIndex(name) + 1);
    }
    double Single(const std::string& name, long i) const
    {
        return flow_->FetchNodeValue(i, flow_->GetNodeValueIndex(name));
    }
    // The mean over the Gauss points of element b of velocity component d.
    static double MeanVelocity(int b, int d, bool second)
    {
        const ElementGPVelocity V = gp_velocity_store[b];
        const PhaseGPVelocity& m =
            second ? V.second_phase_velocity : static_cast<const PhaseGPVelocity&>(V);
        double mean = 0.0;
        for (int g = 0; g < V.Cols(); ++g) mean += m.At(d, g) / V.Cols();
        return mean;
    }
    // The water velocities of the stand-in's flows in steps of half a day:
    // element means (2.5e-4, 5e-4, -7.5e-4) and (7.5e-4, 5e-4, -7.5e-4).
    static void ExpectVelocities(double factor, bool second)
    {
        const double means[2][3] = {{2.5e-4, 5e-4, -7.5e-4}, {7.5e-4, 5e-4, -7.5e-4}};
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 3; ++d)
                EXPECT_NEAR(MeanVelocity(b, d, second), factor * means[b][d], 1e-15 * factor)
                    << b << " " << d << " " << second;
    }
    // The RS array of a formatted file.
    static std::string RsSection(const std::string& text, const std::string& keyword = "RS")
    {
        const std::string header = eclipse_files::ArrayHeader(keyword, 2);
        const std::size_t at = text.find(header);
        if (at == std::string::npos) return std::string();
        const std::size_t start = at + header.size() + 1;
        return text.substr(start, text.find('\n', start) - start);
    }

    CNQProcess* flow_ = nullptr;
    CNQProcess* co2_ = nullptr;
};

TEST_F(EclipseStep, WaterAndOilOverTwoSteps)
{
    Model(MULTI_PHASE_FLOW);
    const std::string out = Step(1);
    // The deck of step 1, which the stand-in ran with the root ecl/CASE.
    EXPECT_EQ(Text("CASE.deck1"),
              "RUNSPEC\nWATER\nOIL\n\nDENSITY\n800 1000 2.0 /\n\nTSTEP\n1*0.5 /\n\n");
    EXPECT_EQ(Text("CASE.data"), Text("CASE.deck1"));
    EXPECT_EQ(Calls(), 1);
    EXPECT_EQ(Text("CASE.neighbours"),
              "Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
              "0  0.5  0.5  -0.5  -1  1  -1  -1  -1  -1\n"
              "1  2  0.5  -0.5  0  -1  -1  -1  -1  -1\n");
    EXPECT_NE(out.find("1. trial\n"), std::string::npos);
    EXPECT_NE(out.find("\n  Timestep: 1\n        RunEclipse() called                   Time: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("        Time for this timestep: "), std::string::npos);

    // Water-oil: PRESSURE2 is the oil pressure (PRESSURE + PCOW), PRESSURE1
    // the capillary pressure, SATURATION1 the water's (1 - SOIL).
    for (long n = 0; n < 12; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_DOUBLE_EQ(New("PRESSURE2", n), AtNode(n, 103e5, 114e5));
        EXPECT_NEAR(New("PRESSURE1", n), AtNode(n, 2e5, 3e5), 1e-6);
        EXPECT_DOUBLE_EQ(New("SATURATION1", n), AtNode(n, 0.6, 0.7));
        EXPECT_DOUBLE_EQ(Single("DENSITY1", n), AtNode(n, 1000, 1001));
        EXPECT_DOUBLE_EQ(Single("DENSITY2", n), AtNode(n, 800, 801));
    }
    EXPECT_NEAR(New("PRESSURE2", 1), 1.0666667e7, 1.0);
    EXPECT_NEAR(New("SATURATION1", 4), 0.63333333, 1e-8);
    ExpectVelocities(1.0, false);
    ExpectVelocities(10.0, true);  // oil

    // The results of step 1 wait for the restart as TemporaryResults; the
    // other files of the run are gone.
    EXPECT_EQ(Text("TemporaryResults.F0001").substr(0, 11), " 'PRESSURE'");
    EXPECT_TRUE(Exists("TemporaryResults.FGRID"));
    for (const char* gone : {"CASE.F0001", "CASE.FGRID", "CASE.FSAVE", "CASE.A0001", "CASE.PRT",
                             "CASE.RSM", "CASE.MSG", "CASE.DBG"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_EQ(Text("CASE.user"), "kept");

    // Step 2 runs the restart deck.
    Step(2);
    EXPECT_EQ(Text("CASE_RESTART.deck2"),
              "RESTART\n" + Ecl() + "TemporaryResults 1 /\n\nTSTEP\n1*0.5 /\n\n");
    EXPECT_DOUBLE_EQ(New("PRESSURE2", 7), Shared(104e5, 115e5));
    EXPECT_NEAR(New("PRESSURE2", 7), 1.0766667e7, 1.0);
    EXPECT_TRUE(Exists("TemporaryResults.F0002"));
    EXPECT_FALSE(Exists("TemporaryResults.F0001"));
    EXPECT_FALSE(Exists("TemporaryResults.FGRID"));
    EXPECT_FALSE(Exists("CASE_RESTART.F0002"));
    EXPECT_EQ(Calls(), 2);
}

TEST_F(EclipseStep, OnePhaseOfWater)
{
    Model(LIQUID_FLOW, WithPhases("WATER\n"));
    Step(1);
    EclipseCoupling& e = Coupling();
    EXPECT_EQ(e.variable_names.size(), 7u);
    for (long n = 0; n < 12; ++n)
    {
        // The completion takes PRESSURE for the water pressure.
        EXPECT_DOUBLE_EQ(New("PRESSURE1", n), AtNode(n, 101e5, 111e5)) << n;
        EXPECT_DOUBLE_EQ(Single("DENSITY1", n), AtNode(n, 1000, 1001)) << n;
    }
    ExpectVelocities(1.0, false);
}

TEST_F(EclipseStep, ThreePhasesWithDissolvedCO2)
{
    Model(MULTI_PHASE_FLOW, WithPhases(kThreePhases, true));
    Step(1);
    // Oil and gas: PRESSURE1 = PGAS - POIL = PCOG, PRESSURE2 the gas
    // pressure, SATURATION1 = 1 - SGAS.
    for (long n = 0; n < 12; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_NEAR(New("PRESSURE1", n), AtNode(n, 1e5, 2e5), 1e-6);
        EXPECT_DOUBLE_EQ(New("PRESSURE2", n), AtNode(n, 104e5, 116e5));
        EXPECT_DOUBLE_EQ(New("SATURATION1", n), 0.9);
        EXPECT_DOUBLE_EQ(Single("DENSITY1", n), AtNode(n, 800, 801));
        EXPECT_DOUBLE_EQ(Single("DENSITY2", n), AtNode(n, 100, 101));
        // DIC = RS rho_surface / M_CO2.
        EXPECT_DOUBLE_EQ(co2_->FetchNodeValue(n, 1), AtNode(n, 5, 6) * 2.0 / kM);
    }
    EXPECT_NEAR(New("PRESSURE1", 1), 1.3333333e5, 0.01);
    EXPECT_NEAR(New("PRESSURE2", 1), 1.08e7, 1e-6);
    EXPECT_NEAR(co2_->FetchNodeValue(1, 1), 242.37467, 1e-5);
    ExpectVelocities(1.0, false);
    ExpectVelocities(100.0, true);  // the gas, last of the second phases

    // Before step 2 the RS of the restart file is written back (unchanged
    // with the DIC unchanged); the stand-in answers it plus 1.
    Step(2);
    EXPECT_EQ(RsSection(Text("CASE_RESTART.restart2")), "   0.50000000E+01   0.60000000E+01");
    EXPECT_NEAR(co2_->FetchNodeValue(1, 1), 287.81992, 1e-5);
    EXPECT_DOUBLE_EQ(co2_->FetchNodeValue(1, 1), Shared(6, 7) * 2.0 / kM);

    // A negative RS gives a negative DIC, reported and stored.
    Coupling().node_data[0]->rs = -kM;
    testing::internal::CaptureStdout();
    Coupling().TransferResultsToProcesses(flow_, Ecl());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Node: 0 Druck: 1.05e+07 RS: -0.044009 Dichte: 2 C(4): -2\n"
                       "  Fehler in Berechnung von DIC: -2\n"),
              std::string::npos)
        << out;
    EXPECT_DOUBLE_EQ(co2_->FetchNodeValue(0, 1), -2.0);
}

// The deck is expected in a folder of the model's directory.
TEST_F(EclipseStep, DeckOutsideTheModelDirectory)
{
    Model(MULTI_PHASE_FLOW);
    flow_->model_base_path = "/elsewhere/m";
    const std::string out = Step(1);
    EXPECT_NE(out.find("Warning: The Eclipse simulator model path is not part of the Harnix model "
                       "path!!!\n" +
                       dir_.path() + "\n/elsewhere\n"),
              std::string::npos)
        << out;
    flow_->model_base_path = dir_ / "m";
    EXPECT_EQ(Step(1).find("Warning"), std::string::npos);
}

// The transported DIC changes RS: 10 mol/m3 more at every node is
// 10 M_CO2 / rho_surface = 0.220045 more RS in every block.
TEST_F(EclipseStep, TransportedCO2GoesBackIntoTheRestart)
{
    Model(MULTI_PHASE_FLOW, WithPhases(kThreePhases, true));
    Step(1);
    for (long n = 0; n < 12; ++n) co2_->StoreNodeValue(n, 1, co2_->FetchNodeValue(n, 1) + 10.0);
    Step(2);
    EXPECT_EQ(RsSection(Text("CASE_RESTART.restart2")), "   0.52200450E+01   0.62200450E+01");
    EXPECT_NEAR(co2_->FetchNodeValue(0, 1), 6.220045 * 2.0 / kM, 1e-9);
}

// E300: the water and the gas; RS from the mass fraction of CO2 in the
// water, whatever RS the file holds; the write-back goes into MLSC2.
TEST_F(EclipseStep, CompositionalDeck)
{
    Model(MULTI_PHASE_FLOW, WithPhases(kE300, true));
    Step(1);
    EclipseCoupling& e = Coupling();
    EXPECT_FALSE(e.is_e100);
    EXPECT_EQ(e.phase_names, (std::vector<std::string>{"WATER", "GAS"}));
    EXPECT_EQ(e.variable_names.size(), 21u);
    const int rs = e.GetVariableIndex("RS");
    EXPECT_DOUBLE_EQ(e.block_data[0][rs], 5.0);    // 0.01 1000 / 2
    EXPECT_DOUBLE_EQ(e.block_data[1][rs], 10.01);  // 0.02 1001 / 2
    for (long n = 0; n < 12; ++n)
    {
        EXPECT_NEAR(New("PRESSURE1", n), 2e5, 1e-6) << n;  // PGAS - PWAT
        EXPECT_DOUBLE_EQ(New("PRESSURE2", n), AtNode(n, 102e5, 112e5)) << n;
        EXPECT_DOUBLE_EQ(Single("DENSITY2", n), AtNode(n, 100, 101)) << n;
    }
    ExpectVelocities(100.0, true);

    const std::string restart = Text("TemporaryResults.F0001");
    for (long n = 0; n < 12; ++n) co2_->StoreNodeValue(n, 1, co2_->FetchNodeValue(n, 1) + 10.0);
    Step(2);
    // Only the MLSC2 array changed: + 0.220045 rho_surface / M_CO2 SWAT
    // 0.001 = + 0.01 SWAT.
    const std::string written = Text("CASE_RESTART.restart2");
    std::istringstream before(restart), after(written);
    std::string a, b;
    std::vector<std::string> changed;
    while (std::getline(before, a) && std::getline(after, b))
        if (a != b) changed.push_back(b);
    EXPECT_EQ(changed, std::vector<std::string>{"   0.20050000E+01   0.30060000E+01"});
    EXPECT_EQ(RsSection(written, "MLSC2"), "   0.20050000E+01   0.30060000E+01");
}

TEST_F(EclipseStep, FailuresEndTheRun)
{
    struct Case
    {
        ProcessTypeId type;
        Options options;
        std::string message;
    } cases[] = {
        {LIQUID_FLOW,
         {},
         "Error in RunEclipse: the ECLIPSE deck " + Ecl() +
             "CASE.data has the phases WATER, OIL; LIQUID_FLOW takes one phase"},
        {MULTI_PHASE_FLOW, WithPhases("WATER\n"),
         "Error in RunEclipse: the ECLIPSE deck " + Ecl() +
             "CASE.data has the phases WATER; MULTI_PHASE_FLOW takes two or three phases"},
        {MULTI_PHASE_FLOW, WithPhases(kThreePhases),
         "In the model exists dissolved gas but there is no dissolved C in water defined. Please "
         "ad the mass transport for immobile C(4) or CO2_w!"},
        {MULTI_PHASE_FLOW, WithPhases("WATER\nGAS\n"),
         "Currently only Oil-Water or Oil-Gas is available because there is no output option in "
         "Eclipse E100 for the capillary pressure!"},
        {MULTI_PHASE_FLOW, WithPhases("OIL\nGAS\n"),
         "The program is canceled because no water phase is defined in ECLIPSE!"},
        {MULTI_PHASE_FLOW, WithPhases("CNAMES\nH2O\nNACL\nCO2\n"),
         "The PMX-ECL code can currently only consider the components H2O, CO2 and NaCl in this "
         "order in E300!"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Reset();
        Model(c.type, c.options);
        PMX_EXPECT_FATAL(StepOrEnd(1), c.message);
    }

    // The surface density of CO2.
    Options o;
    o.density = "900";
    Reset();
    Model(MULTI_PHASE_FLOW, o);
    PMX_EXPECT_FATAL(StepOrEnd(1), "The surface density of CO2 seems not to be correct: 900");
    o.density = "0";
    Reset();
    Model(MULTI_PHASE_FLOW, o);
    PMX_EXPECT_FATAL(StepOrEnd(1),
                     "The CO2 Density at surface conditions was not read properly (rho <= 0!).\n"
                     "Error running Eclipse!");

    // A TSTEP section of two lines cannot take the one new line.
    Reset();
    Model(MULTI_PHASE_FLOW);
    dir_.Write("ecl/CASE.data", "WATER\nOIL\nDENSITY\n800 1000 2 /\n\nTSTEP\n1*1 /\n1*2 /\n\n");
    PMX_EXPECT_FATAL(StepOrEnd(1), "Replacing a section in the file: " + Ecl() +
                                       "CASE.data didn't work for Keyword TSTEP!");
    dir_.Write("ecl/CASE.data", "WATER\nOIL\nDENSITY\n800 1000 2 /\n\nTSTEP\n1*1 /\n\n");
    // The restart deck must exist under its exact name.
    Step(1);
    fs::remove(Ecl() + "CASE_RESTART.data");
    dir_.Write("ecl/CASE_RESTART.DATA", "RESTART\nnone /\n\nTSTEP\n1*1 /\n\n");
    PMX_EXPECT_FATAL(StepOrEnd(2), "The file " + Ecl() +
                                       "CASE_RESTART.data can not be opened!\nThe program is "
                                       "canceled");

    // A missing executable or deck.
    o = Options();
    o.exe = dir_ / "no_such_program";
    Reset();
    Model(MULTI_PHASE_FLOW, o);
    PMX_EXPECT_FATAL(StepOrEnd(1), "The ECLIPSE executable could not be found! (" + o.exe + ")");
    flow_->simulator_path = kStandIn;
    flow_->simulator_model_path = Ecl() + "NONE.data";
    PMX_EXPECT_FATAL(StepOrEnd(1), "The file: " + Ecl() +
                                       "NONE.datacould not been read! The program is canceled");
    PMX_EXPECT_FATAL(Coupling().ExecuteEclipse(1, flow_, Ecl()),
                     "The ECLIPSE project file could not be found! (" + Ecl() + "NONE.data)");

    // A mesh that is not the grid.
    Reset();
    Model(MULTI_PHASE_FLOW);
    all_meshes.front()->node_list[2]->x = 3.5;
    PMX_EXPECT_FATAL(StepOrEnd(1),
                     "The Eclipse grid is not identical to the Harnix grid! Abort "
                     "Calculations!\nError running Eclipse!");
}

// ECLIPSE runs until its result file exists, at most 11 times; the kind of
// the deck found in the first trial stays.
TEST_F(EclipseStep, Trials)
{
    Options o;
    o.switches = {"fail_first 2"};
    Model(MULTI_PHASE_FLOW, o);
    const std::string out = Step(1);
    EXPECT_EQ(Calls(), 3);
    EXPECT_NE(out.find("Warnung: Eclipse doesn't run properly!!! \n"), std::string::npos) << out;
    EXPECT_NE(out.find("3. trial\n"), std::string::npos);
    EXPECT_EQ(out.find("4. trial"), std::string::npos);
    EXPECT_EQ(Coupling().phase_names, (std::vector<std::string>{"WATER", "OIL"}));
    EXPECT_DOUBLE_EQ(New("PRESSURE2", 0), 103e5);

    for (const char* never : {"fail_first 100", "no_result"})
    {
        SCOPED_TRACE(never);
        dir_.Write("ecl/stand_in.txt", std::string(never) + "\n");
        fs::remove(Ecl() + "calls.txt");
        PMX_EXPECT_FATAL(StepOrEnd(2),
                         "The Eclipse execution does not work after 11 trials!\n"
                         "Error running Eclipse!");
        EXPECT_EQ(Calls(), 11);
    }
}

// With precalculated result files nothing runs and no file is edited,
// removed or renamed.
TEST_F(EclipseStep, PrecalculatedFiles)
{
    Options o = WithPhases(kThreePhases, true);
    o.precalculated = true;
    Model(MULTI_PHASE_FLOW, o);
    // The result files of two steps as the stand-in writes them.
    const std::string deck = Text("CASE.data"), restart_deck = Text("CASE_RESTART.data");
    dir_.Write("ecl/CASE.data", deck.substr(0, deck.find("TSTEP")) + "TSTEP\n1*0.5 /\n\n");
    ASSERT_EQ(RunProgram(kStandIn, {Ecl() + "CASE"}).exit_code, 0);
    fs::rename(Ecl() + "CASE.F0001", Ecl() + "TemporaryResults.F0001");
    dir_.Write("ecl/CASE_RESTART.data",
               "RESTART\n" + Ecl() + "TemporaryResults 1 /\n\nTSTEP\n1*0.5 /\n\n");
    ASSERT_EQ(RunProgram(kStandIn, {Ecl() + "CASE_RESTART"}).exit_code, 0);
    fs::rename(Ecl() + "TemporaryResults.F0001", Ecl() + "CASE.F0001");
    dir_.Write("ecl/CASE.data", deck);
    dir_.Write("ecl/CASE_RESTART.data", restart_deck);
    fs::remove(Ecl() + "calls.txt");
    auto listing = [this]()
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Ecl()))
            files[entry.path().filename().string()] = pmx_test::ReadFile(entry.path().string());
        files.erase("CASE.neighbours");  // the cache of the neighbours
        return files;
    };
    const std::map<std::string, std::string> before = listing();

    Step(1);
    EXPECT_DOUBLE_EQ(New("PRESSURE2", 1), Shared(104e5, 116e5));
    flow_->time_control->time_step_length = 0.25;
    const std::string out = Step(2);
    EXPECT_NE(out.find("Attention! If you run a simulation with precalculated Files you have no "
                       "interaction between Multiphase Flow and Reactions thus you might get "
                       "wrong Results for dissolved CO2 in liquid!\n"),
              std::string::npos);
    EXPECT_EQ(out.find("Write DIC"), std::string::npos);
    EXPECT_EQ(out.find("Delete old result files"), std::string::npos);
    EXPECT_DOUBLE_EQ(New("PRESSURE2", 1), Shared(105e5, 117e5));
    EXPECT_FALSE(fs::exists(Ecl() + "calls.txt"));
    EXPECT_EQ(listing(), before);

    // Without the result file of the step, the trials find nothing.
    PMX_EXPECT_FATAL(StepOrEnd(3),
                     "The Eclipse execution does not work after 11 trials!\n"
                     "Error running Eclipse!");
    EXPECT_FALSE(fs::exists(Ecl() + "calls.txt"));
    EXPECT_EQ(listing(), before);
}

// coupling_time is the start of the step: the earlier coupled steps summed
// as the time loop took them. Steps of half a day cut at 0.7 start at 0,
// 0.5, 0.7 and 1.2; the well injects 1000 from 0 and 500 from 0.8.
TEST_F(EclipseStep, TimeOfTheStepAndTheWellRates)
{
    Options o;
    o.wells = true;
    Model(MULTI_PHASE_FLOW, o);
    const struct
    {
        double length, start;
        const char* tstep;
        const char* rate;
    } steps[] = {{0.5, 0.0, "1*0.5 /", "1000"},
                 {0.2, 0.5, "1*0.2 /", "1000"},
                 {0.5, 0.7, "1*0.5 /", "1000"},
                 {0.5, 1.2, "1*0.5 /", "500"}};
    for (int k = 1; k <= 4; ++k)
    {
        SCOPED_TRACE(k);
        const auto& s = steps[k - 1];
        flow_->time_control->time_step_length = s.length;
        Step(k);
        EXPECT_DOUBLE_EQ(Coupling().coupling_time, s.start);
        const std::string copy =
            Text((k == 1 ? "CASE" : "CASE_RESTART") + std::string(".deck") + std::to_string(k));
        EXPECT_NE(copy.find(std::string("TSTEP\n") + s.tstep + "\n\n"), std::string::npos) << copy;
        EXPECT_NE(copy.find(std::string("WCONINJE\nINJ1   WATER   OPEN   RATE   ") + s.rate +
                            "    / \n\n/\n"),
                  std::string::npos)
            << copy;
    }
    EXPECT_EQ(Coupling().wells.size(), 1u);
}
}  // namespace
