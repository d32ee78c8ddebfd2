// The single-yield-surface plasticity of a solid (plasticity model 2): the
// stress of a Gauss point over one load increment in sub-steps, each plastic
// sub-step a local Newton iteration on the stress, the independent shift
// entries, the seven surface parameters and the plastic multiplier
// (yield_surface.h), and the consistent tangent from the inverse local
// Jacobians chained over the sub-steps.
//
// Parameters (plasticity_data): rows 0-6 the initial, 7-13 the final
// surface parameters, 14 psi1, 15 psi2, 16 C1, 17 C2, 18 C_xi, 19 xi*,
// 20-22 initial normal stresses.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "control/base/messages.h"
#include "fem/element_stress_record.h"
#include "materials/local_iteration.h"
#include "materials/solid_properties.h"
#include "materials/yield_surface.h"
#include "processes/deformation_process.h"
#include "processes/process.h"

namespace
{
constexpr const char* kModel = "Single-yield-surface plasticity";
constexpr int kMaxComponents = 6;
constexpr int kMaxUnknowns = 19;
constexpr int kMaxReduced = kMaxUnknowns - 1;
constexpr int kNewtonLimit = 1000;

// The yield value of a stress at the stored parameters and shift; -1 for a
// zero shifted deviator.
double TrialYield(const double* stress, const double* shift, int v, const double* h)
{
    const YieldSurfaceInvariants p = EvaluateYieldSurfaceInvariants(stress, shift, v);
    return p.J2 > 0.0 ? YieldSurfaceValue(p, h) : -1.0;
}

double Norm(const double* r, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += r[i] * r[i];
    return std::sqrt(sum);
}
}  // namespace

void CSolidProperties::ResizeYieldSurfaceWorkMatrices(int)
{
    // The work storage of the local iteration lives on the stack of
    // MatCalcStressKX at its three-dimensional size; nothing to size here.
}

int CSolidProperties::MatCalcStressKX(int g, ElementStressRecord& record,
                                      const Math_Group::Matrix& D, Math_Group::Matrix& tangent,
                                      double* stress, int update)
{
    if (!plasticity_data || plasticity_data->Rows() < 23 || !record.hardening_history ||
        !record.model_history)
        ExitWithError(std::string("Error in ") + kModel + ": element " +
                      std::to_string(current_element_index) + ", Gauss point " +
                      std::to_string(g) + ": the " + BlockName() +
                      " has no parameters or state of the single yield surface");
    const Math_Group::Matrix& data = *plasticity_data;
    const Math_Group::Matrix& stored = *record.current_stress;
    const int v = stored.Rows();
    const int n = YieldSurfaceUnknowns(v);
    const int reduced = n - 1;
    const double tol = deformation_newton_tolerance;

    // 1. Final parameters, the point's parameters, stress, plastic strain and shift.
    double h_final[kYieldSurfaceParameters], h[kYieldSurfaceParameters];
    for (int k = 0; k < kYieldSurfaceParameters; ++k)
    {
        h_final[k] = data.At(7 + k);
        h[k] = record.hardening_history->At(k, g);
    }
    double sigma0[kMaxComponents], trial[kMaxComponents], increment[kMaxComponents];
    for (int i = 0; i < v; ++i)
    {
        sigma0[i] = stored.At(i, g);
        increment[i] = stress[i];
        trial[i] = sigma0[i] + increment[i];
    }
    double kappa = record.plastic_strain->At(g);
    double xi[kMaxComponents - 1], shift[kMaxComponents] = {};
    for (int j = 0; j < v - 1; ++j) xi[j] = record.model_history->At(j, g);
    ExpandShift(xi, v, shift);

    // 2-3. The trial state; elastic below the tolerance, in a linear
    // deformation step or at a non-zero stage code.
    double F_trial = TrialYield(trial, shift, v, h);
    if (deformation_coupling_mode == 1)
    {
        WarnInactivePlasticity(*this, kModel);
        F_trial = -1.0;
    }
    if (F_trial <= tol || deformation_stage_code != 0)
    {
        for (int i = 0; i < v; ++i) stress[i] = trial[i];
        if (update < 1) tangent.Assign(D);
        return 0;
    }

    // 4-5. The sub-steps and the first plastic one.
    const int N = YieldSurfaceSubStepCount(sigma0, trial, shift, v);
    int first = N - 1;
    for (int i = 0; i < N; ++i)
    {
        double s[kMaxComponents];
        for (int c = 0; c < v; ++c) s[c] = sigma0[c] + (i + 1.0) / N * increment[c];
        if (TrialYield(s, shift, v, h) > tol)
        {
            first = i;
            break;
        }
    }

    YieldSurfaceSubStep step;
    step.components = v;
    double elasticity[kMaxComponents * kMaxComponents];
    for (int i = 0; i < v; ++i)
        for (int j = 0; j < v; ++j) elasticity[i * v + j] = D.At(i, j);
    step.elasticity = elasticity;
    step.psi1 = data.At(14);
    step.psi2 = data.At(15);
    step.hardening_rate = data.At(16);
    step.shape_hardening_rate = data.At(17);
    step.shift_rate = data.At(18);
    step.shift_saturation = data.At(19);
    step.final_parameters = h_final;

    double x[kMaxUnknowns], residual[kMaxUnknowns], jacobian[kMaxUnknowns * kMaxUnknowns];
    double scale[kMaxUnknowns], target[kMaxComponents], start_xi[kMaxComponents - 1];
    double start_h[kYieldSurfaceParameters];
    int order[kMaxUnknowns];
    // The sensitivity of the first n - 1 unknowns to the stress increment.
    double M[kMaxReduced * kMaxComponents] = {};
    double T[kMaxReduced * kMaxReduced];
    bool factorised = false;
    int plastic_steps = 0;
    double sigma[kMaxComponents];
    for (int i = 0; i < v; ++i) sigma[i] = sigma0[i];

    // 6-7. The sub-steps from the first plastic one.
    for (int k = first; k < N; ++k)
    {
        const double c_k = k == first ? (first + 1.0) / N : 1.0 / N;
        for (int i = 0; i < v; ++i) target[i] = sigma[i] + c_k * increment[i];
        for (int j = 0; j < v - 1; ++j) start_xi[j] = xi[j];
        for (int q = 0; q < kYieldSurfaceParameters; ++q) start_h[q] = h[q];
        step.target = target;
        step.start_shift = start_xi;
        step.start_parameters = start_h;
        for (int i = 0; i < v; ++i) x[i] = target[i];
        for (int j = 0; j < v - 1; ++j) x[v + j] = xi[j];
        for (int q = 0; q < kYieldSurfaceParameters; ++q) x[2 * v - 1 + q] = h[q];
        x[n - 1] = 0.0;
        bool plastic = false;
        if (tol < 1e8)
        {
            double first_norm = 0.0, previous_error = 0.0;
            for (int pass = 1;; ++pass)
            {
                YieldSurfaceLocalSystem(step, x, residual, jacobian);
                const double F = residual[n - 1];
                if (pass == 1)
                {
                    if (F <= tol && plastic_steps == 0) break;
                    ++plastic_steps;
                    plastic = true;
                }
                const double norm = Norm(residual, n);
                if (pass == 1) first_norm = norm;
                const double error = (norm < tol || std::fabs(F) < tol || F < 0.0 ||
                                      norm * norm < tol)
                                         ? 0.01 * tol
                                         : norm / first_norm;
                double factor = 1.0;
                if (pass > 1 && error > 0.01 * previous_error) factor = 0.5;
                if (pass > kNewtonLimit - 1) factor = 0.2;
                previous_error = error;
                factorised = LUDecomposeScaled(jacobian, n, order, scale);
                if (!factorised)
                {
                    WarnLocalIterationLimit(kModel, current_element_index, g, pass);
                    break;
                }
                LUSolveScaled(jacobian, n, order, residual);
                for (int i = 0; i < n; ++i) x[i] -= factor * residual[i];
                RequireFiniteValues(x, n, kModel, current_element_index, g,
                                    "local Newton iterate");
                if (pass > kNewtonLimit)
                {
                    std::printf("\n ~O~ ~O~  Local Newton-Raphson has problem in convergence in "
                                "MatCalcStressKX().. \n");
                    std::printf("\n F = %g\n", F);
                    std::fflush(stdout);
                    WarnLocalIterationLimit(kModel, current_element_index, g, kNewtonLimit + 1);
                    break;
                }
                if (error <= tol) break;
            }
        }
        // The end values start the next sub-step.
        for (int i = 0; i < v; ++i) sigma[i] = x[i];
        for (int j = 0; j < v - 1; ++j) xi[j] = x[v + j];
        for (int q = 0; q < kYieldSurfaceParameters; ++q) h[q] = x[2 * v - 1 + q];
        if (!plastic) continue;
        const double dlambda = x[n - 1];
        ExpandShift(xi, v, shift);
        double m[kMaxComponents];
        const YieldSurfaceInvariants p = EvaluateYieldSurfaceInvariants(sigma, shift, v);
        FlowDirection(p, h, step.psi1, step.psi2, m);
        double mm = 0.0;
        for (int i = 0; i < v; ++i) mm += (i < 3 ? 1.0 : 2.0) * m[i] * m[i];
        kappa += dlambda * std::sqrt(2.0 / 3.0 * mm);

        // The consistent tangent: T = first n - 1 rows and columns of the
        // inverse Jacobian; M = c_k T(:, stress) on the first plastic
        // sub-step, M = T (M + c_k I) after it.
        if (update >= 1 || !factorised) continue;
        for (int c = 0; c < reduced; ++c)
        {
            double e[kMaxUnknowns] = {};
            e[c] = 1.0;
            LUSolveScaled(jacobian, n, order, e);
            for (int r = 0; r < reduced; ++r) T[r * reduced + c] = e[r];
        }
        double next[kMaxReduced * kMaxComponents];
        for (int r = 0; r < reduced; ++r)
            for (int c = 0; c < v; ++c)
            {
                double sum = 0.0;
                if (plastic_steps == 1)
                    sum = c_k * T[r * reduced + c];
                else
                {
                    for (int q = 0; q < reduced; ++q)
                        sum += T[r * reduced + q] * (M[q * v + c] + (q == c ? c_k : 0.0));
                }
                next[r * v + c] = sum;
            }
        for (int i = 0; i < reduced * v; ++i) M[i] = next[i];
    }
    RequireFiniteValues(sigma, v, kModel, current_element_index, g, "integrated stress");
    RequireFiniteValues(&kappa, 1, kModel, current_element_index, g, "plastic strain");

    // 8. The output stress, the stored state, the tangent.
    for (int i = 0; i < v; ++i) stress[i] = sigma[i];
    if (update >= 1)
    {
        record.plastic_strain->At(g) = kappa;
        for (int j = 0; j < v - 1; ++j) record.model_history->At(j, g) = xi[j];
        for (int q = 0; q < kYieldSurfaceParameters; ++q) record.hardening_history->At(q, g) = h[q];
        return 1;
    }
    if (plastic_steps == 0)
    {
        tangent.Assign(D);
        return 1;
    }
    for (int i = 0; i < v; ++i)
        for (int j = 0; j < v; ++j)
        {
            double sum = 0.0;
            for (int q = 0; q < v; ++q) sum += M[i * v + q] * D.At(q, j);
            tangent.At(i, j) = sum;
        }
    return 1;
}
