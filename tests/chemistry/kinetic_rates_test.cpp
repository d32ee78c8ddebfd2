// The reaction rates at a node and their Jacobian, on the one-element model
// tests/data/chemistry/kinetic_node (porosity 0.25, solid 0.6, bio-phase
// 0.1, organic carbon 0.02, solid density 2000) with the reactions of each
// case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_rates.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "flow_model_support.h"
#include "kinetic_test_support.h"
#include "mesh/mesh_list.h"

namespace
{
using pmx_test::FlowModel;

using namespace kinetic_node;
// The volume fractions of the fixture's phases and the solid density.
constexpr double kWater = 0.25, kSolid = 0.6, kBio = 0.1, kSolidDensity = 2000.0;

const std::string kNapl =
    "#REACTION\n$NAME\ndissolve\n$TYPE\nNAPLdissolution\n$EQUATION\nN = D\n$RATECONSTANT\n1 1\n"
    "$NAPL_PROPERTIES\nblob 0.5 800\n"
    "#BLOB_PROPERTIES\n$NAME\nblob\n$D50\n0.001\n$CALC_SHERWOOD\n1.15 0.654 0.486\n$GEOMETRY\n"
    "0.66\n$INTERFACIAL_AREA\nDOMAIN 2.0\n";
std::string Settings(const std::string& lines)
{
    return "#KINREACTIONDATA\n" + lines;
}

class KineticRates : public kinetic_test::KineticLists
{
protected:
    // Sets up the fixture with the reactions and runs the check while the
    // model exists; the kinetic step length is dt.
    static void WithReactions(const std::string& krc, const std::function<void()>& check,
                              double dt = 0.0)
    {
        FlowModel::FromData("chemistry/kinetic_node", {{"m.krc", krc + "#STOP\n"}})
            .SetUpDriver([&](CSimulationDriver&, const std::string&) {
                ASSERT_FALSE(kinetic_reaction_data.empty());
                kinetic_reaction_data.front()->step_length = dt;
                check();
            });
    }
    static OdeVector State(const std::vector<double>& values)
    {
        OdeVector c(1, kComponents);
        for (int i = 0; i < kComponents; ++i)
            c[i + 1] = i < static_cast<int>(values.size()) ? values[i] : 0.0;
        return c;
    }
    // dc/dt at node 0 (component order).
    static std::vector<double> Rates(const std::vector<double>& values)
    {
        OdeVector dcdt(1, kComponents);
        KineticDerivatives(0.0, State(values), dcdt, kComponents, 0);
        return std::vector<double>(dcdt.Data(), dcdt.Data() + kComponents);
    }
    static OdeMatrix Jacobian(const std::vector<double>& values)
    {
        OdeVector dfdt(1, kComponents);
        OdeMatrix dfdc(1, kComponents, 1, kComponents);
        KineticJacobian(0.0, State(values), dfdt, dfdc, kComponents, 0);
        for (int i = 1; i <= kComponents; ++i)
            EXPECT_EQ(dfdt[i], 0.0);
        return dfdc;
    }
    static CKinReact& Reaction(const char* name)
    {
        return const_cast<CKinReact&>(kinetic_test::Reaction(name));
    }
    // The NAPL reaction's node values as the node integration sets them.
    static void SetNaplValues(double transfer, double area, double saturation)
    {
        kinetic_blobs.front()->Masstransfer_k = transfer;
        kinetic_blobs.front()->current_Interfacial_area = area;
        Reaction("dissolve").current_Csat = saturation;
    }
};

// The Jacobian against central differences of the rates at random states
// (negative values included, no value within 0.01 of zero, no removal
// limit: the step length is 0), for every reaction type and option.
TEST_F(KineticRates, JacobianEqualsDifferencesOfTheRates)
{
    struct Case
    {
        const char* what;
        std::string krc;
        bool positive_bacteria;  // a biomass sum near 0 switches the capacity
    };
    const std::string production = "$PRODUCTIONSTOCH\nS -1\nO2 -0.5\nX 0.3\nNO3 0.2\n";
    const Case cases[] = {
        {"monod with bacteria capacity (two bacteria)",
         Monod("m1", "X", 1.3, "$MONODTERMS\nS 0.5 1\nO2 0.2 2\n" + production) +
             Monod("m2", "Y", 0.7, "$GROWTH\n1\n$MONODTERMS\nO2 0.4 1\n") +
             Settings("$BACTERIACAPACITY\n100\n"),
         true},
        {"threshold", Monod("m", "X", 1.1, "$MONODTERMS\nS 0.5 1\nO2 0.3 1\n$THRESHHOLDTERMS\n"
                                           "S 0.05 2\n" + production),
         false},
        {"isotope couple", Monod("m", "X", 0.9, "$MONODTERMS\nS 1.0 1\nO2 0.3 1\n" + production +
                                                     "$ISOTOPE_FRACTIONATION\nS S13 20\n"),
         false},
        {"both isotopes as Monod terms",
         Monod("m", "X", 0.9, "$MONODTERMS\nS 1.0 1\nS13 1.5 2\n" + production +
                                  "$ISOTOPE_FRACTIONATION\nS S13 20\n"),
         false},
        {"inhibition, also Fe3",
         Monod("m", "X", 1.2, "$MONODTERMS\nNO3 0.5 1\n$INHIBITIONTERMS\nO2 0.3 1\nFe3 0.2 1\n" +
                                  production),
         false},
        {"one substrate as Monod and inhibition term",
         Monod("m", "X", 1.2, "$MONODTERMS\nS 0.5 1\n$INHIBITIONTERMS\nS 2.0 1\n" + production),
         false},
        {"no growth", Monod("m", "X", 1.2, "$GROWTH\n0\n$MONODTERMS\nS 0.5 1\n" + production),
         false},
        {"linear, Kd 0", Exchange("e", "linear", "Ssorb", "S", "0.4 0"), false},
        {"linear, Kd with organic carbon", Exchange("e", "linear", "Ssorb", "S", "0.4 2.0"),
         false},
        {"freundlich", Exchange("e", "freundlich", "Ssorb", "S", "0.3 0.8 0.7"), false},
        {"two langmuir surfaces, two reactions on one",
         Exchange("a", "langmuir", "Asorb", "NO3", "0.2 0.5 0") +
             Exchange("b", "langmuir", "Bsorb", "NO3", "0.3 0.6 0") +
             Exchange("c", "langmuir", "Csorb", "O2", "0.4 0.7 1") +
             Settings("$SURFACES\n0 5.0\n1 3.0\n"),
         false},
        {"NAPL dissolution", kNapl, false},
    };
    std::mt19937 random(20240917);
    std::uniform_real_distribution<double> value(-0.5, 2.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WithReactions(c.krc, [&] {
            if (!kinetic_blobs.empty())
                SetNaplValues(0.7, 2.0, 0.3);
            for (int sample = 0; sample < 20; ++sample)
            {
                std::vector<double> state(kComponents);
                for (double& v : state)
                    do
                        v = value(random);
                    while (std::fabs(v) < 0.01);
                if (c.positive_bacteria)
                    state[X] = std::fabs(state[X]), state[Y] = std::fabs(state[Y]);
                const OdeMatrix J = Jacobian(state);
                for (int j = 0; j < kComponents; ++j)
                {
                    // Central differences, h = 1e-6 |c_j|: truncation near
                    // 1e-12, rounding near 1e-10 of the rates.
                    const double h = 1e-6 * std::fabs(state[j]);
                    std::vector<double> up = state, down = state;
                    up[j] += h;
                    down[j] -= h;
                    const std::vector<double> f_up = Rates(up), f_down = Rates(down);
                    for (int i = 0; i < kComponents; ++i)
                    {
                        double row = 0.0;
                        for (int k = 1; k <= kComponents; ++k)
                            row = std::max(row, std::fabs(J(i + 1, k)));
                        const double difference = (f_up[i] - f_down[i]) / (2.0 * h);
                        const double exact = J(i + 1, j + 1);
                        EXPECT_NEAR(exact, difference,
                                    1e-6 * std::max(std::fabs(exact), std::fabs(difference)) +
                                        1e-8 * row)
                            << "sample " << sample << ", d rate " << i << " / d c " << j;
                    }
                }
            }
        });
    }
}

// A node's rates by hand: dc/dt of the components named.
TEST_F(KineticRates, RatesOfSingleTermsByHand)
{
    struct Case
    {
        const char* what;
        std::string krc;
        std::vector<double> state;
        double dt;
        std::vector<std::pair<int, double>> rates;  // component, dc/dt; all others 0
    };
    const double G = 2.0 * 3.0;  // rate constant 2, bacteria 3
    const Case cases[] = {
        {"bacteria at 1e-40 do nothing", Monod("m", "X", 2.0, "$PRODUCTIONSTOCH\nS -1\n"),
         {0, 1e-40}, 0.0, {}},
        {"bacteria grow without $GROWTH; S in water at theta_X / theta_S",
         Monod("m", "X", 2.0, "$PRODUCTIONSTOCH\nS -1\n"),
         {0, 3},
         0.0,
         {{X, G}, {S, -G * kBio / kWater}}},
        {"$GROWTH 0 keeps the bacteria", Monod("m", "X", 2.0, "$GROWTH\n0\n"), {0, 3}, 0.0, {}},
        {"capacity 100 with a biomass of 100 halves the rate",
         Monod("m", "X", 2.0, "") + Monod("n", "Y", 1e-9, "$GROWTH\n0\n") +
             Settings("$BACTERIACAPACITY\n100\n"),
         {0, 60, 0, 0, 0, 0, 40},
         0.0,
         {{X, 2.0 * 60 * 0.5}}},
        {"the default capacity applies no factor",
         Monod("m", "X", 2.0, "") + Monod("n", "Y", 1e-9, "$GROWTH\n0\n"),
         {0, 60, 0, 0, 0, 0, 40},
         0.0,
         {{X, 2.0 * 60}}},
        {"a Monod term at 0 stops the rate", Monod("m", "X", 2.0, "$MONODTERMS\nS 0.5 1\n"),
         {0, 3}, 0.0, {}},
        {"Fe3 inhibits as if its concentration were 1 / porosity times larger",
         Monod("m", "X", 2.0, "$INHIBITIONTERMS\nFe3 0.2 1\n"),
         {0, 3, 0, 0, 0.8},
         0.0,
         {{X, G * 0.8 / (0.8 + 0.8)}}},
        {"linear Kd 0: each side over its own phase volume, no density, no limit",
         Exchange("e", "linear", "Ssorb", "S", "0.4 0"),
         {3, 0, 0, 0, 0, 0, 0, 1},
         1000.0,
         {{Ssorb, 0.4 * 2 / kSolid}, {S, -0.4 * 2 / kWater}}},
        {"linear Kd: Kd foc, the dissolved side at theta_S rho_S / theta_D",
         Exchange("e", "linear", "Ssorb", "S", "0.4 2.0"),
         {3, 0, 0, 0, 0, 0, 0, 1},
         0.0,
         {{Ssorb, 0.4 * (2.0 * 0.02 * 3 - 1)},
          {S, -0.4 * (2.0 * 0.02 * 3 - 1) * kSolid / kWater * kSolidDensity}}},
        {"a desorption faster than the sorbed amount lasts is cut to it",
         Exchange("e", "linear", "Ssorb", "S", "10 2.0"),
         {0, 0, 0, 0, 0, 0, 0, 1},
         2.0,
         {{Ssorb, -0.5}, {S, 0.5 * kSolid / kWater * kSolidDensity}}},
        {"freundlich at c_D = 0 uses the tangent value 1e-20^p (1 - p)",
         Exchange("e", "freundlich", "Ssorb", "S", "0.3 2.0 0.5"),
         {0},
         0.0,
         {{Ssorb, 0.3 * 2.0 * 1e-10 * 0.5},
          {S, -0.3 * 2.0 * 1e-10 * 0.5 * kSolid / kWater * kSolidDensity}}},
        {"two langmuir surfaces each see their own occupation",
         Exchange("a", "langmuir", "Asorb", "NO3", "0.2 0.1 0") +
             Exchange("c", "langmuir", "Csorb", "O2", "0.4 0.3 1") +
             Settings("$SURFACES\n0 5.0\n1 3.0\n"),
         {0, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0.5},
         0.0,
         {{Asorb, (5 - 1) * 0.2 * 1 - 0.1 * 1},
          {NO3, -((5 - 1) * 0.2 * 1 - 0.1 * 1) * kSolid / kWater},
          {Csorb, (3 - 0.5) * 0.4 * 2 - 0.3 * 0.5},
          {O2, -((3 - 0.5) * 0.4 * 2 - 0.3 * 0.5) * kSolid / kWater}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WithReactions(
            c.krc,
            [&] {
                std::vector<double> expected(kComponents, 0.0);
                for (const auto& [component, rate] : c.rates)
                    expected[component] = rate;
                const std::vector<double> got = Rates(c.state);
                for (int i = 0; i < kComponents; ++i)
                    EXPECT_NEAR(got[i], expected[i], 1e-12 * std::fabs(expected[i]))
                        << "component " << i;
            },
            c.dt);
    }
}

// The Jacobian where the rates give it no derivative to difference: a
// Monod term at 0 takes the rate of the other factors over its
// half-saturation concentration; bacteria at 1e-40 give nothing.
TEST_F(KineticRates, JacobianAtTheEdgesOfTheMonodTerms)
{
    WithReactions(Monod("m", "X", 2.0, "$MONODTERMS\nS 0.5 1\nO2 0.2 1\n"), [] {
        const OdeMatrix J = Jacobian({0, 3, 0.3});
        EXPECT_DOUBLE_EQ(J(X + 1, S + 1), 2.0 * 3 * (0.3 / 0.5) / 0.5);
        EXPECT_EQ(J(X + 1, X + 1), 0.0);
        EXPECT_EQ(J(X + 1, O2 + 1), 0.0);
        const OdeMatrix none = Jacobian({1, 1e-40, 1});
        for (int i = 1; i <= kComponents; ++i)
            for (int j = 1; j <= kComponents; ++j)
                EXPECT_EQ(none(i, j), 0.0) << i << " " << j;
    });
}

// NAPL dissolution: k A (Csat - c_D) from the NAPL into water, nothing
// without an interfacial area, nothing from a spent NAPL into undersaturated
// water, and no more than the NAPL holds within the step.
TEST_F(KineticRates, NaplDissolution)
{
    WithReactions(
        kNapl,
        [] {
            SetNaplValues(0.5, 2.0, 0.3);
            std::vector<double> rates = Rates({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4.0, 0.1});
            EXPECT_DOUBLE_EQ(rates[N], -1.0 * 0.2);
            EXPECT_DOUBLE_EQ(rates[D], 1.0 * 0.2 / kWater);
            SetNaplValues(0.5, 0.0, 0.3);
            rates = Rates({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4.0, 0.1});
            EXPECT_EQ(rates[N], 0.0);
            EXPECT_EQ(rates[D], 0.0);
            SetNaplValues(0.5, 2.0, 0.3);
            rates = Rates({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-17, 0.1});
            EXPECT_EQ(rates[N], 0.0);
            EXPECT_EQ(rates[D], 0.0);
            // Oversaturated water gives back to the NAPL even when it is spent.
            rates = Rates({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.5});
            EXPECT_DOUBLE_EQ(rates[N], 0.2);
            // 0.2 in a step of 10 would take 2, but only 0.5 is there.
            kinetic_reaction_data.front()->step_length = 10.0;
            rates = Rates({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.1});
            EXPECT_DOUBLE_EQ(rates[N], -0.05);
        });
}

// A rate that divides by a phase volume of zero stops the run; a term
// multiplied by it stays zero.
TEST_F(KineticRates, ZeroPhaseVolume)
{
    std::string medium =
        pmx_test::ReadFile(std::string(PMX_TEST_DATA) + "/chemistry/kinetic_node/m.mmp");
    medium.replace(medium.find("$VOL_BIO\n1 0.1"), 14, "$VOL_BIO\n1 0.0");
    FlowModel::FromData("chemistry/kinetic_node",
                        {{"m.mmp", medium},
                         {"m.krc", Monod("grow_in_water", "S", 1.0, "$PRODUCTIONSTOCH\nX 1\n") +
                                       Monod("into_nothing", "X", 1.0, "$PRODUCTIONSTOCH\nS -1\n") +
                                       "#STOP\n"}})
        .SetUpDriver([](CSimulationDriver&, const std::string&) {
            // X lives in the bio-phase of volume 0: S into X divides by it.
            PMX_EXPECT_FATAL(Rates({1.0, 0.0}),
                             "Error in KineticDerivatives: node 0: reaction grow_in_water divides "
                             "by the volume fraction 0 of the phase of component X\n");
            // S at 0 leaves the reaction of X, whose production in water
            // is multiplied by the zero volume of X.
            const std::vector<double> rates = Rates({0.0, 2.0});
            EXPECT_EQ(rates[X], 2.0);
            EXPECT_EQ(rates[S], 0.0);
        });
}
// The volume fraction of a phase at a node: the inverse-centroid-distance
// mean over its elements, each with the medium of its own material group;
// a $VOL_MAT of model 2 from the element values; a node at an element's
// centroid takes that element's value.
TEST_F(KineticRates, PhaseVolumesAtNodes)
{
    // Nodes at x = 0, 1, 3; element 0 (centroid 0.5) of medium 0, element 1
    // (centroid 2) of medium 1.
    const std::string media =
        "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.2\n$VOL_MAT\n1 0.5\n"
        "$VOL_BIO\n1 0.1\n#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.4\n"
        "$VOL_MAT\n2\n$VOL_BIO\n1 0.3\n#STOP\n";
    const std::string mesh = "#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n2 3 0 0\n$ELEMENTS\n2\n"
                             "0 0 line 0 1\n1 1 line 1 2\n#STOP\n";
    FlowModel::FromData("chemistry/kinetic_node",
                        {{"m.mmp", media}, {"m.msh", mesh},
                         {"m.krc", Exchange("e", "linear", "Ssorb", "S", "0.4 0") + "#STOP\n"}})
        .SetUpDriver([](CSimulationDriver&, const std::string&) {
            // Weights 1 / 0.5 and 1 / 1 at node 1.
            EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 0), (0.2 * 2 + 0.4) / 3);
            EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(0, 1.0, 0), 0.2);
            EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(2, 1.0, 0), 0.4);
            EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 2), (0.1 * 2 + 0.3) / 3);
            EXPECT_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 3), 1.0);
            PMX_EXPECT_FATAL(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 1),
                             "Error in CKinReact::GetPhaseVolumeAtNode: the medium DEFAULT of "
                             "material group 1 takes $VOL_MAT from the element values (model 2), "
                             "but the mesh has no element value VOL_MAT\n");
            CFEMesh& m = *all_meshes.front();
            m.element_value_names = {"VOL_MAT"};
            m.element_list[0]->EditMaterialValues() = {9.0};  // medium 0 has model 1
            m.element_list[1]->EditMaterialValues() = {0.7};
            EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 1), (0.5 * 2 + 0.7) / 3);
            // The component's phase: water (porosity times saturation 1),
            // solid, bio-phase.
            EXPECT_DOUBLE_EQ(CKinReact::GetComponentPhaseVolume(S, 2), 0.4);
            EXPECT_DOUBLE_EQ(CKinReact::GetComponentPhaseVolume(Ssorb, 2), 0.7);
            EXPECT_DOUBLE_EQ(CKinReact::GetComponentDensity(Ssorb, 2), kSolidDensity);
            EXPECT_DOUBLE_EQ(CKinReact::GetComponentDensity(S, 2), 1000.0);
            EXPECT_EQ(CKinReact::GetComponentDensity(X, 2), 0.0);
            // Element 1 shrunk onto node 1: its centroid is the node.
            m.node_list[2]->x = 1.0;
            m.element_list[1]->centroid = {1.0, 0.0, 0.0};
            EXPECT_DOUBLE_EQ(CKinReact::GetPhaseVolumeAtNode(1, 1.0, 0), 0.4);
        });
}
}  // namespace
