// Vector operations of the Krylov solvers that do in one pass over memory
// what would otherwise take two or three: on large systems the solvers are
// bound by memory traffic. Each gives the same values, in the same order of
// summation, as the separate operations.
#pragma once

#include <cmath>

#include "geometry/vector_arithmetic.h"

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

// The direction update of the conjugate-gradient family as
// MLinearCombination(p, beta, r, 1, p) forms it, for the entries first to
// last - 1: p = beta p + r, or p + r when beta is 1 within the machine
// epsilon; p = r in the first iteration.
class DirectionUpdate
{
public:
    DirectionUpdate(double beta, bool first)
        : beta_(beta), first_(first), beta_is_one_(IsOneWithinEpsilon(beta))
    {
    }
    void operator()(double* p, const double* r, int first, int last) const
    {
        for (int j = first; j < last; ++j)
            p[j] = first_ ? r[j] : beta_is_one_ ? p[j] + r[j] : beta_ * p[j] + r[j];
    }

private:
    double beta_;
    bool first_;
    bool beta_is_one_;
};
