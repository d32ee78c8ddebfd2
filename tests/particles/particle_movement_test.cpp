// The movement over a step: advection across element edges in the modes
// with and without element search and with the background grid, lines,
// release times, the tests of application type 2 and the refusals.
#include <cmath>

#include "control/base/messages.h"
#include "particle_test_support.h"

namespace
{
using namespace particle_test;

// The pore velocity of the momentum_strip model: q / n = 1e-4 / 0.25.
constexpr double kPore = 4e-4;

std::string ParticleFileOf(const std::vector<double>& x, double y)
{
    std::string text = "1\n" + std::to_string(x.size()) + "\n";
    for (double x0 : x)
        text += std::to_string(static_cast<int>(x0)) + " " + DoubleText(x0) + " " + DoubleText(y) +
                " 0 0 0 0 0 0 0\n";
    return text;
}

// Ten particles advected at q / n: x0 + v t after every step, y unchanged,
// also where they cross edges; in mode 3 the element follows the particle;
// the background grid gives the same velocity; a particle leaving the strip
// in mode 3 is lost with the search's two messages.
TEST(ParticleAdvection, PositionsOnTheStrip)
{
    const std::vector<double> x0 = {0.05, 0.3, 0.55, 0.8, 0.95, 1.25, 1.45, 1.7, 1.99, 2.1};
    const struct
    {
        const char* name;
        int mode;
        int velocity_source;
    } cases[] = {{"HOMO_ADVECTION", 2, 0}, {"HETERO_ADVECTION", 3, 0},
                 {"HOMO_ADVECTION_FDM", 2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleModel model("momentum_strip", {{"m.pct", ParticleFileOf(x0, 0.4)}});
        model.SetUp();
        ParticleTracker& tracker = *FirstMeshParticleTracker();
        ASSERT_EQ(tracker.particle_count, 10);
        tracker.mode = c.mode;
        tracker.velocity_source = c.velocity_source;
        for (int step = 1; step <= 2; ++step)
        {
            model.StepFlowAndMomentum(1000.0);
            if (c.velocity_source == 2 && !tracker.grid_built)
                tracker.BuildGrid();
            tracker.AdvanceTimeStep(1000.0, 10);
            for (std::size_t i = 0; i < x0.size(); ++i)
            {
                const TrackedParticle& p = tracker.particles[i].current;
                const double x = x0[i] + kPore * 1000.0 * step;
                EXPECT_NEAR(p.x, x, 1e-9 * x) << i << " step " << step;
                EXPECT_NEAR(p.y, 0.4, 1e-9 * 0.4) << i;
                EXPECT_NEAR(p.vx, kPore, 1e-9 * kPore) << i;
                EXPECT_EQ(p.time, 100.0) << i;
                if (c.mode == 3 || c.velocity_source == 2)
                    EXPECT_EQ(p.element, static_cast<int>(std::floor(x))) << i;
                else
                    EXPECT_EQ(p.element, static_cast<int>(x0[i])) << i;
            }
        }
        EXPECT_EQ(tracker.full_scans, 0);
    }

    ParticleModel model("momentum_strip", {{"m.pct", ParticleFileOf({2.9}, 0.4)}});
    model.SetUp();
    ParticleTracker& tracker = *FirstMeshParticleTracker();
    tracker.mode = 3;
    model.StepFlowAndMomentum(1000.0);
    testing::internal::CaptureStdout();
    tracker.AdvanceTimeStep(1000.0, 10);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Searching the index from the neighbor failed\n"
              "The particle should be outside of the domain.\n");
    EXPECT_EQ(tracker.particles[0].current.element, TrackedParticle::kLost);
    EXPECT_GT(tracker.particles[0].current.x, 3.0);
    EXPECT_EQ(tracker.full_scans, 1);
}

class ParticleMovement : public ParticleTest
{
};

// A line of code 10 in mode 3: the particle moves at v through the elements
// and is lost past the last node.
TEST_F(ParticleMovement, AlongALine)
{
    SetUpFlow("#FEM_MSH\n$NODES\n4\n0 0 0 0\n1 1 0 0\n2 2 0 0\n3 3 0 0\n"
              "$ELEMENTS\n3\n0 0 line 0 1\n1 0 line 1 2\n2 0 line 2 3\n#STOP\n",
              0.5);
    SetNodeVelocities([](const Mesh_Group::CNode&) { return Vector{2.0, 0, 0}; });
    ParticleTracker& tracker = AddTracker(3);
    AddParticle(tracker, 0, 0.5, 0.0);
    for (int step = 1; step <= 3; ++step)
    {
        tracker.AdvanceTimeStep(0.25, 2);
        const TrackedParticle& p = tracker.particles[0].current;
        // In the last step the first sub-step ends on the last node (x = 3),
        // which no element holds.
        EXPECT_NEAR(p.x, step < 3 ? 0.5 + step : 3.0, 1e-14) << step;
        EXPECT_EQ(p.element, step < 3 ? step : TrackedParticle::kLost) << step;
    }
}

// A particle moves in the sub-steps whose time current_time + k dt / n
// reaches its release time (within 1e-10); a later one keeps its place.
TEST_F(ParticleMovement, ReleaseTimes)
{
    SetUpFlow(kQuadStrip);
    SetNodeVelocities([](const Mesh_Group::CNode&) { return Vector{0.01, 0, 0}; });
    ParticleTracker& tracker = AddTracker(2);
    AddParticle(tracker, 0, 0.5, 0.5).release_time = 15.0 + 5e-11;
    AddParticle(tracker, 0, 0.5, 0.5).release_time = 15.1;
    current_time = 10.0;
    tracker.AdvanceTimeStep(10.0, 2);
    EXPECT_NEAR(tracker.particles[0].current.x, 0.5 + 0.01 * 5.0, 1e-15);
    EXPECT_EQ(tracker.particles[0].current.time, 5.0);
    EXPECT_EQ(tracker.particles[1].current.x, 0.5);
    EXPECT_EQ(tracker.particles[1].current.time, 0.0);
}

// A particle on an edge advances by a hundredth of its remaining time from
// the crossing point.
TEST_F(ParticleMovement, StartOnAnEdge)
{
    SetUpFlow(kQuadStrip);
    SetNodeVelocities([](const Mesh_Group::CNode&) { return Vector{1.0, 0, 0}; });
    ParticleTracker& tracker = AddTracker(2);
    TrackedParticle& Q = AddParticle(tracker, 0, 1.0, 0.5);
    tracker.InterpolateVelocity(Q);
    TrackedParticle Y = Q;
    Y.time = 0.5;
    EXPECT_EQ(tracker.DisplaceParticle(Q, Y), ParticleTracker::kCrossedEdge);
    EXPECT_NEAR(Y.x, 1.0 + 0.005, 1e-15);
    EXPECT_NEAR(Y.time, 0.495, 1e-15);
}

// Application type 2: the outflow box x > 0.1 (x = 0.1 stays), attachment
// of a waiting particle with isotherm 5, removal by exp(-lambda vx t) below
// the particle's draw, never for vx <= 0; the identities in the VTK file.
TEST_F(ParticleMovement, ApplicationTypeTwo)
{
    SetUpFlow(kQuadStrip);
    momentum->app_type = 2;
    ParticleTracker& tracker = AddTracker(2);
    tracker.component.isotherm_model = 5;
    tracker.component.isotherm = {0.0, 0.0, 50.0};  // P = exp(-50 t)
    tracker.component.decay = 1000.0;
    AddParticle(tracker, 0, 0.1, 0.5);
    AddParticle(tracker, 0, 0.1000001, 0.5);
    AddParticle(tracker, 0, 0.05, 0.5).release_time = 1e9;
    SetNodeVelocities([](const Mesh_Group::CNode&) { return Vector{0, 0, 0}; });
    tracker.AdvanceTimeStep(1.0, 1);
    EXPECT_EQ(tracker.lost_count, 1);
    EXPECT_EQ(tracker.particles[0].current.element, 0);
    EXPECT_EQ(tracker.particles[0].current.identity, 0);
    EXPECT_EQ(tracker.particles[1].current.element, TrackedParticle::kLost);
    EXPECT_EQ(tracker.particles[2].current.identity, 1);

    // exp(-1000 * 1e-3 * 1) = 0.37 is below the draw 0.5; exp(+1) never is.
    // The first particle leaves the box in the flow along x.
    for (double vx : {1e-3, -1e-3})
    {
        SCOPED_TRACE(vx);
        AddParticle(tracker, 0, 0.05, 0.5);
        SetNodeVelocities([&](const Mesh_Group::CNode&) { return Vector{vx, 0, 0}; });
        tracker.AdvanceTimeStep(1.0, 1);
        const TrackedParticle& p = tracker.particles.back().current;
        EXPECT_NEAR(p.x, 0.05 + vx, 1e-15);
        EXPECT_EQ(p.identity, vx > 0 ? 2 : 0);
        EXPECT_EQ(tracker.lost_count, vx > 0 ? 1 : 0);
    }
    EXPECT_EQ(tracker.particles[3].current.identity, 2);
    EXPECT_EQ(tracker.particles[2].current.identity, 1);
    pmx_test::TempDir dir;
    model_base_name = dir / "m";
    tracker.WriteParticlesVTK(1);
    const std::string text = pmx_test::ReadFile(dir / "mRWPT_1.particles.vtk");
    EXPECT_NE(text.find("LOOKUP_TABLE default\n0\n0\n1\n2\n0\n"), std::string::npos) << text;
}

using ParticleMovementDeathTest = ParticleMovement;

TEST_F(ParticleMovementDeathTest, ParticlesMoveInLinesAndPlanesOnly)
{
    AddHexMesh();
    all_meshes.front()->element_list.front()->volume = 1.0;
    AddTimeControl("GROUNDWATER_FLOW");
    AddProcess(GROUNDWATER_FLOW);
    momentum = &AddProcess(FLUID_MOMENTUM);
    ConfigureAndCreate();
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    ParticleTracker& tracker = AddTracker(2);
    AddParticle(tracker, 0, 0.5, 0.5, 0.5);
    PMX_EXPECT_FATAL(tracker.AdvanceTimeStep(1.0, 1),
                     "Error in ParticleTracker::AdvanceTimeStep: particle 0 lies in element 0, a "
                     "three-dimensional element; particles move in line and plane elements "
                     "only\n");
}

TEST_F(ParticleMovementDeathTest, LinesOfPlanarMeshesAndComponentZero)
{
    CFEMesh& mesh = SetUpFlow("#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 1 0\n2 2 2 0\n"
                              "$ELEMENTS\n2\n0 0 line 0 1\n1 0 line 1 2\n#STOP\n");
    ParticleTracker& tracker = AddTracker(2);
    AddParticle(tracker, 1, 1.5, 1.5);
    PMX_EXPECT_FATAL(tracker.AdvanceTimeStep(1.0, 1),
                     "Error in ParticleTracker::AdvanceTimeStep: particle 0 lies in element 1, a "
                     "line element of a mesh with coordinate code " +
                         std::to_string(mesh.coordinate_code) +
                         "; particles move along lines of codes 10, 11 and 12 and in plane "
                         "elements only\n");
    tracker.component.defined = false;
    PMX_EXPECT_FATAL(tracker.AdvanceTimeStep(1.0, 1),
                     "Error in ParticleTracker::AdvanceTimeStep: RANDOM_WALK needs component 0 "
                     "of the component file (its mobility and diffusion)\n");
}
}  // namespace
