// The coefficients of the two-unknown kinds at Gauss-point states the tests
// set (uniform node values, so that every point sees them): MULTI_PHASE_FLOW
// with and without vapour, PS_GLOBAL with its options, PTC_FLOW with an ideal
// and a Peng-Robinson gas, and the exchange between two continua, against
// the values of their formulas; and the assembly of PS_GLOBAL: its block
// stiffness, the capillary-pressure right-hand side of "DirectPc" and the
// thermal expansion of the gas.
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
constexpr double kRhoW = 1000.0, kMuW = 1e-3, kMuG = 1.8e-5;
constexpr double kMw = 18.016, kR = 8314.41;

// Water, and a gas of constant density 1.2 or an ideal gas (its density
// derivatives by central differences of one unit).
const char* kLiquidGas =
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n1 1.8e-5\n#STOP\n";
const char* kLiquidIdealGas =
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n7\n$VISCOSITY\n1 1.8e-5\n"
    "$COMPRESSIBILITY\n3 1 3 1\n#STOP\n";

// Brooks-Corey p_e = 5000, lambda 2, residual saturations 0.1 and 0.05.
std::string BrooksCorey(const std::string& extra = "")
{
    return assembly_test::Medium(1, kK,
                                 "$POROSITY\n1 0.3\n$CAPILLARY_PRESSURE\n6 5000\n"
                                 "$PERMEABILITY_SATURATION\n6 0.1 1 2\n66 0.05 1 2\n" + extra);
}

class MultiPhaseTerms : public AssemblyTest
{
protected:
    // The two-element line, its processes created.
    void Line() { AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"}); }
    static void Uniform(CNQProcess& p, const std::string& name, double value, int levels = 2)
    {
        const int column = p.NodeValueColumn(name, "test");
        for (const auto& node : p.mesh->node_list)
            for (int l = 0; l < levels; ++l) p.StoreNodeValue(node->index, column + l, value);
    }
    // Element 0 prepared, its centre the current point.
    static CFiniteElementStd& AtCentre(CNQProcess& p)
    {
        CFiniteElementStd& fem = Prepare(p);
        fem.SetCenterPoint();
        fem.EvaluateShapeFunctions(1);
        return fem;
    }
    // The first entry of the conductance tensor (1-D: the only one).
    static double Tensor(CFiniteElementStd& fem) { return fem.mat[0]; }
};

// Brooks-Corey in closed form.
double SaturationOf(double pc)
{
    return 0.1 + 0.85 * std::pow(pc / 5000.0, -2.0);
}
double SaturationDerivative(double pc)
{
    // dS/dpc = -0.85 2 / 5000 (pc / 5000)^-3
    return -0.85 * 2.0 / 5000.0 * std::pow(pc / 5000.0, -3.0);
}

// MULTI_PHASE_FLOW without vapour: the liquid block stores by n dS/dpc, the
// gas row by -n rho_ga/rho_w dS/dpc, block 1 always and block 3 without heat
// 0; the conductances are the mobilities, the gas's times rho_ga / rho_w
// (and once more for gravity); block 4 the gas mobility of its velocity.
TEST_F(MultiPhaseTerms, MultiPhaseWithoutVapour)
{
    Line();
    ReadMaterials(kLiquidGas, BrooksCorey());
    CNQProcess& p = Create(MULTI_PHASE_FLOW);
    const double pc = 1e4, pg = 2e5;
    Uniform(p, "PRESSURE1", pc);
    Uniform(p, "PRESSURE2", pg);
    CFiniteElementStd& fem = AtCentre(p);
    CMediumProperties& m = *medium_properties.front();
    const double S = SaturationOf(pc), D = SaturationDerivative(pc), n = 0.3;
    const double krw = m.PermeabilitySaturationFunction(S, 0);
    const double krg = m.PermeabilitySaturationFunction(S, 1);
    // dS/dpc by central differences of the capillary pressure (step 0.001
    // in S): 5e-5.
    ExpectNear(fem.CalCoefMassMultiPhase(0), n * D, 5e-5, "mass 0");
    EXPECT_EQ(fem.CalCoefMassMultiPhase(1), 0.0);
    ExpectNear(fem.CalCoefMassMultiPhase(2), -n * 1.2 * D / kRhoW, 5e-5, "mass 2");
    EXPECT_EQ(fem.CalCoefMassMultiPhase(3), 0.0);
    // The strain coupling: the saturations, the gas's by rho_ga / rho_w.
    ExpectNear(fem.CalCoefStrainCouplingMultiPhase(0), S, 1e-14, "strain 0");
    ExpectNear(fem.CalCoefStrainCouplingMultiPhase(1), (1 - S) * 1.2 / kRhoW, 1e-14, "strain 1");
    EXPECT_EQ(fem.CalCoefStrainCouplingMultiPhase(2), 0.0);
    struct Row
    {
        int mode, block;
        double value;
    };
    const Row rows[] = {
        {0, 0, -krw / kMuW * kK},
        {0, 1, krw / kMuW * kK},
        {0, 2, 0.0},
        {0, 3, krg * 1.2 / (kMuG * kRhoW) * kK},
        {1, 1, krw / kMuW * kK},
        {1, 3, krg * 1.2 / (kMuG * kRhoW) * 1.2 / kRhoW * kK},
        {1, 4, krg / kMuG * kK},
    };
    for (const Row& row : rows)
    {
        fem.CalCoefLaplaceMultiPhase(row.mode, row.block);
        ExpectNear(Tensor(fem), row.value, 1e-14,
                   "mode " + std::to_string(row.mode) + " block " + std::to_string(row.block));
    }
}

// MULTI_PHASE_FLOW with vapour ($DIFFUSION 273 and a heat process at 40 C):
// the vapour rho_v = rho_vs(T) exp(-p_c M_w / (rho_w R T)) stored in the gas,
// carried by it and diffusing with D_v = 2.16e-5 (T/273.15)^1.8 (1 - S) n tau.
TEST_F(MultiPhaseTerms, MultiPhaseWithVapour)
{
    Line();
    ReadMaterials(kLiquidGas, BrooksCorey("$DIFFUSION\n273\n$TORTUOSITY\n1 0.8\n"));
    CNQProcess& p = Create({{MULTI_PHASE_FLOW, ""}, {HEAT_TRANSPORT, ""}});
    const double pc = 1e4, pg = 2e5, T = 313.15;
    Uniform(p, "PRESSURE1", pc);
    Uniform(p, "PRESSURE2", pg);
    Uniform(*process_list[1], "TEMPERATURE1", 40.0);
    CFiniteElementStd& fem = AtCentre(p);
    CMediumProperties& m = *medium_properties.front();
    const double S = SaturationOf(pc), D = SaturationDerivative(pc), n = 0.3;
    const double rho_v = SaturatedVapourDensity(T) * std::exp(-pc * kMw / (kRhoW * kR * T));
    const double p_v = rho_v * kR * T / kMw;
    const double rho_ga = 1.2, rho_g = rho_ga + rho_v, Mg = 28.96;
    const double x = (rho_ga / Mg + rho_v / kMw) / rho_g;
    const double Dv = 2.16e-5 * std::pow(T / 273.15, 1.8) * (1.0 - S) * n * 0.8;
    const double diffusion = x * x * Dv * kMw * Mg * rho_g / kRhoW;
    const double krw = m.PermeabilitySaturationFunction(S, 0);
    const double krg = m.PermeabilitySaturationFunction(S, 1);
    ExpectNear(fem.CalCoefMassMultiPhase(0),
               n * D - rho_v * n * D / kRhoW - rho_v * n * (1 - S) * kMw / (kRhoW * kRhoW * kR * T),
               5e-5, "mass 0");
    EXPECT_EQ(fem.CalCoefMassMultiPhase(1), 0.0);
    ExpectNear(fem.CalCoefMassMultiPhase(2),
               n * ((1 - S) * kMw * rho_v / (kRhoW * kRhoW * kR * T) - rho_ga * D / kRhoW), 5e-5,
               "mass 2");
    ExpectNear(fem.CalCoefMassMultiPhase(3), (1 - S) * n * Mg / (T * kR * kRhoW), 1e-14, "mass 3");
    ExpectNear(fem.CalCoefStrainCouplingMultiPhase(0), S + (1 - S) * rho_v / kRhoW, 1e-12,
               "strain 0");
    ExpectNear(fem.CalCoefStrainCouplingMultiPhase(1), (1 - S) * rho_ga / kRhoW, 1e-12,
               "strain 1");
    struct Row
    {
        int mode, block;
        double value;
    };
    const Row rows[] = {
        {0, 0, -krw / kMuW * kK - rho_v / (kRhoW * pg) * diffusion},
        {0, 1, (krw / kMuW + krg * rho_v / (kMuG * kRhoW)) * kK - diffusion * p_v / (pg * pg)},
        {0, 2, diffusion * rho_v / (kRhoW * pg)},
        {0, 3, krg * rho_ga / (kMuG * kRhoW) * kK + diffusion * p_v / (pg * pg)},
        {1, 1, (krw / kMuW + krg * rho_v / (kMuG * kRhoW) * rho_g / kRhoW) * kK},
    };
    for (const Row& row : rows)
    {
        fem.CalCoefLaplaceMultiPhase(row.mode, row.block);
        ExpectNear(Tensor(fem), row.value, 1e-12,
                   "mode " + std::to_string(row.mode) + " block " + std::to_string(row.block));
    }
}

// PS_GLOBAL: the four mass blocks of an incompressible liquid and an ideal
// gas; the conductances by the wetting saturation, the gas's at p + p_c;
// block 3 only with "dPcdSwGradSnw"; block 4 the gas mobility.
TEST_F(MultiPhaseTerms, PSGlobalCoefficients)
{
    for (const char* num_type : {"", "$NUM_TYPE\ndPcdSwGradSnw\n"})
    {
        SCOPED_TRACE(num_type);
        Reset();
        Line();
        ReadMaterials(kLiquidIdealGas, BrooksCorey());
        CNQProcess& p = Create(PS_GLOBAL, num_type);
        const double p1 = 2e5, S2 = 0.4, Sw = 0.6, n = 0.3;
        Uniform(p, "PRESSURE1", p1);
        Uniform(p, "SATURATION2", S2);
        CFiniteElementStd& fem = AtCentre(p);
        CMediumProperties& m = *medium_properties.front();
        const double pc = m.CapillaryPressureFunction(0, nullptr, 1.0, 0, Sw);
        // the ideal gas at the reference state (101325 Pa, 293 K) and its
        // derivative M / (R T) at the reference temperature
        const double rho_g = 28.96 * 101325.0 / (kR * 293.0);
        EXPECT_EQ(fem.CalCoefMassPSGlobal(0), 0.0);
        EXPECT_DOUBLE_EQ(fem.CalCoefMassPSGlobal(1), -n);
        ExpectNear(fem.CalCoefMassPSGlobal(2), n * (1 - Sw) * 28.96 / (kR * 293.0) / rho_g, 1e-9,
                   "mass 2");
        EXPECT_DOUBLE_EQ(fem.CalCoefMassPSGlobal(3), n);
        const double krw = m.PermeabilitySaturationFunction(Sw, 0);
        const double krg = m.PermeabilitySaturationFunction(Sw, 1);
        fem.CalCoefLaplacePSGlobal(0, 0);
        ExpectNear(Tensor(fem), krw / kMuW * kK, 1e-14, "block 0");
        fem.CalCoefLaplacePSGlobal(0, 1);
        EXPECT_EQ(Tensor(fem), 0.0);
        fem.CalCoefLaplacePSGlobal(0, 2);
        ExpectNear(Tensor(fem), krg / kMuG * kK, 1e-14, "block 2");
        fem.CalCoefLaplacePSGlobal(1, 2);
        ExpectNear(Tensor(fem), krg / kMuG * rho_g / kRhoW * kK, 1e-14, "block 2, gravity");
        fem.CalCoefLaplacePSGlobal(0, 3);
        const double dpc = m.CapillaryPressureSaturationDerivative(Sw, 1000.0, 1.0);
        ExpectNear(Tensor(fem), *num_type ? -krg / kMuG * dpc * kK : 0.0, 1e-14, "block 3");
        fem.CalCoefLaplacePSGlobal(1, 4);
        ExpectNear(Tensor(fem), krg / kMuG * kK, 1e-14, "block 4");
        EXPECT_GT(pc, 0.0);
    }
}

// Full upwinding ($ELE_UPWINDING 1 1): the liquid's mobility takes the
// saturation of the node with the lowest PRESSURE1; any other method is
// refused when the element object is made.
TEST_F(MultiPhaseTerms, PSGlobalFullUpwinding)
{
    Line();
    ReadMaterials(kLiquidIdealGas, BrooksCorey(),
                  assembly_test::Numerics("PS_GLOBAL", "$ELE_UPWINDING\n1 1\n"));
    CNQProcess& p = Create(PS_GLOBAL);
    // node 0: p 2e5, S2 0.2; node 1: p 1e5, S2 0.5
    const int p1 = p.NodeValueColumn("PRESSURE1", "test"), s2 = p.NodeValueColumn("SATURATION2", "test");
    for (int l = 0; l < 2; ++l)
    {
        p.StoreNodeValue(0, p1 + l, 2e5);
        p.StoreNodeValue(1, p1 + l, 1e5);
        p.StoreNodeValue(0, s2 + l, 0.2);
        p.StoreNodeValue(1, s2 + l, 0.5);
    }
    CFiniteElementStd& fem = AtCentre(p);
    fem.CalCoefLaplacePSGlobal(0, 0);
    const double krw = medium_properties.front()->PermeabilitySaturationFunction(0.5, 0);
    ExpectNear(Tensor(fem), krw / kMuW * kK, 1e-14, "upwind liquid mobility");
    p.numerics->upwinding_method = 2;
    PMX_EXPECT_FATAL(FiniteElement::MakeFiniteElementStd(&p, p.mesh->coordinate_code, 1),
                     "Error in CFiniteElementStd: the full upwinding of PS_GLOBAL ($ELE_UPWINDING "
                     "1) takes method 1, not 2");
}

// PS_GLOBAL assembles a 2n x 2n stiffness with the blocks at the offsets 0
// and the node count; "DirectPc" adds the gas flux of the capillary pressure
// to the gas rows only: r = lambda_g K / L [[1, -1], [-1, 1]] (-p_c).
TEST_F(MultiPhaseTerms, PSGlobalBlockStiffnessAndDirectPc)
{
    std::vector<double> rhs[2];
    for (int direct = 0; direct < 2; ++direct)
    {
        Reset();
        Line();
        ReadMaterials(kLiquidIdealGas, BrooksCorey());
        CNQProcess& p = Create(PS_GLOBAL, direct ? "$NUM_TYPE\nDirectPc\n" : "");
        Uniform(p, "PRESSURE1", 2e5);
        Uniform(p, "SATURATION2", 0.4);
        const int cap = p.NodeValueColumn("PRESSURE_CAP", "test");
        for (long k = 0; k < 3; ++k) p.StoreNodeValue(k, cap, 1000.0 * k);
        CFiniteElementStd& fem = Prepare(p, 0);
        fem.AssembleElement();
        const int n = fem.corner_node_count;
        ASSERT_EQ(fem.equation_offsets[1], 3);
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        EXPECT_DOUBLE_EQ(MatrixEntry(p, 3 * a + fem.equation_numbers[i],
                                                     3 * b + fem.equation_numbers[j]),
                                         fem.stiffness->At(a * n + i, b * n + j));
        rhs[direct] = p.equation_system->b;
    }
    const double krg = medium_properties.front()->PermeabilitySaturationFunction(0.6, 1);
    const double lambda = krg / kMuG * kK;
    // element 0 (length 1), p_c 0 and 1000 at its nodes
    const double r[2] = {lambda * (0.0 + 1000.0), lambda * (-0.0 - 1000.0)};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(rhs[1][k], rhs[0][k]) << "liquid row " << k;
    // the difference of two right-hand sides of about 1e-3: 1e-8 of r
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(rhs[1][3 + k] - rhs[0][3 + k], r[k], 1e-8 * std::fabs(r[k]));
}

// The PS_GLOBAL gas rows receive the thermal expansion of a warmed gas,
// integral of C_1 (T - T°)/dt N with C_1 = -n (1 - Sw) (drho_g/dT) / rho_g:
// nothing while the temperature stays, a source when it rises (the ideal
// gas's density falls).
TEST_F(MultiPhaseTerms, PSGlobalThermalExpansionOfTheGas)
{
    Line();
    ReadMaterials(kLiquidIdealGas, BrooksCorey());
    CNQProcess& p = Create({{PS_GLOBAL, ""}, {HEAT_TRANSPORT, ""}});
    CNQProcess& heat = *process_list[1];
    Uniform(p, "PRESSURE1", 2e5);
    Uniform(p, "SATURATION2", 0.4);
    time_step_size = 10.0;
    const int T = heat.NodeValueColumn("TEMPERATURE1", "test");
    for (double warming : {0.0, 5.0})
    {
        SCOPED_TRACE(warming);
        for (long k = 0; k < 3; ++k)
        {
            heat.StoreNodeValue(k, T, 300.0);
            heat.StoreNodeValue(k, T + 1, 300.0 + warming);
        }
        CFiniteElementStd& fem = Prepare(p, 0);
        fem.AssemblePSGlobalRHS();
        const std::vector<double>& b = p.equation_system->b;
        // C_1 at T = 305 K: the ideal gas's drho/dT = -rho / T at p + p_c
        const double pc = medium_properties.front()->CapillaryPressureFunction(0, nullptr, 1.0, 0, 0.6);
        const double rho = 28.96 * (2e5 + pc) / (kR * (300.0 + warming));
        const double rho_ref = 28.96 * 101325.0 / (kR * 293.0);
        const double C1 = rho / (300.0 + warming) * 0.4 * 0.3 / rho_ref;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(b[k], 0.0) << "liquid row " << k;
        // element 0 of length 1: each of its nodes gets C_1 dT/dt / 2 (the
        // fluid's central difference in T of one kelvin: 1e-5)
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(b[3 + k], C1 * warming / 10.0 / 2.0, 1e-5 * C1) << "gas row " << k;
        EXPECT_EQ(b[5], 0.0);
    }
}

// PTC_FLOW of an ideal gas: mass n/p, -n/T, advection 1/p, -1/T; without the
// thermal expansion beta the temperature-pressure blocks are 0, with it
// T beta n and 1 - T beta. A Peng-Robinson gas (density model 15) corrects
// each by its compressibility factor z: n (1/p - z_p/z), -n (1/T + z_T/z).
TEST_F(MultiPhaseTerms, PTCCoefficients)
{
    struct Case
    {
        const char* name;
        const char* fluid;
        double beta;
        bool real;
    };
    const Case cases[] = {
        {"ideal gas", "$DENSITY\n7\n", 0.0, false},
        {"ideal gas, expansion", "$DENSITY\n7\n$SUPER_COMPRESSIBILITY\n2e-3 0 0 0 0\n", 2e-3,
         false},
        {"Peng-Robinson CO2",
         "$DENSITY\n15\n$SUPER_COMPRESSIBILITY\n0 7.3773e6 304.1282 0.22394 44.01\n", 0.0, true},
    };
    const double p = 5e6, T = 350.0, n = 0.3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        Line();
        ReadMaterials(std::string("#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n") + c.fluid +
                          "$VISCOSITY\n1 2e-5\n$SPECIFIC_HEAT_CAPACITY\n1 1000\n#STOP\n",
                      assembly_test::Medium(1, kK, "$POROSITY\n1 0.3\n"));
        CNQProcess& ptc = Create(PTC_FLOW);
        Uniform(ptc, "PRESSURE1", p);
        Uniform(ptc, "TEMPERATURE1", T - 273.15);
        CFiniteElementStd& fem = AtCentre(ptc);
        CFluidProperties& f = *fluid_properties.front();
        double zp = 0.0, zT = 0.0;
        if (c.real)
        {
            const double z = f.PengRobinsonCompressibility(p, T);
            zp = f.PengRobinsonPressureDerivative(p, T) / z;
            zT = f.PengRobinsonTemperatureDerivative(p, T) / z;
            EXPECT_NE(zp, 0.0);
        }
        ExpectNear(fem.CalCoefMassPTC(0), n / p - n * zp, 1e-12, "mass 0");
        ExpectNear(fem.CalCoefMassPTC(1), -n / T - n * zT, 1e-12, "mass 1");
        ExpectNear(fem.CalCoefMassPTC(2), T * c.beta * n, 1e-12, "mass 2");
        ExpectNear(fem.CalCoefAdvectionPTC(0), 1.0 / p - zp, 1e-12, "advection 0");
        ExpectNear(fem.CalCoefAdvectionPTC(1), -1.0 / T - zT, 1e-12, "advection 1");
        ExpectNear(fem.CalCoefAdvectionPTC(2), c.beta != 0.0 ? 1.0 - T * c.beta : 0.0, 1e-12,
                   "advection 2");
        double values[3] = {p, T, 0.0};
        ExpectNear(fem.CalCoefAdvectionPTC(3), f.Density(values) * 1000.0, 1e-12, "advection 3");
        fem.CalCoefLaplacePTC(0, 0);
        ExpectNear(Tensor(fem), kK / 2e-5, 1e-14, "conductance 0");
        for (int block : {1, 2})
        {
            fem.CalCoefLaplacePTC(0, block);
            EXPECT_EQ(Tensor(fem), 0.0) << block;
        }
    }
}

// The exchange between two continua of identical media: with a positive
// transfer coefficient e c / mu K with c the mean relative permeability of
// both saturations; with a negative one |e| k_r(S_A) times B's effective
// saturation; the continuum-0 pass puts -X/a and -X/(1-a) (-X for a negative
// coefficient) into the cross blocks.
TEST_F(MultiPhaseTerms, ContinuumExchange)
{
    for (double e : {2.0, -2.0})
    {
        SCOPED_TRACE(e);
        Reset();
        Line();
        const std::string medium = assembly_test::Medium(
            1, kK,
            "$POROSITY\n1 0.3\n$CAPILLARY_PRESSURE\n6 5000\n$PERMEABILITY_SATURATION\n6 0.1 1 2\n"
            "$TRANSFER_COEFFICIENT\n" + assembly_test::Text(e) + "\n");
        const std::string block = medium.substr(0, medium.rfind("#STOP"));
        ReadMaterials(assembly_test::kWater, block + block + "#STOP\n");
        CNQProcess& p = Create(RICHARDS_FLOW, "$MEDIUM_TYPE\nCONTINUUM 0.3\n");
        ASSERT_EQ(p.type_code, TYPE_CODE_RICHARDS_TWO_CONTINUA);
        Uniform(p, "PRESSURE1", -2e4);
        Uniform(p, "PRESSURE2", -1e4);
        p.continuum_index = 0;
        CFiniteElementStd& fem = Prepare(p, 0);
        CMediumProperties& m = *medium_properties.front();
        const double SA = m.SaturationCapillaryPressureFunction(2e4, 0);
        const double SB = m.SaturationCapillaryPressureFunction(1e4, 0);
        const double kA = m.PermeabilitySaturationFunction(SA, 0);
        const double kB = m.PermeabilitySaturationFunction(SB, 0);
        const double c = e > 0 ? (kA + kB) / 2.0 : kA * (SB - 0.1) / (1.0 - 0.1);
        const double coefficient = std::fabs(e) * c / 1e-3 * kK;
        fem.laplace->Fill(0.0);
        fem.AssembleContinuumExchange();
        fem.SetCenterPoint();
        fem.EvaluateShapeFunctions(1);
        ExpectNear(fem.CalCoefExchange(), coefficient, 1e-12, "coefficient");
        // X = coefficient (1/3, 1/6) on the unit element
        const double X00 = coefficient / 3.0, X01 = coefficient / 6.0;
        ExpectNear(fem.laplace->At(0, 0), X00 / 0.3, 1e-12, "own block");
        ExpectNear(MatrixEntry(p, 0, 3 + 1), -X01 / 0.3, 1e-12, "cross block A-B");
        ExpectNear(MatrixEntry(p, 3 + 1, 0), e > 0 ? -X01 / 0.7 : -X01, 1e-12, "cross block B-A");
        // the second continuum's own block: X / (1 - a), or X
        p.continuum_index = 1;
        CFiniteElementStd& second = Prepare(p, 0);
        second.laplace->Fill(0.0);
        second.AssembleContinuumExchange();
        ExpectNear(second.laplace->At(0, 0), e > 0 ? X00 / 0.7 : X00, 1e-12, "second own block");
    }
}
}  // namespace
