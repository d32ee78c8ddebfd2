// The reference equations of state of carbon dioxide, water, methane and
// nitrogen against the published verification values, their derivatives
// against central differences, the saturation equations and the viscosity
// and conductivity correlations.
#include "materials/real_gas_eos.h"

#include <cmath>
#include <limits>

#include "eos_test_support.h"
#include "materials_test_support.h"

using materials_test::MaterialsTest;

namespace
{
class RealGasEos : public MaterialsTest
{
protected:
    CFluidProperties& EosFluidNamed(const std::string& name)
    {
        return materials_test::AddEosFluid(name);
    }
    void AllFour()
    {
        for (const char* name : {"CO2", "WATER", "METHANE", "NITROGEN"}) EosFluidNamed(name);
    }
};

// phi^r(delta, tau) summed over the fluid's arrays by the term definitions,
// independently of the derivative under test.
double ResidualFreeEnergy(const CFluidProperties& f, double delta, double tau)
{
    const auto& x = f.eos_coefficients;
    const auto& n = x[0];
    const auto& d = x[1];
    const auto& t = x[2];
    const auto& c = x[3];
    const int e1 = f.eos_term_ends[0], e2 = f.eos_term_ends[1], e3 = f.eos_term_ends[2],
              e4 = f.eos_term_ends[3];
    double sum = 0.0;
    for (int i = 0; i < e4; ++i)
    {
        if (i < e1)
            sum += n[i] * std::pow(delta, d[i]) * std::pow(tau, t[i]);
        else if (i < e2)
            sum += n[i] * std::pow(delta, d[i]) * std::pow(tau, t[i]) *
                   std::exp(-std::pow(delta, c[i]));
        else if (i < e3)
            sum += n[i] * std::pow(delta, d[i]) * std::pow(tau, t[i]) *
                   std::exp(-x[10][i] * std::pow(delta - x[13][i], 2) -
                            x[11][i] * std::pow(tau - x[12][i], 2));
        else
        {
            const double theta = NonAnalyticTheta(tau, x[6][i], delta, x[11][i]);
            const double Delta = NonAnalyticDelta(theta, x[7][i], delta, x[4][i]);
            sum += n[i] * std::pow(Delta, x[5][i]) * delta *
                   NonAnalyticPsi(x[8][i], delta, x[9][i], tau);
        }
    }
    return sum;
}

// IAPWS-95, the verification table of the release: pressures at single-phase
// states (T in K, rho in kg/m^3, p in MPa). The published values carry nine
// significant digits.
struct WaterState
{
    double T, rho, p_MPa;
    bool critical_region;
};
constexpr WaterState kWaterStates[] = {
    {300, 0.9965560e3, 0.992418352e-1, false}, {300, 0.1005308e4, 0.200022515e2, false},
    {300, 0.1188202e4, 0.700004704e3, false},  {500, 0.4350000, 0.999679423e-1, false},
    {500, 0.4532000e1, 0.999938125, false},    {500, 0.8380250e3, 0.100003858e2, false},
    {500, 0.1084564e4, 0.700000405e3, false},  {647, 0.3580000e3, 0.220384756e2, true},
    {900, 0.2410000, 0.100062559, false},      {900, 0.5261500e2, 0.200000690e2, false},
    {900, 0.8707690e3, 0.700000006e3, false},
};

TEST_F(RealGasEos, WaterPressureAndDerivativeReproduceTheVerificationTables)
{
    CFluidProperties& w = EosFluidNamed("WATER");
    for (const WaterState& s : kWaterStates)
    {
        const double p = s.p_MPa * 1e6;
        // The residual at the published pressure is the pressure error.
        EXPECT_NEAR(PressureResidualAtDensity(s.T, p, kFluidWater, s.rho), 0.0, 1e-8 * p)
            << s.T << " K, " << s.rho << " kg/m^3";
    }
    // The derivative table of the release at T = 500 K, rho = 838.025 kg/m^3:
    // d phi^r / d delta = -0.364366650.
    EXPECT_NEAR(w.ResidualFreeEnergyDerivative(838.025, 500.0), -0.364366650, 1e-9);
    EXPECT_NEAR(ResidualFreeEnergy(w, 838.025 / 322.0, 647.096 / 500.0), -0.342693206e1, 1e-8);
}

// Span and Wagner, the saturation table of their equation: p_s in MPa and the
// densities of the coexisting phases, with a unit of the densities' last
// digits.
struct CO2Saturation
{
    double T, p_MPa, liquid, vapour, liquid_unit, vapour_unit;
};
constexpr CO2Saturation kCO2Saturation[] = {
    {216.592, 0.51796, 1178.46, 13.761, 0.01, 0.001},
    {220.0, 0.59913, 1166.14, 15.817, 0.01, 0.001},
    {250.0, 1.7850, 1045.97, 46.644, 0.01, 0.001},
    {280.0, 4.1607, 883.58, 121.74, 0.01, 0.01},
    {300.0, 6.7131, 679.24, 268.58, 0.01, 0.01},
};

TEST_F(RealGasEos, CarbonDioxideEquationMeetsItsCriticalPointAndSaturationTable)
{
    EosFluidNamed("CO2");
    // The equation passes through the critical point it is reduced with.
    EXPECT_NEAR(PressureResidualAtDensity(304.1282, 7377300.0, kFluidCO2, 467.6 * (1 + 1e-9)), 0.0,
                1e-8 * 7377300.0);
    // At the tabulated pressure the equation has a root within two units of
    // the last digit of each tabulated density (the pressure's own rounding
    // moves the roots by less).
    auto root_near = [](double T, double p, double rho, double unit)
    {
        return PressureResidualAtDensity(T, p, kFluidCO2, rho - 2 * unit) *
                   PressureResidualAtDensity(T, p, kFluidCO2, rho + 2 * unit) <=
               0.0;
    };
    for (const CO2Saturation& s : kCO2Saturation)
    {
        EXPECT_TRUE(root_near(s.T, s.p_MPa * 1e6, s.liquid, s.liquid_unit)) << s.T;
        EXPECT_TRUE(root_near(s.T, s.p_MPa * 1e6, s.vapour, s.vapour_unit)) << s.T;
    }
}

// Methane and nitrogen with the reducing values of their publications pass
// through the published critical points: nitrogen exactly (3.3958 MPa at
// 126.192 K and 313.3 kg/m^3), methane within the 0.6 % that the four-digit
// coefficients move it (4.5992 MPa at 190.564 K and 162.66 kg/m^3).
TEST_F(RealGasEos, MethaneAndNitrogenMeetThePublishedCriticalPoints)
{
    CFluidProperties& n = EosFluidNamed("NITROGEN");
    n.critical_temperature = 126.192;
    n.critical_density = 313.3;
    n.specific_gas_constant = 8314.51 / 28.01348;
    EXPECT_NEAR(PressureResidualAtDensity(n, 126.192, 3.3958e6, 313.3), 0.0, 1e-6 * 3.3958e6);
    CFluidProperties& m = EosFluidNamed("METHANE");
    m.critical_temperature = 190.564;
    m.specific_gas_constant = 8314.51 / 16.0428;
    EXPECT_NEAR(PressureResidualAtDensity(m, 190.564, 4.5992e6, 162.66 * (1 + 1e-9)), 0.0,
                7e-3 * 4.5992e6);
}

TEST_F(RealGasEos, SelectionByTheFirstLetter)
{
    CFluidProperties& co2 = EosFluidNamed("CO2");
    EXPECT_EQ(co2.eos_term_ends, (std::array<int, 4>{7, 34, 39, 42}));
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[0][0], 0.38856823203161);
    // The non-analytic terms: a, b, beta, A, B, C, D of the last term.
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[4][41], 3.0);
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[5][41], 0.875);
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[11][41], 0.3);
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[6][41], 0.7);
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[7][41], 1.0);
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[8][41], 12.5);
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[9][41], 275.0);
    EXPECT_DOUBLE_EQ(co2.eos_coefficients[0][42], 0.0);  // slots beyond the terms
    CFluidProperties& w = EosFluidNamed("W");
    EXPECT_EQ(w.eos_term_ends, (std::array<int, 4>{7, 51, 54, 56}));
    EXPECT_DOUBLE_EQ(w.eos_coefficients[0][0], 0.012533547935523);
    CFluidProperties& m = EosFluidNamed("METHANE");
    EXPECT_EQ(m.eos_term_ends, (std::array<int, 4>{13, 36, 40, 40}));
    EXPECT_DOUBLE_EQ(m.eos_coefficients[0][39], -6.424);
    EXPECT_DOUBLE_EQ(m.critical_temperature, 190.551);
    CFluidProperties& n = EosFluidNamed("N2");
    EXPECT_EQ(n.eos_term_ends, (std::array<int, 4>{6, 32, 36, 36}));
    EXPECT_DOUBLE_EQ(n.eos_coefficients[0][0], 0.924803575275);
    EXPECT_DOUBLE_EQ(n.critical_density, 314.0);

    // Lower case selects nothing and leaves no data.
    testing::internal::CaptureStdout();
    CFluidProperties& none = EosFluidNamed("co2");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in eos: no fluid name specified!\n");
    EXPECT_EQ(none.fluid_id, -1);
    EXPECT_EQ(none.eos_term_ends, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(RealGasEos, DerivativesAgreeWithCentralDifferences)
{
    AllFour();
    // The non-analytic pieces of carbon dioxide and water, near tau = 1 where
    // they matter (farther away (1 - tau)^2 swamps the variation with delta),
    // near and away from delta = 1.
    for (const CFluidProperties* f : {fluid_properties[0].get(), fluid_properties[1].get()})
        for (int i = f->eos_term_ends[2]; i < f->eos_term_ends[3]; ++i)
        {
            const auto& x = f->eos_coefficients;
            const double A = x[6][i], beta = x[11][i], B = x[7][i], a = x[4][i];
            for (double delta : {0.5, 0.98, 1.001, 1.3})
                for (double tau : {0.9999, 1.0, 1.0002})
                {
                    // A step small against |delta - 1|, where the powers of
                    // (delta - 1)^2 bend.
                    const double h = 1e-4 * std::fabs(delta - 1.0);
                    auto Delta = [&](double dl)
                    { return NonAnalyticDelta(NonAnalyticTheta(tau, A, dl, beta), B, dl, a); };
                    const double numeric = (Delta(delta + h) - Delta(delta - h)) / (2 * h);
                    const double theta = NonAnalyticTheta(tau, A, delta, beta);
                    EXPECT_NEAR(NonAnalyticDeltaDerivative(delta, A, theta, beta, B, a), numeric,
                                1e-5 * std::fabs(numeric))
                        << f->fluid_name << " term " << i << " delta " << delta << " tau " << tau;
                }
        }
    // d phi^r / d delta of each fluid, near the critical point as well.
    for (const std::unique_ptr<CFluidProperties>& f : fluid_properties)
        for (double delta : {0.01, 0.4, 0.999, 1.002, 2.5})
            for (double tau : {0.7, 0.9995, 1.0008, 1.5})
            {
                const double h = 1e-6 * delta;
                const double numeric = (ResidualFreeEnergy(*f, delta + h, tau) -
                                        ResidualFreeEnergy(*f, delta - h, tau)) /
                                       (2 * h);
                const double rho = delta * f->critical_density;
                const double T = f->critical_temperature / tau;
                EXPECT_NEAR(f->ResidualFreeEnergyDerivative(rho, T), numeric,
                            1e-7 * std::fabs(numeric) + 1e-9)
                    << f->fluid_name << " delta " << delta << " tau " << tau;
            }
    // At the critical point itself the non-analytic terms vanish with their
    // derivative instead of giving 0 * infinity.
    const CFluidProperties& co2 = *fluid_properties[0];
    EXPECT_TRUE(std::isfinite(co2.ResidualFreeEnergyDerivative(467.6, 304.1282)));
}

TEST_F(RealGasEos, SaturationEquations)
{
    // theta = 0: each saturation pressure is its reference pressure.
    EXPECT_DOUBLE_EQ(SaturationPressureCO2(304.128), 7377300.0);
    EXPECT_DOUBLE_EQ(SaturationPressureWater(647.096), 22064000.0);
    EXPECT_DOUBLE_EQ(SaturationPressureMethane(190.564), 4592200.0);
    EXPECT_DOUBLE_EQ(SaturationPressureNitrogen(126.192), 3395800.0);
    EXPECT_DOUBLE_EQ(SaturatedLiquidDensityCO2(304.128), 467.6);
    EXPECT_DOUBLE_EQ(SaturatedVapourDensityNitrogen(126.192), 313.3);
    // The normal boiling point of water.
    EXPECT_EQ(std::lround(SaturationPressureWater(373.124)), 101324);
    // Water at 500 K, the IAPWS-95 saturation state: 2.63889 MPa and a vapour
    // of 13.199 kg/m^3 (the auxiliary equations agree to 0.02 %).
    EXPECT_NEAR(SaturationPressureWater(500.0), 2.63889e6, 2e-4 * 2.63889e6);
    EXPECT_NEAR(SaturatedVapourDensityWater(500.0), 13.199, 2e-4 * 13.199);

    // The saturation table of carbon dioxide from the triple point to 300 K.
    for (const CO2Saturation& s : kCO2Saturation)
    {
        EXPECT_NEAR(SaturationPressureCO2(s.T), s.p_MPa * 1e6, 5e-4 * s.p_MPa * 1e6) << s.T;
        EXPECT_NEAR(SaturatedLiquidDensityCO2(s.T), s.liquid, 1e-3 * s.liquid) << s.T;
        EXPECT_NEAR(SaturatedVapourDensityCO2(s.T), s.vapour, 1e-3 * s.vapour) << s.T;
    }

    // The methane and nitrogen equations against their own coexistence
    // curves: at 150 K and 100 K the equation of state gives the ancillary
    // pressure at both ancillary densities within the equations' accuracy.
    AllFour();
    for (double T : {110.0, 150.0, 180.0})
    {
        const double p = SaturationPressureMethane(T);
        // The table's four-digit coefficients and its own critical
        // temperature move the methane equation by up to 1 %.
        EXPECT_NEAR(
            PressureResidualAtDensity(T, p, kFluidMethane, SaturatedVapourDensityMethane(T)), 0.0,
            1.5e-2 * p)
            << T;
    }
    for (double T : {70.0, 100.0, 120.0})
    {
        const double p = SaturationPressureNitrogen(T);
        EXPECT_NEAR(
            PressureResidualAtDensity(T, p, kFluidNitrogen, SaturatedVapourDensityNitrogen(T)), 0.0,
            1e-2 * p)
            << T;
    }
}

// IAPWS 2008, the verification table of the viscosity without the critical
// enhancement (T in K, rho in kg/m^3, mu in micro Pa s). Half a unit of the
// table's sixth decimal: relative 1e-8 and better for mu above 50.
TEST_F(RealGasEos, WaterViscosityReproducesTheVerificationTable)
{
    struct Case
    {
        double T, rho, mu;
    };
    const Case cases[] = {
        {298.15, 998, 889.735100}, {298.15, 1200, 1437.649467}, {373.15, 1000, 307.883622},
        {433.15, 1, 14.538324},    {433.15, 1000, 217.685358},  {873.15, 1, 32.619287},
        {873.15, 100, 35.802262},  {873.15, 600, 77.430195},    {1173.15, 1, 44.217245},
        {1173.15, 100, 47.640433}, {1173.15, 400, 64.154608}};
    for (const Case& c : cases)
        EXPECT_NEAR(ViscosityWater(c.rho, c.T) * 1e6, c.mu, std::max(5e-7, 1e-8 * c.mu))
            << c.T << " K, " << c.rho << " kg/m^3";
    EXPECT_DOUBLE_EQ(ViscosityByFluidType(998, 298.15, 1e5, kFluidWater),
                     ViscosityWater(998, 298.15));
}

TEST_F(RealGasEos, TransportCorrelations)
{
    // Carbon dioxide in the dilute-gas limit at 300 K: 15.01 micro Pa s
    // (Fenghour, Wakeham and Vesovic 1998) and 16.73 mW/(m K) (Vesovic et al.
    // 1990).
    EXPECT_NEAR(ViscosityCO2(0.0, 300.0), 15.01e-6, 1e-3 * 15.01e-6);
    EXPECT_NEAR(HeatConductivityCO2(0.0, 300.0), 16.73e-3, 1e-3 * 16.73e-3);
    // The excess parts grow with the density.
    EXPECT_GT(ViscosityCO2(800.0, 300.0), 4 * ViscosityCO2(0.0, 300.0));
    EXPECT_GT(HeatConductivityCO2(800.0, 300.0), 4 * HeatConductivityCO2(0.0, 300.0));
    // Liquid water at 25 C: about 0.607 W/(m K) in the industrial equation.
    EXPECT_NEAR(HeatConductivityWater(997.0, 298.15), 0.607, 0.003);

    // Methane and nitrogen against the formulas with the table's reducing
    // values, evaluated by a short independent script:
    //   methane  0.6443 kg/m^3, 300 K: 1.1196764735512145e-05 Pa s, 0.03437663276008486 W/(m K)
    //   methane  120 kg/m^3, 250 K:    1.4797996097591557e-05,      0.04554130927902628
    //   nitrogen 1.1233 kg/m^3, 300 K: 1.7911510918422426e-05,      0.026060010315237726
    //   nitrogen 300 kg/m^3, 200 K:    2.207706255095961e-05,       0.037299387990030256
    struct Case
    {
        int fluid;
        double rho, T, mu, lambda;
    };
    const Case cases[] = {
        {kFluidMethane, 0.6443, 300.0, 1.1196764735512145e-05, 0.03437663276008486},
        {kFluidMethane, 120.0, 250.0, 1.4797996097591557e-05, 0.04554130927902628},
        {kFluidNitrogen, 1.1233, 300.0, 1.7911510918422426e-05, 0.026060010315237726},
        {kFluidNitrogen, 300.0, 200.0, 2.207706255095961e-05, 0.037299387990030256},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(ViscosityByFluidType(c.rho, c.T, 1e5, c.fluid), c.mu, 1e-12 * c.mu)
            << c.fluid << " " << c.T;
        EXPECT_NEAR(HeatConductivityByFluidType(c.rho, c.T, c.fluid), c.lambda, 1e-12 * c.lambda)
            << c.fluid << " " << c.T;
    }

    // The dispatchers: numbers without a correlation, and 4 for nitrogen.
    EXPECT_DOUBLE_EQ(ViscosityByFluidType(1.0, 300.0, 1e5, 7), 0.001);
    EXPECT_DOUBLE_EQ(ViscosityByFluidType(1.0, 300.0, 1e5, -1), 0.001);
    EXPECT_DOUBLE_EQ(ViscosityByFluidType(1.0, 300.0, 1e5, 4), 0.001);
    EXPECT_DOUBLE_EQ(HeatConductivityByFluidType(1.0, 300.0, 5), 0.5);
    EXPECT_DOUBLE_EQ(HeatConductivityByFluidType(1.0, 300.0, -3), 0.5);
    EXPECT_DOUBLE_EQ(HeatConductivityByFluidType(1.1233, 300.0, 4),
                     HeatConductivityNitrogen(1.1233, 300.0));
    EXPECT_DOUBLE_EQ(ViscosityByFluidType(50.0, 300.0, 1e5, kFluidCO2), ViscosityCO2(50.0, 300.0));
    EXPECT_DOUBLE_EQ(HeatConductivityByFluidType(50.0, 300.0, kFluidWater),
                     HeatConductivityWater(50.0, 300.0));
}

TEST_F(RealGasEos, FluidNumberWithoutAFluidEndsTheRun)
{
    EosFluidNamed("CO2");
    PMX_EXPECT_FATAL(PressureResidualAtDensity(300.0, 1e5, kFluidMethane, 1.0),
                     "Error in PressureResidualAtDensity: no fluid has the equation-of-state "
                     "number 2");
}
}  // namespace
