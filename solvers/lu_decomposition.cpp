#include "solvers/lu_decomposition.h"

#include <cmath>

namespace
{
// Replaces a pivot that is exactly zero, so that a matrix singular only
// after elimination still decomposes.
constexpr double kZeroPivot = 1.0e-30;
}  // namespace

void ludcmp(OdeMatrix& a, int n, OdeIntVector& indx, double& d)
{
    // vv_i = 1 / (largest |a_ij| of row i): the implicit row scale.
    static OdeVector vv;
    vv.Resize(1, n);
    for (int i = 1; i <= n; ++i)
    {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(a(i, j)));
        if (big == 0.0) ode_runtime_error("Singular matrix in routine ludcmp");
        vv[i] = 1.0 / big;
    }
    d = 1.0;
    for (int j = 1; j <= n; ++j)
    {
        // Upper part of column j: u_ij = a_ij - sum_{k<i} l_ik u_kj.
        for (int i = 1; i < j; ++i)
        {
            double sum = a(i, j);
            for (int k = 1; k < i; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
        }
        // Diagonal and below, before division by the pivot; the pivot row is
        // the one of largest scaled size (the last of equal ones).
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i)
        {
            double sum = a(i, j);
            for (int k = 1; k < j; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
            const double scaled = vv[i] * std::fabs(sum);
            if (scaled >= big)
            {
                big = scaled;
                imax = i;
            }
        }
        if (imax != j)
        {
            for (int k = 1; k <= n; ++k)
            {
                const double swap = a(imax, k);
                a(imax, k) = a(j, k);
                a(j, k) = swap;
            }
            d = -d;
            vv[imax] = vv[j];
        }
        indx[j] = imax;
        if (a(j, j) == 0.0) a(j, j) = kZeroPivot;
        // l_ij = a_ij / u_jj below the pivot.
        if (j != n)
        {
            const double inverse = 1.0 / a(j, j);
            for (int i = j + 1; i <= n; ++i) a(i, j) *= inverse;
        }
    }
}

void lu_backsubstitute(const OdeMatrix& a, int n, const OdeIntVector& indx, OdeVector& b)
{
    // Forward substitution L y = P b in the order of the swaps; the sums
    // start at the first non-zero entry of y.
    int first_nonzero = 0;
    for (int i = 1; i <= n; ++i)
    {
        const int ip = indx[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (first_nonzero != 0)
            for (int j = first_nonzero; j < i; ++j) sum -= a(i, j) * b[j];
        else if (sum != 0.0)
            first_nonzero = i;
        b[i] = sum;
    }
    // Back substitution U x = y.
    for (int i = n; i >= 1; --i)
    {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a(i, j) * b[j];
        b[i] = sum / a(i, i);
    }
}
