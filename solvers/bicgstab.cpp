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
    // Where the passes are fused, the true residual of an iteration and the
    // product A p of the next one read the matrix together.
    const bool pipelined = frame.FusesPasses();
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
        // rho = (r~, r): after a fresh start from r, later from the pass
        // that forms r
        double rho = MInnerProduct(r_shadow, r, size);
        // v = A p and (r~, v) of this iteration, formed ahead by the last
        // pass of the one before
        bool v_formed = false;
        double rv = 0.0;
        bool converged = false;
        bool restart = false;
        for (bool first_iteration = true; !converged && !restart; first_iteration = false)
        {
            if (++k > limit)
            {
                k = limit;
                break;
            }
            if (std::fabs(rho) < DBL_MIN)
            {
                restart = true;
                continue;
            }
            if (!first_iteration && omega == 0.0) return frame.Fail(k, kZeroDivisor);
            if (!v_formed)
            {
                // p = r + beta (p - omega v), beta = (rho / rho_old) (alpha / omega),
                // from the second iteration on; v = A p and (r~, v) in the same
                // pass
                const double beta = first_iteration ? 0.0 : (rho / rho_old) * (alpha / omega);
                rv = 0.0;
                frame.FusedProduct(
                    p, v,
                    [&](int first, int last)
                    {
                        if (first_iteration) return;
                        for (int j = first; j < last; ++j)
                            p[j] = r[j] + beta * (p[j] - omega * v[j]);
                    },
                    [&](int i, double vi) { rv += r_shadow[i] * vi; });
            }
            v_formed = false;
            if (rv == 0.0) return frame.Fail(k, kZeroDivisor);
            // alpha = rho / (r~, v); s = r - alpha v with |s|; t = A s, (t, s)
            // and (t, t) in the same pass. Where the steps run one after the
            // other, t is formed only when s misses the criterion.
            alpha = rho / rv;
            double ss = 0.0, ts = 0.0, tt = 0.0;
            const auto form_s = [&](int first, int last)
            {
                for (int j = first; j < last; ++j)
                {
                    s[j] = r[j] + -alpha * v[j];
                    ss += s[j] * s[j];
                }
            };
            const auto take_t = [&](int i, double ti)
            {
                ts += ti * s[i];
                tt += ti * ti;
            };
            if (pipelined)
                frame.FusedProduct(s, t, form_s, take_t);
            else
                form_s(0, size);
            const double s_norm = std::sqrt(ss);
            if (!std::isfinite(s_norm)) return frame.Fail(k, kNonFiniteResidual);
            if (s_norm <= frame.Threshold())
            {
                MAddScaledVector(x, alpha, p, size);
                converged = true;
                continue;
            }
            if (!pipelined) frame.FusedProduct(s, t, NoPreparation(), take_t);
            omega = Omega(ts, tt);
            // r = s - omega t (s + t when -omega is 1 within the machine
            // epsilon) and the next rho = (r~, r)
            const bool omega_is_minus_one = IsOneWithinEpsilon(-omega);
            rho_old = rho;
            rho = 0.0;
            for (int i = 0; i < size; ++i)
            {
                r[i] = omega_is_minus_one ? s[i] + t[i] : s[i] + -omega * t[i];
                rho += r_shadow[i] * r[i];
            }
            // x += alpha p + omega s, then the true residual b - A x and its
            // norm; pipelined, in the same pass the next p = r + beta (p -
            // omega v) with v = A p and (r~, v), which the next iteration
            // takes (and which are not used when this one converges)
            double true_rr = 0.0;
            const auto update_x = [&](int j) { x[j] = (x[j] + alpha * p[j]) + omega * s[j]; };
            if (pipelined)
            {
                const double beta = (rho / rho_old) * (alpha / omega);
                rv = 0.0;
                frame.FusedResidualAndProduct(
                    p, v,
                    [&](int first, int last)
                    {
                        for (int j = first; j < last; ++j)
                        {
                            update_x(j);
                            p[j] = r[j] + beta * (p[j] - omega * v[j]);
                        }
                    },
                    [&](int i, double ri, double vi)
                    {
                        true_rr += ri * ri;
                        rv += r_shadow[i] * vi;
                    });
                v_formed = true;
            }
            else
                frame.FusedResidual(
                    true_residual,
                    [&](int first, int last)
                    {
                        for (int j = first; j < last; ++j) update_x(j);
                    },
                    [&](int, double ri) { true_rr += ri * ri; });
            const double true_norm = std::sqrt(true_rr);
            if (!std::isfinite(true_norm)) return frame.Fail(k, kNonFiniteResidual);
            converged = frame.Converged(true_norm);
        }
        if (!converged && !restart) break;  // the limit is reached
        if (converged && bicgstab_restart_limit != -1 && fresh_starts > bicgstab_restart_limit)
            break;
    }
    result = frame.Finish(k);
    if (result >= 0) std::printf("\t  SpBICGSTAB iteration: %i/%i \n", k, limit);
    return result;
}
