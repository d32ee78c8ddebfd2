// Biconjugate gradients: the shadow sequence runs with the transposed
// operator (M^-1 A)^T = A^T M^-T.
#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"

int32_t SolveBiCG(double* b, double* x, long n)
{
    SolverFrame frame("SolveBiCG", b, x, n, 7);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* r_shadow = frame.Vector(1);
    double* p = frame.Vector(2);
    double* p_shadow = frame.Vector(3);
    double* q = frame.Vector(4);
    double* w = frame.Vector(5);
    double* t = frame.Vector(6);
    int32_t result = 0;
    if (frame.BeginPreconditioned(r, result)) return result;
    MCopyVector(r, r_shadow, size);
    double rho_old = 1.0;
    for (int32_t count = 1;; ++count)
    {
        const double rho = MInnerProduct(r_shadow, r, size);
        if (rho_old == 0.0) return frame.Fail(count, kZeroDivisor);
        // p = beta p + r, p~ = beta p~ + r~, beta = rho / rho_old
        const double beta = rho / rho_old;
        MLinearCombination(p, beta, r, 1.0, p, size);
        MLinearCombination(p_shadow, beta, r_shadow, 1.0, p_shadow, size);
        frame.Product(p, q);
        const double pq = MInnerProduct(p_shadow, q, size);
        if (pq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = rho / (p~, A p)
        const double alpha = rho / pq;
        MAddScaledVector(x, alpha, p, size);
        MAddScaledVector(r, -alpha, q, size);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
        // r~ -= alpha A^T M^-T p~
        frame.PreconditionTransposed(p_shadow, t);
        frame.ProductTransposed(t, w);
        MAddScaledVector(r_shadow, -alpha, w, size);
        rho_old = rho;
    }
}
