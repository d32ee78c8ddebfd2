// The terms that a flow and a heat process add to each other, at states the
// tests set: the vapour of a Richards flow ($DIFFUSION 273) in its storage,
// its conductance and its temperature-driven right-hand side; the thermal
// expansion and buoyancy of air flow; the evaporation and the pressure work
// of heat transport.
#include <cmath>
#include <string>

#include "assembly_test_support.h"
#include "materials/vapour.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::ExpectNear;
using FiniteElement::CFiniteElementStd;

constexpr double kK = 1e-12;

class NonIsothermalTerms : public AssemblyTest
{
protected:
    static void Uniform(CNQProcess& p, const std::string& name, double old_value, double new_value)
    {
        const int column = p.NodeValueColumn(name, "test");
        for (const auto& node : p.mesh->node_list)
        {
            p.StoreNodeValue(node->index, column, old_value);
            p.StoreNodeValue(node->index, column + 1, new_value);
        }
    }
    static CFiniteElementStd& AtCentre(CNQProcess& p)
    {
        CFiniteElementStd& fem = Prepare(p);
        fem.SetCenterPoint();
        fem.EvaluateShapeFunctions(1);
        return fem;
    }
};

// Brooks-Corey p_e = 5000, lambda 2, residual saturation 0.1; storage 1e-6,
// tortuosity 0.8, vapour diffusion.
std::string VapourMedium(int dimension)
{
    return assembly_test::Medium(dimension, kK,
                                 "$POROSITY\n1 0.3\n$STORAGE\n1 1e-6\n$TORTUOSITY\n1 0.8\n"
                                 "$CAPILLARY_PRESSURE\n6 5000\n$PERMEABILITY_SATURATION\n"
                                 "6 0.1 1 2\n$DIFFUSION\n273\n");
}

// Richards flow with vapour at p = -1e4 Pa and 20 C: the storage gains the
// vapour rho_vs E (1 - S) n / (rho^2 461.5 T) - rho_vs E n dS/dp / rho, the
// conductance on its diagonal rho_vs E / (rho 461.5 T) D_v / rho, with
// E = exp(p / (T 461.5 rho)).
TEST_F(NonIsothermalTerms, RichardsVapourStorageAndConductance)
{
    AddSquare();
    ReadMaterials(assembly_test::kWater, VapourMedium(2));
    CNQProcess& p = Create({{RICHARDS_FLOW, ""}, {HEAT_TRANSPORT, ""}});
    Uniform(p, "PRESSURE1", -1e4, -1e4);
    Uniform(*process_list[1], "TEMPERATURE1", 20.0, 20.0);
    CFiniteElementStd& fem = AtCentre(p);
    CMediumProperties& m = *medium_properties.front();
    const double T = 293.15, rho = 1000.0, n = 0.3;
    const double S = m.SaturationCapillaryPressureFunction(1e4, 0);
    const double dS = m.SaturationCapillaryPressureDerivative(S, rho, 1.0);
    const double E = std::exp(-1e4 / (T * 461.5 * rho));
    const double rho_vs = SaturatedVapourDensity(T);
    const double liquid = 1e-6 * S + n * dS;
    ExpectNear(fem.CalCoefMass(),
               rho_vs * E * (1 - S) * n / (rho * rho * 461.5 * T) + liquid - rho_vs * E * n * dS / rho,
               1e-12, "storage");
    fem.LaplaceCoefficientTensor(0, 0);
    const std::array<double, 9> with_vapour = fem.mat;
    fem.LaplaceCoefficientTensor(1, 0);  // velocities: without the vapour
    const double kr = m.PermeabilitySaturationFunction(S, 0);
    const double Dv = 2.16e-5 * std::pow(T / 273.15, 1.8) * (1 - S) * n * 0.8;
    ExpectNear(fem.mat[0], kK * kr / 1e-3, 1e-14, "liquid conductance");
    ExpectNear(with_vapour[0] - fem.mat[0], rho_vs * E / (rho * 461.5 * T) * Dv / rho, 1e-9,
               "vapour on the diagonal");
    EXPECT_EQ(with_vapour[1], fem.mat[1]);
    EXPECT_EQ(with_vapour[3], with_vapour[0]);
}

// The vapour's right-hand side -L T° + M (T - T°) / dt (added): nothing at a
// uniform temperature that does not change; a warming of dT adds the
// vapour storage M dT / dt, M = ((1 - S) Theta + S_s n S) n int N_i N_j.
TEST_F(NonIsothermalTerms, RichardsVapourFollowsTheTemperature)
{
    AddMesh({{0, 0, 0}, {2, 0, 0}}, {"0 line 0 1"});
    ReadMaterials(assembly_test::kWater, VapourMedium(1));
    CNQProcess& p = Create({{RICHARDS_FLOW, ""}, {HEAT_TRANSPORT, ""}});
    CNQProcess& heat = *process_list[1];
    Uniform(p, "PRESSURE1", -1e4, -1e4);
    time_step_size = 100.0;
    CMediumProperties& m = *medium_properties.front();
    const double rho = 1000.0, n = 0.3, T = 293.15;
    const double S = m.SaturationCapillaryPressureFunction(1e4, 0);
    const double Kv = std::exp(-1e4 / (T * 461.5 * rho));
    const double rho_v = SaturatedVapourDensity(T) * Kv;
    const double Theta =
        (SaturatedVapourDensityDerivative(T) * Kv - rho_v * -1e4 / (T * T * rho * 461.5)) / rho;
    const double storage = ((1 - S) * Theta + 1e-6 * n * S) * n;
    for (double warming : {0.0, 3.0})
    {
        SCOPED_TRACE(warming);
        Uniform(heat, "TEMPERATURE1", 20.0, 20.0 + warming);
        CFiniteElementStd& fem = Prepare(p);
        fem.AssembleRichardsVapourTerms();
        // each node: storage L/2 dT / dt
        for (int i = 0; i < 2; ++i)
        {
            ExpectNear(fem.rhs->At(i), storage * 1.0 * warming / 100.0, 1e-12, "element");
            EXPECT_EQ(p.equation_system->b[i], fem.rhs->At(i));
        }
    }
}

// Air flow with a heat process: no thermal terms at a uniform temperature
// that stays; the buoyancy -rho g grad N . (K/mu) e_z only where gravity acts
// (a vertical column, not a horizontal line).
TEST_F(NonIsothermalTerms, AirFlowBuoyancyNeedsTheVertical)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "column" : "line");
        Reset();
        AddMesh({{0, 0, 0}, vertical ? assembly_test::Point{0, 0, 1} : assembly_test::Point{1, 0, 0}},
                {"0 line 0 1"});
        ReadMaterials("#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n"
                      "1 1.8e-5\n#STOP\n",
                      assembly_test::Medium(1, kK, "$POROSITY\n1 0.3\n$DIFFUSION\n273\n"));
        CNQProcess& air = Create({{AIR_FLOW, ""}, {HEAT_TRANSPORT, ""}});
        Uniform(air, "PRESSURE1", 1e5, 1e5);
        Uniform(*process_list[1], "TEMPERATURE1", 20.0, 20.0);
        CFiniteElementStd& fem = Prepare(air);
        fem.AssembleThermalAirFlowRHS();
        const double buoyancy = vertical ? 1.2 * 9.81 * kK / 1.8e-5 : 0.0;
        // r_0 = rho g K / mu, r_1 = -r_0, subtracted
        ExpectNear(-fem.rhs->At(0), buoyancy, 1e-12, "node 0");
        ExpectNear(-fem.rhs->At(1), -buoyancy, 1e-12, "node 1");
        if (!vertical)
        {
            EXPECT_EQ(fem.rhs->At(0), 0.0);
            EXPECT_EQ(fem.rhs->At(1), 0.0);
        }
    }
}

// Heat transport beside a multiphase flow: the latent heat L = -2257000 J/kg
// of $EVAPORATION 647 in rho_w L n dS/dpc (p_c - p_c°); another model has
// no latent heat and adds nothing.
TEST_F(NonIsothermalTerms, EvaporationOnlyWithItsModel)
{
    for (int model : {0, 647})
    {
        SCOPED_TRACE(model);
        Reset();
        AddMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
        ReadMaterials("#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n"
                      "1 1e-3\n#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n"
                      "$VISCOSITY\n1 1.8e-5\n#STOP\n",
                      assembly_test::Medium(1, kK,
                                            "$POROSITY\n1 0.3\n$CAPILLARY_PRESSURE\n6 5000\n"
                                            "$PERMEABILITY_SATURATION\n6 0.1 1 2\n66 0.05 1 2\n"
                                            "$EVAPORATION\n" +
                                                std::to_string(model) + " 1e-6 0\n"));
        Create({{HEAT_TRANSPORT, ""}, {MULTI_PHASE_FLOW, ""}});
        CNQProcess& heat = *process_list[0];
        CNQProcess& flow = *process_list[1];
        Uniform(flow, "PRESSURE1", 1e4, 1.2e4);
        Uniform(flow, "PRESSURE2", 2e5, 2e5);
        Uniform(heat, "TEMPERATURE1", 20.0, 20.0);
        CFiniteElementStd& fem = AtCentre(heat);
        CMediumProperties& m = *medium_properties.front();
        const double S = m.SaturationCapillaryPressureFunction(1.2e4, 0);
        const double D = -m.SaturationCapillaryPressureDerivative(S, 1000.0, 1.0);
        const double L = model == 647 ? -2257000.0 : 0.0;
        ExpectNear(fem.CalCoefEvaporation(0), 1000.0 * L * 0.3 * D * 2e3, 1e-12, "latent heat");
        fem.CalCoefEvaporation(2);
        ExpectNear(fem.mat[0], m.PermeabilitySaturationFunction(S, 0) * 1000.0 * L / 1e-3 * kK,
                   1e-12, "tensor");
        if (model != 647)
        {
            fem.AssembleEvaporationRHS();
            EXPECT_EQ(fem.rhs->At(0), 0.0);
            EXPECT_EQ(fem.rhs->At(1), 0.0);
        }
    }
}

// The pressure work compares the fluid's density with its density at
// 4 MPa and 393.15 K: for an ideal gas rho / rho_r = (p / 4e6) (393.15 / T).
TEST_F(NonIsothermalTerms, PressureWorkReferenceDensity)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    ReadMaterials("#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n7\n$VISCOSITY\n1 1.8e-5\n"
                  "#STOP\n",
                  assembly_test::Medium(1, kK, "$POROSITY\n1 0.3\n"));
    Create({{HEAT_TRANSPORT, ""}, {LIQUID_FLOW, ""}});
    CNQProcess& heat = *process_list[0];
    Uniform(*process_list[1], "PRESSURE1", 1.5e6, 2e6);
    Uniform(heat, "TEMPERATURE1", 50.0, 50.0);
    CFiniteElementStd& fem = AtCentre(heat);
    const double ratio = 2e6 / 4e6 * 393.15 / 323.15;
    ExpectNear(fem.CalCoefPressureWork(1), ratio - 1.0, 1e-12, "advective part");
    ExpectNear(fem.CalCoefPressureWork(0), 0.3 * 5e5 * ratio, 1e-12, "storage part");
    EXPECT_EQ(fem.CalCoefPressureWork(2), 0.0);
}
}  // namespace
