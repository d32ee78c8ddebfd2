// The deformation element with plastic and creeping solids: the stiffness
// of the assembly pass is the derivative of the element's internal forces
// (Drucker-Prager and Cam-clay, quadrilateral and hexahedron), and a
// creeping hexahedron under constant stress.
#include <cmath>
#include <string>
#include <vector>

#include "deformation_test_support.h"
#include "materials/stress_tensor.h"

namespace
{
using deformation_test::DeformationTest;
using deformation_test::ElasticSolid;
using deformation_test::LinearField;
using deformation_test::Point;
using FiniteElement::CFiniteElementVec;

const std::vector<Point> kQuad = {{0, 0, 0}, {1, 0, 0}, {1.1, 0.9, 0}, {-0.1, 1, 0}};

class PlasticElement : public DeformationTest
{
protected:
    process::CNQProcessDeformation& Model(int dimension, const std::string& solid)
    {
        if (dimension == 3)
            AddMeshWith(mesh_test::UnitCube(), {"0 hex 0 1 2 3 4 5 6 7"}, "");
        else
            AddMeshWith(kQuad, {"0 quad 0 1 2 3"}, "");
        ReadSolids(solid);
        process::CNQProcessDeformation& p = CreateModel({{DEFORMATION, ""}});
        deformation_coupling_mode = 101;
        return p;
    }

    // A compression with shear beyond yield, with a small irregular part.
    static void CompressAndShear(process::CNQProcessDeformation& p, int d, double size)
    {
        LinearField field;
        field.G = {0.2 * size, 0.5 * size, 0.0, 0.0, -size, 0.0, 0.0, 0.1 * size, -0.3 * size};
        SetIncrements(p, field, d);
        const std::vector<long> nodes = ElementNodes(p);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            for (int k = 0; k < d; ++k)
                SetIncrement(p, nodes[i], k,
                             Increment(p, nodes[i], k) +
                                 0.02 * size * std::sin(1.7 * static_cast<double>(i) + k));
    }
};

TEST_F(PlasticElement, DruckerPragerStiffnessIsConsistent)
{
    const std::string solid = ElasticSolid(
        3e7, 0.25, "$PLASTICITY\nDRUCKER-PRAGER\n1e4\n1e6\n30\n10\n0\n");
    for (int d : {2, 3})
    {
        SCOPED_TRACE(d);
        Reset();
        process::CNQProcessDeformation& p = Model(d, solid);
        CompressAndShear(p, d, 4e-3);
        ExpectConsistentStiffness(p, d, 1e-6);
        // Every Gauss point is plastic: the tangent differs from D.
        AssembleAll(p, 1);
        const ElementStressRecord& r = *all_element_deformation_values[0];
        for (int g = 0; g < r.GaussPoints(); ++g) EXPECT_GT(r.plastic_strain->At(g), 0.0) << g;
    }
}

// The unit square on rollers with its top moved down 0.004 m in each of two
// steps (the converged displacement increment u_y = -0.004 y): every Gauss
// point of the quadratic quadrilateral holds the cone return of the step.
TEST_F(PlasticElement, DruckerPragerCompressionOnRollers)
{
    AddMeshWith({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {"0 quad 0 1 2 3"}, "");
    ReadSolids(ElasticSolid(3e7, 0.25, "$PLASTICITY\nDRUCKER-PRAGER\n1e4\n1e6\n30\n10\n0\n"));
    process::CNQProcessDeformation& p = CreateModel({{DEFORMATION, ""}});
    LinearField down;
    down.G[4] = -0.004;
    SetIncrements(p, down, 2);
    const double expected[2][5] = {
        {-53374.1760, -138953.4270, -53374.1760, 0.0, 3.5874142e-4},
        {-113089.4066, -271952.3422, -113089.4066, 0.0, 1.1407661e-3}};
    const ElementStressRecord& r = *all_element_deformation_values[0];
    for (int step = 0; step < 2; ++step)
    {
        AssembleAll(p, 1);
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(r.current_stress->At(i, g), expected[step][i], 1e-8 * 271952.3422)
                    << "step " << step + 1 << " point " << g << " component " << i;
            // kappa is given to 8 digits
            EXPECT_NEAR(r.plastic_strain->At(g), expected[step][4], 5e-8 * expected[step][4]);
        }
    }
}

TEST_F(PlasticElement, CamClayStiffnessIsConsistent)
{
    const std::string solid = ElasticSolid(
        3e7, 0.3, "$PLASTICITY\nCAM-CLAY\n1.2\n0.2\n0.05\n1\n1\n1e5\n0\n0\n0\n1e3\n");
    for (int d : {2, 3})
    {
        SCOPED_TRACE(d);
        Reset();
        process::CNQProcessDeformation& p = Model(d, solid);
        ElementStressRecord& r = *all_element_deformation_values[0];
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            for (int i = 0; i < 3; ++i) r.current_stress->At(i, g) = -8e4;
            r.camclay_history_1->At(g) = 1e5;
            r.camclay_history_2->At(g) = 1.0;
        }
        CompressAndShear(p, d, 2e-2);
        ExpectConsistentStiffness(p, d, 1e-5);
        AssembleAll(p, 1);
        for (int g = 0; g < r.GaussPoints(); ++g) EXPECT_GT(r.camclay_history_1->At(g), 1e5) << g;
    }
}

// The single yield surface with every hardening rate and the shift rate
// non-zero, from a compressive state with shear, sheared beyond yield (the
// quadrilateral: the hexahedron takes minutes under the sanitizers).
TEST_F(PlasticElement, SingleYieldSurfaceStiffnessIsConsistent)
{
    const std::string solid = ElasticSolid(
        3e4, 0.25,
        "$PLASTICITY\nSINGLE_YIELD_SURFACE\n0.01\n0.1\n1e-4\n1e-4\n20\n0.5\n0.5\n"
        "0.02\n0.2\n2e-4\n2e-4\n60\n0.8\n0.7\n1.5\n0.2\n0.5\n0.5\n0.5\n0.1\n0\n0\n0\n");
    const double h0[7] = {0.01, 0.1, 1e-4, 1e-4, 20.0, 0.5, 0.5};
    const double stress[6] = {-120.0, -90.0, -100.0, 10.0, 5.0, -8.0};
    for (int d : {2})
    {
        SCOPED_TRACE(d);
        Reset();
        process::CNQProcessDeformation& p = Model(d, solid);
        deformation_newton_tolerance = 1e-10;
        ElementStressRecord& r = *all_element_deformation_values[0];
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            for (int i = 0; i < r.StressComponents(); ++i) r.current_stress->At(i, g) = stress[i];
            for (int k = 0; k < 7; ++k) r.hardening_history->At(k, g) = h0[k];
        }
        CompressAndShear(p, d, -4e-3);
        ExpectConsistentStiffness(p, d, 1e-5);
        AssembleAll(p, 1);
        for (int g = 0; g < r.GaussPoints(); ++g) EXPECT_GT(r.plastic_strain->At(g), 0.0) << g;
    }
}

// A hexahedron at the uniform stress sigma_zz = -sigma creeps with NORTON:
// the displacement increment of the creep strain -(2/3) A sigma^n dt
// (axial), (1/3) A sigma^n dt (lateral) leaves the stress unchanged, step
// after step.
TEST_F(PlasticElement, NortonCreepAtConstantStress)
{
    const double A = 1e-9, n = 2.0, sigma = 50.0, dt = 0.25;
    time_step_size = dt;
    process::CNQProcessDeformation& p =
        Model(3, ElasticSolid(3e7, 0.25, "$CREEP NORTON\n" + assembly_test::Text(A) + " " +
                                             assembly_test::Text(n) + "\n"));
    ElementStressRecord& r = *all_element_deformation_values[0];
    for (int g = 0; g < r.GaussPoints(); ++g) r.current_stress->At(2, g) = -sigma;
    const double rate = A * std::pow(sigma, n) * dt;
    LinearField creep;
    creep.G = {rate / 3.0, 0, 0, 0, rate / 3.0, 0, 0, 0, -2.0 * rate / 3.0};
    SetIncrements(p, creep, 3);
    for (int step = 0; step < 3; ++step)
    {
        AssembleAll(p, 1);
        for (int g = 0; g < r.GaussPoints(); ++g)
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(r.current_stress->At(i, g), i == 2 ? -sigma : 0.0, 1e-10 * sigma)
                    << "step " << step << " point " << g << " component " << i;
    }
}

// LUBBY2 on the same hexahedron: with the displacement increment of each
// step's creep strain the stress stays -sigma; the element's Kelvin strain
// advances once per converged step, however many assembly passes (Newton
// iterations) the step takes.
TEST_F(PlasticElement, Lubby2KelvinStrainAdvancesOncePerStep)
{
    // Viscosities far above E dt: the explicit creep strain stays stable.
    const double eta_M0 = 1e10, m = 0.01, l = 0.002, eta_K0 = 1e9, k1 = 0.02, k2 = 0.01,
                 G_K0 = 1e8, sigma = 10.0, dt = 0.5;
    time_step_size = dt;
    using assembly_test::Text;
    process::CNQProcessDeformation& p =
        Model(3, ElasticSolid(3e7, 0.25,
                              "$CREEP LUBBY2\n" + Text(eta_M0) + " " + Text(m) + " " + Text(l) +
                                  " " + Text(eta_K0) + " " + Text(k1) + " " + Text(k2) + " " +
                                  Text(G_K0) + "\n"));
    ElementStressRecord& r = *all_element_deformation_values[0];
    for (int g = 0; g < r.GaussPoints(); ++g) r.current_stress->At(2, g) = -sigma;
    const double t = sigma * std::exp(k1 * sigma) / G_K0;
    const double eta_K = eta_K0 * std::exp(k2 * sigma), eta_M = eta_M0 * std::exp(m * sigma);
    const double theta = std::exp(l * 273.16);
    double kelvin = 0.0;
    for (int step = 0; step < 5; ++step)
    {
        const double rate = dt * sigma * ((1.0 - kelvin / t) / eta_K + 1.0 / (theta * eta_M));
        LinearField creep;
        creep.G = {rate / 2.0, 0, 0, 0, rate / 2.0, 0, 0, 0, -rate};
        SetIncrements(p, creep, 3);
        for (int iteration = 0; iteration < 3; ++iteration) InternalForces(p);
        AssembleAll(p, 1);
        kelvin += dt * sigma * (1.0 - kelvin / t) / eta_K;
        for (int g = 0; g < r.GaussPoints(); ++g)
            ASSERT_NEAR(r.current_stress->At(2, g), -sigma, 1e-9 * sigma) << "step " << step;
        double e[6];
        for (int i = 0; i < 6; ++i) e[i] = r.model_history->At(i, 0);
        EXPECT_NEAR(std::sqrt(2.0 / 3.0 * TensorDoubleContraction(e, e, 3)), kelvin,
                    1e-10 * kelvin)
            << "step " << step;
    }
}
}  // namespace
