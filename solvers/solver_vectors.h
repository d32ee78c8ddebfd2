// Vector operations of the Krylov solvers that do in one pass over memory
// what would otherwise take two or three: on large systems the solvers are
// bound by memory traffic. Each gives the same values, in the same order of
// summation, as the separate operations.
#pragma once

// x += a p; r -= a q; returns (r, r)
inline double UpdateSolutionAndResidual(double* x, double* r, double a, const double* p,
                                        const double* q, int n)
{
    double rr = 0.0;
    for (int i = 0; i < n; ++i)
    {
        x[i] += a * p[i];
        r[i] -= a * q[i];
        rr += r[i] * r[i];
    }
    return rr;
}

// z = x + a y; returns (z, z)
inline double CombineWithNorm(const double* x, double a, const double* y, double* z, int n)
{
    double zz = 0.0;
    for (int i = 0; i < n; ++i)
    {
        z[i] = x[i] + a * y[i];
        zz += z[i] * z[i];
    }
    return zz;
}

// p = r + beta (p - omega v)
inline void UpdateDirection(double* p, const double* r, const double* v, double beta, double omega,
                            int n)
{
    for (int i = 0; i < n; ++i) p[i] = r[i] + beta * (p[i] - omega * v[i]);
}

// x += a p, then x += b s
inline void AddTwoScaled(double* x, double a, const double* p, double b, const double* s, int n)
{
    for (int i = 0; i < n; ++i) x[i] = (x[i] + a * p[i]) + b * s[i];
}

// (t, s) and (t, t)
inline void TwoInnerProducts(const double* t, const double* s, int n, double& ts, double& tt)
{
    ts = 0.0;
    tt = 0.0;
    for (int i = 0; i < n; ++i)
    {
        ts += t[i] * s[i];
        tt += t[i] * t[i];
    }
}
