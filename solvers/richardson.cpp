// The relaxed Richardson iteration: x += omega r.
#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_settings.h"

int32_t SolveRichardson(double* b, double* x, long n)
{
    SolverFrame frame("SolveRichardson", b, x, n, 1);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    int32_t result = 0;
    if (frame.Begin(r, result)) return result;
    for (int32_t count = 1;; ++count)
    {
        // With the factorisation this turns r into M^-1 r for the update of x only; Residual then
        // overwrites r, so Stop tests the norm of b - A x, not of the preconditioned vector.
        frame.Precondition(r);
        MAddScaledVector(x, solver_relaxation, r, size);
        frame.Residual(r);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
    }
}
