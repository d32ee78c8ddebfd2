// The split of carbon dioxide, water and salt between a gas, a liquid
// (brine) and precipitated salt at one node: the flash at a temperature and
// pressure, and the pressure iteration that keeps the volume of gas and
// liquid.
//
// Inside the flash the records are in K, bar, g/cm^3, cm^3, g and mol.
// The liquid is brine saturated with carbon dioxide at the flash pressure
// (the solubility model of co2_brine_properties.h, salt at most 4.5 mol/kg);
// the gas holds carbon dioxide and water vapour in the mole fraction
// y = P_H2O(T)/p; the salt the liquid cannot hold precipitates.
#pragma once

#include <string>

struct PhaseState
{
    std::string name;
    double temperature = 0.0;
    double pressure = 0.0;
    double density = -1.0;    // -1: not computed
    double viscosity = -1.0;  // -1: not computed
    double volume = 0.0;
    double mass = 0.0;
    double co2 = 0.0;    // amounts, mol
    double water = 0.0;
    double salt = 0.0;
};

// The largest salt molality of the liquid (mol/kg).
constexpr double kMaxSaltMolality = 4.5;

// Redistributes the totals of the three records at (T, p): the gas carbon
// dioxide nG is found by bisection on [0, C] (at most 100 steps) where the
// water W equals the water that the dissolved carbon dioxide and the gas
// need, (C - nG)(1 - x)/x + nG y/(1 - y), x = m/(m + 55.51) the carbon
// dioxide mole fraction of the saturated liquid. All dissolves (no gas), all
// evaporates (no liquid, all salt solid) or both phases take their share;
// masses, densities and volumes follow. Only variant 1 exists.
void CO2PhaseFlash(double T, double p, PhaseState& gas, PhaseState& liquid, PhaseState& solid,
                   int variant);

// Repeats the flash at the gas record's temperature with the pressure
// adjusted by bisection (bracket [p0, 5 p0] or [0.2 p0, p0], never below
// 1.001 P_H2O(T); at most 100 halvings) until gas and liquid fill the
// volume they had before within 1e-4 cm^3.
void CO2PhaseFlashIterate(PhaseState& gas, PhaseState& liquid, PhaseState& solid, int variant);
