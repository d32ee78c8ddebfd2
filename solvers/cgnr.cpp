// Conjugate gradients on the normal equations: A^T A x = A^T b, with the
// left-preconditioned operator M^-1 A and its transpose A^T M^-T.
#include <cmath>

#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_vectors.h"

namespace
{
// z = (M^-1 A)^T r = A^T M^-T r
// (M^-T r = r without the factorisation.)
void NormalResidual(const SolverFrame& frame, const double* r, double* w, double* z)
{
    if (!frame.Factorised())
    {
        frame.ProductTransposed(r, z);
        return;
    }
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
    double beta = 0.0;
    for (int32_t count = 1;; ++count)
    {
        // p = z in the first iteration, then p = beta p + z with
        // beta = (z_new, z_new) / (z, z) (p + z when beta is 1 within the
        // machine epsilon); q = A p and (q, q) in the same pass
        const DirectionUpdate update(beta, count == 1);
        double qq = 0.0;
        frame.FusedProduct(
            p, q, [&](int first, int last) { update(p, z, first, last); },
            [&](int, double qi) { qq += qi * qi; });
        if (qq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = (z, z) / (A p, A p)
        const double alpha = gamma / qq;
        const double rr = UpdateSolutionAndResidual(x, r, alpha, p, q, size);
        if (frame.Stop(std::sqrt(rr), count, result)) return result;
        NormalResidual(frame, r, w, z);
        const double gamma_new = MInnerProduct(z, z, size);
        beta = gamma_new / gamma;
        gamma = gamma_new;
    }
}
