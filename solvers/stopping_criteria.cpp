/*
 * Turns a criterion code and a tolerance into an absolute bound by scaling eps with norms of the
 * vectors passed in. IsStopCriterion screens the code before StopThreshold casts it to the enum.
 */
#include "solvers/stopping_criteria.h"

#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "geometry/vector_arithmetic.h"

bool IsStopCriterion(int criterion)
{
    // The range test relies on the enumerators being contiguous, with ABSOLUTE lowest and
    // RELATIVE_MAX_BAXR0 highest.
    return criterion >= static_cast<int>(StopCriterion::ABSOLUTE) &&
           criterion <= static_cast<int>(StopCriterion::RELATIVE_MAX_BAXR0);
}

double StopThreshold(int criterion, double eps, const double* b, const double* x, const double* r,
                     long n)
{
    const int length = static_cast<int>(n);
    if (!IsStopCriterion(criterion))
        ExitWithError("Error in the linear solver: stopping criterion " +
                      std::to_string(criterion) + " is not one of 0 to 6");
    switch (static_cast<StopCriterion>(criterion))
    {
        case StopCriterion::ABSOLUTE:
            return eps;
        case StopCriterion::RELATIVE_B:
            return eps * MVectorNorm(b, length);
        case StopCriterion::RELATIVE_R0:
            return eps * MVectorNorm(r, length);
        case StopCriterion::RELATIVE_R0_IF_LARGE:
        {
            const double r0 = MVectorNorm(r, length);
            // Amounts to eps * max(1, |r0|): a norm of 0.5 gives eps, a norm of 20 gives 20 eps.
            return r0 > 1.0 ? eps * r0 : eps;
        }
        case StopCriterion::RELATIVE_X:
            return eps * MVectorNorm(x, length);
        case StopCriterion::RELATIVE_MAX_BXR0:
            return eps * MMaxOfTwo(MMaxOfTwo(MVectorNorm(b, length), MVectorNorm(x, length)),
                                   MVectorNorm(r, length));
        case StopCriterion::RELATIVE_MAX_BAXR0:
        {
            // A x0 = b - r0
            double ax = 0.0;
            // Rebuilding A x0 from b and r avoids needing the matrix, but r must belong to the
            // same x0. For b = (3, 4) and r = (3, 0) the sum is 16, so |A x0| = 4.
            for (long i = 0; i < n; ++i) ax += (b[i] - r[i]) * (b[i] - r[i]);
            return eps * MMaxOfTwo(MMaxOfTwo(MVectorNorm(b, length), std::sqrt(ax)),
                                   MVectorNorm(r, length));
        }
    }
    return eps;
}
