// Biconjugate gradients: the shadow sequence runs with the transposed
// operator (M^-1 A)^T = A^T M^-T.
#include <cmath>

#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_vectors.h"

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
    // rho = (r~, r): here, later from the pass that updates r~
    double rho = MInnerProduct(r_shadow, r, size);
    for (int32_t count = 1;; ++count)
    {
        if (rho_old == 0.0) return frame.Fail(count, kZeroDivisor);
        // p = beta p + r, p~ = beta p~ + r~, beta = rho / rho_old (p + r and
        // p~ + r~ when beta is 1 within the machine epsilon); q = A p and
        // (p~, q) in the same pass
        const DirectionUpdate update(rho / rho_old, false);
        double pq = 0.0;
        frame.FusedProduct(
            p, q,
            [&](int first, int last)
            {
                update(p, r, first, last);
                update(p_shadow, r_shadow, first, last);
            },
            [&](int i, double qi) { pq += p_shadow[i] * qi; });
        if (pq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = rho / (p~, A p); x += alpha p; r -= alpha q
        const double alpha = rho / pq;
        const double rr = UpdateSolutionAndResidual(x, r, alpha, p, q, size);
        if (frame.Stop(std::sqrt(rr), count, result)) return result;
        // r~ -= alpha A^T M^-T p~ (M^-T p~ = p~ without the factorisation),
        // and the next rho in the same pass
        if (frame.Factorised()) frame.PreconditionTransposed(p_shadow, t);
        frame.ProductTransposed(frame.Factorised() ? t : p_shadow, w);
        rho_old = rho;
        rho = 0.0;
        for (int i = 0; i < size; ++i)
        {
            r_shadow[i] += -alpha * w[i];
            rho += r_shadow[i] * r[i];
        }
    }
}
