// The single yield surface: invariants, yield function, flow direction and
// their derivatives, the sub-step count and the scaled-pivoting LU solver.
#include "materials/yield_surface.h"

#include <algorithm>
#include <cmath>

#include "materials/stress_tensor.h"

namespace
{
// The local system with 6 stress components: 6 stresses, 5 independent shifts, 7 parameters and
// the multiplier make 19. It sizes the work vector of LUSolveScaled, so it must grow with the
// system.
constexpr int kMaxUnknowns = 19;

bool IsNormal(int i)
{
    return i < 3;
}
// The weight of an entry in a contraction: 2 for shear entries.
double EntryWeight(int i)
{
    // The same weight turns a tensor-form gradient into the derivative by one stored entry,
    // because a stored xy stands for both xy and yx.
    return IsNormal(i) ? 1.0 : 2.0;
}
double Contract(const double* a, const double* b, int components)
{
    return TensorDoubleContraction(a, b, TensorDimensionCode(components));
}
// The square of a symmetric tensor in vector form (xz, yz zero in 2-D).
void SquareTensor(const double* s, int components, double* out)
{
    const double xz = components > 4 ? s[4] : 0.0;
    const double yz = components > 4 ? s[5] : 0.0;
    out[0] = s[0] * s[0] + s[3] * s[3] + xz * xz;
    out[1] = s[3] * s[3] + s[1] * s[1] + yz * yz;
    out[2] = xz * xz + yz * yz + s[2] * s[2];
    out[3] = s[3] * (s[0] + s[1]) + xz * yz;
    if (components > 4)
    {
        out[4] = xz * (s[0] + s[2]) + s[3] * yz;
        out[5] = yz * (s[1] + s[2]) + s[3] * xz;
    }
}
// sqrt(Psi J2 + alpha I1^2 / 2 + delta^2 I1^4) with Psi = (1 + gamma Theta)^m.
double YieldRoot(const YieldSurfaceInvariants& p, const double* h)
{
    // The base 1 + gamma Theta has to stay positive: a negative one gives NaN for a non-integer
    // exponent, and YieldSurfaceParameterGradient takes its logarithm.
    const double psi = std::pow(1.0 + h[5] * p.theta, h[6]);
    const double I1 = p.I1;
    // The derivatives divide by this root, so they need a state where it is not zero; it vanishes
    // when I1 and J2 are both 0.
    return std::sqrt(psi * p.J2 + 0.5 * h[0] * I1 * I1 + h[2] * h[2] * I1 * I1 * I1 * I1);
}
// alpha I1 + 4 delta^2 I1^3.
double CapSlope(const YieldSurfaceInvariants& p, const double* h)
{
    // The derivative by I1 of the two I1 terms under the root; callers divide it by twice the root
    // to get the slope of the root itself.
    return h[0] * p.I1 + 4.0 * h[2] * h[2] * p.I1 * p.I1 * p.I1;
}
// dF / ds (tensor form, deviatoric) of the yield function at fixed I1:
// (Psi s + m gamma J2 (1 + gamma Theta)^(m-1) dTheta/ds) / (2 Gamma_F),
// dTheta / ds = (dev(s s) - 1.5 (J3 / J2) s) / J2^1.5.
void YieldDeviatorGradient(const YieldSurfaceInvariants& p, const double* h, double* gradient)
{
    const int n = p.components;
    const double root = YieldRoot(p, h);
    const double base = 1.0 + h[5] * p.theta;
    const double psi = std::pow(base, h[6]);
    double square[6] = {};
    SquareTensor(p.s, n, square);
    // At J2 = 0 the angle Theta has no direction, so the Lode part is dropped and the divisors
    // below are replaced by harmless values.
    const double lode = p.J2 > 0.0 ? h[6] * h[5] * p.J2 * std::pow(base, h[6] - 1.0) : 0.0;
    const double j2_15 = p.J2 > 0.0 ? std::pow(p.J2, 1.5) : 1.0;
    const double j3_j2 = p.J2 > 0.0 ? p.J3 / p.J2 : 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Subtracting 2/3 J2 from the normal entries makes s s deviatoric, since its trace is 2
        // J2.
        const double dtheta =
            (square[i] - 1.5 * j3_j2 * p.s[i] - (IsNormal(i) ? 2.0 / 3.0 * p.J2 : 0.0)) / j2_15;
        gradient[i] = (psi * p.s[i] + lode * dtheta) / (2.0 * root);
    }
}
// dF / dI1 at a fixed shifted deviator.
double YieldInvariantDerivative(const YieldSurfaceInvariants& p, const double* h)
{
    return CapSlope(p, h) / (2.0 * YieldRoot(p, h)) + h[1] + 2.0 * h[3] * p.I1;
}
}  // namespace

// The shift is scaled by the mean stress I1 / 3 before it is subtracted, and s stays trace-free
// only if the shift is, as ExpandShift builds it. Stress (3, 0, 0, 0) without shift gives I1 = 3,
// s = (2, -1, -1, 0), J2 = 3, J3 = 2 and Theta = 2 / 3^1.5 = 0.385.
YieldSurfaceInvariants EvaluateYieldSurfaceInvariants(const double* stress, const double* shift,
                                                      int components)
{
    YieldSurfaceInvariants p{};
    p.components = components;
    p.I1 = stress[0] + stress[1] + stress[2];
    for (int i = 0; i < components; ++i)
        p.s[i] = stress[i] - (IsNormal(i) ? p.I1 / 3.0 : 0.0) - p.I1 / 3.0 * shift[i];
    const int d = TensorDimensionCode(components);
    p.J2 = 0.5 * TensorDoubleContraction(p.s, p.s, d);
    p.J3 = TensorTripleContraction(p.s, p.s, p.s, d);
    p.theta = p.J2 > 0.0 ? p.J3 / std::pow(p.J2, 1.5) : 0.0;
    return p;
}

// Zero on the surface, positive where the root and the I1 terms exceed h[4]. With J2 = 3, I1 = 3,
// h[1] = 0.1, h[4] = 1 and the other parameters 0, the value is 1.732 + 0.3 - 1 = 1.032.
double YieldSurfaceValue(const YieldSurfaceInvariants& p, const double* h)
{
    return YieldRoot(p, h) + h[1] * p.I1 + h[3] * p.I1 * p.I1 - h[4];
}

void YieldSurfaceGradient(const YieldSurfaceInvariants& p, const double* h, const double* shift,
                          double* gradient)
{
    // The result stays in tensor form, with shear entries not doubled; a caller needing
    // derivatives by stored entries has to apply EntryWeight.
    YieldDeviatorGradient(p, h, gradient);
    // The shifted deviator moves by -xi / 3 per unit of I1.
    const double normal = YieldInvariantDerivative(p, h) - Contract(gradient, shift, p.components) / 3.0;
    for (int i = 0; i < 3; ++i) gradient[i] += normal;
}

// Derivatives by h[0] to h[6] in that order, at fixed stress and shift. Entries 1, 3 and 4 do not
// involve the root because these parameters stand outside it.
void YieldSurfaceParameterGradient(const YieldSurfaceInvariants& p, const double* h,
                                   double* gradient)
{
    const double root = YieldRoot(p, h);
    const double I1 = p.I1;
    const double base = 1.0 + h[5] * p.theta;
    gradient[0] = I1 * I1 / (4.0 * root);
    gradient[1] = I1;
    gradient[2] = h[2] * I1 * I1 * I1 * I1 / root;
    gradient[3] = I1 * I1;
    gradient[4] = -1.0;
    gradient[5] = h[6] * std::pow(base, h[6] - 1.0) * p.theta * p.J2 / (2.0 * root);
    gradient[6] = std::log(base) * std::pow(base, h[6]) * p.J2 / (2.0 * root);
}

// Here J2 / psi1 takes the place of Psi J2 in the yield root, so the flow does not depend on
// Theta, h[5] or h[6]. This is why FlowParameterDerivatives has only four columns.
double FlowPotentialRoot(const YieldSurfaceInvariants& p, const double* h, double psi1)
{
    const double I1 = p.I1;
    return std::sqrt(p.J2 / psi1 + 0.5 * h[0] * I1 * I1 + h[2] * h[2] * I1 * I1 * I1 * I1);
}

void FlowDirection(const YieldSurfaceInvariants& p, const double* h, double psi1, double psi2,
                   double* m)
{
    const double root = FlowPotentialRoot(p, h, psi1);
    // psi2 scales only the linear I1 term, which makes the volumetric flow differ from the yield
    // gradient; because s is trace-free, the normal entries of m add up to three times this value.
    const double normal = CapSlope(p, h) / (2.0 * root) + (1.0 + psi2) * h[1] + 2.0 * h[3] * p.I1;
    for (int i = 0; i < p.components; ++i)
        m[i] = p.s[i] / (2.0 * psi1 * root) + (IsNormal(i) ? normal : 0.0);
}

// Fills an n x n matrix row by row, row i holding the derivatives of m_i by the stored stress
// entries. The psi2 term of m is constant in stress, so psi2 is not an argument.
void FlowHessian(const YieldSurfaceInvariants& p, const double* h, double psi1,
                 const double* shift, double* hessian)
{
    // m_i = (s_i / psi1 + n_i F1) / (2 Gamma) + n_i ((1 + psi2) beta + 2 eps I1),
    // ds_i / dsigma_j = delta_ij - n_i n_j / 3 - xi_i n_j / 3,
    // dGamma / dsigma_j = (dJ2 / dsigma_j / psi1 + n_j F1) / (2 Gamma).
    const int n = p.components;
    const double root = FlowPotentialRoot(p, h, psi1);
    const double F1 = CapSlope(p, h);
    const double dF1 = h[0] + 12.0 * h[2] * h[2] * p.I1 * p.I1;
    const double s_xi = Contract(p.s, shift, n) / 3.0;
    // The factor 4 joins the 2 from differentiating 1 / (2 Gamma) and the 2 in the denominator of
    // dGamma.
    const double r3 = 4.0 * root * root * root;
    for (int i = 0; i < n; ++i)
    {
        const double ni = IsNormal(i) ? 1.0 : 0.0;
        const double ai = p.s[i] / psi1 + ni * F1;
        for (int j = 0; j < n; ++j)
        {
            const double nj = IsNormal(j) ? 1.0 : 0.0;
            const double ds = (i == j ? 1.0 : 0.0) - nj * (ni + shift[i]) / 3.0;
            // Moving a normal stress also moves the shift term of s, hence the s:xi / 3 correction
            // on normal columns.
            const double dJ2 = EntryWeight(j) * p.s[j] - nj * s_xi;
            hessian[i * n + j] = (ds / psi1 + ni * nj * dF1) / (2.0 * root) +
                                 2.0 * h[3] * ni * nj - ai * (dJ2 / psi1 + nj * F1) / r3;
        }
    }
}

// Row i holds the derivatives of m_i by h[0] to h[3], four values per stress component. Columns 0
// and 2 have a second term because those parameters also change the root in the denominator.
void FlowParameterDerivatives(const YieldSurfaceInvariants& p, const double* h, double psi1,
                              double psi2, double* derivatives)
{
    const double root = FlowPotentialRoot(p, h, psi1);
    const double F1 = CapSlope(p, h);
    const double I1 = p.I1;
    const double r3 = root * root * root;
    for (int i = 0; i < p.components; ++i)
    {
        const double ni = IsNormal(i) ? 1.0 : 0.0;
        const double ai = ni * F1 + p.s[i] / psi1;
        double* row = derivatives + 4 * i;
        row[0] = ni * I1 / (2.0 * root) - I1 * I1 * ai / (8.0 * r3);
        row[1] = (1.0 + psi2) * ni;
        row[2] = 4.0 * h[2] * I1 * I1 * I1 * ni / root - h[2] * I1 * I1 * I1 * I1 * ai / (2.0 * r3);
        row[3] = 2.0 * I1 * ni;
    }
}

int YieldSurfaceSubStepCount(const double* stress0, const double* trial, const double* shift,
                             int components)
{
    const YieldSurfaceInvariants a = EvaluateYieldSurfaceInvariants(stress0, shift, components);
    const YieldSurfaceInvariants b = EvaluateYieldSurfaceInvariants(trial, shift, components);
    const double norms = std::sqrt(Contract(a.s, a.s, components) * Contract(b.s, b.s, components));
    // Without a deviator at either end there is no angle to measure, so the minimum count is used;
    // the negated test also catches NaN.
    if (!(norms > 0.0)) return 4;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    const double cosine = std::clamp(Contract(a.s, b.s, components) / norms, -1.0, 1.0);
    // One sub-step per 0.01 rad of turn between the two shifted deviators: perpendicular ones
    // (1.5708) give 1 + 157 = 158, opposite ones 1 + 314 = 315, and parallel ones are raised to 4.
    const int count = 1 + static_cast<int>(std::floor(std::acos(cosine) / 0.01));
    return std::clamp(count, 4, 1000);
}

// Factors a in place without moving rows: order[k] names the row used as the k-th pivot, and the
// multipliers are kept where the eliminated entries stood. False means n out of range, a zero row
// or no usable pivot; a may then be partly overwritten and must not be passed to LUSolveScaled.
bool LUDecomposeScaled(double* a, int n, int* order, double* scale)
{
    if (n < 1 || n > kMaxUnknowns) return false;
    for (int i = 0; i < n; ++i)
    {
        order[i] = i;
        scale[i] = 0.0;
        for (int j = 0; j < n; ++j) scale[i] = std::max(scale[i], std::fabs(a[i * n + j]));
        if (!(scale[i] > 0.0)) return false;
    }
    for (int k = 0; k < n; ++k)
    {
        // The pivot: the remaining row of the largest scaled entry.
        int pivot = k;
        double largest = 0.0;
        for (int r = k; r < n; ++r)
        {
            // Dividing by the row's largest original entry keeps a row of big numbers from winning
            // by size alone: of (1, 1000) and (1, 1), the second becomes the pivot, with 1 against
            // 0.001.
            const double size = std::fabs(a[order[r] * n + k]) / scale[order[r]];
            if (size > largest)
            {
                largest = size;
                pivot = r;
            }
        }
        if (!(largest > 0.0)) return false;
        std::swap(order[k], order[pivot]);
        const double* pivot_row = a + order[k] * n;
        for (int r = k + 1; r < n; ++r)
        {
            double* row = a + order[r] * n;
            const double factor = row[k] / pivot_row[k];
            row[k] = factor;
            for (int j = k + 1; j < n; ++j) row[j] -= factor * pivot_row[j];
        }
    }
    return true;
}

// Needs the a and order of a successful LUDecomposeScaled and replaces b by the solution. Since a
// is only read, one factorisation can serve several right-hand sides.
void LUSolveScaled(const double* a, int n, const int* order, double* b)
{
    // Forward elimination in pivot order, then back substitution.
    double y[kMaxUnknowns];
    for (int k = 0; k < n; ++k)
    {
        const double* row = a + order[k] * n;
        double sum = b[order[k]];
        // No division here, as the stored multipliers belong to a lower factor with unit diagonal.
        // The separate y is needed because b is read in pivot order but written in natural order.
        for (int j = 0; j < k; ++j) sum -= row[j] * y[j];
        y[k] = sum;
    }
    for (int k = n - 1; k >= 0; --k)
    {
        const double* row = a + order[k] * n;
        double sum = y[k];
        for (int j = k + 1; j < n; ++j) sum -= row[j] * b[j];
        b[k] = sum / row[k];
    }
}

namespace
{
// The index in a full vector of independent shift entry j.
int ShiftEntry(int j)
{
    // Skips zz, which follows from the other normal entries: 0, 1, 2, 3, 4 map to 0, 1, 3, 4, 5.
    return j < 2 ? j : j + 1;
}
// Derivatives with respect to the stress entries and the independent shift
// entries of a function of the shifted deviator s (per entry: g_s) and of
// I1 (g_I), through s = dev(sigma) - (I1 / 3) xi.
void ChainThroughShiftedDeviator(const double* g_s, double g_I, const double* shift, double I1,
                                 int components, double* d_stress, double* d_shift)
{
    double normal_sum = 0.0, along_shift = 0.0;
    for (int k = 0; k < components; ++k)
    {
        if (IsNormal(k)) normal_sum += g_s[k];
        along_shift += g_s[k] * shift[k];
    }
    for (int j = 0; j < components; ++j)
        d_stress[j] = g_s[j] + (IsNormal(j) ? g_I - (normal_sum + along_shift) / 3.0 : 0.0);
    for (int j = 0; j < components - 1; ++j)
    {
        const int e = ShiftEntry(j);
        // Raising xx or yy of the shift lowers zz by the same amount, hence the difference with
        // g_s[2].
        const double g = j < 2 ? g_s[e] - g_s[2] : g_s[e];
        d_shift[j] = -I1 / 3.0 * g;
    }
}
}  // namespace

// Restores zz from the zero trace: with 4 components (1, 2, 5) becomes (1, 2, -3, 5). The shear
// entries move up one place, the inverse of ShiftEntry.
void ExpandShift(const double* independent, int components, double* shift)
{
    shift[0] = independent[0];
    shift[1] = independent[1];
    shift[2] = -independent[0] - independent[1];
    for (int j = 2; j < components - 1; ++j) shift[j + 1] = independent[j];
}

// Builds the implicit equations of one sub-step. Unknowns and residual rows share one order: v
// stresses, v - 1 shifts, 7 parameters, then the multiplier; for v = 4 they start at 0, 4, 7 and
// 14. Each Jacobian entry is the derivative of its residual row, so a change to a residual needs
// the matching change below.
void YieldSurfaceLocalSystem(const YieldSurfaceSubStep& step, const double* x, double* residual,
                             double* jacobian)
{
    const int v = step.components == 6 ? 6 : 4;  // stress components: 4 (plane) or 6
    const int n = YieldSurfaceUnknowns(v);
    const int shift_column = v, parameter_column = 2 * v - 1, multiplier = n - 1;
    const double* stress = x;
    const double* h = x + parameter_column;
    const double dlambda = x[multiplier];
    double shift[6] = {};
    ExpandShift(x + shift_column, v, shift);
    const YieldSurfaceInvariants p = EvaluateYieldSurfaceInvariants(stress, shift, v);
    const double* D = step.elasticity;
    double m[6];
    FlowDirection(p, h, step.psi1, step.psi2, m);
    const double root = FlowPotentialRoot(p, h, step.psi1);
    double m_sigma = 0.0;
    // The contraction m:sigma drives the growth of the parameters in their residual rows and is
    // differentiated as P further down.
    for (int i = 0; i < v; ++i) m_sigma += EntryWeight(i) * m[i] * stress[i];
    double Dm[6];
    for (int i = 0; i < v; ++i)
    {
        Dm[i] = 0.0;
        // The shear entries of m are doubled before D acts on them, so D takes engineering shear
        // strains.
        for (int k = 0; k < v; ++k) Dm[i] += D[i * v + k] * EntryWeight(k) * m[k];
        residual[i] = stress[i] + dlambda * Dm[i] - step.target[i];
    }
    // Shift: Q_j = R (xi_j I1 - xi* s_j), R = sqrt(J2 / 3) / (I1 psi1 Gamma_G).
    const double R = std::sqrt(std::max(p.J2, 0.0) / 3.0) / (p.I1 * step.psi1 * root);
    double Q[5];
    for (int j = 0; j < v - 1; ++j)
    {
        const int e = ShiftEntry(j);
        // Q vanishes once xi I1 equals xi* s, so the shift stops evolving there.
        Q[j] = R * (shift[e] * p.I1 - step.shift_saturation * p.s[e]);
        residual[shift_column + j] =
            x[shift_column + j] - step.start_shift[j] - dlambda * step.shift_rate * Q[j];
    }
    const auto rate = [&](int k) { return k < 5 ? step.hardening_rate : step.shape_hardening_rate; };
    // The increment is proportional to the remaining gap, taken at the end of the step. With
    // dlambda * rate * m:sigma = 0.25, start 2 and final 4, the root is h = (2 + 0.25 * 4) / 1.25
    // = 2.4.
    for (int k = 0; k < kYieldSurfaceParameters; ++k)
        residual[parameter_column + k] = h[k] - step.start_parameters[k] -
                                         dlambda * rate(k) * (step.final_parameters[k] - h[k]) *
                                             m_sigma;
    residual[multiplier] = YieldSurfaceValue(p, h);
    // A null jacobian asks for the residual only.
    if (!jacobian) return;

    // Needed because several entries below are accumulated with += and the dropped columns are not
    // written at all.
    for (int i = 0; i < n * n; ++i) jacobian[i] = 0.0;
    const auto J = [&](int row, int column) -> double& { return jacobian[row * n + column]; };
    const bool shift_columns = step.shift_rate > 0.0;
    // A zero rate keeps its group at the start values: its columns drop.
    const auto parameter_column_on = [&](int k) { return rate(k) > 0.0; };
    // Derivatives of Gamma_G per shifted-deviator entry and by I1.
    const double F1 = CapSlope(p, h);
    const double dF1 = h[0] + 12.0 * h[2] * h[2] * p.I1 * p.I1;
    double dGamma_s[6];
    for (int k = 0; k < v; ++k) dGamma_s[k] = EntryWeight(k) * p.s[k] / (2.0 * step.psi1 * root);
    const double dGamma_I = F1 / (2.0 * root);
    // dm_i / dsigma_j and dm_i / dxi_j.
    double dm_stress[6][6], dm_shift[6][5];
    for (int i = 0; i < v; ++i)
    {
        const double ni = IsNormal(i) ? 1.0 : 0.0;
        // Carries the change of the denominator 2 Gamma: m_i / Gamma without its linear I1 terms,
        // multiplied below by the derivatives of Gamma.
        const double a = (p.s[i] / step.psi1 + ni * F1) / (2.0 * root * root);
        double g_s[6];
        for (int k = 0; k < v; ++k)
            g_s[k] = (i == k ? 1.0 / (2.0 * step.psi1 * root) : 0.0) - a * dGamma_s[k];
        const double g_I = ni * (dF1 / (2.0 * root) + 2.0 * h[3]) - a * dGamma_I;
        ChainThroughShiftedDeviator(g_s, g_I, shift, p.I1, v, dm_stress[i], dm_shift[i]);
    }
    double dm_parameters[6 * 4];
    FlowParameterDerivatives(p, h, step.psi1, step.psi2, dm_parameters);

    // Stress rows.
    for (int i = 0; i < v; ++i)
    {
        J(i, i) += 1.0;
        for (int k = 0; k < v; ++k)
        {
            const double c = dlambda * D[i * v + k] * EntryWeight(k);
            for (int j = 0; j < v; ++j) J(i, j) += c * dm_stress[k][j];
            if (shift_columns)
                for (int j = 0; j < v - 1; ++j) J(i, shift_column + j) += c * dm_shift[k][j];
            // Testing parameter 0 is enough for the four columns, since parameters 0 to 4 share
            // hardening_rate.
            if (parameter_column_on(0))
                for (int q = 0; q < 4; ++q) J(i, parameter_column + q) += c * dm_parameters[4 * k + q];
        }
        J(i, multiplier) = Dm[i];
    }
    // Shift rows.
    for (int j = 0; j < v - 1; ++j)
    {
        const int e = ShiftEntry(j);
        const double N = shift[e] * p.I1 - step.shift_saturation * p.s[e];
        double g_s[6];
        for (int k = 0; k < v; ++k)
        {
            // Logarithmic derivative of R, which varies as sqrt(J2) / Gamma; the J2 part would
            // divide by zero at J2 = 0.
            const double dR = p.J2 > 0.0
                                  ? R * (EntryWeight(k) * p.s[k] / (2.0 * p.J2) - dGamma_s[k] / root)
                                  : 0.0;
            g_s[k] = N * dR - (k == e ? R * step.shift_saturation : 0.0);
        }
        const double g_I = N * R * (-1.0 / p.I1 - dGamma_I / root) + R * shift[e];
        double d_stress[6], d_shift[5];
        ChainThroughShiftedDeviator(g_s, g_I, shift, p.I1, v, d_stress, d_shift);
        // Q also contains xi_j directly, which the chain through s does not see.
        d_shift[j] += R * p.I1;
        const double c = -dlambda * step.shift_rate;
        const int row = shift_column + j;
        for (int k = 0; k < v; ++k) J(row, k) = c * d_stress[k];
        for (int k = 0; k < v - 1; ++k) J(row, shift_column + k) = c * d_shift[k];
        // Added after the assignments above, which would otherwise erase the unit diagonal; with a
        // zero shift rate the row reduces to this 1.
        J(row, row) += 1.0;
        // Of the parameters, only h[0] and h[2] appear in the root inside R, so the other columns
        // of this row stay zero.
        J(row, parameter_column + 0) = c * (-Q[j] * p.I1 * p.I1 / (4.0 * root * root));
        J(row, parameter_column + 2) = c * (-Q[j] * h[2] * std::pow(p.I1, 4) / (root * root));
        J(row, multiplier) = -step.shift_rate * Q[j];
    }
    // Parameter rows: P = m:sigma.
    double dP_stress[6], dP_shift[5] = {}, dP_parameters[4] = {};
    for (int j = 0; j < v; ++j)
    {
        // The stress acts on P twice: directly, and through m in the loop below.
        dP_stress[j] = EntryWeight(j) * m[j];
        for (int i = 0; i < v; ++i) dP_stress[j] += EntryWeight(i) * stress[i] * dm_stress[i][j];
    }
    for (int i = 0; i < v; ++i)
    {
        for (int j = 0; j < v - 1; ++j) dP_shift[j] += EntryWeight(i) * stress[i] * dm_shift[i][j];
        for (int q = 0; q < 4; ++q)
            dP_parameters[q] += EntryWeight(i) * stress[i] * dm_parameters[4 * i + q];
    }
    for (int k = 0; k < kYieldSurfaceParameters; ++k)
    {
        const int row = parameter_column + k;
        const double gap = step.final_parameters[k] - h[k];
        const double c = -dlambda * rate(k) * gap;
        for (int j = 0; j < v; ++j) J(row, j) = c * dP_stress[j];
        if (shift_columns)
            for (int j = 0; j < v - 1; ++j) J(row, shift_column + j) = c * dP_shift[j];
        for (int q = 0; q < 4; ++q) J(row, parameter_column + q) = c * dP_parameters[q];
        // The second part comes from the shrinking gap final - h, whose derivative by h is -1. It
        // has to follow the loop that assigns this row.
        J(row, row) += 1.0 + dlambda * rate(k) * m_sigma;
        J(row, multiplier) = -rate(k) * gap * m_sigma;
    }
    // Yield row.
    double dF_s[6];
    YieldDeviatorGradient(p, h, dF_s);
    // YieldDeviatorGradient returns tensor form, while the chain helper expects derivatives by
    // stored entry.
    for (int k = 0; k < v; ++k) dF_s[k] *= EntryWeight(k);
    double d_stress[6], d_shift[5];
    ChainThroughShiftedDeviator(dF_s, YieldInvariantDerivative(p, h), shift, p.I1, v, d_stress,
                                d_shift);
    // The yield function does not contain the multiplier, so the last diagonal entry of the matrix
    // stays zero.
    for (int j = 0; j < v; ++j) J(multiplier, j) = d_stress[j];
    if (shift_columns)
        for (int j = 0; j < v - 1; ++j) J(multiplier, shift_column + j) = d_shift[j];
    double dF_h[7];
    YieldSurfaceParameterGradient(p, h, dF_h);
    for (int k = 0; k < kYieldSurfaceParameters; ++k)
        if (parameter_column_on(k)) J(multiplier, parameter_column + k) = dF_h[k];
}
