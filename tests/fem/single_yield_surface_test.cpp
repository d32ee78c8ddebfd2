// The single-yield-surface plasticity at one Gauss point: elastic states,
// the parameter groups of zero hardening rates, plastic sub-steps ending on
// the surface, and the consistent tangent against central differences of
// the integrated stress.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "deformation_test_support.h"
#include "materials/yield_surface.h"

namespace
{
using deformation_test::DeformationTest;
using deformation_test::ElasticSolid;
using deformation_test::Point;

// Drives the stress integration of one Gauss point directly, without solving a finite element
// problem. At() builds a one-element model and puts its points into a known state; a test turns a
// strain increment into an elastic stress increment and passes it to MatCalcStressKX, which
// replaces it with the total stress and returns 1 for a plastic step, 0 for an elastic one. The
// tests then compare the stress, the stored history or the tangent. The model lives in global
// state, so At() must come first, and tests that build several models call Reset() before each.
const std::vector<Point> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// alpha, beta, delta, eps, kappa, gamma, m: initial and final values.
const double kInitial[7] = {0.01, 0.1, 1e-4, 1e-4, 20.0, 0.5, 0.5};
const double kFinal[7] = {0.02, 0.2, 2e-4, 2e-4, 60.0, 0.8, 0.7};
// Plane models use only the first four components.
const double kStress[6] = {-120.0, -90.0, -100.0, 10.0, 5.0, -8.0};

// The solid with the rates C1, C2, C_xi (psi1 1.5, psi2 0.2, xi* 0.1).
std::string YieldSurfaceSolid(double C1, double C2, double C_xi)
{
    using assembly_test::Text;
    // The block holds 23 values, one per row: seven initial, seven final and nine further
    // parameters. They are read by position, so the order here matters.
    std::string rows;
    for (double value : kInitial) rows += Text(value) + "\n";
    for (double value : kFinal) rows += Text(value) + "\n";
    for (double value : {1.5, 0.2, C1, C2, C_xi, 0.1, 0.0, 0.0, 0.0}) rows += Text(value) + "\n";
    return ElasticSolid(3e4, 0.25, "$PLASTICITY\nSINGLE_YIELD_SURFACE\n" + rows);
}

class SingleYieldSurface : public DeformationTest
{
protected:
    // One unit square or cube of the solid, every point at kStress under a
    // NEWTON step with tolerance 1e-8.
    ElementStressRecord& At(const std::string& solid, int dimension)
    {
        if (dimension == 3)
            AddMeshWith(mesh_test::UnitCube(), {"0 hex 0 1 2 3 4 5 6 7"}, "");
        else
            AddMeshWith(kSquare, {"0 quad 0 1 2 3"}, "");
        ReadSolids(solid);
        CreateModel({{DEFORMATION, ""}});
        S().ComputeLameConstants();
        // Under this mode the integration may go plastic; the elastic test switches to mode 1 to
        // show the contrast.
        deformation_coupling_mode = 101;
        deformation_newton_tolerance = 1e-8;
        ElementStressRecord& r = *all_element_deformation_values[0];
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            for (int i = 0; i < r.StressComponents(); ++i) r.current_stress->At(i, g) = kStress[i];
            // Starting at the initial values lets the tests measure hardening as a departure from
            // kInitial. Plastic strain and shift are not set here; the tests count on them being
            // zero in a new record.
            for (int k = 0; k < 7; ++k) r.hardening_history->At(k, g) = kInitial[k];
        }
        return r;
    }
    static CSolidProperties& S() { return *solid_properties[0]; }
    static Math_Group::Matrix Elasticity(int n)
    {
        // Six components mean a solid model, otherwise the plane one with four components is used.
        Math_Group::Matrix D(n, n);
        S().IsotropicElasticityMatrix(n == 6 ? 3 : 2, D);
        return D;
    }
    // D e.
    static std::vector<double> Increment(const Math_Group::Matrix& D, const std::vector<double>& e)
    {
        const int n = D.Rows();
        std::vector<double> s(n, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) s[i] += D.At(i, j) * e[j];
        return s;
    }
    // F of the stored state of point g.
    static double StoredYield(const ElementStressRecord& r, int g)
    {
        const int n = r.StressComponents();
        double stress[6], xi[5], shift[6] = {}, h[7];
        for (int i = 0; i < n; ++i) stress[i] = r.current_stress->At(i, g);
        // The record keeps one shift component fewer than the stress has; ExpandShift supplies the
        // full set from them.
        for (int j = 0; j < n - 1; ++j) xi[j] = r.model_history->At(j, g);
        for (int k = 0; k < 7; ++k) h[k] = r.hardening_history->At(k, g);
        ExpandShift(xi, n, shift);
        return YieldSurfaceValue(EvaluateYieldSurfaceInvariants(stress, shift, n), h);
    }
};

const std::vector<double> kShear2 = {-2e-3, 1e-3, 0.0, 3e-3};
const std::vector<double> kShear3 = {-2e-3, 1e-3, 0.0, 3e-3, -1e-3, 2e-3};

TEST_F(SingleYieldSurface, ElasticStatesKeepTheTrialStress)
{
    ElementStressRecord& r = At(YieldSurfaceSolid(0.5, 0.5, 0.5), 2);
    const Math_Group::Matrix D = Elasticity(4);
    Math_Group::Matrix tangent(4, 4);
    // The start must lie inside the surface, or the small increment would not be an elastic case.
    ASSERT_LT(StoredYield(r, 0), 0.0);
    // A small increment stays inside; a plastic one under a non-zero stage
    // code or a linear deformation step stays elastic too.
    struct Case
    {
        const char* name;
        double scale;
        int stage, coupling;
    };
    // The last two cases use the full increment, which yields from this same state in the tests
    // below, so only the stage code or the mode can keep them elastic.
    for (const Case& c : {Case{"inside", 0.01, 0, 101}, Case{"stage code", 1.0, 11, 101},
                          Case{"linear step", 1.0, 0, 1}})
    {
        SCOPED_TRACE(c.name);
        deformation_stage_code = c.stage;
        deformation_coupling_mode = c.coupling;
        std::vector<double> e = kShear2;
        for (double& x : e) x *= c.scale;
        std::vector<double> stress = Increment(D, e);
        // Copied before the call, because the stress array is overwritten with the total.
        const std::vector<double> increment = stress;
        testing::internal::CaptureStderr();
        EXPECT_EQ(S().MatCalcStressKX(0, r, D, tangent, stress.data(), 1), 0);
        testing::internal::GetCapturedStderr();
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(stress[i], kStress[i] + increment[i]);
        // Compared exactly: an elastic step must leave the history untouched, which also lets the
        // next case start from the same state.
        for (int k = 0; k < 7; ++k) EXPECT_EQ(r.hardening_history->At(k, 0), kInitial[k]);
        EXPECT_EQ(r.plastic_strain->At(0), 0.0);
    }
    // The stage code is global and At() does not set it, so it is put back for later tests.
    deformation_stage_code = 0;
}

TEST_F(SingleYieldSurface, ZeroRatesKeepTheirParameterGroups)
{
    struct Case
    {
        double C1, C2;
        int dimension;
    };
    for (const Case& c : {Case{0.0, 0.5, 2}, Case{0.5, 0.0, 2}, Case{0.5, 0.5, 3}})
    {
        SCOPED_TRACE("C1 " + std::to_string(c.C1) + ", C2 " + std::to_string(c.C2));
        Reset();
        ElementStressRecord& r = At(YieldSurfaceSolid(c.C1, c.C2, 0.5), c.dimension);
        const int n = r.StressComponents();
        const Math_Group::Matrix D = Elasticity(n);
        Math_Group::Matrix tangent(n, n);
        std::vector<double> stress = Increment(D, n == 6 ? kShear3 : kShear2);
        // The last argument is 1, and the updated history is read from the record below; the
        // tangent test passes 0 to repeat the step from one state.
        EXPECT_EQ(S().MatCalcStressKX(0, r, D, tangent, stress.data(), 1), 1);
        for (int i = 0; i < n; ++i) r.current_stress->At(i, 0) = stress[i];
        EXPECT_GT(r.plastic_strain->At(0), 0.0);
        // The sub-steps must end on the surface: at most the Newton tolerance outside it and less
        // than 1e-6 inside.
        EXPECT_LE(StoredYield(r, 0), 1e-8);
        EXPECT_GT(StoredYield(r, 0), -1e-6);
        for (int k = 0; k < 7; ++k)
        {
            // C1 drives the first five parameters, alpha to kappa, and C2 the last two, gamma and
            // m. With C1 = 0 the first five must stay exactly at their initial values while the
            // other two move.
            const double rate = k < 5 ? c.C1 : c.C2;
            if (rate == 0.0)
            {
                EXPECT_EQ(r.hardening_history->At(k, 0), kInitial[k]) << k;
                continue;
            }
            // A hardening parameter moves towards its final value.
            EXPECT_GT(r.hardening_history->At(k, 0), kInitial[k]) << k;
            EXPECT_LT(r.hardening_history->At(k, 0), kFinal[k]) << k;
        }
        // The shift moved.
        double shift = 0.0;
        // Absolute values keep components of opposite sign from cancelling.
        for (int j = 0; j < n - 1; ++j) shift += std::fabs(r.model_history->At(j, 0));
        EXPECT_GT(shift, 0.0);
    }
}

TEST_F(SingleYieldSurface, ConsistentTangentEqualsCentralDifferences)
{
    for (int dimension : {2, 3})
    {
        SCOPED_TRACE(dimension);
        Reset();
        ElementStressRecord& r = At(YieldSurfaceSolid(0.5, 0.5, 0.5), dimension);
        const int n = r.StressComponents();
        const Math_Group::Matrix D = Elasticity(n);
        Math_Group::Matrix tangent(n, n), probe(n, n);
        const std::vector<double> e0 = n == 6 ? kShear3 : kShear2;
        // Integrates a perturbed strain from the same stored state. The matrix goes to probe so
        // that the tangent under test is not overwritten, and the return value must be 1, since a
        // difference across the onset of yielding would not match a plastic tangent.
        const auto integrate = [&](const std::vector<double>& e)
        {
            std::vector<double> stress = Increment(D, e);
            EXPECT_EQ(S().MatCalcStressKX(0, r, D, probe, stress.data(), 0), 1);
            return stress;
        };
        std::vector<double> stress = Increment(D, e0);
        ASSERT_EQ(S().MatCalcStressKX(0, r, D, tangent, stress.data(), 0), 1);
        // Perturbing strain component j gives column j of the tangent, one row per stress
        // component.
        for (int j = 0; j < n; ++j)
        {
            const double h = 1e-7;
            std::vector<double> plus = e0, minus = e0;
            plus[j] += h;
            minus[j] -= h;
            const std::vector<double> sp = integrate(plus), sm = integrate(minus);
            for (int i = 0; i < n; ++i)
            {
                const double expected = (sp[i] - sm[i]) / (2 * h);
                // The absolute part covers entries near zero, where a relative bound would vanish:
                // an expected 2000 allows 0.2 + 0.01 = 0.21, an expected 0 allows 0.01.
                EXPECT_NEAR(tangent.At(i, j), expected, 1e-4 * std::fabs(expected) + 1e-2)
                    << i << "," << j;
            }
        }
    }
}
}  // namespace
