// Conjugate gradients.
#include <cmath>

#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_vectors.h"

int32_t SolveCG(double* b, double* x, long n)
{
    SolverFrame frame("SolveCG", b, x, n, 3);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* p = frame.Vector(1);
    double* q = frame.Vector(2);
    int32_t result = 0;
    if (frame.BeginPreconditioned(r, result)) return result;
    // rho = (r, r), carried from one iteration to the next
    double rho = MInnerProduct(r, r, size);
    double beta = 0.0;
    for (int32_t count = 1;; ++count)
    {
        // p = r in the first iteration, then p = beta p + r with
        // beta = (r_new, r_new) / (r, r) (p + r when beta is 1 within the
        // machine epsilon); q = A p and (p, q) in the same pass
        const DirectionUpdate update(beta, count == 1);
        double pq = 0.0;
        frame.FusedProduct(
            p, q, [&](int first, int last) { update(p, r, first, last); },
            [&](int i, double qi) { pq += p[i] * qi; });
        if (pq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = (r, r) / (p, A p); x += alpha p; r -= alpha q
        const double alpha = rho / pq;
        const double rr = UpdateSolutionAndResidual(x, r, alpha, p, q, size);
        if (frame.Stop(std::sqrt(rr), count, result)) return result;
        beta = rr / rho;
        rho = rr;
    }
}
