// The process's data files on the three-node liquid line of
// tests/data/flow_steps/liquid_line (pressure 1 at node 0, 0 at node 2;
// every step solves the profile 1, 0.5, 0): restart values written and read
// back, the source-term records read into the right-hand side, the listing
// of the condition nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "conditions/boundary_condition_group.h"
#include "conditions/nodal_source_value.h"
#include "conditions/source_term.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "control/base/step_state.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "test_support.h"

namespace
{
using pmx_test::ReadFile;
using pmx_test::TempDir;

const std::string kProcess = "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n";
// One step of 0.5: the file written after step 1 is the last one.
const std::string kOneStep =
    "#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_START\n0\n$TIME_END\n0.5\n$TIME_STEPS\n1 0.5\n"
    "#STOP\n";

class LiquidLine
{
public:
    explicit LiquidLine(const std::map<std::string, std::string>& files)
    {
        const std::string from = std::string(PMX_TEST_DATA) + "/flow_steps/liquid_line";
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.path().extension() != ".md")
                std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename().string());
        for (const auto& [file, text] : files)
            dir_.Write(file, text);
    }
    ~LiquidLine()
    {
        model_base_name.clear();
        model_directory.clear();
    }

    ProgramResult RunProgram() const { return pmx_test::RunPmxProgram({"m"}, "", dir_.path()); }

    // Sets the model up with the driver in the test (without stepping);
    // the check sees the first process before the driver is destroyed.
    // Answers what the set-up printed.
    std::string SetUp(const std::function<void(CNQProcess&)>& check) const
    {
        testing::internal::CaptureStdout();
        std::string out;
        {
            const std::unique_ptr<CSimulationDriver> driver = MakeDriver();
            out = testing::internal::GetCapturedStdout();
            EXPECT_TRUE(driver->set_up_complete) << out;
            if (driver->set_up_complete && !process_list.empty())
                check(*process_list.front());
            testing::internal::CaptureStdout();
        }
        testing::internal::GetCapturedStdout();
        return out;
    }
    // The set-up alone, printing freely (for the runs that end it).
    std::unique_ptr<CSimulationDriver> MakeDriver() const
    {
        model_base_name = Base();
        model_directory = dir_.path() + "/";
        const std::string base = model_base_name;
        return std::make_unique<CSimulationDriver>(&base);
    }

    std::string Base() const { return dir_ / "m"; }
    std::string File(const std::string& name) const { return ReadFile(dir_ / name); }
    void Write(const std::string& name, const std::string& text) const { dir_.Write(name, text); }

private:
    TempDir dir_;
};

const std::string kRestartFile = "m_LIQUID_FLOW_PRESSURE1_primary_value.asc";

// $RELOAD 2: both levels come from the file and no initial condition is
// assigned.
TEST(ProcessDataFiles, RestartValuesReadAtCreation)
{
    const LiquidLine model({{"m.pcs", kProcess + "$RELOAD\n2\n#STOP\n"},
                            {kRestartFile, "1 2\n3 4\n5 6\n"}});
    const std::string out = model.SetUp([](CNQProcess& p) {
        const int old_column = p.GetNodeValueIndex("PRESSURE1");
        for (long node = 0; node < 3; ++node)
        {
            EXPECT_EQ(p.FetchNodeValue(node, old_column), 2.0 * node + 1.0);
            EXPECT_EQ(p.FetchNodeValue(node, old_column + 1), 2.0 * node + 2.0);
        }
    });
    EXPECT_NE(out.find("Reloading the primary variables... \n"
                       "RELOAD is set to be 2. So, bypassing IC's\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("->Assign IC"), std::string::npos) << out;
}

// $RELOAD 3 1: read at creation, written after step 1 before the new level
// becomes the old one.
TEST(ProcessDataFiles, RestartValuesWrittenAfterAcceptedStep)
{
    const LiquidLine model({{"m.pcs", kProcess + "$RELOAD\n3 1\n#STOP\n"},
                            {"m.tim", kOneStep},
                            {kRestartFile, "1 2\n3 4\n5 6\n"}});
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("This step is accepted.\nWrite solutions for timestep 1 into file "
                            "m_LIQUID_FLOW_PRESSURE1_primary_value.asc\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(model.File(kRestartFile),
              "1.000000000000000e+00  1.000000000000000e+00  \n"
              "3.000000000000000e+00  5.000000000000000e-01  \n"
              "5.000000000000000e+00  0.000000000000000e+00  \n");
}

// $RELOAD 1 2 over four steps writes after steps 2 and 4 only; a second run
// with $RELOAD 2 starts from what the first one left.
TEST(ProcessDataFiles, RestartIntervalAndRoundTrip)
{
    const std::string tim =
        "#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_START\n0\n$TIME_END\n2\n$TIME_STEPS\n4 "
        "0.5\n#STOP\n";
    const LiquidLine model({{"m.pcs", kProcess + "$RELOAD\n1 2\n#STOP\n"}, {"m.tim", tim}});
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    for (int step = 1; step <= 4; ++step)
        EXPECT_EQ(r.output.find("Write solutions for timestep " + std::to_string(step) + " ") !=
                      std::string::npos,
                  step % 2 == 0)
            << step << "\n"
            << r.output;

    model.Write("m.pcs", kProcess + "$RELOAD\n2\n#STOP\n");
    model.SetUp([](CNQProcess& p) {
        const int old_column = p.GetNodeValueIndex("PRESSURE1");
        const double profile[] = {1.0, 0.5, 0.0};
        // Fifteen digits after the point are written: the solution's own
        // rounding is all that remains.
        for (long node = 0; node < 3; ++node)
            for (int level = 0; level < 2; ++level)
                EXPECT_NEAR(p.FetchNodeValue(node, old_column + level), profile[node], 1e-12);
    });
}

// Short, long and malformed restart files, and a missing one, end the run
// with the file's name.
TEST(ProcessDataFilesDeathTest, BadRestartFiles)
{
    const LiquidLine model({{"m.pcs", kProcess + "$RELOAD\n2\n#STOP\n"}});
    const std::string name = model.Base() + "_LIQUID_FLOW_PRESSURE1_primary_value.asc";
    PMX_EXPECT_FATAL(model.MakeDriver(), "Failure to open file: " + name + "\n");
    const struct
    {
        const char* text;
        std::string message;
    } cases[] = {
        {"1 2\n3 4\n5\n", " holds 2 values for each of the 3 corner nodes of LIQUID_FLOW; value 2 "
                          "of node 2 is missing or malformed"},
        {"1 2\n3 x\n5 6\n", " holds 2 values for each of the 3 corner nodes of LIQUID_FLOW; value 2 "
                            "of node 1 is missing or malformed"},
        {"1 2\n3 4\n5 6\n7 8\n", " holds more than 2 values for each of the 3 corner nodes of "
                                 "LIQUID_FLOW"},
    };
    for (const auto& bad : cases)
    {
        model.Write(kRestartFile, bad.text);
        PMX_EXPECT_FATAL(model.MakeDriver(),
                         "Error in CNQProcess::ReadPrimaryValues: " + name + bad.message + "\n");
    }
}

// $ST_RHS 2: the records of the file go into the right-hand side at their
// rows.
TEST(ProcessDataFiles, SourceTermRecordsIntoTheRightHandSide)
{
    const LiquidLine model({{"m.pcs", kProcess + "$ST_RHS\n2\n#STOP\n"},
                            {"m_LIQUID_FLOW_ST_RHS.asc",
                             "$PCS_TYPE  \nLIQUID_FLOW\ngeo_node_number  msh_node_number  "
                             "CurveIndex node_value \n2\n0  0  -1  1.5\n2  2  -1  -0.5\n"}});
    model.SetUp([](CNQProcess& p) {
        ASSERT_EQ(p.st_nodes.size(), 2u);
        std::vector<double>& b = p.equation_system->b;
        std::fill(b.begin(), b.end(), 0.0);
        p.IncorporateSourceTerms(-1);
        EXPECT_EQ(b, (std::vector<double>{1.5, 0.0, -0.5}));
        // Written back, the values take the scientific form.
        p.WriteSourceTermRHS();
    });
    EXPECT_EQ(model.File("m_LIQUID_FLOW_ST_RHS.asc"),
              "$PCS_TYPE  \nLIQUID_FLOW\ngeo_node_number  msh_node_number  CurveIndex node_value "
              "\n2\n0  0  -1  1.50000000000000e+00  \n2  2  -1  -5.00000000000000e-01  \n");
}

// $BOUNDARY_CONDITION_OUTPUT lists the Dirichlet nodes (and, when there are
// any, the source-term nodes) with their coordinates.
TEST(ProcessDataFiles, ConditionNodeListing)
{
    const LiquidLine model({{"m.pcs", kProcess + "$BOUNDARY_CONDITION_OUTPUT\n#STOP\n"}});
    const std::string name = model.Base() + "_LIQUID_FLOW_BC_ST.asc";
    const std::string bc_block = "#Dirchilet BC  (from " + name +
                                 ".bc file) \n#Total BC nodes  2\n"
                                 "#Node index, name, x, y, z,   value: \n"
                                 "0  PRESSURE1 0.000000000000e+00 0.000000000000e+00 "
                                 "0.000000000000e+00 1.000000000000e+00\n"
                                 "2  PRESSURE1 2.000000000000e+00 0.000000000000e+00 "
                                 "0.000000000000e+00 0.000000000000e+00\n";
    model.SetUp([&](CNQProcess& p) {
        EXPECT_EQ(ReadFile(name), bc_block + "#STOP\n");
        // A source record without its term is named by the variable its
        // row offset selects.
        auto record = std::make_shared<CNodalSourceValue>();
        record->geo_node_number = record->msh_node_number = 1;
        record->node_value = -0.25;
        p.st_nodes.push_back(record);
        p.WriteBCAndSTNodes();
        EXPECT_EQ(ReadFile(name), bc_block + "#Source term or Neumann BC  (from " + name +
                                      ".st file) \n#Total ST nodes  1\n"
                                      "#Node index, x, y, z, name    value: \n"
                                      "1  PRESSURE1 1.000000000000e+00 0.000000000000e+00 "
                                      "0.000000000000e+00 -2.500000000000e-01\n#STOP\n");
        // Without records no file is made.
        std::filesystem::remove(name);
        p.st_nodes.clear();
        p.bc_nodes.clear();
        p.WriteBCAndSTNodes();
        EXPECT_FALSE(std::filesystem::exists(name));
    });
}

TEST(ProcessDataFilesDeathTest, ListingOfARecordOffTheMesh)
{
    const LiquidLine model({{"m.pcs", kProcess + "#STOP\n"}});
    const std::string name = model.Base() + "_LIQUID_FLOW_BC_ST.asc";
    model.SetUp([&](CNQProcess& p) {
        auto record = std::make_shared<CNodalSourceValue>();
        record->geo_node_number = record->msh_node_number = 3;
        p.st_nodes.push_back(record);
        PMX_EXPECT_FATAL(p.WriteBCAndSTNodes(),
                         "Error in CNQProcess::WriteBCAndSTNodes: " + name +
                             ": LIQUID_FLOW has a condition record at node 3, which its mesh of 3 "
                             "nodes does not have\n");
        model_base_name = model.Base() + "_nosuch/m";
        p.reload_mode = 1;
        PMX_EXPECT_FATAL(p.WriteBCAndSTNodes(), "Failure to open file: " + model_base_name +
                                                    "_LIQUID_FLOW_BC_ST.asc\n");
        PMX_EXPECT_FATAL(p.WritePrimaryValues(),
                         "Failure to open file: " + model_base_name +
                             "_LIQUID_FLOW_PRESSURE1_primary_value.asc\n");
    });
}
}  // namespace
