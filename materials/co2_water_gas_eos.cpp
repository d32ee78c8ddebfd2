#include "materials/co2_water_gas_eos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
struct GasComponent
{
    double a[15];
    double Tc;  // K
    double Pc;  // bar
    double M;   // g/mol
};

// a1..a15, Tc, Pc and M of carbon dioxide (code 0) and water (code 1).
constexpr GasComponent kComponents[2] = {
    {{0.0899288497, -0.494783127, 0.0477922245, 0.0103808883, -0.0282516861, 0.0949887563,
      0.00052060088, -0.000293540971, -0.00177265112, -2.51101973e-05, 8.93353441e-05,
      7.88998563e-05, -0.0166727022, 1.398, 0.0296},
     304.1282, 73.773, 44.01},
    {{0.086444922, -0.396918955, -0.0573334886, -0.000293893, -0.00415775512, 0.0199496791,
      0.000118901426, 0.000155212063, -0.000106855859, -4.93197687e-06, -2.73739155e-06,
      2.65571238e-06, 0.00896079018, 4.02, 0.0257},
     647.25, 221.19, 18.01}};

// The coarse scan of the molar volume, cm^3/mol.
constexpr double kScanFirst = 6.0;
constexpr int kScanValues = 24;
constexpr double kScanStep = 2.0;
// Residual at which the bisection ends, and its step limit.
constexpr double kRootTolerance = 1e-5;
constexpr int kBisectionSteps = 1001;
// Relative difference of two roots that makes them two phases.
constexpr double kDistinctRoots = 0.01;

// Sum over all ordered index tuples of length `order` over the two
// components of prod x * (mean of the parameters' cube roots)^3
// * (mean of the Vc cube roots)^(3 power) * k (k only for unlike indices).
double MixTuples(int order, const double parameter[2], const double x[2], const double vc[2],
                 int power, double k_unlike)
{
    double sum = 0.0;
    for (int tuple = 0; tuple < (1 << order); ++tuple)
    {
        double weight = 1.0, root = 0.0, vc_root = 0.0;
        int second = 0;
        for (int position = 0; position < order; ++position)
        {
            const int i = (tuple >> position) & 1;
            second += i;
            weight *= x[i];
            root += std::cbrt(parameter[i]);
            vc_root += std::cbrt(vc[i]);
        }
        const double mean = root / order;
        const double vc_mean = std::pow(vc_root / order, 3);
        const bool unlike = second != 0 && second != order;
        sum += weight * mean * mean * mean * std::pow(vc_mean, power) * (unlike ? k_unlike : 1.0);
    }
    return sum;
}

// Bisection of [low, high] whose ends have residuals of opposite sign.
double BisectRoot(const std::function<double(double)>& residual, double low, double high)
{
    double r_low = residual(low);
    double r_high = residual(high);
    for (int step = 0; step < kBisectionSteps; ++step)
    {
        const double v = 0.5 * (low + high);
        const double r = residual(v);
        if (std::fabs(r) < kRootTolerance) return v;
        if (r_low * r > 0.0)
        {
            low = v;
            r_low = r;
        }
        else if (r_high * r > 0.0)
        {
            high = v;
            r_high = r;
        }
    }
    std::printf(" max it reached \n");
    return -1.0;
}

// 83.14467 T/p: the ideal molar volume that bounds the searches.
double IdealVolume(double T, double p) { return kGasEOSCriticalVolumeR * T / p; }
}  // namespace

void GasComponentCoefficients(int code, double a[15], double& Tc, double& Pc, double& M)
{
    const GasComponent& c = kComponents[code == kGasH2O ? 1 : 0];
    std::copy(c.a, c.a + 15, a);
    Tc = c.Tc;
    Pc = c.Pc;
    M = c.M;
}

void GasEOSParameters(GasEOSRecord& record, int code, double T)
{
    double a[15];
    GasComponentCoefficients(code, a, record.Tc, record.Pc, record.M);
    const double tr = T / record.Tc;
    const double tr2 = tr * tr;
    const double tr3 = tr2 * tr;
    // B = a1 + a2/Tr^2 + a3/Tr^3, and alike for C, D and E
    record.B = a[0] + a[1] / tr2 + a[2] / tr3;
    record.C = a[3] + a[4] / tr2 + a[5] / tr3;
    record.D = a[6] + a[7] / tr2 + a[8] / tr3;
    record.E = a[9] + a[10] / tr2 + a[11] / tr3;
    // F = a13/Tr^3
    record.F = a[12] / tr3;
    record.beta = a[13];
    record.gamma = a[14];
    // Vc = R Tc/Pc
    record.Vc = kGasEOSCriticalVolumeR * record.Tc / record.Pc;
    record.code = code;
}

double GasEOSResidual(double T, double p, double V, double B, double C, double D, double E,
                      double F, double beta, double gamma)
{
    const double v2 = V * V;
    const double v4 = v2 * v2;
    const double v5 = v4 * V;
    // p V/(R T) - 1 - B/V - C/V^2 - D/V^4 - E/V^5 - (F/V^2)(beta + gamma/V^2) e^(-gamma/V^2)
    return p * V / (kGasEOSResidualR * T) - 1.0 - B / V - C / v2 - D / v4 - E / v5 -
           (F / v2) * (beta + gamma / v2) * std::exp(-gamma / v2);
}

double GasEOSResidual(double T, double p, double V, const GasEOSRecord& m)
{
    return GasEOSResidual(T, p, V, m.B, m.C, m.D, m.E, m.F, m.beta, m.gamma);
}

double GasEOSResidualGibbs(double T, double p, double V, const GasEOSRecord& m)
{
    const double z = p * V / (kGasEOSResidualR * T);
    const double v2 = V * V;
    const double v4 = v2 * v2;
    const double u = m.gamma / v2;
    // Z - 1 - ln Z + B/V + C/(2V^2) + D/(4V^4) + E/(5V^5)
    //   + F/(2 gamma) [beta + 1 - (beta + 1 + gamma/V^2) e^(-gamma/V^2)]
    return z - 1.0 - std::log(z) + m.B / V + m.C / (2.0 * v2) + m.D / (4.0 * v4) +
           m.E / (5.0 * v4 * V) +
           m.F / (2.0 * m.gamma) * (m.beta + 1.0 - (m.beta + 1.0 + u) * std::exp(-u));
}

double GasEOSTemperaturePolynomial(int parameter, double T)
{
    if (T < 373.15)
    {
        if (parameter == 1) return 0.20611 + 0.0006 * T;
        if (parameter == 2) return 0.8023278 - 0.0022206 * T + 184.76824 / T;
        if (parameter == 3) return 1.80544 - 0.0032605 * T;
    }
    else if (T > 673.15)
    {
        if (parameter == 1) return 3.131 - 0.0050624 * T + 1.8641e-06 * T * T - 31.409 / T;
        if (parameter == 2) return 0.042877 * T - 46.646 - 1.0892e-05 * T * T + 15782.0 / T;
        if (parameter == 3) return 0.9;
    }
    else if (T < 495.15)
    {
        if (parameter == 1)
            return 1816.78 * std::log(T) + 256477.783 / T - 4.27134485 * T - 10084.5042 +
                   0.00166997474 * T * T;
        if (parameter == 2) return 9.000263 - 0.00623494 * T - 2307.7125 / T;
        if (parameter == 3) return 0.1800496 * T - 74.1163 - 0.000140904946 * T * T + 101305246.0 / T;
    }
    else
    {
        if (parameter == 1) return 0.00078888 * T - 0.3568 + 333.399 / T;
        if (parameter == 2) return 0.0192515 * T - 19.97444 + 5707.4229 / T;
        if (parameter == 3) return 12.1308 - 0.0099489 * T - 3042.09583 / T;
    }
    return 1.0;
}

void GasEOSMixtureParameters(const GasEOSRecord& c1, const GasEOSRecord& c2, double T, double x,
                             GasEOSRecord& mixture)
{
    const double xs[2] = {x, 1.0 - x};
    const double vc[2] = {c1.Vc, c2.Vc};
    const double k1 = GasEOSTemperaturePolynomial(1, T);
    const double k2 = GasEOSTemperaturePolynomial(2, T);
    const double k3 = GasEOSTemperaturePolynomial(3, T);
    const double B[2] = {c1.B, c2.B};
    const double C[2] = {c1.C, c2.C};
    const double D[2] = {c1.D, c2.D};
    const double E[2] = {c1.E, c2.E};
    const double F[2] = {c1.F, c2.F};
    const double gamma[2] = {c1.gamma, c2.gamma};
    // B = sum x_i x_j ((B_i^1/3 + B_j^1/3)/2)^3 k1_ij V2_ij, C with V3^2,
    // D with V5^4, E with V6^5, F with V2^2, gamma with V3^2
    mixture.B = MixTuples(2, B, xs, vc, 1, k1);
    mixture.C = MixTuples(3, C, xs, vc, 2, k2);
    mixture.D = MixTuples(5, D, xs, vc, 4, 1.0);
    mixture.E = MixTuples(6, E, xs, vc, 5, 1.0);
    mixture.F = MixTuples(2, F, xs, vc, 2, 1.0);
    mixture.gamma = MixTuples(3, gamma, xs, vc, 2, k3);
    // beta, Vc, Tc, Pc and M: mole-fraction means
    mixture.beta = x * c1.beta + (1.0 - x) * c2.beta;
    mixture.Vc = x * c1.Vc + (1.0 - x) * c2.Vc;
    mixture.Tc = x * c1.Tc + (1.0 - x) * c2.Tc;
    mixture.Pc = x * c1.Pc + (1.0 - x) * c2.Pc;
    mixture.M = x * c1.M + (1.0 - x) * c2.M;
    mixture.code = -1;
}

double GasEOSSmallestRootVolume(const std::function<double(double)>& residual, double T, double p)
{
    // Coarse scan: the smallest residual, a later value winning a tie.
    double v_low = kScanFirst;
    double r_min = residual(v_low);
    for (int i = 1; i < kScanValues; ++i)
    {
        const double v = kScanFirst + kScanStep * i;
        const double r = residual(v);
        if (r <= r_min)
        {
            r_min = r;
            v_low = v;
        }
    }
    // Upward walk to the top of the rising run.
    const double walk_limit = std::max(1000.0, IdealVolume(T, p));
    double v_high = v_low;
    double r_previous = r_min;
    for (double v = v_low + kScanStep; v <= walk_limit; v += kScanStep)
    {
        const double r = residual(v);
        if (!(r > r_previous)) break;
        v_high = v;
        r_previous = r;
    }
    // Widen the upper end until the residual changes sign.
    const double r_low = residual(v_low);
    const double widening_limit = 100.0 * walk_limit;
    double r_high = residual(v_high);
    while (r_low * r_high > 0.0)
    {
        if (v_high > widening_limit)
        {
            std::printf(" max it reached \n");
            return -1.0;
        }
        v_high += 1.0;
        r_high = residual(v_high);
    }
    return BisectRoot(residual, v_low, v_high);
}

double GasEOSLargestRootVolume(const std::function<double(double)>& residual, double T, double p)
{
    double v = 2.0 * IdealVolume(T, p);
    double r = residual(v);
    while (v > kScanFirst)
    {
        const double v_next = 0.98 * v;
        const double r_next = residual(v_next);
        if (r * r_next <= 0.0) return BisectRoot(residual, v_next, v);
        v = v_next;
        r = r_next;
    }
    return -1.0;
}

double GasEOSDensity(double T, double p, double x, int code1, int code2)
{
    const double p_bar = p / 1e5;
    GasEOSRecord c1, c2, mixture;
    GasEOSParameters(c1, code1, T);
    GasEOSParameters(c2, code2, T);
    GasEOSMixtureParameters(c1, c2, T, x, mixture);
    const auto residual = [&](double V) { return GasEOSResidual(T, p_bar, V, mixture); };
    double v = GasEOSSmallestRootVolume(residual, T, p_bar);
    if (v < 0.0) return -1.0;
    // Below the critical temperature the scan finds the liquid root also
    // where the gas is the stable phase: take the root of lower g/RT.
    if (T < mixture.Tc)
    {
        const double v_large = GasEOSLargestRootVolume(residual, T, p_bar);
        if (v_large > 0.0 && std::fabs(v_large - v) > kDistinctRoots * v &&
            GasEOSResidualGibbs(T, p_bar, v_large, mixture) <
                GasEOSResidualGibbs(T, p_bar, v, mixture))
            v = v_large;
    }
    // rho = 1000 M/V, kg/m^3
    return 1000.0 * mixture.M / v;
}
