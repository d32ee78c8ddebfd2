// Modified Cam-clay plasticity of a solid: the yield function
// F = p (p - p_c) + q^2 / M^2 with the mean stress p = -I1 / 3 (compression
// positive), q = sqrt(1.5 s:s), moduli K = v |p| / kappa growing with the
// mean stress and the specific volume v = 1 + e, and the preconsolidation
// pressure p_c hardening as p_c = p_c,n exp(theta deps_v^p),
// theta = v / (lambda - kappa).
//
// Parameters (one column): 0 M, 1 lambda, 2 kappa, 3 overconsolidation
// factor (0: never yields), 4 initial void ratio, 5 reference pressure, 6-8
// initial normal stresses, 9 p_min of the moduli. The record keeps per Gauss
// point the equivalent plastic strain, p_c (camclay_history_1) and the void
// ratio (camclay_history_2).
#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/messages.h"
#include "fem/element_stress_record.h"
#include "materials/local_iteration.h"
#include "materials/solid_properties.h"
#include "materials/stress_tensor.h"
#include "processes/deformation_process.h"
#include "processes/process.h"

namespace
{
constexpr double kEpsilon = 2.220446e-16;
constexpr const char* kModel = "Cam-clay plasticity";
constexpr int kCounterLimit = 400;
constexpr double kMinimumSwellingBulkModulus = 1e7;

// The moduli and hardening slope of one state.
struct CamClayModuli
{
    double K = 0.0, G = 0.0, theta = 0.0;
};

// K = v |p| / kappa (|p| at least p_min; with a swelling index at least
// 1e7), G = 1.5 K (1 - 2 nu) / (1 + nu), lambda_L = K - 2G / 3 into the
// solid; theta = v / (lambda - kappa).
CamClayModuli SetCamClayModuli(CSolidProperties& S, double p, double v, double kappa,
                               bool swelling)
{
    const Math_Group::Matrix& d = *S.plasticity_data;
    const double p_min = d.At(9);
    if (std::fabs(p) < p_min) p = p_min;
    CamClayModuli m;
    m.K = v * std::fabs(p) / kappa;
    if (swelling) m.K = std::max(m.K, kMinimumSwellingBulkModulus);
    const double nu = S.poisson_ratio;
    m.G = 1.5 * m.K * (1.0 - 2.0 * nu) / (1.0 + nu);
    m.theta = v / (d.At(1) - kappa);
    S.bulk_modulus = m.K;
    S.shear_modulus = m.G;
    S.lame_lambda = m.K - 2.0 * m.G / 3.0;
    return m;
}

// p = -I1 / 3, q = sqrt(1.5 s:s) and the deviator s of a stress.
struct MeanAndDeviator
{
    double p = 0.0, q = 0.0;
    double s[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

MeanAndDeviator SplitStress(const double* sigma, int n)
{
    MeanAndDeviator r;
    for (int i = 0; i < n; ++i) r.s[i] = sigma[i];
    r.p = -RemoveMeanStress(r.s) / 3.0;
    r.q = std::sqrt(1.5 * TensorDoubleContraction(r.s, r.s, TensorDimensionCode(n)));
    return r;
}

// The converged state of a return mapping.
struct CamClayReturn
{
    double dl = 0.0, p = 0.0, q = 0.0, p_c = 0.0;
};

// The return mapping from the trial state (p_t, q_t, F_t > 0) and the start
// preconsolidation pressure p_cn: Newton on dl with an inner Newton on p_c,
// one counter of at most 400 passes for both.
CamClayReturn CamClayReturnMapping(double p_t, double q_t, double F_t, double p_cn, double M2,
                                   const CamClayModuli& m, double tol, long element, int g)
{
    const double K = m.K, G = m.G, theta = m.theta;
    CamClayReturn r{0.0, p_t, q_t, p_cn};
    double F = F_t;
    int k = 0;
    // Steps 3 to 5: dl_new = dl - w F / F', its p_c, p, q and F.
    auto step = [&](double dl, double slope, double w, double F_now, CamClayReturn& out)
    {
        out.dl = dl - w * F_now / slope;
        const double dl_new = out.dl;
        const double a = dl_new * theta / (1.0 + 2.0 * dl_new * K);
        double p_c = 0.0;
        bool corrected = false;
        while (++k <= kCounterLimit)
        {
            const double growth = p_cn * std::exp(a * (2.0 * p_t - p_c));
            const double residual = growth - p_c;
            p_c -= residual / (-a * growth - 1.0);
            corrected = true;
            if (std::fabs(residual) < tol || p_c < 0.0) break;
        }
        // A pass cut short before its first correction keeps the last p_c.
        if (corrected) out.p_c = p_c;
        out.p = (p_t + dl_new * K * out.p_c) / (1.0 + 2.0 * dl_new * K);
        out.q = q_t / (1.0 + 6.0 * G * dl_new / M2);
        return out.p * (out.p - out.p_c) + out.q * out.q / M2;
    };
    bool converged = false;
    while (k <= kCounterLimit)
    {
        ++k;
        const double U = (2.0 * r.p - r.p_c) / (1.0 + r.dl * (theta * r.p_c + 2.0 * K));
        const double slope = -(r.q / (r.dl + M2 / (6.0 * G))) * (2.0 * r.q / M2) -
                             (2.0 * r.p - r.p_c) * U * K - r.p * U * theta * r.p_c;
        CamClayReturn next = r;
        double F_new = step(r.dl, slope, 1.0, F, next);
        if (F_new <= 0.0 && std::fabs(F_new / F_t) >= tol)
        {
            const double F_retry = F_new;
            next = r;
            F_new = step(r.dl, slope, 0.8, F_retry, next);
        }
        r = next;
        F = F_new;
        if (std::fabs(F_new / F_t) < tol)
        {
            converged = true;
            break;
        }
    }
    if (!converged) WarnLocalIterationLimit(kModel, element, g, kCounterLimit);
    const double values[4] = {r.dl, r.p, r.q, r.p_c};
    RequireFiniteValues(values, 4, kModel, element, g, "return-mapped state");
    return r;
}

// The consistent tangent after a return mapping from the trial deviator s_t
// (q_t its q) to r.
void CamClayConsistentTangent(Math_Group::Matrix& C, const double* s_t, double q_t,
                              const CamClayReturn& r, double M2, const CamClayModuli& m, int n)
{
    const double K = m.K, G = m.G, theta = m.theta;
    const double dl = r.dl, p = r.p, q = r.q, p_c = r.p_c;
    double nh[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const double b_u = 1.0 + 6.0 * G * dl / M2;
    double O = 2.0 * G / b_u;
    if (q_t > 0.0)
    {
        for (int i = 0; i < n; ++i) nh[i] = s_t[i] / (std::sqrt(2.0 / 3.0) * q_t);
        O = 2.0 * G * q / q_t;
    }
    const double L = 1.0 + 2.0 * dl * K + dl * theta * p_c;
    const double B_t = -(2.0 * p - p_c) / L;
    const double B_s = 2.0 * dl * theta * p_c / L;
    const double B_w = (1.0 + dl * theta * p_c) / L;
    const double B_e = -3.0 * q / (b_u * M2);
    const double F1 = B_e * q * (-4.0 * G) / M2 -
                      (p * (2.0 * B_t - (2.0 * p - p_c) * theta * p_c / (L * K)) - B_t * p_c) * K;
    const double b_G = std::sqrt(1.5) / b_u;
    const double B_h = 4.0 * G * q * b_G / (M2 * F1);
    const double B_j = -(p * (B_s - 2.0 * B_w) + B_w * p_c) * K / F1;
    const double c1 = (B_w + B_t * B_j) * K - O / 3.0;
    const double c2 = -2.0 * G * std::sqrt(2.0 / 3.0) * B_e * B_j;
    const double c3 = -B_h * B_t * K;
    const double c4 = 2.0 * G * std::sqrt(2.0 / 3.0) * (b_G + B_e * B_h) - O;
    for (int i = 0; i < n; ++i)
    {
        const double mi = i < 3 ? 1.0 : 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double mj = j < 3 ? 1.0 : 0.0;
            const double wj = j < 3 ? 1.0 : 0.5;
            C.At(i, j) = (i == j ? O * wj : 0.0) + (c1 * mi + c2 * nh[i]) * mj +
                         (c3 * mi + c4 * nh[i]) * nh[j];
        }
    }
}

// The stress of a returned state: s_t / (1 + 6 G dl / M^2) less p on the
// normal entries.
void ReturnedStress(const double* s_t, const CamClayReturn& r, double M2, double G, int n,
                    double* sigma)
{
    const double f = 1.0 / (1.0 + 6.0 * G * r.dl / M2);
    for (int i = 0; i < n; ++i) sigma[i] = f * s_t[i] - (i < 3 ? r.p : 0.0);
}

// The yield function at (p, q), -1 when the model keeps the point elastic:
// a linear deformation step, no overconsolidation, or p below 0.
double CamClayYield(CSolidProperties& S, double p, double q, double p_c, double M2)
{
    if (deformation_coupling_mode == 1)
    {
        WarnInactivePlasticity(S, kModel);
        return -1.0;
    }
    if (S.plasticity_data->At(3) < kEpsilon) return -1.0;
    return p * (p - p_c) + q * q / M2;
}

// The update pass: the void ratio, the plastic strain and the
// preconsolidation pressure (p + q^2 / (M^2 p) without overconsolidation).
void StoreCamClayState(CSolidProperties& S, ElementStressRecord& record, int g, double eps_p,
                       double e, double v, double deps_v, bool returned, double p_c, double p,
                       double q, double M2)
{
    record.plastic_strain->At(g) = eps_p;
    record.camclay_history_2->At(g) = e - v * deps_v;
    if (S.plasticity_data->At(3) < kEpsilon)
    {
        const double p_min = S.plasticity_data->At(9);
        const double pp = std::fabs(p) < p_min ? p_min : p;
        record.camclay_history_1->At(g) = p + q * q / (M2 * pp);
    }
    else if (returned)
        record.camclay_history_1->At(g) = p_c;
}

void RequireCamClayData(const CSolidProperties& S, const ElementStressRecord& record,
                        const char* operation)
{
    if (!S.plasticity_data || S.plasticity_data->Rows() < 10)
        ExitWithError(std::string("Error in CSolidProperties::") + operation + ": " +
                      S.BlockName() + ": CAM-CLAY needs 10 parameters");
    if (!record.camclay_history_1 || !record.camclay_history_2 || !record.plastic_strain)
        ExitWithError(std::string("Error in CSolidProperties::") + operation + ": element " +
                      std::to_string(S.current_element_index) +
                      " has no Cam-clay state in its stress record");
}
}  // namespace

void CSolidProperties::CamClayStressIntegration(int g, ElementStressRecord& record,
                                                double* strain, Math_Group::Matrix& tangent,
                                                int update)
{
    RequireCamClayData(*this, record, "CamClayStressIntegration");
    const Math_Group::Matrix& stored = *record.current_stress;
    const int n = stored.Rows();
    const int dim = TensorDimensionCode(n);
    const double M2 = plasticity_data->At(0) * plasticity_data->At(0);
    const double kappa = plasticity_data->At(2);
    const double tol = 10000.0 * deformation_newton_tolerance;

    // 1. The point's state, the moduli of the stored mean stress.
    double eps_p = record.plastic_strain->At(g);
    const double p_cn = record.camclay_history_1->At(g);
    const double e = record.camclay_history_2->At(g);
    const double v = 1.0 + e;
    double sigma[6];
    for (int i = 0; i < n; ++i) sigma[i] = stored.At(i, g);
    const MeanAndDeviator start = SplitStress(sigma, n);
    const CamClayModuli m = SetCamClayModuli(*this, start.p, v, kappa, false);
    IsotropicElasticityMatrix(dim, tangent);
    const double deps_v = -(strain[0] + strain[1] + strain[2]);

    // 2. The trial stress and its yield function.
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += tangent.At(i, j) * strain[j];
        sigma[i] += sum;
    }
    const MeanAndDeviator trial = SplitStress(sigma, n);
    const double F_t = CamClayYield(*this, trial.p, trial.q, p_cn, M2);

    // 3. Elastic, or 4. the return mapping.
    CamClayReturn r{0.0, trial.p, trial.q, p_cn};
    const bool returned = !(trial.p < 0.0 || F_t <= 0.0 || deformation_stage_code != 0);
    if (returned)
    {
        r = CamClayReturnMapping(trial.p, trial.q, F_t, p_cn, M2, m, tol, current_element_index,
                                 g);
        eps_p += 3.0 * std::fabs(r.dl) * r.q / M2;
        ReturnedStress(trial.s, r, M2, m.G, n, sigma);
        if (update < 1) CamClayConsistentTangent(tangent, trial.s, trial.q, r, M2, m, n);
    }
    for (int i = 0; i < n; ++i) strain[i] = sigma[i];

    // 5. The converged state.
    if (update >= 1)
        StoreCamClayState(*this, record, g, eps_p, e, v, deps_v, returned, r.p_c, r.p, r.q, M2);
}

void CSolidProperties::UpdateSwellingIndex(double x)
{
    Math_Group::Matrix& d = *youngs_modulus_data;
    double factor = 1.0 + d.At(1) * x;
    if (factor < 0.0) factor = 0.001;
    d.At(6) = d.At(0) * factor;
}

double CSolidProperties::SwellingStrainCoefficient(double p)
{
    // A (1 + c ln(p / p_r)) exp(b x) / (3 (1 + e0)), 0 from p_r exp(-1/c)
    const Math_Group::Matrix& d = *youngs_modulus_data;
    const double x = d.At(7);
    UpdateSwellingIndex(x);
    const double A = d.At(2), c = d.At(3), b = d.At(4), p_r = d.At(5);
    if (p >= p_r * std::exp(-1.0 / c)) return 0.0;
    const double ratio = p < 1e-20 ? 1e-20 / p_r : p / p_r;
    return A * (1.0 + c * std::log(ratio)) * std::exp(b * x) /
           (3.0 * (1.0 + plasticity_data->At(4)));
}

void CSolidProperties::CamClayStressIntegrationSwelling(int g, ElementStressRecord& record,
                                                        double* strain,
                                                        Math_Group::Matrix& tangent, int update)
{
    RequireCamClayData(*this, record, "CamClayStressIntegrationSwelling");
    if (!youngs_modulus_data || youngs_modulus_data->Rows() < 9)
        ExitWithError("Error in CSolidProperties::CamClayStressIntegrationSwelling: " +
                      BlockName() + ": swelling pressure type 3 needs 6 swelling parameters");
    const Math_Group::Matrix& stored = *record.current_stress;
    const int n = stored.Rows();
    const int dim = TensorDimensionCode(n);
    const double M2 = plasticity_data->At(0) * plasticity_data->At(0);
    const double tol_y = stress_tolerance_1, tol_s = stress_tolerance_2;
    const Math_Group::Matrix& swelling = *youngs_modulus_data;
    const double x = swelling.At(7), y = swelling.At(8);

    // 1. The point's state; pseudo-time T over the increment.
    double eps_p = record.plastic_strain->At(g);
    double p_c = record.camclay_history_1->At(g);
    const double e = record.camclay_history_2->At(g);
    const double v = 1.0 + e;
    const double deps_v = -(strain[0] + strain[1] + strain[2]);
    double sigma[6], stage_stress[6], ds1[6], ds2[6];
    for (int i = 0; i < n; ++i) sigma[i] = stored.At(i, g);
    double T = 0.0, dT = 0.5;
    CamClayModuli m;
    bool returned = false, last_returned = false;
    CamClayReturn last_return;
    double last_trial_s[6] = {0, 0, 0, 0, 0, 0};
    double last_trial_q = 0.0;
    CamClayModuli last_return_moduli;

    // 2. One stage: the moduli of the stage's mean stress, the swelling
    // strain on the normal increments, ds = dT D deps.
    auto stage = [&](const double* at, double* ds, double size)
    {
        const double p = SplitStress(at, n).p;
        const double P = SwellingStrainCoefficient(p) * y / (x + 100000.0);
        m = SetCamClayModuli(*this, p, v, swelling.At(6), true);
        IsotropicElasticityMatrix(dim, tangent);
        double de[6];
        for (int i = 0; i < n; ++i) de[i] = strain[i] + (i < 3 ? P : 0.0);
        for (int i = 0; i < n; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < n; ++j) sum += tangent.At(i, j) * de[j];
            ds[i] = size * sum;
        }
    };
    constexpr int kAttempts = 100;
    for (int attempt = 1; attempt <= kAttempts + 1 && std::fabs(T - 1.0) >= kEpsilon; ++attempt)
    {
        // The last pass after the attempts takes the rest without the error
        // test.
        const bool last = attempt > kAttempts;
        if (last)
        {
            dT = 1.0 - T;
            WarnLocalIterationLimit(kModel, current_element_index, g, kAttempts);
        }
        stage(sigma, ds1, dT);
        for (int i = 0; i < n; ++i) stage_stress[i] = sigma[i] + ds1[i];
        stage(stage_stress, ds2, dT);
        // 3. The tentative stress, its error and the size factor.
        double tentative[6], difference[6];
        for (int i = 0; i < n; ++i)
        {
            tentative[i] = sigma[i] + 0.5 * (ds1[i] + ds2[i]);
            difference[i] = ds1[i] - ds2[i];
        }
        RemoveMeanStress(difference);
        double deviator[6];
        for (int i = 0; i < n; ++i) deviator[i] = tentative[i];
        RemoveMeanStress(deviator);
        const double norm2 = TensorDoubleContraction(deviator, deviator, dim);
        const double error =
            norm2 <= kEpsilon ? 0.0
                              : 0.5 * TensorDoubleContraction(difference, difference, dim) / norm2;
        double f = error <= kEpsilon ? 1.0 : 0.95 * std::sqrt(tol_s / error);
        f = std::min(1.2, std::max(0.2, f));
        // 4. A rejected sub-step shrinks; an accepted one advances T.
        if (!(error < tol_s) && !last)
        {
            dT = std::min(f * dT, 1.0 - T);
            continue;
        }
        T += dT;
        dT = std::min(f * dT, 1.0 - T);
        for (int i = 0; i < n; ++i) sigma[i] = tentative[i];
        // 5. The yield check; a return mapping's stress and p_c carry on.
        const MeanAndDeviator state = SplitStress(sigma, n);
        const double F = state.p < 0.0 ? -1.0 : CamClayYield(*this, state.p, state.q, p_c, M2);
        last_returned = false;
        if (F > tol_y && deformation_stage_code == 0)
        {
            last_return = CamClayReturnMapping(state.p, state.q, F, p_c, M2, m, tol_s,
                                               current_element_index, g);
            eps_p += 3.0 * std::fabs(last_return.dl) * last_return.q / M2;
            ReturnedStress(state.s, last_return, M2, m.G, n, sigma);
            p_c = last_return.p_c;
            for (int i = 0; i < n; ++i) last_trial_s[i] = state.s[i];
            last_trial_q = state.q;
            last_return_moduli = m;
            returned = last_returned = true;
        }
    }
    RequireFiniteValues(sigma, n, kModel, current_element_index, g, "integrated stress");

    // 7. The tangent: the consistent one of a last sub-step that returned,
    // else the elasticity matrix of the last moduli.
    if (update < 1)
    {
        if (last_returned)
            CamClayConsistentTangent(tangent, last_trial_s, last_trial_q, last_return, M2,
                                     last_return_moduli, n);
        else
            IsotropicElasticityMatrix(dim, tangent);
    }
    for (int i = 0; i < n; ++i) strain[i] = sigma[i];

    // 8. The converged state.
    if (update >= 1)
    {
        const MeanAndDeviator end = SplitStress(sigma, n);
        StoreCamClayState(*this, record, g, eps_p, e, v, deps_v, returned, p_c, end.p, end.q,
                          M2);
    }
}
