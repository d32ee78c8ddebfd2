// The ECLIPSE deck: the names derived from the model path, the lines the
// coupling writes, the deck kind and its result keywords, the CO2 surface
// density and the wells, and the clean-up of the result files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "control/base/messages.h"
#include "coupling/coupling_test_support.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_deck_names.h"
#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

// These helpers are checked as pure string functions, so the paths need not exist. The number
// passed along is the step: step 1 runs the deck of the model itself, while steps 2 and 5 get the
// root with "_RESTART" appended.
TEST(EclipseDeckNames, FromTheModelPath)
{
    const std::string model = "C:\\sim\\eclipse\\CASE.DATA";
    EXPECT_EQ(EclipseDeckRoot(model, 1), "C:\\sim\\eclipse\\CASE");
    // The deck file comes back with a lower-case ".data" even though the model path ended in
    // ".DATA", because the extension is cut from the root and then added anew.
    EXPECT_EQ(EclipseDeckFile(EclipseDeckRoot(model, 1)), "C:\\sim\\eclipse\\CASE.data");
    EXPECT_EQ(EclipseDeckRoot(model, 5), "C:\\sim\\eclipse\\CASE_RESTART");
    EXPECT_EQ(EclipseDeckFile(EclipseDeckRoot(model, 5)), "C:\\sim\\eclipse\\CASE_RESTART.data");
    // The step number is padded with zeros to four digits, so 1 becomes "F0001"; a longer number
    // such as 12345 further down keeps its digits instead of being cut.
    EXPECT_EQ(EclipseResultFile(EclipseDeckRoot(model, 1), 1), "C:\\sim\\eclipse\\CASE.F0001");
    EXPECT_EQ(EclipseResultFile(EclipseDeckRoot(model, 5), 5),
              "C:\\sim\\eclipse\\CASE_RESTART.F0005");
    const std::string folder = EclipseFolder(model, true);
    EXPECT_EQ(folder, "C:\\sim\\eclipse\\");
    // A restart continues from the report of the step before it, so step 5 names report 4. With an
    // empty folder the line starts directly with the file name.
    EXPECT_EQ(EclipseRestartLine(folder, 5), "C:\\sim\\eclipse\\TemporaryResults 4 /");

    // Only ".data" and ".DATA" are cut; the folder ends at the separator of
    // the path convention.
    EXPECT_EQ(EclipseDeckRoot("ecl/CASE.Data", 1), "ecl/CASE.Data");
    EXPECT_EQ(EclipseDeckRoot("ecl/CASE.data", 2), "ecl/CASE_RESTART");
    EXPECT_EQ(EclipseDeckRoot("CASE", 1), "CASE");
    EXPECT_EQ(EclipseFolder("/m/ecl/CASE.data", false), "/m/ecl/");
    // The flag false selects "/" as the separator. A path with only backslashes then has no
    // separator to end a folder at, and the result is empty, just as for a bare file name.
    EXPECT_EQ(EclipseFolder("C:\\sim\\CASE.DATA", false), "");
    EXPECT_EQ(EclipseFolder("CASE.data", false), "");
    EXPECT_EQ(EclipseRestartLine("", 5), "TemporaryResults 4 /");
    EXPECT_EQ(EclipseResultFile("CASE", 12345), "CASE.F12345");
}

// Lengths are first turned into days and then printed with up to twelve significant digits: 43200
// s / 86400 = 0.5 and 720 min / 1440 = 0.5, while 1/3 becomes 0.333333333333. Trailing zeros do
// not appear, so 10 days is "1*10 /".
TEST(EclipseDeckNames, TimeStepLine)
{
    struct Case
    {
        double length;
        const char* unit;
        const char* line;
    } cases[] = {
        {43200, "SECOND", "1*0.5 /"},
        {10, "DAY", "1*10 /"},
        {1.0 / 3.0, "DAY", "1*0.333333333333 /"},
        {720, "MINUTE", "1*0.5 /"},
        {0.2, "DAY", "1*0.2 /"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EclipseTimeStepLine(StepLengthInDays(c.length, c.unit)), c.line) << c.unit;
    PMX_EXPECT_FATAL(StepLengthInDays(1, "HOUR"), "This time unit was not considered yet");
}

// Each test gets its own temporary folder and its own coupling object. Within one test the state
// of e_ carries over from call to call, so the order of the calls matters.
class EclipseDeck : public coupling_test::CouplingTest
{
protected:
    // Writes to the same name on every call, so a new deck replaces the previous one and a path
    // obtained earlier in the test then leads to the new text.
    std::string Deck(const std::string& text) { return dir_.Write("CASE.data", text); }
    void Detect(const std::string& text)
    {
        // Cleared first so that the phases of the previous case cannot take part in the comparison
        // for the next deck.
        e_.phase_names.clear();
        e_.DetectDeck(Deck(text));
    }

    pmx_test::TempDir dir_;
    EclipseCoupling e_;
};

// The phase names come out in the fixed order WATER, OIL, GAS whatever the order in the deck, as
// the GAS, WATER, OIL case shows. A CNAMES section makes the deck an E300 one: the phases are then
// WATER and GAS even though OIL follows, and the component NACL is stored as "NaCl".
TEST_F(EclipseDeck, KindAndResultKeywords)
{
    using V = std::vector<std::string>;
    struct Case
    {
        const char* phases;
        bool e100;
        V phase_names;
        V keywords;
    } cases[] = {
        {"RUNSPEC\nWATER\n",
         true,
         {"WATER"},
         {"PRESSURE", "ACAQNUM", "FLOWATI+", "FLOWATJ+", "FLOWATK+", "PWAT", "WAT_DEN"}},
        {"OIL\n\nWATER  -- both\n",
         true,
         {"WATER", "OIL"},
         {"PRESSURE", "ACAQNUM", "FLOWATI+", "FLOWATJ+", "FLOWATK+", "PWAT", "WAT_DEN", "SWAT",
          "FLOOILI+", "FLOOILJ+", "FLOOILK+", "POIL", "OIL_DEN", "SOIL", "PCOW"}},
        {"GAS\nWATER\nOIL\n",
         true,
         {"WATER", "OIL", "GAS"},
         {"PRESSURE", "ACAQNUM", "FLOWATI+", "FLOWATJ+", "FLOWATK+", "PWAT",
          "WAT_DEN",  "SWAT",    "FLOOILI+", "FLOOILJ+", "FLOOILK+", "POIL",
          "OIL_DEN",  "SOIL",    "FLOGASI+", "FLOGASJ+", "FLOGASK+", "PGAS",
          "GAS_DEN",  "SGAS",    "PCOW",     "PCOG",     "RS"}},
        {"WATER\nGAS\nCNAMES\n 'H2O'\n 'CO2'\n 'NACL' /\nOIL\n",
         false,
         {"WATER", "GAS"},
         {"PRESSURE", "PWAT",     "PGAS",     "SWAT",     "SGAS",     "RS",       "RPORV",
          "DENW",     "DENG",     "XFW1",     "XFW2",     "XFW3",     "MLSC1",    "MLSC2",
          "MLSC3",    "FLOWATI+", "FLOWATJ+", "FLOWATK+", "FLOGASI+", "FLOGASJ+", "FLOGASK+"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.phases);
        Detect(c.phases + std::string("\nDENSITY\n800 1000 2.0 /\n"));
        EXPECT_EQ(e_.is_e100, c.e100);
        EXPECT_EQ(e_.phase_names, c.phase_names);
        // Compared as a sequence, so the order of the keywords counts as well as their presence.
        // SWAT appears once a second phase is there; a deck of water alone does without it.
        EXPECT_EQ(e_.variable_names, c.keywords);
        EXPECT_EQ(e_.variable_count, static_cast<int>(c.keywords.size()));
        EXPECT_EQ(e_.component_names, c.e100 ? V{} : (V{"H2O", "CO2", "NaCl"}));
        // Detect clears the phase names but not the components, so they are emptied here before
        // the next deck is read.
        e_.component_names.clear();
    }
}

// The E300 rows fail on the order of the components and on a missing NaCl. The E100 rows fail on
// water with gas but no oil, and on a deck without water.
TEST_F(EclipseDeck, KindsThatAreRefused)
{
    struct Case
    {
        const char* deck;
        const char* message;
    } cases[] = {
        {"CNAMES\nH2O\nNACL\nCO2\n",
         "The PMX-ECL code can currently only consider the components H2O, CO2 and NaCl in "
         "this order in E300!"},
        {"WATER\nCNAMES\nH2O\nCO2\n",
         "The PMX-ECL code can currently only consider the components H2O, CO2 and NaCl in "
         "this order in E300!"},
        {"WATER\nGAS\n",
         "Currently only Oil-Water or Oil-Gas is available because there is no output option in "
         "Eclipse E100 for the capillary pressure!"},
        {"OIL\nGAS\n", "The program is canceled because no water phase is defined in ECLIPSE!"},
    };
    for (const Case& c : cases)
    {
        const std::string path = Deck(c.deck);
        PMX_EXPECT_FATAL(e_.DetectDeck(path), c.message);
    }
    // A deck that cannot be opened ends the run too, rather than counting as a deck without
    // phases.
    PMX_EXPECT_FATAL(e_.DetectDeck(dir_ / "none.data"), "The program is canceled");
}

// LIQUID_FLOW takes a deck of one phase, MULTI_PHASE_FLOW one of two or
// three.
TEST_F(EclipseDeck, PhasesMustFitTheProcess)
{
    CNQProcess& p = AddSteppedProcess(1);
    p.simulator_model_path = "ecl/CASE.data";
    e_.phase_names = {"WATER"};
    // An accepted combination has no return value to compare: the check passes by coming back
    // without a fatal error.
    e_.CheckPhasesOfProcess(p);
    e_.phase_names = {"WATER", "OIL"};
    PMX_EXPECT_FATAL(e_.CheckPhasesOfProcess(p),
                     "Error in RunEclipse: the ECLIPSE deck ecl/CASE.data has the phases WATER, "
                     "OIL; LIQUID_FLOW takes one phase");
    // The two phases just refused for LIQUID_FLOW are left in place, so the change of the process
    // type alone makes them acceptable.
    p.SetPcsType(MULTI_PHASE_FLOW);
    e_.CheckPhasesOfProcess(p);
    e_.phase_names = {"WATER", "OIL", "GAS"};
    e_.CheckPhasesOfProcess(p);
    e_.phase_names = {"WATER"};
    PMX_EXPECT_FATAL(e_.CheckPhasesOfProcess(p),
                     "Error in RunEclipse: the ECLIPSE deck ecl/CASE.data has the phases WATER; "
                     "MULTI_PHASE_FLOW takes two or three phases");
    // One phase is still set, which LIQUID_FLOW would take, so this refusal comes from the process
    // type and not from the phase count.
    p.SetPcsType(GROUNDWATER_FLOW);
    PMX_EXPECT_FATAL(e_.CheckPhasesOfProcess(p),
                     "Error in RunEclipse: ECLIPSE takes the steps of LIQUID_FLOW and "
                     "MULTI_PHASE_FLOW only, not of GROUNDWATER_FLOW");
}

// The gas density is the third value of the DENSITY record. The rows put the accepted range from 0
// up to the first value, 800, with both ends included; blank lines, comment lines and a "/"
// attached to the number do not disturb the reading.
TEST_F(EclipseDeck, SurfaceDensityOfCO2)
{
    struct Case
    {
        const char* record;
        bool accepted;
        double density;
    } cases[] = {
        {"\n-- gas last\n800 1000 2.0 /\n", true, 2.0},
        {"800 1000 800 /\n", true, 800.0},
        {"800 1000 0/\n", true, 0.0},
        {"800 1000 900 /\n", false, 900.0},
        {"800 1000 -1 /\n", false, -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        const std::string path = Deck(std::string("WATER\nDENSITY\n") + c.record + "\nTSTEP\n");
        testing::internal::CaptureStdout();
        EXPECT_EQ(e_.ReadSurfaceDensityCO2(path), c.accepted);
        const std::string out = testing::internal::GetCapturedStdout();
        // A refused value is stored all the same: after the record with 900 the function returns
        // false and prints the message, yet the member holds 900. A caller therefore has to look
        // at the return value.
        EXPECT_EQ(e_.co2_surface_density, c.density);
        EXPECT_EQ(out, c.accepted ? ""
                                  : "The surface density of CO2 seems not to be correct: " +
                                        DoubleText(c.density) + "\n");
    }

    // Unlike a density out of range, a record that cannot be read is fatal. The number after the
    // path is the line in the deck: 2 for a faulty record, but 1, the line of the keyword, when no
    // record follows.
    const struct
    {
        const char* deck;
        const char* message;
    } failures[] = {
        {"DENSITY\n800 1000 /\n", ":2: DENSITY: the record holds fewer than three values"},
        {"DENSITY\n800 1000 x2 /\n", ":2: DENSITY: the gas density \"x2\" is not a number"},
        {"DENSITY\n\n/\n", ":1: DENSITY: the keyword has no record"},
    };
    for (const auto& f : failures)
    {
        const std::string path = Deck(f.deck);
        PMX_EXPECT_FATAL(e_.ReadSurfaceDensityCO2(path),
                         "Error in ReadSurfaceDensityCO2: " + path + f.message);
    }
    PMX_EXPECT_FATAL(
        e_.ReadSurfaceDensityCO2(dir_ / "none.data"),
        "The file: " + (dir_ / "none.data") + "could not been read! The program is canceled");
}

// At the first step the deck's WCONINJE records give the wells, in the
// order of the well file, their injector type, status and control mode.
TEST_F(EclipseDeck, InjectionSettingsOfTheWells)
{
    // The wells are entered by hand in place of a well file. Their order matters, since the
    // records of the deck are matched to it.
    for (const char* name : {"INJ1", "INJ2"})
    {
        e_.wells.push_back(std::make_unique<EclipseWell>());
        e_.wells.back()->name = name;
    }
    const std::string deck =
        "DENSITY\n800 1000 2.0 /\n\nWCONINJE\nINJ1 WATER OPEN RATE 999 /\n'INJ2' GAS SHUT "
        "RESV 5 /\n\n/\n";
    const std::string path = Deck(deck);
    e_.ReadSurfaceDensityCO2(path);  // wells_read is not set
    EXPECT_EQ(e_.wells[0]->injector_type, "");
    // Both conditions are needed, wells_read set and a coupling time of 0. The same deck is read
    // three times, and the wells stay untouched until the third call, where both hold.
    e_.wells_read = true;
    e_.coupling_time = 1.0;  // not the first step
    e_.ReadSurfaceDensityCO2(path);
    EXPECT_EQ(e_.wells[0]->injector_type, "");
    e_.coupling_time = 0.0;
    e_.ReadSurfaceDensityCO2(path);
    EXPECT_EQ(e_.wells[0]->injector_type, "WATER");
    EXPECT_EQ(e_.wells[0]->status, "OPEN");
    EXPECT_EQ(e_.wells[0]->control_mode, "RATE");
    EXPECT_EQ(e_.wells[1]->injector_type, "GAS");
    EXPECT_EQ(e_.wells[1]->status, "SHUT");
    EXPECT_EQ(e_.wells[1]->control_mode, "RESV");

    // The path still leads to this new text, and wells_read and the time 0 remain from above;
    // without them the WCONINJE check would not be reached.
    Deck("WCONINJE\nINJ1 WATER OPEN RATE 999 /\n\n/\n");
    PMX_EXPECT_FATAL(e_.ReadSurfaceDensityCO2(path),
                     "Error in ReadSurfaceDensityCO2: " + path +
                         ":1: WCONINJE: the section holds 1 records for the 2 wells of the well "
                         "file");
    Deck("WCONINJE\nINJ1 WATER OPEN RATE 999 /\nINJ2 GAS\n\n/\n");
    PMX_EXPECT_FATAL(e_.ReadSurfaceDensityCO2(path),
                     "Error in ReadSurfaceDensityCO2: " + path +
                         ":3: WCONINJE: the record of the well INJ2 has no injector type, status "
                         "and control mode");
}

// A well's rate is that of its latest entry at or before the start of the
// step.
TEST_F(EclipseDeck, RatesInForceAtTheStep)
{
    auto well = std::make_unique<EclipseWell>();
    well->name = "INJ1";
    // The times are deliberately out of order: the latest entry is found by its time, not by its
    // place in the list. At 5.0 the entry of 0.8 applies, giving 500, although the entry of 10.0
    // stands before it.
    well->times = {0.0, 10.0, 0.8};
    well->rates = {"1000", "250", "500"};
    e_.wells.push_back(std::move(well));
    // A time just short of an entry counts as having reached it: 0.8 * (1 - 1e-10) already gives
    // 500, so rounding in the summed step lengths does not delay a change of rate by a whole step.
    const struct
    {
        double time;
        const char* rate;
    } cases[] = {{0.0, "1000"}, {0.7, "1000"}, {0.8 * (1 - 1e-10), "500"},
                 {5.0, "500"},  {10.0, "250"}, {1e6, "250"}};
    for (const auto& c : cases)
    {
        e_.coupling_time = c.time;
        e_.SetInjectionRates();
        // The list is rebuilt on every call with one rate per well; if calls appended to it, the
        // second case would already find two entries.
        EXPECT_EQ(e_.injection_rates, std::vector<std::string>{c.rate}) << c.time;
    }
    // Steps of 5 days with 1000 from 0 and 500 from 10: 1000 at the steps
    // starting at 0 and 5, 500 from 10 on.
    e_.wells[0]->times = {0.0, 10.0};
    e_.wells[0]->rates = {"1000", "500"};
    for (const auto& c :
         {std::make_pair(0.0, "1000"), std::make_pair(5.0, "1000"), std::make_pair(10.0, "500")})
    {
        e_.coupling_time = c.first;
        e_.SetInjectionRates();
        EXPECT_EQ(e_.injection_rates, std::vector<std::string>{c.second}) << c.first;
    }
    // The first entry now starts at 1.0, after the step at 0.5. There is no earlier rate to fall
    // back on, and the run ends instead of injecting nothing.
    e_.wells[0]->times = {1.0, 2.0};
    e_.coupling_time = 0.5;
    PMX_EXPECT_FATAL(e_.SetInjectionRates(),
                     "Error in ExecuteEclipse: the well INJ1 has no injection rate at the time "
                     "0.5");
}

// Results of the finished run become the TemporaryResults files, older files with that prefix go,
// and the listed outputs of CASE are deleted. Matching is exact in root and case:
// CASE_RESTART.F0002, notes.PRT and CASE.prt stay, as do the decks and the neighbour file.
TEST_F(EclipseDeck, CleanUpOfTheResultFiles)
{
    const std::string folder = dir_.path() + "/";
    // Each file holds its own name as its text, so that a renamed file can later be traced to the
    // one it came from.
    for (const char* name : {"CASE.F0001", "CASE.FGRID", "CASE.FSAVE", "CASE.A0001", "CASE.PRT",
                             "CASE.RSM", "CASE.MSG", "CASE.DBG", "CASE.data", "CASE.neighbours",
                             "CASE_RESTART.data", "CASE_RESTART.F0002", "CASE.prt", "CASE.user",
                             "notes.PRT", "TemporaryResults.F0000", "TemporaryResultsOld.txt"})
        dir_.Write(name, name);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(e_.CleanUpResultFiles(folder, folder + "CASE"));
    testing::internal::GetCapturedStdout();
    // A directory is listed in no specified order; the set sorts the names for the comparison.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left,
              (std::set<std::string>{"TemporaryResults.F0001", "TemporaryResults.FGRID",
                                     "CASE.data", "CASE.neighbours", "CASE_RESTART.data",
                                     "CASE_RESTART.F0002", "CASE.prt", "CASE.user", "notes.PRT"}));
    // The text proves that this is the former CASE.F0001 and not the old TemporaryResults.F0000
    // under a new number.
    EXPECT_EQ(pmx_test::ReadFile(dir_ / "TemporaryResults.F0001"), "CASE.F0001");

    // Nothing to remove or rename is no failure; one that fails ends the run
    // naming the file.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(e_.CleanUpResultFiles(folder, folder + "OTHER"));
    testing::internal::GetCapturedStdout();
    // A directory that is not empty cannot be deleted like a file, which provokes the failure. It
    // can be created under this name because the first clean-up removed the file CASE.MSG.
    fs::create_directories(dir_ / "CASE.MSG/keep");
    PMX_EXPECT_FATAL(e_.CleanUpResultFiles(folder, folder + "CASE"),
                     "Could not delete result files! (" + folder + "CASE.MSG)");
}
}  // namespace
