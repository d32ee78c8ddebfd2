// A whole run of the momentum strip with its flow, fluid momentum and
// random-walk steps: the particle files of the output request and the
// advected positions.
#include <filesystem>
#include <sstream>

#include "particle_test_support.h"

namespace
{
using namespace particle_test;

// Ten steps of 1000 s: the request writes at steps 1, 5 and 10 (the
// random-walk steps start at 1); after step 10 each particle has moved by
// q / n t = 4e-4 * 1e4 = 4 along x.
TEST(ParticleRun, AdvectedParticlesAreWrittenByTheRequest)
{
    ParticleModel model(
        "momentum_strip",
        {{"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIME_START\n0\n$TIME_END\n"
                   "10000\n$TIME_STEPS\n10 1000.0\n#STOP\n"},
         {"m.out", "#OUTPUT\n$PCS_TYPE\nRANDOM_WALK\n$RWPT_VALUES\nPARTICLES\n$TIM_TYPE\nSTEPS "
                   "5\n#STOP\n"},
         {"m.pct", "1\n2\n0 0.05 0.4 0 0 0 0 0 0 0\n1 1.25 0.3 0 0 0 0 0 0 0\n"}});
    const ProgramResult run = pmx_test::RunPmxProgram({"m"}, "", model.dir().path());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("RWPT is on HOMO_ADVECTION mode."), std::string::npos);
    for (int step = 0; step <= 10; ++step)
        EXPECT_EQ(std::filesystem::exists(model.dir() / ("mRWPT_" + std::to_string(step) +
                                                         ".particles.vtk")),
                  step == 1 || step == 5 || step == 10)
            << step;
    std::istringstream file(pmx_test::ReadFile(model.dir() / "mRWPT_10.particles.vtk"));
    std::string line;
    while (std::getline(file, line) && line != "POINTS 2 double") {}
    const double x0[2] = {0.05, 1.25}, y0[2] = {0.4, 0.3};
    for (int i = 0; i < 2; ++i)
    {
        double x = 0, y = 0, z = 1;
        file >> x >> y >> z;
        EXPECT_NEAR(x, x0[i] + 4.0, 1e-5) << i;  // six significant digits
        EXPECT_NEAR(y, y0[i], 1e-6) << i;
        EXPECT_NEAR(z, 0.0, 1e-14) << i;
    }
}
}  // namespace
