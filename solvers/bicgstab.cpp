// BiCGSTAB with fresh starts: when rho vanishes, and after convergence (up to
// bicgstab_restart_limit times), the method starts afresh from the residual
// b - A x of its current x, which verifies a converged result. The test of
// convergence takes the true residual b - A x of every iteration.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "control/base/numeric_tools.h"
#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_settings.h"
#include "solvers/solver_vectors.h"

namespace
{
// omega = (t, s) / (t, t), limited to +-2^52 where the quotient would overflow;
// 1 when (t, t) vanishes.
double Omega(double ts, double tt)
{
    if (std::fabs(tt) <= DBL_MIN) return 1.0;
    if (std::log(DBL_MAX) > std::log(std::fabs(ts)) - std::log(tt)) return ts / tt;
    return SignWithTolerance(ts) / static_cast<double>(SignWithTolerance(tt)) * 4503599627370496.0;
}
}  // namespace

int32_t SpBICGSTAB(double* b, double* x, long n)
{
    SolverFrame frame("SpBICGSTAB", b, x, n, 7);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* r_shadow = frame.Vector(1);
    double* p = frame.Vector(2);
    double* v = frame.Vector(3);
    double* s = frame.Vector(4);
    double* t = frame.Vector(5);
    double* true_residual = frame.Vector(6);
    const int32_t limit = frame.Limit();
    int32_t k = 0;
    int32_t fresh_starts = 0;
    int32_t result = 0;
    if (frame.Begin(r, result)) return result;
    for (bool first_pass = true;; first_pass = false)
    {
        // Fresh start: r = b - A x, the criterion with this r as r0.
        ++fresh_starts;
        const double r_norm = first_pass ? MVectorNorm(r, size) : frame.Restart(r);
        if (!std::isfinite(r_norm)) return frame.Fail(k, kNonFiniteResidual);
        if (k >= limit || r_norm <= frame.Threshold()) break;
        frame.Precondition(r);
        MCopyVector(r, r_shadow, size);
        MCopyVector(r, p, size);
        MZeroVector(v, size);
        double rho_old = 1.0, alpha = 1.0, omega = 1.0;
        bool converged = false;
        bool restart = false;
        for (bool first_iteration = true; !converged && !restart; first_iteration = false)
        {
            if (++k > limit)
            {
                k = limit;
                break;
            }
            const double rho = MInnerProduct(r_shadow, r, size);
            if (std::fabs(rho) < DBL_MIN)
            {
                restart = true;
                continue;
            }
            if (!first_iteration)
            {
                if (omega == 0.0) return frame.Fail(k, kZeroDivisor);
                // p = r + beta (p - omega v), beta = (rho / rho_old) (alpha / omega)
                const double beta = (rho / rho_old) * (alpha / omega);
                UpdateDirection(p, r, v, beta, omega, size);
            }
            frame.Product(p, v);
            const double rv = MInnerProduct(r_shadow, v, size);
            if (rv == 0.0) return frame.Fail(k, kZeroDivisor);
            // alpha = rho / (r~, v); s = r - alpha v
            alpha = rho / rv;
            const double s_norm = std::sqrt(CombineWithNorm(r, -alpha, v, s, size));
            if (!std::isfinite(s_norm)) return frame.Fail(k, kNonFiniteResidual);
            if (s_norm <= frame.Threshold())
            {
                MAddScaledVector(x, alpha, p, size);
                converged = true;
                continue;
            }
            frame.Product(s, t);
            double ts = 0.0, tt = 0.0;
            TwoInnerProducts(t, s, size, ts, tt);
            omega = Omega(ts, tt);
            // x += alpha p + omega s; r = s - omega t
            AddTwoScaled(x, alpha, p, omega, s, size);
            frame.Residual(true_residual);
            MLinearCombination(s, 1.0, t, -omega, r, size);
            const double true_norm = MVectorNorm(true_residual, size);
            if (!std::isfinite(true_norm)) return frame.Fail(k, kNonFiniteResidual);
            converged = frame.Converged(true_norm);
            rho_old = rho;
        }
        if (!converged && !restart) break;  // the limit is reached
        if (converged && bicgstab_restart_limit != -1 && fresh_starts > bicgstab_restart_limit)
            break;
    }
    result = frame.Finish(k);
    if (result >= 0) std::printf("\t  SpBICGSTAB iteration: %i/%i \n", k, limit);
    return result;
}
