// Viscosity, heat capacity, heat conductivity, enthalpy and the node values
// of fluid properties.
#include <cmath>

#include "materials_test_support.h"

using materials_test::AddProcess;
using materials_test::FakeElementPoint;
using materials_test::MaterialsTest;
using materials_test::SetAllNodes;
using materials_test::SetLevels;

namespace
{
class FluidViscosityThermal : public MaterialsTest
{
protected:
    // A flow, heat and transport process whose variables are constant in
    // space: p old 1e5 new 3e5, T old 290 new 310, C old 0.1 new 0.3; and an
    // element at which theta = 0.5 blends them to 2e5, 300, 0.2.
    void ConstantFields()
    {
        heat_transport_present = true;
        SetAllNodes(AddProcess(LIQUID_FLOW, {"PRESSURE1"}), "PRESSURE1", 1e5, 3e5);
        SetAllNodes(AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}), "TEMPERATURE1", 290.0, 310.0);
        SetAllNodes(AddProcess(MASS_TRANSPORT, {"CONCENTRATION1"}), "CONCENTRATION1", 0.1, 0.3);
        point_ = FakeElementPoint::Centre(0.5);
    }
    double Given(double (CFluidProperties::*property)(double*), CFluidProperties& f, double p,
                 double T, double C)
    {
        double values[3] = {p, T, C};
        return (f.*property)(values);
    }

    FakeElementPoint point_;
};

TEST_F(FluidViscosityThermal, ViscosityModelsOnBothPaths)
{
    ConstantFields();
    const double p = 2e5, T = 300.0, C = 0.2;
    struct Case
    {
        const char* line;
        double expected;
    };
    const Case cases[] = {
        {"0 x", 1.0},
        {"1 2e-3", 2e-3},
        // mu0 (1 + c (p - p0))
        {"2 1e-3 1e5 1e-7", 1e-3 * (1.0 + 1e-7 * (p - 1e5))},
        {"3", LiquidViscosityTemperature(T)},
        {"4", 0.00101 * std::log(p) + 2.285e-5},
        {"5", GasViscosityPressureTemperature(p, T)},
        {"7 0", 0.0},  // both paths must agree
    };
    for (const Case& c : cases)
    {
        MFPClear();
        CFluidProperties& f = Fluid(std::string("$VISCOSITY\n") + c.line + "\n");
        const double given = Given(&CFluidProperties::Viscosity, f, p, T, C);
        f.element = &point_;
        const double nodes = f.Viscosity();
        const double expected = f.viscosity_model == 7 ? f.BrineViscosity(p, T, 0) : c.expected;
        EXPECT_NEAR(given, expected, 1e-12 * expected) << c.line;
        EXPECT_NEAR(nodes, expected, 1e-12 * expected) << c.line;
    }
    // Model 6 takes concentration and temperature: at C0 and T0 the two
    // concentration terms cancel and the result is 0.001 / 2.
    MFPClear();
    CFluidProperties& f = Fluid("$VISCOSITY\n6\n$DENSITY\n1 1000\n$TEMPERATURE\n300\n");
    f.reference_concentration = 0.2;
    EXPECT_DOUBLE_EQ(Given(&CFluidProperties::Viscosity, f, 7e5, 300.0, 0.2), 5e-4);
    f.element = &point_;
    EXPECT_DOUBLE_EQ(f.Viscosity(), 5e-4);
    f.density = 0.0;  // a vanishing reference density gives 0
    EXPECT_DOUBLE_EQ(f.LiquidViscosityConcentrationTemperature(0.2, 300.0), 0.0);

    // Model 3 at a node (evaluation mode 1): the new level of the heat
    // transport temperature there.
    MFPClear();
    CFluidProperties& n = Fluid("$VISCOSITY\n3\n");
    n.evaluation_mode = 1;
    n.node = 2;
    EXPECT_DOUBLE_EQ(Given(&CFluidProperties::Viscosity, n, p, 250.0, 0),
                     LiquidViscosityTemperature(310.0));
}

TEST_F(FluidViscosityThermal, ViscosityCorrelations)
{
    EXPECT_NEAR(Given(&CFluidProperties::Viscosity, Fluid("$VISCOSITY\n4\n"), 1e5, 293, 0),
                0.011651, 5e-7);
    // Water near 20 C: about 1.0e-3 Pa s.
    EXPECT_NEAR(LiquidViscosityTemperature(293.15), 1.0e-3, 3e-5);
    // Dilute gas: 26.69 sqrt(M T) / sigma^2 micropoise, 1.82e-5 Pa s for air at 300 K.
    EXPECT_DOUBLE_EQ(GasViscosityPressureTemperature(0.0, 300.0),
                     26.69 * std::sqrt(28.96 * 300.0) / 13.69 * 1e-7);
    EXPECT_NEAR(GasViscosityPressureTemperature(0.0, 300.0), 1.82e-5, 2e-7);
    EXPECT_GT(GasViscosityPressureTemperature(20e6, 300.0),
              GasViscosityPressureTemperature(1e5, 300.0));

    // Pure water at 25 C and 1 bar: 0.890e-3 Pa s (within the correlation's 1 %).
    CFluidProperties& f = Fluid("$VISCOSITY\n7 0\n");
    EXPECT_NEAR(f.BrineViscosity(1e5, 298.15, 0), 0.890e-3, 0.009e-3);
    // The brine factor at m = 1 and 77 F: 1 - 0.00187 + 0.000218
    // + (sqrt(77) - 0.0135 * 77) (0.00276 - 0.000344).
    const double water = f.BrineViscosity(1e5, 298.15, 0);
    f.reference_concentration = 1000.0;
    const double g =
        1.0 - 0.00187 + 0.000218 + (std::sqrt(77.0) - 0.0135 * 77.0) * (0.00276 - 0.000344);
    EXPECT_NEAR(f.BrineViscosity(1e5, 298.15, 0) / water, g, 1e-12);
    // Warmer water is less viscous: 0.547e-3 Pa s at 50 C.
    f.reference_concentration = 0.0;
    EXPECT_NEAR(f.BrineViscosity(1e5, 323.15, 0), 0.547e-3, 0.01e-3);
}

TEST_F(FluidViscosityThermal, ViscosityRefusals)
{
    ConstantFields();
    CFluidProperties& f = Fluid("$FLUID_TYPE\nGAS\n$VISCOSITY\n4\n");
    PMX_EXPECT_FATAL(Given(&CFluidProperties::Viscosity, f, 0.0, 300, 0),
                     "viscosity model 4 of fluid GAS needs a positive pressure");
    f.viscosity_model = 12;
    PMX_EXPECT_FATAL(Given(&CFluidProperties::Viscosity, f, 1e6, 300, 0),
                     "Error in CFluidProperties::Viscosity: no valid model 12 for fluid GAS");
}

// IAPWS-IF97, table 5 of the release: isobaric heat capacities of region 1.
TEST_F(FluidViscosityThermal, HeatCapacityIF97AgainstTheVerificationValues)
{
    struct Case
    {
        double p, T, cp;
    };
    for (const Case& c :
         {Case{3e6, 300, 4173.01218}, Case{80e6, 300, 4010.08987}, Case{3e6, 500, 4655.80682}})
        EXPECT_NEAR(LiquidHeatCapacityIF97(c.p, c.T, 0), c.cp, 1e-8 * c.cp) << c.p << " " << c.T;

    ConstantFields();
    CFluidProperties& f = Fluid("$SPECIFIC_HEAT_CAPACITY\n2 0\n");
    EXPECT_DOUBLE_EQ(Given(&CFluidProperties::SpecificHeatCapacity, f, 3e6, 300, 0),
                     LiquidHeatCapacityIF97(3e6, 300, 0));
    f.element = &point_;
    EXPECT_DOUBLE_EQ(f.SpecificHeatCapacity(), LiquidHeatCapacityIF97(2e5, 300, 0));
    // The last result stays in the fluid.
    EXPECT_DOUBLE_EQ(f.specific_heat_capacity, LiquidHeatCapacityIF97(2e5, 300, 0));
    f.heat_capacity_model = 1;
    EXPECT_DOUBLE_EQ(f.SpecificHeatCapacity(), LiquidHeatCapacityIF97(2e5, 300, 0));
    f.heat_capacity_model = 0;
    EXPECT_DOUBLE_EQ(f.SpecificHeatCapacity(), 1.0);
}

TEST_F(FluidViscosityThermal, HeatConductivity)
{
    CFluidProperties& f = Fluid("$HEAT_CONDUCTIVITY\n1\n");
    EXPECT_DOUBLE_EQ(f.HeatConductivity(), 0.6);
    f.heat_conductivity_model = 2;
    // Water at 25 C and 1 bar: 0.607 W/(m K) in the IAPWS formulation.
    const double lambda = Given(&CFluidProperties::HeatConductivity, f, 1e5, 298.15, 0);
    EXPECT_NEAR(lambda, 0.607, 0.003);
    EXPECT_NEAR(f.LiquidHeatConductivity(1e5, 350.0, 0), 0.668, 0.004);
    // Model 1 returns the last result of model 2.
    f.heat_conductivity_model = 1;
    EXPECT_DOUBLE_EQ(f.HeatConductivity(), lambda);
}

TEST_F(FluidViscosityThermal, VapourDensity)
{
    EXPECT_NEAR(SaturatedVapourDensity(373.15), 0.001 * std::exp(19.81 - 4975.9 / 373.15), 1e-15);
    EXPECT_NEAR(SaturatedVapourDensity(373.15), 0.649, 5e-4);
    const double h = 1e-4;
    const double numeric =
        (SaturatedVapourDensity(330.0 + h) - SaturatedVapourDensity(330.0 - h)) / (2 * h);
    EXPECT_NEAR(SaturatedVapourDensityDerivative(330.0), numeric, 1e-6 * numeric);
}

// With the linear curve c(T) = 1000 + 2 T the trapezoid sums are exact:
// H(T) = 1000 T + T^2.
TEST_F(FluidViscosityThermal, EnthalpyAndLatentHeat)
{
    dir_.Write("m.nqd", "#CURVE\n0 1000\n1000 3000\n#STOP\n");
    testing::internal::CaptureStdout();
    CURRead(dir_ / "m");
    testing::internal::GetCapturedStdout();
    heat_transport_present = true;
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"});
    AddProcess(LIQUID_FLOW, {"PRESSURE1"});
    CFluidProperties& f = Fluid("$SPECIFIC_HEAT_CAPACITY\n3 270 280 1\n");
    EXPECT_DOUBLE_EQ(f.Enthalpy(300.0), 0.0);  // only model 5 integrates
    f.heat_capacity_model = 5;
    EXPECT_NEAR(f.Enthalpy(300.0), 1000.0 * 300.0 + 300.0 * 300.0, 1e-6);
    f.heat_capacity_model = 3;

    FakeElementPoint point = FakeElementPoint::Centre(1.0);
    f.element = &point;
    // Inside (T1, T2): (H(Tn) - H(To)) / (Tn - To) = 1000 + (Tn + To).
    SetAllNodes(heat, "TEMPERATURE1", 272.0, 276.0);
    EXPECT_NEAR(f.HeatCapacityWithLatentHeat(), 1000.0 + 272.0 + 276.0, 1e-6);
    EXPECT_EQ(f.heat_capacity_model, 3);
    // No change in temperature: the difference quotient is 0.
    SetAllNodes(heat, "TEMPERATURE1", 275.0, 275.0);
    EXPECT_DOUBLE_EQ(f.HeatCapacityWithLatentHeat(), 0.0);
    // Outside: the curve at the current temperature.
    SetAllNodes(heat, "TEMPERATURE1", 290.0, 300.0);
    EXPECT_DOUBLE_EQ(f.HeatCapacityWithLatentHeat(), 1000.0 + 2.0 * 300.0);

    // Model 4 outside the interval: the vapour term at the current
    // temperature x with rho the node-value density.
    MFPClear();
    CFluidProperties& g = Fluid("$SPECIFIC_HEAT_CAPACITY\n4 270 280 2000 334000\n");
    g.element = &point;
    const double x = 300.0, p = 0.0, rho = 1000.0, Rv = 461.5;
    const double e = std::exp(p / (rho * x * Rv));
    const double u =
        e * 4.9759 * std::exp(19.81 - 4975.9 / x) / (x * x) - rho * e * p / (x * x * rho * Rv);
    EXPECT_NEAR(g.HeatCapacityWithLatentHeat(), (u / rho) * ((x - 270.0) * 2000.0 + 334000.0),
                1e-12);
    // Inside, model 4 has no heat capacity curve to integrate.
    SetAllNodes(heat, "TEMPERATURE1", 272.0, 276.0);
    PMX_EXPECT_FATAL(g.HeatCapacityWithLatentHeat(), "has no heat capacity curve");
    // Without an element there are no time levels.
    g.element = nullptr;
    PMX_EXPECT_FATAL(g.HeatCapacityWithLatentHeat(), "needs both time levels of the temperature");
}

TEST_F(FluidViscosityThermal, PropertiesAtANode)
{
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {}, 3);
    CNQProcess& mass = AddProcess(MASS_TRANSPORT, {"Isochlor"}, {}, 3);
    SetLevels(flow, "PRESSURE1", 1, 3e5, 9e9);  // the old level counts
    SetLevels(mass, "Isochlor", 1, 0.5, 9.0);
    ReadFluids(
        "#FLUID_PROPERTIES\n$DENSITY\n1 1010\n$VISCOSITY\n2 1e-3 1e5 1e-7\n"
        "#FLUID_PROPERTIES\n$DENSITY\n3 1000 0.1 0.7\n$SPECIFIC_HEAT_CAPACITY\n2 0.1\n#STOP\n");
    fluid_properties[0]->evaluation_mode = 2;
    EXPECT_DOUBLE_EQ(MFPGetNodeValue(1, "DENSITY1", 0), 1010.0);
    EXPECT_DOUBLE_EQ(MFPGetNodeValue(1, "VISCOSITY", -1), 1e-3 * (1.0 + 1e-7 * 2e5));
    EXPECT_EQ(fluid_properties[0]->evaluation_mode, 2);  // restored
    EXPECT_EQ(fluid_properties[0]->node, 1);
    // The concentration of model 3 is the first variable of its list.
    EXPECT_DOUBLE_EQ(MFPGetNodeValue(1, "DENSITY", 1), 1000.0 * (1.0 + 0.7 * 0.4));
    testing::internal::CaptureStdout();
    EXPECT_DOUBLE_EQ(MFPGetNodeValue(1, "PERMEABILITY", 0), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MFPGetNodeValue: no MFP data\n");
    // Heat capacity model 2 reads the temperature, which no process holds.
    PMX_EXPECT_FATAL(MFPGetNodeValue(1, "SPECIFIC_HEAT", 1),
                     "heat capacity model 2 of fluid WATER reads the node values of TEMPERATURE1, "
                     "which no process holds");
    PMX_EXPECT_FATAL(MFPGetNodeValue(1, "DENSITY", 2),
                     "Error in MFPGetNodeValue: the fluid file has no phase 2");
}
}  // namespace
