#include "materials/co2_brine_properties.h"

#include <cmath>

#include "materials/co2_water_gas_eos.h"

namespace
{
// The coefficients c1..c11 of the parameter function: mu/RT, lambda of
// CO2-Na+, zeta of CO2-Na+-Cl- (Duan and Sun 2003, table 2).
constexpr double kDuanSun[3][11] = {
    {28.9447706, -0.0354581768, -4770.67077, 1.02782768e-5, 33.8126098, 9.04037140e-3,
     -1.14934031e-3, -0.307405726, -0.0907301486, 9.32713393e-4, 0.0},
    {-0.411370585, 6.07632013e-4, 97.5347708, 0.0, 0.0, 0.0, 0.0, -0.0237622469, 0.0170656236, 0.0,
     1.41335834e-5},
    {3.36389723e-4, -1.98298980e-5, 0.0, 0.0, 0.0, 0.0, 0.0, 2.12220830e-3, -5.24873303e-3, 0.0,
     0.0},
};
}  // namespace

double WaterVapourPressure(double T)
{
    constexpr double Tc = 647.29, Pc = 220.85;
    const double t = (T - Tc) / Tc;
    // (Pc T/Tc)(1 + c1 (-t)^1.9 + c2 t + c3 t^2 + c4 t^3 + c5 t^4)
    return Pc * T / Tc *
           (1.0 - 38.640844 * std::pow(-t, 1.9) + 5.8948420 * t + 59.876516 * t * t +
            26.654627 * t * t * t + 10.637097 * t * t * t * t);
}

double DuanSunParameter(int which, double T, double p)
{
    const double* c = kDuanSun[which];
    const double d = 630.0 - T;
    return c[0] + c[1] * T + c[2] / T + c[3] * T * T + c[4] / d + c[5] * p +
           c[6] * p * std::log(T) + c[7] * p / T + c[8] * p / d + c[9] * p * p / (d * d) +
           c[10] * T * std::log(p);
}

double CO2LogFugacityCoefficient(double T, double p)
{
    const double rho = GasEOSDensity(T, p * 1e5, 1.0, kGasCO2, kGasH2O);
    if (!(rho > 0.0))
        return 0.0;
    GasEOSRecord co2, water, pure;
    GasEOSParameters(co2, kGasCO2, T);
    GasEOSParameters(water, kGasH2O, T);
    GasEOSMixtureParameters(co2, water, T, 1.0, pure);
    // V = 1000 M / rho, cm^3/mol
    return GasEOSResidualGibbs(T, p, 1000.0 * pure.M / rho, pure);
}

double CO2Solubility(double T, double p, double b)
{
    // ln m = ln(y phi p) - mu/RT - 2 lambda b - zeta b^2
    const double y = 1.0 - WaterVapourPressure(T) / p;
    return std::exp(std::log(y * p) + CO2LogFugacityCoefficient(T, p) -
                    DuanSunParameter(0, T, p) - 2.0 * DuanSunParameter(1, T, p) * b -
                    DuanSunParameter(2, T, p) * b * b);
}

double BrineDensity(double T, double p, double S)
{
    // In degrees Celsius, MPa and g/cm^3.
    const double t = T - 273.15;
    const double P = 0.1 * p;
    const double water =
        1.0 + 1e-6 * (-80.0 * t - 3.3 * t * t + 0.00175 * t * t * t + 489.0 * P - 2.0 * t * P +
                      0.016 * t * t * P - 1.3e-5 * t * t * t * P - 0.333 * P * P -
                      0.002 * t * P * P);
    const double brine =
        water + S * (0.668 + 0.44 * S +
                     1e-6 * (300.0 * P - 2400.0 * P * S +
                             t * (80.0 + 3.0 * t - 3300.0 * S - 13.0 * P + 47.0 * P * S)));
    return 1000.0 * brine;
}

double CO2ApparentMolarVolume(double T)
{
    const double t = T - 273.15;
    // 37.51 - 9.585e-2 t + 8.740e-4 t^2 - 5.044e-7 t^3, t in degrees Celsius
    return 37.51 - 9.585e-2 * t + 8.740e-4 * t * t - 5.044e-7 * t * t * t;
}

double CO2BrineDensity(double T, double p, double b, double m)
{
    // Per kilogram of water: the brine's mass and volume, then the gas's.
    const double salt = b * kMolarMassNaCl;
    const double brine = BrineDensity(T, p, salt / (1.0 + salt));
    const double mass = 1.0 + salt + m * kMolarMassCO2;
    const double volume = (1.0 + salt) / brine + m * CO2ApparentMolarVolume(T) * 1e-6;
    return mass / volume;
}
