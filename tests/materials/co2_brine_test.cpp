// The thermodynamic models of carbon dioxide in brine (vapour pressure of
// water, solubility, brine density and its increase by carbon dioxide) and
// the flash between gas, liquid and precipitated salt on hand-made phase
// records.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/co2_brine_properties.h"
#include "materials/co2_phase_flash.h"
#include "materials/co2_water_gas_eos.h"
#include "materials/water_if97.h"
#include "test_support.h"

namespace
{
// The vapour-pressure equation against the saturation pressures of the
// IAPWS formulation (25, 100 and 200 degrees Celsius: 3.1699 kPa,
// 101.418 kPa, 1.5549 MPa); the fit of the solubility model is good to 1 %.
TEST(CO2Brine, WaterVapourPressure)
{
    const struct
    {
        double T, p;
    } saturation[] = {{298.15, 0.031699}, {373.15, 1.01418}, {473.15, 15.549}};
    for (const auto& s : saturation)
        EXPECT_NEAR(WaterVapourPressure(s.T), s.p, 0.01 * s.p) << s.T;
}

// At low pressure the solubility is Henry's law: Weiss (1974, Marine
// Chemistry 2) gives K0 = 3.397e-2 mol/(kg atm) at 25 degrees Celsius, so
// m = K0 f with the fugacity f = y phi p of the carbon dioxide in the gas
// at 1 atm. The model of Duan and Sun holds it within 1 %.
TEST(CO2Brine, SolubilityFollowsHenrysLawAtOneAtmosphere)
{
    const double T = 298.15, p = 1.01325;
    const double y = 1.0 - WaterVapourPressure(T) / p;
    const double f = y * std::exp(CO2LogFugacityCoefficient(T, p)) * p;  // bar
    const double weiss = 3.397e-2 * f / 1.01325;
    EXPECT_NEAR(CO2Solubility(T, p, 0.0), weiss, 0.01 * weiss);
    // The gas is nearly ideal there: |ln phi| is small and negative.
    EXPECT_LT(CO2LogFugacityCoefficient(T, p), 0.0);
    EXPECT_GT(CO2LogFugacityCoefficient(T, p), -0.01);
}

// Over the range of the model (273.15 to 533.15 K, from 1 bar or just above
// the vapour pressure of water to 2000 bar) the solubility rises with
// pressure;
// it falls with salt up to 1500 bar (beyond, the model lets strong brines
// take up more carbon dioxide again).
TEST(CO2Brine, SolubilityRisesWithPressureAndFallsWithSalt)
{
    int states = 0;
    for (double T = 273.15; T <= 533.15 + 1e-9; T += 20.0)
    {
        double previous = 0.0;
        for (double p = std::max(1.0, 1.001 * WaterVapourPressure(T)); p <= 2000.0; p *= 1.25)
        {
            const double m = CO2Solubility(T, p, 0.0);
            ASSERT_TRUE(std::isfinite(m)) << T << " K, " << p << " bar";
            EXPECT_GT(m, previous) << T << " K, " << p << " bar";
            previous = m;
            if (p > 1500.0)
                continue;
            double fresher = m;
            for (double b : {0.5, 1.0, 2.0, 3.0, 4.5})
            {
                const double salty = CO2Solubility(T, p, b);
                EXPECT_LT(salty, fresher) << T << " K, " << p << " bar, " << b << " mol/kg";
                fresher = salty;
            }
            ++states;
        }
    }
    EXPECT_GT(states, 200);
}

// Brine of 1 to 26 % salt at 20 degrees Celsius and 1 atm against the
// densities of the CRC Handbook of Chemistry and Physics (concentrative
// properties of aqueous solutions, NaCl), within 0.5 %.
TEST(CO2Brine, BrineDensityOfSaltWater)
{
    const struct
    {
        double percent, density;  // g/cm^3
    } crc[] = {{1, 1.0053},  {2, 1.0125},  {4, 1.0268},  {6, 1.0413},  {8, 1.0559},
               {10, 1.0707}, {12, 1.0857}, {14, 1.1009}, {16, 1.1162}, {18, 1.1319},
               {20, 1.1478}, {24, 1.1804}, {26, 1.1972}};
    for (const auto& c : crc)
        EXPECT_NEAR(BrineDensity(293.15, 1.01325, 0.01 * c.percent), 1000.0 * c.density,
                    5.0 * c.density)
            << c.percent << " %";
}

// Without salt the brine is water: within 1 % of the IAPWS-IF97 density of
// liquid water from 273.15 to 533.15 K and up to 1000 bar (pressures at
// least twice the vapour pressure, where the water is liquid).
TEST(CO2Brine, BrineDensityWithoutSaltIsWater)
{
    for (double T = 273.15; T <= 533.15 + 1e-9; T += 10.0)
        for (double p = std::max(1.0, 2.0 * WaterVapourPressure(T)); p <= 1000.0; p *= 1.5)
        {
            const double water = WaterRegion1Density(p * 1e5, T);
            EXPECT_NEAR(BrineDensity(T, p, 0.0), water, 0.01 * water) << T << " K, " << p << " bar";
            EXPECT_DOUBLE_EQ(CO2BrineDensity(T, p, 0.0, 0.0), BrineDensity(T, p, 0.0));
        }
}

// Salt and dissolved carbon dioxide raise the density (carbon dioxide up to
// 150 degrees Celsius; above 200 its apparent molar volume outgrows the
// volume of its mass in water); the gas adds 44.009 g and V_phi cm^3 per
// mole to a kilogram of water.
TEST(CO2Brine, CarbonDioxideAndSaltRaiseTheDensity)
{
    for (double T : {278.15, 323.15, 373.15, 423.15})
        for (double p : {100.0, 500.0, 1000.0})
        {
            const double water = CO2BrineDensity(T, p, 0.0, 0.0);
            EXPECT_GT(CO2BrineDensity(T, p, 1.0, 0.0), water) << T << " " << p;
            EXPECT_GT(CO2BrineDensity(T, p, 0.0, 1.0), water) << T << " " << p;
            EXPECT_GT(CO2BrineDensity(T, p, 2.0, 1.0), CO2BrineDensity(T, p, 1.0, 1.0));
            const double rho = (1.0 + 0.044009) / (1.0 / water + CO2ApparentMolarVolume(T) * 1e-6);
            EXPECT_NEAR(CO2BrineDensity(T, p, 0.0, 1.0), rho, 1e-9 * rho);
        }
}

// --- The flash on hand-made records ---------------------------------------

double Sum(const PhaseState& a, const PhaseState& b, const PhaseState& c, double PhaseState::*field)
{
    return a.*field + b.*field + c.*field;
}

struct Node
{
    PhaseState gas, liquid, solid;
    Node(double T, double p, double gas_co2, double vapour, double liquid_co2, double water,
         double salt, double volume)
    {
        for (PhaseState* s : {&gas, &liquid, &solid})
        {
            s->temperature = T;
            s->pressure = p;
        }
        gas.co2 = gas_co2;
        gas.water = vapour;
        liquid.co2 = liquid_co2;
        liquid.water = water;
        liquid.salt = salt;
        gas.volume = 0.5 * volume;
        liquid.volume = 0.5 * volume;
    }
    void ExpectTotals(double C, double W, double N) const
    {
        EXPECT_NEAR(Sum(gas, liquid, solid, &PhaseState::co2), C, 1e-12 * C);
        EXPECT_NEAR(Sum(gas, liquid, solid, &PhaseState::water), W, 1e-12 * W);
        EXPECT_NEAR(Sum(gas, liquid, solid, &PhaseState::salt), N, 1e-12 * std::max(N, 1e-300));
    }
};

// A split into both phases keeps the totals of the three species; the
// liquid is saturated, the gas holds the water fraction P_H2O/p, and each
// phase's volume is its mass over its density.
TEST(CO2PhaseFlash, SplitKeepsTheTotals)
{
    const double T = 323.15, p = 100.0;
    // 1 cm^3 of pore space: 0.5 g of water (27.8 mmol), 10 mmol of carbon
    // dioxide, 1 mmol of salt.
    Node n(T, p, 0.008, 0.0002, 0.002, 0.0277, 0.001, 1.0);
    CO2PhaseFlash(T, p, n.gas, n.liquid, n.solid, 1);
    n.ExpectTotals(0.010, 0.0279, 0.001);
    ASSERT_GT(n.gas.co2, 0.0);
    ASSERT_GT(n.liquid.water, 0.0);
    const double mw = n.liquid.water * 0.0180148;  // kg
    const double m = CO2Solubility(T, p, n.liquid.salt / mw);
    EXPECT_NEAR(n.liquid.co2 / mw, m, 1e-4 * m);
    const double y = WaterVapourPressure(T) / p;
    EXPECT_NEAR(n.gas.water / (n.gas.water + n.gas.co2), y, 1e-12);
    EXPECT_NEAR(n.gas.volume, n.gas.mass / n.gas.density, 1e-12 * n.gas.volume);
    EXPECT_NEAR(n.liquid.density,
                CO2BrineDensity(T, p, n.liquid.salt / mw, n.liquid.co2 / mw) / 1000.0, 1e-12);
    EXPECT_NEAR(n.gas.density, GasEOSDensity(T, p * 1e5, 1.0 - y, kGasCO2, kGasH2O) / 1000.0, 1e-12);
    EXPECT_EQ(n.gas.pressure, p);
    EXPECT_EQ(n.solid.salt, 0.0);
}

// The pressure iteration gives gas and liquid the volume they had before,
// within 1e-4 cm^3, and keeps the totals: records that a flash at p* split
// into the volume V*, started again at p0 with V*, come back to p*.
TEST(CO2PhaseFlash, IterationKeepsTheVolume)
{
    const struct
    {
        double T, p0, p_star;
    } cases[] = {{323.15, 100.0, 170.0}, {373.15, 200.0, 140.0}, {300.0, 50.0, 80.0},
                 {500.0, 300.0, 260.0}};
    for (const auto& c : cases)
    {
        Node n(c.T, c.p_star, 0.008, 0.0002, 0.002, 0.0277, 0.001, 0.0);
        CO2PhaseFlash(c.T, c.p_star, n.gas, n.liquid, n.solid, 1);
        const double V = n.gas.volume + n.liquid.volume;
        for (PhaseState* s : {&n.gas, &n.liquid, &n.solid})
            s->pressure = c.p0;
        CO2PhaseFlashIterate(n.gas, n.liquid, n.solid, 1);
        EXPECT_NEAR(n.gas.volume + n.liquid.volume, V, 1e-4) << c.T << " K";
        EXPECT_NEAR(n.gas.pressure, c.p_star, 1e-3 * c.p_star) << c.T << " K";
        n.ExpectTotals(0.010, 0.0279, 0.001);
    }
}

// The outcomes at their limits: no carbon dioxide leaves everything in the
// liquid, salt beyond 4.5 mol/kg precipitates, and a liquid that vanishes
// leaves all its water to the gas and all its salt to the solid.
TEST(CO2PhaseFlash, Outcomes)
{
    const double T = 350.0, p = 150.0;
    {
        Node n(T, p, 0.0, 0.001, 0.0, 0.05, 0.002, 1.0);
        CO2PhaseFlash(T, p, n.gas, n.liquid, n.solid, 1);
        EXPECT_EQ(n.gas.volume, 0.0);
        EXPECT_EQ(n.gas.density, -1.0);
        EXPECT_EQ(n.gas.co2 + n.gas.water, 0.0);
        EXPECT_DOUBLE_EQ(n.liquid.water, 0.051);
        n.ExpectTotals(0.0, 0.051, 0.002);
    }
    {
        // 0.2 mol of salt in 0.9 g of water: 222 mol/kg.
        Node n(T, p, 0.0, 0.0, 0.0, 0.05, 0.2, 1.0);
        CO2PhaseFlash(T, p, n.gas, n.liquid, n.solid, 1);
        const double mw = n.liquid.water * 0.0180148;
        EXPECT_NEAR(n.liquid.salt / mw, kMaxSaltMolality, 1e-12);
        EXPECT_GT(n.solid.salt, 0.0);
        n.ExpectTotals(0.0, 0.05, 0.2);
    }
    {
        // A trace of water in much carbon dioxide: the gas takes it all.
        Node n(T, p, 0.02, 0.0, 0.0, 1e-5, 1e-6, 1.0);
        CO2PhaseFlash(T, p, n.gas, n.liquid, n.solid, 1);
        EXPECT_EQ(n.liquid.volume, 0.0);
        EXPECT_EQ(n.liquid.co2 + n.liquid.water + n.liquid.salt, 0.0);
        EXPECT_EQ(n.solid.salt, 1e-6);
        n.ExpectTotals(0.02, 1e-5, 1e-6);
        EXPECT_NEAR(n.gas.volume, n.gas.mass / n.gas.density, 1e-12);
    }
}
}  // namespace
