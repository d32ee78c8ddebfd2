#include <algorithm>
#include <cmath>

#include "solvers/stiff_ode.h"

namespace
{
// Substeps of the rows of the extrapolation table (nseq[0] is unused).
constexpr int kSubsteps[kStiffSequenceLength + 1] = {0, 2, 6, 10, 14, 22, 34, 50, 70};
// Share of the tolerance given to the order estimate, and the safety factor
// of a failed step's reduction.
constexpr double kSafe1 = 0.25;
constexpr double kSafe2 = 0.7;
// A failed step shrinks by a factor between these two.
constexpr double kReduceMax = 1.0e-5;
constexpr double kReduceMin = 0.7;
// Floor of the scaled error.
constexpr double kTiny = 1.0e-30;
// Floor of the step-change factor: a step grows at most tenfold.
constexpr double kScaleMax = 0.1;
// Abscissa and proposal that no step reaches: set when the tables are
// remade, so that the next step starts as a first one.
constexpr double kNoAbscissa = -1.0e29;

StiffStepState state;

// The extrapolation table d(1..nv, 1..7) and its abscissae x[1..7] of the
// step in progress, and the stepper's work arrays.
struct StepWork
{
    OdeMatrix d;
    OdeVector x;
    OdeVector c;
    OdeVector dfdx;
    OdeMatrix dfdy;
    OdeVector err;
    OdeVector yerr;
    OdeVector ysav;
    OdeVector yseq;
};
StepWork work;

// a[1] = first + 1, a[k+1] = a[k] + nseq[k+1]: the work to reach each row.
void CumulativeWork(double a[], double first)
{
    a[1] = first + 1.0;
    for (int k = 1; k <= kStiffMaxRows; ++k) a[k + 1] = a[k] + kSubsteps[k + 1];
}
}  // namespace

const StiffStepState& StiffStepCurrentState() { return state; }

StiffWorkTables MakeStiffWorkTables(double eps, int nv)
{
    StiffWorkTables t;
    const double eps1 = kSafe1 * eps;
    CumulativeWork(t.a, kSubsteps[1]);
    // alf[k][q] = eps1^((a[k+1] - a[q+1]) / ((a[q+1] - a[1] + 1) (2k + 1)))
    for (int q = 2; q <= kStiffMaxRows; ++q)
        for (int k = 1; k < q; ++k)
            t.alf[k][q] = std::pow(eps1, (t.a[k + 1] - t.a[q + 1]) /
                                             ((t.a[q + 1] - t.a[1] + 1.0) * (2 * k + 1)));
    // The work counts the Jacobian as nv evaluations of the derivatives.
    CumulativeWork(t.a, kSubsteps[1] + nv);
    // The first row whose extra work is not repaid by its gain in order.
    int kopt = 2;
    while (kopt < kStiffMaxRows && !(t.a[kopt + 1] > t.a[kopt] * t.alf[kopt - 1][kopt])) ++kopt;
    t.kmax = kopt;
    return t;
}

void stifbs(OdeVector& y, const OdeVector& dydx, int nv, double& xx, double htry, double eps,
            const OdeVector& yscal, double& hdid, double& hnext, OdeDerivatives derivs,
            OdeJacobian jacobian, long node)
{
    StepWork& w = work;
    w.d.Resize(1, nv, 1, kStiffMaxRows);
    w.x.Resize(1, kStiffMaxRows);
    w.dfdx.Resize(1, nv);
    w.dfdy.Resize(1, nv, 1, nv);
    w.err.Resize(1, kStiffMaxRows);
    w.yerr.Resize(1, nv);
    w.ysav.Resize(1, nv);
    w.yseq.Resize(1, nv);

    // New tables for a new tolerance or system size.
    if (eps != state.epsold || nv != state.nvold)
    {
        hnext = state.xnew = kNoAbscissa;
        state.tables = MakeStiffWorkTables(eps, nv);
        state.epsold = eps;
        state.nvold = nv;
        state.kopt = state.tables.kmax;
    }
    const double* a = state.tables.a;
    const auto& alf = state.tables.alf;
    const int kmax = state.tables.kmax;

    double h = htry;
    for (int i = 1; i <= nv; ++i) w.ysav[i] = y[i];
    jacobian(xx, y, w.dfdx, w.dfdy, nv, node);
    // A step that does not continue the last one starts as a first step.
    if (xx != state.xnew || h != hnext)
    {
        state.first = 1;
        state.kopt = kmax;
    }
    bool reduced = false;
    int k = 0;
    int km = 0;
    for (;;)
    {
        bool accepted = false;
        double red = 1.0;
        for (k = 1; k <= kmax; ++k)
        {
            state.xnew = xx + h;
            if (state.xnew == xx) ode_runtime_error("step size underflow in stifbs");
            semi_implicit_midpoint(w.ysav, dydx, w.dfdx, w.dfdy, nv, xx, h, kSubsteps[k], w.yseq,
                                   derivs, node);
            const double substep = h / kSubsteps[k];
            poly_extrapolate(k, substep * substep, w.yseq, y, w.yerr, nv);
            if (k == 1) continue;
            // Scaled error of row k and the step factor it asks for:
            // err[k-1] = (errmax / SAFE1)^(1 / (2k - 1)).
            double errmax = kTiny;
            for (int i = 1; i <= nv; ++i) errmax = std::max(errmax, std::fabs(w.yerr[i] / yscal[i]));
            errmax /= eps;
            km = k - 1;
            w.err[km] = std::pow(errmax / kSafe1, 1.0 / (2 * km + 1));
            if (k < state.kopt - 1 && !state.first) continue;
            if (errmax < 1.0)
            {
                accepted = true;
                break;
            }
            // Give up the step as soon as convergence is not expected within
            // the rows still to come.
            const int kopt = state.kopt;
            if (k == kmax || k == kopt + 1)
            {
                red = kSafe2 / w.err[km];
                break;
            }
            if (k == kopt && alf[kopt - 1][kopt] < w.err[km])
            {
                red = 1.0 / w.err[km];
                break;
            }
            if (kopt == kmax && alf[km][kmax - 1] < w.err[km])
            {
                red = alf[km][kmax - 1] * kSafe2 / w.err[km];
                break;
            }
            if (alf[km][kopt] < w.err[km])
            {
                red = alf[km][kopt - 1] / w.err[km];
                break;
            }
        }
        if (accepted) break;
        red = std::max(std::min(red, kReduceMin), kReduceMax);
        h *= red;
        reduced = true;
    }

    xx = state.xnew;
    hdid = h;
    state.first = 0;
    // The row of least work per unit step sets the order and the next length.
    double wrkmin = 1.0e35;
    double scale = 1.0;
    for (int kk = 1; kk <= km; ++kk)
    {
        const double fact = std::max(w.err[kk], kScaleMax);
        const double work_per_step = fact * a[kk + 1];
        if (work_per_step < wrkmin)
        {
            scale = fact;
            wrkmin = work_per_step;
            state.kopt = kk + 1;
        }
    }
    hnext = h / scale;
    // One order higher when the step converged without reduction at or
    // beyond the expected row and the higher order pays.
    if (state.kopt >= k && state.kopt != kmax && !reduced)
    {
        const double fact = std::max(scale / alf[state.kopt - 1][state.kopt], kScaleMax);
        if (a[state.kopt + 1] * fact <= wrkmin)
        {
            hnext = h / fact;
            ++state.kopt;
        }
    }
}

void poly_extrapolate(int iest, double xest, const OdeVector& yest, OdeVector& yz, OdeVector& dy,
                      int nv)
{
    OdeMatrix& d = work.d;
    OdeVector& x = work.x;
    OdeVector& c = work.c;
    d.Resize(1, nv, 1, kStiffMaxRows);
    x.Resize(1, kStiffMaxRows);
    c.Resize(1, nv);

    x[iest] = xest;
    for (int j = 1; j <= nv; ++j) dy[j] = yz[j] = yest[j];
    if (iest == 1)
    {
        for (int j = 1; j <= nv; ++j) d(j, 1) = yest[j];
        return;
    }
    // Neville's scheme towards xest = 0, one diagonal of the table per
    // earlier estimate; dy is the last correction.
    for (int j = 1; j <= nv; ++j) c[j] = yest[j];
    for (int k1 = 1; k1 < iest; ++k1)
    {
        const double delta = 1.0 / (x[iest - k1] - xest);
        const double f1 = xest * delta;
        const double f2 = x[iest - k1] * delta;
        for (int j = 1; j <= nv; ++j)
        {
            const double q = d(j, k1);
            d(j, k1) = dy[j];
            const double difference = c[j] - q;
            dy[j] = f1 * difference;
            c[j] = f2 * difference;
            yz[j] += dy[j];
        }
    }
    for (int j = 1; j <= nv; ++j) d(j, iest) = dy[j];
}
