// Element terms of heat transport, mass transport and Richards flow, and the
// upwinding and SUPG quantities of the element object.
#include <cfloat>
#include <cmath>

#include "assembly_test_support.h"
#include "materials/component_properties.h"
#include "materials/solid_properties.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::kWater;
using FiniteElement::CFiniteElementStd;

class TransportElement : public AssemblyTest
{
protected:
    void ReadSolids(const std::string& text)
    {
        dir_.Write("m.msp", text);
        testing::internal::CaptureStdout();
        MSPRead(dir_ / "m");
        testing::internal::GetCapturedStdout();
    }
    // A component of the name for the next MASS_TRANSPORT process.
    CompProperties& AddComponent(const std::string& name)
    {
        auto c = std::make_unique<CompProperties>();
        c->name = name;
        c->index = static_cast<int>(component_properties.size());
        CompProperties& ref = *c;
        component_indices[name] = c->index;
        component_properties[c->index] = std::move(c);
        return ref;
    }
    static void SetAll(CNQProcess& p, const std::string& name, double value)
    {
        const int column = p.GetNodeValueIndex(name);
        for (const auto& node : p.mesh->node_list)
        {
            p.StoreNodeValue(node->index, column, value);
            p.StoreNodeValue(node->index, column + 1, value);
        }
    }
};

TEST_F(TransportElement, RichardsStorageIsPorosityTimesCompressibility)
{
    // S S_w + S_w n beta_p + n dS/dpc, with beta_p the fluid's relative
    // compressibility in 1/Pa (not divided by the density).
    AddSquare();
    ReadMaterials(kWater,
                  assembly_test::Medium(2, 1e-12,
                                        "$POROSITY\n1 0.3\n$STORAGE\n1 1e-6\n"
                                        "$PERMEABILITY_SATURATION\n4 0 1 0.5\n"
                                        "$CAPILLARY_PRESSURE\n4 2\n"));
    CNQProcess& p = Create(RICHARDS_FLOW);
    // The compressibility of the linear density law (the density itself
    // constant here, so that the saturation does not change with it).
    CFluidProperties& f = *fluid_properties.front();
    f.density_pressure_coefficient = 4.5e-10;
    for (const double pressure : {1e4, -4905.0})
    {
        SetAll(p, "PRESSURE1", pressure);
        CFiniteElementStd& fem = Prepare(p);
        fem.GaussPointShapeFunctions(0);
        const double mass = fem.CalCoefMass();
        EXPECT_NEAR(mass,
                    1e-6 * fem.gp_saturation + fem.gp_saturation * 0.3 * 4.5e-10 +
                        0.3 * fem.gp_saturation_derivative,
                    1e-18)
            << pressure;
        // The compressibility term alone: S_w n beta_p.
        f.density_pressure_coefficient = 0.0;
        EXPECT_NEAR(mass - fem.CalCoefMass(), fem.gp_saturation * 0.3 * 4.5e-10, 1e-20) << pressure;
        f.density_pressure_coefficient = 4.5e-10;
        if (pressure > 0.0)
            EXPECT_EQ(fem.gp_saturation, 1.0 - DBL_EPSILON);
        else
            EXPECT_NEAR(fem.gp_saturation, 1.0 / std::sqrt(2.0), 1e-12);
        // k_r of the saturation in the conductance: K k_r / mu.
        fem.LaplaceCoefficientTensor(0, 0);
        EXPECT_DOUBLE_EQ(fem.mat[0], 1e-12 *
                                         medium_properties[0]->PermeabilitySaturationFunction(
                                             fem.gp_saturation, 0) /
                                         1e-3);
    }
}

TEST_F(TransportElement, GasComponentInASaturatedMedium)
{
    // A gas-phase component where the Richards flow is saturated: mass and
    // content coefficients 0; a liquid component has the porosity.
    AddSquare();
    ReadMaterials(kWater, assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.3\n"));
    AddComponent("GAS_C").transport_phase = 10;
    AddComponent("LIQUID_C");
    CNQProcess& flow = Create({{RICHARDS_FLOW, ""}, {MASS_TRANSPORT, ""}, {MASS_TRANSPORT, ""}});
    SetAll(flow, "SATURATION1", 1.0);
    for (int k : {1, 2})
    {
        CNQProcess& transport = *process_list[k];
        CFiniteElementStd& fem = Prepare(transport);
        fem.GaussPointShapeFunctions(0);
        EXPECT_EQ(fem.CalCoefMass(), k == 1 ? 0.0 : 0.3) << k;
        EXPECT_EQ(fem.CalCoefContent(), 0.0) << k;
        EXPECT_EQ(fem.CalCoefStorage(), 0.0) << k;
    }
    // The advection of a gas component takes the second phase's velocity,
    // which this flow does not give; with one, the liquid component keeps
    // the first phase's (here 0).
    CNQProcess& gas = *process_list[1];
    CFiniteElementStd& fem = Prepare(gas);
    PMX_EXPECT_FATAL(fem.BuildAdvectionMatrix(),
                     "Error in CFiniteElementStd: MASS_TRANSPORT moves with the gas phase (transport "
                     "phase 10), but the flow gives no gas-phase velocities at element 0");
    ElementGPVelocity record = gp_velocity_store[0];
    gp_velocity_store.AddSecondPhase();
    for (int g = 0; g < record.Cols(); ++g) record.second_phase_velocity.At(0, g) = 1e-5;
    fem.BuildAdvectionMatrix();
    // sum_j advection_ij = 0 (grad of a constant), row 0 gets
    // int N_0 q dN_j/dx dx > 0 for the downstream node 1 of the unit square
    double row = 0.0;
    for (int j = 0; j < 4; ++j) row += fem.advection->At(0, j);
    EXPECT_NEAR(row, 0.0, 1e-20);
    EXPECT_NE(fem.advection->At(0, 1), 0.0);
    CFiniteElementStd& liquid = Prepare(*process_list[2]);
    liquid.BuildAdvectionMatrix();
    EXPECT_EQ(liquid.advection->At(0, 1), 0.0);
}

TEST_F(TransportElement, HeatElementNeedsAHeatCapacityModel)
{
    AddSquare();
    ReadMaterials(kWater, assembly_test::Medium(2, 1e-12, "$NAME\nSAND\n"));
    ReadSolids("#SOLID_PROPERTIES\n$NAME\nQUARTZ\n$DENSITY\n1 2650\n#STOP\n");
    CNQProcess& heat = Create(HEAT_TRANSPORT);
    CFiniteElementStd& fem = Prepare(heat);
    PMX_EXPECT_FATAL(fem.CalCoefMass(),
                     "Error in CMediumProperties::HeatCapacity: no valid material model\nmedium "
                     "SAND, solid QUARTZ: heat capacity model -1 has no formula");
}

TEST_F(TransportElement, SupgElementLengths)
{
    // A triangle with the edges 3, 4 and 5.
    AddMesh({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {"0 tri 0 1 2"});
    ReadMaterials(kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(LIQUID_FLOW);
    CFiniteElementStd& fem = Prepare(p);
    const std::pair<int, double> modes[] = {{1, 3.0}, {2, 4.0}, {0, 5.0}, {4, 5.0}};
    for (const auto& [mode, length] : modes)
    {
        p.numerics->ele_supg_method_length = mode;
        EXPECT_DOUBLE_EQ(fem.SUPGElementLength(), length) << mode;
    }
    p.numerics->ele_supg_method_length = 3;
    PMX_EXPECT_FATAL(fem.SUPGElementLength(),
                     "***Error: ele_supg_method_length <3> has not been supported yet.");
    // A line: its length.
    Reset();
    AddMesh({{0, 0, 0}, {2.5, 0, 0}}, {"0 line 0 1"});
    ReadMaterials(kWater, assembly_test::Medium(1, 1e-12));
    EXPECT_DOUBLE_EQ(Prepare(Create(LIQUID_FLOW)).SUPGElementLength(), 2.5);
}

TEST_F(TransportElement, SupgCoefficient)
{
    // Heat transport on a line of 2 m: D = lambda / (c rho) = 2 / (4000 1000).
    AddMesh({{0, 0, 0}, {2, 0, 0}}, {"0 line 0 1"});
    ReadMaterials("#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$SPECIFIC_HEAT_CAPACITY\n1 4000\n#STOP\n",
                  assembly_test::Medium(1, 1e-12));
    ReadSolids("#SOLID_PROPERTIES\n$DENSITY\n1 2000\nCAPACITY\n1 800\nCONDUCTIVITY\n1 2.0\n#STOP\n");
    CNQProcess& heat = Create(HEAT_TRANSPORT);
    CFiniteElementStd& fem = Prepare(heat);
    heat.numerics->supg_method = 1;
    const double zero[3] = {0.0, 0.0, 0.0};
    EXPECT_EQ(fem.CalcSUPGCoefficient(zero, 0), 0.0);
    const double v[3] = {1e-6, 0.0, 0.0};
    const double L = 2.0, D = 2.0 / 4e6, Pe = 1e-6 * L / (2.0 * D);
    // L / (2 |v|) (coth Pe - 1 / Pe)
    EXPECT_NEAR(fem.CalcSUPGCoefficient(v, 0),
                L / (2e-6) * (1.0 / std::tanh(Pe) - 1.0 / Pe), 1e-9 * L / 2e-6);
    // 1 / sqrt((2 |v| / L)^2 + (2 / dt)^2 + (4 D / L^2)^2)
    heat.numerics->supg_method = 2;
    time_step_size = 1e5;
    const double a = 2e-6 / L, b = 2.0 / 1e5, c = 4.0 * D / (L * L);
    EXPECT_DOUBLE_EQ(fem.CalcSUPGCoefficient(v, 0), 1.0 / std::sqrt(a * a + b * b + c * c));
    heat.numerics->supg_method = 7;
    EXPECT_EQ(fem.CalcSUPGCoefficient(v, 0), 0.0);
    // Without SUPG the weights stay.
    heat.numerics->supg_method = 0;
    double tau = 5.0, w[8] = {1.0, 2.0};
    testing::internal::CaptureStdout();
    fem.CalcSUPGWeightingFunction(v, 0, tau, w);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "***Warning in CFiniteElementStd::CalcSUPGWeightingFunction(): SUPG option is not "
              "selected\n");
    EXPECT_EQ(tau, 5.0);
    EXPECT_EQ(w[1], 2.0);
}

TEST_F(TransportElement, SupgDiffusivityOptions)
{
    // An anisotropic solid conductivity (1 0.5; 0.5 2) on a unit square: the
    // smallest entry, the root of the squared diagonal, the largest entry;
    // tau of method 1 is monotonic in D, so the three order as the options.
    AddSquare();
    ReadMaterials("#FLUID_PROPERTIES\n$DENSITY\n1 1\n$SPECIFIC_HEAT_CAPACITY\n1 1\n#STOP\n",
                  assembly_test::Medium(2, 1e-12));
    ReadSolids("#SOLID_PROPERTIES\nCONDUCTIVITY\n1 1.0\nCONDUCTIVITY_TENSOR\nANISOTROPIC 2 1 0.5 "
               "0.5 2\n#STOP\n");
    CNQProcess& heat = Create(HEAT_TRANSPORT);
    CFiniteElementStd& fem = Prepare(heat);
    heat.numerics->supg_method = 1;
    heat.numerics->ele_supg_method_length = 1;
    const double v[3] = {1.0, 0.0, 0.0};
    auto tau = [&](double D)
    {
        const double Pe = 1.0 / (2.0 * D);
        return 0.5 * (1.0 / std::tanh(Pe) - 1.0 / Pe);
    };
    const std::pair<int, double> options[] = {{1, 0.5}, {2, std::sqrt(5.0)}, {0, 2.0}};
    for (const auto& [option, D] : options)
    {
        heat.numerics->supg_diffusivity_option = option;
        EXPECT_NEAR(fem.CalcSUPGCoefficient(v, 0), tau(D), 1e-12) << option;
    }
}

TEST_F(TransportElement, UpwindNodeAndShift)
{
    AddSquare();
    ReadMaterials(kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create({{LIQUID_FLOW, ""}, {LIQUID_FLOW, ""}});
    // Two corners share the smallest pressure: the lower local index wins.
    const int p1 = p.GetNodeValueIndex("PRESSURE1") + 1;
    const double pressures[4] = {5.0, 2.0, 7.0, 2.0};
    for (int k = 0; k < 4; ++k) p.StoreNodeValue(k, p1, pressures[k]);
    CFiniteElementStd& fem = Prepare(p);
    EXPECT_EQ(fem.UpwindElement(1, 0), 1);
    PMX_EXPECT_FATAL(fem.UpwindElement(2, 0),
                     "UpwindElement is failed. Impossible node index!!!\nPmin = 4.49423e+307");
    PMX_EXPECT_FATAL(fem.UpwindElement(1, 2), "Phase number is wrong in UpwindElement.");
    // The shift: zero at rest; -w a / |w| with w = J^-1 v the local
    // velocity (J = I / 2 on the unit square).
    p.numerics->upwinding_parameter = 0.5;
    fem.SetCenterPoint();
    double shift[3] = {9.0, 9.0, 9.0};
    fem.CalcUpwindDirection(shift);
    EXPECT_EQ(shift[0], 0.0);
    EXPECT_EQ(shift[1], 0.0);
    gp_velocity_store[0].CenterVelocity()[0] = 1e-6;
    gp_velocity_store[1].CenterVelocity()[0] = 2e-6;
    fem.SetCenterPoint();
    fem.CalcUpwindDirection(shift);
    // (On this element x runs against r: node 0 stands at r = s = 1.)
    EXPECT_LT(fem.inverse_jacobian[0], 0.0);
    EXPECT_NEAR(shift[0], 0.5, 1e-9);
    EXPECT_EQ(shift[1], 0.0);
    // The upwind weights at a Gauss point sum to 0 (the shape functions sum
    // to 1 everywhere).
    double weights[4];
    fem.CalcUpwindWeights(0, 0, 0, 0, shift, weights);
    EXPECT_NEAR(weights[0] + weights[1] + weights[2] + weights[3], 0.0, 1e-15);
    EXPECT_NE(weights[0], 0.0);
}

TEST_F(TransportElement, SupgOfAFlowProcessIsIgnored)
{
    // $ELE_SUPG weights heat and mass transport only: a flow process says so
    // once, at set-up, and assembles its Galerkin mass matrix.
    AddSquare();
    ReadMaterials(kWater, assembly_test::Medium(2, 1e-12, "$STORAGE\n1 1e-4\n"),
                  assembly_test::Numerics("LIQUID_FLOW", "$ELE_SUPG\n1 0 0\n"));
    AddProcess(LIQUID_FLOW);
    AddTimeControl("LIQUID_FLOW");
    const std::string out = ConfigureAndCreate();
    EXPECT_NE(out.find("Warning: $ELE_SUPG of LIQUID_FLOW is ignored; SUPG weights heat and mass "
                       "transport only\n"),
              std::string::npos);
    CNQProcess& p = *process_list.front();
    MMPAssignProcess(&p);
    p.ConfigureFiniteElementObject();
    CFiniteElementStd& fem = Prepare(p);
    fem.mass->Fill(0.0);
    fem.BuildMassMatrix();
    // The consistent mass S A / 36 (4 2 1 2) of a unit square, symmetric.
    EXPECT_NEAR(fem.mass->At(0, 0), 1e-4 * 4.0 / 36.0, 1e-18);
    EXPECT_NEAR(fem.mass->At(0, 2), 1e-4 / 36.0, 1e-18);
    EXPECT_EQ(fem.mass->At(0, 1), fem.mass->At(1, 0));
}
}  // namespace

namespace
{
// Porosity model 11 gives each element its distributed porosity in the
// mass term n R of a mass-transport element (here with surface sorption,
// R = 1 + k1 / (0.5 b), b = 1).
TEST_F(TransportElement, DistributedPorosityInTheMassTerm)
{
    CFEMesh& mesh = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                            {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    ReadMaterials(kWater, assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.3\n"));
    CompProperties& c = AddComponent("TRACER");
    c.isotherm_model = 4;
    c.isotherm_values[0] = 0.1;
    Create({{GROUNDWATER_FLOW, ""}, {MASS_TRANSPORT, ""}});
    CMediumProperties& m = *medium_properties.front();
    m.porosity_model = 11;
    m.element_mesh = &mesh;
    mesh.element_value_names = {"POROSITY"};
    mesh.element_list[0]->EditMaterialValues() = {0.37};
    mesh.element_list[1]->EditMaterialValues() = {0.21};
    CNQProcess& transport = *process_list[1];
    for (int e : {0, 1})
    {
        CFiniteElementStd& fem = Prepare(transport, e);
        fem.GaussPointShapeFunctions(0);
        EXPECT_DOUBLE_EQ(fem.CalCoefMass(), (e == 0 ? 0.37 : 0.21) * 1.2) << e;
    }
}
}  // namespace
