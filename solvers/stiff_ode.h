// The stiff integrator of the kinetic reactions: the concentrations of one
// node over one time step, y' = f(x, y), with x the time.
//
// `odeint` is the adaptive driver: it steps from x1 to x2 with a stepper,
// measuring errors against max(1, |y_i|) (absolute below 1, relative above).
// `stifbs` is the semi-implicit extrapolation stepper (Bader and Deuflhard):
// the semi-implicit midpoint rule (`semi_implicit_midpoint`) is run over the
// trial step with 2, 6, 10, 14, 22, 34, 50, 70 substeps, each result is
// extrapolated polynomially to zero substep length (`poly_extrapolate`), and
// the step is accepted as soon as the extrapolation error is below eps; the
// row of the table where convergence is expected (the order) and the next
// step length are chosen to give the least work per unit step. The linear
// systems (1 - h df/dy) are solved by LU decomposition (lu_decomposition.h).
//
// All vectors are one-based (1..n); the Jacobian is the callback after the
// derivative function. The stepper keeps one set of order and work tables for
// the whole run (not re-entrant); its work arrays are reused from call to
// call. Every failure ends the run through `ode_runtime_error`.
#pragma once

#include "solvers/index_range.h"

// Writes the n derivatives f(x, y) into dydx[1..n].
using OdeDerivatives = void (*)(double x, const OdeVector& y, OdeVector& dydx, int n, long node);
// Writes df/dx into dfdx[1..n] and df_i/dy_j into dfdy(i, j), 1 <= i, j <= n.
using OdeJacobian = void (*)(double x, const OdeVector& y, OdeVector& dfdx, OdeMatrix& dfdy, int n,
                             long node);
// One step from xx with the trial length htry: advances y and xx, sets the
// length done (hdid) and the proposed next length (hnext).
using OdeStepper = void (*)(OdeVector& y, const OdeVector& dydx, int nv, double& xx, double htry,
                            double eps, const OdeVector& yscal, double& hdid, double& hnext,
                            OdeDerivatives derivs, OdeJacobian jacobian, long node);

// Integrates ystart[1..nvar] from x1 to x2 (backwards when x2 < x1) with the
// relative tolerance eps, the first trial length h1 (its sign is taken from
// x2 - x1) and the smallest allowed length hmin. On return ystart holds the
// values at x2, hnext_out the stepper's last proposal, nok and nbad the steps
// taken with the trial length and with a reduced one. x1 = x2 returns at once
// with ystart unchanged, nok = nbad = 0 and hnext_out = h1. At most 20000
// steps; "Step size too small in odeint" when a proposal is at most hmin in
// absolute value.
void odeint(OdeVector& ystart, int nvar, double x1, double x2, double eps, double h1, double hmin,
            double& hnext_out, int& nok, int& nbad, OdeDerivatives derivs, OdeJacobian jacobian,
            OdeStepper stepper, long node);

// The extrapolation step; calls the Jacobian once, at (xx, y).
void stifbs(OdeVector& y, const OdeVector& dydx, int nv, double& xx, double htry, double eps,
            const OdeVector& yscal, double& hdid, double& hnext, OdeDerivatives derivs,
            OdeJacobian jacobian, long node);

// y at xs + htot into yout, in nstep substeps h = htot/nstep of
// (1 - h J) delta_k = h f_k - delta_{k-1} (first: h (f_0 + h df/dx)).
void semi_implicit_midpoint(const OdeVector& y, const OdeVector& dydx, const OdeVector& dfdx,
                            const OdeMatrix& dfdy, int n, double xs, double htot, int nstep,
                            OdeVector& yout, OdeDerivatives derivs, long node);

// Puts the iest-th estimate yest, made with the squared substep length xest,
// into the stepper's extrapolation table; yz receives the values extrapolated
// to xest = 0, dy their error estimate.
void poly_extrapolate(int iest, double xest, const OdeVector& yest, OdeVector& yz, OdeVector& dy,
                      int nv);

// Rows of the extrapolation table (KMAXX) and entries of the substep sequence.
constexpr int kStiffMaxRows = 7;
constexpr int kStiffSequenceLength = 8;

// The work tables of a tolerance and system size: a[1..8] the work of the
// rows (a[1] counts the Jacobian as nv evaluations), alf[k][q] for
// 1 <= k < q <= 7 the correction factors, kmax the largest row in use.
struct StiffWorkTables
{
    double a[kStiffSequenceLength + 1] = {};
    double alf[kStiffMaxRows + 1][kStiffMaxRows + 1] = {};
    int kmax = 0;
};
StiffWorkTables MakeStiffWorkTables(double eps, int nv);

// The stepper's run-wide state: `first` marks a step after a change, kopt the
// row where convergence is expected, nvold and epsold the size and tolerance
// of the tables, xnew the abscissa reached by the last step (-1e29 when the
// tables were remade).
struct StiffStepState
{
    int first = 1;
    int kopt = 0;
    int nvold = -1;
    double epsold = -1.0;
    double xnew = 0.0;
    StiffWorkTables tables;
};
const StiffStepState& StiffStepCurrentState();
