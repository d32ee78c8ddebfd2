// The residual free energy of the reference equations of state, the pressure
// residual of the density root search and the ancillary saturation
// equations.
#include "materials/real_gas_eos.h"

#include <cmath>

#include "control/base/messages.h"
#include "materials/fluid_properties.h"

// Returns a reference, so callers need no null check of their own. This relies on ExitWithError
// not returning.
CFluidProperties& EosFluid(int fluid_number, const char* function)
{
    CFluidProperties* fluid = MFPGetByFluidId(fluid_number);
    if (!fluid)
        ExitWithError(std::string("Error in ") + function +
                      ": no fluid has the equation-of-state number " +
                      std::to_string(fluid_number) +
                      " (the first letter of $FLUID_NAME selects C 0, W 1, M 2, N 3)");
    return *fluid;
}

// The distance from delta = 1 is squared before the fractional power, so densities below the
// critical one give a real result too. Example: delta = 0.9 and beta = 0.3 give 0.01^(1 / 0.6),
// about 4.6e-4, before the factor A.
double NonAnalyticTheta(double tau, double A, double delta, double beta)
{
    const double d2 = (delta - 1.0) * (delta - 1.0);
    return (1.0 - tau) + A * std::pow(d2, 1.0 / (2.0 * beta));
}

// Takes theta as computed by NonAnalyticTheta for the same delta. The result is zero when theta is
// zero and delta is 1, a case the free-energy sum handles separately.
double NonAnalyticDelta(double theta, double B, double delta, double a)
{
    const double d2 = (delta - 1.0) * (delta - 1.0);
    return theta * theta + B * std::pow(d2, a);
}

// The damping factor is 1 at delta = tau = 1 and, for positive C and D, falls off on both sides.
double NonAnalyticPsi(double C, double delta, double D, double tau)
{
    return std::exp(-C * (delta - 1.0) * (delta - 1.0) - D * (tau - 1.0) * (tau - 1.0));
}

// Chain rule on theta^2 + B ((delta - 1)^2)^a; the factor 2 / beta collects 2 * 1 / (2 beta) * 2.
// At delta = 1 the powers have base 0, so the result is finite only if 1 / (2 beta) and a are at
// least 1.
double NonAnalyticDeltaDerivative(double delta, double A, double theta, double beta, double B,
                                  double a)
{
    const double d2 = (delta - 1.0) * (delta - 1.0);
    // (delta - 1) (A theta (2 / beta) ((delta - 1)^2)^(1/(2 beta) - 1) + 2 B a ((delta - 1)^2)^(a -
    // 1))
    return (delta - 1.0) * (A * theta * (2.0 / beta) * std::pow(d2, 1.0 / (2.0 * beta) - 1.0) +
                            2.0 * B * a * std::pow(d2, a - 1.0));
}

namespace
{
// delta^x: integer exponents (all the equations have them for d and c) from
// the table of powers, others by pow.
struct DeltaPowers
{
    // The table covers the exponents 0 to 15; larger ones go through pow.
    static constexpr int kCount = 16;
    double delta;
    double power[kCount];
    // Each power costs one multiplication. The table belongs to one delta, so a new density needs
    // a new object.
    explicit DeltaPowers(double d) : delta(d)
    {
        power[0] = 1.0;
        for (int k = 1; k < kCount; ++k) power[k] = power[k - 1] * d;
    }
    double operator()(double x) const
    {
        // The cast cuts off the fraction, and comparing with x detects it: 3.0 gives power[3],
        // while 0.5 gives k = 0, which differs from x, and goes to pow. A whole negative exponent
        // such as -1 passes the comparison but fails k >= 0 and goes to pow as well.
        const int k = static_cast<int>(x);
        if (k == x && k >= 0 && k < kCount) return power[k];
        return std::pow(delta, x);
    }
};
}  // namespace

// Sums the derivative of the residual free energy with respect to the reduced density delta, not
// to rho. The four loops share one numbering of terms, and the coefficient arrays are indexed by
// that number. T has to be positive because of the logarithm.
double CFluidProperties::ResidualFreeEnergyDerivative(double rho, double T) const
{
    const double delta = rho / critical_density;
    const double tau = critical_temperature / T;
    // tau^t is computed as exp(t ln tau), so one logarithm serves the terms, and in the
    // exponential and Gaussian loops the power merges with their own exponent into a single exp.
    const double ln_tau = std::log(tau);
    const DeltaPowers delta_to(delta);
    const std::array<double, 56>& n = eos_coefficients[0];
    const std::array<double, 56>& d = eos_coefficients[1];
    const std::array<double, 56>& t = eos_coefficients[2];
    const std::array<double, 56>& c = eos_coefficients[3];
    // These are running ends, not counts: with ends 7, 51, 54 and 56 the polynomial terms are 0 to
    // 6, the exponential 7 to 50, the Gaussian 51 to 53 and the non-analytic 54 and 55. Two equal
    // neighbouring ends leave a group empty.
    const int e1 = eos_term_ends[0], e2 = eos_term_ends[1], e3 = eos_term_ends[2],
              e4 = eos_term_ends[3];
    // d delta^d / d delta, 0 for d = 0
    auto d_delta_to_d = [&](int i) { return d[i] == 0.0 ? 0.0 : d[i] * delta_to(d[i] - 1.0); };
    double sum = 0.0;
    // polynomial: n d delta^(d-1) tau^t
    for (int i = 0; i < e1; ++i) sum += n[i] * d_delta_to_d(i) * std::exp(t[i] * ln_tau);
    // exponential: n exp(-delta^c) delta^(d-1) tau^t (d - c delta^c)
    for (int i = e1; i < e2; ++i)
    {
        // Used twice, in the exponent and in the derivative of exp(-delta^c), which contributes
        // the part with c delta^c.
        const double delta_c = delta_to(c[i]);
        sum += n[i] * std::exp(t[i] * ln_tau - delta_c) *
               (d_delta_to_d(i) - c[i] * delta_c * delta_to(d[i] - 1.0));
    }
    const std::array<double, 56>& alpha = eos_coefficients[10];
    // This row serves both the Gaussian and the non-analytic terms, with a different role in each:
    // a width factor there, and an exponent through 1 / (2 beta) here.
    const std::array<double, 56>& beta = eos_coefficients[11];
    const std::array<double, 56>& gamma = eos_coefficients[12];
    const std::array<double, 56>& epsilon = eos_coefficients[13];
    // Gaussian: n delta^d tau^t exp(-alpha (delta - eps)^2 - beta (tau - gamma)^2)
    //           (d / delta - 2 alpha (delta - eps))
    for (int i = e2; i < e3; ++i)
    {
        const double de = delta - epsilon[i];
        const double tg = tau - gamma[i];
        // The bracket is already multiplied by delta^d, which turns d / delta into d delta^(d-1)
        // and avoids dividing by delta.
        sum += n[i] * std::exp(t[i] * ln_tau - alpha[i] * de * de - beta[i] * tg * tg) *
               (d_delta_to_d(i) - 2.0 * alpha[i] * de * delta_to(d[i]));
    }
    const std::array<double, 56>& a = eos_coefficients[4];
    const std::array<double, 56>& b = eos_coefficients[5];
    const std::array<double, 56>& A = eos_coefficients[6];
    const std::array<double, 56>& B = eos_coefficients[7];
    const std::array<double, 56>& C = eos_coefficients[8];
    const std::array<double, 56>& D = eos_coefficients[9];
    // non-analytic: n (Delta^b (psi + delta psi_delta) + delta psi b Delta^(b-1) Delta_delta)
    for (int i = e3; i < e4; ++i)
    {
        // theta feeds Delta and later its derivative, so the calls have to stay in this order and
        // use the same coefficients of term i.
        const double theta = NonAnalyticTheta(tau, A[i], delta, beta[i]);
        const double Delta = NonAnalyticDelta(theta, B[i], delta, a[i]);
        const double psi = NonAnalyticPsi(C[i], delta, D[i], tau);
        const double psi_delta = -2.0 * C[i] * (delta - 1.0) * psi;
        // At the critical point itself Delta and its derivative vanish
        // together, and so does the term.
        if (Delta == 0.0) continue;
        const double Delta_delta =
            NonAnalyticDeltaDerivative(delta, A[i], theta, beta[i], B[i], a[i]);
        // Product rule for delta Delta^b psi: the first part differentiates delta and psi, the
        // second Delta^b.
        sum += n[i] * (std::pow(Delta, b[i]) * (psi + delta * psi_delta) +
                       delta * psi * b[i] * std::pow(Delta, b[i] - 1.0) * Delta_delta);
    }
    return sum;
}

// The derivative is taken with respect to delta, so it is multiplied by delta to become
// dimensionless. The gas constant is per kilogram, which makes rho R T a pressure. A positive
// residual means that the equation gives less than p at this density.
double PressureResidualAtDensity(const CFluidProperties& fluid, double T, double p, double rho)
{
    const double delta = rho / fluid.critical_density;
    // p - rho R T (1 + delta d phi^r / d delta)
    return p - rho * fluid.specific_gas_constant * T *
                   (1.0 + delta * fluid.ResidualFreeEnergyDerivative(rho, T));
}

// Looks the fluid up on each call; code that holds the fluid already can use the overload above.
double PressureResidualAtDensity(double T, double p, int fluid_number, double rho)
{
    return PressureResidualAtDensity(EosFluid(fluid_number, "PressureResidualAtDensity"), T, p,
                                     rho);
}

namespace
{
// One term of a saturation equation, with coefficient a and exponent t.
struct AncillaryTerm
{
    double a, t;
};

// sum a_i theta^t_i with theta = 1 - T / Tc
template <std::size_t N>
double AncillarySum(const AncillaryTerm (&terms)[N], double theta)
{
    double sum = 0.0;
    // The exponents in the tables are positive, so the sum is 0 at T = Tc. Above Tc theta is
    // negative, and a fractional power of it is NaN, so the equations hold only up to Tc.
    for (const AncillaryTerm& term : terms) sum += term.a * std::pow(theta, term.t);
    return sum;
}

// p = pc exp((Tc / T) sum a_i theta^t_i)
template <std::size_t N>
double SaturationPressure(const AncillaryTerm (&terms)[N], double Tc, double pc, double T)
{
    // At Tc the exponent is 0 and the result is pc. Example for carbon dioxide at T = 0.9 Tc,
    // about 273.7 K: the sum is -0.6615, divided by 0.9 it is -0.735, and 7377300 exp(-0.735) is
    // about 3.54e6 Pa.
    return pc * std::exp(Tc / T * AncillarySum(terms, 1.0 - T / Tc));
}

// rho = rho_c exp(sum a_i theta^t_i)
template <std::size_t N>
double SaturatedDensity(const AncillaryTerm (&terms)[N], double Tc, double rho_c, double T)
{
    // Unlike the pressure, the exponent has no factor Tc / T. At Tc the result is rho_c, so liquid
    // and vapour densities that share rho_c meet there.
    return rho_c * std::exp(AncillarySum(terms, 1.0 - T / Tc));
}

// Carbon dioxide, Span and Wagner (1996).
constexpr double kCO2SaturationTc = 304.128;
constexpr AncillaryTerm kCO2Pressure[] = {
    {-7.0602087, 1.0}, {1.9391218, 1.5}, {-1.6463597, 2.0}, {-3.2995634, 4.0}};
// The exponents are written as floating-point quotients because 10 / 6 in integers would be 1.
constexpr AncillaryTerm kCO2Liquid[] = {
    {1.9245108, 0.34}, {-0.62385555, 0.5}, {-0.32731127, 10.0 / 6.0}, {0.39245142, 11.0 / 6.0}};
constexpr AncillaryTerm kCO2Vapour[] = {{-1.7074879, 0.34},
                                        {-0.8227467, 0.5},
                                        {-4.6008549, 1.0},
                                        {-10.111178, 7.0 / 3.0},
                                        {-29.742252, 14.0 / 3.0}};

// Water, Wagner and Pruss (1993), the IAPWS equations for the saturation
// properties of ordinary water substance.
constexpr double kWaterSaturationTc = 647.096;
constexpr AncillaryTerm kWaterPressure[] = {{-7.85951783, 1.0}, {1.84408259, 1.5},
                                            {-11.7866497, 3.0}, {22.6807411, 3.5},
                                            {-15.9618719, 4.0}, {1.80122502, 7.5}};
// The leading coefficients of the vapour tables are negative, which puts the density below the
// critical one; those of the liquid tables are positive and put it above.
constexpr AncillaryTerm kWaterVapour[] = {{-2.03150240, 2.0 / 6.0},  {-2.68302940, 4.0 / 6.0},
                                          {-5.38626492, 8.0 / 6.0},  {-17.2991605, 18.0 / 6.0},
                                          {-44.7586581, 37.0 / 6.0}, {-63.9201063, 71.0 / 6.0}};

// Methane, Setzmann and Wagner (1991).
constexpr double kMethaneSaturationTc = 190.564;
constexpr AncillaryTerm kMethanePressure[] = {
    {-6.036219, 1.0}, {1.409359, 1.5}, {-0.4945199, 2.0}, {-1.443048, 4.5}};
constexpr AncillaryTerm kMethaneLiquid[] = {
    {1.9906389, 0.354}, {-0.78756197, 0.5}, {0.036976723, 2.5}};
constexpr AncillaryTerm kMethaneVapour[] = {{-1.880284, 0.354},       {-2.8526531, 5.0 / 6.0},
                                            {-3.000648, 1.5},         {-5.251169, 2.5},
                                            {-13.191859, 25.0 / 6.0}, {-37.553961, 47.0 / 6.0}};

// Nitrogen, Span et al. (2000).
constexpr double kNitrogenSaturationTc = 126.192;
constexpr AncillaryTerm kNitrogenPressure[] = {
    {-6.12445284, 1.0}, {1.2632722, 1.5}, {-0.765910082, 2.5}, {-1.77570564, 5.0}};
constexpr AncillaryTerm kNitrogenLiquid[] = {{1.48654237, 0.3294},
                                             {-0.280476066, 2.0 / 3.0},
                                             {0.0894143085, 8.0 / 3.0},
                                             {-0.119879866, 35.0 / 6.0}};
constexpr AncillaryTerm kNitrogenVapour[] = {{-1.70127164, 0.34},
                                             {-3.70402649, 5.0 / 6.0},
                                             {1.29859383, 7.0 / 6.0},
                                             {-0.561424977, 13.0 / 6.0},
                                             {-2.68505381, 14.0 / 3.0}};
}  // namespace

// The critical data are constants here and not taken from a CFluidProperties, so the saturation
// functions work without a fluid being defined.
double SaturationPressureCO2(double T)
{
    return SaturationPressure(kCO2Pressure, kCO2SaturationTc, 7377300.0, T);
}

double SaturatedLiquidDensityCO2(double T)
{
    return SaturatedDensity(kCO2Liquid, kCO2SaturationTc, 467.6, T);
}

// Uses the same 467.6 kg/m^3 as the liquid function; changing only one of them would open a gap
// between the two branches at the critical point.
double SaturatedVapourDensityCO2(double T)
{
    return SaturatedDensity(kCO2Vapour, kCO2SaturationTc, 467.6, T);
}

double SaturationPressureWater(double T)
{
    return SaturationPressure(kWaterPressure, kWaterSaturationTc, 22064000.0, T);
}

double SaturatedVapourDensityWater(double T)
{
    return SaturatedDensity(kWaterVapour, kWaterSaturationTc, 322.0, T);
}

double SaturationPressureMethane(double T)
{
    return SaturationPressure(kMethanePressure, kMethaneSaturationTc, 4592200.0, T);
}

double SaturatedLiquidDensityMethane(double T)
{
    return SaturatedDensity(kMethaneLiquid, kMethaneSaturationTc, 162.66, T);
}

double SaturatedVapourDensityMethane(double T)
{
    return SaturatedDensity(kMethaneVapour, kMethaneSaturationTc, 162.66, T);
}

double SaturationPressureNitrogen(double T)
{
    return SaturationPressure(kNitrogenPressure, kNitrogenSaturationTc, 3395800.0, T);
}

double SaturatedLiquidDensityNitrogen(double T)
{
    return SaturatedDensity(kNitrogenLiquid, kNitrogenSaturationTc, 313.3, T);
}

// Written out instead of calling SaturatedDensity, because this exponent carries the factor Tc /
// T; at T = 0.9 Tc it enlarges the sum by 1.11. At Tc the factor is 1 and the result is 313.3, the
// same as for the liquid.
double SaturatedVapourDensityNitrogen(double T)
{
    // rho = rho_c exp((Tc / T) sum a_i theta^t_i)
    const double Tc = kNitrogenSaturationTc;
    return 313.3 * std::exp(Tc / T * AncillarySum(kNitrogenVapour, 1.0 - T / Tc));
}
