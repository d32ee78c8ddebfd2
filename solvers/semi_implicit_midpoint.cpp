#include "solvers/lu_decomposition.h"
#include "solvers/stiff_ode.h"

void semi_implicit_midpoint(const OdeVector& y, const OdeVector& dydx, const OdeVector& dfdx,
                            const OdeMatrix& dfdy, int n, double xs, double htot, int nstep,
                            OdeVector& yout, OdeDerivatives derivs, long node)
{
    // Work arrays, kept from call to call.
    static OdeIntVector indx;
    static OdeMatrix a;
    static OdeVector del;
    static OdeVector ytemp;
    indx.Resize(1, n);
    a.Resize(1, n, 1, n);
    del.Resize(1, n);
    ytemp.Resize(1, n);

    const double h = htot / nstep;
    // The iteration matrix 1 - h df/dy, decomposed once for all substeps.
    for (int i = 1; i <= n; ++i)
    {
        for (int j = 1; j <= n; ++j) a(i, j) = -h * dfdy(i, j);
        a(i, i) += 1.0;
    }
    double d = 0.0;
    ludcmp(a, n, indx, d);

    // First substep: (1 - hJ) delta_0 = h (f(xs, y) + h df/dx).
    for (int i = 1; i <= n; ++i) yout[i] = h * (dydx[i] + h * dfdx[i]);
    lu_backsubstitute(a, n, indx, yout);
    for (int i = 1; i <= n; ++i)
    {
        del[i] = yout[i];
        ytemp[i] = y[i] + del[i];
    }
    double x = xs + h;
    derivs(x, ytemp, yout, n, node);

    // Inner substeps: (1 - hJ)(delta_k - delta_{k-1}) = 2 (h f_k - delta_{k-1}).
    for (int step = 2; step <= nstep; ++step)
    {
        for (int i = 1; i <= n; ++i) yout[i] = h * yout[i] - del[i];
        lu_backsubstitute(a, n, indx, yout);
        for (int i = 1; i <= n; ++i)
        {
            del[i] += 2.0 * yout[i];
            ytemp[i] += del[i];
        }
        x += h;
        derivs(x, ytemp, yout, n, node);
    }

    // Last half step: y(xs + htot) = y_n + (1 - hJ)^-1 (h f_n - delta_{n-1}).
    for (int i = 1; i <= n; ++i) yout[i] = h * yout[i] - del[i];
    lu_backsubstitute(a, n, indx, yout);
    for (int i = 1; i <= n; ++i) yout[i] += ytemp[i];
}
