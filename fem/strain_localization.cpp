// Strain localisation of plane Drucker-Prager elements: the localisation
// test on the element's mean stress (principal stresses, band angle, the
// determinant of the acoustic tensor Q), the band's crossing of the
// element's edges for the band tracing, and the discontinuity element, whose
// displacement jump zeta across the band softens linearly and is condensed
// out of the element stiffness.
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "geometry/vector_arithmetic.h"
#include "materials/local_iteration.h"
#include "materials/solid_properties.h"
#include "materials/stress_tensor.h"
#include "mesh/element.h"

namespace FiniteElement
{
namespace
{
const double kPi = 4.0 * std::atan(1.0);
constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr int kJumpIterations = 100;
constexpr const char* kWho = "FiniteElement::CFiniteElementVec";

void RequirePlane(int dimension, const char* operation, long element)
{
    if (dimension != 2)
        ExitWithError(std::string("Error in ") + kWho + "::" + operation + ": element " +
                      std::to_string(element) +
                      ": strain localisation (STRONG_DISCONTINUITY) is computed on plane models "
                      "only");
}
}  // namespace

double CFiniteElementVec::PrincipalStresses2D(const double* s)
{
    const double d = s[0] - s[1];
    if (std::fabs(d) < kMachineEpsilon) return 0.0;
    const double phi = std::atan(2.0 * s[3] / d);
    double s1 = d / 2.0 * std::cos(phi) + (s[0] + s[1]) / 2.0 + s[3] * std::sin(phi);
    double s2 = (s[0] + s[1]) / 2.0 - d / 2.0 * std::cos(phi) - s[3] * std::sin(phi);
    principal_stresses = {s1, s2, s[2]};
    if (s1 > s2) return phi / 2.0;
    principal_stresses = {s2, s1, s[2]};
    return phi / 2.0 + kPi / 2.0;
}

double CFiniteElementVec::LocalizationBandAngle(double alpha, double beta, double nu)
{
    double* p = principal_stresses.data();
    RemoveMeanStress(p);
    const double q = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double t = q * (alpha + beta) * (1.0 + nu) / 2.0;
    const double A = p[0] + nu * p[2] + t;
    const double C = p[1] + nu * p[2] + t;
    if (C >= 0.0 || A <= 0.0) return -1.0;
    return std::atan(std::sqrt(-A / C));
}

bool CFiniteElementVec::TestStrainLocalization(Mesh_Group::CElem& element)
{
    RequirePlane(element.dimension, "TestStrainLocalization", element.index);
    // 1. Plastic and not localised yet.
    ElementStressRecord* record =
        element.index >= 0 &&
                element.index < static_cast<long>(all_element_deformation_values.size())
            ? all_element_deformation_values[static_cast<std::size_t>(element.index)].get()
            : nullptr;
    if (!record || !record->plastic_strain) return false;
    stress_record = record;
    const int G = record->GaussPoints();
    double mean_plastic = 0.0;
    for (int g = 0; g < G; ++g) mean_plastic += record->plastic_strain->At(g);
    if (!(mean_plastic / G > 0.0) || record->localized) return false;

    // 2. The solid's constants; 3. the mean stress.
    CSolidProperties* S = SolidOfGroup(element.material_group);
    if (!S) return false;
    S->ComputeLameConstants();
    S->SetupDruckerPragerParameters();
    const double alpha = S->friction_coefficient, beta = S->dilatancy_coefficient;
    const double nu = S->poisson_ratio, G_s = S->shear_modulus, K = S->bulk_modulus;
    double sigma[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i)
    {
        for (int g = 0; g < G; ++g) sigma[i] += record->current_stress->At(i, g);
        sigma[i] /= G;
    }

    // 4. The principal direction and the band angle; 5. the direct test.
    const double theta_p = PrincipalStresses2D(sigma);
    const double theta_b = LocalizationBandAngle(alpha, beta, nu);
    const double* p = principal_stresses.data();
    const double q = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // A hydrostatic mean stress (q = 0) never localises.
    if (!(q > 0.0)) return false;
    const double D =
        (alpha + beta) / 2.0 + p[2] / q - 0.5 * std::sqrt(2.0 / (1.0 - nu)) * (alpha - beta);
    // 6. The two candidate angles.
    const double theta_1 = kPi / 2.0 + theta_p - theta_b;
    const double theta_2 = kPi / 2.0 + theta_p + theta_b;
    // 7. The deviator of the mean stress.
    double s[4] = {sigma[0], sigma[1], sigma[2], sigma[3]};
    RemoveMeanStress(s);
    const double F = std::sqrt(TensorDoubleContraction(s, s, 2));

    // 8. det Q <= 0 for one of the candidates.
    bool localized = false;
    if (theta_b > 0.0 && F > 0.0)
        for (double theta : {theta_1, theta_2})
        {
            const double n[2] = {std::cos(theta), std::sin(theta)};
            band_normal = {n[0], n[1]};
            const double t[2] = {(n[0] * s[0] + n[1] * s[3]) / F, (n[1] * s[1] + n[0] * s[3]) / F};
            double Q[2][2];
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    Q[i][j] = (i == j ? G_s : 0.0) + (G_s / 3.0 + K) * n[i] * n[j] -
                              (3.0 * G_s * K * (beta * n[i] * t[j] + alpha * n[j] * t[i]) +
                               4.5 * alpha * beta * K * K * n[i] * n[j] +
                               2.0 * G_s * G_s * t[i] * t[j]) /
                                  (G_s + 4.5 * alpha * beta * K);
            if (Q[0][0] * Q[1][1] - Q[0][1] * Q[1][0] <= 0.0)
            {
                localized = true;
                break;
            }
        }
    // 9. The direct test.
    if (std::fabs(D) < 1e-5) localized = true;
    if (!localized) return false;

    // 10. The band angles; before the tracing starts, the first angle the
    // one whose normal sees a compressive deviator.
    record->band_angles = {theta_1, theta_2};
    record->localized = true;
    if (localization_seeded) return true;
    const double psi = kPi / 2.0 + theta_2;
    if ((std::cos(psi) * s[0] + std::sin(psi) * s[1]) / F > 0.0)
        record->band_angles = {theta_2, theta_1};
    return true;
}

int CFiniteElementVec::IntersectBandWithEdges(int skip, const double* point, double* out)
{
    const ElementStressRecord* record =
        element_index >= 0 &&
                element_index < static_cast<long>(all_element_deformation_values.size())
            ? all_element_deformation_values[static_cast<std::size_t>(element_index)].get()
            : nullptr;
    if (!record || record->band_angles.empty())
        ExitWithError(std::string("Error in ") + kWho + "::IntersectBandWithEdges: element " +
                      std::to_string(element_index) + " has no band angle");
    const double theta = record->band_angles[0];
    const double c = std::cos(theta), s = std::sin(theta);
    const double px = point[0], py = point[1];
    const double A = mesh_element->volume;
    const int edges = mesh_element->face_count;
    int result = -1;
    int nodes[8];
    for (int i = 0; i < edges; ++i)
    {
        if (i == skip) continue;
        mesh_element->GetElementFaceNodes(i, nodes);
        const double Px = X[nodes[0]], Py = Y[nodes[0]];
        const double Qx = X[nodes[1]], Qy = Y[nodes[1]];
        const double dx = Qx - Px, dy = Qy - Py;
        if (std::fabs(dx * c + dy * s) < 1e-12)
        {
            result = -1;
            continue;
        }
        double x, y;
        if (std::fabs(s) < 1e-12)
        {
            x = px;
            y = Py + (px - Px) * (Qy - Py) / (Qx - Px);
        }
        else if (std::fabs(dx) < 1e-12)
        {
            x = Px;
            y = py - c * (Px - px) / s;
        }
        else
        {
            const double h = dy / dx, k = -c / s;
            x = (py - Py + Px * h - k * px) / (h - k);
            y = h * (x - Px) + Py;
        }
        out[0] = x;
        out[1] = y;
        result = i;
        // On the element: the triangles of the crossing with the other
        // edges fill its area.
        const double crossing[3] = {x, y, 0.0};
        double sum = 0.0;
        for (int j = 0; j < edges; ++j)
        {
            if (j == i) continue;
            int other[8];
            mesh_element->GetElementFaceNodes(j, other);
            const double a[3] = {X[other[0]], Y[other[0]], 0.0};
            const double b[3] = {X[other[1]], Y[other[1]], 0.0};
            sum += MTriangleArea(crossing, a, b);
        }
        if (std::fabs(A - sum) < 1e-12) return i;
    }
    return result;
}

void CFiniteElementVec::MarkNodeSides()
{
    const Math_Group::Matrix& b = *stress_record->band_points;
    band_centre = {(b.At(0, 0) + b.At(0, 1)) / 2.0, (b.At(1, 0) + b.At(1, 1)) / 2.0, 0.0};
    for (int i = 0; i < node_count; ++i)
        node_side[i] = band_normal[0] * (X[i] - band_centre[0]) +
                           band_normal[1] * (Y[i] - band_centre[1]) >
                       0.0;
}

void CFiniteElementVec::ComputeEnhancedStrainMatrix()
{
    const int n = node_count;
    double gx = 0.0, gy = 0.0;
    for (int i = 0; i < n; ++i)
        if (node_side[i])
        {
            gx += grad_quadratic[i];
            gy += grad_quadratic[n + i];
        }
    const double nx = band_normal[0], ny = band_normal[1];
    enhanced_strain_matrix = {{{nx * gx, -ny * gx},
                               {ny * gy, nx * gy},
                               {0.0, 0.0},
                               {ny * gx + nx * gy, nx * gx - ny * gy}}};
}

void CFiniteElementVec::ComputeTractionProjection()
{
    const double nx = band_normal[0], ny = band_normal[1];
    traction_projection = {{{nx * nx, ny * ny, 0.0, 2.0 * nx * ny},
                            {-nx * ny, nx * ny, 0.0, nx * nx - ny * ny}}};
}

void CFiniteElementVec::LocalAssemblyDiscontinuity(int update)
{
    RequirePlane(coordinate_dimension, "LocalAssemblyDiscontinuity", element_index);
    CSolidProperties& S = *solid;
    ElementStressRecord& record = *stress_record;
    if (!record.band_points || record.band_angles.empty())
        ExitWithError(std::string("Error in ") + kWho + "::LocalAssemblyDiscontinuity: element " +
                      std::to_string(element_index) + " is localised but has no band");
    const int n = node_count, ns = 4, G = gauss_point_count;
    // 1. Temperatures.
    const double alpha_T = S.thermal_expansion > 0.0 ? S.thermal_expansion : 0.0;
    if (heat_transport_present)
        for (int i = 0; i < corner_node_count; ++i)
            temperature_increments[i] =
                heat_process->FetchNodeValue(node_indices[i], temperature_index) -
                heat_process->FetchNodeValue(node_indices[i], temperature_old_index);
    // 2. The constants; 3. the softening law of the band.
    S.ComputeLameConstants();
    S.IsotropicElasticityMatrix(element_dimension, elasticity);
    S.SetupDruckerPragerParameters();
    S.current_element_index = element_index;
    const double alpha = S.friction_coefficient;
    const double c = alpha * std::sqrt(2.0 / (1.0 - 3.0 * alpha * alpha));
    const double H = S.softening_modulus / (2.0 * (1.0 - 3.0 * alpha * alpha));
    const double zeta0 = record.jump;
    const double A = mesh_element->volume;
    // 4. The band's normal and traction projection.
    const double theta = record.band_angles[0];
    band_normal = {std::cos(theta), std::sin(theta)};
    ComputeTractionProjection();
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < ns; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < ns; ++k) sum += traction_projection[r][k] * elasticity.At(k, j);
            projected_elasticity[r][j] = sum;
        }
    MarkNodeSides();

    // 6, 7. Q = sum w P D G, and the Gauss sums of the stored and the trial
    // stress, weighted as the element's integrals are, so that the band
    // traction below has the derivative the condensation uses.
    const Math_Group::Matrix& current = *record.current_stress;
    double Q[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    double stored_sum[4] = {0.0, 0.0, 0.0, 0.0}, sigma_sum[4] = {0.0, 0.0, 0.0, 0.0};
    auto strain_at = [&](int g, int& r, int& s, int& t)
    {
        const double w = GetGaussData(g, r, s, t);
        EvaluateShapeGradients(2);
        EvaluateShapeFunctions(2);
        if (heat_transport_present) EvaluateShapeFunctions(1);
        ComputeStrainIncrement();
        ComputeEnhancedStrainMatrix();
        if (heat_transport_present)
        {
            const double dT = InterpolateNodalValues(temperature_increments.data());
            for (int i = 0; i < 3; ++i) strain_increment[i] -= alpha_T * dT;
        }
        return w;
    };
    for (gauss_point = 0; gauss_point < G; ++gauss_point)
    {
        int r, s, t;
        const double w = strain_at(gauss_point, r, s, t);
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
            {
                double sum = 0.0;
                for (int k = 0; k < ns; ++k) sum += projected_elasticity[a][k] * enhanced_strain_matrix[k][b];
                Q[a][b] += w * sum;
            }
        for (int i = 0; i < ns; ++i)
        {
            double sum = current.At(i, gauss_point);
            stored_sum[i] += w * sum;
            for (int j = 0; j < ns; ++j) sum += elasticity.At(i, j) * strain_increment[j];
            sigma_sum[i] += w * sum;
        }
    }
    // 5. The yield traction |t1| + c t0 of the band when first computed,
    // from the element's mean stored stress (its Gauss sum over the area).
    if (std::fabs(record.yield_traction) < kMachineEpsilon)
    {
        double t[2] = {0.0, 0.0};
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < ns; ++k) t[r] += traction_projection[r][k] * stored_sum[k] / A;
        record.yield_traction = std::fabs(t[1]) + c * t[0];
    }
    const double Y = record.yield_traction;
    // 8. The trial traction times the area: P sum w sigma_trial.
    double t_trial[2] = {0.0, 0.0};
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < ns; ++k) t_trial[a] += traction_projection[a][k] * sigma_sum[k];

    // 9. Newton on the slip dzeta >= 0 of the band: f = m . t - (Y + H dzeta)
    // = 0 with m = (c, s), s the sign of the trial shear traction, the yield
    // function |t1| + c t0 - J of the band; the jump j = dzeta m opens the
    // band by c dzeta and slips it along the shear. Only a trial traction
    // beyond the yield traction (f > 0 at dzeta = 0) loads the band: else it
    // stays elastic, keeps its jump and nothing is condensed.
    double zeta = zeta0, J = Y, K_m = 0.0;
    const double m[2] = {c, t_trial[1] < 0.0 ? -1.0 : 1.0};
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) K_m += m[a] * Q[a][b] * m[b];
    const double slope = K_m / A + H;
    double jump[2] = {0.0, 0.0};
    const bool band_loads = m[0] * t_trial[0] + m[1] * t_trial[1] > A * Y;
    bool converged = !band_loads;
    for (int k = 0; band_loads && k < kJumpIterations; ++k)
    {
        const double dz = zeta - zeta0;
        jump[0] = m[0] * dz;
        jump[1] = m[1] * dz;
        J = Y + H * dz;
        double t[2];
        for (int a = 0; a < 2; ++a) t[a] = (t_trial[a] - Q[a][0] * jump[0] - Q[a][1] * jump[1]) / A;
        const double f = m[0] * t[0] + m[1] * t[1] - J;
        if (std::fabs(f) < 1e-4)
        {
            converged = true;
            break;
        }
        if (!(slope > 0.0)) break;
        zeta += f / slope;
    }
    if (!converged)
        WarnLocalIterationLimit("discontinuity element", element_index, -1, kJumpIterations);
    RequireFiniteValues(&zeta, 1, "discontinuity element", element_index, -1, "jump");

    // 10. The stresses of the jump, and the stiffness with its couplings.
    for (int i = 0; i < 2 * n; ++i)
    {
        displacement_jump_coupling[i] = {0.0, 0.0};
        jump_displacement_coupling[0][i] = jump_displacement_coupling[1][i] = 0.0;
    }
    Math_Group::Matrix& stored = *record.current_stress;
    for (gauss_point = 0; gauss_point < G; ++gauss_point)
    {
        int r, s, t;
        const int g = gauss_point;
        const double w = strain_at(g, r, s, t);
        double jump_strain[4];
        for (int i = 0; i < ns; ++i)
            jump_strain[i] = enhanced_strain_matrix[i][0] * jump[0] + enhanced_strain_matrix[i][1] * jump[1];
        for (int i = 0; i < ns; ++i) strain_increment[i] -= jump_strain[i];
        for (int i = 0; i < ns; ++i)
        {
            double sum = stored.At(i, g);
            for (int j = 0; j < ns; ++j) sum += elasticity.At(i, j) * strain_increment[j];
            stress_vector[i] = sum;
        }
        if (update)
        {
            StoreGaussPointValues(g, r, s, t);
            for (int i = 0; i < ns; ++i) stored.At(i, g) = stress_vector[i];
            RemoveMeanStress(jump_strain);
            record.plastic_strain->At(g) +=
                std::sqrt(2.0 / 3.0 * TensorDoubleContraction(jump_strain, jump_strain, 2));
            continue;
        }
        for (int i = 0; i < ns; ++i) last_stress[i] = record.last_stress->At(i, g);
        AddGaussPointStiffness(w, elasticity);
        // D G (ns x 2) once per point.
        double DG[4][2];
        for (int i = 0; i < ns; ++i)
            for (int b = 0; b < 2; ++b)
            {
                double sum = 0.0;
                for (int k = 0; k < ns; ++k) sum += elasticity.At(i, k) * enhanced_strain_matrix[k][b];
                DG[i][b] = sum;
            }
        for (int i = 0; i < n; ++i)
        {
            SetBMatrix(i);
            for (int l = 0; l < 2; ++l)
                for (int b = 0; b < 2; ++b)
                {
                    double up = 0.0, down = 0.0;
                    for (int k = 0; k < ns; ++k)
                    {
                        up += b_matrix.At(k, l) * DG[k][b];
                        down += projected_elasticity[b][k] * b_matrix.At(k, l);
                    }
                    displacement_jump_coupling[i + l * n][b] += w * up;
                    jump_displacement_coupling[b][i + l * n] += w / A * down;
                }
        }
    }
    if (update)
    {
        // 12. The strains to the nodes; the converged jump and traction.
        ExtrapolateStrainIncrements();
        record.jump = zeta;
        record.yield_traction = J;
        return;
    }
    // 11. Condensation of a loading band: K -= K_uz m m^T K_zu / (K_m / A + H).
    if (!band_loads || !(slope > 0.0)) return;
    const int nd = 2 * n;
    double left[2 * kMaxNodes], right[2 * kMaxNodes];
    for (int i = 0; i < nd; ++i)
    {
        left[i] = displacement_jump_coupling[i][0] * m[0] + displacement_jump_coupling[i][1] * m[1];
        right[i] = m[0] * jump_displacement_coupling[0][i] + m[1] * jump_displacement_coupling[1][i];
    }
    double* K = stiffness->Data();
    for (int i = 0; i < nd; ++i)
        for (int j = 0; j < nd; ++j) K[i * nd + j] -= left[i] * right[j] / slope;
}
}  // namespace FiniteElement
