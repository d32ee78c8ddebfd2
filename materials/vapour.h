// Water vapour in the gas phase of a porous medium: the constants and the
// relations that the multiphase and non-isothermal element terms and the
// medium's vapour heat transport share.
#pragma once

#include <cmath>

#include "materials/fluid_properties.h"

// Molar mass of water, kg/kmol, and the universal gas constant, J/(kmol K).
constexpr double kWaterMolarMass = 18.016;
constexpr double kGasConstant = 8314.41;
// The specific gas constant of vapour of the Richards terms, J/(kg K).
constexpr double kVapourGasConstant = 461.5;

// rho_v = rho_vs(T) exp(-p_c M_w / (rho_w R T)), in equilibrium with the
// liquid at the capillary pressure p_c (Kelvin's law)
inline double VapourDensity(double T, double pc, double rho_w)
{
    return SaturatedVapourDensity(T) * std::exp(-pc * kWaterMolarMass / (rho_w * kGasConstant * T));
}

// D_v = 2.16e-5 (T / 273.15)^1.8 (1 - S) n tau, the diffusivity of vapour in
// the gas-filled pore space
inline double VapourDiffusivity(double T, double S, double n, double tau)
{
    return 2.16e-5 * std::pow(T / 273.15, 1.8) * (1.0 - S) * n * tau;
}
