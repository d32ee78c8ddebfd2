// The stiff integrator against systems with exact solutions, its work
// tables, its step control at the ends of the interval, the LU decomposition
// and every fatal path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solvers/lu_decomposition.h"
#include "solvers/stiff_ode.h"
#include "test_support.h"

namespace
{
// The banner of the integrator's error exit after the message on standard
// output (both streams joined in the dying child).
std::string OdeFatalText(const std::string& message)
{
    return message + "\n\n \n Numerical Recipes run-time error...\n" + message +
           "\n...now exiting to system...\n";
}

// y1' = 998 y1 + 1998 y2, y2' = -999 y1 - 1999 y2; with y(0) = (1, 0):
// y1 = 2 e^-x - e^-1000x, y2 = -e^-x + e^-1000x.
void StiffPairDerivs(double, const OdeVector& y, OdeVector& dydx, int, long)
{
    dydx[1] = 998.0 * y[1] + 1998.0 * y[2];
    dydx[2] = -999.0 * y[1] - 1999.0 * y[2];
}
void StiffPairJacobian(double, const OdeVector&, OdeVector& dfdx, OdeMatrix& dfdy, int, long)
{
    dfdx[1] = dfdx[2] = 0.0;
    dfdy(1, 1) = 998.0;
    dfdy(1, 2) = 1998.0;
    dfdy(2, 1) = -999.0;
    dfdy(2, 2) = -1999.0;
}

// y' = -100 (y - cos x); with y(0) = 0:
// y = 1e4/(1 + 1e4) (cos x + sin x / 100 - e^-100x).
void RelaxingDerivs(double x, const OdeVector& y, OdeVector& dydx, int, long)
{
    dydx[1] = -100.0 * (y[1] - std::cos(x));
}
void RelaxingJacobian(double x, const OdeVector&, OdeVector& dfdx, OdeMatrix& dfdy, int, long)
{
    dfdx[1] = -100.0 * std::sin(x);
    dfdy(1, 1) = -100.0;
}
double RelaxingExact(double x)
{
    return 1e4 / (1.0 + 1e4) * (std::cos(x) + std::sin(x) / 100.0 - std::exp(-100.0 * x));
}

// The same with the time as the second unknown: y2' = 1.
void TimedRelaxingDerivs(double, const OdeVector& y, OdeVector& dydx, int, long)
{
    dydx[1] = -100.0 * (y[1] - std::cos(y[2]));
    dydx[2] = 1.0;
}
void TimedRelaxingJacobian(double, const OdeVector& y, OdeVector& dfdx, OdeMatrix& dfdy, int, long)
{
    dfdx[1] = dfdx[2] = 0.0;
    dfdy(1, 1) = -100.0;
    dfdy(1, 2) = -100.0 * std::sin(y[2]);
    dfdy(2, 1) = dfdy(2, 2) = 0.0;
}

// y_i' = -y_i, counting the calls; y = y0 e^-x.
int decay_derivs_calls = 0;
void DecayDerivs(double, const OdeVector& y, OdeVector& dydx, int n, long)
{
    ++decay_derivs_calls;
    for (int i = 1; i <= n; ++i) dydx[i] = -y[i];
}
void DecayJacobian(double, const OdeVector&, OdeVector& dfdx, OdeMatrix& dfdy, int n, long)
{
    for (int i = 1; i <= n; ++i)
    {
        dfdx[i] = 0.0;
        for (int j = 1; j <= n; ++j) dfdy(i, j) = i == j ? -1.0 : 0.0;
    }
}

// A stepper that records what the driver hands it and then steps with the
// extrapolation stepper.
std::vector<double> recorded_trials;
std::vector<double> recorded_scales;
void RecordingStepper(OdeVector& y, const OdeVector& dydx, int nv, double& xx, double htry,
                      double eps, const OdeVector& yscal, double& hdid, double& hnext,
                      OdeDerivatives derivs, OdeJacobian jacobian, long node)
{
    recorded_trials.push_back(htry);
    if (recorded_scales.empty())
        for (int i = 1; i <= nv; ++i) recorded_scales.push_back(yscal[i]);
    stifbs(y, dydx, nv, xx, htry, eps, yscal, hdid, hnext, derivs, jacobian, node);
}

// A stand-in stepper that always advances the trial length and proposes it
// again.
void FixedStepper(OdeVector&, const OdeVector&, int, double& xx, double htry, double,
                  const OdeVector&, double& hdid, double& hnext, OdeDerivatives, OdeJacobian, long)
{
    xx += htry;
    hdid = htry;
    hnext = htry;
}

// The stepper's state at the first derivative call inside the first step of
// a call (the driver's own call comes before it).
int state_probe_calls = 0;
StiffStepState state_at_first_substep;
void ProbingDecayDerivs(double x, const OdeVector& y, OdeVector& dydx, int n, long node)
{
    if (++state_probe_calls == 2) state_at_first_substep = StiffStepCurrentState();
    DecayDerivs(x, y, dydx, n, node);
}

OdeVector Values(const std::vector<double>& values)
{
    OdeVector v(1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i) + 1] = values[i];
    return v;
}
}  // namespace

TEST(StiffOdeTest, WorkTablesFollowToleranceAndSize)
{
    // Sequence 2, 6, 10, ...; a[1] = 2 + 1 + nv; kmax is the first row whose
    // extra work no longer pays, 7 when none.
    struct Case
    {
        double eps;
        int nv;
        double a1;
        int kmax;
    };
    const Case cases[] = {{1e-4, 3, 6, 5},  {1e-2, 1, 4, 4},  {1e-2, 3, 6, 4},
                          {1e-2, 10, 13, 4}, {1e-6, 3, 6, 7}, {1e-8, 3, 6, 7}};
    for (const Case& c : cases)
    {
        const StiffWorkTables t = MakeStiffWorkTables(c.eps, c.nv);
        EXPECT_EQ(t.a[1], c.a1) << "eps " << c.eps << " nv " << c.nv;
        EXPECT_EQ(t.kmax, c.kmax) << "eps " << c.eps << " nv " << c.nv;
    }
    const StiffWorkTables t = MakeStiffWorkTables(1e-4, 3);
    const double a[] = {6, 12, 22, 36, 58, 92, 142, 212};
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(t.a[k], a[k - 1]) << "a[" << k << "]";
    // alf[k][q] = (0.25 eps)^((a[k+1] - a[q+1]) / ((a[q+1] - a[1] + 1)(2k + 1)))
    // with the work before the Jacobian is counted (a[1] = 3).
    EXPECT_NEAR(t.alf[1][2], std::pow(0.25e-4, (9.0 - 19.0) / ((19.0 - 3.0 + 1.0) * 3.0)), 1e-12);
}

TEST(StiffOdeTest, StiffLinearPairMatchesExactSolution)
{
    OdeVector y = Values({1.0, 0.0});
    double hnext = 0.0;
    int nok = -1, nbad = -1;
    odeint(y, 2, 0.0, 1.0, 1e-8, 1e-4, 0.0, hnext, nok, nbad, StiffPairDerivs, StiffPairJacobian,
           stifbs, 0);
    // Exact: 2/e - e^-1000 and -1/e + e^-1000; the tolerance is the
    // worked case's, eps 1e-8 absolute on components below 1.
    EXPECT_NEAR(y[1], 0.73575888234, 1e-6);
    EXPECT_NEAR(y[2], -0.36787944117, 1e-6);
    EXPECT_GT(nok + nbad, 0);
    EXPECT_GT(std::fabs(hnext), 0.0);
}

TEST(StiffOdeTest, RelaxationToCosineWithTimeDerivative)
{
    OdeVector y = Values({0.0});
    double hnext = 0.0;
    int nok = 0, nbad = 0;
    odeint(y, 1, 0.0, 2.0, 1e-8, 1e-3, 0.0, hnext, nok, nbad, RelaxingDerivs, RelaxingJacobian,
           stifbs, 0);
    EXPECT_NEAR(y[1], RelaxingExact(2.0), 1e-6);
}

TEST(StiffOdeTest, TimeDerivativeActsAsTimeUnknown)
{
    // The same equation with the time as a second unknown (t' = 1, df/dt in
    // the Jacobian, no df/dx) must give the same midpoint result: df/dx
    // enters the first substep exactly as that Jacobian column would.
    const double x0 = 0.5, htot = 0.05;
    OdeVector y = Values({0.3});
    OdeVector dydx(1, 1), dfdx(1, 1), yout(1, 1);
    OdeMatrix dfdy(1, 1, 1, 1);
    RelaxingDerivs(x0, y, dydx, 1, 0);
    RelaxingJacobian(x0, y, dfdx, dfdy, 1, 0);
    semi_implicit_midpoint(y, dydx, dfdx, dfdy, 1, x0, htot, 6, yout, RelaxingDerivs, 0);

    OdeVector ya = Values({0.3, x0});
    OdeVector dydxa(1, 2), dfdxa(1, 2), youta(1, 2);
    OdeMatrix dfdya(1, 2, 1, 2);
    TimedRelaxingDerivs(0.0, ya, dydxa, 2, 0);
    TimedRelaxingJacobian(0.0, ya, dfdxa, dfdya, 2, 0);
    semi_implicit_midpoint(ya, dydxa, dfdxa, dfdya, 2, 0.0, htot, 6, youta, TimedRelaxingDerivs, 0);
    EXPECT_NEAR(youta[2], x0 + htot, 1e-15);
    EXPECT_NEAR(yout[1], youta[1], 1e-13);
    // Far from the end value without the time derivative.
    EXPECT_GT(std::fabs(yout[1] - y[1]), 1e-3);
}

TEST(StiffOdeTest, StepLongerThanIntervalIsCutToEndAtX2)
{
    recorded_trials.clear();
    recorded_scales.clear();
    // Components below 1 are measured against 1, larger ones against |y|.
    OdeVector y = Values({0.5, -3.0, 2.0});
    double hnext = 0.0;
    int nok = 0, nbad = 0;
    odeint(y, 3, 0.0, 0.1, 1e-6, 5.0, 0.0, hnext, nok, nbad, DecayDerivs, DecayJacobian,
           RecordingStepper, 0);
    ASSERT_EQ(recorded_trials.size(), 1u);
    EXPECT_EQ(recorded_trials[0], 0.1);
    EXPECT_EQ(nok, 1);
    EXPECT_EQ(nbad, 0);
    EXPECT_EQ(recorded_scales, (std::vector<double>{1.0, 3.0, 2.0}));
    const double e = std::exp(-0.1);
    EXPECT_NEAR(y[1], 0.5 * e, 1e-6);
    EXPECT_NEAR(y[2], -3.0 * e, 3e-6);
    EXPECT_NEAR(y[3], 2.0 * e, 2e-6);
}

TEST(StiffOdeTest, IntegratesBackwardsWhenX2IsBelowX1)
{
    recorded_trials.clear();
    recorded_scales.clear();
    // From y(1) = e^-1 back to y(0) = 1; the trial step of +0.01 turns
    // negative.
    OdeVector y = Values({std::exp(-1.0)});
    double hnext = 0.0;
    int nok = 0, nbad = 0;
    odeint(y, 1, 1.0, 0.0, 1e-8, 0.01, 0.0, hnext, nok, nbad, DecayDerivs, DecayJacobian,
           RecordingStepper, 0);
    ASSERT_FALSE(recorded_trials.empty());
    for (double h : recorded_trials) EXPECT_LT(h, 0.0);
    EXPECT_LT(hnext, 0.0);
    EXPECT_NEAR(y[1], 1.0, 1e-7);
}

TEST(StiffOdeTest, ZeroLengthIntervalReturnsAtOnce)
{
    decay_derivs_calls = 0;
    OdeVector y = Values({0.25, 4.0});
    double hnext = 0.0;
    int nok = -1, nbad = -1;
    odeint(y, 2, 3.0, 3.0, 1e-6, 0.5, 0.0, hnext, nok, nbad, DecayDerivs, DecayJacobian, stifbs, 0);
    EXPECT_EQ(y[1], 0.25);
    EXPECT_EQ(y[2], 4.0);
    EXPECT_EQ(nok, 0);
    EXPECT_EQ(nbad, 0);
    EXPECT_EQ(hnext, 0.5);
    EXPECT_EQ(decay_derivs_calls, 0);
}

TEST(StiffOdeTest, EveryCallAndEveryNewToleranceStartsAsFirstStep)
{
    // A new tolerance remakes the tables: the step starts with first = 1
    // and kopt = kmax.
    state_probe_calls = 0;
    OdeVector y = Values({1.0, 2.0, 3.0, 4.0});
    double hnext = 0.0;
    int nok = 0, nbad = 0;
    odeint(y, 4, 0.0, 0.5, 3e-5, 0.01, 0.0, hnext, nok, nbad, ProbingDecayDerivs, DecayJacobian,
           stifbs, 0);
    EXPECT_EQ(state_at_first_substep.first, 1);
    EXPECT_EQ(state_at_first_substep.kopt, state_at_first_substep.tables.kmax);
    EXPECT_EQ(state_at_first_substep.xnew, 0.0 + 0.01);
    ASSERT_GT(nok + nbad, 1);

    // A call that starts where the last ended, with the proposal as its
    // first trial, still starts afresh: the driver has no proposal yet.
    EXPECT_EQ(StiffStepCurrentState().first, 0);
    state_probe_calls = 0;
    const double x_end = StiffStepCurrentState().xnew;
    const double h1 = hnext;
    odeint(y, 4, x_end, x_end + 0.5, 3e-5, h1, 0.0, hnext, nok, nbad, ProbingDecayDerivs,
           DecayJacobian, stifbs, 0);
    EXPECT_EQ(state_at_first_substep.first, 1);
    EXPECT_EQ(state_at_first_substep.kopt, state_at_first_substep.tables.kmax);
    EXPECT_NEAR(y[4], 4.0 * std::exp(-1.0), 1e-4);
}

TEST(StiffOdeTest, TwentyThousandStepsAreAllowed)
{
    // Steps of 0.25 add up exactly: 20000 of them reach 5000.
    OdeVector y = Values({1.0});
    double hnext = 0.0;
    int nok = 0, nbad = 0;
    odeint(y, 1, 0.0, 5000.0, 1e-6, 0.25, 0.0, hnext, nok, nbad, DecayDerivs, DecayJacobian,
           FixedStepper, 0);
    EXPECT_EQ(nok, 20000);
    EXPECT_EQ(nbad, 0);
}

TEST(StiffOdeTest, LuDecompositionSolvesWithRowSwaps)
{
    // The first pivot is found in row 3 (scaled size 4/4 against 1/4 and
    // 1/2); the solution is x = (1, -2, 3).
    OdeMatrix a(1, 3, 1, 3);
    const double rows[3][3] = {{1, 4, 0}, {1, 2, 1}, {4, 1, 2}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
    OdeVector b = Values({1 - 8, 1 - 4 + 3, 4 - 2 + 6});
    OdeIntVector indx(1, 3);
    double d = 0.0;
    ludcmp(a, 3, indx, d);
    EXPECT_EQ(indx[1], 3);
    lu_backsubstitute(a, 3, indx, b);
    EXPECT_NEAR(b[1], 1.0, 1e-14);
    EXPECT_NEAR(b[2], -2.0, 1e-14);
    EXPECT_NEAR(b[3], 3.0, 1e-14);
    EXPECT_EQ(std::fabs(d), 1.0);
}

TEST(StiffOdeTest, ZeroPivotBecomesTinyAndDecompositionGoesOn)
{
    // Rows (1, 1) and (1, 1): equal candidates, so the last row is the
    // pivot; eliminating it leaves u22 = 0, replaced by 1e-30.
    OdeMatrix a(1, 2, 1, 2);
    a(1, 1) = a(1, 2) = a(2, 1) = a(2, 2) = 1.0;
    OdeIntVector indx(1, 2);
    double d = 0.0;
    ludcmp(a, 2, indx, d);
    EXPECT_EQ(indx[1], 2);
    EXPECT_EQ(indx[2], 2);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(a(2, 2), 1e-30);
    EXPECT_EQ(a(2, 1), 1.0);
}

TEST(StiffOdeTest, IndexRangesHoldTheirBounds)
{
    OdeVector v = dvector(-2, 2);
    EXPECT_EQ(v.Size(), 5);
    v[-2] = 1.0;
    v[2] = 5.0;
    EXPECT_EQ(v[-2] + v[2], 6.0);
    EXPECT_EQ(dvector(3, 2).Size(), 0);
    OdeMatrix m = matrix(0, 1, 5, 7);
    m(1, 7) = 2.0;
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Columns(), 3);
    EXPECT_EQ(m(1, 7), 2.0);
    EXPECT_EQ(m(0, 5), 0.0);
    // Resizing to the same range keeps the values.
    v.Resize(-2, 2);
    EXPECT_EQ(v[2], 5.0);
}

namespace
{
// The fatal paths, each as one call.
void DecomposeZeroRow()
{
    OdeMatrix a(1, 2, 1, 2);
    a(1, 1) = 1.0;
    OdeIntVector indx(1, 2);
    double d = 0.0;
    ludcmp(a, 2, indx, d);
}
void StepBelowResolution()
{
    // 1 + 1e-20 is 1.
    OdeVector y = Values({1.0});
    OdeVector dydx = Values({-1.0});
    OdeVector yscal = Values({1.0});
    double xx = 1.0, hdid = 0.0, hnext = 0.0;
    stifbs(y, dydx, 1, xx, 1e-20, 1e-6, yscal, hdid, hnext, DecayDerivs, DecayJacobian, 0);
}
void ProposalAtMostHmin()
{
    // The proposal after the first step of 0.01 is at most 0.1.
    OdeVector y = Values({1.0});
    double hnext = 0.0;
    int nok = 0, nbad = 0;
    odeint(y, 1, 0.0, 10.0, 1e-6, 0.01, 0.5, hnext, nok, nbad, DecayDerivs, DecayJacobian, stifbs,
           0);
}
void OneStepTooMany()
{
    // 20001 fixed steps of 0.25 are needed to reach 5000.25.
    OdeVector y = Values({1.0});
    double hnext = 0.0;
    int nok = 0, nbad = 0;
    odeint(y, 1, 0.0, 5000.25, 1e-6, 0.25, 0.0, hnext, nok, nbad, DecayDerivs, DecayJacobian,
           FixedStepper, 0);
}
void InvertedVectorRange() { dvector(5, 3); }
void InvertedIntRange() { ivector(2, 0); }
void InvertedRowRange() { matrix(1, -1, 1, 3); }
void InvertedColumnRange() { matrix(1, 3, 1, -2); }
}  // namespace

TEST(StiffOdeDeathTest, FatalPathsPrintMessageAndBanner)
{
    struct Case
    {
        void (*run)();
        const char* message;
    };
    const Case cases[] = {{DecomposeZeroRow, "Singular matrix in routine ludcmp"},
                          {StepBelowResolution, "step size underflow in stifbs"},
                          {ProposalAtMostHmin, "Step size too small in odeint"},
                          {OneStepTooMany, "Too many steps in routine odeint"},
                          {InvertedVectorRange, "allocation failure in dvector()"},
                          {InvertedIntRange, "allocation failure in ivector()"},
                          {InvertedRowRange, "allocation failure 1 in matrix()"},
                          {InvertedColumnRange, "allocation failure 2 in matrix()"}};
    for (const Case& c : cases) PMX_EXPECT_FATAL(c.run(), OdeFatalText(c.message)) << c.message;
}
