// The particle output: the VTK polydata file, read back by VTK's own
// reader; the schedule of steps and times; the particle column of the point
// time curves.
#include <filesystem>
#include <sstream>

#include "control/base/run_program.h"
#include "particle_test_support.h"

namespace
{
using namespace particle_test;

// Every test starts on the four-element strip with the base name inside a temporary folder, so the
// tracker's files land there as runRWPT_<step>.particles.vtk. ParticleTest's TearDown clears the
// base name again.
class ParticleOutput : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        SetUpFlow(kQuadStrip);
        model_base_name = dir_ / "run";
    }
    // A request holding the particle value name.
    COutput& AddRequest(const std::string& name, int step_interval,
                        const std::vector<double>& times = {})
    {
        // The number handed to the constructor is the list's size before the insertion. The list
        // holds pointers, so a returned reference stays valid when a later request is added, which
        // Schedule relies on.
        output_requests.push_back(std::make_unique<COutput>(static_cast<int>(output_requests.size())));
        COutput& request = *output_requests.back();
        request.rwpt_value_names = {name};
        request.step_interval = step_interval;
        request.time_list = times;
        return request;
    }
    // Tests existence only; a file left by an earlier call counts too.
    bool Written(int step) const
    {
        return std::filesystem::exists(dir_ / ("runRWPT_" + std::to_string(step) + ".particles.vtk"));
    }
    pmx_test::TempDir dir_;
};

TEST_F(ParticleOutput, PolydataFile)
{
    ParticleTracker& tracker = AddTracker();
    AddParticle(tracker, 0, 0.5, 0.25).identity = 0;
    // The identity is set in the same statement because AddParticle returns a reference into a
    // vector that the next AddParticle may reallocate.
    AddParticle(tracker, 3, 3.125, 0.75, 1e-7).identity = 2;
    // WriteParticlesVTK receives only the step number; the time in the file's second line comes
    // from this field.
    tracker.last_output_time = 25.5;
    tracker.WriteParticlesVTK(7);
    const std::string path = dir_ / "runRWPT_7.particles.vtk";
    // In "VERTICES 2 4" the 4 counts integers: each of the two vertices takes a point count of 1
    // and an index.
    EXPECT_EQ(pmx_test::ReadFile(path),
              "# vtk DataFile Version 3.6.2\n"
              "Particle file: Tolvane->Paraview. Current time (s) = 25.5\n"
              "ASCII\n\n"
              "DATASET POLYDATA\n"
              "POINTS 2 double\n"
              "0.5 0.25 0\n3.125 0.75 1e-07\n"
              "VERTICES 2 4\n1 0\n1 1\n\n"
              "POINT_DATA 2\n"
              "SCALARS identity float 1\n"
              "LOOKUP_TABLE default\n0\n2\n");
    ProgramOptions options;
    options.capture = true;
    // After the path come four values per particle: x, y, z and identity.
    const ProgramResult check = RunProgram(
        "/usr/bin/python3",
        {std::string(PMX_TEST_DATA) + "/../particles/check_particle_vtk.py", path, "0.5", "0.25",
         "0", "0", "3.125", "0.75", "1e-7", "2"},
        options);
    EXPECT_EQ(check.exit_code, 0) << check.output << check.errors;

    // AddTracker replaces the mesh's tracker, so the reference used above must not be touched from
    // here on.
    ParticleTracker& empty = AddTracker();
    empty.WriteParticlesVTK(0);
    EXPECT_EQ(pmx_test::ReadFile(dir_ / "runRWPT_0.particles.vtk"),
              "# vtk DataFile Version 3.6.2\n"
              "Particle file: Tolvane->Paraview. Current time (s) = 0\n"
              "ASCII\n\nDATASET POLYDATA\nPOINTS 0 double\nVERTICES 0 0\n\n"
              "POINT_DATA 0\nSCALARS identity float 1\nLOOKUP_TABLE default\n");
}

// By step: steps 0 and 1, then every fifth; by time: the first listed time
// reached, one per call, and then steps 0 and 1 only.
TEST_F(ParticleOutput, Schedule)
{
    ParticleTracker& tracker = AddTracker();
    COutput& request = AddRequest("PARTICLES", 5);
    for (int step = 0; step <= 10; ++step) tracker.WriteOutput(10.0 * step, step);
    for (int step = 0; step <= 10; ++step)
        EXPECT_EQ(Written(step), step == 0 || step == 1 || step == 5 || step == 10) << step;
    // Step 10 is the last one written, at time 10 * 10 = 100.
    EXPECT_EQ(request.output_time, 100.0);

    // Files of the first pass would satisfy Written, so the folder is emptied and created anew
    // before the schedule by time.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    request.time_list = {10.0, 20.0};
    // Time 25 has passed both 10 and 20, yet this call uses up only 10; the next call at the same
    // time takes 20.
    tracker.WriteOutput(25.0, 3);
    EXPECT_TRUE(Written(3));
    EXPECT_EQ(request.time_list, std::vector<double>{20.0});
    tracker.WriteOutput(25.0, 4);
    EXPECT_TRUE(Written(4));
    EXPECT_TRUE(request.time_list.empty());
    EXPECT_EQ(tracker.last_output_time, 25.0);
    // With the list empty the interval counts again, and step 5 is a multiple of 5.
    tracker.WriteOutput(30.0, 5);
    EXPECT_TRUE(Written(5));

    // Listed times keep the request from being due by step; the
    // concentration name consumes its times without writing.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    request.time_list = {100.0};
    COutput& concentration = AddRequest("PARTICLE_CONCENTRATION", 1, {5.0, 6.0});
    // Step 10 would be due by the interval of 5, but the pending time 100 holds it back. The
    // concentration request drops 5 and keeps 6, though both are reached.
    tracker.WriteOutput(6.0, 10);
    EXPECT_FALSE(Written(10));
    EXPECT_EQ(concentration.time_list, std::vector<double>{6.0});
    EXPECT_EQ(concentration.output_time, 6.0);
    // Step 1 is written even while time 100 is still pending.
    tracker.WriteOutput(6.0, 1);
    EXPECT_TRUE(Written(1));
}

// A RANDOM_WALK point request carries "leavingParticles " after the time and
// the step's lost count in every row.
TEST(ParticleTimeCurve, LeavingParticlesColumn)
{
    ParticleModel model("momentum_strip",
                        {{"m.out", "#OUTPUT\n $GEO_TYPE\n  POINT POINT0\n $PCS_TYPE\n  "
                                   "RANDOM_WALK\n#STOP\n"}});
    model.SetUp();
    ASSERT_FALSE(output_requests.empty());
    COutput& request = *output_requests.front();
    ParticleTracker& tracker = *FirstMeshParticleTracker();
    for (int step = 0; step < 2; ++step)
    {
        // The count is set by hand, without moving particles, so the expected rows are "0 0" and
        // "2.5 3".
        tracker.lost_count = 3 * step;
        request.NODWritePNTDataTEC(2.5 * step, step);
    }
    const std::string text = pmx_test::ReadFile(model.dir() / "m_time_POINT0_RANDOM_WALK.tec");
    EXPECT_NE(text.find(" VARIABLES = \"TIME \" leavingParticles \n"), std::string::npos) << text;
    std::istringstream rows(text.substr(text.find("ZONE")));
    std::string zone;
    // Drops the zone line, leaving the stream at the first row of numbers.
    std::getline(rows, zone);
    for (int step = 0; step < 2; ++step)
    {
        // Reading past the end leaves these start values unchanged, so a missing first row cannot
        // pass as 0 and 0.
        double time = -1.0;
        int lost = -1;
        rows >> time >> lost;
        EXPECT_EQ(time, 2.5 * step);
        EXPECT_EQ(lost, 3 * step);
    }
}
}  // namespace
