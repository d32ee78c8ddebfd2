// Viscosity and heat-conductivity correlations of carbon dioxide, water,
// methane and nitrogen (rho in kg/m^3, T in K), and their selection by the
// equation-of-state fluid number.
#include <algorithm>
#include <cmath>

#include "materials/real_gas_eos.h"

namespace
{
// sum c_i x^i
template <std::size_t N>
double Polynomial(const double (&c)[N], double x)
{
    double sum = 0.0;
    for (std::size_t i = N; i-- > 0;) sum = sum * x + c[i];
    return sum;
}

// Methane: the dilute-gas viscosity, micro Pa s:
// eta0 = 10.5 sqrt(T*) sum C_i T*^(i/3 - 1), T* = T / 174.
double MethaneDiluteViscosity(double T)
{
    constexpr double C[9] = {-3.0328138281, 16.918880086, -37.189364917,
                             41.288861858,  -24.61592114, 8.9488430959,
                             -1.8739240542, 0.2096610139, -0.0096570437074};
    const double Ts = T / 174.0;
    double sum = 0.0;
    for (int i = 0; i < 9; ++i) sum += C[i] * std::pow(Ts, i / 3.0 - 1.0);
    return 10.5 * std::sqrt(Ts) * sum;
}

// Nitrogen: the dilute-gas viscosity, Pa s:
// eta0 = 0.3125 sqrt(2.0442e-49 T) / (sigma^2 Omega), with the collision
// integral Omega = exp(sum b_i (ln T*)^i), T* = T k / 1.3808483e-21.
double NitrogenDiluteViscosity(double T)
{
    constexpr double k = 1.38062e-23;
    constexpr double b[5] = {0.46649, -0.57015, 0.19164, -0.03708, 0.00241};
    constexpr double sigma = 3.6502496e-10;  // m
    const double Ts = T * k / 1.3808483e-21;
    const double Omega = std::exp(Polynomial(b, std::log(Ts)));
    return 0.3125 * std::sqrt(2.0442e-49 * T) / (sigma * sigma * Omega);
}
}  // namespace

double ViscosityCO2(double rho, double T)
{
    // Dilute gas: ln G = sum a_i (ln T*)^i, eta0 = 1.00697 sqrt(T) / G, micro Pa s.
    constexpr double a[5] = {0.235156, -0.491266, 0.05211155, 0.05347906, -0.01537102};
    const double Ts = T / 251.196;
    const double G = std::exp(Polynomial(a, std::log(Ts)));
    const double eta0 = 1.00697 * std::sqrt(T) / G;
    // Excess: d10 rho + d20 rho^2 + d63 rho^6 / T*^3 + d80 rho^8 + d81 rho^8 / T*
    const double rho2 = rho * rho;
    const double rho6 = rho2 * rho2 * rho2;
    const double rho8 = rho6 * rho2;
    const double excess = 0.004071119 * rho + 7.198037e-5 * rho2 +
                          2.411697e-17 * rho6 / (Ts * Ts * Ts) + 2.971072e-23 * rho8 -
                          1.627888e-23 * rho8 / Ts;
    return (eta0 + excess) * 1.0e-6;
}

double HeatConductivityCO2(double rho, double T)
{
    // G = sum b_i / T*^i
    constexpr double b[8] = {0.4226159, 0.6280115, -0.5387661, 0.6735941,
                             0.0,       0.0,       -0.4362677, 0.2255338};
    const double Ts = T / 251.196;
    const double G = Polynomial(b, 1.0 / Ts);
    // c = sum c_n (T / 100)^(2 - n), n = 1..5
    constexpr double cn[5] = {0.02387869, 4.350794, -10.33404, 7.98159, -1.940558};
    double c = 0.0;
    for (int n = 1; n <= 5; ++n) c += cn[n - 1] * std::pow(T / 100.0, 2 - n);
    // r = sqrt((2/5) (1 + exp(-183.5 / T) c)): the internal heat capacity of
    // the dilute gas over k.
    const double r = std::sqrt(0.4 * (1.0 + std::exp(-183.5 / T) * c));
    const double lambda0 = 0.475598 * std::sqrt(T) * (1.0 + r * r) / G;
    // Excess: sum d_n rho^n, n = 1..4
    constexpr double d[5] = {0.0, 0.02447164, 8.705605e-5, -6.54795e-8, 6.594919e-11};
    return (lambda0 + Polynomial(d, rho)) / 1000.0;
}

double ViscosityWater(double rho, double T)
{
    const double Tb = T / 647.096;
    const double rb = rho / 322.0;
    // mu0 = 100 sqrt(Tbar) / sum H_k / Tbar^k
    constexpr double H0[4] = {1.67752, 2.20462, 0.6366564, -0.241605};
    const double mu0 = 100.0 * std::sqrt(Tb) / Polynomial(H0, 1.0 / Tb);
    // mu1 = exp(rhobar sum_i sum_j H_ij (1/Tbar - 1)^i (rhobar - 1)^j)
    constexpr double H[6][7] = {{0.520094, 0.222531, -0.281378, 0.161913, -0.0325372, 0.0, 0.0},
                                {0.0850895, 0.999115, -0.906851, 0.257399, 0.0, 0.0, 0.0},
                                {-1.08374, 1.88797, -0.772479, 0.0, 0.0, 0.0, 0.0},
                                {-0.289555, 1.26613, -0.489837, 0.0, 0.0698452, 0.0, -0.00435673},
                                {0.0, 0.0, -0.25704, 0.0, 0.0, 0.00872102, 0.0},
                                {0.0, 0.120573, 0.0, 0.0, 0.0, 0.0, -0.000593264}};
    const double x = 1.0 / Tb - 1.0;
    const double y = rb - 1.0;
    double sum = 0.0;
    double xi = 1.0;
    for (int i = 0; i < 6; ++i, xi *= x) sum += xi * Polynomial(H[i], y);
    const double mu1 = std::exp(rb * sum);
    return mu0 * mu1 * 1.0e-6;
}

double HeatConductivityWater(double rho, double T)
{
    const double Tb = T / 647.26;
    const double rb = rho / 317.7;
    // lambda0 = sqrt(Tbar) (0.0102811 + 0.0299621 Tbar + 0.0156146 Tbar^2 - 0.00422464 Tbar^3)
    const double lambda0 =
        std::sqrt(Tb) * (0.0102811 + Tb * (0.0299621 + Tb * (0.0156146 - 0.00422464 * Tb)));
    // lambda1 = -0.39707 + 0.400302 rhobar + 1.06 exp(-0.171587 (rhobar + 2.39219)^2)
    const double lambda1 =
        -0.39707 + 0.400302 * rb + 1.06 * std::exp(-0.171587 * std::pow(rb + 2.39219, 2));
    const double dT = std::fabs(Tb - 1.0) + 0.00308976;
    const double Q = 2.0 + 0.0822994 / std::pow(dT, 0.6);
    const double S = Tb >= 1.0 ? 1.0 / dT : 10.0932 / std::pow(dT, 0.6);
    // lambda2 = (0.0701309 / Tbar^10 + 0.011852) rhobar^1.8 exp(0.642857 (1 - rhobar^2.8))
    //         + 0.00169937 S rhobar^Q exp((Q / (1 + Q)) (1 - rhobar^(1 + Q)))
    //         - 1.02 exp(-4.11717 Tbar^1.5 - 6.17937 / rhobar^5)
    const double lambda2 =
        (0.0701309 / std::pow(Tb, 10) + 0.011852) * std::pow(rb, 1.8) *
            std::exp(0.642857 * (1.0 - std::pow(rb, 2.8))) +
        0.00169937 * S * std::pow(rb, Q) *
            std::exp((Q / (1.0 + Q)) * (1.0 - std::pow(rb, 1.0 + Q))) -
        1.02 * std::exp(-4.11717 * std::pow(Tb, 1.5) - 6.17937 / std::pow(rb, 5));
    return lambda0 + lambda1 + lambda2;
}

double ViscosityMethane(double rho, double T)
{
    struct Term
    {
        double g, r, s;
    };
    constexpr Term terms[11] = {{0.41250137, 1, 0},  {-0.14390912, 1, 1},   {0.10366993, 2, 0},
                                {0.40287464, 2, 1},  {-0.24903524, 2, 1.5}, {-0.12953131, 3, 0},
                                {0.06575776, 3, 2},  {0.02566628, 4, 0},    {-0.03716526, 4, 1},
                                {-0.38798341, 1, 0}, {0.03533815, 1, 1}};
    const double delta = (rho / 16.043) / 10.139;
    const double tau = 190.551 / T;
    auto term = [&](const Term& t) { return t.g * std::pow(delta, t.r) * std::pow(tau, t.s); };
    double numerator = 0.0;
    for (int j = 0; j < 9; ++j) numerator += term(terms[j]);
    const double denominator = 1.0 + term(terms[9]) + term(terms[10]);
    // eta = (eta0 + 12.149 sum_1..9 / (1 + sum_10..11)) 1e-6
    return (MethaneDiluteViscosity(T) + 12.149 * numerator / denominator) * 1.0e-6;
}

double ViscosityNitrogen(double rho, double T)
{
    const double delta = rho / 314.0;
    // eta0 + 1.4058e-5 (-1.4470051 delta - 0.027766561 delta^2 - 0.21662362 delta^3
    //                   - 20.09997 / (delta - 3.4376416) - 5.8470231451702235)
    return NitrogenDiluteViscosity(T) +
           1.4058e-5 * (-1.4470051 * delta - 0.027766561 * delta * delta -
                        0.21662362 * delta * delta * delta - 20.09997 / (delta - 3.4376416) -
                        5.8470231451702235);
}

double HeatConductivityNitrogen(double rho, double T)
{
    constexpr double k = 1.38062e-23;
    constexpr double NA = 6.02213e26;
    const double delta = rho / 314.0;
    const double u = 3353.4061 / T;
    // c0 = sum p_i T^(i - 3)
    constexpr double p[7] = {-837.079888737,    37.914711487,     -0.601737844275,   3.50418363823,
                             -8.74955653028e-6, 1.48968607239e-8, -2.56370354277e-12};
    double c0 = 0.0;
    for (int i = 0; i < 7; ++i) c0 += p[i] * std::pow(T, i - 3);
    // Internal heat capacity per molecule:
    // cint = (1.00773735767 u^2 e^u / (e^u - 1)^2 - 1 + c0) 8.31434 1000 / NA
    const double eu = std::exp(u);
    const double cint =
        (1.00773735767 * u * u * eu / ((eu - 1.0) * (eu - 1.0)) - 1.0 + c0) * 8.31434 * 1000.0 / NA;
    const double eta0 = NitrogenDiluteViscosity(T);
    // lambda0 = eta0 1e6 k NA / 28013 (1.0205422 (cint / k + 0.95185202) + 1.37036995)
    const double lambda0 =
        eta0 * 1.0e6 * k * NA / 28013.0 * (1.0205422 * (cint / k + 0.95185202) + 1.37036995);
    // lambda = (lambda0 + 4.173 (3.3373542 d + 0.37098251 d^2 + 0.89913456 d^3 + 0.16972505 d^4)) /
    // 1000
    constexpr double excess[5] = {0.0, 3.3373542, 0.37098251, 0.89913456, 0.16972505};
    return (lambda0 + 4.173 * Polynomial(excess, delta)) / 1000.0;
}

double HeatConductivityMethane(double rho, double T)
{
    const double tau = 190.551 / T;
    const double theta = std::max((190.551 - T) / 190.551, 0.0);
    const double Ts = T / 174.0;
    const double rho_m = rho / 16.043;  // mol/dm^3
    const double delta = rho_m / 10.139;
    const double eta0 = MethaneDiluteViscosity(T);  // micro Pa s

    // Dilute gas: lambda0 = 0.51826 eta0 (3.75 - F (1.45885 - 0.4377162 / T*)), with
    // F from the ideal-gas heat capacity.
    const double E = std::exp(-10.543907 * tau);
    const double F = 1.8778865555555555 * std::pow(tau, -2.0 / 3.0) -
                     1.504625911111111 * std::pow(tau, -1.0 / 3.0) - 2.5998324 - 0.7823082 / tau -
                     4.7206715 * std::pow(10.543907 * tau, 2) * E / ((E - 1.0) * (E - 1.0)) + 1.5;
    const double lambda0 = 0.51826 * eta0 * (3.75 - F * (1.45885 - 0.4377162 / Ts));

    // Reduced saturated-vapour density: 11 outside the two-phase region.
    double delta_sigma = 11.0;
    if (T < 190.551 && rho_m < 10.139)
    {
        // p_sigma in MPa
        const double p_sigma =
            4.5992 * std::exp(11.31028 * std::pow(theta, 1.9) + 0.6355175 * theta -
                              6.589879 * theta / (1.0 - theta) - 10.3872 * theta * theta +
                              3.393075 * theta * theta * theta);
        const double Z =
            1.0 -
            (1.0 + (2.281949 * theta * theta - 0.7377483 * std::pow(theta, 0.355) -
                    1.241532 * std::pow(theta, 0.71) - 1.649972 * (theta + std::pow(theta, 4))) /
                       (1.0 + 1.43957 * theta)) *
                std::pow(tau, 8) * 0.999713688178234 * p_sigma / 4.5992;
        delta_sigma = Z * p_sigma / (8.31451 * T) / 10.139;
    }

    // Excess: sum j_i delta^r_i tau^s_i + 1.5554612 delta^2 / delta_sigma
    struct Term
    {
        double j, r, s;
    };
    constexpr Term terms[7] = {{2.414927, 1, 0},    {0.55166331, 3, 0}, {-0.52837734, 4, 0},
                               {0.073809553, 4, 1}, {0.24465507, 5, 0}, {-0.047613626, 5, 1},
                               {1.5554612, 2, 0}};
    double excess = 0.0;
    for (const Term& t : terms) excess += t.j * std::pow(delta, t.r) * std::pow(tau, t.s);
    excess += 1.5554612 * delta * delta / delta_sigma;
    return (6.29638 * excess + lambda0) / 1000.0;
}

double ViscosityByFluidType(double rho, double T, double, int fluid_number)
{
    switch (fluid_number)
    {
        case kFluidCO2:
            return ViscosityCO2(rho, T);
        case kFluidWater:
            return ViscosityWater(rho, T);
        case kFluidMethane:
            return ViscosityMethane(rho, T);
        case kFluidNitrogen:
            return ViscosityNitrogen(rho, T);
        default:
            return 0.001;
    }
}

double HeatConductivityByFluidType(double rho, double T, int fluid_number)
{
    switch (fluid_number)
    {
        case kFluidCO2:
            return HeatConductivityCO2(rho, T);
        case kFluidWater:
            return HeatConductivityWater(rho, T);
        case kFluidMethane:
            return HeatConductivityMethane(rho, T);
        case kFluidNitrogen:
        case 4:
            return HeatConductivityNitrogen(rho, T);
        default:
            return 0.5;
    }
}
