#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/stiff_ode.h"

namespace
{
// Steps allowed in one call.
constexpr int kMaxSteps = 20000;
}  // namespace

void odeint(OdeVector& ystart, int nvar, double x1, double x2, double eps, double h1, double hmin,
            double& hnext_out, int& nok, int& nbad, OdeDerivatives derivs, OdeJacobian jacobian,
            OdeStepper stepper, long node)
{
    nok = nbad = 0;
    // A reaction step of length zero changes nothing.
    if (x1 == x2)
    {
        hnext_out = h1;
        return;
    }
    // Work arrays, kept from call to call.
    static OdeVector y;
    static OdeVector dydx;
    static OdeVector yscal;
    y.Resize(1, nvar);
    dydx.Resize(1, nvar);
    yscal.Resize(1, nvar);

    double x = x1;
    double h = x2 - x1 >= 0.0 ? std::fabs(h1) : -std::fabs(h1);
    // No proposal yet: a value no trial length equals, so that the first
    // step of every call starts afresh in the stepper.
    double hnext = std::numeric_limits<double>::quiet_NaN();
    double hdid = 0.0;
    for (int i = 1; i <= nvar; ++i) y[i] = ystart[i];
    for (int step = 1; step <= kMaxSteps; ++step)
    {
        derivs(x, y, dydx, nvar, node);
        // Errors are absolute below 1 and relative above.
        for (int i = 1; i <= nvar; ++i) yscal[i] = std::max(1.0, std::fabs(y[i]));
        // The last step ends exactly at x2.
        if ((x + h - x2) * (x + h - x1) > 0.0) h = x2 - x;
        stepper(y, dydx, nvar, x, h, eps, yscal, hdid, hnext, derivs, jacobian, node);
        if (hdid == h)
            ++nok;
        else
            ++nbad;
        if ((x - x2) * (x2 - x1) >= 0.0)
        {
            for (int i = 1; i <= nvar; ++i) ystart[i] = y[i];
            hnext_out = hnext;
            return;
        }
        if (std::fabs(hnext) <= hmin) ode_runtime_error("Step size too small in odeint");
        h = hnext;
    }
    ode_runtime_error("Too many steps in routine odeint");
}
