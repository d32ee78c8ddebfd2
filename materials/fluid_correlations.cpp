// Viscosity, heat capacity and vapour correlations of water and gas that
// depend on no fluid data.
#include <cmath>

#include "materials/fluid_properties.h"
#include "materials/water_if97.h"

double LiquidViscosityTemperature(double T)
{
    // mu = 0.001 exp(4209 / T - 24.71 + 0.04527 T - 3.376e-5 T^2)
    return 0.001 * std::exp(4209.0 / T - 24.71 + 0.04527 * T - 3.376e-5 * T * T);
}

double GasViscosityPressureTemperature(double p, double T)
{
    // Molar mass 28.96, sigma^2 = 13.69 A^2, critical temperature 126.2 K;
    // the reduced pressure takes 339000 Pa.
    const double Tr = T / 126.2;
    const double pr = p / 339000.0;
    const double A = (0.0019824 / Tr) * std::exp(5.2683 * std::pow(Tr, -0.5767));
    const double B = A * (1.6552 * Tr - 1.276);
    const double C = (0.1319 / Tr) * std::exp(3.7035 * std::pow(Tr, -79.8678));
    const double D = (2.9496 / Tr) * std::exp(2.919 * std::pow(Tr, -16.6169));
    // mu0 = 26.69 sqrt(M) sqrt(T) / sigma^2 (micropoise, times 1e-6 * 0.1 to Pa s)
    const double mu0 = 26.69 * std::sqrt(28.96) * std::sqrt(T) / 13.69 * 1.0e-6 * 0.1;
    // mu = mu0 (1 + A pr^1.5 / (B pr + 1 / (1 + C pr^D)))
    return mu0 * (1.0 + A * std::pow(pr, 1.5) / (B * pr + 1.0 / (1.0 + C * std::pow(pr, D))));
}

double BrineViscosityOfSalinity(double salinity, double p, double T, bool raise_negative_fahrenheit)
{
    const double m = salinity / 1000.0;
    const double theta = T - 273.15;  // degrees Celsius
    double TF = 1.8 * theta + 32.0;
    if (raise_negative_fahrenheit && TF < 0.0) TF = 0.0;
    const double pbar = p / 1.0e5;
    // The saturation-pressure correlation takes the temperature in Celsius.
    const double d = 0.65 - 0.01 * theta;
    const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d, d7 = d6 * d;
    const double s = (-7.419242 - 0.29721 * d - 0.1155286 * d2 - 0.008685635 * d3 +
                      0.001094098 * d4 + 0.00439993 * d5 + 0.002520658 * d6 - 0.0005218684 * d7) *
                     (374.136 - theta) / T;
    // f = 1 + 1.0467e-6 (T - 305) (pbar - 22088 exp(s) / 1e8)
    const double f = 1.0 + 1.0467e-6 * (T - 305.0) * (pbar - 22088.0 * std::exp(s) / 1.0e8);
    // mu_w = 2.4318e-5 10^(247.8 / (T - 140)) f
    const double mu_w = 2.4318e-5 * std::pow(10.0, 247.8 / (T - 140.0)) * f;
    // g = 1 - 0.00187 m^0.5 + 0.000218 m^2.5 + (TF^0.5 - 0.0135 TF)(0.00276 m - 0.000344 m^1.5)
    const double g = 1.0 - 0.00187 * std::sqrt(m) + 0.000218 * std::pow(m, 2.5) +
                     (std::sqrt(TF) - 0.0135 * TF) * (0.00276 * m - 0.000344 * std::pow(m, 1.5));
    return mu_w * g;
}

double LiquidHeatCapacityIF97(double p, double T, double)
{
    Region1Gibbs g = WaterRegion1(p, T);
    // cp = -R tau^2 gamma_tautau
    return -kWaterGasConstantIF97 * g.tau * g.tau * g.gamma_tautau;
}

double SaturatedVapourDensity(double T)
{
    // 0.001 exp(19.81 - 4975.9 / T)
    return 0.001 * std::exp(19.81 - 4975.9 / T);
}

double SaturatedVapourDensityDerivative(double T)
{
    // d/dT: 4.9759 exp(19.81 - 4975.9 / T) / T^2
    return 4.9759 * std::exp(19.81 - 4975.9 / T) / (T * T);
}
