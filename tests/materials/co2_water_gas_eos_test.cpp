// The carbon dioxide-water gas equation: interaction ranges, mixing rules,
// the root search (every density solves the equation, the stable phase is
// taken where two roots exist, the search fails cleanly) and pure carbon
// dioxide against reference densities.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "materials/co2_brine_properties.h"
#include "materials/co2_water_gas_eos.h"

namespace
{
GasEOSRecord Mixture(double T, double x)
{
    GasEOSRecord co2, water, mixture;
    GasEOSParameters(co2, kGasCO2, T);
    GasEOSParameters(water, kGasH2O, T);
    GasEOSMixtureParameters(co2, water, T, x, mixture);
    return mixture;
}

// The residual at the molar volume of a density: V = 1000 M/rho.
double ResidualAtDensity(double T, double p_bar, double x, double rho)
{
    const GasEOSRecord m = Mixture(T, x);
    return GasEOSResidual(T, p_bar, 1000.0 * m.M / rho, m);
}

double Density(double T, double p_bar, double x = 1.0)
{
    return GasEOSDensity(T, p_bar * 1e5, x, kGasCO2, kGasH2O);
}
}  // namespace

TEST(CO2WaterGasEOSTest, InteractionParametersByTemperatureRange)
{
    // Ranges are tested in the order T < 373.15, T > 673.15, T < 495.15:
    // 373.15 lies in the second row, 495.15 and 673.15 in the third.
    const double t2 = 373.15, t3 = 495.15, t4 = 673.15;
    struct Case
    {
        int parameter;
        double T;
        double expected;
    };
    const Case cases[] = {
        {1, 300.0, 0.20611 + 0.0006 * 300.0},
        {3, 373.1, 1.80544 - 0.0032605 * 373.1},
        {1, t2, 1816.78 * std::log(t2) + 256477.783 / t2 - 4.27134485 * t2 - 10084.5042 +
                    0.00166997474 * t2 * t2},
        {2, t2, 9.000263 - 0.00623494 * t2 - 2307.7125 / t2},
        {2, t3, 0.0192515 * t3 - 19.97444 + 5707.4229 / t3},
        {3, t4, 12.1308 - 0.0099489 * t4 - 3042.09583 / t4},
        {3, 673.2, 0.9},
        {4, 300.0, 1.0},
        {0, 600.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GasEOSTemperaturePolynomial(c.parameter, c.T), c.expected)
            << "k" << c.parameter << " at " << c.T << " K";
}

TEST(CO2WaterGasEOSTest, PureComponentIsScaledByItsCriticalVolume)
{
    const double T = 350.0;
    GasEOSRecord co2;
    GasEOSParameters(co2, kGasCO2, T);
    // Vc = 83.14467 Tc/Pc; B = a1 + a2/Tr^2 + a3/Tr^3 at Tr = T/Tc.
    const double tr = T / 304.1282;
    EXPECT_DOUBLE_EQ(co2.Vc, 83.14467 * 304.1282 / 73.773);
    EXPECT_DOUBLE_EQ(co2.B, 0.0899288497 - 0.494783127 / (tr * tr) + 0.0477922245 / (tr * tr * tr));
    EXPECT_DOUBLE_EQ(co2.F, -0.0166727022 / (tr * tr * tr));

    const GasEOSRecord m = Mixture(T, 1.0);
    const double vc = co2.Vc;
    const double rel = 1e-13;  // cube roots cubed again
    EXPECT_NEAR(m.B, co2.B * vc, rel * std::fabs(co2.B * vc));
    EXPECT_NEAR(m.C, co2.C * vc * vc, rel * std::fabs(co2.C * vc * vc));
    EXPECT_NEAR(m.D, co2.D * std::pow(vc, 4), rel * std::fabs(co2.D * std::pow(vc, 4)));
    EXPECT_NEAR(m.E, co2.E * std::pow(vc, 5), rel * std::fabs(co2.E * std::pow(vc, 5)));
    EXPECT_NEAR(m.F, co2.F * vc * vc, rel * std::fabs(co2.F * vc * vc));
    EXPECT_NEAR(m.gamma, co2.gamma * vc * vc, rel * co2.gamma * vc * vc);
    EXPECT_EQ(m.beta, 1.398);
    EXPECT_EQ(m.M, 44.01);
    EXPECT_EQ(m.Vc, vc);
}

TEST(CO2WaterGasEOSTest, EqualFractionsMixInteractionsIntoUnlikeTermsOnly)
{
    const double T = 400.0;
    GasEOSRecord co2, water;
    GasEOSParameters(co2, kGasCO2, T);
    GasEOSParameters(water, kGasH2O, T);
    const GasEOSRecord m = Mixture(T, 0.5);
    // B = (B1 V1 + B2 V2 + 2 ((B1^1/3 + B2^1/3)/2)^3 k1 V12) / 4
    const double v12 = std::pow((std::cbrt(co2.Vc) + std::cbrt(water.Vc)) / 2.0, 3);
    const double b12 = std::pow((std::cbrt(co2.B) + std::cbrt(water.B)) / 2.0, 3);
    const double k1 = GasEOSTemperaturePolynomial(1, T);
    const double b = (co2.B * co2.Vc + water.B * water.Vc + 2.0 * b12 * k1 * v12) / 4.0;
    EXPECT_NEAR(m.B, b, 1e-12 * std::fabs(b));
    EXPECT_DOUBLE_EQ(m.M, (44.01 + 18.01) / 2.0);

    // Naming the components the other way round with the other fraction is
    // the same mixture.
    GasEOSRecord swapped;
    GasEOSMixtureParameters(water, co2, T, 0.3, swapped);
    const GasEOSRecord direct = Mixture(T, 0.7);
    const double fields[][2] = {{direct.B, swapped.B},       {direct.C, swapped.C},
                                {direct.D, swapped.D},       {direct.E, swapped.E},
                                {direct.F, swapped.F},       {direct.beta, swapped.beta},
                                {direct.gamma, swapped.gamma}, {direct.M, swapped.M}};
    for (const auto& f : fields) EXPECT_NEAR(f[0], f[1], 1e-12 * std::fabs(f[0]));
}

TEST(CO2WaterGasEOSTest, PureCarbonDioxideAgreesWithReferenceDensities)
{
    // Reference densities of carbon dioxide (kg/m^3) from the IUPAC tables
    // (Angus, Armstrong and de Reuck, 1976), to which Duan, Møller and Weare
    // (1992) fitted their equation; the modern reference equation of Span
    // and Wagner (1996) gives the same values within 0.1 %. The paper puts
    // the equation's volumes of pure CO2 within about 1 % of these data away
    // from the critical point and within a few per cent close to it; the
    // critical constants used here (Span and Wagner's, not the paper's)
    // move densities by up to 0.15 % more.
    struct Case
    {
        double T;  // K
        double p;  // bar
        double rho;
        double tolerance;  // relative
    };
    const Case cases[] = {
        {273.15, 1.01325, 1.9768, 0.01},  // gas at normal conditions
        {300.0, 1.0, 1.7730, 0.01},
        {298.15, 100.0, 817.6, 0.01},     // liquid
        {313.15, 200.0, 839.8, 0.01},     // dense supercritical
        {323.15, 100.0, 384.3, 0.01},
        {323.15, 200.0, 784.3, 0.01},
        {333.15, 100.0, 290.0, 0.01},
        {313.15, 100.0, 628.6, 0.03},     // close to the critical point
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Density(c.T, c.p), c.rho, c.tolerance * c.rho) << c.T << " K, " << c.p << " bar";
}

TEST(CO2WaterGasEOSTest, BelowCriticalTemperatureTheStableRootIsTaken)
{
    // At 280 K (vapour pressure about 41.6 bar) the equation has a liquid
    // and a gas root at both 10 and 50 bar; the coarse scan finds the
    // liquid one in both. The root of lower g/RT is the gas at 10 bar and
    // the liquid at 50 bar.
    const double T = 280.0;
    const GasEOSRecord m = Mixture(T, 1.0);
    for (double p : {10.0, 50.0})
    {
        const auto r = [&](double V) { return GasEOSResidual(T, p, V, m); };
        const double liquid = GasEOSSmallestRootVolume(r, T, p);
        const double gas = GasEOSLargestRootVolume(r, T, p);
        EXPECT_LT(liquid, 60.0) << p << " bar";
        EXPECT_GT(gas, 2.0 * liquid) << p << " bar";
        const bool gas_stable =
            GasEOSResidualGibbs(T, p, gas, m) < GasEOSResidualGibbs(T, p, liquid, m);
        EXPECT_EQ(gas_stable, p < 41.6) << p << " bar";
        EXPECT_NEAR(Density(T, p), 1000.0 * 44.01 / (gas_stable ? gas : liquid), 1e-9);
    }
    // Gas about 20 kg/m^3 (ideal 18.9 with Z near 0.93), liquid about 890.
    EXPECT_NEAR(Density(T, 10.0), 20.3, 0.3);
    EXPECT_NEAR(Density(T, 50.0), 890.0, 10.0);
}

TEST(CO2WaterGasEOSTest, FlashStatesNeverFailAndSolveTheEquation)
{
    // 273.15-533.15 K by 5 K, 1-2000 bar, at the gas compositions of the
    // flash, x = 1 - P_H2O(T)/p, for pressures above 1.001 P_H2O(T).
    const std::vector<double> pressures = {1,   2,   3,   5,   7,   10,  15,  20,  30,  40,
                                           45,  50,  60,  70,  75,  80,  90,  100, 120, 150,
                                           200, 250, 300, 400, 500, 700, 1000, 1500, 2000};
    int states = 0;
    for (double T = 273.15; T <= 533.15 + 1e-9; T += 5.0)
    {
        std::vector<double> ps = pressures;
        ps.push_back(1.001 * WaterVapourPressure(T));
        for (double p : ps)
        {
            if (p < 1.001 * WaterVapourPressure(T) * (1.0 - 1e-12)) continue;
            const double x = 1.0 - WaterVapourPressure(T) / p;
            const double rho = Density(T, p, x);
            ASSERT_GT(rho, 0.0) << T << " K, " << p << " bar, x " << x;
            ASSERT_LT(std::fabs(ResidualAtDensity(T, p, x, rho)), 1e-5)
                << T << " K, " << p << " bar, x " << x;
            ++states;
        }
    }
    EXPECT_GT(states, 1000);
}

TEST(CO2WaterGasEOSTest, ResidualVanishesAtEveryDensityOfTheRange)
{
    // Pure carbon dioxide, pure water vapour and mixtures over the whole
    // range, including states the flash does not ask for.
    for (double x : {1.0, 0.9, 0.5, 0.1, 0.0})
        for (double T : {273.15, 304.0, 373.15, 495.15, 533.15, 673.15, 800.0})
            for (double p : {0.5, 1.0, 10.0, 73.0, 221.0, 500.0, 2000.0})
            {
                const double rho = Density(T, p, x);
                ASSERT_GT(rho, 0.0) << T << " K, " << p << " bar, x " << x;
                EXPECT_LT(std::fabs(ResidualAtDensity(T, p, x, rho)), 1e-5)
                    << T << " K, " << p << " bar, x " << x;
            }
}

TEST(CO2WaterGasEOSTest, SearchWithoutSignChangeGivesMinusOne)
{
    // A stand-in residual that stays positive: the widening stops beyond
    // 100 max(1000, 83.14467 T/p).
    int calls = 0;
    double largest_volume = 0.0;
    const auto positive = [&](double V) {
        ++calls;
        largest_volume = std::max(largest_volume, V);
        return 1.0 + 1e-3 * V;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(GasEOSSmallestRootVolume(positive, 300.0, 100.0), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " max it reached \n");
    EXPECT_GT(largest_volume, 1e5);
    EXPECT_LT(largest_volume, 1e5 + 2.0);
    EXPECT_LT(calls, 110000);

    // A sign change without a zero: the bisection gives up after its steps.
    const auto step = [](double V) { return V < 20.0 ? -1.0 : 1.0; };
    testing::internal::CaptureStdout();
    EXPECT_EQ(GasEOSSmallestRootVolume(step, 300.0, 100.0), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " max it reached \n");
}
