// The IAPWS-IF97 region 1 Gibbs free energy of liquid water and the
// derivatives of it that the density, heat capacity and conductivity of
// water take.
//
// gamma(pi, tau) = sum n_i (7.1 - pi)^I_i (tau - 1.222)^J_i over the 34 terms
// of the published table, with pi = p / 16.53 MPa and tau = 1386 K / T.
#pragma once

// Specific gas constant of water in the IF97 formulation, J/(kg K).
constexpr double kWaterGasConstantIF97 = 461.526;
// Reducing pressure (Pa) and temperature (K) of region 1.
constexpr double kRegion1Pressure = 16.53e6;
constexpr double kRegion1Temperature = 1386.0;

struct Region1Gibbs
{
    double pi = 0.0;
    double tau = 0.0;
    double gamma_pi = 0.0;      // d gamma / d pi
    double gamma_pipi = 0.0;    // d2 gamma / d pi2
    double gamma_pitau = 0.0;   // d2 gamma / d pi d tau
    double gamma_tautau = 0.0;  // d2 gamma / d tau2
};

// The derivatives at (p, T); no range check is made.
Region1Gibbs WaterRegion1(double p, double T);

// rho = p / (R T pi gamma_pi), kg/m^3.
double WaterRegion1Density(double p, double T);
