#include "solvers/lu_decomposition.h"

#include <cmath>

namespace
{
// Replaces a pivot that is exactly zero, so that a matrix singular only
// after elimination still decomposes.
constexpr double kZeroPivot = 1.0e-30;
}  // namespace

// The loops below run zero-based over the storage of the one-based ranges
// (entry (i, j) of a at m[(i - 1) s + j - 1], s the number of columns).

void ludcmp(OdeMatrix& a, int n, OdeIntVector& indx, double& d)
{
    assert(a.RowLower() == 1 && a.ColumnLower() == 1 && a.Rows() >= n && a.Columns() >= n);
    assert(indx.Lower() == 1 && indx.Size() >= n);
    double* m = a.Data();
    const int s = a.Columns();
    // vv_i = 1 / (largest |a_ij| of row i): the implicit row scale.
    static OdeVector scale;
    scale.Resize(1, n);
    double* vv = scale.Data();
    for (int i = 0; i < n; ++i)
    {
        double big = 0.0;
        for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(m[i * s + j]));
        if (big == 0.0) ode_runtime_error("Singular matrix in routine ludcmp");
        vv[i] = 1.0 / big;
    }
    d = 1.0;
    for (int j = 0; j < n; ++j)
    {
        // Upper part of column j: u_ij = a_ij - sum_{k<i} l_ik u_kj.
        for (int i = 0; i < j; ++i)
        {
            double sum = m[i * s + j];
            for (int k = 0; k < i; ++k) sum -= m[i * s + k] * m[k * s + j];
            m[i * s + j] = sum;
        }
        // Diagonal and below, before division by the pivot; the pivot row is
        // the one of largest scaled size (the last of equal ones).
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; ++i)
        {
            double sum = m[i * s + j];
            for (int k = 0; k < j; ++k) sum -= m[i * s + k] * m[k * s + j];
            m[i * s + j] = sum;
            const double scaled = vv[i] * std::fabs(sum);
            if (scaled >= big)
            {
                big = scaled;
                imax = i;
            }
        }
        if (imax != j)
        {
            for (int k = 0; k < n; ++k)
            {
                const double swap = m[imax * s + k];
                m[imax * s + k] = m[j * s + k];
                m[j * s + k] = swap;
            }
            d = -d;
            vv[imax] = vv[j];
        }
        indx[j + 1] = imax + 1;
        double& pivot = m[j * s + j];
        if (pivot == 0.0) pivot = kZeroPivot;
        // l_ij = a_ij / u_jj below the pivot.
        const double inverse = 1.0 / pivot;
        for (int i = j + 1; i < n; ++i) m[i * s + j] *= inverse;
    }
}

void lu_backsubstitute(const OdeMatrix& a, int n, const OdeIntVector& indx, OdeVector& b)
{
    assert(a.RowLower() == 1 && a.ColumnLower() == 1 && a.Rows() >= n && a.Columns() >= n);
    assert(indx.Lower() == 1 && b.Lower() == 1 && indx.Size() >= n && b.Size() >= n);
    const double* m = a.Data();
    const int s = a.Columns();
    double* x = b.Data();
    const int* swaps = indx.Data();
    // Forward substitution L y = P b in the order of the swaps; the sums
    // start at the first non-zero entry of y.
    int first_nonzero = -1;
    for (int i = 0; i < n; ++i)
    {
        const int ip = swaps[i] - 1;
        double sum = x[ip];
        x[ip] = x[i];
        if (first_nonzero >= 0)
            for (int j = first_nonzero; j < i; ++j) sum -= m[i * s + j] * x[j];
        else if (sum != 0.0)
            first_nonzero = i;
        x[i] = sum;
    }
    // Back substitution U x = y.
    for (int i = n - 1; i >= 0; --i)
    {
        double sum = x[i];
        for (int j = i + 1; j < n; ++j) sum -= m[i * s + j] * x[j];
        x[i] = sum / m[i * s + i];
    }
}
