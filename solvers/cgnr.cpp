// Conjugate gradients on the normal equations: A^T A x = A^T b, with the
// left-preconditioned operator M^-1 A and its transpose A^T M^-T.
#include <cmath>

#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"

namespace
{
// z = (M^-1 A)^T r = A^T M^-T r
void NormalResidual(const SolverFrame& frame, const double* r, double* w, double* z)
{
    frame.PreconditionTransposed(r, w);
    frame.ProductTransposed(w, z);
}
}  // namespace

int32_t SolveCGNR(double* b, double* x, long n)
{
    SolverFrame frame("SolveCGNR", b, x, n, 5);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* z = frame.Vector(1);
    double* p = frame.Vector(2);
    double* q = frame.Vector(3);
    double* w = frame.Vector(4);
    int32_t result = 0;
    if (frame.BeginPreconditioned(r, result)) return result;
    NormalResidual(frame, r, w, z);
    double gamma = MInnerProduct(z, z, size);
    MCopyVector(z, p, size);
    for (int32_t count = 1;; ++count)
    {
        frame.Product(p, q);
        const double qq = MInnerProduct(q, q, size);
        if (qq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = (z, z) / (A p, A p)
        const double alpha = gamma / qq;
        MAddScaledVector(x, alpha, p, size);
        MAddScaledVector(r, -alpha, q, size);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
        NormalResidual(frame, r, w, z);
        const double gamma_new = MInnerProduct(z, z, size);
        // p = beta p + z, beta = (z_new, z_new) / (z, z)
        MLinearCombination(p, gamma_new / gamma, z, 1.0, p, size);
        gamma = gamma_new;
    }
}
