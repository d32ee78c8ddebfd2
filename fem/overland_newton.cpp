// Overland flow in Newton form: a diffusion-wave equation for the water
// surface head on the edges of each surface element, with a friction law
// a S^(b-1) d^(p+1) of the upwind flow depth d and the surface slope S. The
// element adds its residual r (flux out of each node plus the change of
// storage) and the Jacobian dr/dH by forward differences to the system, which
// then solves J dH = -r for the increment of HEAD.
//
// Coordinates are the mesh's x, y, z (the element is loaded in global axes):
// x and y lie in the plan, z is the ground elevation at the node.
#include <algorithm>
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/scalar_element.h"
#include "materials/medium_properties.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace FiniteElement
{
namespace
{
// The head step of the forward differences, in metres.
constexpr double kJacobianStep = 1e-7;
// The smallest slope of the friction law.
constexpr double kMinimumSlope = 1e-10;

// The connection matrices of a quadrilateral: edges 0-1 and 3-2 in the first
// direction (E), 0-3 and 1-2 in the second (F).
constexpr double kQuadE[16] = {0.5, -0.5, 0, 0, -0.5, 0.5, 0, 0, 0, 0, 0.5, -0.5, 0, 0, -0.5, 0.5};
constexpr double kQuadF[16] = {0.5, 0, 0, -0.5, 0, 0.5, -0.5, 0, 0, -0.5, 0.5, 0, -0.5, 0, 0, 0.5};

[[noreturn]] void Degenerate(long element, const CNQProcess& p, const std::string& what)
{
    ExitWithError("Error in CFiniteElementStd::CalcOverlandCoefficients: element " +
                  std::to_string(element) + " of " + p.TypeName() + " has " + what +
                  ", so its overland flow coefficients are not defined");
}
}  // namespace

bool CFiniteElementStd::IsOverlandNewtonType(MshElemType type)
{
    return type == MshElemType::LINE || type == MshElemType::QUAD || type == MshElemType::TRI;
}

void CFiniteElementStd::BindOverlandFlowBuffers(CNQProcess& P)
{
    for (std::vector<double>& buffer : overland_buffers) buffer.assign(16, 0.0);
    // The Newton form knows lines, quadrilaterals and triangles only.
    if (P.numerics->nonlinear_method == 0) return;
    for (const auto& element : P.mesh->element_list)
        if (!IsOverlandNewtonType(element->type))
            ExitWithError("Error in CFiniteElementStd::CalcOverlandCoefficients !!!\n" +
                          P.TypeName() + " under the nonlinear method " +
                          P.numerics->nonlinear_method_name +
                          " assembles lines, quadrilaterals and triangles; element " +
                          std::to_string(element->index) + " is a " +
                          MshElemTypeName(element->type));
}

CFiniteElementStd::OverlandCoefficients CFiniteElementStd::CalcOverlandCoefficients(
    const double* H)
{
    CMediumProperties& m = Medium("CalcOverlandCoefficients");
    const double a = m.surface_friction[0];
    const double b = m.surface_friction[1];
    if (!(a > 0.0))
        ExitWithError("Error in CFiniteElementStd::CalcOverlandCoefficients: medium " + m.name +
                      " gives the friction coefficient " + DoubleText(a) +
                      " (the first $SURFACE_FRICTION value) for " + process->TypeName() +
                      "; it must be positive");
    const int n = corner_node_count;
    double* E = overland_buffers[0].data();
    double* F = overland_buffers[1].data();
    std::fill_n(E, 16, 0.0);
    std::fill_n(F, 16, 0.0);
    const double dt = time_step_size;
    // K_f = a S_min^(b - 1), S_min = max(1e-10, S)
    auto friction = [a, b](double S) { return a * std::pow(std::max(kMinimumSlope, S), b - 1.0); };
    OverlandCoefficients c;
    switch (mesh_element->type)
    {
        case MshElemType::LINE:
        {
            const double W = m.width;
            if (!(W > 0.0))
                ExitWithError("Error in CFiniteElementStd::CalcOverlandCoefficients: medium " +
                              m.name + " gives the width " + DoubleText(W) +
                              " ($WIDTH) for the line elements of " + process->TypeName() +
                              "; it must be positive");
            // the plan length
            const double L = std::hypot(X[1] - X[0], Y[1] - Y[0]);
            if (!(L > 0.0)) Degenerate(element_index, *process, "a plan length of 0");
            E[0] = E[3] = 1.0;
            E[1] = E[2] = -1.0;
            const double S = std::fabs(H[0] - H[1]) / L;
            // a_x = W K_f / L, s = W L / (n dt)
            c.ax = W * friction(S) / L;
            c.s = W * L / (n * dt);
            return c;
        }
        case MshElemType::QUAD:
        {
            const double Lx = std::hypot(X[1] - X[0], Z[1] - Z[0]);
            const double Ly = std::hypot(Y[3] - Y[0], Z[3] - Z[0]);
            if (!(Lx > 0.0) || !(Ly > 0.0))
                Degenerate(element_index, *process, "an edge length L_x or L_y of 0");
            std::copy_n(kQuadE, 16, E);
            std::copy_n(kQuadF, 16, F);
            const double Sx = (H[0] - H[1] - H[2] + H[3]) / (2.0 * Lx);
            const double Sy = (H[0] + H[1] - H[2] - H[3]) / (2.0 * Ly);
            const double Kf = friction(std::hypot(Sx, Sy));
            // a_x = K_f L_y / L_x, a_y = K_f L_x / L_y, s = L_x L_y / (n dt)
            c.ax = Kf * Ly / Lx;
            c.ay = Kf * Lx / Ly;
            c.s = Lx * Ly / (n * dt);
            return c;
        }
        case MshElemType::TRI:
        {
            // The signed plan area gives the gradients; its magnitude the
            // weights, so that either node order assembles alike.
            const double A =
                ((X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0])) / 2.0;
            if (!(std::fabs(A) > 0.0)) Degenerate(element_index, *process, "a plan area of 0");
            const double dNdx[3] = {(Y[1] - Y[2]) / (2.0 * A), (Y[2] - Y[0]) / (2.0 * A),
                                    (Y[0] - Y[1]) / (2.0 * A)};
            const double dNdy[3] = {(X[2] - X[1]) / (2.0 * A), (X[0] - X[2]) / (2.0 * A),
                                    (X[1] - X[0]) / (2.0 * A)};
            double gx = 0.0, gy = 0.0;
            for (int i = 0; i < 3; ++i)
            {
                gx += dNdx[i] * H[i];
                gy += dNdy[i] * H[i];
                for (int j = 0; j < 3; ++j)
                {
                    E[i * n + j] = dNdx[i] * dNdx[j];
                    F[i * n + j] = dNdy[i] * dNdy[j];
                }
            }
            // a_x = a_y = K_f |A|, s = |A| / (n dt)
            c.ax = c.ay = friction(std::hypot(gx, gy)) * std::fabs(A);
            c.s = std::fabs(A) / (n * dt);
            return c;
        }
        default:
            // The process refuses other types when it is created.
            ExitWithError("Error in CFiniteElementStd::CalcOverlandCoefficients !!!\nelement " +
                          std::to_string(element_index) + " is a " +
                          MshElemTypeName(mesh_element->type));
    }
}

double CFiniteElementStd::OverlandStorageDepth(double d) const
{
    const CMediumProperties& m = *medium;
    const double R1 = m.rill[0];
    const double R2 = m.rill[1];
    if (R2 <= 0.0) return d;
    if (m.channel)
    {
        // x^(2 (1 - x)) d for 0 < x = d / R2 <= 1
        const double x = d / R2;
        if (x > 1.0) return d;
        if (x > 0.0) return std::pow(x, 2.0 * (1.0 - x)) * d;
        return 0.0;
    }
    // (R2 + d)^2 / (d + R2 + R1) - R2^2 / (R2 + R1) for d > 0
    if (d <= 0.0) return 0.0;
    return (R2 + d) * (R2 + d) / (d + R2 + R1) - R2 * R2 / (R2 + R1);
}

void CFiniteElementStd::OverlandUpwindNodes(const double* H, int* upwind) const
{
    const int n = corner_node_count;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) upwind[i * n + j] = H[j] >= H[i] ? j : i;
}

void CFiniteElementStd::OverlandResidual(const OverlandCoefficients& c, const int* upwind,
                                         const double* H, const double* H_old, double* r) const
{
    const CMediumProperties& m = *medium;
    const double p = m.surface_friction[2];
    const double W = m.width;
    const double R1 = m.rill[0];
    const int n = corner_node_count;
    const double* E = overland_buffers[0].data();
    const double* F = overland_buffers[1].data();
    // the storage change s (phi_i - phi°_i)
    for (int i = 0; i < n; ++i)
        r[i] = c.s * (OverlandStorageDepth(H[i] - Z[i]) - OverlandStorageDepth(H_old[i] - Z[i]));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
        {
            const double factor = c.ax * E[i * n + j] + c.ay * F[i * n + j];
            if (factor == 0.0) continue;
            // the upwind flow depth d = H_u - max(z_i, z_j) - R1
            const double d = H[upwind[i * n + j]] - std::max(Z[i], Z[j]) - R1;
            if (d < 0.0) continue;
            // channel: (W d / (W + 2 d))^p d; surface: d^(p+1)
            const double conductance =
                m.channel ? std::pow(W * d / (W + 2.0 * d), p) * d : std::pow(d, p + 1.0);
            // A_ij (H_j - H_i) into r_i, A_ij (H_i - H_j) into r_j
            const double flux = factor * conductance * (H[j] - H[i]);
            r[i] += flux;
            r[j] -= flux;
        }
}

// r_i = sum_k A_ik H_k + s (phi_i - phi°_i); J_ij = dr_i/dH_j by forward differences
void CFiniteElementStd::AssembleOverlandNewton()
{
    RequireTimeStep(*process);
    const int n = corner_node_count;
    const double* H = node_values_new.data();
    const double* H_old = node_values_old.data();
    const OverlandCoefficients c = CalcOverlandCoefficients(H);
    int upwind[16];
    OverlandUpwindNodes(H, upwind);
    double r[4], shifted[4], Hs[4];
    OverlandResidual(c, upwind, H, H_old, r);
    // Column i of the Jacobian: the residual with H_i raised by the step,
    // coefficients and upwind nodes kept.
    double J[16];
    for (int i = 0; i < n; ++i)
    {
        std::copy_n(H, n, Hs);
        Hs[i] += kJacobianStep;
        OverlandResidual(c, upwind, Hs, H_old, shifted);
        for (int k = 0; k < n; ++k) J[k * n + i] = (shifted[k] - r[k]) / kJacobianStep;
    }
    // -r into the right-hand side, J into the matrix.
    const long o = equation_offsets[deformation_dimension];
    long rows[4];
    for (int i = 0; i < n; ++i)
    {
        rows[i] = o + equation_numbers[i];
        global_rhs[rows[i]] -= r[i];
    }
    CurrentMatrixIncBlock(rows, n, rows, n, J, n);
}
}  // namespace FiniteElement
