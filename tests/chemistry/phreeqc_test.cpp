// The equilibrium chemistry coupling on tests/data/chemistry/phreeqc_line,
// with the stand-in of the chemistry program (tests/stand_ins/
// phreeqc_stand_in.cpp) first on PATH under the name "phreeqc". The
// exchanged files live in the working directory, so each test works in the
// folder of its model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chemistry/phreeqc_coupling.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "flow_model_support.h"
#include "kinetic_test_support.h"
#include "processes/process.h"

namespace
{
using pmx_test::FlowModel;
using pmx_test::ReadFile;

const char* kFixture = "chemistry/phreeqc_line";

std::string Sci(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12e", value);
    return text;
}

std::string FixtureFile(const std::string& name)
{
    return ReadFile(std::string(PMX_TEST_DATA) + "/" + kFixture + "/" + name);
}

// The values of one node in the input file.
struct NodeInput
{
    double Ca, Cl, pH, pe, calcite;
};

// The simulation of node N - 1 as the fixture's template gives it; node 0
// also writes the blocks that come once. Amounts below 1e-19 are written
// as 0.
std::string Simulation(int N, const NodeInput& v, double step)
{
    auto amount = [](double value) { return Sci(value < 1e-19 ? 0.0 : value); };
    std::string s = "SOLUTION " + std::to_string(N) + " #New Version \n#GRID " +
                    std::to_string(N) + "\n units mol/kgw\n temp 25\n";
    s += "Ca       " + amount(v.Ca) + "     # comp \nCl       " + amount(v.Cl) + "     # comp \n";
    s += "pH       " + Sci(v.pH) + " charge        # comp \npe       " + Sci(v.pe) +
         "       # comp \n#ende\n";
    s += "\nEQUILIBRIUM_PHASES   " + std::to_string(N) + "\nCalcite " + Sci(0.0) + "  " +
         amount(v.calcite) + "       # comp \n#ende\n";
    s += "-steps " + Sci(step) + " in 10 steps\n";
    if (N == 1)
        s += "\nSELECTED_OUTPUT\n-file my_sel.dat\n -reset false\n#ende\n"
             "\nPRINT\n -reset false\n#ende\n"
             "\nKNOBS\n -iterations 200\n#ende\n"
             "\nUSER_PUNCH\n-head  Ca Cl pH  H+  pe  Calcite\n"
             " 10 PUNCH  TOT(\"Ca\"), TOT(\"Cl\"),\n"
             " 20 PUNCH  -LA(\"H+\"),  MOL(\"H+\"),   -LA(\"e-\")\n"
             " 40 PUNCH  EQUI(\"Calcite\"),\n";
    return s + "END\n\n";
}

// The initial values of the fixture.
const NodeInput kInitial[3] = {
    {1e-3, 2e-3, 7, 4, 0.5}, {3e-3, 4e-3, 7, -2, 0.5}, {1e-25, 2e-3, 8, 4, 0.5}};

// What the stand-in answers to a node's input: species doubled, pH and pe
// plus one.
NodeInput Answer(const NodeInput& v)
{
    return {2 * (v.Ca < 1e-19 ? 0.0 : v.Ca), 2 * v.Cl, v.pH + 1, v.pe + 1, 2 * v.calcite};
}

class Phreeqc : public kinetic_test::KineticLists
{
protected:
    void SetUp() override
    {
        KineticLists::SetUp();
        std::filesystem::create_symlink(std::string(PMX_STAND_INS) + "/phreeqc_stand_in",
                                        bin_ / "phreeqc");
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        setenv("PATH", (bin_.path() + ":" + old_path_).c_str(), 1);
        old_directory_ = std::filesystem::current_path();
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_directory_);
        setenv("PATH", old_path_.c_str(), 1);
        phreeqc_couplings.clear();
        time_step_number = 0;
        time_step_size = 0.0;
        current_time = 0.0;
        KineticLists::TearDown();
    }
    // The fixture with files replaced, used as the working directory.
    void WithModel(const std::map<std::string, std::string>& files,
                   const std::function<void(const FlowModel&)>& use)
    {
        const FlowModel model = FlowModel::FromData(kFixture, files);
        path_ = model.Path();
        std::filesystem::current_path(path_);
        use(model);
        std::filesystem::current_path(old_directory_);
    }
    std::string File(const std::string& name) const { return ReadFile(path_ + "/" + name); }
    // The node values of the process of the species: new level (0) or old (-1).
    static std::vector<double> Values(const std::string& species, int level)
    {
        return pmx_test::NodeColumn(
            *FindProcessByTypeNameAndFirstVariable("MASS_TRANSPORT", species), species, 1 + level);
    }
    static std::vector<NodeInput> Nodes(int level)
    {
        std::vector<NodeInput> nodes;
        for (std::size_t j = 0; j < 3; ++j)
            nodes.push_back({Values("Ca", level)[j], Values("Cl", level)[j], Values("pH", level)[j],
                             Values("pe", level)[j], Values("Calcite", level)[j]});
        return nodes;
    }
    static void ExpectNodes(const std::vector<NodeInput>& got, const NodeInput* expected)
    {
        for (std::size_t j = 0; j < 3; ++j)
        {
            EXPECT_DOUBLE_EQ(got[j].Ca, expected[j].Ca) << "node " << j;
            EXPECT_DOUBLE_EQ(got[j].Cl, expected[j].Cl) << "node " << j;
            EXPECT_DOUBLE_EQ(got[j].pH, expected[j].pH) << "node " << j;
            EXPECT_DOUBLE_EQ(got[j].pe, expected[j].pe) << "node " << j;
            EXPECT_DOUBLE_EQ(got[j].calcite, expected[j].calcite) << "node " << j;
        }
    }

    pmx_test::TempDir bin_;
    std::string old_path_;
    std::filesystem::path old_directory_;
    std::string path_;
};

// The set-up exchange: the template's model, the input file of the three
// nodes, the results in the old level (the initial values).
TEST_F(Phreeqc, SetUpExchange)
{
    WithModel({}, [&](const FlowModel& model) {
    model.SetUpDriver([&](CSimulationDriver&, const std::string& output) {
        const CPhreeqcCoupling* c = FirstPhreeqcCoupling();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->pqc_names,
                  (std::vector<std::string>{"Ca", "Cl", "pH", "H+", "pe", "Calcite"}));
        EXPECT_EQ(c->number_master_species, 2);
        EXPECT_EQ(c->number_equilibrium_phases, 1);
        EXPECT_EQ(c->pqc_index[3], -1);  // no H+ process
        EXPECT_EQ(c->pqc_process[3], -1);
        EXPECT_EQ(c->pqc_process[0], 0);
        EXPECT_EQ(c->pqc_index[5], 1);  // the new level of Calcite's own process
        EXPECT_EQ(c->pH_charge, 1);
        EXPECT_EQ(c->fixed_temperature, 25.0);
        EXPECT_EQ(c->selected_output_file_name, "my_sel.dat");
        EXPECT_EQ(c->steps, 10);
        EXPECT_EQ(c->node_count, 3);
        EXPECT_EQ(c->node_flags, (std::vector<int>{1, 1, 1}));
        EXPECT_LT(c->gamma_Hplus, 0.0);

        EXPECT_EQ(File("phinp_1.dat"), Simulation(1, kInitial[0], 0.25) +
                                           Simulation(2, kInitial[1], 0.25) +
                                           Simulation(3, kInitial[2], 0.25));
        EXPECT_EQ(File("phinp.dat"), File("phinp_1.dat"));
        const NodeInput answers[3] = {Answer(kInitial[0]), Answer(kInitial[1]),
                                      Answer(kInitial[2])};
        ExpectNodes(Nodes(-1), answers);
        ExpectNodes(Nodes(0), kInitial);
        pmx_test::ExpectInOrder(
            output, {"   ExecuteReactionsPHREEQCNew:\n",
                     " Found in *.pqc file: 2 master species (excluding pH, H+ and pe), 1 "
                     "equilibrium phases,  0 ion exchangers and 0 gas species \n",
                     " CheckNoReactionNodes \n", " Calculated equilibrium geochemistry at 3 nodes.\n",
                     "NQR: no restart data\n"});
    });
    // The end of the run releases the coupling.
    EXPECT_EQ(FirstPhreeqcCoupling(), nullptr);
    });
}

// After every mass-transport step the new level goes in and the results
// come back into it; "-steps" carries the step just taken.
TEST_F(Phreeqc, ExchangeAfterEveryStep)
{
    WithModel({}, [&](const FlowModel& model) {
    model.RunDriver([&](CSimulationDriver&) {
        // Step 1 starts from the new level, which the set-up left at the
        // initial values; its results are those of step 2's input.
        EXPECT_EQ(File("phinp_2.dat"), Simulation(1, kInitial[0], 0.25) +
                                           Simulation(2, kInitial[1], 0.25) +
                                           Simulation(3, kInitial[2], 0.25));
        NodeInput after_one[3], after_two[3];
        for (int j = 0; j < 3; ++j)
        {
            after_one[j] = Answer(kInitial[j]);
            after_two[j] = Answer(after_one[j]);
        }
        EXPECT_EQ(File("phinp_3.dat"), Simulation(1, after_one[0], 0.75) +
                                           Simulation(2, after_one[1], 0.75) +
                                           Simulation(3, after_one[2], 0.75));
        ExpectNodes(Nodes(0), after_two);
        EXPECT_EQ(File("phreeqc_calls.txt"), "3\n");
    });
    });
}

// With an H+ process the pH written is -log10([H+] gamma), and gamma
// follows the results; a heat transport temperature in Kelvin is written in
// degrees Celsius.
TEST_F(Phreeqc, HydrogenIonsAndTemperature)
{
    std::string pqc = FixtureFile("m.pqc");
    pqc.replace(pqc.find(" temp 25\n"), 9, " temp 25 # temp\n");
    std::string pcs = FixtureFile("m.pcs");
    pcs.replace(pcs.find("#STOP"), 5, "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#PROCESS\n$PCS_TYPE\n"
                                      "HEAT_TRANSPORT\n#STOP");
    std::string mcp = FixtureFile("m.mcp");
    mcp.replace(mcp.find("#STOP"), 5,
                "#COMPONENT_PROPERTIES\n$NAME\nH+\n$MOBILE\n0\n$TRANSPORT_PHASE\n0\n$DIFFUSION\n"
                "1 0\n#STOP");
    std::string ic = FixtureFile("m.ic");
    ic.replace(ic.find("#STOP"), 5,
               "#INITIAL_CONDITION\n$PCS_TYPE\nMASS_TRANSPORT\n$PRIMARY_VARIABLE\nH+\n$GEO_TYPE\n"
               "DOMAIN\n$DIS_TYPE\nCONSTANT 1e-7\n#INITIAL_CONDITION\n$PCS_TYPE\nHEAT_TRANSPORT\n"
               "$PRIMARY_VARIABLE\nTEMPERATURE1\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 298.15\n"
               "#STOP");
    std::string tim = FixtureFile("m.tim");
    tim += "#TIME_STEPPING\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIME_START\n0\n$TIME_END\n1\n"
           "$TIME_STEPS\n1 0.25\n1 0.75\n#STOP\n";
    tim.erase(tim.find("#STOP\n"), 6);
    WithModel({{"m.pqc", pqc}, {"m.pcs", pcs}, {"m.mcp", mcp}, {"m.ic", ic}, {"m.tim", tim}},
              [&](const FlowModel& model) {
        model.SetUpDriver([&](CSimulationDriver&, const std::string& output) {
            CPhreeqcCoupling& c = *FirstPhreeqcCoupling();
            EXPECT_EQ(c.pqc_names[3], "H+");
            EXPECT_EQ(c.temperature_from_heat, 1);
            const std::string input = File("phinp_1.dat");
            EXPECT_NE(input.find("temp " + Sci(25.0) + "  # temp \n"), std::string::npos) << input;
            // [H+] = 1e-7 with gamma 1: pH 7 at every node (the pH process's
            // 8 at node 2 is not written).
            EXPECT_NE(input.find("SOLUTION 3 #New Version \n"), std::string::npos);
            EXPECT_EQ(input.find("pH       " + Sci(8.0)), std::string::npos) << input;
            EXPECT_NE(input.find("pH       " + Sci(7.0) + " charge "), std::string::npos);
            EXPECT_NE(input.find("-head  Ca Cl pH  H+  pe  Calcite\n"), std::string::npos);
            // The answer: pH 8, [H+] 1e-7, so gamma = 10^-8 / 1e-7.
            EXPECT_NEAR(c.gamma_Hplus, 0.1, 1e-12);
            EXPECT_DOUBLE_EQ(Values("H+", -1)[0], 1e-7);
            pmx_test::ExpectInOrder(output, {" pH found and H+ found, pH for PHREEQC input is "
                                             "calculated using gamma_H+ and [H+] 1\n"});
            // The next exchange writes -log10(1e-7 * 0.1) = 8.
            std::ostringstream next;
            c.WriteInputPhreeqc(0, next);
            EXPECT_NE(next.str().find("pH       " + Sci(8.0) + " charge "), std::string::npos)
                << next.str();
        });
    });
}

// $NO_REACTIONS nodes but node 0 are left out from step 2 on.
TEST_F(Phreeqc, NodesWithoutReactionsFromStepTwo)
{
    WithModel({{"m.krc", "#KINREACTIONDATA\n$NO_REACTIONS\nPOINT P0\nPOINT P2\n#STOP\n"}},
              [&](const FlowModel& model) {
        model.RunDriver([&](CSimulationDriver&) {
            EXPECT_NE(File("phinp_2.dat").find("SOLUTION 3 "), std::string::npos);
            const std::string step_two = File("phinp_3.dat");
            EXPECT_NE(step_two.find("SOLUTION 1 "), std::string::npos);
            EXPECT_NE(step_two.find("SOLUTION 2 "), std::string::npos);
            EXPECT_EQ(step_two.find("SOLUTION 3 "), std::string::npos);
            EXPECT_EQ(FirstPhreeqcCoupling()->node_flags, (std::vector<int>{1, 1, 0}));
            // Node 2 keeps what step 1 gave it.
            EXPECT_DOUBLE_EQ(Values("Cl", 0)[2], 2 * kInitial[2].Cl);
            EXPECT_DOUBLE_EQ(Values("Cl", 0)[1], 4 * kInitial[1].Cl);
        });
        // The count of each exchange: set-up, step 1, step 2.
        const ProgramResult r = model.RunProgram();
        EXPECT_EQ(r.exit_code, 0);
        pmx_test::ExpectInOrder(r.output, {" Calculated equilibrium geochemistry at 3 nodes.\n",
                                           "Time step: 1|",
                                           " Calculated equilibrium geochemistry at 3 nodes.\n",
                                           "Time step: 2|",
                                           " Calculated equilibrium geochemistry at 2 nodes.\n"});
    });
}

// A missing selected output leaves the node values as they were, also when
// the file of the exchange before is still there; the run goes on.
TEST_F(Phreeqc, MissingSelectedOutput)
{
    WithModel({}, [&](const FlowModel& model) {
    model.SetUpDriver([&](CSimulationDriver&, const std::string&) {
        ASSERT_TRUE(std::filesystem::exists("my_sel.dat"));
        std::ofstream("stand_in.txt") << "no_output\n";
        time_step_number = 1;
        time_step_size = 0.25;
        testing::internal::CaptureStdout();
        FirstPhreeqcCoupling()->ExecuteReactionsPHREEQCNew();
        const std::string out = testing::internal::GetCapturedStdout();
        pmx_test::ExpectInOrder(out, {"The selected output file doesn't exist!!!\n",
                                      " Error in call to PHREEQC !!!\n",
                                      " Calculated equilibrium geochemistry at 3 nodes.\n"});
        ExpectNodes(Nodes(0), kInitial);
    });
    });
}

// Failures that end the run, each with its message and exit code 1.
TEST_F(Phreeqc, FailuresEndTheRun)
{
    std::string phase_template = FixtureFile("m.pqc");
    phase_template.replace(phase_template.find("Calcite 0.0"), 7, "Dolomite");
    std::string species_template = FixtureFile("m.pqc");
    species_template.replace(species_template.find("Cl 1.0"), 2, "Na");
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> messages;  // in this order on standard output
    };
    const Case cases[] = {
        {"the program fails",
         {{"stand_in.txt", "exit 2\n"}},
         {"Warnung: Phreeqc doesn't run properly!!! \n"}},
        {"a result row one number short",
         {{"stand_in.txt", "short_row 2\n"}},
         {"Error in ReadSelectedOutput: my_sel.dat:23: node 1: a row of 5 numbers, 6 expected\n"}},
        {"a result row one number long",
         {{"stand_in.txt", "long_row 3\n"}},
         {"Error in ReadSelectedOutput: my_sel.dat:34: node 2: a row of 7 numbers, 6 expected\n"}},
        {"a SOLUTION species without its process",
         {{"m.pqc", species_template}},
         {" PHREEQC SOLUTION SPECIES not in Harnix components - Stopping\n"}},
        {"an equilibrium phase without its process",
         {{"m.pqc", phase_template}},
         {" PHREEQC EQUILIBRIUM_PHASES SPECIES not in Harnix components - Stopping\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WithModel(c.files, [&](const FlowModel& model) {
            const ProgramResult r = model.RunProgram();
            EXPECT_EQ(r.exit_code, 1);
            pmx_test::ExpectInOrder(r.output, c.messages);
        });
    }
    // Not found on PATH: the runner says so, and the run fails.
    setenv("PATH", "/nonexistent", 1);
    WithModel({}, [](const FlowModel& model) {
        const ProgramResult r = model.RunProgram();
        EXPECT_EQ(r.exit_code, 1);
        pmx_test::ExpectInOrder(r.output, {"Warnung: Phreeqc doesn't run properly!!! \n"});
        EXPECT_NE(r.errors.find("Error: cannot run phreeqc: not found in the directories of PATH\n"),
                  std::string::npos)
            << r.errors;
    });
}
// The exchanger and gas blocks: the values of the node, the gas state from
// the head of the flow (P = (h - z) rho g, V = (T + 273.15) n R / P), the
// columns of their results and the gas values read back.
TEST_F(Phreeqc, ExchangerAndGasBlocks)
{
    const std::string pqc = "SOLUTION 1\n temp 25\nCa 1.0 # comp\npH 7 # comp\npe 4 # comp\n#ende\n"
                            "EXCHANGE 1\nX 0.1 # comp\n#ende\n"
                            "GAS_PHASE 1\n -fixed_pressure\n -pressure 1.0\n -volume 1.0\n"
                            " -temperature 25\nCO2g 0.1 # comp\n#ende\n"
                            "SELECTED_OUTPUT\n#ende\nUSER_PUNCH\n#ende\n#STOP\n";
    std::string pcs = "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n";
    std::string mcp, ic = "#INITIAL_CONDITION\n$PCS_TYPE\nGROUNDWATER_FLOW\n$PRIMARY_VARIABLE\n"
                          "HEAD\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 20\n";
    const std::pair<const char*, double> species[] = {
        {"Ca", 1e-3}, {"pH", 7}, {"pe", 4}, {"X", 0.02}, {"CO2g", 0.05}};
    for (const auto& [name, value] : species)
    {
        pcs += "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n";
        mcp += "#COMPONENT_PROPERTIES\n$NAME\n" + std::string(name) +
               "\n$MOBILE\n0\n$TRANSPORT_PHASE\n0\n$DIFFUSION\n1 0\n";
        ic += "#INITIAL_CONDITION\n$PCS_TYPE\nMASS_TRANSPORT\n$PRIMARY_VARIABLE\n" +
              std::string(name) + "\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT " + Sci(value) + "\n";
    }
    std::string tim = FixtureFile("m.tim");
    tim.replace(tim.find("#STOP"), 5,
                "#TIME_STEPPING\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIME_START\n0\n$TIME_END\n1\n"
                "$TIME_STEPS\n1 0.25\n1 0.75\n#STOP");
    const std::map<std::string, std::string> files = {
        {"m.pqc", pqc},
        {"m.pcs", pcs + "#STOP\n"},
        {"m.mcp", mcp + "#STOP\n"},
        {"m.ic", ic + "#STOP\n"},
        {"m.tim", tim},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n#STOP\n"}};
    WithModel(files, [&](const FlowModel& model) {
        model.SetUpDriver([&](CSimulationDriver&, const std::string& output) {
            const CPhreeqcCoupling& c = *FirstPhreeqcCoupling();
            EXPECT_EQ(c.pqc_names,
                      (std::vector<std::string>{"Ca", "pH", "H+", "pe", "X", "CO2g"}));
            EXPECT_EQ(c.number_exchangers, 1);
            EXPECT_EQ(c.number_gas_species, 1);
            const double P = 20.0 * 1000.0 * 9.81;
            const double V = (25.0 + 273.15) * 0.05 * 8.314472 / P;
            const std::string input = File("phinp_1.dat");
            const std::string node_1 = input.substr(input.find("SOLUTION 2 "));
            pmx_test::ExpectInOrder(
                node_1, {"\nEXCHANGE   2\nX       " + Sci(0.02) + "       # comp \n#ende\n",
                         "\nGAS_PHASE   2\n -fixed_pressure\n        -pressure       " +
                             Sci(P / 101325.0) + "\n        -volume       " + Sci(V * 1000.0) +
                             "\n        -temperature       " + Sci(25.0) + "\n        CO2g       " +
                             Sci(P / 101325.0) + "       # comp \n#ende\n"});
            pmx_test::ExpectInOrder(input, {"-head  Ca pH  H+  pe  X CO2g\n",
                                            " 10 PUNCH  TOT(\"Ca\"),\n",
                                            " 60 PUNCH  MOL(\"X\"),\n",
                                            " 70 PUNCH  GAS(\"CO2g\"),\n"});
            // The stand-in doubles the partial pressure of the gas (as
            // written, to 13 digits).
            const double gas = std::strtod(Sci(P / 101325.0).c_str(), nullptr) * 2.0;
            EXPECT_DOUBLE_EQ(Values("CO2g", -1)[1], gas);
            EXPECT_DOUBLE_EQ(Values("X", -1)[2], 0.04);
            // Nodes 0 and 1 report their gas.
            const std::string read = " Read gas phase for CO2g " + DoubleText(gas) + "\n";
            const std::size_t first = output.find(read);
            ASSERT_NE(first, std::string::npos) << output;
            const std::size_t second = output.find(read, first + 1);
            ASSERT_NE(second, std::string::npos) << output;
            EXPECT_EQ(output.find(" Read gas phase", second + 1), std::string::npos);
        });
    });
    // A head below a node gives no gas pressure.
    std::map<std::string, std::string> low = files;
    low["m.ic"].replace(low["m.ic"].find("CONSTANT 20"), 11, "CONSTANT -1");
    WithModel(low, [](const FlowModel& model) {
        // The program runs in the model folder on the base path "m".
        const ProgramResult r = model.RunProgram();
        EXPECT_EQ(r.exit_code, 1);
        pmx_test::ExpectInOrder(r.output, {"Error in WriteInputPhreeqc: m.pqc:10: GAS_PHASE: the "
                                           "gas pressure at node 0 is -9810 Pa; it must be "
                                           "positive\n"});
    });
}
}  // namespace
