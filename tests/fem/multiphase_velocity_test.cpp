// Gauss-point velocities of the two-fluid kinds at node values the tests set:
// TWO_PHASE_FLOW, MULTI_PHASE_FLOW and PS_GLOBAL in a vertical column (a
// line along z, coordinate code 12) and on a vertical quadrilateral in
// space, where hydrostatic phases rest and a lighter gas rises with its
// buoyancy; and the upwind weights of the two-phase mass matrix.
#include <cmath>
#include <functional>
#include <string>

#include "assembly_test_support.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::Point;
using FiniteElement::CFiniteElementStd;

constexpr double kG = 9.81;
constexpr double kRhoW = 1000.0, kMuW = 1e-3, kRhoG = 1.2, kMuG = 1.8e-5;
constexpr double kK = 1e-12;

// Water and a gas of constant density and viscosity.
const char* kLiquidGas =
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n1 1.8e-5\n#STOP\n";

// Brooks-Corey: p_e = 5000 Pa, lambda 2, residual saturations 0.1 and 0.05.
std::string BrooksCoreyMedium(int dimension)
{
    return assembly_test::Medium(dimension, kK,
                                 "$POROSITY\n1 0.3\n$CAPILLARY_PRESSURE\n6 5000\n"
                                 "$PERMEABILITY_SATURATION\n6 0.1 1 2\n66 0.05 1 2\n");
}

struct Geometry
{
    const char* name;
    std::vector<Point> nodes;
    std::vector<std::string> elements;
    int medium_dimension;
};

// A column of two line elements along z, and a vertical quadrilateral in
// the plane x = y.
const Geometry kGeometries[] = {
    {"column", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, {"0 line 0 1", "0 line 1 2"}, 1},
    {"vertical quadrilateral", {{0, 0, 0}, {1, 1, 0}, {1, 1, 2}, {0, 0, 2}}, {"0 quad 0 1 2 3"}, 2},
};

class MultiPhaseVelocity : public AssemblyTest
{
protected:
    static void Fill(CNQProcess& p, const std::string& name, const std::function<double(double)>& f,
                     bool both_levels = true)
    {
        const int column = p.NodeValueColumn(name, "test");
        for (const auto& node : p.mesh->node_list)
        {
            if (both_levels) p.StoreNodeValue(node->index, column, f(node->z));
            p.StoreNodeValue(node->index, column + (both_levels ? 1 : 0), f(node->z));
        }
    }
    static void Velocities(CNQProcess& p)
    {
        for (const auto& element : p.mesh->element_list)
        {
            p.fem->LoadElementGeometry(*element);
            p.fem->PrepareElement();
            p.fem->CalcGPVelocities();
        }
    }
    // Every Gauss point of the record holds vz along the vertical, the last
    // axis of the mesh, and nothing along the others (relative 1e-9, zero
    // to 1e-17 m/s).
    static void ExpectVertical(const PhaseGPVelocity& V, double vz, const std::string& what)
    {
        const int d = all_meshes.back()->coordinate_code / 10;
        ASSERT_GT(V.Cols(), 0) << what;
        for (int g = 0; g < V.Cols(); ++g)
            for (int k = 0; k < 3; ++k)
            {
                const double expected = k == d - 1 ? vz : 0.0;
                EXPECT_NEAR(V.At(k, g), expected, 1e-9 * std::fabs(vz) + 1e-17)
                    << what << " point " << g << " component " << k;
            }
    }
};

// TWO_PHASE_FLOW: PRESSURE1 = -rho_0 g z and PRESSURE_CAP = (rho_0 - rho_1)
// g z make both phases hydrostatic; neither moves.
TEST_F(MultiPhaseVelocity, HydrostaticTwoPhasePairRests)
{
    for (const Geometry& geometry : kGeometries)
    {
        SCOPED_TRACE(geometry.name);
        Reset();
        AddMesh(geometry.nodes, geometry.elements);
        ReadMaterials("#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                      "#FLUID_PROPERTIES\n$DENSITY\n1 800\n$VISCOSITY\n1 5e-3\n#STOP\n",
                      assembly_test::Medium(geometry.medium_dimension, kK,
                                            "$PERMEABILITY_SATURATION\n2 0 1\n22 0 1\n"));
        CNQProcess& pressure = Create({{TWO_PHASE_FLOW, ""}, {TWO_PHASE_FLOW, ""}});
        CNQProcess& saturation = *process_list[1];
        Fill(pressure, "PRESSURE1", [](double z) { return 2e5 - 1000.0 * kG * z; });
        Fill(pressure, "PRESSURE_CAP", [](double z) { return 200.0 * kG * z; }, false);
        Fill(saturation, "SATURATION2", [](double) { return 0.4; });
        Velocities(pressure);
        Velocities(saturation);
        const std::size_t elements = pressure.mesh->element_list.size();
        for (std::size_t e = 0; e < elements; ++e)
        {
            ExpectVertical(gp_velocity_store[e], 0.0, "water");
            ExpectVertical(gp_velocity_store[elements + e], 0.0, "oil");
        }
    }
}

// MULTI_PHASE_FLOW (PRESSURE1 the capillary, PRESSURE2 the gas pressure):
// both phases hydrostatic rest; a hydrostatic liquid under a uniform
// capillary pressure leaves the gas the buoyancy
// v_g = -(k_r,g / mu_g) K (rho_ga - rho_w) g e_z.
TEST_F(MultiPhaseVelocity, MultiPhaseGasRisesWithItsBuoyancy)
{
    for (const Geometry& geometry : kGeometries)
    {
        SCOPED_TRACE(geometry.name);
        Reset();
        AddMesh(geometry.nodes, geometry.elements);
        ReadMaterials(kLiquidGas, BrooksCoreyMedium(geometry.medium_dimension));
        CNQProcess& p = Create(MULTI_PHASE_FLOW);
        // p_w = 2e5 - rho_w g z, p_g = 2.1e5 - rho_ga g z
        Fill(p, "PRESSURE2", [](double z) { return 2.1e5 - kRhoG * kG * z; });
        Fill(p, "PRESSURE1", [](double z) { return 1e4 + (kRhoW - kRhoG) * kG * z; });
        Velocities(p);
        for (const ElementGPVelocity record : gp_velocity_store)
        {
            ExpectVertical(record, 0.0, "liquid at rest");
            ExpectVertical(record.second_phase_velocity, 0.0, "gas at rest");
        }
        // p_c = 1e4 everywhere: S = 0.1 + 0.85 (1e4 / 5000)^-2
        Fill(p, "PRESSURE2", [](double z) { return 2.1e5 - kRhoW * kG * z; });
        Fill(p, "PRESSURE1", [](double) { return 1e4; });
        Velocities(p);
        CMediumProperties& m = *medium_properties.front();
        const double S = m.SaturationCapillaryPressureFunction(1e4, 0);
        EXPECT_NEAR(S, 0.1 + 0.85 * 0.25, 1e-15);
        const double vg = -(m.PermeabilitySaturationFunction(S, 1) / kMuG) * kK * (kRhoG - kRhoW) * kG;
        EXPECT_GT(vg, 0.0);
        for (const ElementGPVelocity record : gp_velocity_store)
        {
            ExpectVertical(record, 0.0, "liquid at rest");
            ExpectVertical(record.second_phase_velocity, vg, "rising gas");
        }
    }
}

// PS_GLOBAL (liquid pressure, gas saturation): a hydrostatic liquid and a
// uniform gas saturation, PRESSURE2 = p1 + p_c: the liquid rests, the gas
// rises with v_g = -(k_r,g(1 - S2) / mu_g) K (rho_g - rho_w) g e_z.
TEST_F(MultiPhaseVelocity, PSGlobalGasRisesWithItsBuoyancy)
{
    for (const Geometry& geometry : kGeometries)
    {
        SCOPED_TRACE(geometry.name);
        Reset();
        AddMesh(geometry.nodes, geometry.elements);
        ReadMaterials(kLiquidGas, BrooksCoreyMedium(geometry.medium_dimension));
        CNQProcess& p = Create(PS_GLOBAL);
        CMediumProperties& m = *medium_properties.front();
        const double S2 = 0.4;
        const double pc = m.CapillaryPressureFunction(0, nullptr, 1.0, 0, 1.0 - S2);
        Fill(p, "PRESSURE1", [](double z) { return 2e5 - kRhoW * kG * z; });
        Fill(p, "SATURATION2", [&](double) { return S2; });
        Fill(p, "PRESSURE2", [&](double z) { return 2e5 - kRhoW * kG * z + pc; }, false);
        Velocities(p);
        const double vg =
            -(m.PermeabilitySaturationFunction(1.0 - S2, 1) / kMuG) * kK * (kRhoG - kRhoW) * kG;
        EXPECT_GT(vg, 0.0);
        for (const ElementGPVelocity record : gp_velocity_store)
        {
            ExpectVertical(record, 0.0, "liquid at rest");
            ExpectVertical(record.second_phase_velocity, vg, "rising gas");
        }
    }
}

// With $ELE_UPWINDING the two-phase mass matrix weights the rows by the
// streamline shift of the centre velocity: on a line of length L with the
// flow along +x and factor a, mass = c (M + a/2 [[L/2, L/2], [-L/2, -L/2]]),
// M the consistent mass matrix; it is not symmetric.
TEST_F(MultiPhaseVelocity, UpwindTwoPhaseMassMatrix)
{
    AddMesh({{0, 0, 0}, {2, 0, 0}}, {"0 line 0 1"});
    ReadMaterials("#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#FLUID_PROPERTIES\n$DENSITY\n1 800\n$VISCOSITY\n1 5e-3\n#STOP\n",
                  assembly_test::Medium(1, kK,
                                        "$POROSITY\n1 0.25\n$PERMEABILITY_SATURATION\n2 0 1\n"
                                        "22 0 1\n"),
                  assembly_test::Numerics("TWO_PHASE_FLOW", "$ELE_UPWINDING\n0.5 1\n"));
    CNQProcess& pressure = Create({{TWO_PHASE_FLOW, ""}, {TWO_PHASE_FLOW, ""}});
    CNQProcess& saturation = *process_list[1];
    Fill(pressure, "PRESSURE1", [](double) { return 0.0; });
    for (const auto& node : pressure.mesh->node_list)
        pressure.StoreNodeValue(node->index, 1, 2e5 - 1e4 * node->x);
    Fill(saturation, "SATURATION2", [](double) { return 0.3; });
    // the pressure process's centre velocity first (the saturation
    // process's shift sums both)
    Prepare(pressure).BuildMassMatrix();
    CFiniteElementStd& fem = Prepare(saturation);
    fem.mass->Fill(0.0);
    fem.BuildMassMatrix();
    const double c = 0.25, L = 2.0, a = 0.5;
    const double expected[2][2] = {{c * (L / 3 + a / 2 * L / 2), c * (L / 6 + a / 2 * L / 2)},
                                   {c * (L / 6 - a / 2 * L / 2), c * (L / 3 - a / 2 * L / 2)}};
    // 1e-10: the shift divides by |w| + 2.2e-16 with |w| about 7.6e-6 m/s
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(fem.mass->At(i, j), expected[i][j], 1e-10) << i << "," << j;
    EXPECT_NE(fem.mass->At(0, 1), fem.mass->At(1, 0));
}
}  // namespace
