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
    MCopyVector(r, p, size);
    // rho = (r, r), carried from one iteration to the next
    double rho = MInnerProduct(r, r, size);
    for (int32_t count = 1;; ++count)
    {
        frame.Product(p, q);
        const double pq = MInnerProduct(p, q, size);
        if (pq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = (r, r) / (p, A p)
        const double alpha = rho / pq;
        const double rr = UpdateSolutionAndResidual(x, r, alpha, p, q, size);
        if (frame.Stop(std::sqrt(rr), count, result)) return result;
        // p = beta p + r, beta = (r_new, r_new) / (r, r)
        MLinearCombination(p, rr / rho, r, 1.0, p, size);
        rho = rr;
    }
}
