// Relative permeability, capillary pressure, saturation and their
// derivatives.
#include <cfloat>
#include <cmath>

#include "materials_test_support.h"

using materials_test::AddProcess;
using materials_test::MaterialsTest;

namespace
{
constexpr double kEps = DBL_EPSILON;

class Saturation : public MaterialsTest
{
protected:
    // A medium of a RICHARDS_FLOW process with a LIQUID of density 1000.
    CMediumProperties& RichardsMedium(const std::string& block)
    {
        Fluid("$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n");
        CMediumProperties& m = Medium(block);
        m.process = &AddProcess(RICHARDS_FLOW, {"PRESSURE1"});
        return m;
    }
};

// The worked van Genuchten and Brooks-Corey cases, relative 1e-6.
TEST_F(Saturation, VanGenuchtenAndBrooksCorey)
{
    CMediumProperties& m = RichardsMedium(
        "$PERMEABILITY_SATURATION\n4 0 1 0.5\n$CAPILLARY_PRESSURE\n4 1\n");
    auto near = [](double value, double expected)
    { EXPECT_NEAR(value, expected, 1e-6 * std::fabs(expected)); };
    near(m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.5), 16991.418);
    near(m.SaturationCapillaryPressureFunction(16991.418, 0), 0.5);
    near(m.PermeabilitySaturationFunction(0.5, 0), 0.0126920);
    m.relative_permeability_model[0] = 15;
    near(m.PermeabilitySaturationFunction(0.5, 0), 0.530330);
    // Brooks-Corey with lambda 2 and no residual saturations.
    m.saturation_exponent = {2.0, 2.0};
    m.relative_permeability_model[0] = 6;
    near(m.PermeabilitySaturationFunction(0.5, 0), 0.0625);
    m.relative_permeability_model[0] = 66;
    near(m.PermeabilitySaturationFunction(0.5, 0), 0.1875);
    m.capillary_pressure_model = 6;
    m.capillary_pressure_parameter = 1e4;
    near(m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.5), 14142.136);
    near(m.SaturationCapillaryPressureFunction(14142.136, 0), 0.5);
}

TEST_F(Saturation, ClampsAndBounds)
{
    CMediumProperties& m = RichardsMedium(
        "$PERMEABILITY_SATURATION\n2 0.1 0.9\n$CAPILLARY_PRESSURE\n4 2\n");
    // Model 2 is bounded by the maximum saturation, not by 1.
    EXPECT_DOUBLE_EQ(m.PermeabilitySaturationFunction(0.9, 0), 0.9);
    EXPECT_DOUBLE_EQ(m.PermeabilitySaturationFunction(0.05, 0), m.minimum_relative_permeability);
    // Models 4 and 14 are one law.
    m.saturation_exponent[0] = 0.6;
    for (double S : {0.0, 0.15, 0.4, 0.77, 1.2})
    {
        m.relative_permeability_model[0] = 4;
        const double k4 = m.PermeabilitySaturationFunction(S, 0);
        m.relative_permeability_model[0] = 14;
        EXPECT_EQ(m.PermeabilitySaturationFunction(S, 0), k4) << S;
        EXPECT_GE(k4, 0.0);
        EXPECT_LE(k4, 1.0);
    }
    // Capillary pressure at and beyond the bounds is that of the clamped
    // saturation; never below eps.
    const double at_max = m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.9 - kEps);
    EXPECT_EQ(m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.95), at_max);
    EXPECT_GE(at_max, kEps);
    EXPECT_EQ(m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.0),
              m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.1 + kEps));
    // Zero capillary pressure is the maximum saturation less eps; saturation
    // and capillary pressure invert each other.
    EXPECT_EQ(m.SaturationCapillaryPressureFunction(0.0, 0), 0.9 - kEps);
    for (double S : {0.2, 0.5, 0.8})
        EXPECT_NEAR(m.SaturationCapillaryPressureFunction(
                        m.CapillaryPressureFunction(0, nullptr, 1.0, 0, S), 0),
                    S, 1e-12)
            << S;
}

TEST_F(Saturation, SinglePhaseFlowKeepsFullPermeability)
{
    CMediumProperties& m = Medium("$PERMEABILITY_SATURATION\n4 0 1 0.5\n");
    m.process = &AddProcess(LIQUID_FLOW, {"PRESSURE1"});
    for (int model : {0, 2, 4, 6, 66, 99})
    {
        m.relative_permeability_model[0] = model;
        EXPECT_EQ(m.PermeabilitySaturationFunction(0.3, 0), 1.0) << model;
    }
    // Without a process: the message and 1.
    m.process = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.PermeabilitySaturationFunction(0.3, 0), 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CMediumProperties::PermeabilitySaturationFunction: no PCS data\n");
}

TEST_F(Saturation, Derivatives)
{
    CMediumProperties& m = RichardsMedium(
        "$PERMEABILITY_SATURATION\n4 0.1 1 0.5\n$CAPILLARY_PRESSURE\n4 2\n");
    // dS/dpc of van Genuchten: with x = alpha pc / (rho g) and Se = (1 +
    // x^(1/(1-m)))^(-m), |dSe/dpc| = m/(1-m) x^(1/(1-m)) (1 + x^(1/(1-m)))^(-m-1) / pc
    const double S = 0.6, Sr = 0.1, mm = 0.5;
    const double pc = m.CapillaryPressureFunction(0, nullptr, 1.0, 0, S);
    const double y = std::pow(2.0 * pc / (1000.0 * 9.81), 1.0 / (1.0 - mm));
    const double exact = (1.0 - Sr) * mm / (1.0 - mm) * y * std::pow(1.0 + y, -mm - 1.0) / pc;
    m.evaluation_mode = 1;
    // Central differences with delta 0.001: second order, relative 1e-5.
    EXPECT_NEAR(m.SaturationCapillaryPressureDerivative(S, 1000.0, 1.0), exact, 1e-5 * exact);
    EXPECT_EQ(m.evaluation_mode, 0);
    EXPECT_NEAR(m.CapillaryPressureSaturationDerivative(S, 1000.0, 1.0), -1.0 / exact,
                1e-5 / exact);
    // The models without capillary pressure give 0 and leave mode 2.
    for (int model : {1, 2, 3, 5, 7, 8})
    {
        m.capillary_pressure_model = model;
        m.evaluation_mode = 0;
        EXPECT_EQ(m.SaturationCapillaryPressureDerivative(S, 1000.0, 1.0), 0.0) << model;
        EXPECT_EQ(m.evaluation_mode, 2) << model;
    }
    // Brooks-Corey in closed form: -pe Sd^(-1/l) / (l Sd).
    m.capillary_pressure_model = 6;
    m.capillary_pressure_parameter = 1e4;
    m.residual_saturation = {0.1, 0.0};
    m.saturation_exponent = {2.0, 2.0};
    const double Sd = (0.5 - 0.1) / 0.9;
    EXPECT_DOUBLE_EQ(m.CapillaryPressureSaturationDerivative(0.5, 1000.0, 1.0),
                     -1e4 * std::pow(Sd, -0.5) / (2.0 * Sd));
}

TEST_F(Saturation, ModelsWithoutFormulaEndTheRun)
{
    CMediumProperties& m = RichardsMedium("$NAME\nSAND\n");
    m.relative_permeability_model[0] = 5;
    PMX_EXPECT_FATAL(m.PermeabilitySaturationFunction(0.5, 0),
                     "Error in CFluidProperties::PermeabilitySaturationFunction: no valid material "
                     "model\nmedium SAND: relative permeability model 5 has no formula");
    m.relative_permeability_model[2] = 16;
    PMX_EXPECT_FATAL(m.PermeabilitySaturationFunction(0.5, 2), "relative permeability (phase 2) model 16");
    // The default capillary model -1.
    PMX_EXPECT_FATAL(m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.5),
                     "Error in CFluidProperties::CapillaryPressure: no valid material model\nmedium "
                     "SAND: capillary pressure model -1 has no formula");
    m.capillary_pressure_model = 3;
    PMX_EXPECT_FATAL(m.SaturationCapillaryPressureFunction(100.0, 0),
                     "Error in CMediumProperties::SaturationCapillaryPressureFunction: no valid "
                     "material model\nmedium SAND: capillary pressure model 3 has no formula");
    // Van Genuchten needs the LIQUID (capillary pressure) and fluid i
    // (saturation).
    m.capillary_pressure_model = 4;
    m.capillary_pressure_parameter = 1.0;
    m.saturation_exponent[0] = 0.5;
    fluid_properties.front()->fluid_type = "WATER";
    PMX_EXPECT_FATAL(m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.5),
                     "medium SAND needs the density of the LIQUID fluid");
    PMX_EXPECT_FATAL(m.SaturationCapillaryPressureFunction(100.0, 1),
                     "needs the density of fluid phase 1; the fluid file gives 1 fluids");
}
}  // namespace
