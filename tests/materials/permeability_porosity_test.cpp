// Permeability tensors and laws, and the porosity models of a medium.
#include <cmath>

#include "materials_test_support.h"

using materials_test::AddProcess;
using materials_test::FakeElementPoint;
using materials_test::MaterialsTest;
using materials_test::SetAllNodes;

namespace
{
using Tensor = std::array<double, 9>;

class Permeability : public MaterialsTest
{
};

TEST_F(Permeability, TensorByDimensionAndType)
{
    struct Case
    {
        const char* block;
        Tensor expected;
    };
    const Case cases[] = {
        {"$GEOMETRY_DIMENSION\n3\n", {1e-13, 0, 0, 0, 1e-13, 0, 0, 0, 1e-13}},
        {"$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nISOTROPIC 2e-12\n", {2e-12, 0, 0, 2e-12}},
        {"$GEOMETRY_DIMENSION\n1\n$PERMEABILITY_TENSOR\nISOTROPIC 2e-12\n", {2e-12}},
        // Orthotropic and anisotropic tensors ignore the permeability model.
        {"$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nORTHOTROPIC 1e-12 2e-12\n"
         "$PERMEABILITY_FUNCTION_DEFORMATION\n1 0.5\n",
         {1e-12, 0, 0, 2e-12}},
        {"$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\nORTHOTROPIC 1 2 3\n",
         {1, 0, 0, 0, 2, 0, 0, 0, 3}},
        {"$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nANISOTROPIC 1 0.5 0.5 2\n",
         {1, 0.5, 0.5, 2}},
        {"$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\nANISOTROPIC 1 2 3 4 5 6 7 8 9\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"$GEOMETRY_DIMENSION\n1\n$PERMEABILITY_TENSOR\nANISOTROPIC 1 2\n", {}},
    };
    for (const Case& c : cases)
    {
        MMPClear();
        EXPECT_EQ(Medium(c.block).PermeabilityTensor(0), c.expected) << c.block;
    }
}

TEST_F(Permeability, PorosityLaws)
{
    const double k = 1e-12;
    EXPECT_DOUBLE_EQ(PermeabilityPorosityCubicLaw(k, 0.3, 0.3), k);
    EXPECT_DOUBLE_EQ(PermeabilityPorosityCubicLaw(k, 0.3, 1.0), k);  // n out of range
    EXPECT_DOUBLE_EQ(PermeabilityPorosityCubicLaw(k, 0.0, 0.2), k);
    EXPECT_DOUBLE_EQ(PermeabilityPorosityCubicLaw(2.0, 0.3, 0.2), 2.0);
    EXPECT_DOUBLE_EQ(PermeabilityPorosityCubicLaw(k, 0.2, 0.4), 8.0 * k);
    // Tight rock below 1e-20 m^2 still follows the law.
    EXPECT_DOUBLE_EQ(PermeabilityPorosityCubicLaw(1e-22, 0.2, 0.4), 8e-22);
    EXPECT_DOUBLE_EQ(PermeabilityPorosityCubicLaw(0.0, 0.2, 0.4), 0.0);
    // (n / nref)^3 ((1 - nref) / (1 - n))^2 = 8 (0.8 / 0.6)^2
    EXPECT_DOUBLE_EQ(PermeabilityKozenyCarman(k, 0.2, 0.4), k * 8.0 * (0.8 / 0.6) * (0.8 / 0.6));
    EXPECT_DOUBLE_EQ(PermeabilityKozenyCarman(k, 0.2, 0.0), k);
}

// Models 3 and 4 keep the old and new permeability in the element values
// of the medium's process; the reference holds at step 1 (model 3) or 0.
TEST_F(Permeability, PorosityDependentModelsThroughElementValues)
{
    CNQProcess& flow =
        AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {}, 4, {"PERMEABILITY", "POROSITY"}, 2);
    const int iK = flow.FindElementValueIndex("PERMEABILITY");
    const int iN = flow.FindElementValueIndex("POROSITY");
    ASSERT_EQ(iK, 0);
    CMediumProperties& m = Medium(
        "$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n"
        "$PERMEABILITY_FUNCTION_POROSITY\n3 0.2\n");
    m.process = &flow;
    flow.StoreElementValue(1, iN + 1, 0.4);
    time_step_number = 1;
    EXPECT_EQ(m.PermeabilityTensor(1), (Tensor{8e-12, 0, 0, 8e-12}));
    EXPECT_DOUBLE_EQ(flow.FetchElementValue(1, iK), 1e-12);  // the reference
    EXPECT_DOUBLE_EQ(flow.FetchElementValue(1, iK + 1), 8e-12);
    EXPECT_DOUBLE_EQ(flow.FetchElementValue(0, iK + 1), 0.0);  // other elements untouched
    // Later steps move the previous value to the old column.
    time_step_number = 2;
    flow.StoreElementValue(1, iN + 1, 0.2);
    EXPECT_EQ(m.PermeabilityTensor(1), (Tensor{1e-12, 0, 0, 1e-12}));
    EXPECT_DOUBLE_EQ(flow.FetchElementValue(1, iK), 8e-12);

    m.permeability_model = 4;  // Kozeny-Carman, reference at step 0
    time_step_number = 0;
    flow.StoreElementValue(0, iN + 1, 0.4);
    EXPECT_DOUBLE_EQ(m.PermeabilityTensor(0)[0], PermeabilityKozenyCarman(1e-12, 0.2, 0.4));

    // A missing column or process ends the run.
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}, {}, 4, {"PERMEABILITY"}, 2);
    m.process = &heat;
    PMX_EXPECT_FATAL(
        m.PermeabilityTensor(0),
        "Error in CMediumProperties::PermeabilityTensor: medium DEFAULT needs the "
        "element value POROSITY of the HEAT_TRANSPORT process, which it does not have");
    m.process = nullptr;
    PMX_EXPECT_FATAL(m.PermeabilityTensor(0), "medium DEFAULT is bound to no process");
}

TEST_F(Permeability, PorosityLawsOfTheFlowProcessFromStepTwo)
{
    AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}, {}, 4, {"PERMEABILITY", "POROSITY"}, 1);
    CMediumProperties& m =
        Medium("$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_FUNCTION_POROSITY\n5 0.25 2e-12\n");
    for (int step : {0, 1})
    {
        time_step_number = step;
        EXPECT_DOUBLE_EQ(m.PermeabilityTensor(0)[0], 1e-13) << step;  // no process needed
    }
    time_step_number = 2;
    PMX_EXPECT_FATAL(m.PermeabilityTensor(0),
                     "permeability model 5 of medium DEFAULT needs a flow "
                     "process with the element values PERMEABILITY and POROSITY");
    CNQProcess& flow =
        AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {}, 4, {"PERMEABILITY", "POROSITY"}, 1);
    flow.StoreElementValue(0, flow.FindElementValueIndex("POROSITY") + 1, 0.5);
    m.process = &flow;
    const double n = 0.5, q0 = 0.25, q1 = 2e-12;
    // k = q1 (n / q0)^(19/6)
    const double k5 = q1 * std::pow(n / q0, 19.0 / 6.0);
    EXPECT_NEAR(m.PermeabilityTensor(0)[8], k5, 1e-15 * k5);
    EXPECT_DOUBLE_EQ(flow.FetchElementValue(0, flow.FindElementValueIndex("PERMEABILITY") + 1),
                     m.PermeabilityTensor(0)[0]);
    EXPECT_EQ(m.flow_process, &flow);
    const double x = (n / q0 - q0) / (1.0 - q0);
    m.permeability_model = 6;
    m.permeability_porosity_values[2] = 0.4;
    EXPECT_DOUBLE_EQ(m.PermeabilityTensor(0)[0], q1 * (0.4 * x * x * x + 0.6 * x * x));
    m.permeability_model = 7;
    m.permeability_porosity_values[3] = 0.5;
    EXPECT_DOUBLE_EQ(m.PermeabilityTensor(0)[0], q1 * (std::pow(x, 0.4) + 0.5) / 1.5);
}

TEST_F(Permeability, ModelsThatNeedLaterDataRefuse)
{
    dir_.Write("k.dat", "");
    CMediumProperties& m = Medium("$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_DISTRIBUTION\nk.dat\n");
    PMX_EXPECT_FATAL(m.PermeabilityTensor(0),
                     "Error in CMediumProperties::PermeabilityTensor: medium DEFAULT has no "
                     "element-wise PERMEABILITY values on its mesh");
    double factors[3] = {7, 8, 9};
    for (int model : {-1, 0, 1})
    {
        m.stress_permeability_model = model;
        m.PermeabilityFunctionStress(factors, 300.0);
        EXPECT_EQ(factors[0], 7.0);
        EXPECT_EQ(factors[2], 9.0);
    }
}

class Porosity : public MaterialsTest
{
};

TEST_F(Porosity, Models)
{
    CMediumProperties& m = Medium("$POROSITY\n1\n");
    EXPECT_DOUBLE_EQ(m.Porosity(5, 0.5), 0.1);
    m.porosity = 0.25;
    EXPECT_DOUBLE_EQ(m.Porosity(5, 0.5), 0.25);
    // The models without a function return the last porosity.
    for (int model : {2, 3, 5, 6, 10})
    {
        m.porosity_model = model;
        EXPECT_DOUBLE_EQ(m.Porosity(0, 1.0), 0.25) << model;
    }
    m.porosity_model = 9;
    testing::internal::CaptureStdout();
    EXPECT_DOUBLE_EQ(m.Porosity(0, 1.0), 0.25);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown porosity model!\n");

    // Model 11: the distributed value for the element, the medium's value
    // at a Gauss point.
    m.porosity_model = 11;
    FakeElementPoint point;
    point.element = 3;
    EXPECT_DOUBLE_EQ(m.PorosityAtGaussPoint(&point), 0.25);
    EXPECT_EQ(m.porosity_element, 3);
    EXPECT_EQ(m.number, 0);  // the list position stays
    PMX_EXPECT_FATAL(m.Porosity(3, 1.0),
                     "Error in CMediumProperties::Porosity: medium DEFAULT has no element-wise "
                     "POROSITY values on its mesh");
    m.porosity_model = 7;
    PMX_EXPECT_FATAL(m.Porosity(3, 1.0),
                     "Error in CMediumProperties: porosity model 7 of medium DEFAULT needs the "
                     "stresses of the deformation process at element 3, which has no stress "
                     "record");

    // Model 0: the curve at the first porosity variable (0 without one).
    dir_.Write("m.nqd", "#CURVE\n0 0.3\n1e6 0.2\n#STOP\n");
    testing::internal::CaptureStdout();
    CURRead(dir_ / "m");
    testing::internal::GetCapturedStdout();
    MMPClear();
    EXPECT_DOUBLE_EQ(Medium("$POROSITY\n0 1\n").Porosity(0, 1.0), 0.3);
}

// The variables of the porosity models by evaluation mode, observed through
// model 0 with a variable given by hand and the curve y = x.
TEST_F(Porosity, VariablesByEvaluationMode)
{
    dir_.Write("m.nqd", "#CURVE\n0 0\n1e7 1e7\n#STOP\n");
    testing::internal::CaptureStdout();
    CURRead(dir_ / "m");
    testing::internal::GetCapturedStdout();
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"});
    for (long n = 0; n < 4; ++n)
        materials_test::SetLevels(flow, "PRESSURE1", n, 1000.0 * (n + 1), 2000.0 * (n + 1));
    CMediumProperties& m = Medium("$POROSITY\n0 1\n");
    m.porosity_variable_names = {"PRESSURE1"};
    FakeElementPoint point;
    point.element = 0;
    point.nodes = {0, 1, 2, 3};
    point.shape = {0.5, 0.5, 0.0, 0.0};
    point.process_theta[&flow] = 0.25;
    m.element_object = &point;
    // Gauss point: old 1500, new 3000; theta of the argument 0.5.
    EXPECT_DOUBLE_EQ(m.Porosity(0, 0.5), 2250.0);
    // At a Gauss point the theta of the variable's process counts.
    EXPECT_DOUBLE_EQ(m.PorosityAtGaussPoint(&point), 0.75 * 1500.0 + 0.25 * 3000.0);
    // Node 2: old 3000, new 6000.
    m.evaluation_mode = 1;
    EXPECT_DOUBLE_EQ(m.Porosity(2, 0.5), 4500.0);
    // Element means: old 2500, new 5000.
    m.evaluation_mode = 2;
    EXPECT_DOUBLE_EQ(m.Porosity(0, 1.0), 5000.0);

    m.porosity_variable_names = {"TEMPERATURE1"};
    MMPClear();
    CMediumProperties& s = Medium("$POROSITY\n4 0.3 1 1 1 0.1 0.5 1 0.05\n");
    PMX_EXPECT_FATAL(s.Porosity(0, 1.0),
                     "porosity model 4 of medium DEFAULT reads the node values "
                     "of SATURATION1, which no process holds");
    SetAllNodes(AddProcess(RICHARDS_FLOW, {"PRESSURE1"}, {"SATURATION1"}), "SATURATION1", 0.5, 0.5);
    SetAllNodes(AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}), "TEMPERATURE1", 300, 300);
    s.evaluation_mode = 1;
    PMX_EXPECT_FATAL(s.Porosity(0, 1.0),
                     "porosity model 4 of medium DEFAULT at element 0 needs the solid density of "
                     "material group -1, which the solid file (.msp) does not give");
}

// Interlayer swelling: nIL = A (S^a5 - a4^a5) with the Debye length of the
// ion concentration a3; the porosity is max(nref - nIL, a6).
TEST_F(Porosity, InterlayerSwelling)
{
    CNQProcess& p = AddProcess(RICHARDS_FLOW, {"PRESSURE1"}, {}, 4,
                               {"POROSITY_IL", "POROSITY", "n_sw", "n_sw_rate"}, 1);
    CMediumProperties& m = Medium("$POROSITY\n4 0.3 0.5 2 1e-3 0.1 0.6 1.5 0.05\n");
    m.process = &p;
    const double rho_s = 2700.0;
    time_step_size = 1.0;
    current_time = 1.0;  // the first step
    // At S = a4 the interlayer porosity change vanishes.
    EXPECT_DOUBLE_EQ(m.InterlayerSwellingPorosity(rho_s, 0, 0.6, 300.0), 0.3);
    const double il =
        p.FetchElementValue(0, p.FindElementValueIndex("POROSITY_IL") + 1);  // A a4^a5
    // A from the Debye length with the relative permittivity of water
    // 87 exp(-0.00456 (T - 273)).
    const double L = std::sqrt(87.0 * std::exp(-0.00456 * 27.0) * 8.854e-12 * 8.31451 * 300.0 /
                               (2000.0 * 96484.6 * 96484.6 * 0.1));
    const double A = 2.0 * 1e-3 * 0.5 * 1000.0 * rho_s * L;
    EXPECT_NEAR(il, A * std::pow(0.6, 1.5), 1e-12 * il);
    const int sw = p.FindElementValueIndex("n_sw");
    EXPECT_DOUBLE_EQ(p.FetchElementValue(0, sw), std::max(il + 0.05 - 0.3, 0.0));
    EXPECT_DOUBLE_EQ(p.FetchElementValue(0, sw + 1), p.FetchElementValue(0, sw));
    EXPECT_DOUBLE_EQ(p.FetchElementValue(0, p.FindElementValueIndex("n_sw_rate") + 1), 0.0);

    // Temperatures outside [0, 600] K count as 298 K.
    const double at_298 = m.InterlayerSwellingPorosity(rho_s, 0, 0.9, 298.0);
    EXPECT_DOUBLE_EQ(m.InterlayerSwellingPorosity(rho_s, 0, 0.9, 700.0), at_298);
    EXPECT_LT(at_298, 0.3);  // swelling fills the pores
    EXPECT_DOUBLE_EQ(p.FetchElementValue(0, p.FindElementValueIndex("POROSITY") + 1), at_298);
    // Wetting far beyond a4 closes the pores down to the minimum porosity a6.
    EXPECT_DOUBLE_EQ(m.InterlayerSwellingPorosity(rho_s * 1e6, 0, 1.0, 298.0), 0.05);
}
}  // namespace
