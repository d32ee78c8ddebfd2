// The kinetic reaction file: the equation parser, the #REACTION block and
// its consistency check, the reaction database, the #KINREACTIONDATA and
// #BLOB_PROPERTIES blocks, and the reading errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "kinetic_test_support.h"

namespace
{
using kinetic_test::Exchange;
using kinetic_test::ExpectInOrder;
using kinetic_test::Monod;
using kinetic_test::Reaction;
using KineticFile = kinetic_test::KineticFile;

// Two cases of the table below expect this text: the one with a term after " - " and the one
// without "=", which has a line of its own before it.
const std::string kVarying =
    "Error: Parser for kinetic equations found varying number of reaction partners\n";

// The sign of a coefficient tells the side: partners left of "=" get a minus, those on the right a
// plus, and a partner without a number counts as 1. "2 A + B = C" thus gives -2, -1 and 1. The
// comparison with the table is exact, which works because a double holds these small numbers
// exactly.
TEST(ParseEquation, PartnersAndSignedCoefficients)
{
    struct Case
    {
        const char* equation;
        std::vector<std::string> partners;
        std::vector<double> coefficients;
        int count;            // number_reactionpartner
        // An empty text means that the parser must print nothing at all.
        std::string message;  // on standard output
    };
    // Without "=" both coefficients of "A + B" stay positive, and the count of 3 differs from the
    // two partners listed. A coefficient that is not a number becomes 0 while its partner stays in
    // the list; 0 compares equal to -0, so the side does not matter there. Text after ";" adds no
    // partner.
    const Case cases[] = {
        {"A = B", {"A", "B"}, {-1, 1}, 2, ""},
        {"2 A + B = C", {"A", "B", "C"}, {-2, -1, 1}, 3, ""},
        {"2\tA + B = C", {"A", "B", "C"}, {-2, -1, 1}, 3, ""},
        {"  2  A  +\tB   =  0.5 C ; a comment", {"A", "B", "C"}, {-2, -1, 0.5}, 3, ""},
        {"A = B + 3 C", {"A", "B", "C"}, {-1, 1, 3}, 3, ""},
        // Blanks around the separators are needed: "A+B" is one partner.
        {"A+B = C", {"A+B", "C"}, {-1, 1}, 2, ""},
        // " - " separates a term that the count leaves out.
        {"A - B = C", {"A", "B", "C"}, {-1, -1, 1}, 2, kVarying},
        {"A + B", {"A", "B"}, {1, 1}, 3, " Error in keyword REACTION\n            " + kVarying},
        {"x A = B", {"A", "B"}, {0, 1}, 2,
         " Warning: the coefficient \"x\" of A in the equation \"x A = B\" is not a number; it "
         "is taken as 0\n"},
    };
    for (const Case& c : cases)
    {
        // A new reaction for each case keeps the partners of one equation out of the next
        // comparison.
        CKinReact r;
        // Google Test allows one capture of standard output at a time, so the text must be fetched
        // before the next round starts another.
        testing::internal::CaptureStdout();
        r.ParseEquation(c.equation);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.equation;
        EXPECT_EQ(r.reactionpartner, c.partners) << c.equation;
        EXPECT_EQ(r.stoichiometric_coefficients, c.coefficients) << c.equation;
        // The count is compared apart from the list because the two can differ: "A - B = C" lists
        // three partners but counts two. The consistency check later uses this to throw such a
        // reaction out.
        EXPECT_EQ(r.number_reactionpartner, c.count) << c.equation;
    }
}

// A term line that leaves the concentration or the order unread is passed
// over, and its count stays as before.
TEST_F(KineticFile, TermLinesWithoutValuesArePassedOver)
{
    // Pointers to members let one loop body check the three term lists, which differ in keyword,
    // message, counter and vector but follow the same reading rules.
    struct Case
    {
        const char* keyword;
        const char* message;
        int CKinReact::*count;
        std::vector<CKinRateTerm> CKinReact::*terms;
    };
    const Case cases[] = {
        {"$MONODTERMS", " ERROR reading Monod Terms  - skipping", &CKinReact::number_monod,
         &CKinReact::monod_terms},
        {"$INHIBITIONTERMS", " ERROR reading Inhibition Terms  - skipping",
         &CKinReact::number_inhibit, &CKinReact::inhibition_terms},
        {"$PRODUCTIONTERMS", " ERROR reading Production Terms  - skipping",
         &CKinReact::number_production, &CKinReact::production_terms},
    };
    for (const Case& c : cases)
    {
        // A and D are complete. B lacks its order and C gives -99, which is treated like a missing
        // value, so both are passed over. The comment line is no term and brings no message, and a
        // tab separates values as a blank does.
        const std::string out =
            Read(Monod("r", std::string(c.keyword) +
                                "\nA 0.5 1\n; a comment line\nB 0.2\nC 0.3 -99\n  D\t0.4 2 ; end\n"
                                "#STOP\n"));
        // The message stands twice in the list, once for B and once for C.
        ExpectInOrder(out, {std::string(c.message) + "\n", std::string(c.message) + "\n"});
        const CKinReact& r = Reaction("r");
        EXPECT_EQ(r.*c.count, 2) << c.keyword;
        // The size must be right before element 1 is read; a failure here ends the test and leaves
        // the later keywords unchecked.
        ASSERT_EQ((r.*c.terms).size(), 2u) << c.keyword;
        // D directly follows A in the list: a line passed over leaves no empty term behind.
        EXPECT_EQ((r.*c.terms)[1].species, "D");
        EXPECT_EQ((r.*c.terms)[1].concentration, 0.4);
        EXPECT_EQ((r.*c.terms)[1].order, 2.0);
    }
}

// A threshold goes to the Monod term of its species read before it.
TEST_F(KineticFile, ThresholdsFindEarlierMonodTerms)
{
    // In "early" the threshold of A comes before the Monod terms, so nothing matches it although A
    // follows later. In "late" B finds its term, X has none, and the last line lacks the order and
    // is skipped without changing the threshold B already has.
    const std::string out = Read(
        Monod("early", "$THRESHHOLDTERMS\nA 0.01 1\n$MONODTERMS\nA 0.5 1\n") +
        Monod("late", "$MONODTERMS\nA 0.5 1\nB 0.2 1\n$THRESHHOLDTERMS\nB 0.01 2\nX 0.1 1\nB 0.1\n") +
        "#STOP\n");
    ExpectInOrder(out, {" WARNING: no matching MONOD SPECIES found in reaction early for THRESHHOLD "
                        "TERM SPECIES A\n",
                        " WARNING: no matching MONOD SPECIES found in reaction late for THRESHHOLD "
                        "TERM SPECIES X\n",
                        " ERROR reading Threshhold Terms  - skipping\n"});
    EXPECT_FALSE(Reaction("early").monod_terms[0].threshhold);
    // This concentration marks a term for which no threshold was read.
    EXPECT_EQ(Reaction("early").monod_terms[0].threshhold_concentration, -1.0e9);
    const CKinReact& late = Reaction("late");
    // The threshold is matched by species, not by position: A is the first term and stays without
    // one.
    EXPECT_FALSE(late.monod_terms[0].threshhold);
    EXPECT_TRUE(late.monod_terms[1].threshhold);
    EXPECT_EQ(late.monod_terms[1].threshhold_concentration, 0.01);
    EXPECT_EQ(late.monod_terms[1].threshhold_order, 2.0);
}

// The sorption type given before the parameters decides what the third
// value is.
TEST_F(KineticFile, ExchangeParametersFollowTheSorptionTypeReadBefore)
{
    // The note about values left unread goes to standard error, unlike the other reading messages
    // checked here, which Read returns.
    testing::internal::CaptureStderr();
    // With langmuir known, the third value is the surface index, so two parameters and surface 1
    // result. With the type still unread, two values are taken and the third is left. With
    // freundlich, the third value is itself a parameter and the list has three.
    Read("#REACTION\n$NAME\nbefore\n$TYPE\nexchange\n$EQUATION\nAs = A\n$SORPTION_TYPE\nlangmuir\n"
         "$EXCHANGE_PARAMETERS\n0.5 2.0 1\n"
         "#REACTION\n$NAME\nafter\n$TYPE\nexchange\n$EQUATION\nAs = A\n$EXCHANGE_PARAMETERS\n"
         "0.5 2.0 1\n$SORPTION_TYPE\nlangmuir\n"
         "#REACTION\n$NAME\nfreundlich\n$TYPE\nexchange\n$EQUATION\nAs = A\n$SORPTION_TYPE\n"
         "freundlich\n$EXCHANGE_PARAMETERS\n0.5 2.0 0.7\n#STOP\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Reaction("before").ex_param, (std::vector<double>{0.5, 2.0}));
    EXPECT_EQ(Reaction("before").exSurfaceID, 1);
    EXPECT_EQ(Reaction("after").ex_param, (std::vector<double>{0.5, 2.0}));
    // The surface stays at -1 although the sorption type is stored afterwards: the parameter line
    // is not looked at again once the type is known.
    EXPECT_EQ(Reaction("after").exSurfaceID, -1);
    EXPECT_EQ(Reaction("after").sorption_type, "langmuir");
    EXPECT_EQ(Reaction("freundlich").ex_param, (std::vector<double>{0.5, 2.0, 0.7}));
    // The value left unread is named.
    EXPECT_NE(err.find(dir_ / "m.krc" + ":20: $EXCHANGE_PARAMETERS: the values after the first 2 "
                                        "are not read: sorption type NULL"),
              std::string::npos)
        << err;
}

// Every block keyword counts wherever it stands in a line; "#STOP" ends the
// file, and a list that runs to the end of the file ends there.
TEST_F(KineticFile, FileAndListEnds)
{
    // The first line holds other text before its keyword and still opens a block. The reaction
    // "unread" stands after the first "#STOP", which is why a single reaction is expected.
    Read("notes #REACTION\n$NAME\nfirst\n$TYPE\nmonod\n$EQUATION\nA = B\n$RATECONSTANT\n1 1\n"
         "text before #STOP\n" +
         Monod("unread") + "#STOP\n");
    ASSERT_EQ(kinetic_reactions.size(), 1u);
    EXPECT_EQ(kinetic_reactions[0]->name, "first");

    // The text ends without a line break or "#STOP" after the last term, and that term must still
    // be counted.
    Read(Monod("open", "$MONODTERMS\nA 0.5 1\nB 0.2 1"));
    EXPECT_EQ(Reaction("open").number_monod, 2);
    EXPECT_EQ(Reaction("open").monod_terms[1].species, "B");
}

// Marks in comments count for nothing: a comment line inside a list does
// not end it, a keyword in a comment is not read.
TEST_F(KineticFile, CommentsHoldNoKeywords)
{
    // If marks in comments counted, $GROWTH would take the 5, the "#" would end the Monod list
    // after A, and B would be lost. Both terms must be there, and the stray 5 must do no harm.
    Read(Monod("r", "; $GROWTH\n5\n$MONODTERMS\nA 0.5 1\n; # more terms\nB 0.2 1 ; $INHIBITIONTERMS\n"
                    "#STOP\n"));
    const CKinReact& r = Reaction("r");
    EXPECT_EQ(r.grow, -1);
    EXPECT_EQ(r.number_monod, 2);
    EXPECT_EQ(r.number_inhibit, 0);
}

// The consistency check removes what cannot be used, each reaction once,
// and keeps the rest.
TEST_F(KineticFile, ConsistencyCheckRemovesUnusableReactions)
{
    // Seven reactions go in and five are removed, each for a reason of its own. A zero rate
    // constant rules out the monod reaction "idle" but not the exchange reaction "still". "minus"
    // has a partner its count leaves out, "napl" names a blob class that is not defined, "weak"
    // has a Monod concentration of exactly 0, which is refused too, and "lower" writes its type in
    // small letters.
    const std::string out = Read(
        "#REACTION\n$NAME\nidle\n$TYPE\nmonod\n$EQUATION\nA = B\n$RATECONSTANT\n0 1\n" +
        Exchange("still", "$RATECONSTANT\n0 1\n") +
        "#REACTION\n$NAME\nminus\n$TYPE\nmonod\n$EQUATION\nA - B = C\n$RATECONSTANT\n1 1\n" +
        "#REACTION\n$NAME\nnapl\n$TYPE\nNAPLdissolution\n$EQUATION\nN = A\n$NAPL_PROPERTIES\n"
        "blobX 0.1 1000\n" +
        Monod("weak", "$MONODTERMS\nA 0 1\n") + Monod("kept") +
        "#REACTION\n$NAME\nlower\n$TYPE\nnapldissolution\n$EQUATION\nN = A\n#STOP\n");
    // The messages follow the order of the file, and each reason comes before the removal it leads
    // to.
    ExpectInOrder(out,
                  {" Checking reaction data consistency for 7 specified reactions \n",
                   " Rateconstant is zero\n",
                   " ERROR! Reaction idle  removed from set of reactions due to data inconsistency\n",
                   " Not enough reaction partners\nA  B  C  \n",
                   " ERROR! Reaction minus  removed from set of reactions due to data "
                   "inconsistency\n",
                   " Blob_Name blobX defined in Reaction napl does not exist \n",
                   " ERROR! Reaction napl  removed",
                   " Monod Concentration of reaction weak smaller than 0.0  \n",
                   " ERROR! Reaction weak  removed",
                   "Unknown reaction type\n",
                   " ERROR! Reaction lower  removed"});
    // The reactions kept close up and stay in file order, so the positions checked below depend on
    // this size.
    ASSERT_EQ(kinetic_reactions.size(), 2u);
    EXPECT_EQ(kinetic_reactions[0]->name, "still");
    EXPECT_EQ(kinetic_reactions[1]->name, "kept");
}

TEST_F(KineticFile, NaplDissolutionIsTheExactType)
{
    // With no reactions the answer is false. The type is compared with its capitals, and the
    // search must go past the first reaction to find the second.
    EXPECT_FALSE(HasNAPLDissolution());
    kinetic_reactions.push_back(std::make_unique<CKinReact>());
    kinetic_reactions.back()->type = "napldissolution";
    EXPECT_FALSE(HasNAPLDissolution());
    kinetic_reactions.push_back(std::make_unique<CKinReact>());
    kinetic_reactions.back()->type = "NAPLdissolution";
    EXPECT_TRUE(HasNAPLDissolution());
}

// Reactions of type NULL come from the database, whatever its order; a
// missing one goes and the next is still looked up.
TEST_F(KineticFile, ReactionsFromTheDatabase)
{
    // The type NULL asks for the reaction to be looked up by its name; "%" marks the place of that
    // name.
    const std::string null_reaction = "#REACTION\n$NAME\n%\n$TYPE\nNULL\n";
    // The text is a copy, so the pattern with its "%" stays whole for the next call.
    auto placeholder = [&](const std::string& name) {
        std::string text = null_reaction;
        return text.replace(text.find('%'), 1, name);
    };
    // The database lists "second" before "first" and holds "second" twice, once as exchange and
    // once as monod, so the type found later tells which block was taken.
    dir_.Write("reactions.dbf", "; reactions\n" + Exchange("second", "$RATECONSTANT\n2 1\n") +
                                    Monod("first", "$MONODTERMS\nA 0.5 1\n") +
                                    Monod("second", "; a later block of the name is not taken\n"));
    // The missing reaction stands between two that exist: its removal must not make the lookup
    // jump over "second".
    const std::string out = Read(placeholder("first") + placeholder("missing") +
                                 placeholder("second") + "#STOP\n");
    // The check counts 2 reactions, not 3, because it runs after the lookup has removed the
    // missing one.
    ExpectInOrder(out, {" ERROR! Reaction missing  not found in database file\n",
                        "  searched in " + dir_ / "reactions.dbf" + "\n",
                        " Reaction removed from set of reaction \n",
                        " Checking reaction data consistency for 2 specified reactions \n"});
    ASSERT_EQ(kinetic_reactions.size(), 2u);
    EXPECT_EQ(kinetic_reactions[0]->name, "first");
    EXPECT_EQ(kinetic_reactions[0]->type, "monod");
    // The term lists of the database block come along with the type.
    EXPECT_EQ(kinetic_reactions[0]->number_monod, 1);
    EXPECT_EQ(kinetic_reactions[1]->name, "second");
    EXPECT_EQ(kinetic_reactions[1]->type, "exchange");
    // The rate constant 2 and the type exchange both belong to the first block of that name.
    EXPECT_EQ(kinetic_reactions[1]->rateconstant, 2.0);
}

// A model directory without a database: the working directory's is read;
// without either, the message says so.
TEST_F(KineticFile, DatabaseOfTheWorkingDirectory)
{
    pmx_test::TempDir work;
    // The test's working directory for the time of the test.
    struct WorkingDirectory
    {
        // Members are initialised before the constructor body runs, so this holds the directory as
        // it was before the change.
        std::filesystem::path before = std::filesystem::current_path();
        explicit WorkingDirectory(const std::string& path) { std::filesystem::current_path(path); }
        // The destructor restores the directory even when an assertion leaves the test early. The
        // object is declared after the temporary directory and thus destroyed first, so the
        // process has left that directory by the time its object goes.
        ~WorkingDirectory() { std::filesystem::current_path(before); }
    } in_work(work.path());
    const std::string krc = "#REACTION\n$NAME\nshared\n$TYPE\nNULL\n#STOP\n";
    std::string out = Read(krc);
    ExpectInOrder(out, {" ERROR! Reaction shared  not found in database file\n",
                        "  no database file found; looked for " + dir_ / "reactions.dbf" +
                            ", reactions.dbf (working directory)\n"});
    EXPECT_TRUE(kinetic_reactions.empty());

    // The model directory still has no database, so the same reaction file can now find its
    // reaction in the working directory alone.
    work.Write("reactions.dbf", Exchange("shared"));
    out = Read(krc);
    ASSERT_EQ(kinetic_reactions.size(), 1u);
    EXPECT_EQ(kinetic_reactions[0]->type, "exchange");
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

TEST_F(KineticFile, SettingsDefaultsWithoutTheirBlock)
{
    const std::string out = Read(Monod("r") + "#STOP\n");
    EXPECT_NE(out.find(" No keyword #KINREACTIONDATA specified - setting defaults\n"),
              std::string::npos);
    // Reading leaves one settings object even when the file has no block for it.
    ASSERT_EQ(kinetic_reaction_data.size(), 1u);
    const CKinReactData& d = *kinetic_reaction_data[0];
    EXPECT_EQ(d.solver_type, 1);
    EXPECT_EQ(d.relative_error, 1e-10);
    EXPECT_EQ(d.min_timestep, 1e-10);
    EXPECT_EQ(d.initial_timestep, 1e-10);
    EXPECT_EQ(d.usedt, -1.0);  // only the block sets it from the two steps
    // There is one entry for each of the three surfaces, and -1 stands for a surface without a
    // value.
    EXPECT_EQ(d.ex_surface, (std::vector<double>{-1.0, -1.0, -1.0}));
    EXPECT_EQ(d.deactivation_threshold, -1.0);
    EXPECT_FALSE(d.debug_output);
}

TEST_F(KineticFile, SettingsBlock)
{
    // $DEBUG_OUTPUT has no value line; the keyword alone turns the output on. The lines under
    // $SURFACES start with the index of the surface, and a list ends where the next keyword
    // begins.
    Read("#KINREACTIONDATA\n$SOLVER_TYPE\n2\n$RELATIVE_ERROR\n1e-8\n$MIN_TIMESTEP\n1e-6\n"
         "$BACTERIACAPACITY\n50\n$SURFACES\n0 5.0\n2 1.0\n$NO_REACTIONS\nPOINT RIGHT\n"
         "POLYLINE LINE\nSURFACE TOP\n$REACTION_DEACTIVATION\n1 0 1\n$DEBUG_OUTPUT\n#STOP\n");
    const CKinReactData& d = *kinetic_reaction_data.at(0);
    EXPECT_EQ(d.solver_type, 2);
    EXPECT_EQ(d.relative_error, 1e-8);
    EXPECT_EQ(d.usedt, 1e-6);  // the larger of 1e-10 and 1e-6
    EXPECT_EQ(d.bacteria_capacity, 50.0);
    // Surface 1 is not given and keeps its -1 between the two that are.
    EXPECT_EQ(d.ex_surface, (std::vector<double>{5.0, -1.0, 1.0}));
    // The list after the surfaces is read too.
    EXPECT_EQ(d.no_reaction_geo_type, (std::vector<std::string>{"POINT", "POLYLINE", "SURFACE"}));
    EXPECT_EQ(d.no_reaction_geo_name, (std::vector<std::string>{"RIGHT", "LINE", "TOP"}));
    // Points and polylines are resolved to their index in the geometry while the block is read; a
    // surface gets -1.
    EXPECT_EQ(d.no_reaction_geo_index, (std::vector<long>{2, 0, -1}));
    // The line "1 0 1" holds the mode, the threshold and the switch for writing the nodes, in this
    // order. A threshold of 0 is a real value and differs from the default of -1.
    EXPECT_EQ(d.deactivation_mode, 1);
    EXPECT_EQ(d.deactivation_threshold, 0.0);
    EXPECT_EQ(d.write_deactivated_nodes, 1);
    EXPECT_TRUE(d.debug_output);
}

TEST_F(KineticFile, BlobClasses)
{
    // Both keywords stand twice in the block but behave differently: the second $GEOMETRY replaces
    // 0.7 by 0.8, while the second $INTERFACIAL_AREA adds its lines to the first list.
    Read("#BLOB_PROPERTIES\n$NAME\nb1\n$D50\n0.001\n$CALC_SHERWOOD\n1 0.5 0.3\n$GEOMETRY\n0.7\n"
         "$INTERFACIAL_AREA\nDOMAIN 0.5\nPOINT MIDDLE 2\n$GEOMETRY\n0.8\n$INTERFACIAL_AREA\n"
         "POLYLINE RIGHT_HALF 3\nSURFACE TOP 4\n"
         "#BLOB_PROPERTIES\n$NAME\nb2\n#STOP\n");
    ASSERT_EQ(kinetic_blobs.size(), 2u);
    const CKinBlob& b = *kinetic_blobs[0];
    EXPECT_EQ(b.d50, 0.001);
    EXPECT_EQ(b.Sh_factor, 1.0);
    EXPECT_EQ(b.Re_expo, 0.5);
    EXPECT_EQ(b.Sc_expo, 0.3);
    EXPECT_EQ(b.Geometry_expo, 0.8);
    // Both lists of the block.
    EXPECT_EQ(b.interfacial_area_geo_type,
              (std::vector<std::string>{"DOMAIN", "POINT", "POLYLINE", "SURFACE"}));
    // A DOMAIN line has no name of its own, only a value, and gets the name "domain" with the
    // index -1.
    EXPECT_EQ(b.interfacial_area_geo_name,
              (std::vector<std::string>{"domain", "MIDDLE", "RIGHT_HALF", "TOP"}));
    EXPECT_EQ(b.interfacial_area_geo_index, (std::vector<long>{-1, 1, 2, -1}));
    // The four vectors run in parallel: entry 1 of each belongs to the line "POINT MIDDLE 2".
    EXPECT_EQ(b.interfacial_area_value, (std::vector<double>{0.5, 2.0, 3.0, 4.0}));
    EXPECT_EQ(kinetic_blobs[1]->name, "b2");
    EXPECT_EQ(kinetic_blobs[1]->d50, -1.0);
    // The result is the position in the list of blobs, or -1 for an unknown name.
    EXPECT_EQ(FindKinBlob("b2"), 1);
    EXPECT_EQ(FindKinBlob("b3"), -1);
}

// Geometry that a block names must exist; a surface index must be 0 to 2.
TEST_F(KineticFile, ReadingErrors)
{
    const std::string krc = dir_ / "m.krc";
    const std::pair<std::string, std::string> cases[] = {
        {Monod("r", "$SWITCH_OFF_GEOMETRY\nPOINT NOWHERE\n"),
         "error in CKinReact::Read: point name not found!\nError in KRCRead: " + krc +
             ":11: $SWITCH_OFF_GEOMETRY: point \"NOWHERE\" is not in the geometry " + geo_name_},
        {Monod("r", "$SWITCH_OFF_GEOMETRY\nPOLYLINE NOWHERE\n"),
         "error in CKinReact::Read: polyline name not found!\n"},
        {"#KINREACTIONDATA\n$NO_REACTIONS\nPOINT NOWHERE\n",
         "error in CKinReactData::Read: (type=POINT): NOWHERE point name not found!\n"},
        {"#KINREACTIONDATA\n$NO_REACTIONS\nPOLYLINE NOPE\n",
         "error in CKinReactData::Read: polyline name NOPE not found!\nError in KRCRead: " + krc +
             ":3: $NO_REACTIONS: polyline \"NOPE\" is not in the geometry"},
        {"#BLOB_PROPERTIES\n$INTERFACIAL_AREA\nPOINT NOWHERE 1\n",
         "error in CKinBlob::Read: point name not found!\n"},
        {"#BLOB_PROPERTIES\n$INTERFACIAL_AREA\nPOLYLINE NOWHERE 1\n",
         "error in CKinBlob::Read: polyline name not found!\n"},
        {"#KINREACTIONDATA\n$SURFACES\n1 2.0\n3 1.0\n",
         "Error in KRCRead: " + krc +
             ":4: $SURFACES: surface 3 does not exist; the surfaces are 0 to 2\n"},
        {Exchange("r", "$SORPTION_TYPE\nlangmuir\n$EXCHANGE_PARAMETERS\n0.5 2.0 3\n"),
         "Error in KRCRead: " + krc +
             ":13: $EXCHANGE_PARAMETERS: surface 3 does not exist; the surfaces are 0 to 2\n"},
    };
    for (const auto& [text, message] : cases)
    {
        // Each case overwrites the same file, so the path in the expected messages holds for all
        // of them.
        dir_.Write("m.krc", text + "#STOP\n");
        // KRCRead takes the model's path without the extension and reads the .krc file that
        // belongs to it.
        PMX_EXPECT_FATAL(KRCRead(dir_ / "m", geo_, geo_name_), message);
    }
}
}  // namespace
