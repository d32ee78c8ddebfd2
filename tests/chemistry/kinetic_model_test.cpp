// The kinetic reactions of a whole model (tests/data/chemistry/kinetic_line):
// what the configuration binds after the driver set-up, the echo file, and
// the runs that end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "flow_model_support.h"
#include "kinetic_test_support.h"
#include "test_support.h"

namespace
{
using pmx_test::FlowModel;
using pmx_test::ReadFile;

// The path is relative to the test data directory; it serves both to build the model and to read
// single fixture files.
const char* kFixture = "chemistry/kinetic_line";

using kinetic_test::Reaction;
using KineticModel = kinetic_test::KineticLists;

// Components of the fixture, by index.
enum Component
{
    // The order must match the order of the components in the fixture's model, because the tests
    // compare these values with stored component indices and use them as positions in vectors.
    A,
    B,
    C,
    I,
    Bac,
    A13,
    Asorb,
    Bsorb,
    Cnapl,
    D,
    Dsorb,
    // Standing last, this is the number of components, 11, and the length of the vectors with one
    // entry per component.
    kComponents
};

TEST_F(KineticModel, ConfigurationBindsReactionsToComponentsAndNodes)
{
    FlowModel model = FlowModel::FromData(kFixture);
    // The checks run inside the callback, on the reactions and settings as the set-up has left
    // them. An ASSERT in it leaves the callback, not the whole test.
    model.SetUpDriver([&](CSimulationDriver&, const std::string& output) {
        // The database reaction took its place in file order; the reaction
        // before it in the database is not taken.
        ASSERT_EQ(kinetic_reactions.size(), 5u);
        const char* names[] = {"degradation", "sorbA", "sorbB", "dissolve", "dbsorb"};
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(kinetic_reactions[i]->name, names[i]);
        ASSERT_EQ(kinetic_reaction_data.size(), 1u);
        const CKinReactData& settings = *kinetic_reaction_data.front();
        // The total is the sum of the single types here: one monod, one linear, one langmuir, one
        // freundlich and one dissolution reaction.
        EXPECT_EQ(settings.number_reactions, 5);
        EXPECT_EQ(settings.number_monod, 1);
        EXPECT_EQ(settings.number_linear, 1);
        EXPECT_EQ(settings.number_langmuir, 1);
        EXPECT_EQ(settings.number_freundlich, 1);
        EXPECT_EQ(settings.number_napl_dissolution, 1);
        EXPECT_EQ(settings.usedt, 1e-4);  // the larger of 1e-4 and 1e-6
        EXPECT_EQ(settings.ex_surface, (std::vector<double>{5.0, -1.0, 1.0}));

        // Type flags: monod, isotope, linear, langmuir, freundlich, exchange, NAPL.
        struct Flags
        {
            const char* reaction;
            // The rows below fill these fields by position, with the general exchange flag ahead
            // of the three sorption kinds.
            int monod, iso, exchange, linear, langmuir, freundlich, napl;
        };
        // An exchange reaction carries two flags, the general one and that of its sorption type.
        // The monod reaction carries the isotope flag as well.
        const Flags flags[] = {
            {"degradation", 1, 1, 0, 0, 0, 0, 0}, {"sorbA", 0, 0, 1, 1, 0, 0, 0},
            {"sorbB", 0, 0, 1, 0, 1, 0, 0},       {"dissolve", 0, 0, 0, 0, 0, 0, 1},
            {"dbsorb", 0, 0, 1, 0, 0, 1, 0},
        };
        for (const Flags& f : flags)
        {
            const CKinReact& r = Reaction(f.reaction);
            EXPECT_EQ(r.typeflag_monod, f.monod) << f.reaction;
            EXPECT_EQ(r.typeflag_iso_fract, f.iso) << f.reaction;
            EXPECT_EQ(r.typeflag_exchange, f.exchange) << f.reaction;
            EXPECT_EQ(r.typeflag_exchange_linear, f.linear) << f.reaction;
            EXPECT_EQ(r.typeflag_exchange_langmuir, f.langmuir) << f.reaction;
            EXPECT_EQ(r.typeflag_exchange_freundlich, f.freundlich) << f.reaction;
            EXPECT_EQ(r.typeflag_napldissolution, f.napl) << f.reaction;
        }

        // The monod reaction: component indices of its terms, the isotope
        // partners, the production table and the rate constant 1 (1 + 20/1000).
        const CKinReact& monod = Reaction("degradation");
        EXPECT_EQ(monod.bacteria_number, Bac);
        ASSERT_EQ(monod.monod_terms.size(), 2u);
        // The Monod term of A is tied to its isotope partner A13; B has no partner, which -1
        // marks.
        EXPECT_EQ(monod.monod_terms[0].species_number, A);
        EXPECT_EQ(monod.monod_terms[0].isotope_couple_number, A13);
        EXPECT_EQ(monod.monod_terms[1].species_number, B);
        EXPECT_EQ(monod.monod_terms[1].isotope_couple_number, -1);
        EXPECT_TRUE(monod.monod_terms[1].threshhold);
        EXPECT_EQ(monod.monod_terms[1].threshhold_concentration, 0.01);
        ASSERT_EQ(monod.inhibition_terms.size(), 1u);
        EXPECT_EQ(monod.inhibition_terms[0].species_number, I);
        // The table has one entry for each component of the model, not for each production term;
        // components without production stay at 0.
        std::vector<double> production(kComponents, 0.0);
        production[Bac] = 0.5;
        production[C] = 1.0;
        EXPECT_EQ(monod.ProductionStoch, production);
        // The value is calculated from the isotope factor, so the comparison allows for rounding:
        // 1 * (1 + 0.02) = 1.02.
        EXPECT_DOUBLE_EQ(monod.rateconstant, 1.02);
        EXPECT_EQ(monod.stoichiometric_coefficients, (std::vector<double>{-2.0, -1.0, 1.0}));
        // This table also has one entry per component, with a 1 for the component that a reaction
        // names as its bacteria.
        std::vector<int> bacteria(kComponents, 0);
        bacteria[Bac] = 1;
        EXPECT_EQ(settings.is_a_bacterium, bacteria);

        // Exchange and dissolution partners: the sorbed or NAPL species first.
        EXPECT_EQ(Reaction("sorbA").exSpecies, (std::vector<int>{Asorb, A}));
        EXPECT_EQ(Reaction("sorbB").exSpecies, (std::vector<int>{Bsorb, B}));
        EXPECT_EQ(Reaction("sorbB").exSurfaceID, 1);
        EXPECT_EQ(Reaction("dissolve").exSpecies, (std::vector<int>{Cnapl, C}));
        // The blob is bound by its position in the list of blobs, where blob1 is the first.
        EXPECT_EQ(Reaction("dissolve").blob_ID, 0);
        EXPECT_EQ(Reaction("dbsorb").exSpecies, (std::vector<int>{Dsorb, D}));
        // A freundlich reaction keeps three parameters, here read from the database and not from
        // the model's own file.
        EXPECT_EQ(Reaction("dbsorb").ex_param, (std::vector<double>{0.3, 0.8, 0.9}));
        EXPECT_EQ(Reaction("dbsorb").rateconstant, 0.3);  // no isotope factor
        // Each component's concentration at the new level is column 1 of
        // its own process.
        EXPECT_EQ(settings.species_value_index, std::vector<int>(kComponents, 1));

        // Nodes at x = 0, 1, 2, 5, 8: no reactions at the point RIGHT and on
        // NR_LINE (x = 0..1); the monod reaction alone is switched off on
        // OFF_LINE (x = 5..8).
        EXPECT_EQ(settings.no_reaction_node, (std::vector<bool>{true, true, false, false, true}));
        // This list belongs to the one reaction and stands beside the list for the whole model:
        // node 3 is off for the monod reaction but still open to the others.
        EXPECT_EQ(monod.switched_off_node, (std::vector<bool>{false, false, false, true, true}));
        // A reaction without switched-off geometry has an empty vector, not one filled with false,
        // so code must test for that before it looks up a node.
        for (const char* other : {"sorbA", "sorbB", "dissolve", "dbsorb"})
            EXPECT_TRUE(Reaction(other).switched_off_node.empty()) << other;
        ASSERT_EQ(kinetic_blobs.size(), 1u);
        // The areas given by geometry are spread to one value per node; node 2 differs from the
        // rest.
        EXPECT_EQ(kinetic_blobs[0]->interfacial_area,
                  (std::vector<double>{5.0, 5.0, 2.0, 5.0, 5.0}));
        // (0.1 * 1 + 0.2 * 3) / (1 + 3) where the two groups meet.
        ASSERT_EQ(settings.node_foc.size(), 5u);
        // The weights are the lengths of the elements beside the node at x = 2: 1 from x = 1 to 2,
        // and 3 from x = 2 to 5. This gives 0.7 / 4 = 0.175. The other nodes lie within one group
        // and take its value.
        const double foc[] = {0.1, 0.1, 0.175, 0.2, 0.2};
        for (std::size_t n = 0; n < 5; ++n)
            EXPECT_NEAR(settings.node_foc[n], foc[n], 1e-15) << n;

        // Deactivation (threshold 0) on: two element layers around each node.
        EXPECT_TRUE(settings.reaction_deactivation);
        EXPECT_EQ(settings.deactivation_mode, 1);
        EXPECT_EQ(settings.write_deactivated_nodes, 1);
        // Each list contains the node itself and is in rising order. Node 0 reaches nodes 1 and 2
        // through two elements, while node 2 in the middle reaches the whole line.
        const std::vector<std::vector<long>> neighbours = {
            {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {1, 2, 3, 4}, {2, 3, 4}};
        EXPECT_EQ(settings.node_neighbours, neighbours);
        // Before the first time step no node is deactivated, and the stored concentrations start
        // at 0 for the 5 nodes and 11 components.
        EXPECT_EQ(settings.node_deactivated, std::vector<bool>(5, false));
        EXPECT_EQ(settings.node_previous_concentration,
                  std::vector<std::vector<double>>(5, std::vector<double>(kComponents, 0.0)));
        EXPECT_EQ(settings.debug_file_name, model.Path() + "/m_KR_Debug_out.txt");
        EXPECT_TRUE(HasNAPLDissolution());

        // The order shows the course of the set-up: the file is read, the reactions are checked,
        // and the blob classes are reported after that.
        pmx_test::ExpectInOrder(output, {"KinReact Read\n",
                                             " Checking reaction data consistency for 5 specified "
                                             "reactions \n",
                                             "NQR: no restart data\n",
                                             "\nChecking defined blob classes\nblob1\n  Values for "
                                             "interfacial Surfaces have been defined for 5 nodes "
                                             "by user.\n"});
    });
}

// The sorption type counts whatever the reaction type; the exchange flags
// go with exchange reactions only.
TEST_F(KineticModel, MonodReactionWithSorptionTypeCountsInBoth)
{
    std::string krc = ReadFile(std::string(PMX_TEST_DATA) + "/" + kFixture + "/m.krc");
    // A replacement of length 0 inserts the text before the keyword, which puts the sorption type
    // inside the block of the monod reaction.
    krc.replace(krc.find("$BACTERIANAME"), 0, "$SORPTION_TYPE\nlinear\n");
    // The changed text takes the place of the fixture's file of the same name.
    FlowModel::FromData(kFixture, {{"m.krc", krc}})
        .SetUpDriver([](CSimulationDriver&, const std::string&) {
            const CKinReactData& settings = *kinetic_reaction_data.at(0);
            EXPECT_EQ(settings.number_monod, 1);
            // The fixture has one linear reaction, sorbA; the monod reaction now makes it two.
            EXPECT_EQ(settings.number_linear, 2);
            const CKinReact& monod = Reaction("degradation");
            EXPECT_EQ(monod.typeflag_monod, 1);
            // The sorption type alone sets no exchange flag and binds no exchange species, so the
            // reaction is still handled as a monod reaction only.
            EXPECT_EQ(monod.typeflag_exchange, 0);
            EXPECT_EQ(monod.typeflag_exchange_linear, 0);
            EXPECT_TRUE(monod.exSpecies.empty());
        });
}

// The echo file: one echo per run, appended; the blob record also on
// standard output.
TEST_F(KineticModel, EchoFileIsAppendedByEveryRun)
{
    FlowModel model = FlowModel::FromData(kFixture);
    const std::string expected =
        ReadFile(std::string(PMX_TEST_DATA) + "/" + kFixture + "/m_echo.expected");
    const std::string echo = model.Path() + "/m_echo";
    std::string first_output;
    // The output is copied out of the callback because it is checked after the echo file.
    model.SetUpDriver([&](CSimulationDriver&, const std::string& output) { first_output = output; });
    // Line by line, for a readable difference.
    std::istringstream got(ReadFile(echo)), want(expected);
    std::string got_line, want_line;
    // The loop runs over the expected lines, so an echo that is too short stops at the assertion
    // with its line number. An echo that is too long is caught after the loop.
    for (int line = 1; std::getline(want, want_line); ++line)
    {
        ASSERT_TRUE(std::getline(got, got_line)) << "the echo ends before line " << line;
        EXPECT_EQ(got_line, want_line) << "line " << line;
    }
    EXPECT_FALSE(std::getline(got, got_line)) << "more lines than expected: " << got_line;
    EXPECT_NE(first_output.find("\n#BLOB_PROPERTIES\n$NAME\nblob1\n$D50\n0.0005\n"),
              std::string::npos)
        << first_output;

    // The second set-up uses the same model directory and thus finds the echo of the first one
    // there.
    model.SetUpDriver([](CSimulationDriver&, const std::string&) {});
    // Two echoes in a row prove that the file is neither cut nor overwritten. This comparison of
    // the whole text also covers the line breaks, which the comparison by lines leaves out.
    EXPECT_EQ(ReadFile(echo), expected + expected);
}

TEST_F(KineticModel, ModelWithoutKineticFileWritesNoEcho)
{
    FlowModel model = FlowModel::FromData(kFixture);
    // The file must go before the set-up, which reads it.
    std::filesystem::remove(model.Path() + "/m.krc");
    model.SetUpDriver([](CSimulationDriver&, const std::string& output) {
        EXPECT_TRUE(kinetic_reactions.empty());
        // Without the file there is no settings object either, whereas a file that merely lacks
        // the settings block gets one with defaults. Code that uses the settings must allow for an
        // empty list.
        EXPECT_TRUE(kinetic_reaction_data.empty());
        EXPECT_EQ(output.find("KinReact Read"), std::string::npos);
        EXPECT_FALSE(HasNAPLDissolution());
    });
    // This is checked after the set-up has returned, so that an echo written late would be found
    // as well.
    EXPECT_FALSE(std::filesystem::exists(model.Path() + "/m_echo"));
}

// The fixture's NAPL dissolution needs the pore velocity of a flow
// process, which the model lacks: the run stops at its first kinetic step.
TEST(KineticRuns, NaplDissolutionWithoutFlowStopsTheKineticStep)
{
    // The expected "Time step: 1|" shows that the configuration accepts the model: the velocity is
    // asked for when the reactions are carried out, not when they are bound.
    const ProgramResult r = FlowModel::FromData(kFixture).RunProgram();
    EXPECT_EQ(r.exit_code, 1);
    pmx_test::ExpectInOrder(r.output,
                            {"Time step: 1|", " ExecuteKineticReactions\n",
                             "Error in CKinReact::GetPoreVelocityAtNode: NAPL dissolution needs "
                             "the pore velocity of a flow process, but the model has none\n"});
}

// Configuration errors of whole models, each ending the run.
TEST(KineticRuns, ConfigurationErrors)
{
    const std::string krc = ReadFile(std::string(PMX_TEST_DATA) + "/" + kFixture + "/m.krc");
    // The fixture's file with two texts replaced.
    auto replaced = [&krc](const std::string& from1, const std::string& to1,
                           const std::string& from2, const std::string& to2) {
        // The second text is searched for in the result of the first replacement. Both must be
        // present, since replace throws std::out_of_range when find has found nothing; a fixture
        // that no longer fits thus shows up at once.
        std::string text = krc;
        text.replace(text.find(from1), from1.size(), to1);
        text.replace(text.find(from2), from2.size(), to2);
        return text;
    };
    struct Case
    {
        const char* what;
        // The key is the file name within the model and the value its whole content; files not
        // named here stay as in the fixture.
        std::map<std::string, std::string> files;
        std::vector<std::string> lines;  // in this order on standard output
    };
    const std::string bio_phase =
        ReadFile(std::string(PMX_TEST_DATA) + "/" + kFixture + "/m.mcp");
    std::string gas_bacteria = bio_phase;
    // The whole block of Bac is searched for, so that the phase of this component changes from 2
    // to 10 and no other component is touched.
    const std::string bac = "$NAME\nBac\n$MOBILE\n0\n$TRANSPORT_PHASE\n2\n";
    gas_bacteria.replace(gas_bacteria.find(bac), bac.size(),
                         "$NAME\nBac\n$MOBILE\n0\n$TRANSPORT_PHASE\n10\n");
    // In the first case a biomass and both partners of an added reaction are unknown. All three
    // must be reported before the run ends, so the configuration may not stop at the first one.
    // The new reaction is put before "#STOP", as text after it would not be read. In the second
    // case the expected line stops after the phase number and leaves the rest of the message open.
    const Case cases[] = {
        {"three species without a process",
         {{"m.krc", replaced("$BACTERIANAME\nBac\n", "$BACTERIANAME\nX\n",
                             "#STOP\n",
                             "#REACTION\n$NAME\nother\n$TYPE\nexchange\n$SORPTION_TYPE\n"
                             "linear\n$EQUATION\nY = Z\n$RATECONSTANT\n1 1\n"
                             "$EXCHANGE_PARAMETERS\n1 1\n#STOP\n")}},
         {" Warning: Component X specified in KinReact as biomass but not given as transport "
          "process \n",
          " Warning: Component Y specified in KinReact as reaction partner but not given as "
          "transport process \n",
          " Warning: Component Z specified in KinReact as reaction partner but not given as "
          "transport process \n",
          " Components missing, Stopping\n"}},
        {"a bacteria in the gas phase",
         {{"m.mcp", gas_bacteria}},
         {"Error in KRConfig: reaction degradation: component Bac has the transport phase 10; "}},
    };
    for (const Case& c : cases)
    {
        // Each case builds a model of its own from the fixture, so the changed files of one do not
        // reach the next.
        const ProgramResult r = FlowModel::FromData(kFixture, c.files).RunProgram();
        EXPECT_EQ(r.exit_code, 1) << c.what;
        pmx_test::ExpectInOrder(r.output, c.lines);
    }
}
}  // namespace
