// Cubic equations of state: the Peng-Robinson compressibility of a fluid and
// of the mixture of its components with both derivatives, the mixing rules,
// the Peng-Robinson and Redlich-Kwong densities of an equation-of-state
// fluid, and the density bracket and Brent's root search of the free-energy
// equation.
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "control/base/messages.h"
#include "control/base/numeric_tools.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/real_gas_eos.h"
#include "processes/process.h"

namespace
{
// Universal gas constant in J/(kmol K), its square, and the Peng-Robinson
// constants 0.45724 R^2 and 0.0778 R.
constexpr double kR = 8314.41;
constexpr double kR2 = 69129413.6481;
constexpr double kOmegaAR2 = 31608733.096457243;
constexpr double kOmegaBR = 646.861098;

// The real roots of a cubic, in storage kept from call to call: the
// equations of state are evaluated at every Gauss point and allocate
// nothing there.
std::vector<double>& CubicRootsOf(double a, double b, double c)
{
    static std::vector<double> roots = []
    {
        std::vector<double> v;
        v.reserve(3);
        return v;
    }();
    roots.clear();
    CubicRoots(a, b, c, roots);
    return roots;
}

std::string StateText(double T, double p)
{
    return "T = " + DoubleText(T) + " K, p = " + DoubleText(p) + " Pa";
}

// kappa = 0.37464 + 1.54226 omega - 0.2699 omega^2; s = 1 + kappa (1 - sqrt(T / Tc))
struct AlphaFunction
{
    double kappa, s;
    AlphaFunction(double omega, double T, double Tc)
        : kappa(0.37464 + 1.54226 * omega - 0.2699 * omega * omega),
          s(1.0 + kappa * (1.0 - std::sqrt(T / Tc)))
    {
    }
};

// The Peng-Robinson cubic of a fluid at (p, T) and its chosen root.
struct PengRobinsonState
{
    double a, alpha, kappa, s, A, B, z;
};

// z^3 - (1 - B) z^2 + (A - 3 B^2 - 2 B) z - (A B - B^2 - B^3) = 0
double CubicCoefficient1(double B)
{
    return -(1.0 - B);
}
double CubicCoefficient2(double A, double B)
{
    return A - 3.0 * B * B - 2.0 * B;
}
double CubicCoefficient3(double A, double B)
{
    return -(A * B - B * B - B * B * B);
}

PengRobinsonState SolvePengRobinson(const CFluidProperties& f, double p, double T,
                                    const char* function)
{
    const double pc = f.super_compressibility[1];
    const double Tc = f.super_compressibility[2];
    const double omega = f.super_compressibility[3];
    if (!(pc > 0.0) || !(Tc > 0.0))
        ExitWithError(std::string("Error in CFluidProperties::") + function + ": fluid " +
                      f.fluid_type +
                      " needs a positive critical pressure and critical temperature "
                      "($SUPER_COMPRESSIBILITY entries 1 and 2)");
    PengRobinsonState st{};
    const AlphaFunction af(omega, T, Tc);
    st.kappa = af.kappa;
    st.s = af.s;
    st.alpha = af.s * af.s;
    st.a = kOmegaAR2 * Tc * Tc / pc;
    const double b = kOmegaBR * Tc / pc;
    // A = a alpha p / (R^2 T^2), B = b p / (R T)
    st.A = st.a * st.alpha * p / (kR2 * T * T);
    st.B = b * p / (kR * T);
    const std::vector<double>& roots = CubicRootsOf(
        CubicCoefficient1(st.B), CubicCoefficient2(st.A, st.B), CubicCoefficient3(st.A, st.B));
    // Compressed below the critical temperature: the liquid-like root.
    st.z = p > pc && T < Tc ? MinNonNegative(roots) : MaxOfVector(roots);
    if (roots.empty() || st.z == std::numeric_limits<double>::max())
        ExitWithError(std::string("Error in CFluidProperties::") + function +
                      ": the Peng-Robinson cubic of fluid " + f.fluid_type +
                      " has no admissible root at " + StateText(T, p));
    return st;
}

// dz/dx = -(dF/dx) / (dF/dz) at the root, for dA/dx = Ax, dB/dx = Bx.
double ImplicitDerivative(const PengRobinsonState& st, double Ax, double Bx)
{
    const double A = st.A, B = st.B, z = st.z;
    const double dF_dz = 3.0 * z * z - 2.0 * (1.0 - B) * z + (A - 3.0 * B * B - 2.0 * B);
    const double dF_dx = Bx * z * z + (Ax - 6.0 * B * Bx - 2.0 * Bx) * z -
                         (Ax * B + A * Bx - 2.0 * B * Bx - 3.0 * B * B * Bx);
    return -dF_dx / dF_dz;
}
}  // namespace

double CFluidProperties::PengRobinsonCompressibility(double p, double T) const
{
    return SolvePengRobinson(*this, p, T, "PengRobinsonCompressibility").z;
}

double CFluidProperties::PengRobinsonPressureDerivative(double p, double T) const
{
    const PengRobinsonState st = SolvePengRobinson(*this, p, T, "PengRobinsonPressureDerivative");
    // A_p = A / p, B_p = B / p
    return ImplicitDerivative(st, st.A / p, st.B / p);
}

double CFluidProperties::PengRobinsonTemperatureDerivative(double p, double T) const
{
    const PengRobinsonState st =
        SolvePengRobinson(*this, p, T, "PengRobinsonTemperatureDerivative");
    const double Tc = super_compressibility[2];
    // alpha' = -kappa s / sqrt(T Tc); A_T = (p / R^2) (a alpha' / T^2 - 2 a alpha / T^3); B_T = -B
    // / T
    const double alpha_T = -st.kappa * st.s / std::sqrt(T * Tc);
    const double A_T = p / kR2 * (st.a * alpha_T / (T * T) - 2.0 * st.a * st.alpha / (T * T * T));
    return ImplicitDerivative(st, A_T, -st.B / T);
}

double CFluidProperties::ComponentMixtureProperty(int type, long element, double p, double T)
{
    // Without registered components every mixture quantity is 0.
    const std::size_t n = components.size();
    if (n == 0 || type < 0 || type > 8) return 0.0;
    // A constant of a component that the mixture needs.
    auto constant = [&](const CompProperties& c, const GivenValue& v, const char* keyword)
    {
        if (!v.given)
            ExitWithError("Error in CFluidProperties::ComponentMixtureProperty: the mixture of "
                          "fluid " +
                          fluid_type + " needs " + keyword + " of component " + c.name +
                          ", which the component file does not give");
        return v.value;
    };
    // x_i: the element mean of each component's concentration.
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        CompProperties& c = *components[i];
        CNQProcess* transport = FindProcessByTypeNameAndVariable("MASS_TRANSPORT", c.name);
        if (!transport)
            ExitWithError("Error in CFluidProperties::ComponentMixtureProperty: no single "
                          "MASS_TRANSPORT process transports component " +
                          c.name + " of fluid " + fluid_type);
        x[i] = c.ElementAverageConcentration(element, transport);
    }
    // The Peng-Robinson a_i at T, b_i, and the Lennard-Jones sigma_i^3 and
    // epsilon_i.
    auto a_of = [&](const CompProperties& c)
    {
        const double Tc = constant(c, c.critical_temperature, "$CRITICAL_TEMPERATURE");
        const double pc = constant(c, c.critical_pressure, "$CRITICAL_PRESSURE");
        const double w = constant(c, c.acentric_factor, "$ACENTRIC_FACTOR");
        const double kappa = 0.37464 + 1.54226 * w - 0.2699 * w * w;
        const double s = 1.0 + kappa * (1.0 - std::sqrt(T / Tc));
        return 31608733.096457243 * Tc * Tc * s * s / pc;
    };
    auto sigma3_of = [&](const CompProperties& c)
    { return 0.809 * 0.809 * 0.809 * constant(c, c.critical_volume, "$CRITICAL_VOLUME"); };
    auto epsilon_of = [&](const CompProperties& c)
    { return constant(c, c.critical_temperature, "$CRITICAL_TEMPERATURE") / 1.2593; };
    // sum_i sum_j x_i x_j sqrt(q_i q_j)
    auto pair_sum = [&](auto q)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                sum += x[i] * x[j] * std::sqrt(q(*components[i]) * q(*components[j]));
        return sum;
    };
    // sum_i x_i q_i
    auto linear_sum = [&](auto q)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += x[i] * q(*components[i], i);
        return sum;
    };
    // The equation-of-state fluid of component i: (1 - i) i^2 / 4 + 2 i,
    // truncated toward zero (0, 2, 3, 1, then negative).
    auto fluid_number = [](std::size_t i)
    {
        const double k = static_cast<double>(i);
        return static_cast<int>((1.0 - k) * k * k / 4.0 + 2.0 * k);
    };
    switch (type)
    {
        case 0:
            return pair_sum(a_of);
        case 1:
            return linear_sum(
                [&](const CompProperties& c, std::size_t)
                {
                    return 646.861098 * constant(c, c.critical_temperature, "$CRITICAL_TEMPERATURE") /
                           constant(c, c.critical_pressure, "$CRITICAL_PRESSURE");
                });
        case 2:
            return std::pow(pair_sum(sigma3_of), 0.3333);
        case 3:
        {
            const double sigma = std::pow(pair_sum(sigma3_of), 0.3333);
            return pair_sum([&](const CompProperties& c) { return epsilon_of(c) * sigma3_of(c); }) /
                   (sigma * sigma * sigma);
        }
        case 4:
            return linear_sum([&](const CompProperties& c, std::size_t)
                              { return constant(c, c.acentric_factor, "$ACENTRIC_FACTOR"); });
        case 5:
            return linear_sum([&](const CompProperties& c, std::size_t)
                              { return constant(c, c.molar_mass, "$MOL_MASS"); });
        case 7:
            return linear_sum([&](const CompProperties& c, std::size_t)
                              { return constant(c, c.heat_capacity, "$COMP_CAPACITY"); });
        default:
        {
            // The transport properties at the fluid's own density.
            double values[3] = {p, T, static_cast<double>(element)};
            const double rho = Density(values);
            return linear_sum(
                [&](const CompProperties&, std::size_t i)
                {
                    return type == 6 ? HeatConductivityByFluidType(rho, T, fluid_number(i))
                                     : ViscosityByFluidType(rho, T, p, fluid_number(i));
                });
        }
    }
}

double CFluidProperties::MixturePengRobinsonCompressibility(long element, double p, double T)
{
    const double a_mix = ComponentMixtureProperty(0, element, p, T);
    const double b_mix = ComponentMixtureProperty(1, element, p, T);
    // A = p a_mix / (R^2 T^2), B = p b_mix / (R T); always the largest root.
    const double A = p * a_mix / (kR2 * T * T);
    const double B = p * b_mix / (kR * T);
    const std::vector<double>& roots =
        CubicRootsOf(CubicCoefficient1(B), CubicCoefficient2(A, B), CubicCoefficient3(A, B));
    if (roots.empty())
        ExitWithError(
            "Error in CFluidProperties::MixturePengRobinsonCompressibility: the "
            "mixture cubic of fluid " +
            fluid_type + " has no root at " + StateText(T, p));
    return MaxOfVector(roots);
}

double PengRobinsonDensityOfFluid(double T, double p, int fluid_number)
{
    const CFluidProperties& f = EosFluid(fluid_number, "PengRobinsonDensityOfFluid");
    const double R = f.universal_gas_constant;  // J/(mol K)
    const double M = f.molar_mass;              // g/mol
    const double Tc = f.critical_temperature;
    const double omega = f.acentric_factor;
    const double pc = f.critical_pressure / 1000.0;  // kPa
    const double pk = p / 1000.0;                    // kPa
    const double kappa = 0.37464 + 1.5422 * omega - 0.26992 * omega * omega;
    const double s = 1.0 + kappa * (1.0 - std::sqrt(T / Tc));
    const double aa = 0.457235 * R * R * Tc * Tc / pc * s * s;  // a alpha
    const double b = 0.077796 * R * Tc / pc;                    // L/mol
    const double RT = R * T;
    // p = R T / (v - b) - a alpha / (v^2 + 2 b v - b^2) with v = M / rho, as a
    // cubic in rho: c3 rho^3 + c2 rho^2 + c1 rho + c0 = 0.
    const double c3 = pk * b * b * b + RT * b * b - aa * b;
    const double c2 = aa * M - 3.0 * pk * b * b * M - 2.0 * RT * b * M;
    const double c1 = pk * b * M * M - RT * M * M;
    const double c0 = pk * M * M * M;
    if (c3 == 0.0)
        ExitWithError("Error in PengRobinsonDensityOfFluid: the density cubic of fluid " +
                      std::to_string(fluid_number) + " degenerates at " + StateText(T, p));
    const double rho = MinNonNegative(CubicRootsOf(c2 / c3, c1 / c3, c0 / c3));
    if (rho == std::numeric_limits<double>::max())
        ExitWithError("Error in PengRobinsonDensityOfFluid: the density cubic of fluid " +
                      std::to_string(fluid_number) + " has no non-negative root at " +
                      StateText(T, p));
    return rho;
}

double RedlichKwongDensityOfFluid(double T, double p, int fluid_number)
{
    const CFluidProperties& f = EosFluid(fluid_number, "RedlichKwongDensityOfFluid");
    if (p < 0.0) p = 1.0e5;
    const double R = 10.0 * f.universal_gas_constant;  // bar cm^3 / (mol K)
    const double Tc = f.critical_temperature;
    const double pc = f.critical_pressure / 1.0e5;  // bar
    const double pb = p / 1.0e5;                    // bar
    const double a = 27.0 * R * R * std::pow(Tc, 2.5) / (64.0 * pc);
    const double b = 0.0866 * R * Tc / pc;
    const double sqrtT = std::sqrt(T);
    // V^3 - (R T / p) V^2 + (a / (p sqrt(T)) - b R T / p - b^2) V - a b / (p sqrt(T)) = 0
    const std::vector<double>& roots =
        CubicRootsOf(-R * T / pb, a / (pb * sqrtT) - b * R * T / pb - b * b, -a * b / (pb * sqrtT));
    const double V = MaxOfVector(roots);  // cm^3/mol
    if (roots.empty() || !(V > std::numeric_limits<double>::min()))
        ExitWithError("Error in RedlichKwongDensityOfFluid: the volume cubic of fluid " +
                      std::to_string(fluid_number) + " has no positive root at " + StateText(T, p));
    return 1000.0 * f.molar_mass / V;
}

namespace
{
// The saturation functions of one fluid.
struct SaturationCurve
{
    double (*pressure)(double);
    double (*vapour)(double);
    double (*liquid)(double);
};

// [low, high] in general; below the critical temperature Tc the vapour side
// [vapour_low, rho''(T)] under the saturation pressure, else the liquid side
// [rho'(T), high].
void SaturationBracket(const SaturationCurve& curve, double Tc, double low_, double high_,
                       double vapour_low, double T, double p, double& low, double& high)
{
    low = low_;
    high = high_;
    if (T >= Tc) return;
    if (p < curve.pressure(T))
    {
        low = vapour_low;
        high = curve.vapour(T);
    }
    else
        low = curve.liquid(T);
}
}  // namespace

void DensityBracket(double T, double p, int fluid_number, double& low, double& high)
{
    switch (fluid_number)
    {
        case kFluidCO2:
            SaturationBracket(
                {SaturationPressureCO2, SaturatedVapourDensityCO2, SaturatedLiquidDensityCO2},
                304.128, 0.0005, 2000.0, 0.0005, T, p, low, high);
            return;
        case kFluidWater:
            if (T < 647.096 && p > SaturationPressureWater(T))
            {
                high = 1500.0;
                low = T <= 440.0 ? 900.0 : T < 573.15 ? 710.0 : 300.0;
                return;
            }
            low = 1.0e-8;
            high = 2000.0;
            // Steam: up to the saturated vapour, so that the interval holds
            // the vapour root alone (up to 2000 it also holds the unstable
            // and the metastable liquid roots of the isotherm).
            if (T < 335.0)
                high = 0.15;
            else if (T < 400.0)
                high = 1.4;
            else if (T < 423.0)
                high = 2.6;
            else if (T < 647.096)
                high = SaturatedVapourDensityWater(T);
            return;
        case kFluidMethane:
            SaturationBracket({SaturationPressureMethane, SaturatedVapourDensityMethane,
                               SaturatedLiquidDensityMethane},
                              190.564, 0.0005, 600.0, 0.0005, T, p, low, high);
            return;
        case kFluidNitrogen:
            SaturationBracket({SaturationPressureNitrogen, SaturatedVapourDensityNitrogen,
                               SaturatedLiquidDensityNitrogen},
                              126.192, 0.005, 2000.0, 0.0005, T, p, low, high);
            return;
        default:
            ExitWithError("Error in DensityBracket: no density interval for the fluid number " +
                          std::to_string(fluid_number));
    }
}

namespace
{
bool SameSign(double x, double y)
{
    return (x > 0.0 && y > 0.0) || (x < 0.0 && y < 0.0);
}
}  // namespace

double zbrent(double T, double p, int fluid_number, double tolerance, int* evaluations)
{
    const CFluidProperties& fluid = EosFluid(fluid_number, "zbrent");
    double low = 0.0, high = 0.0;
    DensityBracket(T, p, fluid_number, low, high);
    auto state = [&]
    {
        return "fluid " + std::to_string(fluid_number) + ", " + StateText(T, p) + ", bracket [" +
               DoubleText(low) + ", " + DoubleText(high) + "] kg/m^3";
    };
    int count = 0;
    auto f = [&](double rho)
    {
        ++count;
        return PressureResidualAtDensity(fluid, T, p, rho);
    };

    double a = low, b = high, c = high, d = 0.0, e = 0.0;
    double fa = f(a), fb = f(b);
    if (SameSign(fa, fb))
    {
        std::cout << "." << std::endl;
        ExitWithError("Error in zbrent: no sign change in the density bracket: " + state());
    }
    double fc = fb;
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        // c is the point of the bracket opposite to b.
        if (SameSign(fb, fc))
        {
            c = a;
            fc = fa;
            e = d = b - a;
        }
        // b is the best estimate so far.
        if (std::fabs(fc) < std::fabs(fb))
        {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 1.0e-15 * std::fabs(b) + 0.5 * tolerance;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0)
        {
            if (evaluations) *evaluations = count;
            return b;
        }
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb))
        {
            // Inverse quadratic interpolation, or the secant step when a = c.
            const double s = fb / fa;
            double P, Q;
            if (a == c)
            {
                P = 2.0 * xm * s;
                Q = 1.0 - s;
            }
            else
            {
                const double q = fa / fc;
                const double r = fb / fc;
                P = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                Q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (P > 0.0) Q = -Q;
            P = std::fabs(P);
            const double min1 = 3.0 * xm * Q - std::fabs(tol1 * Q);
            const double min2 = std::fabs(e * Q);
            if (2.0 * P < (min1 < min2 ? min1 : min2))
            {
                // Interpolation accepted.
                e = d;
                d = P / Q;
            }
            else
            {
                // Bisection.
                d = xm;
                e = d;
            }
        }
        else
        {
            // The bounds shrink too slowly: bisection.
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
        fb = f(b);
    }
    ExitWithError("Maximum number of iterations exceeded in zbrent: " + state());
}
