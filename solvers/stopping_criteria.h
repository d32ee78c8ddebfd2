// The stopping criteria of the iterative solvers: a solve has converged when
// the Euclidean norm of its residual is at most the threshold of the
// criterion.
#pragma once

#include <cstdint>

enum class StopCriterion : int32_t
{
    ABSOLUTE = 0,              // eps
    RELATIVE_B = 1,            // eps |b|
    RELATIVE_R0 = 2,           // eps |r0|
    RELATIVE_R0_IF_LARGE = 3,  // eps |r0| when |r0| > 1, else eps
    RELATIVE_X = 4,            // eps |x|, from the current x after every iteration
    RELATIVE_MAX_BXR0 = 5,     // eps max(|b|, |x0|, |r0|)
    RELATIVE_MAX_BAXR0 = 6,    // eps max(|b|, |A x0|, |r0|)
};

// True for the criteria 0 to 6.
bool IsStopCriterion(int criterion);

// The threshold of the criterion with tolerance eps, for the right-hand
// side b, the vector x and its residual r = b - A x (all of length n): at the
// start of a solve x is the start vector x0 and r is r0. A criterion outside
// 0 to 6 ends the run.
double StopThreshold(int criterion, double eps, const double* b, const double* x, const double* r,
                     long n);
