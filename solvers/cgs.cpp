// Conjugate gradients squared.
#include <cmath>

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
    // rho = (r~, r): here, later from the pass that updates r
    double rho = MInnerProduct(r_shadow, r, size);
    for (int32_t count = 1;; ++count)
    {
        if (rho_old == 0.0) return frame.Fail(count, kZeroDivisor);
        // u = r + beta q; p = u + beta (q + beta p) (the sums alone when beta
        // is 1 within the machine epsilon); v = A p and (r~, v) in the same
        // pass
        const double beta = rho / rho_old;
        const bool beta_is_one = IsOneWithinEpsilon(beta);
        double rv = 0.0;
        frame.FusedProduct(
            p, v,
            [&](int first, int last)
            {
                for (int j = first; j < last; ++j)
                {
                    u[j] = beta_is_one ? r[j] + q[j] : r[j] + beta * q[j];
                    p[j] = beta_is_one ? q[j] + p[j] : q[j] + beta * p[j];
                    p[j] = beta_is_one ? u[j] + p[j] : u[j] + beta * p[j];
                }
            },
            [&](int i, double vi) { rv += r_shadow[i] * vi; });
        if (rv == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = rho / (r~, A p); q = u - alpha v; w = u + q; x += alpha w;
        // then v = A w, r -= alpha v with |r| and the next rho in the same
        // pass (every v[j] is read before the product overwrites it)
        const double alpha = rho / rv;
        const bool minus_alpha_is_one = IsOneWithinEpsilon(-alpha);
        double rr = 0.0;
        double rho_new = 0.0;
        frame.FusedProduct(
            w, v,
            [&](int first, int last)
            {
                for (int j = first; j < last; ++j)
                {
                    q[j] = minus_alpha_is_one ? u[j] + v[j] : u[j] + -alpha * v[j];
                    w[j] = u[j] + q[j];
                    x[j] += alpha * w[j];
                }
            },
            [&](int i, double vi)
            {
                r[i] += -alpha * vi;
                rr += r[i] * r[i];
                rho_new += r_shadow[i] * r[i];
            });
        if (frame.Stop(std::sqrt(rr), count, result)) return result;
        rho_old = rho;
        rho = rho_new;
    }
}
