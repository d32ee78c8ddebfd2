// Conjugate gradients squared.
#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"

int32_t SolveCGS(double* b, double* x, long n)
{
    SolverFrame frame("SolveCGS", b, x, n, 7);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* r_shadow = frame.Vector(1);
    double* p = frame.Vector(2);
    double* q = frame.Vector(3);
    double* u = frame.Vector(4);
    double* v = frame.Vector(5);
    double* w = frame.Vector(6);
    int32_t result = 0;
    if (frame.BeginPreconditioned(r, result)) return result;
    MCopyVector(r, r_shadow, size);
    double rho_old = 1.0;
    for (int32_t count = 1;; ++count)
    {
        const double rho = MInnerProduct(r_shadow, r, size);
        if (rho_old == 0.0) return frame.Fail(count, kZeroDivisor);
        const double beta = rho / rho_old;
        // u = r + beta q; p = u + beta (q + beta p)
        MLinearCombination(r, 1.0, q, beta, u, size);
        MLinearCombination(q, 1.0, p, beta, p, size);
        MLinearCombination(u, 1.0, p, beta, p, size);
        frame.Product(p, v);
        const double rv = MInnerProduct(r_shadow, v, size);
        if (rv == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = rho / (r~, A p); q = u - alpha v; w = u + q
        const double alpha = rho / rv;
        MLinearCombination(u, 1.0, v, -alpha, q, size);
        MLinearCombination(u, 1.0, q, 1.0, w, size);
        MAddScaledVector(x, alpha, w, size);
        // r -= alpha A w (v is free again and takes A w)
        frame.Product(w, v);
        MAddScaledVector(r, -alpha, v, size);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
        rho_old = rho;
    }
}
