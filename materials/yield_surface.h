// The pieces of the single-yield-surface plasticity of geomaterials: a
// smooth cone-cap surface in the first stress invariant and the second and
// third invariants of the shifted deviator,
//   F = sqrt(Psi J2 + alpha I1^2 / 2 + delta^2 I1^4) + beta I1 + eps I1^2 - kappa,
//   Psi = (1 + gamma Theta)^m, Theta = J3 / J2^1.5,
// its plastic potential
//   G = sqrt(J2 / psi1 + alpha I1^2 / 2 + delta^2 I1^4) + (1 + psi2) beta I1 + eps I1^2,
// the sub-step count of an increment and the scaled-pivoting LU solver of
// its local Newton iteration.
//
// Stresses hold xx, yy, zz, xy (, xz, yz) with tensor shear entries; the
// shift xi is a full traceless vector of the same form. The shifted
// deviator is s - (I1 / 3) xi. The seven surface parameters are ordered
// alpha, beta, delta, eps, kappa, gamma, m. Derivatives "per entry" are
// derivatives with respect to one entry of the stress vector (a shear
// entry stands for both symmetric tensor entries).
#pragma once

constexpr int kYieldSurfaceParameters = 7;

// The invariants of a stress at a shift.
struct YieldSurfaceInvariants
{
    int components = 4;         // 4 or 6
    double I1 = 0.0;            // xx + yy + zz
    double s[6] = {};           // shifted deviator
    double J2 = 0.0;            // s:s / 2, shear counted twice
    double J3 = 0.0;            // tr(s s s) / 3
    double theta = 0.0;         // J3 / J2^1.5 (0 when J2 <= 0)
};

YieldSurfaceInvariants EvaluateYieldSurfaceInvariants(const double* stress, const double* shift,
                                                      int components);

// F at the parameters h.
double YieldSurfaceValue(const YieldSurfaceInvariants& p, const double* h);
// dF per entry (shear entries hold the tensor derivative, half the
// derivative per entry), the shift held fixed.
void YieldSurfaceGradient(const YieldSurfaceInvariants& p, const double* h, const double* shift,
                          double* gradient);
// dF with respect to the seven parameters.
void YieldSurfaceParameterGradient(const YieldSurfaceInvariants& p, const double* h,
                                   double* gradient);

// sqrt(J2 / psi1 + alpha I1^2 / 2 + delta^2 I1^4) of the plastic potential.
double FlowPotentialRoot(const YieldSurfaceInvariants& p, const double* h, double psi1);
// The flow direction m_i = s_i / (2 psi1 Gamma_G), plus on the normal
// entries (4 delta^2 I1^3 + alpha I1) / (2 Gamma_G) + (1 + psi2) beta
// + 2 eps I1.
void FlowDirection(const YieldSurfaceInvariants& p, const double* h, double psi1, double psi2,
                   double* m);
// hessian (components x components, row-major): dm_i per entry j, the
// shift held fixed.
void FlowHessian(const YieldSurfaceInvariants& p, const double* h, double psi1,
                 const double* shift, double* hessian);
// derivatives (components x 4, row-major): dm_i with respect to alpha,
// beta, delta, eps.
void FlowParameterDerivatives(const YieldSurfaceInvariants& p, const double* h, double psi1,
                              double psi2, double* derivatives);

// The sub-steps of an increment from stress0 to trial: 1 + floor(theta /
// 0.01) of the angle theta between the shifted deviators (each shifted with
// its own trace), within 4 to 1000; 4 when either deviator is zero.
int YieldSurfaceSubStepCount(const double* stress0, const double* trial, const double* shift,
                             int components);

// LU decomposition of the n x n row-major matrix a in place with scaled
// partial pivoting (the scale of a row is its largest absolute entry; the
// first row of the largest scaled pivot on ties); rows are exchanged only
// in order. scale: n doubles of work. False when a column has no non-zero
// pivot candidate (a is then left partly decomposed).
bool LUDecomposeScaled(double* a, int n, int* order, double* scale);
// Solves the decomposed system for b in place.
void LUSolveScaled(const double* a, int n, const int* order, double* b);

// The local Newton system of one plastic sub-step. The unknowns x (2v + 7):
// the v stress entries, the v - 1 independent shift entries (xx, yy, then
// the shear entries; zz = -xx - yy), the seven parameters, the plastic
// multiplier. The residuals in the same order:
//   stress:     sigma + dlambda D W m - target         (W: 2 on shear entries)
//   shift:      xi_j - xi_start,j - dlambda C_xi sqrt(J2 / 3)
//               (xi_j I1 - xi* s_j) / (I1 psi1 Gamma_G)
//   parameters: h - h_start - dlambda C (h_final - h) (m:sigma)
//               (C = C1 for alpha .. kappa, C2 for gamma and m)
//   yield:      F.
struct YieldSurfaceSubStep
{
    int components = 4;
    const double* elasticity = nullptr;  // D, components x components
    double psi1 = 1.0, psi2 = 0.0;
    double hardening_rate = 0.0;        // C1
    double shape_hardening_rate = 0.0;  // C2
    double shift_rate = 0.0;            // C_xi
    double shift_saturation = 0.0;      // xi*
    const double* final_parameters = nullptr;  // 7
    const double* target = nullptr;            // sigma_start + c_k dsigma
    const double* start_shift = nullptr;       // v - 1 independent entries
    const double* start_parameters = nullptr;  // 7
};

// The number of unknowns of a stress vector of the given components.
inline int YieldSurfaceUnknowns(int components)
{
    return 2 * components + 7;
}
// The full shift vector of the independent entries.
void ExpandShift(const double* independent, int components, double* shift);
// residual (n) at x; jacobian (n x n, row-major) when not null. A zero
// C_xi drops the shift columns of the stress, parameter and yield rows; a
// zero C1 drops the columns of alpha .. kappa, a zero C2 those of gamma and
// m, in the stress and yield rows (a group of zero rate keeps its start
// values, so the Newton correction is the same).
void YieldSurfaceLocalSystem(const YieldSurfaceSubStep& step, const double* x, double* residual,
                             double* jacobian);
