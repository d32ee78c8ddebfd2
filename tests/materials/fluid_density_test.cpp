// Fluid density models on given values and on node values, the IAPWS-IF97
// water density, the phase-transition lookup and the density derivatives.
#include <cmath>

#include "materials_test_support.h"
#include "mesh_support.h"

using materials_test::AddProcess;
using materials_test::FakeElementPoint;
using materials_test::MaterialsTest;
using materials_test::SetLevels;

namespace
{
class FluidDensity : public MaterialsTest
{
protected:
    double Given(CFluidProperties& f, double p, double T, double C)
    {
        double values[3] = {p, T, C};
        return f.Density(values);
    }
};

TEST_F(FluidDensity, ModelsOnGivenValues)
{
    struct Case
    {
        const char* line;
        double p, T, C;
        double expected;
    };
    const Case cases[] = {
        {"0 x", 5e5, 300, 0, 1.0},
        {"1 1020", 5e5, 300, 0, 1020.0},
        // rho0 (1 + beta_p (p - p0))
        {"2 1000 1e5 4.5e-10", 2e5, 300, 0, 1000.0 * (1.0 + 4.5e-10 * 1e5)},
        // a negative pressure counts as 0: rho0 (1 - beta_p p0)
        {"2 1000 1e5 4.5e-10", -5.0, 300, 0, 1000.0 * (1.0 - 4.5e-10 * 1e5)},
        {"3 1000 0.1 0.7", 0, 0, 0.3, 1000.0 * (1.0 + 0.7 * 0.2)},
        {"3 1000 0.1 0.7", 0, 0, -0.3, 1000.0 * (1.0 - 0.7 * 0.1)},
        {"4 1000 293 -2e-4", 0, 313, 0, 1000.0 * (1.0 - 2e-4 * 20.0)},
        {"5 1000 0.1 0.7 293 -2e-4", 0, 313, 0.3, 1000.0 * (1.0 + 0.7 * 0.2 - 2e-4 * 20.0)},
        {"6 1000 1e5 4.5e-10 293 -2e-4", 3e5, 313, 0, 1000.0 * (1.0 + 4.5e-10 * 2e5 - 2e-4 * 20.0)},
        // ideal gas M p / (R T) with the default molar mass of air
        {"7", 101325, 293, 0, 28.96 * 101325.0 / (8314.41 * 293.0)},
    };
    for (const Case& c : cases)
    {
        MFPClear();
        CFluidProperties& f = Fluid(std::string("$DENSITY\n") + c.line + "\n");
        EXPECT_NEAR(Given(f, c.p, c.T, c.C), c.expected, 1e-12 * c.expected) << c.line;
    }
    MFPClear();
    EXPECT_NEAR(Given(Fluid("$DENSITY\n7\n"), 101325, 293, 0), 1.2045, 5e-5);
}

// IAPWS-IF97, table 5 of the release: specific volumes of region 1.
TEST_F(FluidDensity, WaterDensityIF97AgainstTheVerificationValues)
{
    CFluidProperties& f = Fluid("$DENSITY\n8 0\n");
    struct Case
    {
        double p, T, v;
    };
    for (const Case& c : {Case{3e6, 300, 0.100215168e-2}, Case{80e6, 300, 0.971180894e-3},
                          Case{3e6, 500, 0.120241800e-2}})
    {
        // The published values carry nine significant digits.
        EXPECT_NEAR(f.WaterDensityIF97(c.p, c.T, 0), 1.0 / c.v, 1e-8 / c.v) << c.p << " " << c.T;
        EXPECT_NEAR(Given(f, c.p, c.T, 0), 1.0 / c.v, 1e-8 / c.v);
    }
    EXPECT_NEAR(Given(f, 3e6, 300, 0), 997.85, 0.005);
    f.reference_concentration = 25.0;  // an additive density
    EXPECT_NEAR(Given(f, 3e6, 300, 0), 997.85 + 25.0, 0.005);
}

TEST_F(FluidDensity, FunctionModelTakesT0WithoutHeatTransport)
{
    // M(x, y) = x + 2 y on [0, 1] x [0, 1].
    dir_.Write(
        "m.fct",
        "#FUNCTION\n$TYPE\nM\n$DIMENSION\n2 2\n$MATRIX\n0 0 0\n1 0 1\n0 1 2\n1 1 3\n#STOP\n");
    testing::internal::CaptureStdout();
    FCTRead(dir_ / "m");
    testing::internal::GetCapturedStdout();
    CFluidProperties& f = Fluid("$FLUID_NAME\nM\n$DENSITY\n10 0.25 PRESSURE1\n");
    double values[3] = {0.5, 0.75, 0.0};
    EXPECT_DOUBLE_EQ(f.Density(values), 0.25 + 2 * 0.5);
    EXPECT_DOUBLE_EQ(values[1], 0.25);  // the caller's temperature is replaced
    heat_transport_present = true;
    double hot[3] = {0.5, 0.75, 0.0};
    EXPECT_DOUBLE_EQ(f.Density(hot), 0.75 + 2 * 0.5);
    EXPECT_DOUBLE_EQ(hot[1], 0.75);
}

// Node values: the variables of the model's list, interpolated at the
// Gauss point and blended with theta between the two time levels.
TEST_F(FluidDensity, ModelsOnNodeValues)
{
    heat_transport_present = true;
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {"HEAD"});
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"});
    CNQProcess& mass = AddProcess(MASS_TRANSPORT, {"CONCENTRATION1"});
    // Pressure old 1e5 .. 4e5 and new 2e5 .. 5e5 at the nodes 0..3.
    for (long n = 0; n < 4; ++n)
    {
        SetLevels(flow, "PRESSURE1", n, 1e5 * (n + 1), 1e5 * (n + 2));
        SetLevels(heat, "TEMPERATURE1", n, 290.0 + n, 300.0 + n);
        SetLevels(mass, "CONCENTRATION1", n, 0.1 * n, 0.2 * n);
    }
    FakeElementPoint point;
    point.nodes = {0, 1, 2, 3};
    point.shape = {0.1, 0.2, 0.3, 0.4};
    point.theta = 0.5;
    // Gauss-point values: old p = 3e5, new 4e5; T 292, 302; C 0.2, 0.4.
    const double p = 3.5e5, T = 297.0, C = 0.3;

    struct Case
    {
        const char* line;
        double expected;
    };
    const Case cases[] = {
        {"1 1020", 1020.0},
        {"2 1000 1e5 4.5e-10", 1000.0 * (1.0 + 4.5e-10 * (p - 1e5))},
        {"4 1000 293 -2e-4", 1000.0 * (1.0 - 2e-4 * (T - 293.0))},
        {"5 1000 0.1 0.7 293 -2e-4", 1000.0 * (1.0 + 0.7 * (C - 0.1) - 2e-4 * (T - 293.0))},
        {"6 1000 1e5 4.5e-10 293 -2e-4", 1000.0 * (1.0 + 4.5e-10 * (p - 1e5) - 2e-4 * (T - 293.0))},
        {"7", 28.96 * p / (8314.41 * T)},
        {"8 0", 0.0},  // compared with the given-values path below
    };
    for (const Case& c : cases)
    {
        MFPClear();
        CFluidProperties& f = Fluid(std::string("$DENSITY\n") + c.line + "\n");
        f.element = &point;
        const double expected = f.density_model == 8 ? Given(f, p, T, 0) : c.expected;
        EXPECT_NEAR(f.Density(), expected, 1e-12 * expected) << c.line;
        EXPECT_DOUBLE_EQ(f.primary_variable[0], f.density_variables.empty()                ? 0.0
                                                : f.density_variables[0] == "PRESSURE1"    ? p
                                                : f.density_variables[0] == "TEMPERATURE1" ? T
                                                                                           : C)
            << c.line;
    }

    MFPClear();
    CFluidProperties& f = Fluid("$DENSITY\n6 1000 1e5 4.5e-10 293 -2e-4\n");
    f.element = &point;
    f.Density();
    EXPECT_DOUBLE_EQ(f.primary_variable_t0[0], 3e5);
    EXPECT_DOUBLE_EQ(f.primary_variable_t1[0], 4e5);
    EXPECT_DOUBLE_EQ(f.primary_variable_t1[1], 302.0);
    // Element means (mode 2): p old 2.5e5, new 3.5e5; T 291.5, 301.5.
    f.evaluation_mode = 2;
    EXPECT_NEAR(f.Density(), 1000.0 * (1.0 + 4.5e-10 * 2e5 - 2e-4 * (296.5 - 293.0)), 1e-9);
    // Mode 3: the old level at the Gauss point.
    f.evaluation_mode = 3;
    EXPECT_NEAR(f.Density(), 1000.0 * (1.0 + 4.5e-10 * 2e5 - 2e-4 * (292.0 - 293.0)), 1e-9);
    // Mode 1 loads nothing: the models see zeros.
    f.evaluation_mode = 1;
    EXPECT_NEAR(f.Density(), 1000.0 * (1.0 + 4.5e-10 * (0.0 - 1e5) - 2e-4 * (0.0 - 293.0)), 1e-9);
    // Without an element object nothing is loaded either.
    f.evaluation_mode = 0;
    f.element = nullptr;
    f.primary_variable[0] = 1e5;
    f.primary_variable[1] = 293.0;
    EXPECT_DOUBLE_EQ(f.Density(), 1000.0);
}

TEST_F(FluidDensity, IsothermalNodeModelsUseT0)
{
    CNQProcess& flow = AddProcess(GROUNDWATER_FLOW, {"PRESSURE1"});
    materials_test::SetAllNodes(flow, "PRESSURE1", 2e5, 2e5);
    FakeElementPoint point = FakeElementPoint::Centre();
    CFluidProperties& f = Fluid("$DENSITY\n7\n$TEMPERATURE\n300\n");
    f.element = &point;
    EXPECT_NEAR(f.Density(), 28.96 * 2e5 / (8314.41 * 300.0), 1e-12);
}

TEST_F(FluidDensity, NodeModelThatReadsAVariableNoProcessHoldsEndsTheRun)
{
    AddProcess(LIQUID_FLOW, {"PRESSURE1"});
    FakeElementPoint point = FakeElementPoint::Centre();
    CFluidProperties& f = Fluid("$FLUID_TYPE\nLIQUID\n$DENSITY\n6 1000 1e5 4.5e-10 293 -2e-4\n");
    f.element = &point;
    testing::internal::CaptureStdout();
    PMX_EXPECT_FATAL(f.Density(),
                     "Error in CFluidProperties::Density: density model 6 of fluid "
                     "LIQUID reads the node values of TEMPERATURE1, which no process holds");
    testing::internal::GetCapturedStdout();
    // Given values need no process.
    double values[3] = {1e5, 293.0, 0.0};
    EXPECT_DOUBLE_EQ(f.Density(values), 1000.0);
}

TEST_F(FluidDensity, ModelWithoutFormulaEndsTheRun)
{
    CFluidProperties& f = Fluid("$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n");
    double values[3] = {1e6, 300.0, 0.0};
    // A model number set by hand that no model has.
    f.density_model = 9;
    PMX_EXPECT_FATAL(f.Density(values),
                     "Error in CFluidProperties::Density: no valid model 9 for fluid GAS");
}

// d(rho)/dp and d(rho)/dT by the compressibility models, against the
// analytic derivatives of the linear laws.
TEST_F(FluidDensity, Derivatives)
{
    CFluidProperties& f =
        Fluid("$DENSITY\n6 1000 1e5 4.5e-10 293 -2e-4\n$COMPRESSIBILITY\n3 1000 3 2\n");
    EXPECT_NEAR(f.DensityPressureDerivative(3e5, 300.0), 1000.0 * 4.5e-10, 1e-15);
    EXPECT_NEAR(f.DensityTemperatureDerivative(3e5, 300.0), 1000.0 * -2e-4, 1e-12);
    EXPECT_DOUBLE_EQ(f.DensityPressureDerivative(-1.0, 300.0), 0.0);
    EXPECT_DOUBLE_EQ(f.DensityTemperatureDerivative(-1.0, 300.0), 0.0);
    f.compressibility_pressure_model = 1;
    f.compressibility_pressure_step = 7;
    EXPECT_DOUBLE_EQ(f.DensityPressureDerivative(3e5, 300.0), 7.0);
    f.compressibility_temperature_model = 0;
    EXPECT_DOUBLE_EQ(f.DensityTemperatureDerivative(3e5, 300.0), 0.0);

    // The IF97 density against a finer central difference.
    MFPClear();
    CFluidProperties& w = Fluid("$DENSITY\n8 0\n$COMPRESSIBILITY\n3 1000 3 1\n");
    const double dp =
        (w.WaterDensityIF97(3e6 + 1.0, 300.0, 0) - w.WaterDensityIF97(3e6 - 1.0, 300.0, 0)) / 2.0;
    const double dT =
        (w.WaterDensityIF97(3e6, 300.001, 0) - w.WaterDensityIF97(3e6, 299.999, 0)) / 0.002;
    EXPECT_NEAR(w.DensityPressureDerivative(3e6, 300.0), dp, 1e-4 * std::fabs(dp));
    EXPECT_NEAR(w.DensityTemperatureDerivative(3e6, 300.0), dT, 1e-3 * std::fabs(dT));
}

// Model 18: the densities that the phase transition writes into the
// MULTI_PHASE_FLOW process.
TEST_F(FluidDensity, PhaseTransitionLookup)
{
    // Two quadrilaterals on a 3 x 2 node grid.
    all_meshes.push_back(materials_test::TwoQuadMesh());
    CFluidProperties& f = Fluid("$DENSITY\n18\n$VISCOSITY\n18\n");
    double values[3] = {0.0, 0.0, 7.0};
    testing::internal::CaptureStdout();
    PMX_EXPECT_FATAL(f.Density(values),
                     "The Phase_Transition_Model should be used together with the density and "
                     "viscosity model 18 !\nThe run is terminated now ...\n");
    testing::internal::GetCapturedStdout();

    CNQProcess& mp = AddProcess(MULTI_PHASE_FLOW, {"PRESSURE1"},
                                {"DENSITY1", "DENSITY2", "VISCOSITY1", "VISCOSITY2"}, 6);
    mp.phase_transition = 1;
    for (long n = 0; n < 6; ++n)
    {
        SetLevels(mp, "DENSITY1", n, 1000.0 + n, 0.0);
        SetLevels(mp, "VISCOSITY1", n, 1e-3 * (n + 1), 0.0);
    }
    // Element 0 has the nodes 0, 1, 4, 3, all at the same distance from its
    // centroid: the inverse-distance mean is the plain mean.
    values[0] = 0.0;
    values[1] = -1.0;
    EXPECT_DOUBLE_EQ(f.Density(values), 1000.0 + (0 + 1 + 4 + 3) / 4.0);
    EXPECT_DOUBLE_EQ(values[2], 0.0);  // the phase
    double v[3] = {0.0, -1.0, 0.0};
    EXPECT_DOUBLE_EQ(f.Viscosity(v), 1e-3 * (1 + 2 + 5 + 4) / 4.0);

    // At a Gauss point: the element object interpolates.
    FakeElementPoint point;
    point.element = 1;
    point.nodes = {1, 2, 5, 4};
    point.shape = {1.0, 0.0, 0.0, 0.0};
    f.element = &point;
    double gp[3] = {1.0, 0.0, 0.0};
    EXPECT_DOUBLE_EQ(f.Density(gp), 1001.0);
    EXPECT_DOUBLE_EQ(f.Density(), 1001.0);  // node path: the bound element
    all_meshes[0]->element_list[1]->mark = false;
    EXPECT_DOUBLE_EQ(f.Density(gp), 0.0);

    // At a node.
    EXPECT_DOUBLE_EQ(MFPGetNodeValue(4, "DENSITY", 0), 1004.0);
    EXPECT_DOUBLE_EQ(MFPGetNodeValue(4, "VISCOSITY", 0), 5e-3);
}
}  // namespace
