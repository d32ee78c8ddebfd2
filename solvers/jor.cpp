// Jacobi over-relaxation: x += omega D^-1 (b - A x).
#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_settings.h"
#include "solvers/storage_models.h"

int32_t SolveJOR(double* b, double* x, long n)
{
    SolverFrame frame("SolveJOR", b, x, n, 3);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* diagonal = frame.Vector(1);
    double* row_max = frame.Vector(2);
    int32_t result = 0;
    if (frame.Begin(r, result)) return result;
    // The matrix does not change during the solve: its diagonal is read once.
    CurrentMatrixRowMaxima(row_max);
    for (int j = 0; j < size; ++j)
    {
        diagonal[j] = CurrentMatrixGet(j, j);
        if (!UsableDiagonal(diagonal[j], row_max[j])) return frame.Fail(0, VanishingDiagonal(j));
    }
    for (int32_t count = 1;; ++count)
    {
        for (int j = 0; j < size; ++j) r[j] /= diagonal[j];
        frame.Precondition(r);
        MAddScaledVector(x, solver_relaxation, r, size);
        frame.Residual(r);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
    }
}
