#include "materials/co2_phase_flash.h"

#include <algorithm>
#include <cmath>

#include "control/base/messages.h"
#include "materials/co2_brine_properties.h"
#include "materials/co2_water_gas_eos.h"

namespace
{
// Molar masses in g/mol.
constexpr double kCO2 = 1000.0 * kMolarMassCO2;
constexpr double kH2O = 1000.0 * kMolarMassH2O;
constexpr double kNaCl = 1000.0 * kMolarMassNaCl;
constexpr double kAmountTolerance = 1e-6;  // mol
constexpr double kVolumeTolerance = 1e-4;  // cm^3
constexpr int kMaxSteps = 100;

std::string StateText(double T, double p)
{
    return "at " + DoubleText(T) + " K and " + DoubleText(p) + " bar";
}

// Salt molality of the water mass mw (kg), at most 4.5.
double SaltMolality(double salt, double mw)
{
    return mw > 0.0 ? std::min(salt / mw, kMaxSaltMolality) : kMaxSaltMolality;
}

// The liquid record of the amounts at (T, p): density with the dissolved
// carbon dioxide, mass and volume; the salt beyond its largest molality to
// the solid.
void SetLiquid(PhaseState& liquid, PhaseState& solid, double T, double p, double co2, double water,
               double salt_total)
{
    const double mw = water * kH2O / 1000.0;
    const double b = SaltMolality(salt_total, mw);
    liquid.temperature = T;
    liquid.pressure = p;
    liquid.viscosity = -1.0;
    liquid.co2 = co2;
    liquid.water = water;
    liquid.salt = b * mw;
    solid.salt = salt_total - liquid.salt;
    // g/cm^3
    liquid.density = CO2BrineDensity(T, p, b, mw > 0.0 ? co2 / mw : 0.0) / 1000.0;
    if (!(liquid.density > 0.0))
        ExitWithError("Density calculation of water was not possible: " + StateText(T, p));
    liquid.mass = kNaCl * liquid.salt + kCO2 * co2 + kH2O * water;
    liquid.volume = liquid.mass / liquid.density;
}

void SetGas(PhaseState& gas, double T, double p, double co2, double water, double y)
{
    gas.temperature = T;
    gas.pressure = p;
    gas.viscosity = -1.0;
    gas.co2 = co2;
    gas.water = water;
    gas.salt = 0.0;
    gas.density = GasEOSDensity(T, p * 1e5, 1.0 - y, kGasCO2, kGasH2O) / 1000.0;
    if (!(gas.density > 0.0))
        ExitWithError("Density calculation of gas was not possible: " + StateText(T, p));
    gas.mass = kH2O * water + kCO2 * co2;
    gas.volume = gas.mass / gas.density;
}

void Empty(PhaseState& phase, double T, double p)
{
    phase.temperature = T;
    phase.pressure = p;
    phase.density = phase.viscosity = -1.0;
    phase.volume = phase.mass = 0.0;
    phase.co2 = phase.water = phase.salt = 0.0;
}
}  // namespace

void CO2PhaseFlash(double T, double p, PhaseState& gas, PhaseState& liquid, PhaseState& solid,
                   int /*variant*/)
{
    // The totals of the three records.
    const double C = gas.co2 + liquid.co2 + solid.co2;
    const double W = gas.water + liquid.water + solid.water;
    const double N = gas.salt + liquid.salt + solid.salt;
    // Water mole fraction of the gas.
    const double y = WaterVapourPressure(T) / p;
    // Bisection on the gas carbon dioxide.
    double low = 0.0, high = C;
    double nG = 0.5 * (low + high);
    bool dissolved = C <= 0.0;
    bool evaporated = false;
    for (int step = 0; step < kMaxSteps && !dissolved; ++step)
    {
        nG = 0.5 * (low + high);
        const double a = nG * y / (1.0 - y);  // gas water
        const double mw = (W - a) * kH2O / 1000.0;
        const double m = CO2Solubility(T, p, SaltMolality(N, mw));
        const double x = m / (m + kWaterMolesPerKilogram);
        // Wr = (C - nG)(1 - x)/x + a
        const double Wr = (C - nG) * (1.0 - x) / x + a;
        if (std::fabs(Wr - W) < kAmountTolerance)
            break;
        if (nG < kAmountTolerance)
        {
            dissolved = true;
            break;
        }
        if (C - nG < kAmountTolerance)
        {
            nG = C;
            evaporated = true;
            break;
        }
        if (W >= Wr)
            high = nG;
        else
            low = nG;
    }
    solid.co2 = solid.water = 0.0;
    solid.temperature = T;
    solid.pressure = p;
    if (dissolved || nG <= 0.0)
    {
        // Everything dissolves.
        Empty(gas, T, p);
        SetLiquid(liquid, solid, T, p, C, W, N);
    }
    else if (evaporated)
    {
        // The liquid vanishes: its water goes to the gas, its salt to the
        // solid.
        SetGas(gas, T, p, C, W, y);
        Empty(liquid, T, p);
        solid.salt = N;
    }
    else
    {
        const double a = nG * y / (1.0 - y);
        SetGas(gas, T, p, nG, a, y);
        SetLiquid(liquid, solid, T, p, C - nG, W - a, N);
    }
    solid.mass = kNaCl * solid.salt;
}

void CO2PhaseFlashIterate(PhaseState& gas, PhaseState& liquid, PhaseState& solid, int variant)
{
    const double V0 = gas.volume + liquid.volume;
    const double p0 = gas.pressure;
    const double T = gas.temperature;
    CO2PhaseFlash(T, p0, gas, liquid, solid, variant);
    const double V1 = gas.volume + liquid.volume;
    if (std::fabs(V1 - V0) < kVolumeTolerance)
        return;
    // A larger volume needs a higher pressure, a smaller one a lower.
    const double lowest = 1.001 * WaterVapourPressure(T);
    double low = V1 > V0 ? p0 : std::max(0.2 * p0, lowest);
    double high = V1 > V0 ? 5.0 * p0 : p0;
    for (int step = 0; step < kMaxSteps; ++step)
    {
        const double p = 0.5 * (low + high);
        CO2PhaseFlash(T, p, gas, liquid, solid, variant);
        const double V = gas.volume + liquid.volume;
        if (std::fabs(V0 - V) < kVolumeTolerance)
            return;
        if (V0 > V)
            high = p;
        else
            low = p;
    }
}
