// The plasticity and creep models at one Gauss point: Drucker-Prager
// returns onto the cone and the apex with their consistent tangents, the
// integration without return mapping, Cam-clay return mappings, its
// isotropic compression and tangent, and the creep laws.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "deformation_test_support.h"
#include "materials/local_iteration.h"
#include "materials/stress_tensor.h"

namespace
{
using deformation_test::DeformationTest;
using deformation_test::ElasticSolid;
using deformation_test::Point;

const std::vector<Point> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// The stress function of a model at one point: stress increment or strain
// in, new stress out, the tangent filled (update 0).
using StressFunction = std::function<void(const double* strain, double* stress)>;

class GaussPointModel : public DeformationTest
{
protected:
    // One element (a unit square, axisymmetric on request, or a unit cube)
    // of the solid; answers its stress record.
    ElementStressRecord& Point(const std::string& solid, int dimension, bool axisymmetric = false)
    {
        if (dimension == 3)
            AddMeshWith(mesh_test::UnitCube(), {"0 hex 0 1 2 3 4 5 6 7"}, "");
        else
            AddMeshWith(kSquare, {"0 quad 0 1 2 3"}, axisymmetric ? "$AXISYMMETRY\n" : "");
        ReadSolids(solid);
        CreateModel({{DEFORMATION, ""}});
        S().axisymmetric = axisymmetric;
        S().ComputeLameConstants();
        return *all_element_deformation_values[0];
    }
    static CSolidProperties& S() { return *solid_properties[0]; }

    // The stress components of the record.
    static int Components(const ElementStressRecord& r) { return r.StressComponents(); }
};

// The elastic stress increment D e of the solid's constants.
void ElasticIncrement(const CSolidProperties& s, const double* e, double* stress, int n)
{
    Math_Group::Matrix D(n, n);
    s.IsotropicElasticityMatrix(n == 6 ? 3 : 2, D);
    for (int i = 0; i < n; ++i)
    {
        stress[i] = 0.0;
        for (int j = 0; j < n; ++j) stress[i] += D.At(i, j) * e[j];
    }
}

// Central differences of the stress function at strain e, column j, step h.
std::vector<double> CentralColumn(const StressFunction& f, std::vector<double> e, int j, double h,
                                  int n)
{
    std::vector<double> plus(n), minus(n);
    e[j] += h;
    f(e.data(), plus.data());
    e[j] -= 2.0 * h;
    f(e.data(), minus.data());
    std::vector<double> column(n);
    for (int i = 0; i < n; ++i) column[i] = (plus[i] - minus[i]) / (2.0 * h);
    return column;
}

// ||s|| + alpha I1 - c (Y0 + H kappa) of a stress.
double DruckerPragerYield(const CSolidProperties& s, const double* sigma, int n, double kappa)
{
    double dev[6];
    for (int i = 0; i < n; ++i) dev[i] = sigma[i];
    const double I1 = RemoveMeanStress(dev);
    return std::sqrt(TensorDoubleContraction(dev, dev, n > 4 ? 3 : 2)) +
           s.friction_coefficient * I1 -
           s.cohesion_factor * (s.initial_yield_value + s.hardening_modulus * kappa);
}

std::string DruckerPragerSolid(double Y0, double H, double friction, double dilatancy,
                               const char* variant = "DRUCKER-PRAGER")
{
    using assembly_test::Text;
    return ElasticSolid(3e7, 0.25,
                        std::string("$PLASTICITY\n") + variant + "\n" + Text(Y0) + "\n" + Text(H) +
                            "\n" + Text(friction) + "\n" + Text(dilatancy) + "\n-1e6\n");
}

TEST_F(GaussPointModel, DruckerPragerCoefficients)
{
    struct Case
    {
        double friction, dilatancy, alpha, beta, c;
    };
    const double r = std::sqrt(2.0 / 3.0);
    const std::vector<Case> cases = {
        {30.0, 10.0, 0.23328474, 2.0 * r * std::sin(10.0 * M_PI / 180.0) /
                                     (3.0 + std::sin(10.0 * M_PI / 180.0)),
         1.21218305},
        {-0.3, -0.1, 0.3, 0.1, r},
        {0.0, 0.0, 0.0, 0.0, r},
    };
    for (const Case& c : cases)
    {
        Reset();
        Point(DruckerPragerSolid(1e4, 1e6, c.friction, c.dilatancy), 2);
        S().SetupDruckerPragerParameters();
        EXPECT_NEAR(S().friction_coefficient, c.alpha, 1e-8) << c.friction;
        EXPECT_NEAR(S().dilatancy_coefficient, c.beta, 1e-12) << c.dilatancy;
        EXPECT_NEAR(S().cohesion_factor, c.c, 1e-8) << c.friction;
        EXPECT_DOUBLE_EQ(S().softening_modulus, -1e6);
    }
    EXPECT_EQ(DruckerPragerCohesionFactor(-5.0), 1.0);
}

// The quadratic quadrilateral on rollers with its top moved down 0.004 m
// twice: a uniform plane strain (0, -0.004, 0, 0) per step, exact in one
// cone correction.
TEST_F(GaussPointModel, DruckerPragerCompressionOnRollers)
{
    ElementStressRecord& r = Point(DruckerPragerSolid(1e4, 1e6, 30.0, 10.0), 2);
    S().SetupDruckerPragerParameters();
    const double expected[2][5] = {
        {-53374.1760, -138953.4270, -53374.1760, 0.0, 3.5874142e-4},
        {-113089.4066, -271952.3422, -113089.4066, 0.0, 1.1407661e-3}};
    const double e[4] = {0.0, -0.004, 0.0, 0.0};
    for (int step = 0; step < 2; ++step)
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            double stress[4], multiplier = 0.0;
            ElasticIncrement(S(), e, stress, 4);
            ASSERT_TRUE(S().DruckerPragerStressIntegration(g, r, stress, multiplier, 1));
            for (int i = 0; i < 4; ++i)
            {
                r.current_stress->At(i, g) = stress[i];
                EXPECT_NEAR(stress[i], expected[step][i], 1e-8 * 271952.3422)
                    << "step " << step + 1 << " component " << i;
            }
            // kappa is given to 8 digits
            EXPECT_NEAR(r.plastic_strain->At(g), expected[step][4], 5e-8 * expected[step][4]);
        }
}

// Trial states beyond the cone and beyond the apex, in plane strain,
// axisymmetry and 3-D, with and without hardening, alpha != beta and
// beta = 0: the return lands on the surface, the apex without shear, and the
// consistent tangent is the derivative of the returned stress.
TEST_F(GaussPointModel, DruckerPragerReturnsAndTangents)
{
    struct Case
    {
        const char* name;
        int dimension;
        bool axisymmetric;
        double H, dilatancy;
        bool apex;
        std::vector<double> strain;
    };
    const std::vector<double> shear2 = {-4e-4, -1e-3, 2e-4, 1.5e-3};
    const std::vector<double> shear3 = {-4e-4, -1e-3, 2e-4, 1.5e-3, -6e-4, 9e-4};
    const std::vector<double> tension2 = {1e-3, 8e-4, 1.1e-3, 1e-4};
    const std::vector<double> tension3 = {1e-3, 8e-4, 1.1e-3, 1e-4, -5e-5, 2e-4};
    std::vector<Case> cases;
    for (double H : {0.0, 1e6})
        for (double dilatancy : {10.0, 0.0})
        {
            cases.push_back({"plane cone", 2, false, H, dilatancy, false, shear2});
            cases.push_back({"axisymmetric cone", 2, true, H, dilatancy, false, shear2});
            cases.push_back({"3-D cone", 3, false, H, dilatancy, false, shear3});
            cases.push_back({"plane apex", 2, false, H, dilatancy, true, tension2});
            cases.push_back({"axisymmetric apex", 2, true, H, dilatancy, true, tension2});
            cases.push_back({"3-D apex", 3, false, H, dilatancy, true, tension3});
        }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + ", H " + std::to_string(c.H) + ", dilatancy " +
                     std::to_string(c.dilatancy));
        Reset();
        ElementStressRecord& r = Point(DruckerPragerSolid(1e4, c.H, 30.0, c.dilatancy),
                                       c.dimension, c.axisymmetric);
        CSolidProperties& s = S();
        s.SetupDruckerPragerParameters();
        const int n = Components(r);
        // A stored state with some plastic strain.
        r.plastic_strain->At(0) = 1e-4;
        const double kappa0 = 1e-4;
        double multiplier = 0.0;
        Math_Group::Matrix tangent(n, n);
        const StressFunction returned = [&](const double* e, double* stress)
        {
            ElasticIncrement(s, e, stress, n);
            ASSERT_TRUE(s.DruckerPragerStressIntegration(0, r, stress, multiplier, 0));
            ASSERT_EQ(s.apex_return, c.apex);
        };
        std::vector<double> stress(n);
        returned(c.strain.data(), stress.data());
        s.DruckerPragerConsistentTangent(tangent, multiplier, c.dimension);
        // The record is left unchanged by the assembly pass.
        EXPECT_EQ(r.plastic_strain->At(0), kappa0);
        EXPECT_EQ(r.yield_stress->At(0), 0.0);

        // The new plastic strain of the update pass, then F there.
        std::vector<double> updated(n);
        ElasticIncrement(s, c.strain.data(), updated.data(), n);
        ASSERT_TRUE(s.DruckerPragerStressIntegration(0, r, updated.data(), multiplier, 1));
        const double kappa = r.plastic_strain->At(0);
        EXPECT_GT(kappa, kappa0);
        const double F = DruckerPragerYield(s, updated.data(), n, kappa);
        const double scale = s.cohesion_factor * s.initial_yield_value;
        EXPECT_LE(std::fabs(F), (c.apex ? 1e-6 : 1e-9) * scale) << "F " << F;
        if (c.apex)
        {
            for (int i = 3; i < n; ++i) EXPECT_EQ(updated[i], 0.0);
            EXPECT_EQ(updated[0], updated[1]);
            EXPECT_EQ(updated[0], updated[2]);
        }
        r.plastic_strain->At(0) = kappa0;
        r.yield_stress->At(0) = 0.0;

        // The tangent against central differences on the written entries.
        const double bound = 1e-6 * (s.bulk_modulus + 4.0 * s.shear_modulus / 3.0);
        const bool zz = c.dimension == 3 || c.axisymmetric;
        for (int j = 0; j < n; ++j)
        {
            if (j == 2 && !zz) continue;
            const std::vector<double> column = CentralColumn(returned, c.strain, j, 1e-8, n);
            for (int i = 0; i < n; ++i)
            {
                if (i == 2 && !zz) continue;
                EXPECT_NEAR(tangent.At(i, j), column[i], bound) << "entry " << i << ", " << j;
            }
        }
    }
}

// States that stay elastic: inside the surface, an equivalent stress that
// does not increase, and a non-zero stage code; the yield value is stored.
TEST_F(GaussPointModel, DruckerPragerElasticStates)
{
    ElementStressRecord& r = Point(DruckerPragerSolid(1e4, 1e6, 30.0, 10.0), 2);
    CSolidProperties& s = S();
    s.SetupDruckerPragerParameters();
    const double beyond[4] = {-4e-4, -1e-3, 2e-4, 1.5e-3};
    const double inside[4] = {-1e-6, -2e-6, 0.0, 1e-6};
    struct Case
    {
        const char* name;
        const double* strain;
        double stored_yield;
        int stage;
    };
    const Case cases[] = {{"inside", inside, 0.0, 0},
                          {"no increase", beyond, 1e9, 0},
                          {"stage 11", beyond, 0.0, 11},
                          {"stage 1", beyond, 0.0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        r.yield_stress->At(0) = c.stored_yield;
        deformation_stage_code = c.stage;
        double stress[4], expected[4], multiplier = 1.0;
        ElasticIncrement(s, c.strain, stress, 4);
        ElasticIncrement(s, c.strain, expected, 4);
        EXPECT_FALSE(s.DruckerPragerStressIntegration(0, r, stress, multiplier, 1));
        EXPECT_EQ(multiplier, 0.0);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(stress[i], expected[i], 1e-9 * 1e5);
        EXPECT_EQ(r.plastic_strain->At(0), 0.0);
        EXPECT_NEAR(r.yield_stress->At(0), DruckerPragerYield(s, stress, 4, 0.0) +
                                               s.cohesion_factor * s.initial_yield_value,
                    1e-9);
        double no_return[4];
        ElasticIncrement(s, c.strain, no_return, 4);
        r.yield_stress->At(0) = c.stored_yield;
        EXPECT_FALSE(s.DruckerPragerStressNoReturnMapping(0, r, no_return, 0));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(no_return[i], expected[i], 1e-9 * 1e5);
    }
    deformation_stage_code = 0;
}

// The integration without return mapping: its sub-step counts, the
// fraction applied plastically at a first yield, and the final scaling
// onto the surface.
TEST_F(GaussPointModel, DruckerPragerWithoutReturnMapping)
{
    struct Count
    {
        double F, Y;
        int steps;
    };
    for (const Count& c : {Count{250.0, 8.0, 100}, Count{1.0, 8.0, 2}, Count{0.99, 8.0, 1},
                           Count{4.0, 8.0, 5}, Count{-1.0, 8.0, 0}})
        EXPECT_EQ(DruckerPragerSubSteps(c.F, c.Y), c.steps) << c.F << " " << c.Y;

    ElementStressRecord& r =
        Point(DruckerPragerSolid(1e4, 0.0, -0.0, -0.0, "DRUCKER-PRAGER NORETURNMAPPING"), 2);
    CSolidProperties& s = S();
    EXPECT_EQ(s.plasticity_model, 10);
    s.SetupDruckerPragerParameters();
    // Pure shear of a frictionless solid from zero stress: the elastic part
    // ends on the surface, the plastic part stays there.
    const double strain[4] = {0.0, 0.0, 0.0, 1e-3};
    double stress[4];
    ElasticIncrement(s, strain, stress, 4);
    ASSERT_TRUE(s.DruckerPragerStressNoReturnMapping(0, r, stress, 1));
    EXPECT_NEAR(DruckerPragerYield(s, stress, 4, r.plastic_strain->At(0)), 0.0, 1e-9 * 1e4);
    EXPECT_NEAR(r.yield_stress->At(0), s.cohesion_factor * 1e4, 1e-9 * 1e4);
    EXPECT_NEAR(stress[3], s.cohesion_factor * 1e4 / std::sqrt(2.0), 1e-9 * 1e4);
    EXPECT_EQ(stress[0], 0.0);
    // The tangent: D - g a^T / d removes the shear stiffness of the flow
    // direction, so a further shear strain along it gives no stress.
    Math_Group::Matrix tangent(4, 4);
    s.IsotropicElasticityMatrix(2, tangent);
    s.DruckerPragerTangent(tangent);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(tangent.At(i, 3), 0.0, 1e-9 * s.shear_modulus);
    EXPECT_NEAR(tangent.At(0, 0), s.lame_lambda + 2.0 * s.shear_modulus, 1e-6);
}

// --- Cam-clay ---------------------------------------------------------------

constexpr double kM = 1.2, kLambda = 0.2, kKappa = 0.05, kVoid = 1.0, kPc = 1e5;

std::string CamClaySolid(double overconsolidation, double p_min = 1e3)
{
    using assembly_test::Text;
    return ElasticSolid(3e7, 0.3,
                        "$PLASTICITY\nCAM-CLAY\n" + Text(kM) + "\n" + Text(kLambda) + "\n" +
                            Text(kKappa) + "\n" + Text(overconsolidation) + "\n" + Text(kVoid) +
                            "\n" + Text(kPc) + "\n0\n0\n0\n" + Text(p_min) + "\n");
}

class CamClay : public GaussPointModel
{
protected:
    // The point at the stress sigma with p_c and the void ratio e.
    ElementStressRecord& At(const std::string& solid, int dimension, const std::vector<double>& sigma,
                            double p_c, double e = kVoid)
    {
        ElementStressRecord& r = Point(solid, dimension);
        // A NEWTON deformation step: the plasticity is active.
        deformation_coupling_mode = 101;
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            for (int i = 0; i < r.StressComponents(); ++i)
                r.current_stress->At(i, g) = sigma[static_cast<std::size_t>(i)];
            r.camclay_history_1->At(g) = p_c;
            r.camclay_history_2->At(g) = e;
        }
        return r;
    }
    static double MeanStress(const double* sigma) { return -(sigma[0] + sigma[1] + sigma[2]) / 3.0; }
    // The mean stress stored at Gauss point 0.
    static double StoredMeanStress(const ElementStressRecord& r)
    {
        const Math_Group::Matrix& s = *r.current_stress;
        return -(s.At(0, 0) + s.At(1, 0) + s.At(2, 0)) / 3.0;
    }
    static double Q(const double* sigma, int n)
    {
        double s[6];
        for (int i = 0; i < n; ++i) s[i] = sigma[i];
        RemoveMeanStress(s);
        return std::sqrt(1.5 * TensorDoubleContraction(s, s, n > 4 ? 3 : 2));
    }
};

// Isotropic compression on the normal consolidation line to about twice
// the preconsolidation pressure in 100 equal increments, then unloading:
// de = -lambda dln p, then -kappa dln p.
TEST_F(CamClay, IsotropicCompressionAndUnloading)
{
    ElementStressRecord& r = At(CamClaySolid(1.0), 3, {-kPc, -kPc, -kPc, 0, 0, 0}, kPc);
    CSolidProperties& s = S();
    Math_Group::Matrix tangent(6, 6);
    // d eps_v = lambda ln 2 / v over 100 increments.
    const double step = kLambda * std::log(2.0) / (1.0 + kVoid) / 300.0;
    auto run = [&](double sign)
    {
        const double p0 = StoredMeanStress(r) , e0 = r.camclay_history_2->At(0);
        for (int k = 0; k < 100; ++k)
        {
            double e[6] = {sign * step, sign * step, sign * step, 0, 0, 0};
            s.CamClayStressIntegration(0, r, e, tangent, 1);
            for (int i = 0; i < 6; ++i) r.current_stress->At(i, 0) = e[i];
        }
        const double p1 = StoredMeanStress(r);
        return std::pair<double, double>{r.camclay_history_2->At(0) - e0, std::log(p1 / p0)};
    };
    const auto [loading_de, loading_dlnp] = run(-1.0);
    EXPECT_GT(loading_dlnp, 0.6);
    EXPECT_NEAR(loading_de, -kLambda * loading_dlnp, 0.01 * std::fabs(loading_de));
    // On the line the preconsolidation pressure follows the mean stress.
    EXPECT_NEAR(r.camclay_history_1->At(0), StoredMeanStress(r),
                1e-3 * kPc);
    const double p_c = r.camclay_history_1->At(0);
    const auto [unloading_de, unloading_dlnp] = run(0.2);
    EXPECT_LT(unloading_dlnp, 0.0);
    EXPECT_NEAR(unloading_de, -kKappa * unloading_dlnp, 0.01 * std::fabs(unloading_de));
    EXPECT_EQ(r.camclay_history_1->At(0), p_c);
}

// A return mapping lands on the surface of its new p_c; the consistent
// tangent equals central differences, with shear and without (q_t = 0).
TEST_F(CamClay, ReturnMappingAndTangent)
{
    struct Case
    {
        const char* name;
        int dimension;
        std::vector<double> strain;
    };
    const std::vector<Case> cases = {
        {"plane shear", 2, {-2e-2, -1e-2, -1.5e-2, 2e-2}},
        {"3-D shear", 3, {-2e-2, -1e-2, -1.5e-2, 2e-2, -1e-2, 5e-3}},
        {"isotropic", 3, {-2e-2, -2e-2, -2e-2, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        const double p = 0.8 * kPc;
        ElementStressRecord& r = At(CamClaySolid(1.0), c.dimension, {-p, -p, -p, 0, 0, 0}, kPc);
        CSolidProperties& s = S();
        const int n = r.StressComponents();
        Math_Group::Matrix tangent(n, n), probe(n, n);
        const StressFunction integrated = [&](const double* e, double* stress)
        {
            for (int i = 0; i < n; ++i) stress[i] = e[i];
            s.CamClayStressIntegration(0, r, stress, probe, 0);
        };
        std::vector<double> stress = c.strain;
        s.CamClayStressIntegration(0, r, stress.data(), tangent, 0);
        EXPECT_EQ(r.camclay_history_1->At(0), kPc);
        EXPECT_EQ(r.plastic_strain->At(0), 0.0);

        // The update pass: on the surface of the new preconsolidation
        // pressure.
        std::vector<double> updated = c.strain;
        s.CamClayStressIntegration(0, r, updated.data(), probe, 1);
        const double p_new = MeanStress(updated.data()), q_new = Q(updated.data(), n);
        const double p_c = r.camclay_history_1->At(0);
        EXPECT_GT(p_c, kPc);
        const double F = p_new * (p_new - p_c) + q_new * q_new / (kM * kM);
        EXPECT_LT(std::fabs(F), 1e-5 * p_c * p_c) << "F " << F;
        for (int i = 0; i < n; ++i) EXPECT_NEAR(updated[i], stress[i], 1e-9 * kPc);
        r.camclay_history_1->At(0) = kPc;
        r.camclay_history_2->At(0) = kVoid;
        r.plastic_strain->At(0) = 0.0;

        double scale = 0.0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) scale = std::fmax(scale, std::fabs(tangent.At(i, j)));
        for (int j = 0; j < n; ++j)
        {
            const std::vector<double> column = CentralColumn(integrated, c.strain, j, 1e-9, n);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(tangent.At(i, j), column[i], 1e-5 * scale) << "entry " << i << ", " << j;
        }
    }
}

// Elastic states: no overconsolidation (p_c then follows the stress in
// update passes), a trial in tension, and the moduli of p_min.
TEST_F(CamClay, ElasticStates)
{
    ElementStressRecord& r = At(CamClaySolid(0.0), 2, {-2e5, -1e5, -1e5, 3e4}, kPc);
    CSolidProperties& s = S();
    Math_Group::Matrix tangent(4, 4);
    double e[4] = {-1e-2, 0.0, 0.0, 0.0};
    s.CamClayStressIntegration(0, r, e, tangent, 1);
    const double p = MeanStress(e), q = Q(e, 4);
    EXPECT_NEAR(r.camclay_history_1->At(0), p + q * q / (kM * kM * p), 1e-9 * kPc);
    EXPECT_EQ(r.plastic_strain->At(0), 0.0);
    // The moduli of the stored mean stress 4e5 / 3.
    EXPECT_NEAR(s.bulk_modulus, (1.0 + kVoid) * 4e5 / 3.0 / kKappa, 1e-6);

    Reset();
    ElementStressRecord& t = At(CamClaySolid(1.0, 5e3), 2, {100.0, 100.0, 100.0, 0.0}, 10.0);
    double pull[4] = {1e-3, 1e-3, 1e-3, 0.0};
    S().CamClayStressIntegration(0, t, pull, tangent, 0);
    EXPECT_LT(MeanStress(pull), 0.0);
    // |p| = 100 below p_min = 5e3: the moduli of p_min, the tangent elastic.
    EXPECT_NEAR(S().bulk_modulus, (1.0 + kVoid) * 5e3 / kKappa, 1e-9);
    EXPECT_NEAR(tangent.At(0, 0), S().lame_lambda + 2.0 * S().shear_modulus, 1e-6);
    EXPECT_EQ(t.plastic_strain->At(0), 0.0);

    // A linear deformation step keeps a state beyond the surface elastic and
    // warns once per solid.
    Reset();
    ElementStressRecord& linear = At(CamClaySolid(1.0), 2, {-kPc, -kPc, -kPc, 0.0}, kPc);
    deformation_coupling_mode = 1;
    testing::internal::CaptureStderr();
    for (int k = 0; k < 2; ++k)
    {
        double squeeze[4] = {-1e-2, -1e-2, -1e-2, 0.0};
        S().CamClayStressIntegration(0, linear, squeeze, tangent, 1);
        EXPECT_NEAR(MeanStress(squeeze), kPc + 3e-2 * S().bulk_modulus, 1e-6 * kPc);
    }
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings, "Warning: Cam-clay plasticity of the " + S().BlockName() +
                            " is inactive under a linear deformation step (NEWTON turns it on)\n");
    EXPECT_EQ(linear.camclay_history_1->At(0), kPc);
    deformation_coupling_mode = 0;
}

// The swelling variant (swelling pressure type 3): the swelling index and
// strain coefficient, the bulk modulus floor, the sub-steps of an elastic
// isotropic compression, and a plastic increment ending on the surface.
class CamClaySwelling : public CamClay
{
protected:
    // Swelling parameters kappa0, a, A, c, b, p_r; x and y at the point.
    void Swelling(double kappa0, double a, double A, double c, double b, double p_r, double x,
                  double y)
    {
        CSolidProperties& s = S();
        s.swelling_pressure_type = 3;
        s.youngs_modulus_data = std::make_unique<Math_Group::Matrix>(9, 1);
        const double values[9] = {kappa0, a, A, c, b, p_r, 0.0, x, y};
        for (int i = 0; i < 9; ++i) s.youngs_modulus_data->At(i) = values[i];
    }
};

TEST_F(CamClaySwelling, CoefficientsAndModuli)
{
    ElementStressRecord& r = At(CamClaySolid(1.0), 2, {-100.0, -100.0, -100.0, 0.0}, kPc);
    CSolidProperties& s = S();
    Swelling(0.05, 2.0, 1e-3, 0.5, 0.1, 1e6, 0.2, 0.0);
    // p >= p_r exp(-1/c): no swelling strain.
    EXPECT_EQ(s.SwellingStrainCoefficient(1e6 * std::exp(-2.0)), 0.0);
    EXPECT_EQ(s.SwellingStrainCoefficient(2e6), 0.0);
    const double p = 1e4;
    EXPECT_NEAR(s.SwellingStrainCoefficient(p),
                1e-3 * (1.0 + 0.5 * std::log(p / 1e6)) * std::exp(0.1 * 0.2) / (3.0 * 2.0), 1e-15);
    EXPECT_NEAR(s.youngs_modulus_data->At(6), 0.05 * 1.4, 1e-15);
    s.UpdateSwellingIndex(-1.0);
    EXPECT_NEAR(s.youngs_modulus_data->At(6), 0.05 * 0.001, 1e-18);
    // A small mean stress: the bulk modulus floor 1e7.
    Math_Group::Matrix tangent(4, 4);
    double e[4] = {-1e-6, 0.0, 0.0, 0.0};
    s.CamClayStressIntegrationSwelling(0, r, e, tangent, 0);
    EXPECT_DOUBLE_EQ(s.bulk_modulus, 1e7);
}

TEST_F(CamClaySwelling, ElasticCompressionAndPlasticIncrement)
{
    // No swelling strain (p_r small), kappa(x) = kappa: dp = v p / kappa
    // deps_v with the stored void ratio.
    const double p0 = 5e5, dv = 2e-2;
    ElementStressRecord& r = At(CamClaySolid(1.0), 3, {-p0, -p0, -p0, 0, 0, 0}, 1e8);
    CSolidProperties& s = S();
    Swelling(kKappa, 0.0, 1e-3, 0.5, 0.0, 1.0, 0.0, 0.0);
    Math_Group::Matrix tangent(6, 6);
    double e[6] = {-dv / 3.0, -dv / 3.0, -dv / 3.0, 0, 0, 0};
    s.CamClayStressIntegrationSwelling(0, r, e, tangent, 1);
    // The error measure sees deviators only: an isotropic path takes two
    // modified-Euler sub-steps of one half, p0 (1 + r/2 + r^2/8)^2 with
    // r = v deps_v / kappa (the exact p0 exp(r) lies 1.6 % above).
    const double half = 1.0 + 0.4 + 0.08;
    EXPECT_NEAR(MeanStress(e), p0 * half * half, 1e-12 * p0);
    EXPECT_NEAR(r.camclay_history_2->At(0), kVoid - (1.0 + kVoid) * dv, 1e-15);
    EXPECT_EQ(r.camclay_history_1->At(0), 1e8);

    // Beyond the surface: the end state lies on the surface of the stored
    // preconsolidation pressure.
    Reset();
    ElementStressRecord& q = At(CamClaySolid(1.0), 3, {-8e4, -8e4, -8e4, 0, 0, 0}, kPc);
    Swelling(kKappa, 0.0, 1e-3, 0.5, 0.0, 1.0, 0.0, 0.0);
    double shear[6] = {-2e-2, -1e-2, -1.5e-2, 2e-2, -1e-2, 5e-3};
    S().CamClayStressIntegrationSwelling(0, q, shear, tangent, 1);
    const double p = MeanStress(shear), qq = Q(shear, 6), p_c = q.camclay_history_1->At(0);
    EXPECT_GT(p_c, kPc);
    EXPECT_GT(q.plastic_strain->At(0), 0.0);
    EXPECT_LT(std::fabs(p * (p - p_c) + qq * qq / (kM * kM)), 1e-6 * p_c * p_c);
}

// Local iterations that end at their limit warn, ten lines at most until
// the next reset, which counts the rest, and the model continues with the
// last iterate; a non-finite result ends the run naming element and point.
TEST_F(CamClay, IterationLimitAndNonFiniteResults)
{
    ResetLocalIterationWarnings();
    ElementStressRecord& r = At(CamClaySolid(1.0), 2, {-8e4, -8e4, -8e4, 0.0}, kPc);
    S().current_element_index = 7;
    const double tolerance = deformation_newton_tolerance;
    deformation_newton_tolerance = 1e-40;  // never met
    Math_Group::Matrix tangent(4, 4);
    testing::internal::CaptureStderr();
    for (int k = 0; k < 12; ++k)
    {
        double e[4] = {-2e-2, -1e-2, -1.5e-2, 2e-2};
        S().CamClayStressIntegration(1, r, e, tangent, 0);
        const double p = MeanStress(e), q = Q(e, 4);
        EXPECT_GT(p, kPc);
        EXPECT_TRUE(std::isfinite(q));
    }
    ResetLocalIterationWarnings();
    const std::string warnings = testing::internal::GetCapturedStderr();
    deformation_newton_tolerance = tolerance;
    const std::string line = "Warning: Cam-clay plasticity: the local iteration of element 7, "
                             "Gauss point 1 ended at its limit of 400 passes without meeting its "
                             "tolerance\n";
    std::string expected;
    for (int k = 0; k < 10; ++k) expected += line;
    expected += "Warning: 2 further local iterations of the plasticity models ended at their "
                "limit\n";
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(LocalIterationWarningCount(), 0);

    Reset();
    ElementStressRecord& d = Point(DruckerPragerSolid(1e4, 1e6, 30.0, 10.0), 2);
    S().SetupDruckerPragerParameters();
    S().current_element_index = 3;
    double stress[4] = {std::nan(""), -1e5, 0.0, 1e5}, multiplier = 0.0;
    PMX_EXPECT_FATAL(S().DruckerPragerStressIntegration(2, d, stress, multiplier, 0),
                     "Error in Drucker-Prager plasticity: element 3, Gauss point 2: the returned "
                     "stress is not finite");
}

// --- Creep ------------------------------------------------------------------

class Creep : public GaussPointModel
{
protected:
    void SetUp() override
    {
        GaussPointModel::SetUp();
        time_step_size = 1.0;
    }
};

TEST_F(Creep, NortonPexaAndHydrostaticStress)
{
    Point(ElasticSolid(3e7, 0.25, "$CREEP NORTON\n1e-6 1\n"), 2);
    double stress[4] = {3.0, 0.0, 0.0, 0.0}, creep[4] = {0, 0, 0, 0};
    S().CreepStrainIncrement(4, stress, creep, 0.0);
    const double expected[4] = {-2e-6, 1e-6, 1e-6, 0.0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(creep[i], expected[i], 1e-18);
    EXPECT_NEAR(stress[0], 2.0, 1e-15);

    // PEXA at 50 degrees: g = 1.5 A exp(-Q / (R T)) s_eq^n dt.
    Reset();
    time_step_size = 2.0;
    Point(ElasticSolid(3e7, 0.25, "$CREEP PEXA\n1e-6 2 5e4\n"), 3);
    double s3[6] = {0.0, 0.0, -6.0, 0.0, 0.0, 0.0}, c3[6] = {};
    S().CreepStrainIncrement(6, s3, c3, 50.0);
    const double g = 2.0 * 1.5 * 1e-6 * std::exp(-5e4 / (8.314472 * 323.15)) * 36.0;
    EXPECT_NEAR(c3[2], g * 2.0 / 3.0 * 1.0, 1e-12 * g);
    EXPECT_NEAR(c3[0], -g / 3.0, 1e-12 * g);

    // A hydrostatic stress creeps under no model.
    for (const char* line : {"$CREEP NORTON\n1e-6 1\n", "$CREEP PEXA\n1e-6 2 5e4\n",
                             "$CREEP LUBBY2\n1e6 0 0 1e5 0 0 1e6\n"})
    {
        Reset();
        ElementStressRecord& r = Point(ElasticSolid(3e7, 0.25, line), 2);
        double h[4] = {-5.0, -5.0, -5.0, 0.0}, c[4] = {};
        if (S().creep_model == 1000)
            S().Lubby2CreepStrainIncrement(r, h, c, 0.0);
        else
            S().CreepStrainIncrement(4, h, c, 0.0);
        for (double x : c) EXPECT_EQ(x, 0.0) << line;
    }
}

// LUBBY2 at a constant stress sigma_zz = -sigma over N steps: the Kelvin
// strain saturates geometrically towards t, the Maxwell part grows
// linearly; once the Kelvin strain reaches t only the Maxwell part creeps.
TEST_F(Creep, Lubby2AtConstantStress)
{
    const double eta_M0 = 1e4, m = 0.01, l = 0.002, eta_K0 = 500.0, k1 = 0.02, k2 = 0.01,
                 G_K0 = 800.0, sigma = 10.0, dt = 0.5;
    time_step_size = dt;
    using assembly_test::Text;
    ElementStressRecord& r = Point(
        ElasticSolid(3e7, 0.25,
                     "$CREEP LUBBY2\n" + Text(eta_M0) + " " + Text(m) + " " + Text(l) + " " +
                         Text(eta_K0) + " " + Text(k1) + " " + Text(k2) + " " + Text(G_K0) + "\n"),
        3);
    CSolidProperties& s = S();
    const int N = 20;
    double total_zz = 0.0;
    for (int step = 0; step < N; ++step)
    {
        s.ResetCreepState();
        for (int g = 0; g < 3; ++g)
        {
            double stress[6] = {0, 0, -sigma, 0, 0, 0}, creep[6] = {};
            s.Lubby2CreepStrainIncrement(r, stress, creep, 0.0);
            if (g == 0) total_zz += creep[2];
        }
        s.AccumulateCreepState(r, 3);
    }
    const double t = sigma * std::exp(k1 * sigma) / G_K0;
    const double eta_K = eta_K0 * std::exp(k2 * sigma), eta_M = eta_M0 * std::exp(m * sigma);
    const double theta = std::exp(l * 273.16);
    const double kelvin = t * (1.0 - std::pow(1.0 - dt * sigma / (t * eta_K), N));
    // The vector carries minus the creep strain: -eps_zz.
    EXPECT_NEAR(-total_zz, -(kelvin + N * dt * sigma / (theta * eta_M)), 1e-10 * kelvin);
    double e[6];
    for (int i = 0; i < 6; ++i) e[i] = r.model_history->At(i, 0);
    EXPECT_NEAR(std::sqrt(2.0 / 3.0 * TensorDoubleContraction(e, e, 3)), kelvin, 1e-10 * kelvin);

    // Saturated: the Kelvin strain at t gives the Maxwell rate alone.
    for (int i = 0; i < 6; ++i) r.model_history->At(i, 0) = 0.0;
    r.model_history->At(2, 0) = -t;
    r.model_history->At(0, 0) = r.model_history->At(1, 0) = t / 2.0;
    s.ResetCreepState();
    double stress[6] = {0, 0, -sigma, 0, 0, 0}, creep[6] = {};
    s.Lubby2CreepStrainIncrement(r, stress, creep, 0.0);
    EXPECT_NEAR(creep[2], dt * sigma / (theta * eta_M), 1e-12);
    EXPECT_NEAR(s.creep_data->At(2, 1), 0.0, 1e-15);
}
}  // namespace
