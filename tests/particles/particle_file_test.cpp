// The particle file (seed line, count, ten values per particle, one uniform
// draw per particle) and the velocity file, with their errors.
#include <cstdlib>

#include "particle_test_support.h"

namespace
{
using namespace particle_test;

class ParticleFile : public ParticleTest
{
protected:
    // Reads the text as the particle file of a model on the strip.
    ParticleTracker& Read(const std::string& text)
    {
        if (all_meshes.empty())
            SetUpFlow(kQuadStrip);
        dir_.Write("m.pct", text);
        ReadParticleFile(dir_ / "m");
        return *all_meshes.front()->particle_tracker;
    }
    pmx_test::TempDir dir_;
};

// Records in file order, both states equal, the other fields 0; line breaks
// carry no meaning; one draw of the seeded generator per particle.
TEST_F(ParticleFile, RecordsAndDraws)
{
    ParticleTracker& tracker = Read(
        "1 ; seed\n3\n"
        "0 0.5 0.25 0 0 0 1e-4 0 0 3e-4\n"
        "3 3.5 0.75 0 1 12.5 -1 2\n 3 4\n"
        "-10 9 9 9 2 0 0 0 0 0\n");
    ASSERT_EQ(tracker.particle_count, 3);
    ASSERT_EQ(tracker.particles.size(), 3u);
    const TrackedParticle& b = tracker.particles[1].current;
    EXPECT_EQ(b.element, 3);
    EXPECT_EQ(b.x, 3.5);
    EXPECT_EQ(b.y, 0.75);
    EXPECT_EQ(b.identity, 1);
    EXPECT_EQ(b.release_time, 12.5);
    EXPECT_EQ(b.vx, -1.0);
    EXPECT_EQ(b.vy, 2.0);
    EXPECT_EQ(b.vz, 3.0);
    EXPECT_EQ(b.conductivity, 4.0);
    EXPECT_EQ(b.time, 0.0);
    EXPECT_EQ(tracker.particles[1].previous.x, 3.5);
    EXPECT_EQ(tracker.particles[2].current.element, TrackedParticle::kLost);
    EXPECT_EQ(tracker.output_names,
              (std::vector<std::string>{"PARTICLES", "PARTICLE_CONCENTRATION"}));
    // Seed 1: the generator's own start, one draw per particle.
    std::srand(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tracker.uniform_draws[static_cast<std::size_t>(i)],
                  std::rand() / (RAND_MAX + 1.0));
}

// Seed mode 1 and a first line without an integer both start the generator
// at seed 1; seed mode 2 leaves it alone; a missing file or count 0 gives a
// tracker without particles.
TEST_F(ParticleFile, SeedModes)
{
    auto first_draw = [&](const std::string& text) {
        return Read(text).uniform_draws.front();
    };
    const double seeded = first_draw("1\n1 0 0.5 0.5 0 0 0 0 0 0 0\n");
    EXPECT_EQ(first_draw("no seed here\n1 0 0.5 0.5 0 0 0 0 0 0 0\n"), seeded);
    std::srand(7);
    const double after_seven = std::rand() / (RAND_MAX + 1.0);
    std::srand(7);
    EXPECT_EQ(first_draw("2\n1 0 0.5 0.5 0 0 0 0 0 0 0\n"), after_seven);
    EXPECT_EQ(Read("1\n0\n").particle_count, 0);
    std::filesystem::remove(dir_ / "m.pct");
    ReadParticleFile(dir_ / "m");
    ASSERT_TRUE(all_meshes.front()->particle_tracker);
    EXPECT_TRUE(all_meshes.front()->particle_tracker->particles.empty());
}

TEST(ParticleFileWithoutMesh, CreatesNothing)
{
    process_test::ResetRunState();
    ReadParticleFile("/nonexistent/m");
    EXPECT_TRUE(all_meshes.empty());
}

using ParticleFileDeathTest = ParticleFile;

TEST_F(ParticleFileDeathTest, BadRecordsNameFileLineAndParticle)
{
    SetUpFlow(kQuadStrip);
    const std::string path = dir_ / "m.pct";
    const struct
    {
        const char* text;
        std::string message;
    } cases[] = {
        {"1\n3\n0 0.5 0.5 0 0 0 0 0 0 0\n1 1.5 0.5 0 0 0 0 0 0\n",
         path + ":4: particle 1 of 3: the file ends before its ten values"},
        {"1\n2\n0 0.5 0.5 0 0 0 0 0 0 0\n1 1.5 x 0 0 0 0 0 0 0\n",
         path + ":4: particle 1 of 2: \"x\" is no finite number"},
        {"1\n1\n0 0.5 nan 0 0 0 0 0 0 0\n", path + ":3: particle 0 of 1: \"nan\" is no finite number"},
        {"1\n-2\n", path + ":2: the particle count: -2 is negative"},
        {"1\n1\n4 0.5 0.5 0 0 0 0 0 0 0\n",
         path + ":3: particle 0 of 1: element 4 is neither -10 nor an element of the flow mesh"},
        {"1\n1\n0 0.5 0.5 0 3 0 0 0 0 0\n",
         path + ":3: particle 0 of 1: identity 3 is not 0, 1 or 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        PMX_EXPECT_FATAL(Read(c.text), "Error in ReadParticleFile: " + c.message + "\n");
    }
}

// Three components per node into the new level of the momentum process,
// through the equation-to-node table; a missing or short file ends the run.
TEST_F(ParticleFileDeathTest, VelocityFile)
{
    SetUpFlow(kQuadStrip);
    ParticleTracker& tracker = AddTracker();
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += std::to_string(i) + " " + std::to_string(-i) + " 0.5\n";
    dir_.Write("m.vel", text);
    EXPECT_EQ(tracker.ReadVelocityFile(dir_ / "m"), 1);
    for (long i = 0; i < 10; ++i)
    {
        const Vector v = NodeVelocity(i);
        EXPECT_EQ(v[0], static_cast<double>(i));
        EXPECT_EQ(v[1], -static_cast<double>(i));
        EXPECT_EQ(v[2], 0.5);
    }
    dir_.Write("m.vel", "1 2 3\n");
    PMX_EXPECT_FATAL(tracker.ReadVelocityFile(dir_ / "m"),
                     "Error in ParticleTracker::ReadVelocityFile: " + (dir_ / "m.vel") +
                         ":1: velocity component 0 of node 1 of 10: the file ends early\n");
    std::filesystem::remove(dir_ / "m.vel");
    PMX_EXPECT_FATAL(tracker.ReadVelocityFile(dir_ / "m"),
                     "Error in ParticleTracker::ReadVelocityFile: cannot open the velocity file " +
                         (dir_ / "m.vel") + "\n");
}
}  // namespace
