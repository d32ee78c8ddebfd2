// The kinetic step on the one-element model tests/data/chemistry/kinetic_node:
// whole runs against exact solutions, and the bookkeeping of one step (the
// integration interval, the first trial step, the values entering and
// leaving, node deactivation, the NAPL values, the files).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "control/base/step_state.h"
#include "flow_model_support.h"
#include "kinetic_test_support.h"
#include "materials/component_properties.h"

namespace
{
using pmx_test::FlowModel;
using pmx_test::ReadFile;

const char* kFixture = "chemistry/kinetic_node";
using namespace kinetic_node;
const char* const kNames[kComponents] = {"S",     "X",     "O2",    "NO3",   "Fe3", "S13", "Y",
                                         "Ssorb", "Asorb", "Bsorb", "Csorb", "N",   "D"};

std::string FixtureFile(const std::string& name)
{
    return ReadFile(std::string(PMX_TEST_DATA) + "/" + kFixture + "/" + name);
}

// The fixture's components, every one immobile (no transport changes them),
// with the phase of a component replaced and extra keyword lines added.
std::string Components(const std::map<std::string, std::string>& extra = {},
                       const std::map<std::string, int>& phases = {})
{
    std::string mcp;
    for (const char* name : kNames)
    {
        const std::string component = name;
        const auto phase = phases.find(component);
        mcp += "#COMPONENT_PROPERTIES\n$NAME\n" + component + "\n$MOBILE\n0\n$TRANSPORT_PHASE\n";
        std::string fixture = FixtureFile("m.mcp");
        const std::size_t at = fixture.find("$NAME\n" + component + "\n");
        const std::size_t phase_at = fixture.find("$TRANSPORT_PHASE\n", at) + 17;
        mcp += phase != phases.end() ? std::to_string(phase->second)
                                     : fixture.substr(phase_at, fixture.find('\n', phase_at) - phase_at);
        mcp += "\n$DIFFUSION\n1 0\n";
        if (component == "N")
            mcp += "$MOLAR_DENSITY\n8.0\n$MAXIMUM_AQUEOUS_SOLUBILITY\n0.5\n";
        const auto lines = extra.find(component);
        if (lines != extra.end())
            mcp += lines->second;
    }
    return mcp + "#STOP\n";
}

// The same initial value of each component named at every node.
std::string InitialValues(const std::map<int, double>& values)
{
    std::string ic;
    for (const auto& [component, value] : values)
        ic += "#INITIAL_CONDITION\n$PCS_TYPE\nMASS_TRANSPORT\n$PRIMARY_VARIABLE\n" +
              std::string(kNames[component]) + "\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT " +
              Number(value) + "\n";
    return ic + "#STOP\n";
}

std::string LinearExchange(const std::string& sorbed, const std::string& dissolved, double k)
{
    return Exchange("exchange", "linear", sorbed, dissolved, Number(k) + " 0");
}
const std::string kTightSettings = "#KINREACTIONDATA\n$RELATIVE_ERROR\n1e-12\n";

// The rows (time, then the values named) of the time curve at the point LEFT.
std::vector<std::vector<double>> TimeCurve(const std::string& path)
{
    std::istringstream in(ReadFile(path));
    std::string line;
    std::vector<std::vector<double>> rows;
    for (int header = 0; header < 3 && std::getline(in, line); ++header)
    {
    }
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::vector<double> row;
        for (double v; words >> v;)
            row.push_back(v);
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}

// Runs the fixture with the reactions and initial values as the program
// and answers the time curve of the components named at node 0; the time
// stepping lists the step lengths, the output times add critical times.
std::vector<std::vector<double>> RunCurve(const std::string& krc, const std::map<int, double>& start,
                                          const std::vector<int>& columns,
                                          const std::vector<double>& steps,
                                          const std::vector<double>& output_times,
                                          const std::string& mcp = Components())
{
    double end = 0.0;
    std::string listed;
    for (double step : steps)
    {
        end += step;
        listed += "1 " + Number(step) + "\n";
    }
    std::string out = "#OUTPUT\n$NOD_VALUES\n";
    for (int c : columns)
        out += std::string(kNames[c]) + "\n";
    out += "$GEO_TYPE\nPOINT LEFT\n$PCS_TYPE\nMASS_TRANSPORT\n";
    if (!output_times.empty())
    {
        out += "#OUTPUT\n$NOD_VALUES\nS\n$PCS_TYPE\nMASS_TRANSPORT\n$TIM_TYPE\n";
        for (double t : output_times)
            out += Number(t) + "\n";
    }
    out += "#STOP\n";
    const FlowModel model = FlowModel::FromData(
        kFixture, {{"m.krc", krc + "#STOP\n"},
                   {"m.mcp", mcp},
                   {"m.ic", InitialValues(start)},
                   {"m.out", out},
                   {"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nMASS_TRANSPORT\n$TIME_START\n0\n"
                             "$TIME_END\n" +
                                 Number(end) + "\n$TIME_STEPS\n" + listed + "#STOP\n"}});
    const ProgramResult r = model.RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return TimeCurve(model.Path() + "/m_time_LEFT_MASS_TRANSPORT.tec");
}

// Steps 1, 2 and 4, the second cut by an output time at 2.5 (the third
// then takes its 4 from there, the last listed step): every step must
// integrate the interval it has just taken.
const std::vector<double> kSteps = {1.0, 2.0, 4.0};
const std::vector<double> kCut = {2.5};

void ExpectSteps(const std::vector<std::vector<double>>& rows)
{
    std::vector<double> times;
    for (const std::vector<double>& row : rows)
        times.push_back(row.at(0));
    EXPECT_EQ(times, (std::vector<double>{0.0, 1.0, 2.5, 6.5}));
}

// 1e-8: the integrator works to 1e-12, the curve file keeps 13 digits.
constexpr double kRelative = 1e-8;

TEST(KineticExact, FirstOrderDecayOfABacterium)
{
    // S' = -lambda S with S the bacteria of a reaction of rate constant -lambda.
    const double lambda = 0.3, S0 = 2.0;
    const auto rows = RunCurve(Monod("decay", "S", -lambda, "") + kTightSettings, {{S, S0}}, {S},
                               kSteps, kCut);
    ExpectSteps(rows);
    for (const std::vector<double>& row : rows)
        EXPECT_NEAR(row[1], S0 * std::exp(-lambda * row[0]), kRelative * S0) << "t = " << row[0];
}

TEST(KineticExact, MonodDegradationByAConstantBiomass)
{
    // S' = -k X S / (K + S), X constant: K ln(S / S0) + S - S0 = -k X t.
    const double k = 0.4, K = 0.7, S0 = 3.0, X0 = 0.5;
    const auto rows = RunCurve(Monod("degrade", "O2", k,
                                     "$GROWTH\n0\n$MONODTERMS\nS " + Number(K) +
                                         " 1\n$PRODUCTIONSTOCH\nS -1\n") +
                                   kTightSettings,
                               {{S, S0}, {O2, X0}}, {S, O2}, kSteps, kCut);
    ExpectSteps(rows);
    for (const std::vector<double>& row : rows)
    {
        const double t = row[0];
        double s = S0;
        for (int i = 0; i < 50; ++i)
            s -= (K * std::log(s / S0) + s - S0 + k * X0 * t) / (K / s + 1.0);
        EXPECT_NEAR(row[1], s, kRelative * S0) << "t = " << t;
        EXPECT_EQ(row[2], X0) << "t = " << t;
    }
}

TEST(KineticExact, LinearExchangeOfTwoPhasesOfVolumeOne)
{
    // S' = k (D - S), D' = -k (D - S): S - D decays as exp(-2 k t), S + D stays.
    const double k = 0.25, S0 = 1.0, D0 = 3.0;
    const auto rows = RunCurve(LinearExchange("S", "D", k) + kTightSettings, {{S, S0}, {D, D0}},
                               {S, D}, kSteps, kCut, Components({}, {{"S", 3}, {"D", 3}}));
    ExpectSteps(rows);
    for (const std::vector<double>& row : rows)
    {
        EXPECT_NEAR(row[1] - row[2], (S0 - D0) * std::exp(-2.0 * k * row[0]), kRelative * D0)
            << "t = " << row[0];
        EXPECT_NEAR(row[1] + row[2], S0 + D0, kRelative * D0) << "t = " << row[0];
    }
}

// One kinetic step at a time on the fixture, the driver set up in the test.
class KineticStep : public kinetic_test::KineticLists
{
protected:
    void TearDown() override
    {
        time_step_number = 0;
        time_step_size = 0.0;
        current_time = 0.0;
        KineticLists::TearDown();
    }
    static void WithModel(const std::string& krc, const std::function<void()>& check,
                          std::map<std::string, std::string> files = {})
    {
        files["m.krc"] = krc + "#STOP\n";
        if (!files.count("m.mcp"))
            files["m.mcp"] = Components();
        FlowModel::FromData(kFixture, files).SetUpDriver([&](CSimulationDriver&, const std::string&) {
            ASSERT_FALSE(kinetic_reaction_data.empty());
            check();
        });
    }
    static CKinReactData& Settings() { return *kinetic_reaction_data.front(); }
    static CNQProcess& Process(int component)
    {
        return *ComponentOfIndex(component)->GetPcs();
    }
    // The component's concentration at the node: the new level (level 0)
    // or the old one (-1).
    static double Value(int component, long node, int level = 0)
    {
        return Process(component).FetchNodeValue(
            node, Settings().species_value_index[static_cast<std::size_t>(component)] + level);
    }
    static void Set(int component, long node, double value, int level = 0)
    {
        Process(component).StoreNodeValue(
            node, Settings().species_value_index[static_cast<std::size_t>(component)] + level, value);
    }
    // One kinetic step of length dt ending at t in step `number`; answers
    // what it printed.
    static std::string Step(int number, double dt, double t)
    {
        time_step_number = number;
        time_step_size = dt;
        current_time = t;
        testing::internal::CaptureStdout();
        Settings().ExecuteKineticReactions();
        return testing::internal::GetCapturedStdout();
    }
};

// Nothing is integrated in step 0 or over a step of 1e-20 or less, and
// usedt stays; a step integrates from current_time - dt to current_time
// (the derivatives do not depend on the time, so a step that ends before
// the interval would start at 0 is no different).
TEST_F(KineticStep, WhenAStepIntegrates)
{
    WithModel(LinearExchange("Ssorb", "S", 0.5) + kTightSettings, [] {
        const double usedt = Settings().usedt;
        Set(S, 0, 1.0);
        Step(0, 1.0, 1.0);
        Step(3, 1e-20, 1.0);
        EXPECT_EQ(Value(S, 0), 1.0);
        EXPECT_EQ(Value(Ssorb, 0), 0.0);
        EXPECT_EQ(Settings().usedt, usedt);
        // c_S - c_Ssorb: theta-weighted exchange, (1/0.25 + 1/0.6) k.
        const double rate = 0.5 * (1.0 / 0.25 + 1.0 / 0.6);
        Step(3, 0.5, 0.2);
        const double difference = Value(S, 0) - Value(Ssorb, 0);
        EXPECT_NEAR(difference, std::exp(-rate * 0.5), 1e-9);
        EXPECT_NEAR(0.25 * Value(S, 0) + 0.6 * Value(Ssorb, 0), 0.25, 1e-12);
        EXPECT_LE(Settings().usedt, 0.5);
    });
}

// Without reactions usedt becomes the step; without a settings block the
// first trial step is 1.0 (usedt still -1).
TEST_F(KineticStep, FirstTrialStepAndUsedt)
{
    WithModel("#KINREACTIONDATA\n$MIN_TIMESTEP\n1e-3\n", [] {
        EXPECT_EQ(Settings().usedt, 1e-3);
        Step(1, 0.25, 0.25);
        EXPECT_EQ(Settings().usedt, 0.25);
    });
    WithModel(LinearExchange("Ssorb", "S", 0.5), [] {
        EXPECT_EQ(Settings().usedt, -1.0);
        Set(S, 0, 1.0);
        Step(1, 4.0, 4.0);
        const double rate = 0.5 * (1.0 / 0.25 + 1.0 / 0.6);
        // The default relative error 1e-10.
        EXPECT_NEAR(Value(S, 0) - Value(Ssorb, 0), std::exp(-rate * 4.0), 1e-8);
        EXPECT_GT(Settings().usedt, 0.0);
        EXPECT_LE(Settings().usedt, 4.0);
    });
}

TEST(KineticStepProposal, NextTrialStepRules)
{
    struct Case
    {
        int nok, nbad;
        double h_next, expected;
    };
    const double usedt = 2.0;
    const Case cases[] = {
        {10, 0, 1.0, 1.5 * usedt},    // no bad step, h_next below usedt
        {10, 0, 3.0, 2.0 * usedt},    // no bad step, above: at least twice usedt
        {10, 0, 5.0, 5.0},            //   h_next larger still
        {5, 1, 1.0, 1.1 * usedt},     // one bad step
        {5, 1, 9.0, 9.0},             //   h_next larger
        {5, 2, 1.0, 1.01 * usedt},    // more accepted than twice the bad
        {4, 2, 0.1, usedt / 5.0},     // otherwise a fifth
        {4, 2, 0.5, 0.5},             //   h_next larger
        {0, 0, 0.1, usedt / 5.0},     // no step at all counts as not below 0.001
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(KineticNextStepProposal(c.nok, c.nbad, c.h_next, usedt), c.expected)
            << c.nok << " ok, " << c.nbad << " bad, h_next " << c.h_next;
}

// What enters the integration and what is stored: values below 1e-19 enter
// as 0, bacteria never fall below 1e-30, other components may be negative.
TEST_F(KineticStep, ValuesEnteringAndLeaving)
{
    WithModel(Monod("m", "X", 1.0, "$PRODUCTIONSTOCH\nS -1\n") + kTightSettings, [] {
        Set(X, 0, 0.0);
        Set(S, 0, 5e-20);
        Set(O2, 0, -0.25);
        Set(Y, 0, -1.0);
        Step(1, 1.0, 1.0);
        EXPECT_EQ(Value(X, 0), 1e-30);
        EXPECT_EQ(Value(S, 0), 0.0);
        EXPECT_EQ(Value(O2, 0), -0.25);
        EXPECT_EQ(Value(Y, 0), -1.0);  // not the bacteria of a reaction
    });
}

// Node deactivation on a line of six nodes (two element layers reach three
// nodes on each side), threshold 0.5, S changing at nodes 3 to 5: the
// measure of each mode, the reactivation of every tenth step, and no check
// in steps 1 and 2.
TEST_F(KineticStep, NodeDeactivationModes)
{
    const std::string mesh = pmx_test::LineMesh(5, 5.0);
    for (int mode : {1, 2, 3})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        WithModel(
            LinearExchange("Ssorb", "S", 0.5) + "#KINREACTIONDATA\n$REACTION_DEACTIVATION\n" +
                std::to_string(mode) + " 0.5 0\n",
            [mode] {
                CKinReactData& d = Settings();
                ASSERT_TRUE(d.reaction_deactivation);
                const double old_S[] = {0, 0, 0, 1, 1, 1};
                const double new_S[] = {0, 0, 0.1, 2, 2, 2};
                for (long j = 0; j < 6; ++j)
                {
                    Set(S, j, old_S[j], -1);
                    Set(S, j, new_S[j]);
                }
                time_step_number = 3;
                d.step_length = 1.0;
                d.CheckNodeDeactivation(6);
                // Mode 1: the change of the old level since the last check
                // (all 0 then), summed over the neighbours: node 0 sees
                // nodes 0 to 2 only. Modes 2 and 3: the change of the new
                // level against the last check and against the old level.
                const std::vector<bool> expected =
                    mode == 1 ? std::vector<bool>{true, false, false, false, false, false}
                              : std::vector<bool>{true, true, true, false, false, false};
                EXPECT_EQ(d.node_deactivated, expected);
                // Modes 1 and 2 keep the new level for the next check.
                EXPECT_EQ(d.node_previous_concentration[3][S], mode == 3 ? 0.0 : 2.0);
                if (mode == 2)
                {
                    time_step_number = 4;
                    d.CheckNodeDeactivation(6);
                    EXPECT_EQ(d.node_deactivated, std::vector<bool>(6, true));
                }
                for (int step : {10, 20})
                {
                    d.node_deactivated.assign(6, true);
                    Set(S, 0, 7.0);
                    time_step_number = step;
                    d.CheckNodeDeactivation(6);
                    EXPECT_EQ(d.node_deactivated, std::vector<bool>(6, false)) << step;
                    EXPECT_EQ(d.node_previous_concentration[0][S], mode == 3 ? 0.0 : 7.0);
                }
                // Steps 1 and 2 check nothing: deactivated nodes stay and are
                // passed over (mode 2 puts their old level back).
                d.node_deactivated.assign(6, true);
                d.node_deactivated[5] = false;
                Set(S, 0, 1.0);
                Set(S, 5, 1.0);
                Step(2, 1.0, 1.0);
                EXPECT_EQ(d.node_deactivated[0], true);
                EXPECT_EQ(Value(S, 0), mode == 2 ? old_S[0] : 1.0);
                EXPECT_LT(Value(S, 5), 1.0);
            },
            {{"m.msh", mesh}});
    }
}

// Mode 2 puts the old level back at deactivated nodes; the step reports
// how many nodes it integrated.
TEST_F(KineticStep, DeactivatedNodesKeepTheirStartValues)
{
    WithModel(LinearExchange("Ssorb", "S", 0.5) +
                  "#KINREACTIONDATA\n$REACTION_DEACTIVATION\n2 0.5 0\n",
              [] {
                  CKinReactData& d = Settings();
                  Set(S, 0, 0.25, -1);
                  Set(S, 0, 0.75);
                  d.node_deactivated = {true, false};
                  const std::string out = Step(2, 1.0, 1.0);
                  EXPECT_EQ(Value(S, 0), 0.25);
                  EXPECT_NE(out.find("    Kinetic reactions executed at 1 of 2 nodes.\n"),
                            std::string::npos)
                      << out;
              });
}

// NAPL dissolution at a node: each species' saturation concentration by its
// share of the blob class's NAPL, the Sherwood mass-transfer coefficient
// from the pore velocity, and the interfacial area shrinking with the NAPL
// volume.
TEST_F(KineticStep, NaplValuesOfANode)
{
    const std::string pcs = "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n" + FixtureFile("m.pcs");
    const std::string blob = "#BLOB_PROPERTIES\n$NAME\nblob\n$D50\n0.001\n$CALC_SHERWOOD\n"
                             "1.15 0.654 0.486\n$GEOMETRY\n0.5\n$INTERFACIAL_AREA\nDOMAIN 2.0\n";
    auto napl = [](const std::string& name, const std::string& from, const std::string& to) {
        return "#REACTION\n$NAME\n" + name + "\n$TYPE\nNAPLdissolution\n$EQUATION\n" + from +
               " = " + to + "\n$RATECONSTANT\n1 1\n$NAPL_PROPERTIES\nblob 0.5 800\n";
    };
    const std::string mcp =
        Components({{"Ssorb", "$MOLAR_DENSITY\n4.0\n$MAXIMUM_AQUEOUS_SOLUBILITY\n0.2\n"}},
                   {{"Ssorb", 3}});
    // Sh = 1.15 Re^0.654 Sc^0.486, Re = rho v d50 / mu, Sc = mu / (D rho),
    // k = Sh D / d50, with the pore velocity 1e-5 / 0.25.
    const double rho = 1000.0, mu = 1e-3, Dw = 2.13e-6, d50 = 0.001, v = 1e-5 / 0.25;
    const double k = 1.15 * std::pow(rho * v * d50 / mu, 0.654) * std::pow(mu / (Dw * rho), 0.486) *
                     Dw / d50;
    auto set_velocity = [] {
        CNQProcess& flow = *process_list.front();
        flow.StoreElementValue(0, flow.FindElementValueIndex("VELOCITY1_X"), 1e-5);
    };

    WithModel(
        napl("dissolve", "N", "D") + napl("dissolve2", "Ssorb", "S") + blob + kTightSettings,
        [&] {
            set_velocity();
            Set(N, 0, 3.0);
            Set(Ssorb, 0, 1.0);
            time_step_number = 1;
            current_time = Settings().step_length = 1e-3;
            double next = 0.0;
            int nok = 0, nbad = 0;
            Settings().IntegrateNode(0, 1e-12, 1e-12, next, nok, nbad);
            EXPECT_DOUBLE_EQ(kinetic_test::Reaction("dissolve").current_Csat, 0.5 * 0.75);
            EXPECT_DOUBLE_EQ(kinetic_test::Reaction("dissolve2").current_Csat, 0.2 * 0.25);
            const CKinBlob& b = *kinetic_blobs.front();
            EXPECT_NEAR(b.Masstransfer_k, k, 1e-12 * k);
            EXPECT_DOUBLE_EQ(b.Volume, 3.0 / 8.0 + 1.0 / 4.0);
            const double after = Value(N, 0) / 8.0 + Value(Ssorb, 0) / 4.0;
            EXPECT_LT(after, b.Volume);
            EXPECT_DOUBLE_EQ(b.interfacial_area[0], std::sqrt(after / b.Volume) * 2.0);
        },
        {{"m.pcs", pcs}, {"m.mcp", mcp}});

    // One NAPL into clean water: with Csat - c_D = u, u' = -k A u / 0.25 and
    // N loses 0.25 of what u does, so from N = 0.25 Csat it halves in
    // 0.25 ln 2 / (k A): the area becomes sqrt(1/2) = 0.7071 of its value.
    WithModel(
        napl("dissolve", "N", "D") + blob + kTightSettings,
        [&] {
            set_velocity();
            Set(N, 0, 0.25 * 0.5);
            const double dt = 0.25 * std::log(2.0) / (k * 2.0);
            Step(1, dt, dt);
            EXPECT_NEAR(Value(N, 0), 0.0625, 1e-9);
            EXPECT_NEAR(kinetic_blobs.front()->interfacial_area[0], std::sqrt(0.5) * 2.0, 1e-8);
        },
        {{"m.pcs", pcs}});

    // Without a flow process there is no pore velocity.
    WithModel(napl("dissolve", "N", "D") + blob, [] {
        Set(N, 0, 1.0);
        time_step_number = 1;
        current_time = time_step_size = 1.0;
        PMX_EXPECT_FATAL(Settings().ExecuteKineticReactions(),
                         "Error in CKinReact::GetPoreVelocityAtNode: NAPL dissolution needs the "
                         "pore velocity of a flow process, but the model has none\n");
    });
}

// The deactivated-nodes file: made in step 1, a zone appended in step 2;
// the debug file: three lines per integrated node of the last step.
TEST_F(KineticStep, DeactivatedNodesAndDebugFiles)
{
    WithModel(LinearExchange("Ssorb", "S", 0.5) +
                  "#KINREACTIONDATA\n$NO_REACTIONS\nPOINT RIGHT\n$REACTION_DEACTIVATION\n3 0 1\n"
                  "$DEBUG_OUTPUT\n",
              [] {
                  Set(S, 0, 1.0);
                  Step(1, 1.0, 1.0);
                  Step(2, 1.0, 2.0);
                  const std::string path = model_base_name + "_Deactivated_nodes.tec";
                  const std::string zone = " F=FEPOINT, ET=QUADRILATERAL\n0 0 0 1\n1 0 0 0\n"
                                           "1  2  2  1  \n";
                  EXPECT_EQ(ReadFile(path),
                            "VARIABLES = \"x\" \"y\" \"z\"\"active\"\n"
                            "ZONE T=\"aktueller_zeitschritt=1\", N=2, E=1" + zone +
                                "VARIABLES = \"x\" \"y\" \"z\"\"active\"\n"
                                "ZONE T=\"aktueller_zeitschritt=2\", N=2, E=1" + zone);

                  // Node 0 alone is integrated (node 1 has no reactions).
                  std::istringstream debug(ReadFile(model_base_name + "_KR_Debug_out.txt"));
                  std::vector<std::string> lines;
                  for (std::string line; std::getline(debug, line);)
                      lines.push_back(line);
                  ASSERT_EQ(lines.size(), 3u);
                  std::string names = "Biodegradation node timestep ";
                  for (const char* name : kNames)
                      names += std::string(name) + " ";
                  EXPECT_EQ(lines[0], names + "baditerations");
                  EXPECT_EQ(lines[1].rfind(" 0 2 ", 0), 0u) << lines[1];
                  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), " -");
                  std::istringstream after(lines[2]);
                  long node = -1;
                  int step = -1;
                  after >> node >> step;
                  EXPECT_EQ(node, 0);
                  EXPECT_EQ(step, 2);
                  std::vector<double> values;
                  for (double value; after >> value;)
                      values.push_back(value);
                  ASSERT_EQ(values.size(), kComponents + 1u);
                  EXPECT_NEAR(values[S], Value(S, 0), 1e-5 * Value(S, 0));
                  EXPECT_NEAR(values[Ssorb], Value(Ssorb, 0), 1e-5 * Value(Ssorb, 0));
              });
}
// A node outside every element has no phase volumes: it is not
// integrated, which the first kinetic step says once.
TEST_F(KineticStep, NodesWithoutElements)
{
    const std::string mesh = "#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n2 5 0 0\n$ELEMENTS\n1\n"
                             "0 0 line 0 1\n#STOP\n";
    WithModel(
        LinearExchange("Ssorb", "S", 0.5),
        [] {
            for (long j = 0; j < 3; ++j)
                Set(S, j, 1.0);
            const std::string first = Step(1, 1.0, 1.0);
            const std::string second = Step(2, 1.0, 2.0);
            EXPECT_NE(first.find("Warning: 1 nodes belong to no element; their kinetic reactions "
                                 "are not integrated\n"),
                      std::string::npos)
                << first;
            EXPECT_EQ(second.find("Warning"), std::string::npos) << second;
            EXPECT_LT(Value(S, 0), 1.0);
            EXPECT_EQ(Value(S, 2), 1.0);
        },
        {{"m.msh", mesh}});
}
// The component "Aromaticum" decays over the step at every node, inside
// the deactivation branch of the kinetic step.
TEST_F(KineticStep, AromaticumDecay)
{
    std::string mcp = Components();
    mcp.replace(mcp.rfind("#STOP"), 5,
                "#COMPONENT_PROPERTIES\n$NAME\nAromaticum\n$MOBILE\n0\n$TRANSPORT_PHASE\n0\n"
                "$DIFFUSION\n1 0\n$DECAY\n1 0.1 1\n#STOP");
    const std::string pcs = FixtureFile("m.pcs").replace(
        FixtureFile("m.pcs").find("#STOP"), 5, "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#STOP");
    const int aromaticum = kComponents;
    for (const bool deactivation : {true, false})
        WithModel(
            LinearExchange("Ssorb", "S", 0.5) +
                (deactivation ? "#KINREACTIONDATA\n$REACTION_DEACTIVATION\n3 0 0\n" : ""),
            [&] {
                ASSERT_EQ(ComponentOfIndex(aromaticum)->decay_values[0], 0.1);
                Set(aromaticum, 0, 2.0);
                Set(aromaticum, 1, 3.0);
                Step(1, 1.5, 1.5);
                const double factor = deactivation ? std::exp(-0.1 * 1.5) : 1.0;
                EXPECT_DOUBLE_EQ(Value(aromaticum, 0), 2.0 * factor) << deactivation;
                EXPECT_DOUBLE_EQ(Value(aromaticum, 1), 3.0 * factor) << deactivation;
            },
            {{"m.mcp", mcp}, {"m.pcs", pcs}});
}
}  // namespace
