// A whole pmx run of a LIQUID_FLOW model whose steps the DuMux stand-in
// takes (tests/data/dumux_liquid).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

TEST(DuMuxRun, LiquidFlowStepsTakenByDuMux)
{
    pmx_test::TempDir dir;
    fs::copy(std::string(PMX_TEST_DATA) + "/dumux_liquid", dir.path(), fs::copy_options::recursive);
    const std::string exe = std::string(PMX_STAND_INS) + "/dumux_stand_in";
    dir.Write("m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$SIMULATOR\nDUMUX\n$SIMULATOR_PATH\n" +
                           exe + "\n$SIMULATOR_MODEL_PATH\ndumux/run\n#STOP\n");
    dir.Write("dumux/stand_in.txt", "phases 1\n");
    const ProgramResult r = pmx_test::RunPmxProgram({"m"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;

    // DuMux ran once per step, with the step length in seconds and, at the
    // second step, the restart file of the time reached.
    EXPECT_EQ(pmx_test::ReadFile(dir / "dumux/calls.txt"), "2");
    EXPECT_EQ(pmx_test::ReadFile(dir / "dumux/input0.txt"), "0 86400");
    EXPECT_EQ(pmx_test::ReadFile(dir / "dumux/input1.txt"),
              "1 86400 " + exe + "_time=86400_rank=00000.drs");
    EXPECT_NE(r.output.find(exe + " dumux/DuMux.dgf dumux/dataForDumux.dat\n"), std::string::npos);
    // The check files lie in the model directory.
    EXPECT_EQ(pmx_test::ReadFile(dir / "CheckDataWroteIn_0001.csv"), "Knoten; X; Y; Z; P1\n");
    std::istringstream read(pmx_test::ReadFile(dir / "CheckDataRedIn_0002.csv"));
    std::string line;
    std::getline(read, line);
    std::getline(read, line);
    std::getline(read, line);
    EXPECT_EQ(line, "1; 0.35; 0; 0; 101010");

    // The last zone of the Tecplot file: DuMux's pressure, and its velocity
    // taken back from the Gauss points per day.
    const std::string tec = pmx_test::ReadFile(dir / "m_domain_LIQUID_FLOW_hex.tec");
    std::istringstream zone(tec.substr(tec.rfind("ZONE")));
    std::getline(zone, line);
    for (int i = 0; i < 12; ++i)
    {
        double x, y, z, pressure, velocity;
        zone >> x >> y >> z >> pressure >> velocity;
        EXPECT_EQ(pressure, 1e5 + 1000.0 * i + 10.0) << i;
        // 13 digits in the file.
        EXPECT_NEAR(velocity, 86400.0 * 1e-6 * (i + 1), 1e-12 * (i + 1)) << i;
    }
}
}  // namespace
