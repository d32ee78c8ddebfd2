// The single yield surface: its derivatives against central differences,
// the sub-step counts of an increment and the scaled-pivoting LU solver.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/yield_surface.h"

namespace
{
// A surface with every term active (alpha, beta, delta, eps, kappa, gamma, m).
const double kParameters[7] = {0.2, 0.1, 1e-4, 1e-5, 50.0, 0.6, 0.4};
// kPsi1 shapes the root term of the flow potential, while kPsi2 scales only its part linear in I1.
// The second derivative of a linear term is zero, so FlowDirection takes both values but
// FlowHessian takes kPsi1 alone.
constexpr double kPsi1 = 1.5;
constexpr double kPsi2 = 0.3;

// The first three entries of stress and shift are the normal ones and the rest are shear. Both
// arrays keep six entries for plane states too, with zeros at the end, because StressDifference
// copies six whatever the component count.
struct Point
{
    const char* name;
    int components;
    double stress[6];
    double shift[6];
};
// Compressive states, 2-D and 3-D, unshifted and shifted (traceless shifts).
const Point kPoints[] = {
    {"plane, unshifted", 4, {-120.0, -80.0, -95.0, 17.0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    {"plane, shifted", 4, {-120.0, -80.0, -95.0, 17.0, 0, 0}, {0.05, -0.02, -0.03, 0.01, 0, 0}},
    {"3-D, shifted", 6, {-140.0, -60.0, -90.0, 12.0, -8.0, 21.0},
     {-0.04, 0.03, 0.01, 0.02, -0.015, 0.01}},
};

// The invariants are rebuilt from the stress on each call, so a difference of F also includes the
// change that reaches f through them.
double F(const double* stress, const double* shift, int v, const double* h)
{
    return YieldSurfaceValue(EvaluateYieldSurfaceInvariants(stress, shift, v), h);
}

// The central difference of f with respect to stress entry j.
template <class Function>
double StressDifference(Function f, const double* stress, int j)
{
    double plus[6], minus[6];
    for (int i = 0; i < 6; ++i) plus[i] = minus[i] = stress[i];
    // The step is 1e-3 in stress units, about 1e-5 of the stresses of order 100 used here. A much
    // larger step would add truncation error, a much smaller one would lose digits in the
    // subtraction.
    const double step = 1e-5 * 100.0;
    plus[j] += step;
    minus[j] -= step;
    return (f(plus) - f(minus)) / (2.0 * step);
}

// Converts a tensor gradient to the derivative by a stored entry: normal entries count once, and a
// shear entry counts twice because it stands for two symmetric places.
double Weight(int j)
{
    return j < 3 ? 1.0 : 2.0;
}

TEST(YieldSurface, GradientsEqualCentralDifferences)
{
    for (const Point& p : kPoints)
    {
        SCOPED_TRACE(p.name);
        const int v = p.components;
        // These invariants belong to the undisturbed point and feed the analytic results. The
        // differences below build their own invariants for every moved stress.
        const YieldSurfaceInvariants inv = EvaluateYieldSurfaceInvariants(p.stress, p.shift, v);
        double gradient[6], m[6];
        YieldSurfaceGradient(inv, kParameters, p.shift, gradient);
        FlowDirection(inv, kParameters, kPsi1, kPsi2, m);
        // Stored row by row: row i is the component of the flow direction, column j the stress
        // entry it is derived by, so 16 values in plane strain and 36 in 3-D.
        std::vector<double> hessian(v * v);
        FlowHessian(inv, kParameters, kPsi1, p.shift, hessian.data());
        for (int j = 0; j < v; ++j)
        {
            // A shear entry stands for both tensor entries: its derivative is
            // twice the tensor gradient.
            const double dF = StressDifference(
                [&](const double* s) { return F(s, p.shift, v, kParameters); }, p.stress, j);
            // The tolerance is relative with a small absolute floor, so a derivative close to zero
            // does not demand exact agreement.
            EXPECT_NEAR(Weight(j) * gradient[j], dF, 1e-7 * std::fabs(dF) + 1e-10) << j;
            for (int i = 0; i < v; ++i)
            {
                // Component i of the flow direction is differenced as a function of stress entry
                // j. The lambda has to compute the whole direction to return that one component.
                const double dm = StressDifference(
                    [&](const double* s)
                    {
                        double mm[6];
                        FlowDirection(EvaluateYieldSurfaceInvariants(s, p.shift, v), kParameters,
                                      kPsi1, kPsi2, mm);
                        return mm[i];
                    },
                    p.stress, j);
                // No Weight here, unlike for the gradient: a shear column of the Hessian already
                // holds the derivative by the single stored entry.
                EXPECT_NEAR(hessian[i * v + j], dm, 1e-7 * std::fabs(dm) + 1e-11)
                    << i << "," << j;
            }
        }
    }
}

// Ties FlowDirection to a scalar potential, which holds for zero shift. The sum in G spells out
// which parameters carry the terms in I1 and its square.
TEST(YieldSurface, FlowDirectionIsThePotentialGradientWithoutShift)
{
    const Point& p = kPoints[2];
    const double none[6] = {};
    const auto G = [&](const double* s)
    {
        const YieldSurfaceInvariants inv = EvaluateYieldSurfaceInvariants(s, none, 6);
        return FlowPotentialRoot(inv, kParameters, kPsi1) +
               (1.0 + kPsi2) * kParameters[1] * inv.I1 + kParameters[3] * inv.I1 * inv.I1;
    };
    double m[6];
    FlowDirection(EvaluateYieldSurfaceInvariants(p.stress, none, 6), kParameters, kPsi1, kPsi2, m);
    for (int j = 0; j < 6; ++j)
    {
        const double dG = StressDifference(G, p.stress, j);
        // This tolerance is purely relative, so the test needs a point where no derivative of G
        // comes close to zero.
        EXPECT_NEAR(Weight(j) * m[j], dG, 1e-7 * std::fabs(dG)) << j;
    }
}

TEST(YieldSurface, ParameterDerivativesEqualCentralDifferences)
{
    for (const Point& p : kPoints)
    {
        SCOPED_TRACE(p.name);
        const int v = p.components;
        // The invariants depend on stress and shift but not on the parameters, so one evaluation
        // serves all the parameter differences.
        const YieldSurfaceInvariants inv = EvaluateYieldSurfaceInvariants(p.stress, p.shift, v);
        // dm has four columns per flow component, one for each of the first four parameters, and
        // is read as dm[4 * i + k].
        double dF[7], dm[6 * 4], m0[6];
        YieldSurfaceParameterGradient(inv, kParameters, dF);
        FlowParameterDerivatives(inv, kParameters, kPsi1, kPsi2, dm);
        FlowDirection(inv, kParameters, kPsi1, kPsi2, m0);
        for (int k = 0; k < 7; ++k)
        {
            double plus[7], minus[7];
            for (int i = 0; i < 7; ++i) plus[i] = minus[i] = kParameters[i];
            // The step scales with the parameter because the values run from 1e-5 to 50: it is
            // 1e-11 for the smallest and 5e-5 for the largest. A parameter of zero would give a
            // zero step and a division by zero.
            const double step = 1e-6 * std::fabs(kParameters[k]);
            plus[k] += step;
            minus[k] -= step;
            const double expected = (YieldSurfaceValue(inv, plus) - YieldSurfaceValue(inv, minus)) /
                                    (2.0 * step);
            EXPECT_NEAR(dF[k], expected, 1e-6 * std::fabs(expected) + 1e-9) << k;
            // Parameters 4 to 6 are checked in dF only, since dm has no columns for them.
            if (k >= 4) continue;
            double mp[6], mm[6];
            FlowDirection(inv, plus, kPsi1, kPsi2, mp);
            FlowDirection(inv, minus, kPsi1, kPsi2, mm);
            for (int i = 0; i < v; ++i)
            {
                const double d = (mp[i] - mm[i]) / (2.0 * step);
                EXPECT_NEAR(dm[4 * i + k], d, 1e-6 * std::fabs(d) + 1e-9) << i << "," << k;
            }
        }
    }
}

// Checks the count against the angle between the old and new deviators. The mean stress and the
// deviator's size must not matter.
TEST(YieldSurface, SubStepCountFollowsTheDeviatorAngle)
{
    const double none[6] = {};
    const double old_stress[6] = {-100.0, -50.0, -60.0, 10.0, 0, 0};
    // Same deviator direction, larger mean and size: parallel.
    const double parallel[6] = {-230.0, -130.0, -150.0, 20.0, 0, 0};
    // Deviator reversed: theta = pi.
    double reversed[6];
    // The mean is -70, so the old deviator is (-30, 20, 10, 10). Mirroring the normal entries
    // about the mean, -100 to -40 for example, and negating the shear gives exactly the opposite
    // deviator.
    const double mean = (old_stress[0] + old_stress[1] + old_stress[2]) / 3.0;
    for (int i = 0; i < 4; ++i)
        reversed[i] = (i < 3 ? 2.0 * mean : 0.0) - old_stress[i];
    // Purely hydrostatic, so the deviator is zero and has no direction to measure an angle from.
    const double hydrostatic[6] = {-70.0, -70.0, -70.0, 0, 0, 0};
    // A quarter turn: theta = pi / 2 gives 1 + floor(157.08) = 158.
    const double quarter_old[6] = {1.0, -1.0, 0.0, 0.0, 0, 0};
    // Pure shear, whose product with the deviator (1, -1, 0, 0) is zero.
    const double quarter_new[6] = {0.0, 0.0, 0.0, 1.0, 0, 0};
    // At angle zero the formula 1 + floor(100 theta) alone would give 1, yet 4 is expected, as it
    // is for the hydrostatic start below.
    EXPECT_EQ(YieldSurfaceSubStepCount(old_stress, parallel, none, 4), 4);
    // Here 100 pi = 314.16, so the count is 1 + 314 = 315.
    EXPECT_EQ(YieldSurfaceSubStepCount(old_stress, reversed, none, 4), 315);
    EXPECT_EQ(YieldSurfaceSubStepCount(hydrostatic, parallel, none, 4), 4);
    EXPECT_EQ(YieldSurfaceSubStepCount(quarter_old, quarter_new, none, 4), 158);
}

TEST(YieldSurface, ScaledLUSolvesWithPivoting)
{
    // A zero leading entry forces a row exchange; the scales make row 2 the
    // first pivot although row 1 has the larger raw entry.
    double a[9] = {0.0, 2.0, 1.0,  //
                   1000.0, 1.0, 5000.0,  //
                   3.0, 1.0, 1.0};
    // The decomposition overwrites a with its factors, so the right-hand side has to come from
    // this untouched copy.
    const double original[9] = {0.0, 2.0, 1.0, 1000.0, 1.0, 5000.0, 3.0, 1.0, 1.0};
    const double x[3] = {1.5, -2.0, 0.25};
    double b[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b[i] += original[3 * i + j] * x[j];
    int order[3];
    double scale[3];
    ASSERT_TRUE(LUDecomposeScaled(a, 3, order, scale));
    // Column 0 is compared after dividing by each row's largest entry: 0 / 2 = 0, 1000 / 5000 =
    // 0.2 and 3 / 3 = 1, so row 2 wins.
    EXPECT_EQ(order[0], 2);
    // The solver needs the factors and the row order from the decomposition, and it replaces b by
    // the solution.
    LUSolveScaled(a, 3, order, b);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], x[i], 1e-12);

    // The second row is twice the first, so elimination leaves 4 - 2 * 2 = 0 as the last pivot.
    double singular[4] = {1.0, 2.0, 2.0, 4.0};
    EXPECT_FALSE(LUDecomposeScaled(singular, 2, order, scale));
    // A row of zeros has no largest entry to scale by, which must also be reported as failure.
    double zero_row[4] = {1.0, 2.0, 0.0, 0.0};
    EXPECT_FALSE(LUDecomposeScaled(zero_row, 2, order, scale));
}
}  // namespace

namespace
{
// Plane-strain or 3-D isotropic elasticity, E = 3e4, nu = 0.25, acting on
// engineering shear strains.
std::vector<double> Elasticity(int v)
{
    const double E = 3e4, nu = 0.25;
    // Both constants come to 12000 here, so a normal diagonal entry is 36000, the normal coupling
    // 12000 and a shear entry G = 12000.
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), G = E / (2 * (1 + nu));
    std::vector<double> D(v * v, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D[i * v + j] = lambda + (i == j ? 2 * G : 0.0);
    for (int i = 3; i < v; ++i) D[i * v + i] = G;
    return D;
}

TEST(YieldSurfaceLocalSystem, JacobianEqualsCentralDifferencesOfTheResidual)
{
    const double final_parameters[7] = {0.3, 0.15, 2e-4, 2e-5, 80.0, 0.8, 0.5};
    for (const Point& point : kPoints)
    {
        SCOPED_TRACE(point.name);
        const int v = point.components;
        // The unknowns are ordered as v stresses, v - 1 shift entries, seven parameters and the
        // multiplier. For v = 4 these are slots 0-3, 4-6 and 7-13, then the last one.
        const int n = YieldSurfaceUnknowns(v);
        const std::vector<double> D = Elasticity(v);
        double target[6], start_shift[5];
        for (int i = 0; i < v; ++i) target[i] = point.stress[i] * 1.1 - 3.0;
        // Entry 2 of the shift is skipped because the shift is traceless and the other two normal
        // entries determine it: with 0.05 and -0.02 it is -0.03.
        for (int j = 0; j < v - 1; ++j) start_shift[j] = point.shift[j < 2 ? j : j + 1] * 0.9;
        // The step keeps plain pointers to D, target, start_shift and the parameter arrays, so
        // these must outlive every call that uses it.
        YieldSurfaceSubStep step;
        step.components = v;
        step.elasticity = D.data();
        step.psi1 = kPsi1;
        step.psi2 = kPsi2;
        step.hardening_rate = 0.7;
        step.shape_hardening_rate = 0.4;
        step.shift_rate = 0.9;
        step.shift_saturation = 0.2;
        step.final_parameters = final_parameters;
        step.target = target;
        step.start_shift = start_shift;
        step.start_parameters = kParameters;
        // The iterate: the point's stress and shift, moved parameters, a
        // non-zero multiplier.
        std::vector<double> x(n);
        for (int i = 0; i < v; ++i) x[i] = point.stress[i];
        for (int j = 0; j < v - 1; ++j) x[v + j] = point.shift[j < 2 ? j : j + 1];
        for (int k = 0; k < 7; ++k) x[2 * v - 1 + k] = kParameters[k] * 1.05;
        x[n - 1] = 0.003;
        std::vector<double> r(n), jacobian(n * n), rp(n), rm(n);
        YieldSurfaceLocalSystem(step, x.data(), r.data(), jacobian.data());
        for (int j = 0; j < n; ++j)
        {
            std::vector<double> xp = x, xm = x;
            // An unknown of zero, such as the shift entries of the unshifted point, takes a fixed
            // step, since a relative one would vanish.
            const double h = x[j] != 0.0 ? 1e-5 * std::fabs(x[j]) : 1e-5;
            xp[j] += h;
            xm[j] -= h;
            // With a null Jacobian pointer the call is used for the residual alone.
            YieldSurfaceLocalSystem(step, xp.data(), rp.data(), nullptr);
            YieldSurfaceLocalSystem(step, xm.data(), rm.data(), nullptr);
            for (int i = 0; i < n; ++i)
            {
                const double expected = (rp[i] - rm[i]) / (2 * h);
                EXPECT_NEAR(jacobian[i * n + j], expected, 1e-6 * std::fabs(expected) + 1e-7)
                    << "row " << i << ", column " << j;
            }
        }
    }
}

// Components and rates are not set here, so the test relies on the member defaults of
// YieldSurfaceSubStep matching v = 4 and zero rates.
TEST(YieldSurfaceLocalSystem, ZeroRatesDropTheirColumns)
{
    const Point& point = kPoints[1];
    const int v = 4, n = YieldSurfaceUnknowns(v);
    const std::vector<double> D = Elasticity(v);
    const double start_shift[3] = {0.05, -0.02, 0.01};
    YieldSurfaceSubStep step;
    step.elasticity = D.data();
    step.psi1 = kPsi1;
    // Start and final parameters are the same, so the parameters have nowhere to move and their
    // residuals can be exactly zero.
    step.final_parameters = kParameters;
    step.target = point.stress;
    step.start_shift = start_shift;
    step.start_parameters = kParameters;
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < v; ++i) x[i] = point.stress[i];
    for (int j = 0; j < 3; ++j) x[v + j] = start_shift[j];
    for (int k = 0; k < 7; ++k) x[2 * v - 1 + k] = kParameters[k];
    // The multiplier is not zero, so the zero columns checked below do not come from a vanishing
    // multiplier.
    x[n - 1] = 0.01;
    std::vector<double> r(n), jacobian(n * n);
    YieldSurfaceLocalSystem(step, x.data(), r.data(), jacobian.data());
    for (int j = 0; j < 3; ++j)
    {
        // Columns v to v + 2 belong to the shift. They are checked in the first stress row and in
        // the last row.
        EXPECT_EQ(jacobian[0 * n + v + j], 0.0);
        EXPECT_EQ(jacobian[(n - 1) * n + v + j], 0.0);
    }
    for (int k = 0; k < 7; ++k) EXPECT_EQ(jacobian[(n - 1) * n + 2 * v - 1 + k], 0.0);
    // At the start values the shift and parameter residuals vanish.
    for (int i = v; i < n - 1; ++i) EXPECT_EQ(r[i], 0.0) << i;
}
}  // namespace
