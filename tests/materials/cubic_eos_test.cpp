// The cubic equations of state, the mixture rules without components, the
// density bracket and the root search, the fluid models that rest on them on
// both evaluation paths, and their errors.
#include <cmath>

#include "eos_test_support.h"
#include "materials/real_gas_eos.h"
#include "materials_test_support.h"

using materials_test::AddProcess;
using materials_test::FakeElementPoint;
using materials_test::MaterialsTest;
using materials_test::SetLevels;

namespace
{
class CubicEos : public MaterialsTest
{
protected:
    CFluidProperties& EosFluidNamed(const std::string& name)
    {
        return materials_test::AddEosFluid(name);
    }
    // Carbon dioxide data of "$SUPER_COMPRESSIBILITY".
    static void CO2SuperCompressibility(CFluidProperties& f)
    {
        f.super_compressibility = {0.0, 7377300.0, 304.1282, 0.22491, 44.0099};
    }
    static double Given(CFluidProperties& f, double (CFluidProperties::*property)(double*),
                        double p, double T, double C)
    {
        double values[3] = {p, T, C};
        return (f.*property)(values);
    }
    // The pressure of the free-energy equation at (rho, T).
    static double EosPressure(double T, int fluid, double rho)
    {
        return -PressureResidualAtDensity(T, 0.0, fluid, rho);
    }
};

TEST_F(CubicEos, PengRobinsonCompressibilityOfCarbonDioxide)
{
    CFluidProperties& f = EosFluidNamed("CO2");
    CO2SuperCompressibility(f);
    const double p = 5e6, T = 320.0;
    const double z = f.PengRobinsonCompressibility(p, T);
    EXPECT_NEAR(z, 0.75416, 5e-6);
    // z is the root of z^3 - 0.94989 z^2 + 0.16204 z - 0.010884 = 0 (the
    // coefficients to their five digits).
    EXPECT_NEAR(z * z * z - 0.94989 * z * z + 0.16204 * z - 0.010884, 0.0, 1e-5);

    // Both derivatives against central differences.
    const double hp = 1.0, hT = 1e-3;
    const double dz_dp =
        (f.PengRobinsonCompressibility(p + hp, T) - f.PengRobinsonCompressibility(p - hp, T)) /
        (2 * hp);
    const double dz_dT =
        (f.PengRobinsonCompressibility(p, T + hT) - f.PengRobinsonCompressibility(p, T - hT)) /
        (2 * hT);
    EXPECT_NEAR(f.PengRobinsonPressureDerivative(p, T), dz_dp, 1e-6 * std::fabs(dz_dp));
    EXPECT_NEAR(f.PengRobinsonTemperatureDerivative(p, T), dz_dT, 1e-6 * std::fabs(dz_dT));
    EXPECT_NEAR(f.PengRobinsonPressureDerivative(p, T), -5.67e-8, 0.01e-8);
    EXPECT_NEAR(f.PengRobinsonTemperatureDerivative(p, T), 3.26e-3, 0.01e-3);

    // Compressed below the critical temperature the liquid-like root is
    // taken: a smaller z than the vapour root of a lower pressure.
    const double z_liquid = f.PengRobinsonCompressibility(10e6, 290.0);
    EXPECT_LT(z_liquid, 0.3);
    EXPECT_NEAR(z_liquid * z_liquid * z_liquid, 0.0, 1.0);  // finite

    // Density model 15: M p / (z R T) with the molar mass of entry 4.
    f.density_model = 15;
    EXPECT_DOUBLE_EQ(Given(f, &CFluidProperties::Density, p, T, 0),
                     44.0099 * p / (z * 8314.41 * T));
    EXPECT_NEAR(Given(f, &CFluidProperties::Density, p, T, 0), 109.667, 1e-3);
}

TEST_F(CubicEos, PengRobinsonAndRedlichKwongDensities)
{
    CFluidProperties& f = EosFluidNamed("CO2");
    EXPECT_NEAR(PengRobinsonDensityOfFluid(320.0, 5e6, kFluidCO2), 109.67, 0.005);
    EXPECT_NEAR(RedlichKwongDensityOfFluid(320.0, 5e6, kFluidCO2), 106.81, 0.005);
    // A negative pressure counts as 1e5 Pa.
    EXPECT_DOUBLE_EQ(RedlichKwongDensityOfFluid(320.0, -3.0, kFluidCO2),
                     RedlichKwongDensityOfFluid(320.0, 1e5, kFluidCO2));
    // Towards low pressure both approach the ideal gas M p / (R T).
    const double ideal = 44.0099 * 1e3 / (8314.472 * 320.0);
    EXPECT_NEAR(PengRobinsonDensityOfFluid(320.0, 1e3, kFluidCO2), ideal, 1e-4 * ideal);
    EXPECT_NEAR(RedlichKwongDensityOfFluid(320.0, 1e3, kFluidCO2), ideal, 1e-4 * ideal);
    // Density models 11 and 12 call them (the reference temperature without
    // heat transport).
    f.reference_temperature = 320.0;
    f.density_model = 11;
    EXPECT_DOUBLE_EQ(Given(f, &CFluidProperties::Density, 5e6, 280.0, 0),
                     RedlichKwongDensityOfFluid(320.0, 5e6, kFluidCO2));
    f.density_model = 12;
    EXPECT_DOUBLE_EQ(Given(f, &CFluidProperties::Density, 5e6, 280.0, 0),
                     PengRobinsonDensityOfFluid(320.0, 5e6, kFluidCO2));
}

TEST_F(CubicEos, MixturesWithoutComponents)
{
    CFluidProperties& f = EosFluidNamed("CO2");
    for (int type = 0; type <= 9; ++type)
        EXPECT_DOUBLE_EQ(f.ComponentMixtureProperty(type, 0, 5e6, 320.0), 0.0) << type;
    EXPECT_DOUBLE_EQ(f.MixturePengRobinsonCompressibility(0, 5e6, 320.0), 1.0);
    f.density_model = 14;
    EXPECT_DOUBLE_EQ(Given(f, &CFluidProperties::Density, 5e6, 320.0, 0), 0.0);
    f.viscosity_model = 10;
    EXPECT_DOUBLE_EQ(Given(f, &CFluidProperties::Viscosity, 5e6, 320.0, 0), 0.0);
    f.heat_capacity_model = 10;
    EXPECT_DOUBLE_EQ(Given(f, &CFluidProperties::SpecificHeatCapacity, 5e6, 320.0, 0), 0.0);
    f.heat_conductivity_model = 10;
    EXPECT_DOUBLE_EQ(Given(f, &CFluidProperties::HeatConductivity, 5e6, 320.0, 0), 0.0);
}

TEST_F(CubicEos, DensityBrackets)
{
    struct Case
    {
        int fluid;
        double T, p, low, high;
    };
    const Case cases[] = {
        // Carbon dioxide below the saturation pressure of about 4.16 MPa.
        {kFluidCO2, 280.0, 3e6, 0.0005, SaturatedVapourDensityCO2(280.0)},
        {kFluidCO2, 280.0, 5e6, SaturatedLiquidDensityCO2(280.0), 2000.0},
        {kFluidCO2, 320.0, 5e6, 0.0005, 2000.0},
        // Water above its saturation pressure of about 2.64 MPa at 500 K.
        {kFluidWater, 500.0, 5e6, 710.0, 1500.0},
        {kFluidWater, 400.0, 1e6, 900.0, 1500.0},
        {kFluidWater, 600.0, 20e6, 300.0, 1500.0},
        // Steam: the saturated vapour from 423 K on, the caps below.
        {kFluidWater, 500.0, 1e6, 1e-8, SaturatedVapourDensityWater(500.0)},
        {kFluidWater, 420.0, 1e5, 1e-8, 2.6},
        {kFluidWater, 380.0, 1e4, 1e-8, 1.4},
        {kFluidWater, 320.0, 1e3, 1e-8, 0.15},
        {kFluidWater, 700.0, 1e6, 1e-8, 2000.0},
        {kFluidMethane, 150.0, 1e5, 0.0005, SaturatedVapourDensityMethane(150.0)},
        {kFluidMethane, 150.0, 5e6, SaturatedLiquidDensityMethane(150.0), 600.0},
        {kFluidMethane, 300.0, 5e6, 0.0005, 600.0},
        {kFluidNitrogen, 100.0, 1e5, 0.0005, SaturatedVapourDensityNitrogen(100.0)},
        {kFluidNitrogen, 100.0, 1e6, SaturatedLiquidDensityNitrogen(100.0), 2000.0},
        {kFluidNitrogen, 300.0, 1e6, 0.005, 2000.0},
    };
    for (const Case& c : cases)
    {
        double low = -1, high = -1;
        DensityBracket(c.T, c.p, c.fluid, low, high);
        EXPECT_DOUBLE_EQ(low, c.low) << c.fluid << " " << c.T << " " << c.p;
        EXPECT_DOUBLE_EQ(high, c.high) << c.fluid << " " << c.T << " " << c.p;
    }
    EXPECT_NEAR(SaturatedVapourDensityWater(500.0), 13.199, 0.003);

    // Carbon dioxide at 300 K and 10 MPa: the residual changes sign across
    // the bracket.
    EosFluidNamed("CO2");
    double low = 0, high = 0;
    DensityBracket(300.0, 10e6, kFluidCO2, low, high);
    EXPECT_GT(PressureResidualAtDensity(300.0, 10e6, kFluidCO2, low), 0.0);
    EXPECT_LT(PressureResidualAtDensity(300.0, 10e6, kFluidCO2, high), 0.0);
}

// IAPWS-95, the verification table of the release: the densities at the
// published pressures outside the critical region.
TEST_F(CubicEos, RootSearchInvertsTheWaterVerificationTable)
{
    CFluidProperties& w = EosFluidNamed("WATER");
    w.density_model = 13;
    struct Case
    {
        double T, rho, p_MPa;
    };
    const Case cases[] = {
        {300, 0.9965560e3, 0.992418352e-1}, {300, 0.1005308e4, 0.200022515e2},
        {300, 0.1188202e4, 0.700004704e3},  {500, 0.4350000, 0.999679423e-1},
        {500, 0.4532000e1, 0.999938125},    {500, 0.8380250e3, 0.100003858e2},
        {500, 0.1084564e4, 0.700000405e3},  {900, 0.2410000, 0.100062559},
        {900, 0.5261500e2, 0.200000690e2},  {900, 0.8707690e3, 0.700000006e3},
    };
    heat_transport_present = true;  // the given temperature is used as it is
    for (const Case& c : cases)
        EXPECT_NEAR(Given(w, &CFluidProperties::Density, c.p_MPa * 1e6, c.T, 0), c.rho,
                    2e-7 * c.rho)
            << c.T << " K, " << c.p_MPa << " MPa";
    // At 500 K and 1 MPa the steam root, not a liquid root of the isotherm.
    EXPECT_NEAR(zbrent(500.0, 0.999938125e6, kFluidWater, 1e-8), 4.532, 2e-7 * 4.532);
    // Steam near saturation at 605 K: up to 2000 kg/m^3 the search would land
    // on the liquid branch of the isotherm (629 kg/m^3); the bracket ends at
    // the saturated vapour and the root is steam.
    const double p605 = 0.9 * SaturationPressureWater(605.0);
    const double steam = zbrent(605.0, p605, kFluidWater, 1e-8);
    EXPECT_LT(steam, SaturatedVapourDensityWater(605.0));
    EXPECT_NEAR(PressureResidualAtDensity(605.0, p605, kFluidWater, steam), 0.0, 1e-6 * p605);
}

// rho -> p(rho, T) -> density model 13 returns rho within the stopping width
// of the search, at stable single-phase states of each fluid.
TEST_F(CubicEos, RootSearchRoundTrips)
{
    for (const char* name : {"CO2", "WATER", "METHANE", "NITROGEN"}) EosFluidNamed(name);
    struct Case
    {
        int fluid;
        double T, rho;
    };
    const Case cases[] = {
        {kFluidCO2, 250, 20},       {kFluidCO2, 250, 1100},     {kFluidCO2, 300, 100},
        {kFluidCO2, 350, 300},      {kFluidCO2, 400, 800},      {kFluidWater, 300, 1000},
        {kFluidWater, 360, 0.1},    {kFluidWater, 500, 5},      {kFluidWater, 500, 900},
        {kFluidWater, 700, 100},    {kFluidWater, 1000, 300},   {kFluidMethane, 150, 5},
        {kFluidMethane, 150, 400},  {kFluidMethane, 250, 100},  {kFluidMethane, 400, 50},
        {kFluidNitrogen, 80, 3},    {kFluidNitrogen, 100, 750}, {kFluidNitrogen, 200, 100},
        {kFluidNitrogen, 300, 300},
    };
    for (const Case& c : cases)
    {
        const double p = EosPressure(c.T, c.fluid, c.rho);
        ASSERT_GT(p, 0.0);
        CFluidProperties& f = *fluid_properties[c.fluid];
        f.density_model = 13;
        EXPECT_NEAR(Given(f, &CFluidProperties::Density, p, c.T, 0), c.rho, 1e-8 + 2e-15 * c.rho)
            << c.fluid << " " << c.T << " K, " << c.rho << " kg/m^3";
    }
}

// Node values of a LIQUID_FLOW model without heat transport: the models
// evaluate at the interpolated pressure, the reference temperature and the
// bound element, as the direct calls do.
TEST_F(CubicEos, ModelsFromNodeValuesEqualTheDirectCalls)
{
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"});
    for (long n = 0; n < 4; ++n) SetLevels(flow, "PRESSURE1", n, 1e6, 2e6 + 1e6 * n);
    FakeElementPoint point;
    point.element = 3;
    point.nodes = {0, 1, 2, 3};
    point.shape = {0.1, 0.2, 0.3, 0.4};
    // The new level at the Gauss point (theta = 1).
    const double p = 2e6 + 1e6 * (0.2 + 0.6 + 1.2);
    const double T0 = 310.0;

    CFluidProperties& w = Fluid(
        "$FLUID_NAME\nWATER\n$DENSITY\n13 310\n$VISCOSITY\n9\n$HEAT_CONDUCTIVITY\n3\n"
        "$SPECIFIC_HEAT_CAPACITY\n10\n");
    EXPECT_EQ(w.density_variables, std::vector<std::string>{"PRESSURE1"});
    EXPECT_EQ(w.heat_capacity_variables, std::vector<std::string>{"PRESSURE1"});
    w.element = &point;
    const double rho = zbrent(T0, p, kFluidWater, 1e-8);
    EXPECT_DOUBLE_EQ(w.Density(), rho);
    EXPECT_NEAR(rho, 994.7, 0.5);  // liquid water at 37 C and 4 MPa
    EXPECT_DOUBLE_EQ(w.Viscosity(), ViscosityByFluidType(rho, T0, p, kFluidWater));
    EXPECT_DOUBLE_EQ(w.HeatConductivity(), HeatConductivityByFluidType(rho, T0, kFluidWater));
    EXPECT_DOUBLE_EQ(w.heat_conductivity, HeatConductivityByFluidType(rho, T0, kFluidWater));
    // With given values viscosity model 9 takes the reference temperature
    // too, and conductivity model 3 its density from the node values.
    EXPECT_DOUBLE_EQ(
        Given(w, &CFluidProperties::Viscosity, 3e6, 350.0, 0),
        ViscosityByFluidType(zbrent(T0, 3e6, kFluidWater, 1e-8), T0, 3e6, kFluidWater));
    EXPECT_DOUBLE_EQ(Given(w, &CFluidProperties::HeatConductivity, 3e6, 350.0, 0),
                     HeatConductivityByFluidType(rho, 350.0, kFluidWater));

    w.density_model = 11;
    EXPECT_DOUBLE_EQ(w.Density(), RedlichKwongDensityOfFluid(T0, p, kFluidWater));
    w.density_model = 12;
    EXPECT_DOUBLE_EQ(w.Density(), PengRobinsonDensityOfFluid(T0, p, kFluidWater));
    w.density_model = 15;
    w.super_compressibility = {0.0, 22064000.0, 647.096, 0.344, 18.01528};
    EXPECT_DOUBLE_EQ(w.Density(),
                     18.01528 * p / (w.PengRobinsonCompressibility(p, T0) * 8314.41 * T0));
    // The mixture models without registered components.
    w.density_model = 14;
    EXPECT_DOUBLE_EQ(w.Density(), 0.0);
    EXPECT_DOUBLE_EQ(w.SpecificHeatCapacity(), 0.0);
    w.viscosity_model = 10;
    w.viscosity_variables = {"PRESSURE1"};
    EXPECT_DOUBLE_EQ(w.Viscosity(), 0.0);
    w.heat_conductivity_model = 10;
    w.heat_conductivity_variables = {"PRESSURE1"};
    EXPECT_DOUBLE_EQ(w.HeatConductivity(), 0.0);
    // Node evaluations of the mixtures need the element object.
    w.element = nullptr;
    PMX_EXPECT_FATAL(w.Density(),
                     "Error in CFluidProperties::Density: fluid WATER is evaluated "
                     "from node values, but no element is bound to it");
}

TEST_F(CubicEos, ModelsThatNeedEquationOfStateDataAreRefusedWhenRead)
{
    struct Case
    {
        const char* block;
        const char* message;
    };
    const Case cases[] = {
        {"$FLUID_TYPE\nGAS\n$FLUID_NAME\nco2\n$DENSITY\n13\n",
         "Error in MFPRead: density model 13 of fluid GAS needs the data of an equation of "
         "state, but its $FLUID_NAME \"co2\" selects none (first letter C carbon dioxide, W "
         "water, M methane, N nitrogen)"},
        {"$FLUID_TYPE\nGAS\n$DENSITY\n11\n",
         "Error in MFPRead: density model 11 of fluid GAS needs the data of an equation of "
         "state, but its $FLUID_NAME is missing"},
        {"$FLUID_TYPE\nGAS\n$DENSITY\n12\n", "density model 12 of fluid GAS needs the data"},
        {"$FLUID_TYPE\nGAS\n$VISCOSITY\n9\n", "viscosity model 9 of fluid GAS needs the data"},
        {"$FLUID_TYPE\nGAS\n$HEAT_CONDUCTIVITY\n3\n",
         "heat conductivity model 3 of fluid GAS needs the data"},
        {"$FLUID_TYPE\nGAS\n$DENSITY\n15\n$SUPER_COMPRESSIBILITY\n0 7377300 304.1 0.22 0\n",
         "Error in MFPRead: density model 15 of fluid GAS needs a positive critical pressure, "
         "critical temperature and molar mass in $SUPER_COMPRESSIBILITY (entries 1, 2 and 4)"},
        {"$FLUID_TYPE\nGAS\n$DENSITY\n15\n", "density model 15 of fluid GAS needs a positive"},
    };
    for (const Case& c : cases)
    {
        dir_.Write("m.mfp", std::string("#FLUID_PROPERTIES\n") + c.block + "#STOP\n");
        PMX_EXPECT_FATAL(MFPRead(dir_ / "m"), c.message);
        // Without the closing "#STOP" as well.
        dir_.Write("m.mfp", std::string("#FLUID_PROPERTIES\n") + c.block);
        PMX_EXPECT_FATAL(MFPRead(dir_ / "m"), c.message);
    }
    // Complete data pass.
    CFluidProperties& f =
        Fluid("$FLUID_NAME\nCO2\n$DENSITY\n15\n$SUPER_COMPRESSIBILITY\n0 7377300 304.1 0.22 44\n");
    EXPECT_EQ(f.density_model, 15);
    EXPECT_EQ(f.density_variables, std::vector<std::string>{"PRESSURE1"});
}

TEST_F(CubicEos, RootSearchFailures)
{
    EosFluidNamed("NITROGEN");
    // Nitrogen at 300 K and 100 Pa lies below the bracket's lower end of
    // 0.005 kg/m^3: no sign change, no density.
    PMX_EXPECT_FATAL(zbrent(300.0, 100.0, kFluidNitrogen, 1e-8),
                     ".\nError in zbrent: no sign change in the density bracket: fluid 3, T = "
                     "300 K, p = 100 Pa, bracket [0.005, 2000] kg/m^3");
    // A tolerance that no interval meets exhausts the iterations.
    PMX_EXPECT_FATAL(zbrent(300.0, 1e6, kFluidNitrogen, std::nan("")),
                     "Maximum number of iterations exceeded in zbrent: fluid 3, T = 300 K, p = "
                     "1e+06 Pa, bracket [0.005, 2000] kg/m^3");
    // Fluid numbers without a fluid.
    PMX_EXPECT_FATAL(zbrent(300.0, 1e6, kFluidCO2, 1e-8),
                     "Error in zbrent: no fluid has the equation-of-state number 0");
    PMX_EXPECT_FATAL(PengRobinsonDensityOfFluid(300.0, 1e6, kFluidWater),
                     "Error in PengRobinsonDensityOfFluid: no fluid has the equation-of-state "
                     "number 1");
    PMX_EXPECT_FATAL(RedlichKwongDensityOfFluid(300.0, 1e6, kFluidMethane),
                     "Error in RedlichKwongDensityOfFluid: no fluid has the equation-of-state "
                     "number 2");
    double low = 0, high = 0;
    PMX_EXPECT_FATAL(DensityBracket(300.0, 1e6, 5, low, high),
                     "Error in DensityBracket: no density interval for the fluid number 5");
    // Peng-Robinson without critical data.
    CFluidProperties& f = *fluid_properties[0];
    PMX_EXPECT_FATAL(f.PengRobinsonCompressibility(1e6, 300.0),
                     "Error in CFluidProperties::PengRobinsonCompressibility: fluid WATER needs "
                     "a positive critical pressure and critical temperature");
}
}  // namespace
