// The source term file: keywords, distributions with their data lines, the
// bookkeeping of the analytical terms, the precipitation list file, and the
// messages of bad input.
#include "conditions/source_term.h"
#include "conditions_test_support.h"

namespace
{
using conditions_test::Block;
using conditions_test::ConditionTest;

// Runs STRead on small term files and compares the resulting entries of source_terms, or the text
// it reports, with exact expectations. A test builds its text from Block and StBlock, ReadST
// writes it as m.st and parses it against the geometry and processes prepared in SetUp, and Term
// then hands out the parsed entries for field checks. The tests of fatal input call STRead
// directly, because ReadST expects success and captures the output for itself. The parsed terms
// and the analytical name lists outlive a single read, so a test that checks more than one
// successful read calls DeleteSourceTerms in between.
class STFile : public ConditionTest
{
protected:
    // The base fixture is set up first, then the geometry and the processes are loaded. Both must
    // exist before any STRead, since the terms are resolved against them: the tests compare GetPcs
    // with process_list entries and GetGeomObject with objects of geo_.
    void SetUp() override
    {
        ConditionTest::SetUp();
        ReadGeometryAndProcesses();
    }
    // STRead of the text as m.st; answers what it printed on standard
    // output, keeps standard error in errors_.
    std::string ReadST(const std::string& text)
    {
        Write("m.st", text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // A non-fatal check, so a failed read still reaches the two lines below and both captures
        // are closed. ASSERT_TRUE would not compile here, as it returns void from a function that
        // answers a string.
        EXPECT_TRUE(STRead(base_, geo_, geo_name_));
        errors_ = testing::internal::GetCapturedStderr();
        return testing::internal::GetCapturedStdout();
    }
    // The index is checked by at(), so a term that was not read shows up as an exception instead
    // of an access past the end. The reference is good only until the terms are deleted.
    const CSourceTerm& Term(std::size_t i) { return *source_terms.at(i); }
};

// Four lines long. StBlock puts these directly under the block's header line, and the line numbers
// in the expected error messages count on that.
const std::string kLiquid = " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n";

std::string StBlock(const std::string& geometry, const std::string& distribution,
                 const std::string& more = "")
{
    return Block("SOURCE_TERM", kLiquid + " $GEO_TYPE\n  " + geometry + "\n $DIS_TYPE\n  " +
                                    distribution + "\n" + more);
}

TEST_F(STFile, KeywordsAndTheirData)
{
    // The first block sets every optional flag and the second leaves the flags out, so values
    // leaking from one term into the next would be seen. The two also take different forms of the
    // same keywords: CURVE against STEADY, RAMP against METHOD, NODE against ELEMENT.
    const std::string out = ReadST(
        "; two terms\n"
        "#SOURCE_TERM\n"
        " $ PCS_TYPE   ; a blank inside the keyword\n"
        "  LIQUID_FLOW\n"
        " $PRIMARY_VARIABLE\n"
        "  PRESSURE1\n"
        " $GEO_TYPE\n"
        "  POLYLINE LEFT\n"
        " $DIS_TYPE\n"
        "  CONSTANT_NEUMANN 2.5\n"
        " $TIM_TYPE\n"
        "  CURVE 2\n"
        " $FCT_TYPE\n"
        "  RAMP\n"
        " $MSH_TYPE\n"
        "  NODE 7\n"
        " $NODE_AVERAGING\n"
        " $NEGLECT_SURFACE_WATER_PRESSURE\n"
        " $CHANNEL\n"
        "  0.75\n"
        "#SOURCE_TERM\n"
        " $PCS_TYPE\n"
        "  HEAT_TRANSPORT\n"
        " $PRIMARY_VARIABLE\n"
        "  TEMPERATURE1\n"
        " $GEO_TYPE\n"
        "  POINT CENTRE\n"
        " $DIS_TYPE\n"
        "  CONSTANT -1e-3\n"
        " $TIM_TYPE\n"
        "  STEADY\n"
        " $FCT_TYPE\n"
        "  METHOD 3\n"
        " $MSH_TYPE\n"
        "  ELEMENT 4\n"
        "#STOP\n");
    EXPECT_EQ(out, "STRead ... done, read 2 source terms\n");
    EXPECT_EQ(errors_, "");
    ASSERT_EQ(source_terms.size(), 2u);

    const CSourceTerm& left = Term(0);
    EXPECT_EQ(left.GetPcsType(), LIQUID_FLOW);
    // Compares addresses: the term must point at the very process object in process_list, not at
    // an equal one.
    EXPECT_EQ(left.GetPcs(), process_list[0].get());
    EXPECT_EQ(left.GetPrimaryVar(), PRESSURE1);
    EXPECT_EQ(left.GetGeomType(), GEO_POLYLINE);
    EXPECT_EQ(left.GeometryName(), "LEFT");
    EXPECT_EQ(left.GetGeomObject(), geo_.findPolylineVec(geo_name_)->FindElementByName("LEFT"));
    EXPECT_EQ(left.GetDisType(), CONSTANT_NEUMANN);
    // Exact comparison of doubles is sound here, because the value is only parsed and not computed
    // with.
    EXPECT_EQ(left.geo_node_value, 2.5);
    EXPECT_EQ(left.tim_type_name, "CURVE");
    EXPECT_EQ(left.CurveIndex, 2);
    EXPECT_EQ(left.fct_name, "RAMP");
    EXPECT_EQ(left.msh_type_name, "NODE");
    EXPECT_EQ(left.msh_node_number, 7);
    EXPECT_TRUE(left.node_averaging);
    EXPECT_TRUE(left.neglect_surface_water_pressure);
    EXPECT_TRUE(left.channel);
    EXPECT_EQ(left.channel_width, 0.75);
    EXPECT_FALSE(left.conditional);
    EXPECT_FALSE(left.analytical);
    EXPECT_EQ(left.direct_first_record, -1);
    EXPECT_EQ(left.excavation_index, -1);
    // Without analytical terms the bookkeeping stays at nothing.
    EXPECT_EQ(left.analytical_term_count, 0);
    EXPECT_EQ(left.analytical_max_history, 0u);

    // The flags of one block do not carry over into the next.
    const CSourceTerm& centre = Term(1);
    EXPECT_EQ(centre.GetPcs(), process_list[1].get());
    EXPECT_EQ(centre.GetPrimaryVar(), TEMPERATURE1);
    EXPECT_EQ(centre.GetGeomType(), GEO_POINT);
    EXPECT_EQ(centre.GetGeomObject(), geo_.findPointVec(geo_name_)->FindElementByName("CENTRE"));
    EXPECT_EQ(centre.geo_node_value, -1e-3);
    EXPECT_EQ(centre.tim_type_name, "STEADY");
    // STEADY brings no curve number, so the index stays at -1, where CURVE 2 gave 2 in the first
    // term.
    EXPECT_EQ(centre.CurveIndex, -1);
    EXPECT_EQ(centre.fct_name, "METHOD");
    EXPECT_EQ(centre.fct_method, 3);
    // Any $MSH_TYPE word makes the type NODE; only NODE gives a number.
    EXPECT_EQ(centre.msh_type_name, "NODE");
    EXPECT_EQ(centre.msh_node_number, -1);
    EXPECT_FALSE(centre.node_averaging);
    EXPECT_FALSE(centre.channel);
}

// Every distribution with the data on its line and on the lines after it.
TEST_F(STFile, Distributions)
{
    // The number after LINEAR_NEUMANN or LINEAR tells how many point lines follow, each with a
    // point id and a value. The other distributions here with a second line have a fixed set of
    // numbers on it. All eight blocks sit in one file, so a distribution that took too few or too
    // many lines would upset the blocks behind it.
    ReadST(StBlock("POLYLINE RIGHT", "LINEAR_NEUMANN 2\n   2 1.0  ; upper end\n   1 0.0") +
           StBlock("POINT CENTRE", "CRITICALDEPTH 3.0\n  0.01") +
           StBlock("POINT CENTRE", "NORMALDEPTH 2.0\n  0.001 0.02") +
           StBlock("SURFACE SQUARE", "GREEN_AMPT 1.5\n  0.1 2e-5 1e-4 0.3") +
           StBlock("DOMAIN", "CONSTANT_GEO 6.0") + StBlock("POLYLINE LEFT", "DIRECT values.txt") +
           StBlock("VOLUME BLOCK", "LINEAR 1\n 0 4.0") +
           Block("SOURCE_TERM", " $PCS_TYPE\n  OVERLAND_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
                                " $GEO_TYPE\n  POLYLINE LEFT\n"
                                " $DIS_TYPE_CONDITION\n  CONSTANT 1.0\n"
                                "  PCS GROUNDWATER_FLOW\n  HEAD\n  2.5e-3 0.01\n") +
           "#STOP\n");
    ASSERT_EQ(source_terms.size(), 8u);
    EXPECT_EQ(Term(0).GetDisType(), LINEAR_NEUMANN);
    // The points keep the order of the file, 2 before 1; they are not sorted by id. The remark
    // after the semicolon is not taken as data.
    EXPECT_EQ(Term(0).linear_point_ids, (std::vector<int>{2, 1}));
    EXPECT_EQ(Term(0).linear_point_values, (std::vector<double>{1.0, 0.0}));

    EXPECT_EQ(Term(1).GetDisType(), CRITICALDEPTH);
    EXPECT_EQ(Term(1).geo_node_value, 3.0);
    EXPECT_EQ(Term(1).storage_height, 0.01);

    EXPECT_EQ(Term(2).GetDisType(), NORMALDEPTH);
    EXPECT_EQ(Term(2).geo_node_value, 2.0);
    // The second line of NORMALDEPTH gives the slope first and the storage height after it,
    // whereas that of CRITICALDEPTH holds the storage height alone.
    EXPECT_EQ(Term(2).normal_depth_slope, 0.001);
    EXPECT_EQ(Term(2).storage_height, 0.02);

    const CSourceTerm& green = Term(3);
    EXPECT_EQ(green.GetDisType(), GREEN_AMPT);
    EXPECT_EQ(green.GetGeomType(), GEO_SURFACE);
    EXPECT_EQ(green.geo_name, "SQUARE");
    EXPECT_EQ(green.geo_node_value, 1.5);
    // The second line fills these four fields in the order suction, conductivity, maximum rate,
    // moisture deficit; 1.5 from the first line stays in geo_node_value.
    EXPECT_EQ(green.green_ampt_suction, 0.1);
    EXPECT_EQ(green.green_ampt_conductivity, 2e-5);
    EXPECT_EQ(green.green_ampt_max_rate, 1e-4);
    EXPECT_EQ(green.green_ampt_moisture_deficit, 0.3);

    EXPECT_EQ(Term(4).GetGeomType(), GEO_DOMAIN);
    EXPECT_EQ(Term(4).GetDisType(), CONSTANT_GEO);
    EXPECT_EQ(Term(4).geo_node_value, 6.0);

    // A DIRECT file is named, not read.
    EXPECT_EQ(Term(5).GetDisType(), DIRECT);
    // The name is stored with the model directory in front. The test writes no values.txt, and the
    // read succeeds all the same.
    EXPECT_EQ(Term(5).direct_file_name, model_directory + "values.txt");

    EXPECT_EQ(Term(6).GetGeomType(), GEO_VOLUME);
    EXPECT_EQ(Term(6).geo_name, "BLOCK");

    // $DIS_TYPE_CONDITION spans four lines: the distribution with its value, the coupled process
    // after the word PCS, the variable of that process, and last the coupling coefficient with the
    // storage height.
    const CSourceTerm& coupled = Term(7);
    EXPECT_TRUE(coupled.conditional);
    EXPECT_EQ(coupled.GetPcsType(), OVERLAND_FLOW);
    EXPECT_EQ(coupled.GetDisType(), CONSTANT);
    EXPECT_EQ(coupled.geo_node_value, 1.0);
    EXPECT_EQ(coupled.pcs_type_name_cond, "GROUNDWATER_FLOW");
    EXPECT_EQ(coupled.pcs_pv_name_cond, "HEAD");
    EXPECT_EQ(coupled.coupling_coefficient, 2.5e-3);
    EXPECT_EQ(coupled.storage_height, 0.01);
}

// The analytical terms learn their number and the longest history, with
// "#STOP" and at the end of a file without it alike; each registers its
// variable and, on a polyline, the polyline.
TEST_F(STFile, AnalyticalBookkeeping)
{
    // Holds the first six numbers, from the material group to the second sorption value. It ends
    // in a blank so that each use can append its own history length, update interval and factor,
    // such as "20 5 2.0".
    const std::string analytical = "ANALYTICAL 1 1e-9 0.3 0.5 0.1 0.2 ";
    const std::string terms = StBlock("POLYLINE LEFT", analytical + "20 5 2.0") +
                              StBlock("POINT CENTRE", "CONSTANT 1.0") +
                              StBlock("DOMAIN", analytical + "50 1 1.0");
    for (const char* end : {"#STOP\n", ""})
    {
        // Each pass starts without terms, so the three terms and the registered names checked
        // below come from a single read and not from both endings together.
        DeleteSourceTerms();
        ReadST(terms + end);
        ASSERT_EQ(source_terms.size(), 3u) << end;
        for (const auto& term : source_terms)
        {
            // The totals are written to every term, including the CONSTANT one in the middle. Two
            // of the three terms are analytical, and the longer of the histories 20 and 50 is 50.
            EXPECT_EQ(term->analytical_term_count, 2) << end;
            EXPECT_EQ(term->analytical_max_history, 50u) << end;
        }
        const CSourceTerm& a = Term(0);
        EXPECT_TRUE(a.analytical);
        EXPECT_EQ(a.analytical_material_group, 1);
        EXPECT_EQ(a.analytical_diffusion, 1e-9);
        EXPECT_EQ(a.analytical_porosity, 0.3);
        EXPECT_EQ(a.analytical_tortuosity, 0.5);
        EXPECT_EQ(a.analytical_sorption_a, 0.1);
        EXPECT_EQ(a.analytical_sorption_b, 0.2);
        EXPECT_EQ(a.analytical_history_length, 20u);
        EXPECT_EQ(a.analytical_update_interval, 5);
        EXPECT_EQ(a.analytical_factor, 2.0);
        EXPECT_FALSE(Term(1).analytical);
        // One entry per analytical term, with repeats kept: both terms act on PRESSURE1, so the
        // name appears twice. The term on DOMAIN adds no polyline, which leaves LEFT alone in the
        // second list.
        EXPECT_EQ(analytical_variable_names, (std::vector<std::string>{"PRESSURE1", "PRESSURE1"}));
        EXPECT_EQ(analytical_polyline_names, (std::vector<std::string>{"LEFT"}));
    }

    // Read before its variable and its geometry, the term registers the
    // invalid variable and no polyline.
    DeleteSourceTerms();
    // Registration happens while $DIS_TYPE is being read, with whatever the term knows by then.
    // Putting that keyword first therefore registers the placeholder name, although the variable
    // and the polyline follow in the same block.
    ReadST(Block("SOURCE_TERM", " $DIS_TYPE\n  " + analytical + "20 5 2.0\n" + kLiquid +
                                    " $GEO_TYPE\n  POLYLINE LEFT\n"));
    EXPECT_EQ(analytical_variable_names, (std::vector<std::string>{"INVALID_PRIMARY_VARIABLE"}));
    EXPECT_TRUE(analytical_polyline_names.empty());
}

TEST_F(STFile, EmptyBlockAndMissingFile)
{
    // A block without keywords is dropped with a warning on standard error and does not stop the
    // read: the next block is still parsed, and the count printed is 1, not 2.
    const std::string out =
        ReadST("#SOURCE_TERM\n; nothing here\n" + StBlock("POINT CENTRE", "CONSTANT 1.0") + "#STOP\n");
    EXPECT_EQ(out, "STRead ... done, read 1 source terms\n");
    EXPECT_EQ(errors_, "WARNING: in STRead: could not read source term\n");
    ASSERT_EQ(source_terms.size(), 1u);
    EXPECT_EQ(Term(0).geo_node_value, 1.0);

    // The earlier term has to go first, or the final check for an empty list would find it. A
    // missing term file is not fatal: STRead answers false and leaves a message on standard
    // output.
    DeleteSourceTerms();
    std::filesystem::remove(dir_ / "m.st");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(STRead(base_, geo_, geo_name_));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "! Warning in STRead: No source terms !\n");
    EXPECT_TRUE(source_terms.empty());
}

// A malformed or missing number, and a keyword without its data line, end
// the run naming file, line and keyword.
TEST_F(STFile, MalformedAndMissingValues)
{
    const std::pair<std::string, std::string> cases[] = {
        {StBlock("POINT CENTRE", "CONSTANT x1"), ":9: $DIS_TYPE: \"x1\" is not a number"},
        {StBlock("POINT CENTRE", "CONSTANT"), ":9: $DIS_TYPE: the CONSTANT value is missing"},
        {StBlock("POINT CENTRE", "CONSTANT -inf"), ":9: $DIS_TYPE: \"-inf\" is not a finite number"},
        {StBlock("POINT CENTRE", "CONSTANT 1", " $TIM_TYPE\n $FCT_TYPE\n  RAMP\n"),
         ":10: $TIM_TYPE: the data line is missing"},
        {StBlock("PIONT CENTRE", "CONSTANT 1"),
         ":7: $GEO_TYPE: \"PIONT\" is no geometry type (POINT, POLYLINE, SURFACE, VOLUME, DOMAIN)"},
        {StBlock("SURFACE ROUND", "CONSTANT 1"), ":7: $GEO_TYPE: SURFACE \"ROUND\" is not in the geometry"},
    };
    for (const auto& [text, message] : cases)
    {
        Write("m.st", text + "#STOP\n");
        // The operator / binds tighter than +, so the path to m.st is formed before the message is
        // joined to it.
        PMX_EXPECT_FATAL(STRead(base_, geo_, geo_name_), "Error in STRead: " + dir_ / "m.st" + message + "\n");
    }
}

TEST_F(STFile, Precipitation)
{
    // Six header lines come before the list of times. The blank line and the remark after the
    // semicolon are skipped, and #STOP ends the list, so the entry at 9000 must not appear below.
    Write("rain.txt",
          "ncols 4\nnrows 3\nxllcorner 0.0\nyllcorner 0.5\ncellsize 1\nNODATA_value -9999\n"
          "0 rain0.bin\n\n3600 rain1.bin   ; an hour later\n7200 rain2.bin\n#STOP\n9000 late.bin\n");
    ReadST(StBlock("SURFACE SQUARE", "PRECIPITATION rain.txt") + "#STOP\n");
    ASSERT_EQ(source_terms.size(), 1u);
    const CSourceTerm& rain = Term(0);
    EXPECT_EQ(rain.GetDisType(), PRECIPITATION);
    EXPECT_EQ(rain.direct_file_name, model_directory + "rain.txt");
    // Only the numbers of the header are kept, in the order of its lines, so the index tells which
    // value it is: cellsize, for example, is at 4.
    EXPECT_EQ(rain.precipitation_header, (std::array<double, 6>{4, 3, 0.0, 0.5, 1, -9999}));
    EXPECT_EQ(rain.direct_times, (std::vector<double>{0, 3600, 7200}));
    // These names stay as written, without the model directory that direct_file_name carries. The
    // files themselves are not created by the test, so the read does not depend on them.
    EXPECT_EQ(rain.direct_files,
              (std::vector<std::string>{"rain0.bin", "rain1.bin", "rain2.bin"}));
}

TEST_F(STFile, BadPrecipitationFilesEndTheRun)
{
    const std::string term = StBlock("SURFACE SQUARE", "PRECIPITATION rain.txt") + "#STOP\n";
    Write("m.st", term);
    // This has to run before the loop below writes rain.txt, as it needs the file to be absent.
    // The same m.st then serves all the cases, and only rain.txt changes.
    PMX_EXPECT_FATAL(STRead(base_, geo_, geo_name_), "Could not find file " + dir_ / "rain.txt");

    const std::string header =
        "ncols 4\nnrows 3\nxllcorner 0.0\nyllcorner 0.0\ncellsize 1\nNODATA_value -9999\n";
    const std::string where = "Error in STRead: " + dir_ / "rain.txt:";
    const std::pair<std::string, std::string> cases[] = {
        {header + "0 a.bin\n3600 b.bin\n3600 c.bin\n",
         "9: the times must ascend; 3600.000000 follows 3600.000000"},
        {header + "10 a.bin\n5 b.bin\n", "8: the times must ascend; 5.000000 follows 10.000000"},
        {header + "10\n", "7: a line of the time list needs a time and a file name"},
        {"ncols 4\nnrows 3\n", "2: the header needs six lines"},
    };
    for (const auto& [text, message] : cases)
    {
        Write("rain.txt", text);
        PMX_EXPECT_FATAL(STRead(base_, geo_, geo_name_), where + message);
    }
}

TEST_F(STFile, BadInputEndsTheRun)
{
    // The entries differ in how much of the message they give: some include the line number,
    // others begin at the keyword. The update interval has its limit at 1, so 0 is refused here
    // while AnalyticalBookkeeping reads a term with 1. An unknown component ends the run with the
    // same text whether it is named as the primary variable of MASS_TRANSPORT or under $COMP_NAME.
    const std::pair<std::string, std::string> cases[] = {
        {StBlock("POINT CENTRE", "ANALYTICAL 1 1e-9 0.3 0.5 0.1 0.2 20 0 2.0"),
         "Error in STRead: " + dir_ / "m.st" +
             ":9: $DIS_TYPE ANALYTICAL: the update interval is 0; it must be at least 1"},
        {StBlock("POINT CENTRE", "ANALYTICAL 1 1e-9 0.3 0.5 0.1 0.2 -3 1 2.0"),
         "$DIS_TYPE ANALYTICAL: the history length is -3"},
        {StBlock("POLYLINE LEFT", "LINEAR -2"), "$DIS_TYPE LINEAR: the number of point lines is -2"},
        {StBlock("POINT CENTRE", "CONSTANT_FLUX 1.0"),
         ":9: $DIS_TYPE: \"CONSTANT_FLUX\" is no distribution of a source term"},
        {StBlock("POINT WELL", "CONSTANT 1.0"), "ERROR in GeoIO::GeoIO : point name \"WELL\" not found!"},
        {StBlock("POLYLINE TOP", "CONSTANT 1.0"),
         "error in COutput::Read: polyline name \"TOP\" not found!"},
        {Block("SOURCE_TERM", " $PCS_TYPE\n  MASS_TRANSPORT\n $PRIMARY_VARIABLE\n  Tracer\n"),
         "Error: In reading ST file, the input component names are not found in MCP file!!!"},
        {Block("SOURCE_TERM", kLiquid + " $COMP_NAME\n  Tracer\n"),
         "Error: In reading ST file, the input component names are not found in MCP file!!!"},
        {StBlock("POINT CENTRE", "DIRECT"), "$DIS_TYPE DIRECT: the name of the value file is missing"},
    };
    for (const auto& [text, message] : cases)
    {
        // Each case replaces m.st, so a message can only stem from the text of its own entry.
        Write("m.st", text + "#STOP\n");
        PMX_EXPECT_FATAL(STRead(base_, geo_, geo_name_), message);
    }
}
}  // namespace
