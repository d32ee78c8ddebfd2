// The Krylov solvers against the loops they replaced, which ran every
// vector operation as a pass of its own: the fused passes must give the same
// iterations and the same solution, bit for bit, in the row model (where the
// passes are fused) and in the models and with the preconditioners where they
// run one after the other.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/base/numeric_tools.h"
#include "geometry/vector_arithmetic.h"
#include "solver_test_support.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_settings.h"

using namespace solver_test;

namespace
{
// ---- The replaced routines, kept as the reference ----
namespace reference
{
// x += a p; r -= a q; returns (r, r)
double UpdateSolutionAndResidual(double* x, double* r, double a, const double* p, const double* q,
                                 int n)
{
    double rr = 0.0;
    for (int i = 0; i < n; ++i)
    {
        x[i] += a * p[i];
        r[i] -= a * q[i];
        rr += r[i] * r[i];
    }
    return rr;
}

// z = x + a y; returns (z, z)
double CombineWithNorm(const double* x, double a, const double* y, double* z, int n)
{
    double zz = 0.0;
    for (int i = 0; i < n; ++i)
    {
        z[i] = x[i] + a * y[i];
        zz += z[i] * z[i];
    }
    return zz;
}

// p = r + beta (p - omega v)
void UpdateDirection(double* p, const double* r, const double* v, double beta, double omega, int n)
{
    for (int i = 0; i < n; ++i) p[i] = r[i] + beta * (p[i] - omega * v[i]);
}

// x += a p, then x += b s
void AddTwoScaled(double* x, double a, const double* p, double b, const double* s, int n)
{
    for (int i = 0; i < n; ++i) x[i] = (x[i] + a * p[i]) + b * s[i];
}

// (t, s) and (t, t)
void TwoInnerProducts(const double* t, const double* s, int n, double& ts, double& tt)
{
    ts = 0.0;
    tt = 0.0;
    for (int i = 0; i < n; ++i)
    {
        ts += t[i] * s[i];
        tt += t[i] * t[i];
    }
}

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

// omega = (t, s) / (t, t), limited to +-2^52 where the quotient would overflow;
// 1 when (t, t) vanishes.
double Omega(double ts, double tt)
{
    if (std::fabs(tt) <= DBL_MIN) return 1.0;
    if (std::log(DBL_MAX) > std::log(std::fabs(ts)) - std::log(tt)) return ts / tt;
    return SignWithTolerance(ts) / static_cast<double>(SignWithTolerance(tt)) * 4503599627370496.0;
}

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
    for (int32_t count = 1;; ++count)
    {
        const double rho = MInnerProduct(r_shadow, r, size);
        if (rho_old == 0.0) return frame.Fail(count, kZeroDivisor);
        // p = beta p + r, p~ = beta p~ + r~, beta = rho / rho_old
        const double beta = rho / rho_old;
        MLinearCombination(p, beta, r, 1.0, p, size);
        MLinearCombination(p_shadow, beta, r_shadow, 1.0, p_shadow, size);
        frame.Product(p, q);
        const double pq = MInnerProduct(p_shadow, q, size);
        if (pq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = rho / (p~, A p)
        const double alpha = rho / pq;
        MAddScaledVector(x, alpha, p, size);
        MAddScaledVector(r, -alpha, q, size);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
        // r~ -= alpha A^T M^-T p~
        frame.PreconditionTransposed(p_shadow, t);
        frame.ProductTransposed(t, w);
        MAddScaledVector(r_shadow, -alpha, w, size);
        rho_old = rho;
    }
}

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

// z = (M^-1 A)^T r = A^T M^-T r
void NormalResidual(const SolverFrame& frame, const double* r, double* w, double* z)
{
    frame.PreconditionTransposed(r, w);
    frame.ProductTransposed(w, z);
}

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
    MCopyVector(z, p, size);
    for (int32_t count = 1;; ++count)
    {
        frame.Product(p, q);
        const double qq = MInnerProduct(q, q, size);
        if (qq == 0.0) return frame.Fail(count, kZeroDivisor);
        // alpha = (z, z) / (A p, A p)
        const double alpha = gamma / qq;
        MAddScaledVector(x, alpha, p, size);
        MAddScaledVector(r, -alpha, q, size);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
        NormalResidual(frame, r, w, z);
        const double gamma_new = MInnerProduct(z, z, size);
        // p = beta p + z, beta = (z_new, z_new) / (z, z)
        MLinearCombination(p, gamma_new / gamma, z, 1.0, p, size);
        gamma = gamma_new;
    }
}
}  // namespace reference

struct Method
{
    const char* name;
    LinearSolverRoutine tested;
    LinearSolverRoutine replaced;
    bool symmetric_only;
};

const Method methods[] = {
    {"CG", SolveCG, reference::SolveCG, true},
    {"BiCGSTAB", SpBICGSTAB, reference::SpBICGSTAB, false},
    {"BiCG", SolveBiCG, reference::SolveBiCG, false},
    {"CGS", SolveCGS, reference::SolveCGS, false},
    {"QMRCGStab", SolveQMRCGStab, reference::SolveQMRCGStab, false},
    {"CGNR", SolveCGNR, reference::SolveCGNR, false},
};

std::vector<std::uint64_t> Bits(const std::vector<double>& v)
{
    std::vector<std::uint64_t> bits(v.size());
    std::memcpy(bits.data(), v.data(), v.size() * sizeof(double));
    return bits;
}

struct SolverRun
{
    int32_t result;
    std::vector<double> x;
    std::string printed;
};

SolverRun SolveWith(LinearSolverRoutine routine, const TestSystem& s, int model,
                    const Settings& settings)
{
    Assemble(s, model);
    Apply(settings);
    std::vector<double> b = s.b;
    std::vector<double> x(s.b.size(), 0.5);
    testing::internal::CaptureStdout();
    const int32_t result = routine(b.data(), x.data(), static_cast<long>(b.size()));
    std::fflush(stdout);
    return {result, x, testing::internal::GetCapturedStdout()};
}
}  // namespace

class FusedSolvers : public SolverTest
{
};

// Model 2 fuses the passes; models 4 and 5 and the factorised
// preconditioner (hundreds digit) run them one after the other. Tolerances far below the
// system's conditioning make the runs long enough for rounding to show.
TEST_F(FusedSolvers, SameIterationsAndSolutionAsTheSeparatePasses)
{
    const TestSystem systems[] = {GridSystem(9, true), GridSystem(9, false)};
    const int models[] = {STORAGE_ROWS, STORAGE_COLUMNS, STORAGE_JAGGED_DIAGONAL};
    const int codes[] = {0, 1, 100, 110};
    for (const Method& method : methods)
        for (const TestSystem& system : systems)
        {
            if (method.symmetric_only && !system.symmetric) continue;
            for (int model : models)
                for (int code : codes)
                {
                    // The row models have no factorisation and say so at
                    // every application.
                    if (code >= 100 && model == STORAGE_JAGGED_DIAGONAL) continue;
                    SCOPED_TRACE(std::string(method.name) + " on " + system.name + ", model " +
                                 std::to_string(model) + ", code " + std::to_string(code));
                    Settings settings;
                    settings.tolerance = 1e-14;
                    settings.precond_code = code;
                    const SolverRun replaced = SolveWith(method.replaced, system, model, settings);
                    const SolverRun tested = SolveWith(method.tested, system, model, settings);
                    EXPECT_GT(replaced.result, 3);
                    EXPECT_EQ(tested.result, replaced.result);
                    EXPECT_EQ(Bits(tested.x), Bits(replaced.x));
                    EXPECT_EQ(tested.printed, replaced.printed);
                }
        }
}
