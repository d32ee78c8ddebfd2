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
    for (int32_t count = 1;; ++count)
    {
        // p = r + beta (p - omega v), beta = (rho / rho_old) (alpha / omega)
        const double rho = MInnerProduct(r_shadow, r, size);
        if (rho_old == 0.0 || omega == 0.0) return frame.Fail(count, kZeroDivisor);
        const double beta = (rho / rho_old) * (alpha / omega);
        MAddScaledVector(p, -omega, v, size);
        MLinearCombination(r, 1.0, p, beta, p, size);
        frame.Product(p, v);
        const double rv = MInnerProduct(r_shadow, v, size);
        if (rv == 0.0) return frame.Fail(count, kZeroDivisor);
        alpha = rho / rv;
        MLinearCombination(r, 1.0, v, -alpha, s, size);

        // First quasi-minimisation: theta~ = |s| / tau, c = 1 / sqrt(1 + theta~^2),
        // tau~ = tau theta~ c, eta~ = c^2 alpha, d~ = p + (theta^2 eta / alpha) d,
        // x~ = x + eta~ d~ (kept in x)
        if (tau == 0.0) return frame.Fail(count, kZeroDivisor);
        const double s_norm = MVectorNorm(s, size);
        const double theta_half = s_norm / tau;
        double c = 1.0 / std::sqrt(1.0 + theta_half * theta_half);
        const double tau_half = tau * theta_half * c;
        const double eta_half = c * c * alpha;
        if (alpha == 0.0) return frame.Fail(count, kZeroDivisor);
        MLinearCombination(p, 1.0, d, theta * theta * eta / alpha, d_half, size);
        MAddScaledVector(x, eta_half, d_half, size);

        // omega = (t, s) / (t, t), t = A s; r = s - omega t
        frame.Product(s, t);
        const double tt = MInnerProduct(t, t, size);
        if (tt == 0.0)
        {
            // s = 0: the first half step has solved the system (x = x~).
            if (s_norm == 0.0)
            {
                MCopyVector(s, r, size);
                if (frame.Stop(0.0, count, result)) return result;
            }
            return frame.Fail(count, kZeroDivisor);
        }
        omega = MInnerProduct(t, s, size) / tt;
        MLinearCombination(s, 1.0, t, -omega, r, size);

        // Second quasi-minimisation: theta = |r| / tau~, c = 1 / sqrt(1 + theta^2),
        // tau = tau~ theta c, eta = c^2 omega, d = s + (theta~^2 eta~ / omega) d~,
        // x = x~ + eta d
        const double r_norm = MVectorNorm(r, size);
        if (tau_half == 0.0 || omega == 0.0) return frame.Fail(count, kZeroDivisor);
        theta = r_norm / tau_half;
        c = 1.0 / std::sqrt(1.0 + theta * theta);
        tau = tau_half * theta * c;
        eta = c * c * omega;
        MLinearCombination(s, 1.0, d_half, theta_half * theta_half * eta_half / omega, d, size);
        MAddScaledVector(x, eta, d, size);

        if (frame.Stop(r_norm, count, result)) return result;
        rho_old = rho;
    }
}
