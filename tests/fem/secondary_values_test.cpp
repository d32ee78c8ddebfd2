// The node values that the multiphase processes derive after an iteration
// or a step: the saturation, capillary and gas pressures of PS_GLOBAL (one
// medium, and the harmonic mean of two), the saturation and liquid pressure
// of MULTI_PHASE_FLOW, and the saturations of the two continua of a Richards
// flow with their total.
#include <cmath>
#include <string>

#include "assembly_test_support.h"

namespace
{
using assembly_test::AssemblyTest;

constexpr double kK = 1e-12;

const char* kLiquidGas =
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
    "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n1 1.8e-5\n#STOP\n";

// A Brooks-Corey medium block of entry pressure pe (lambda 2, residual
// saturations 0.1 and 0.05), without its #STOP.
std::string Block(double pe, bool two_phases)
{
    const std::string medium = assembly_test::Medium(
        1, kK,
        "$POROSITY\n1 0.3\n$CAPILLARY_PRESSURE\n6 " + assembly_test::Text(pe) +
            "\n$PERMEABILITY_SATURATION\n6 0.1 1 2\n" + (two_phases ? "66 0.05 1 2\n" : ""));
    return medium.substr(0, medium.rfind("#STOP"));
}

class SecondaryValues : public AssemblyTest
{
protected:
    static double Value(const CNQProcess& p, const std::string& name, long node, int level = 0)
    {
        return p.FetchNodeValue(node, p.NodeValueColumn(name, "test") + level);
    }
    static void Set(CNQProcess& p, const std::string& name, long node, double value, int levels)
    {
        const int column = p.NodeValueColumn(name, "test");
        for (int l = 0; l < levels; ++l) p.StoreNodeValue(node, column + l, value);
    }
};

// PS_GLOBAL: SATURATION1 = 1 - S2, PRESSURE_CAP = p_c(1 - S2) and PRESSURE2 =
// p1 + p_c at every node; with two media the node between them takes the
// harmonic mean 2 / (1/p_c,A + 1/p_c,B) of their capillary pressures.
TEST_F(SecondaryValues, PSGlobalSaturationsAndPressures)
{
    for (int media : {1, 2})
    {
        SCOPED_TRACE(media);
        Reset();
        AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", media == 1 ? "0 line 1 2" : "1 line 1 2"});
        ReadMaterials(kLiquidGas, Block(5000.0, true) + (media == 2 ? Block(2000.0, true) : "") +
                                      "#STOP\n");
        CNQProcess& p = Create(PS_GLOBAL);
        const double S2[3] = {0.2, 0.3, 0.4};
        for (long k = 0; k < 3; ++k)
        {
            Set(p, "PRESSURE1", k, 1e5 * (k + 1), 2);
            Set(p, "SATURATION2", k, S2[k], 2);
        }
        p.UpdatePSGlobalSecondaryVariables();
        CMediumProperties& A = *medium_properties.front();
        CMediumProperties& B = *medium_properties.back();
        for (long k = 0; k < 3; ++k)
        {
            const double Sw = 1.0 - S2[k];
            double pc = A.CapillaryPressureFunction(0, nullptr, 1.0, 0, Sw);
            if (media == 2 && k == 1)
                pc = 2.0 / (1.0 / pc + 1.0 / B.CapillaryPressureFunction(0, nullptr, 1.0, 0, Sw));
            if (media == 2 && k == 2) pc = B.CapillaryPressureFunction(0, nullptr, 1.0, 0, Sw);
            EXPECT_DOUBLE_EQ(Value(p, "SATURATION1", k), Sw) << k;
            EXPECT_NEAR(Value(p, "PRESSURE_CAP", k), pc, 1e-9 * pc) << k;
            EXPECT_NEAR(Value(p, "PRESSURE2", k), 1e5 * (k + 1) + pc, 1e-9 * pc) << k;
        }
    }
}

// MULTI_PHASE_FLOW: PRESSURE1 is the capillary pressure itself: the node
// saturation is S(p_c), and PRESSURE_W = PRESSURE2 - PRESSURE1.
TEST_F(SecondaryValues, MultiPhaseSaturationFromTheCapillaryPressure)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"});
    ReadMaterials(kLiquidGas, Block(5000.0, true) + "#STOP\n");
    CNQProcess& p = Create(MULTI_PHASE_FLOW);
    for (long k = 0; k < 3; ++k)
    {
        Set(p, "PRESSURE1", k, 1e4, 2);
        Set(p, "PRESSURE2", k, 2e5 + k, 2);
    }
    p.UpdateSaturationSecondaryVariables(true);
    const double S = 0.1 + 0.85 * std::pow(1e4 / 5000.0, -2.0);
    for (long k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(Value(p, "SATURATION1", k, 1), S, 1e-14) << k;
        EXPECT_NEAR(Value(p, "SATURATION1", k, 0), S, 1e-14) << k;
        EXPECT_DOUBLE_EQ(Value(p, "PRESSURE_W", k), 2e5 + k - 1e4) << k;
    }
}

// Richards flow with two continua of different media (p_e 5000 and 2000 Pa,
// volume fractions 0.3 and 0.7): each continuum's saturation from its own
// pressure in its own medium (2g and 2g + 1), extrapolated from the Gauss
// points or at the node's capillary pressure; the total saturation weighs
// them by their fractions.
TEST_F(SecondaryValues, TwoContinuaSaturations)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"});
    ReadMaterials(assembly_test::kWater,
                  Block(5000.0, false) + Block(2000.0, false) + "#STOP\n");
    CNQProcess& p = Create(RICHARDS_FLOW, "$MEDIUM_TYPE\nCONTINUUM 0.3\n");
    for (long k = 0; k < 3; ++k)
    {
        Set(p, "PRESSURE1", k, -1e4, 2);
        Set(p, "PRESSURE2", k, -8e3, 2);
    }
    const double SA = 0.1 + 0.9 * std::pow(1e4 / 5000.0, -2.0);
    const double SB = 0.1 + 0.9 * std::pow(8e3 / 2000.0, -2.0);
    p.UpdateSaturationSecondaryVariables(false);
    for (long k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(Value(p, "SATURATION1", k, 1), SA, 1e-14) << k;
        EXPECT_NEAR(Value(p, "SATURATION2", k, 1), SB, 1e-14) << k;
        EXPECT_DOUBLE_EQ(Value(p, "PRESSURE_CAP1", k), 1e4);
        EXPECT_DOUBLE_EQ(Value(p, "PRESSURE_CAP2", k), 8e3);
    }
    // At the nodes' capillary pressures, both continua, whichever was
    // assembled last.
    for (long k = 0; k < 3; ++k)
    {
        Set(p, "SATURATION1", k, 0.0, 2);
        Set(p, "SATURATION2", k, 0.0, 2);
    }
    p.continuum_index = 1;
    p.ComputeTotalSaturation(1, false);
    for (long k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(Value(p, "SATURATION1", k, 1), SA, 1e-14) << k;
        EXPECT_NEAR(Value(p, "SATURATION2", k, 1), SB, 1e-14) << k;
        EXPECT_NEAR(Value(p, "TOTAL_SATURATION", k, 1), 0.3 * SA + 0.7 * SB, 1e-14) << k;
    }
}
}  // namespace
