// Whole pmx runs of models whose flow steps the ECLIPSE stand-in takes
// (tests/data/eclipse_liquid, tests/data/eclipse_water_oil).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "coupling/eclipse_grid_file.h"
#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

const std::string kStandIn = std::string(PMX_STAND_INS) + "/eclipse_stand_in";
const eclipse_files::BoxGrid kGrid{{0, 1, 3}, {0, 1}, {0, 1}};

// The fixture model in a temporary folder, with the grid of the stand-in and
// the process file of the flow process of the type, which ECLIPSE steps
// (extra process-file lines after the deck); answers the run of pmx on it.
ProgramResult RunModel(const pmx_test::TempDir& dir, const std::string& fixture,
                       const std::string& type, const std::string& extra = "")
{
    fs::copy(std::string(PMX_TEST_DATA) + "/" + fixture, dir.path(), fs::copy_options::recursive);
    dir.Write("ecl/grid_fixture.txt", eclipse_files::GridFileText(kGrid.Cells()));
    dir.Write("m.pcs", "#PROCESS\n$PCS_TYPE\n" + type + "\n$SIMULATOR\nECLIPSE\n$SIMULATOR_PATH\n" +
                           kStandIn + "\n$SIMULATOR_MODEL_PATH\n" + dir / "ecl/CASE.data" + "\n" +
                           extra + "#STOP\n");
    return pmx_test::RunPmxProgram({dir / "m"}, "", dir.path());
}

// The numbers of every zone of a Tecplot domain file, row by row.
std::vector<std::vector<std::vector<double>>> Zones(const std::string& file, int columns)
{
    const std::string tec = pmx_test::ReadFile(file);
    std::vector<std::vector<std::vector<double>>> zones;
    for (std::size_t at = tec.find("ZONE"); at != std::string::npos; at = tec.find("ZONE", at + 1))
    {
        std::istringstream zone(tec.substr(at));
        std::string line;
        std::getline(zone, line);
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < 12; ++i)
        {
            std::vector<double> row(columns);
            for (double& v : row) zone >> v;
            rows.push_back(row);
        }
        zones.push_back(rows);
    }
    return zones;
}

// The numbers of the last zone of a Tecplot domain file, row by row.
std::vector<std::vector<double>> LastZone(const std::string& file, int columns)
{
    const auto zones = Zones(file, columns);
    return zones.empty() ? std::vector<std::vector<double>>() : zones.back();
}

// The mean at a node x of blocks 0 and 1 weighted 8 : 4 where both meet.
double AtX(double x, double block0, double block1)
{
    return x == 0 ? block0 : x == 3 ? block1 : (8 * block0 + 4 * block1) / 12;
}

// Steps of half a day cut at 0.7 start at 0, 0.5, 0.7 and 1.2: the deck of
// each step gets its length, the well its rate at the start, the restart
// deck the results of the step before.
TEST(EclipseRun, LiquidFlowStepsTakenByEclipse)
{
    pmx_test::TempDir dir;
    const std::string ecl = dir / "ecl/";
    const ProgramResult r = RunModel(dir, "eclipse_liquid", "LIQUID_FLOW",
                                     "$SIMULATOR_WELL_PATH\n" + ecl + "wells.txt\n");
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
    // b: 100 + 10 b + 4 bar) and the water density.
    const auto rows = LastZone(dir / "m_domain_LIQUID_FLOW_hex.tec", 5);
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& row : rows)
    {
        const double x = row[0];
        EXPECT_NEAR(row[3], AtX(x, 104e5, 114e5), 1e-9 * 114e5) << x;
        EXPECT_NEAR(row[4], AtX(x, 1000, 1001), 1e-9 * 1001) << x;
    }
}

// Water and oil over two steps of half a day: the deck of each step, the
// neighbour cache, the files left for the restart, and the node values of
// the second step.
TEST(EclipseRun, WaterAndOilStepsTakenByEclipse)
{
    pmx_test::TempDir dir;
    const std::string ecl = dir / "ecl/";
    const ProgramResult r = RunModel(dir, "eclipse_water_oil", "MULTI_PHASE_FLOW");
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    EXPECT_EQ(pmx_test::ReadFile(ecl + "CASE.data"),
              "RUNSPEC\nWATER\nOIL\n\nDENSITY\n800 1000 2.0 /\n\nTSTEP\n1*0.5 /\n\n");
    // The stand-in ran the first step with the root ecl/CASE.
    EXPECT_EQ(pmx_test::ReadFile(ecl + "CASE.deck1"), pmx_test::ReadFile(ecl + "CASE.data"));
    EXPECT_EQ(pmx_test::ReadFile(ecl + "CASE.neighbours"),
              "Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
              "0  0.5  0.5  -0.5  -1  1  -1  -1  -1  -1\n"
              "1  2  0.5  -0.5  0  -1  -1  -1  -1  -1\n");
    EXPECT_NE(pmx_test::ReadFile(ecl + "CASE_RESTART.deck2")
                  .find("RESTART\n" + ecl + "TemporaryResults 1 /\n\nTSTEP\n1*0.5 /\n"),
              std::string::npos);
    // Only the restart files of the last step are left, and the user's.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(ecl))
        files.insert(entry.path().filename().string());
    for (const char* name : {"CASE.data", "CASE_RESTART.data", "CASE.neighbours", "CASE.user",
                             "TemporaryResults.F0002"})
        EXPECT_EQ(files.count(name), 1u) << name;
    for (const std::string& name : files)
        EXPECT_TRUE(name.find("TemporaryResults") != 0 || name == "TemporaryResults.F0002") << name;
    EXPECT_EQ(files.count("CASE_RESTART.F0002"), 0u);

    EXPECT_EQ(pmx_test::ReadFile(ecl + "CASE.user"),
              pmx_test::ReadFile(std::string(PMX_TEST_DATA) + "/eclipse_water_oil/ecl/CASE.user"));

    // The initial state and steps 1 and 2 (block b: PRESSURE 100 + 10 b + s
    // bar): PRESSURE2 the oil pressure PRESSURE + PCOW, PRESSURE1 the
    // capillary pressure PCOW, SATURATION1 the water's 1 - SOIL.
    // The domain file adds SATURATION2 after SATURATION1.
    const auto zones = Zones(dir / "m_domain_MULTI_PHASE_FLOW_hex.tec", 12);
    ASSERT_EQ(zones.size(), 3u);
    for (int s = 1; s <= 2; ++s)
    {
        SCOPED_TRACE(s);
        ASSERT_EQ(zones[s].size(), 12u);
        for (const auto& row : zones[s])
        {
            const double x = row[0];
            EXPECT_NEAR(row[3], AtX(x, 2e5, 3e5), 1e-6) << x;
            EXPECT_NEAR(row[4], AtX(x, (102 + s) * 1e5, (113 + s) * 1e5), 1e-9 * 115e5) << x;
            EXPECT_NEAR(row[5], AtX(x, 0.6, 0.7), 1e-12) << x;
            EXPECT_NEAR(row[7], AtX(x, 1000, 1001), 1e-9 * 1001) << x;
            EXPECT_NEAR(row[8], AtX(x, 800, 801), 1e-9 * 801) << x;
            // The node velocities taken back from the Gauss points, per
            // day: each node takes the flux of its element's face across
            // it, x 0, 5e-4 and 1e-3 m/s at x = 0, 1 and 3, z -1.5e-3 m/s
            // at the bottom; the oil's ten times the water's.
            const double vx = x == 0 ? 0.0 : x == 1 ? 5e-4 : 1e-3;
            EXPECT_NEAR(row[9], 86400 * vx, 1e-10) << x;
            EXPECT_NEAR(row[10], row[2] * 86400 * 1.5e-3, 1e-10) << x;
            EXPECT_NEAR(row[11], 10 * 86400 * vx, 1e-10) << x;
        }
    }
    // At the shared nodes x = 1.
    EXPECT_NEAR(zones[1][1][4], 1.0666667e7, 1.0);
    EXPECT_NEAR(zones[2][1][4], 1.0766667e7, 1.0);
    EXPECT_NEAR(zones[1][1][5], 0.63333333, 1e-8);
}
}  // namespace
