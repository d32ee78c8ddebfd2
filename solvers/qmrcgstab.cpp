// QMR-smoothed BiCGSTAB: each BiCGSTAB half step is followed by a
// quasi-minimisation that smooths the residual norm.
#include <cmath>

#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"

int32_t SolveQMRCGStab(double* b, double* x, long n)
{
    SolverFrame frame("SolveQMRCGStab", b, x, n, 8);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* r_shadow = frame.Vector(1);
    double* p = frame.Vector(2);
    double* v = frame.Vector(3);
    double* s = frame.Vector(4);
    double* t = frame.Vector(5);
    double* d = frame.Vector(6);
    double* d_half = frame.Vector(7);
    int32_t result = 0;
    if (frame.BeginPreconditioned(r, result)) return result;
    MCopyVector(r, r_shadow, size);
    double rho_old = 1.0, alpha = 1.0, omega = 1.0;
    double theta = 0.0, eta = 0.0;
    double tau = MVectorNorm(r, size);
    // rho = (r~, r): here, later from the pass that forms r
    double rho = MInnerProduct(r_shadow, r, size);
    for (int32_t count = 1;; ++count)
    {
        // p = r + beta (p - omega v), beta = (rho / rho_old) (alpha / omega);
        // v = A p and (r~, v) in the same pass (every v[j] is read before
        // the product overwrites it)
        if (rho_old == 0.0 || omega == 0.0) return frame.Fail(count, kZeroDivisor);
        const double beta = (rho / rho_old) * (alpha / omega);
        const bool beta_is_one = IsOneWithinEpsilon(beta);
        double rv = 0.0;
        frame.FusedProduct(
            p, v,
            [&](int first, int last)
            {
                for (int j = first; j < last; ++j)
                {
                    p[j] += -omega * v[j];
                    p[j] = beta_is_one ? r[j] + p[j] : r[j] + beta * p[j];
                }
            },
            [&](int i, double vi) { rv += r_shadow[i] * vi; });
        if (rv == 0.0) return frame.Fail(count, kZeroDivisor);
        alpha = rho / rv;

        // s = r - alpha v with |s|, d~ = p + (theta^2 eta / alpha) d, then
        // t = A s with (t, t) and (t, s), in one pass
        const bool minus_alpha_is_one = IsOneWithinEpsilon(-alpha);
        const double d_factor = theta * theta * eta / alpha;
        const bool d_factor_is_one = IsOneWithinEpsilon(d_factor);
        double ss = 0.0, tt = 0.0, ts = 0.0;
        frame.FusedProduct(
            s, t,
            [&](int first, int last)
            {
                for (int j = first; j < last; ++j)
                {
                    s[j] = minus_alpha_is_one ? r[j] + v[j] : r[j] + -alpha * v[j];
                    ss += s[j] * s[j];
                    d_half[j] = d_factor_is_one ? p[j] + d[j] : p[j] + d_factor * d[j];
                }
            },
            [&](int i, double ti)
            {
                tt += ti * ti;
                ts += ti * s[i];
            });

        // First quasi-minimisation: theta~ = |s| / tau, c = 1 / sqrt(1 + theta~^2),
        // tau~ = tau theta~ c, eta~ = c^2 alpha, x~ = x + eta~ d~ (kept in x)
        if (tau == 0.0) return frame.Fail(count, kZeroDivisor);
        const double s_norm = std::sqrt(ss);
        const double theta_half = s_norm / tau;
        double c = 1.0 / std::sqrt(1.0 + theta_half * theta_half);
        const double tau_half = tau * theta_half * c;
        const double eta_half = c * c * alpha;
        if (alpha == 0.0) return frame.Fail(count, kZeroDivisor);

        // omega = (t, s) / (t, t); r = s - omega t with |r| and the next rho
        if (tt == 0.0)
        {
            // s = 0: the first half step has solved the system (x = x~).
            MAddScaledVector(x, eta_half, d_half, size);
            if (s_norm == 0.0)
            {
                MCopyVector(s, r, size);
                if (frame.Stop(0.0, count, result)) return result;
            }
            return frame.Fail(count, kZeroDivisor);
        }
        omega = ts / tt;
        const bool omega_is_minus_one = IsOneWithinEpsilon(-omega);
        double rr = 0.0;
        double rho_new = 0.0;
        for (int i = 0; i < size; ++i)
        {
            r[i] = omega_is_minus_one ? s[i] + t[i] : s[i] + -omega * t[i];
            rr += r[i] * r[i];
            rho_new += r_shadow[i] * r[i];
        }

        // Second quasi-minimisation: theta = |r| / tau~, c = 1 / sqrt(1 + theta^2),
        // tau = tau~ theta c, eta = c^2 omega, d = s + (theta~^2 eta~ / omega) d~,
        // x = x~ + eta d
        const double r_norm = std::sqrt(rr);
        if (tau_half == 0.0 || omega == 0.0) return frame.Fail(count, kZeroDivisor);
        theta = r_norm / tau_half;
        c = 1.0 / std::sqrt(1.0 + theta * theta);
        tau = tau_half * theta * c;
        eta = c * c * omega;
        const double d_half_factor = theta_half * theta_half * eta_half / omega;
        const bool d_half_factor_is_one = IsOneWithinEpsilon(d_half_factor);
        for (int i = 0; i < size; ++i)
        {
            x[i] += eta_half * d_half[i];
            d[i] = d_half_factor_is_one ? s[i] + d_half[i] : s[i] + d_half_factor * d_half[i];
            x[i] += eta * d[i];
        }

        if (frame.Stop(r_norm, count, result)) return result;
        rho_old = rho;
        rho = rho_new;
    }
}
