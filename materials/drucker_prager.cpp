// Drucker-Prager plasticity of a solid: the yield function
// F = ||s|| + alpha I1 - c (Y0 + H kappa), a plastic potential of the same
// form with beta, integrated either by a return mapping onto the cone or the
// apex (model 1, consistent tangent) or by explicit sub-steps with a final
// scaling onto the surface (model 10, continuum tangent).
//
// Stresses hold xx, yy, zz, xy (, xz, yz) with tensor shear entries, ||s||
// counts them twice; the tangents act on engineering shear strains.
#include <cmath>

#include "control/base/messages.h"
#include "fem/element_stress_record.h"
#include "materials/local_iteration.h"
#include "materials/solid_properties.h"
#include "materials/stress_tensor.h"
#include "processes/deformation_process.h"

namespace
{
constexpr double kEpsilon = 2.220446e-16;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kModel = "Drucker-Prager plasticity";

// The friction or dilatancy coefficient of an angle in degrees; a negative
// value is the coefficient itself.
double DruckerPragerCoefficient(double value)
{
    if (value < 0.0) return std::fabs(value);
    const double s = std::sin(value * kPi / 180.0);
    return 2.0 * std::sqrt(2.0 / 3.0) * s / (3.0 + s);
}
// The constants of the last set-up: G, K, H, Y0, c, alpha, beta and
// r3 = sqrt(1 + 3 beta^2).
struct Constants
{
    double G, K, H, Y0, c, alpha, beta, r3;
};
Constants DruckerPragerConstants(const CSolidProperties& s)
{
    const double beta = s.dilatancy_coefficient;
    return {s.shear_modulus,      s.bulk_modulus,         s.hardening_modulus,
            s.initial_yield_value, s.cohesion_factor,     s.friction_coefficient,
            beta,                 std::sqrt(1.0 + 3.0 * beta * beta)};
}
}  // namespace

double DruckerPragerCohesionFactor(double angle)
{
    if (angle < kEpsilon) return 1.0;
    const double phi = angle * kPi / 180.0;
    return 6.0 * std::cos(phi) / (3.0 + std::sin(phi));
}

void CSolidProperties::SetupDruckerPragerParameters()
{
    if (!plasticity_data || plasticity_data->Rows() < 5)
        ExitWithError("Error in CSolidProperties::SetupDruckerPragerParameters: " + BlockName() +
                      ": DRUCKER-PRAGER needs 5 parameters");
    const Math_Group::Matrix& p = *plasticity_data;
    initial_yield_value = p.At(0);
    hardening_modulus = p.At(1);
    softening_modulus = p.At(4);
    friction_coefficient = DruckerPragerCoefficient(p.At(2));
    dilatancy_coefficient = DruckerPragerCoefficient(p.At(3));
    cohesion_factor = DruckerPragerCohesionFactor(p.At(2));
    if (std::fabs(friction_coefficient) < kEpsilon && std::fabs(dilatancy_coefficient) < kEpsilon)
        cohesion_factor = 1.0;
    cohesion_factor *= std::sqrt(2.0 / 3.0);
}

bool CSolidProperties::DruckerPragerStressIntegration(int g, ElementStressRecord& record,
                                                      double* stress, double& multiplier,
                                                      int update)
{
    const Math_Group::Matrix& stored = *record.current_stress;
    const int n = stored.Rows();
    const int dim = TensorDimensionCode(n);
    const auto [G, K, H, Y0, c, alpha, beta, r3] = DruckerPragerConstants(*this);
    const double tol = deformation_newton_tolerance;

    // 1. The trial stress, its deviator and first invariant.
    const double kappa = record.plastic_strain->At(g);
    double* s = deviator_buffer.data();
    for (int i = 0; i < n; ++i) s[i] = stress[i] + stored.At(i, g);
    const double I1 = RemoveMeanStress(s);
    const double p = I1 / 3.0;
    const double norm = std::sqrt(TensorDoubleContraction(s, s, dim));

    // 2. The equivalent stress and the yield function of the trial state.
    multiplier = 0.0;
    double dl = 0.0;
    const double E_trial = norm + alpha * I1;
    const double F = E_trial - c * (Y0 + H * kappa);
    double E = E_trial;
    double kappa_new = kappa;

    // 3. Elastic: no increase of the equivalent stress, inside the surface,
    // or an excavation stage.
    const bool elastic =
        record.yield_stress->At(g) >= E_trial || F <= 0.0 || deformation_stage_code != 0;
    apex_return = false;
    apex_multiplier = apex_volumetric_multiplier = 0.0;
    if (elastic)
    {
        for (int i = 0; i < n; ++i) stress[i] = s[i] + (i < 3 ? p : 0.0);
    }
    else
    {
        // 4. The apex test alpha I1 > alpha T (alpha = 0 never returns to
        // the apex).
        const double apex_bound = (r3 * 0.5 * H * norm / G + Y0 + H * kappa) * c +
                                  alpha * norm * 4.5 * beta * K / G;
        if (alpha > 0.0 && alpha * I1 > apex_bound)
        {
            // 6. Apex return: Newton on the volumetric multiplier
            // v = beta (dl1 + dl2):
            // rho(v) = ((kappa + R) H + Y0) c / alpha + 9 K v - I1,
            // R = sqrt(3 v^2 + dl1^2).
            const double dl1 = norm / (2.0 * G);
            double v = 0.0, R = dl1, rho = 0.0;
            int k = 0;
            bool converged = false;
            while (true)
            {
                ++k;
                R = std::sqrt(3.0 * v * v + dl1 * dl1);
                rho = ((kappa + R) * H + Y0) * c / alpha + 9.0 * K * v - I1;
                const double slope = 9.0 * K + (R > 0.0 ? 3.0 * v * c * H / (R * alpha) : 0.0);
                v -= rho / slope;
                converged = std::fabs(rho) < 1000.0 * tol;
                if (converged || k > 10) break;
            }
            if (!converged) WarnLocalIterationLimit(kModel, current_element_index, g, 11);
            for (int i = 0; i < n; ++i) stress[i] = i < 3 ? p - 3.0 * K * v : 0.0;
            kappa_new = kappa + R;
            dl = dl1;
            multiplier = dl1;
            apex_return = true;
            apex_volumetric_multiplier = v;
            apex_multiplier = beta > 0.0 ? v / beta - dl1 : 0.0;
        }
        else
        {
            // 5. Cone return: Newton on dl with the constant slope S.
            double rho = F;
            const double S = -2.0 * G - 9.0 * K * alpha * beta - r3 * c * H;
            int k = 0;
            while (true)
            {
                ++k;
                if (k >= 11 || rho < 0.0 || std::fabs(rho) < 10.0 * tol) break;
                dl -= rho / S;
                kappa_new = kappa + r3 * dl;
                E = alpha * (I1 - 9.0 * K * beta * dl) + norm - 2.0 * G * dl;
                rho = E - c * (Y0 + H * kappa_new);
            }
            if (k >= 11 && !(rho < 0.0 || std::fabs(rho) < 10.0 * tol))
                WarnLocalIterationLimit(kModel, current_element_index, g, 10);
            const double scale = 1.0 - 2.0 * G * dl / norm;
            for (int i = 0; i < n; ++i)
                stress[i] = scale * s[i] + (i < 3 ? p - 3.0 * K * beta * dl : 0.0);
            multiplier = dl;
        }
    }
    RequireFiniteValues(stress, n, kModel, current_element_index, g, "returned stress");
    RequireFiniteValues(&kappa_new, 1, kModel, current_element_index, g, "plastic strain");

    // 7. The converged state.
    if (update >= 1)
    {
        if (dl > 0.0) record.plastic_strain->At(g) = kappa_new;
        record.yield_stress->At(g) = E;
    }
    return !elastic;
}

void CSolidProperties::DruckerPragerConsistentTangent(Math_Group::Matrix& tangent,
                                                      double multiplier, int dimension)
{
    if (dimension != 2 && dimension != 3) return;
    const int n = dimension == 3 ? 6 : 4;
    const double G = shear_modulus, K = bulk_modulus, H = hardening_modulus;
    const double c = cohesion_factor, alpha = friction_coefficient, beta = dilatancy_coefficient;
    const double r3 = std::sqrt(1.0 + 3.0 * beta * beta);
    const double* s = deviator_buffer.data();
    const double dl = multiplier;
    const bool zz = dimension == 3 || axisymmetric;
    tangent.Fill(0.0);

    if (apex_return)
    {
        // dsigma_normal = w deps_v + A s:deps on the three normal rows.
        const double v = apex_volumetric_multiplier;
        const double Rn = std::sqrt(3.0 * v * v + dl * dl);
        const double t = v * c * H;
        const double denominator = Rn * 3.0 * alpha * K + t;
        const double w = denominator > 0.0 ? t * K / denominator : 0.0;
        const double A = v > 0.0 ? w / (2.0 * G * v) : 0.0;
        for (int i = 0; i < 3; ++i)
        {
            tangent.At(i, 0) = w + A * s[0];
            tangent.At(i, 1) = w + A * s[1];
            if (zz) tangent.At(i, 2) = w + A * s[2];
            tangent.At(i, 3) = A * s[3];
            if (dimension == 3)
            {
                tangent.At(i, 4) = A * s[4];
                tangent.At(i, 5) = A * s[5];
            }
        }
        return;
    }

    // Cone: C = J m m + H2 I_w + D1 (beta m s + alpha s m) + V2 s s.
    const double norm = std::sqrt(TensorDoubleContraction(s, s, dimension));
    const double v = 2.0 * G + 9.0 * K * alpha * beta + r3 * H * c;
    const double H2 = 2.0 * G * (1.0 - 2.0 * G * dl / norm);
    const double E1 = K * (1.0 - 9.0 * K * alpha * beta / v);
    const double J = E1 - H2 / 3.0;
    const double D1 = -6.0 * G * K / (v * norm);
    const double V2 = 4.0 * G * G * (dl / norm - 1.0 / v) / (norm * norm);
    for (int i = 0; i < n; ++i)
    {
        if (i == 2 && !zz) continue;
        const double mi = i < 3 ? 1.0 : 0.0;
        for (int j = 0; j < n; ++j)
        {
            if (j == 2 && !zz) continue;
            const double mj = j < 3 ? 1.0 : 0.0;
            const double wj = j < 3 ? 1.0 : 0.5;
            tangent.At(i, j) = J * mi * mj + (i == j ? H2 * wj : 0.0) +
                               D1 * (beta * mi * s[j] + alpha * s[i] * mj) + V2 * s[i] * s[j];
        }
    }
}

bool CSolidProperties::DruckerPragerStressNoReturnMapping(int g, ElementStressRecord& record,
                                                          double* stress, int update)
{
    const Math_Group::Matrix& stored = *record.current_stress;
    const int n = stored.Rows();
    const int dim = TensorDimensionCode(n);
    const auto [G, K, H, Y0, c, alpha, beta, r3] = DruckerPragerConstants(*this);

    // 1. The increment set aside, the trial state's equivalent stress and
    // yield function.
    double kappa = record.plastic_strain->At(g);
    const double stored_yield = record.yield_stress->At(g);
    double increment[6];
    double* s = deviator_buffer.data();
    for (int i = 0; i < n; ++i)
    {
        increment[i] = stress[i];
        stress[i] = stored.At(i, g);
        s[i] = stress[i] + increment[i];
    }
    const double I1 = RemoveMeanStress(s);
    const double E = std::sqrt(TensorDoubleContraction(s, s, dim)) + alpha * I1;
    const double Y = c * (H * kappa + Y0);
    const double F = E - Y;

    // 2. Elastic.
    if (E <= stored_yield || F <= 0.0 || deformation_stage_code != 0)
    {
        for (int i = 0; i < n; ++i) stress[i] += increment[i];
        if (update >= 1)
        {
            record.plastic_strain->At(g) = kappa;
            record.yield_stress->At(g) = E;
        }
        return false;
    }

    // 3. The elastic part (1 - D) of the increment, the plastic part in N
    // equal sub-steps.
    const double D = kappa >= kEpsilon ? 1.0 : F / (E - stored_yield);
    const int N = DruckerPragerSubSteps(F, Y);
    for (int i = 0; i < n; ++i)
    {
        stress[i] += (1.0 - D) * increment[i];
        increment[i] *= N > 0 ? D / N : 0.0;
    }

    // 4. Each sub-step: dl = (yield normal : increment) / (2G + h + 9 alpha
    // beta K), the increment less its plastic correction. The product is
    // the tensor contraction (shear entries twice), dF = n:dsigma +
    // alpha tr(dsigma), so that a sub-step along the surface stays on it.
    const double h = r3 * H * c;
    for (int step = 0; step < N; ++step)
    {
        double normal[6];
        for (int i = 0; i < n; ++i) normal[i] = stress[i];
        RemoveMeanStress(normal);
        const double length = std::sqrt(TensorDoubleContraction(normal, normal, dim));
        for (int i = 0; i < n; ++i) normal[i] = length > 0.0 ? normal[i] / length : 0.0;
        const double product = TensorDoubleContraction(normal, increment, dim) +
                               alpha * (increment[0] + increment[1] + increment[2]);
        double dl = product / (2.0 * G + h + 9.0 * alpha * beta * K);
        if (dl < 0.0) dl = 0.0;
        kappa += r3 * dl;
        for (int i = 0; i < n; ++i)
            stress[i] += increment[i] - 2.0 * G * dl * normal[i] - (i < 3 ? 3.0 * beta * K * dl : 0.0);
    }

    // 5. The final scaling onto the surface: P f = Q.
    for (int i = 0; i < n; ++i) s[i] = stress[i];
    const double I1_new = RemoveMeanStress(s);
    const double norm = std::sqrt(TensorDoubleContraction(s, s, dim));
    const double P = norm + alpha * I1_new;
    const double Q = c * (H * kappa + Y0);
    const double f = P > Q ? Q / P : 1.0;
    for (int i = 0; i < n; ++i)
    {
        stress[i] *= f;
        s[i] = norm > 0.0 ? f * s[i] / norm : 0.0;
    }
    RequireFiniteValues(stress, n, kModel, current_element_index, g, "integrated stress");

    // 6. The converged state.
    if (update >= 1)
    {
        record.plastic_strain->At(g) = kappa;
        record.yield_stress->At(g) = P * f;
    }
    return true;
}

int DruckerPragerSubSteps(double F, double Y)
{
    const double count = 1.0 - std::trunc(-8.0 * F / Y);
    if (!(count >= 1.0)) return 0;
    return count > 100.0 ? 100 : static_cast<int>(count);
}

void CSolidProperties::DruckerPragerTangent(Math_Group::Matrix& tangent)
{
    // D - g a^T / d with a = 2G b + 3 alpha K m, g = 2G b + 3 beta K m.
    const int n = tangent.Rows();
    const double G = shear_modulus, K = bulk_modulus;
    const double alpha = friction_coefficient, beta = dilatancy_coefficient;
    const double r3 = std::sqrt(1.0 + 3.0 * beta * beta);
    double* a = yield_gradient_buffer.data();
    double* gr = flow_gradient_buffer.data();
    for (int i = 0; i < n; ++i)
    {
        const double m = i < 3 ? 1.0 : 0.0;
        a[i] = 2.0 * G * deviator_buffer[i] + 3.0 * alpha * K * m;
        gr[i] = 2.0 * G * deviator_buffer[i] + 3.0 * beta * K * m;
    }
    const double d = r3 * hardening_modulus * cohesion_factor + 9.0 * K * alpha * beta + 2.0 * G;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) tangent.At(j, k) -= gr[j] * a[k] / d;
}
