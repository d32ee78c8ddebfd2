// Whole pmx runs of models whose flow steps the ECLIPSE stand-in takes
// (tests/data/eclipse_liquid).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "coupling/eclipse_grid_file.h"
#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

const std::string kStandIn = std::string(PMX_STAND_INS) + "/eclipse_stand_in";
const eclipse_files::BoxGrid kGrid{{0, 1, 3}, {0, 1}, {0, 1}};

// Steps of half a day cut at 0.7 start at 0, 0.5, 0.7 and 1.2: the deck of
// each step gets its length, the well its rate at the start, the restart
// deck the results of the step before.
TEST(EclipseRun, LiquidFlowStepsTakenByEclipse)
{
    pmx_test::TempDir dir;
    fs::copy(std::string(PMX_TEST_DATA) + "/eclipse_liquid", dir.path(),
             fs::copy_options::recursive);
    const std::string ecl = dir / "ecl/";
    dir.Write("ecl/grid_fixture.txt", eclipse_files::GridFileText(kGrid.Cells()));
    dir.Write("m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$SIMULATOR\nECLIPSE\n$SIMULATOR_PATH\n" +
                           kStandIn + "\n$SIMULATOR_MODEL_PATH\n" + ecl +
                           "CASE.data\n$SIMULATOR_WELL_PATH\n" + ecl + "wells.txt\n#STOP\n");
    const ProgramResult r = pmx_test::RunPmxProgram({dir / "m"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    EXPECT_EQ(r.output.find("Warning: The Eclipse simulator model path"), std::string::npos);

    EXPECT_EQ(pmx_test::ReadFile(ecl + "calls.txt"), "4");
    const struct
    {
        const char* deck;
        const char* tstep;
        const char* rate;
    } steps[] = {{"CASE.deck1", "1*0.5 /", "1000"},
                 {"CASE_RESTART.deck2", "1*0.2 /", "1000"},
                 {"CASE_RESTART.deck3", "1*0.5 /", "1000"},
                 {"CASE_RESTART.deck4", "1*0.5 /", "500"}};
    for (int k = 0; k < 4; ++k)
    {
        const std::string deck = pmx_test::ReadFile(ecl + steps[k].deck);
        EXPECT_NE(deck.find(std::string("TSTEP\n") + steps[k].tstep + "\n\n"), std::string::npos)
            << deck;
        EXPECT_NE(deck.find(std::string("WCONINJE\nINJ1   WATER   OPEN   RATE   ") + steps[k].rate +
                            "    / \n\n/\n"),
                  std::string::npos)
            << deck;
        if (k > 0)
        {
            EXPECT_EQ(
                deck.find("RESTART\n" + ecl + "TemporaryResults " + std::to_string(k) + " /\n\n"),
                0u)
                << deck;
        }
    }
    EXPECT_TRUE(fs::exists(ecl + "TemporaryResults.F0004"));
    EXPECT_FALSE(fs::exists(ecl + "TemporaryResults.F0003"));
    EXPECT_TRUE(fs::exists(ecl + "CASE.neighbours"));

    // The last zone of the Tecplot file: the pressure of step 4 in Pa (block
    // b: 100 + 10 b + 4 bar; the nodes at x = 1 weigh blocks 0 and 1 as
    // 8 : 4) and the water density.
    const std::string tec = pmx_test::ReadFile(dir / "m_domain_LIQUID_FLOW_hex.tec");
    ASSERT_NE(tec.rfind("ZONE"), std::string::npos) << tec;
    std::istringstream zone(tec.substr(tec.rfind("ZONE")));
    std::string line;
    std::getline(zone, line);
    for (int i = 0; i < 12; ++i)
    {
        double x, y, z, pressure, density;
        zone >> x >> y >> z >> pressure >> density;
        const double p0 = 104e5, p1 = 114e5;
        const double expected = x == 0 ? p0 : x == 3 ? p1 : (8 * p0 + 4 * p1) / 12;
        EXPECT_NEAR(pressure, expected, 1e-9 * expected) << i;
        const double rho = x == 0 ? 1000 : x == 3 ? 1001 : (8 * 1000.0 + 4 * 1001.0) / 12;
        EXPECT_NEAR(density, rho, 1e-9 * rho) << i;
    }
}
}  // namespace
