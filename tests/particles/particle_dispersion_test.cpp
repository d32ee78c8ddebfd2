// Dispersion: the tensor's formulas, component 0 as the movement reads it,
// the drift, and the random walk of a dispersive cloud against the spread
// 2 D* t, reproducible with seed mode 1.
#include <cmath>

#include "materials/component_properties.h"
#include "particle_test_support.h"

namespace
{
using namespace particle_test;

class ParticleDispersion : public ParticleTest
{
protected:
    // Component 0 with molecular diffusion Dm; the medium's tortuosity and
    // dispersion lengths.
    void SetMaterials(double Dm, double tortuosity, double aL, double aT)
    {
        auto component = std::make_unique<CompProperties>();
        component->name = "C";
        component->diffusion_model = 1;
        component->diffusion_value_count = 1;
        component->diffusion_values[0] = Dm;
        component_properties[0] = std::move(component);
        CMediumProperties& medium = *medium_properties.front();
        medium.tortuosity_model = 1;
        medium.tortuosity_tensor[0] = tortuosity;
        medium.mass_dispersion_longitudinal = aL;
        medium.mass_dispersion_transverse = aT;
    }
};

// D* = tau Dm / n; D_xx = D* + (aT (vy^2 + vz^2) + aL vx^2) / |v|,
// D_xy = (aL - aT) vx vy / |v|; D* I for |v| <= 1e-18; with aL = aT the
// diagonal D* + aL |v|.
TEST_F(ParticleDispersion, TensorFormulas)
{
    SetUpFlow(kQuadStrip, 0.25);
    const double D0 = 0.5 * 2e-3 / 0.25;
    ParticleTracker& tracker = AddTracker(0);
    TrackedParticle& p = AddParticle(tracker, 1, 1.5, 0.5);
    const struct
    {
        Vector v;
        double aL, aT;
        std::array<double, 9> D;
    } cases[] = {
        {{3, 4, 0}, 1.0, 0.1,
         {D0 + (0.1 * 16 + 1.0 * 9) / 5, 0.9 * 12 / 5, 0, 0.9 * 12 / 5,
          D0 + (0.1 * 9 + 1.0 * 16) / 5, 0, 0, 0, D0 + 0.1 * 25 / 5}},
        {{1e-19, 0, 0}, 1.0, 0.1, {D0, 0, 0, 0, D0, 0, 0, 0, D0}},
        {{3, 4, 0}, 0.5, 0.5, {D0 + 0.5 * 5, 0, 0, 0, D0 + 0.5 * 5, 0, 0, 0, D0 + 0.5 * 5}},
    };
    for (const auto& c : cases)
    {
        SetMaterials(2e-3, 0.5, c.aL, c.aT);
        p.vx = c.v[0], p.vy = c.v[1], p.vz = c.v[2];
        tracker.DispersionTensor(p);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(p.dispersion[static_cast<std::size_t>(k)], c.D[static_cast<std::size_t>(k)],
                        1e-14)
                << c.v[0] << " " << c.aL << " entry " << k;
    }
}

// The mobility, first decay value and isotherm of component 0, loaded at
// the first step; without component 0 nothing is defined.
TEST_F(ParticleDispersion, ComponentZero)
{
    EXPECT_FALSE(LoadParticleComponent().defined);
    auto component = std::make_unique<CompProperties>();
    component->mobile = 0;
    component->decay_values[0] = 0.25;
    component->isotherm_model = 5;
    component->isotherm_values = {0.1, 0.2, 0.3};
    component_properties[0] = std::move(component);
    const ParticleComponent c = LoadParticleComponent();
    EXPECT_TRUE(c.defined);
    EXPECT_EQ(c.mobile, 0);
    EXPECT_EQ(c.decay, 0.25);
    EXPECT_EQ(c.isotherm_model, 5);
    EXPECT_EQ(c.isotherm, (std::array<double, 3>{0.1, 0.2, 0.3}));

    // An immobile component 0 keeps every particle in place.
    SetUpFlow(kQuadStrip);
    SetNodeVelocities([](const Mesh_Group::CNode&) { return Vector{1, 0, 0}; });
    ParticleTracker& tracker = AddTracker(2);
    tracker.component.defined = false;
    AddParticle(tracker, 0, 0.5, 0.5);
    tracker.AdvanceTimeStep(0.1, 2);
    EXPECT_EQ(tracker.particles[0].current.x, 0.5);
}

// The drift of the dispersion gradient, the divergence of
// aT |v| I + (aL - aT) v v / |v| with the diagonal gradients: along x with
// v = (u, 0, 0), g = (aL dvx/dx, 0, 0); zero for a zero velocity.
TEST_F(ParticleDispersion, Drift)
{
    SetUpFlow(kQuadStrip);
    SetMaterials(0.0, 1.0, 0.8, 0.1);
    // vx = 1 + x / 4 between the nodes: the interpolated gradient is
    // positive.
    SetNodeVelocities([](const Mesh_Group::CNode& n) { return Vector{1 + n.x / 4, 0, 0}; });
    ParticleTracker& tracker = AddTracker(1);
    TrackedParticle& p = AddParticle(tracker, 1, 1.5, 0.5);
    tracker.InterpolateVelocity(p);
    double g[3];
    EXPECT_EQ(tracker.SolveForDisplacementByDerivativeOfDispersion(p, g), 1);
    EXPECT_GT(p.dvx_dx, 0.0);
    EXPECT_NEAR(g[0], 0.8 * p.dvx_dx, 1e-15);
    EXPECT_NEAR(g[1], 0.0, 1e-15);
    EXPECT_NEAR(g[2], 0.0, 1e-15);
    p.vx = p.vy = p.vz = 0.0;
    SetNodeVelocities([](const Mesh_Group::CNode&) { return Vector{0, 0, 0}; });
    tracker.SolveForDisplacementByDerivativeOfDispersion(p, g);
    EXPECT_EQ(g[0], 0.0);
}

// Mode 4 without flow: 5000 particles released at the centre of one large
// element spread with variance 2 D* t per axis (10 %), their means within
// five standard errors of the release point; seed mode 1 gives the same
// file again.
TEST_F(ParticleDispersion, RandomWalkSpreadsAsDiffusion)
{
    SetUpFlow(kLargeSquare, 0.25);
    const double Dm = 1e-3, tortuosity = 0.5;
    SetMaterials(Dm, tortuosity, 0.0, 0.0);
    const double D0 = tortuosity * Dm / 0.25;
    SetNodeVelocities([](const Mesh_Group::CNode&) { return Vector{0, 0, 0}; });
    pmx_test::TempDir dir;
    model_base_name = dir / "m";
    constexpr int kCount = 5000;
    std::string text = "1\n" + std::to_string(kCount) + "\n";
    for (int i = 0; i < kCount; ++i) text += "0 0 0 0 0 0 0 0 0 0\n";
    dir.Write("m.pct", text);
    // 2 steps of 25 s in 5 sub-steps: at most 10 sqrt(6 D* 5 s) = 2.4 per
    // axis, far inside the element.
    const double t = 50.0;
    auto walk = [&]() {
        ReadParticleFile(dir / "m");
        ParticleTracker& tracker = *FirstMeshParticleTracker();
        tracker.mode = 4;
        for (int step = 0; step < 2; ++step) tracker.AdvanceTimeStep(25.0, 5);
        tracker.WriteParticlesVTK(5);
        return pmx_test::ReadFile(dir / "mRWPT_5.particles.vtk");
    };
    const std::string first = walk();
    const ParticleTracker& tracker = *FirstMeshParticleTracker();
    double mean[2] = {0, 0}, square[2] = {0, 0};
    for (const ParticleStepPair& pair : tracker.particles)
    {
        const double xy[2] = {pair.current.x, pair.current.y};
        EXPECT_EQ(pair.current.element, 0);
        for (int k = 0; k < 2; ++k)
        {
            mean[k] += xy[k] / kCount;
            square[k] += xy[k] * xy[k];
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        const double variance = (square[k] - kCount * mean[k] * mean[k]) / (kCount - 1);
        EXPECT_NEAR(variance, 2.0 * D0 * t, 0.1 * 2.0 * D0 * t) << k;
        EXPECT_LT(std::fabs(mean[k]), 5.0 * std::sqrt(2.0 * D0 * t / kCount)) << k;
    }
    EXPECT_EQ(walk(), first);
}
}  // namespace
