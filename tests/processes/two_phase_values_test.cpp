// The secondary values of a TWO_PHASE_FLOW pair on van Genuchten media:
// the nonwetting saturation bounded by the residual saturations (the
// harmonic mean of the media at a node between two), the capillary and the
// second pressure, the wetting saturation, the densities and viscosities at
// the nodes; and the NAPL saturation and density from the mass of the NAPL
// components.
#include <gtest/gtest.h>

#include "conditions/boundary_condition_group.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "process_test_support.h"
#include "processes/two_phase_values.h"

namespace
{
// Water (1000 kg/m^3, 1e-3 Pa s) and a gas (1.2 kg/m^3, 1.8e-5 Pa s).
const char* kFluids = "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                      "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n1 1.8e-5\n"
                      "#STOP\n";

// A van Genuchten medium (alpha 2 1/m, m = 0.5) with the residual
// saturations of the wetting and the nonwetting phase.
std::string Medium(double wetting, double nonwetting)
{
    return "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n$PERMEABILITY_TENSOR\n"
           "ISOTROPIC 1e-11\n$PERMEABILITY_SATURATION\n4 " +
           std::to_string(wetting) + " 1 0.5\n4 " + std::to_string(nonwetting) +
           " 1 0.5\n$CAPILLARY_PRESSURE\n4 2\n";
}

class TwoPhaseValues : public process_test::ProcessTest
{
protected:
    void TearDown() override
    {
        component_properties.clear();
        ProcessTest::TearDown();
    }
    // The pair on the mesh, configured, with its value tables; the fluids
    // and the media of the texts.
    void MakePair(const std::string& media)
    {
        pmx_test::TempDir dir;
        dir.Write("m.mfp", kFluids);
        dir.Write("m.mmp", media + "#STOP\n");
        testing::internal::CaptureStdout();
        MFPRead(dir / "m");
        MMPRead(dir / "m");
        testing::internal::GetCapturedStdout();
        AddProcess(TWO_PHASE_FLOW);
        AddProcess(TWO_PHASE_FLOW);
        ConfigureAndCreate(0);
        for (int k = 0; k < 2; ++k)
            process_test::MakeNodeValueTable(*process_list[static_cast<std::size_t>(k)]);
    }
    CNQProcess& Pressure() { return *process_list[0]; }
    CNQProcess& Saturation() { return *process_list[1]; }
    static double Value(const CNQProcess& p, const std::string& name, int level, long node)
    {
        return p.FetchNodeValue(node, p.GetNodeValueIndex(name) + level);
    }
    static void Set(CNQProcess& p, const std::string& name, int level, const std::vector<double>& v)
    {
        for (std::size_t k = 0; k < v.size(); ++k)
            p.StoreNodeValue(static_cast<long>(k), p.GetNodeValueIndex(name) + level, v[k]);
    }
    static std::string Update(CNQProcess& p, bool napl = false)
    {
        testing::internal::CaptureStdout();
        UpdateTwoPhaseSecondaryVariables(p, napl);
        return testing::internal::GetCapturedStdout();
    }
};

// One medium: S = s held in [0.05, 0.9]; the saturation process writes S
// into its new SATURATION2 only, 1 - S into both SATURATION1 and the
// partner's capillary pressure Pc(1 - S); the pressure process writes Pc
// and p1 + Pc into both PRESSURE2; each phase its fluid's density and
// viscosity.
TEST_F(TwoPhaseValues, OneMediumBoundsTheSaturation)
{
    AddLineMesh();
    MakePair(Medium(0.1, 0.05));
    CNQProcess& P = Pressure();
    CNQProcess& Q = Saturation();
    Set(Q, "SATURATION2", 0, {0.3, 0.3, 0.3});
    Set(Q, "SATURATION2", 1, {-0.2, 0.5, 0.99});
    Set(P, "PRESSURE1", 1, {1e5, 2e5, 3e5});
    EXPECT_EQ(Update(Q), "Saturation1 from the known Saturation2 is updated for Process 1\n");
    EXPECT_EQ(Update(P), "Pressure2 from the known Pressure1 is updated for Process 0\n");
    CMediumProperties& medium = *medium_properties[0];
    const double S[3] = {0.05, 0.5, 0.9};
    for (long i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const double pc = medium.CapillaryPressureFunction(i, nullptr, 1.0, 0, 1.0 - S[i]);
        EXPECT_GT(pc, 0.0);
        EXPECT_EQ(Value(Q, "SATURATION2", 1, i), S[i]);
        EXPECT_EQ(Value(Q, "SATURATION2", 0, i), 0.3);
        EXPECT_EQ(Value(Q, "SATURATION1", 0, i), 1.0 - S[i]);
        EXPECT_EQ(Value(Q, "SATURATION1", 1, i), 1.0 - S[i]);
        EXPECT_EQ(Value(P, "PRESSURE_CAP", 0, i), pc);
        EXPECT_EQ(Value(P, "PRESSURE2", 0, i), (i + 1) * 1e5 + pc);
        EXPECT_EQ(Value(P, "PRESSURE2", 1, i), (i + 1) * 1e5 + pc);
        EXPECT_EQ(Value(P, "DENSITY1", 0, i), 1000.0);
        EXPECT_EQ(Value(P, "VISCOSITY1", 0, i), 1e-3);
        EXPECT_EQ(Value(Q, "DENSITY2", 0, i), 1.2);
        EXPECT_EQ(Value(Q, "VISCOSITY2", 0, i), 1.8e-5);
    }
    // The flux column after PRESSURE_CAP is not touched.
    EXPECT_EQ(Value(P, "FLUX", 0, 1), 0.0);
}

// Two media, bounds [0.05, 0.9] and [0.15, 0.8]: a node between them takes
// the harmonic mean of both bounded saturations, and the harmonic mean of
// both capillary pressures; an end node its own element's medium; a node
// without elements medium 0.
TEST_F(TwoPhaseValues, TwoMediaTakeHarmonicMeans)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}}, {"0 line 0 1", "1 line 1 2"});
    MakePair(Medium(0.1, 0.05) + Medium(0.2, 0.15));
    CNQProcess& P = Pressure();
    CNQProcess& Q = Saturation();
    Set(Q, "SATURATION2", 1, {0.95, 0.95, 0.95, 0.95});
    Update(Q);
    CMediumProperties& first = *medium_properties[0];
    CMediumProperties& second = *medium_properties[1];
    EXPECT_EQ(first.evaluation_mode, 2);
    EXPECT_EQ(second.evaluation_mode, 2);
    const double S[4] = {0.9, 2.0 / (1.0 / 0.9 + 1.0 / 0.8), 0.8, 0.9};
    for (long i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(Value(Q, "SATURATION2", 1, i), S[i]) << i;
    // The middle node's capillary pressure: 2 / (1 / pc_1 + 1 / pc_2).
    const double pc1 = first.CapillaryPressureFunction(1, nullptr, 1.0, 0, 1.0 - S[1]);
    const double pc2 = second.CapillaryPressureFunction(1, nullptr, 1.0, 0, 1.0 - S[1]);
    EXPECT_DOUBLE_EQ(Value(P, "PRESSURE_CAP", 0, 1), 2.0 / (1.0 / pc1 + 1.0 / pc2));
    // A node without elements has no patch: the mean gives 0.
    EXPECT_EQ(Value(P, "PRESSURE_CAP", 0, 3), 0.0);
}

// The NAPL components: MASS_TRANSPORT processes of transport phase 3, with
// molar weight M and molar density rho.
class NaplSaturation : public TwoPhaseValues
{
protected:
    // The pair on three nodes and one NAPL component (M = 2, rho = 4) with
    // the old and new concentrations; the old nonwetting saturation 0.4.
    CNQProcess& Setup(const std::vector<double>& c_old, const std::vector<double>& c_new)
    {
        AddLineMesh();
        MakePair(Medium(0.1, 0.05));
        CNQProcess& transport = AddProcess(MASS_TRANSPORT);
        transport.component_index = 0;
        transport.node_value_names = {"NAPL", "NAPL"};
        transport.primary_names = {"NAPL"};
        transport.node_value_count = 2;
        transport.node_values.Reset(3, 2);
        Set(transport, "NAPL", 0, c_old);
        Set(transport, "NAPL", 1, c_new);
        component_properties[0] = std::make_unique<CompProperties>();
        CompProperties& napl = *component_properties[0];
        napl.name = "NAPL";
        napl.transport_phase = 3;
        napl.molar_weight.Set(2.0);
        napl.molar_density.Set(4.0);
        Set(Saturation(), "SATURATION2", 0, {0.4, 0.4, 0.4});
        return transport;
    }
    std::string NewSaturation(CNQProcess& p)
    {
        testing::internal::CaptureStdout();
        CalcNewNAPLSat(p);
        return testing::internal::GetCapturedStdout();
    }
};

// S2 = S2 (2 - O / N) with O = M C_old and N = M C_new; the NAPL density
// A / V = M rho. The pressure process works on its partner.
TEST_F(NaplSaturation, SaturationFollowsTheNaplMass)
{
    Setup({1.0, 1.0, 1.0}, {0.8, 1.0, 1.25});
    CNQProcess& Q = Saturation();
    EXPECT_EQ(NewSaturation(Pressure()), "");
    const double expected[3] = {0.4 * (2.0 - 1.0 / 0.8), 0.4, 0.4 * (2.0 - 1.0 / 1.25)};
    for (long j = 0; j < 3; ++j)
    {
        EXPECT_DOUBLE_EQ(Value(Q, "SATURATION2", 1, j), expected[j]) << j;
        EXPECT_DOUBLE_EQ(Value(Q, "SATURATION1", 1, j), 1.0 - expected[j]) << j;
        EXPECT_DOUBLE_EQ(Value(Q, "DENSITY2", 0, j), 8.0) << j;
        EXPECT_EQ(Value(Q, "SATURATION2", 0, j), 0.4);
    }
    // With NAPL dissolution the saturation process's density is the NAPL
    // density of the old concentrations.
    Set(Q, "DENSITY2", 0, {0.0, 0.0, 0.0});
    Update(Q, true);
    EXPECT_DOUBLE_EQ(Value(Q, "DENSITY2", 0, 0), 8.0);
}

// A negative saturation is reported and set to 0; concentrations below
// 1e-19 count as 0: no mass, no change, the fluid's density.
TEST_F(NaplSaturation, NegativeSaturationsAndVanishingConcentrations)
{
    Setup({1.0, 1e-20, 1.0}, {0.25, 1.0, 1e-20});
    CNQProcess& Q = Saturation();
    EXPECT_EQ(NewSaturation(Q), " Warning in fct CalcNewNAPLSat: NAPL-Sat: -0.8\n");
    EXPECT_EQ(Value(Q, "SATURATION2", 1, 0), 0.0);
    EXPECT_EQ(Value(Q, "SATURATION1", 1, 0), 1.0);
    // Node 1: no old mass; node 2: no new mass.
    for (long j : {1, 2})
        EXPECT_EQ(Value(Q, "SATURATION2", 1, j), 0.4) << j;
    EXPECT_DOUBLE_EQ(Value(Q, "DENSITY2", 0, 1), 8.0);
    EXPECT_EQ(Value(Q, "DENSITY2", 0, 2), 1.2);
}

using NaplSaturationDeathTest = NaplSaturation;

TEST_F(NaplSaturationDeathTest, ComponentWithoutMolarData)
{
    Setup({1.0, 1.0, 1.0}, {1.0, 1.0, 1.0});
    component_properties[0]->molar_density = GivenValue();
    PMX_EXPECT_FATAL(CalcNewNAPLSat(Saturation()),
                     "Error in CalcNewNAPLSat: the NAPL component NAPL needs $MOLAR_WEIGHT and "
                     "$MOLAR_DENSITY\n");
}
}  // namespace
