// The output request file: blocks, keywords, lists and their ends, time
// rules and the version suffix.
#include <gtest/gtest.h>

#include <functional>

#include "geometry/geo_objects.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_reader.h"
#include "output/output_test_support.h"

namespace
{
using namespace output_test;

// The tests write a request file as text, let OUTRead turn it into the global output_requests and
// compare the fields of each request. A small geometry is read beforehand because $GEO_TYPE looks
// its names up in it.
class OutputFile : public OutputTest
{
protected:
    // A temporary model whose geometry has the points P0, P1 and the
    // polyline PLY_0.
    void SetUp() override
    {
        OutputTest::SetUp();
        // The path is kept since the same string is handed to the geometry reader here and to
        // OUTRead later, as the name of the geometry to search.
        gli = dir.Write("m.gli",
                        "#POINTS\n0 0 0 0 $NAME P0\n1 1 0 0 $NAME P1\n"
                        "#POLYLINE\n$NAME\nPLY_0\n$POINTS\n0\n1\n#STOP\n");
        // The reader's messages are caught and thrown away. Both captures must end before the test
        // body starts, as googletest allows only one capture of a stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GEOLIB::readGLIFile(gli, geo);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    // Reads the text as the model's output file.
    void ReadFile(const std::string& text)
    {
        dir.Write("m.out", text);
        // OUTRead gets the model's name without the extension. It must return true for any file it
        // can open, also for one without a single request.
        EXPECT_TRUE(OUTRead(dir / "m", geo, gli));
    }
    // The same; answers what OUTRead printed on standard output and
    // standard error.
    std::string Read(const std::string& text, std::string* errors = nullptr)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ReadFile(text);
        // The capture of standard error is ended even if the caller does not ask for the text;
        // otherwise the next capture would abort the test.
        std::string err = testing::internal::GetCapturedStderr();
        if (errors) *errors = err;
        return testing::internal::GetCapturedStdout();
    }
    // With at, a request that was not read gives an exception that fails the test, not an access
    // beyond the list.
    const COutput& Request(std::size_t i) const { return *output_requests.at(i); }

    pmx_test::TempDir dir;
    GEOLIB::GEOObjects geo;
    std::string gli;
};

using Names = std::vector<std::string>;
using Times = std::vector<double>;

TEST_F(OutputFile, MissingFileAndFilesWithoutBlocks)
{
    testing::internal::CaptureStdout();
    // A missing output file is no error: the answer is false and nothing is printed.
    EXPECT_FALSE(OUTRead(dir / "none", geo, "none.gli"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(output_requests.empty());

    // The value lines before any block are ignored, and the #STOP ends the reading, so the block
    // after it is not read either.
    EXPECT_EQ(Read("$NOD_VALUES\nHEAD\n; no block\n#STOP\n#OUTPUT\n$NOD_VALUES\nHEAD\n"),
              "OUTRead\n");
    EXPECT_TRUE(output_requests.empty());
}

TEST_F(OutputFile, BlockWithEveryKeyword)
{
    Read(
        "lines before the first block are ignored\n"
        "#OUTPUT\n"
        " $NOD_VALUES ; one name per line\n"
        "  HEAD ; the head\n"
        "\n"
        "  ; a comment line\n"
        "  CONCENTRATION1 extra words\n"
        " $GEO_TYPE\n"
        "  POLYLINE PLY_0\n"
        " $PCS_TYPE\n"
        "  GROUNDWATER_FLOW\n"
        " $DAT_TYPE VTK\n"
        "  MATLAB ; the next line decides\n"
        " $TIM_TYPE\n"
        "  STEPS 10\n"
        " $AMPLIFIER\n"
        "  1000\n"
        " $DIS_TYPE\n"
        "  CONSTANT\n"
        " $MSH_TYPE\n"
        "  LIQUID_FLOW\n"
        " $ELE_VALUES\n"
        "  VELOCITY1_X rest of the line\n"
        "  ; not a comment here\n"
        " $MMP_VALUES\n"
        "  POROSITY\n"
        " $MFP_VALUES\n"
        "  DENSITY\n"
        " $RWPT_VALUES\n"
        "  PARTICLES ; a comment\n"
        " $PCON_VALUES\n"
        "  A B\n"
        "  C\n"
        "#STOP\n");
    ASSERT_EQ(output_requests.size(), 1u);
    const COutput& o = Request(0);
    EXPECT_EQ(o.id, 0);
    EXPECT_EQ(o.file_base_name, dir / "m");
    // Only the first word of a line is a node value name. Empty lines and comment lines are passed
    // over and do not end the list.
    EXPECT_EQ(o.nod_value_names, (Names{"HEAD", "CONCENTRATION1"}));
    EXPECT_EQ(o.GetGeomType(), GEO_POLYLINE);
    EXPECT_EQ(o.geo_name, "PLY_0");
    // The polyline has been found in the geometry read by SetUp; the name alone would not show
    // that.
    EXPECT_NE(o.GetGeomObject(), nullptr);
    EXPECT_EQ(o.GetPcsType(), GROUNDWATER_FLOW);
    // The word VTK on the keyword's own line is ignored; the value is taken from the line below.
    EXPECT_EQ(o.dat_type_name, "MATLAB");
    EXPECT_EQ(o.step_interval, 10);
    EXPECT_EQ(o.tim_type_name, "STEPS");
    // A step interval does not fill the list of times.
    EXPECT_TRUE(o.time_list.empty());
    EXPECT_EQ(o.amplifier, 1000.0);
    EXPECT_EQ(o.GetDisType(), CONSTANT);
    EXPECT_EQ(o.msh_type_name, "LIQUID_FLOW");
    // Element values are read without regard to comments: the first word of each line counts, so a
    // line that starts with a semicolon adds ";" as a name.
    EXPECT_EQ(o.ele_value_names, (Names{"VELOCITY1_X", ";"}));
    EXPECT_EQ(o.mmp_value_names, (Names{"POROSITY"}));
    EXPECT_EQ(o.mfp_value_names, (Names{"DENSITY"}));
    EXPECT_EQ(o.rwpt_value_names, (Names{"PARTICLES"}));
    // Here every word of a line is an entry, unlike the node values, which take one per line.
    EXPECT_EQ(o.pcon_value_names, (Names{"A", "B", "C"}));
}

TEST_F(OutputFile, Defaults)
{
    Read("#OUTPUT\n#STOP\n");
    ASSERT_EQ(output_requests.size(), 1u);
    const COutput& o = Request(0);
    EXPECT_EQ(o.GetGeomType(), GEO_DOMAIN);
    EXPECT_EQ(o.GetGeomObject(), nullptr);
    EXPECT_EQ(o.GetPcsType(), INVALID_PROCESS);
    EXPECT_EQ(o.dat_type_name, "TECPLOT");
    EXPECT_EQ(o.tim_type_name, "TIMES");
    // An interval of -1 stands for no step rule, as a valid interval is at least 1.
    EXPECT_EQ(o.step_interval, -1);
    EXPECT_EQ(o.amplifier, 0.0);
    // The VTK writer is not made by reading the request.
    EXPECT_EQ(o.vtk, nullptr);
    EXPECT_FALSE(o.first_write_done);
}

// The time list of "$TIM_TYPE" followed by the lines given.
TEST_F(OutputFile, TimeRules)
{
    struct Case
    {
        std::string lines;
        Times times;
        int interval;
        std::string tim_type;
        std::string warning;
    };
    // STEPPING starts at the interval itself and not at 0: 0.5 up to 2 gives 0.5, 1.0, 1.5 and
    // 2.0, and an interval of 3 with the end at 2 gives no time at all. Listed times keep their
    // order and duplicates, and only the first number of a line counts. Times and a step interval
    // can stand together, in which case the type name becomes STEPS.
    const Case cases[] = {
        {"STEPPING 0.5 2\n", {0.5, 1.0, 1.5, 2.0}, -1, "TIMES", ""},
        {"STEPPING 3 2\n", {}, -1, "TIMES", ""},
        // 0.1 + 2 * 0.1 lies above 0.3 by rounding only.
        {"STEPPING 0.1 0.3\n", {0.1, 0.1 + 1 * 0.1, 0.1 + 2 * 0.1}, -1, "TIMES", ""},
        {"10\n20 ; the second\n STEPS 5\n", {10, 20}, 5, "STEPS", ""},
        {"5.5\n1.5\n5.5\n", {5.5, 1.5, 5.5}, -1, "TIMES", ""},
        {"1 2 3\n4\n", {1, 4}, -1, "TIMES", ""},
    };
    for (const Case& c : cases)
    {
        OUTClear();
        std::string errors;
        // A further keyword follows the rules in order to show that the time list gives it back to
        // the block instead of swallowing it.
        Read("#OUTPUT\n $TIM_TYPE\n" + c.lines + " $DAT_TYPE\n PVD\n#STOP\n", &errors);
        ASSERT_EQ(output_requests.size(), 1u) << c.lines;
        const COutput& o = Request(0);
        // The doubles are compared exactly, so the expected times are written as the same sums of
        // products, start plus count times interval.
        EXPECT_EQ(o.time_list, c.times) << c.lines;
        EXPECT_EQ(o.step_interval, c.interval) << c.lines;
        EXPECT_EQ(o.tim_type_name, c.tim_type) << c.lines;
        EXPECT_EQ(o.dat_type_name, "PVD") << c.lines;
        EXPECT_EQ(errors,
                  c.warning.empty() ? "" : "Warning in OUTRead: " + (dir / "m.out") + c.warning)
            << c.lines;
    }
    // A rule that does not read ends the run: the request would be written
    // at other times than asked for.
    const std::pair<const char*, const char*> bad[] = {
        {"1\nlater\n2\n", ":4: $TIM_TYPE: \"later\" is not an output time"},
        {"STEPPING 0 5\n7\n", ":3: $TIM_TYPE: STEPPING needs a positive interval"},
        {"STEPPING 1\n", ":3: $TIM_TYPE: STEPPING needs an interval and an end time"},
        {"STEPS\n", ":3: $TIM_TYPE: STEPS needs a step interval"},
        {"STEPS many\n", ":3: $TIM_TYPE: \"many\" is not an integer"},
        {"STEPS 0\n", ":3: $TIM_TYPE: the step interval 0 is below 1"},
        {"STEPS -2\n", ":3: $TIM_TYPE: the step interval -2 is below 1"},
    };
    for (const auto& [lines, message] : bad)
        PMX_EXPECT_FATAL(ReadFile(std::string("#OUTPUT\n $TIM_TYPE\n") + lines + "#STOP\n"),
                         "Error in OUTRead: " + (dir / "m.out") + message + "\n");
}

TEST_F(OutputFile, ListEndsAtDollarAndBlockEndsAtHash)
{
    // The text places keywords and # words at the ends of value lines, on keyword lines and where
    // a value is expected, since each place is handled differently.
    Read(
        "#OUTPUT\n"
        " $NOD_VALUES\n"
        "  HEAD\n"
        " $PCON_VALUES\n"
        "  A B $ELE_VALUES\n"
        "  VELOCITY\n"
        "#OUTPUT\n"
        " $PCON_VALUES C D\n"
        "  E #OUTPUT\n"
        " $DAT_TYPE\n"
        " $NOD_VALUES\n"
        "  PRESSURE1\n"
        "#VERSION\n"
        "#OUTPUT\n"
        " $TIM_TYPE\n"
        " 3 #OUTPUT\n"
        "#OUTPUT\n"
        " $TIM_TYPE\n"
        "  4\n"
        " #STOP\n"
        "#OUTPUT\n");
    // Of the seven #OUTPUT words five begin a request. The one behind the time 3 is skipped with
    // the rest of its line, and the last one stands after #STOP.
    ASSERT_EQ(output_requests.size(), 5u);
    EXPECT_EQ(Request(0).nod_value_names, (Names{"HEAD"}));
    EXPECT_EQ(Request(0).pcon_value_names, (Names{"A", "B"}));
    // The $ELE_VALUES at the end of the list line "A B" was taken as a keyword, so the line below
    // it belongs to the new list.
    EXPECT_EQ(Request(0).ele_value_names, (Names{"VELOCITY"}));
    // The words on a keyword line are no list entries; a "#" word ends the
    // block and begins the next one.
    EXPECT_EQ(Request(1).pcon_value_names, (Names{"E"}));
    EXPECT_TRUE(Request(1).nod_value_names.empty());
    // A value line that is a keyword keeps the default.
    EXPECT_EQ(Request(2).dat_type_name, "TECPLOT");
    // The $NOD_VALUES that stood in place of the format is still read as a keyword and its list is
    // filled.
    EXPECT_EQ(Request(2).nod_value_names, (Names{"PRESSURE1"}));
    // This block stands before #VERSION and keeps the plain base name.
    EXPECT_EQ(Request(2).file_base_name, dir / "m");
    // The rest of a time's line is passed over, "#OUTPUT" on it as well.
    EXPECT_EQ(Request(3).time_list, (Times{3}));
    EXPECT_EQ(Request(4).time_list, (Times{4}));
    // Every block after "#VERSION" gets the version in its base name; a
    // "#STOP" ends the file.
    EXPECT_EQ(Request(3).file_base_name, dir / "m" + "(V5.1.06(QJ))");
    EXPECT_EQ(Request(4).file_base_name, dir / "m" + "(V5.1.06(QJ))");
    // The ids count the requests in file order over the whole file, not anew after #VERSION.
    for (std::size_t i = 0; i < output_requests.size(); ++i)
        EXPECT_EQ(Request(i).id, static_cast<int>(i));
}

TEST_F(OutputFile, ErrorsInTheBlock)
{
    PMX_EXPECT_FATAL(ReadFile("#OUTPUT\n $AMPLIFIER\n  large\n"),
                     "Error in OUTRead: " + (dir / "m.out") + ":3: $AMPLIFIER: \"large\" is not a number\n");
    // A surface that is not in the geometry would give the request no nodes.
    PMX_EXPECT_FATAL(ReadFile("#OUTPUT\n $GEO_TYPE\n  SURFACE TOP\n"),
                     "Error in OUTRead: " + (dir / "m.out") +
                         ":3: $GEO_TYPE: SURFACE \"TOP\" is not in the geometry\n");

    // A format that no writer knows would write nothing.
    PMX_EXPECT_FATAL(ReadFile("#OUTPUT\n $DAT_TYPE\n  GNUPLOT\n"),
                     "Error in OUTRead: " + (dir / "m.out") +
                         ":3: $DAT_TYPE: \"GNUPLOT\" is no output format (TECPLOT, MATLAB, VTK, or a "
                         "name holding PVD)\n");
    // Unknown points and process types are refused by the converters that OUTRead calls, so these
    // messages have their own form, without file name and line.
    PMX_EXPECT_FATAL(ReadFile("#OUTPUT\n $GEO_TYPE\n  POINT P7\n"),
                     "ERROR in GeoIO::GeoIO : point name \"P7\" not found!");
    PMX_EXPECT_FATAL(ReadFile("#OUTPUT\n $PCS_TYPE\n  RIVER_FLOW\n"),
                     "WARNING in convertProcessType: process type #RIVER_FLOW# unknown");
}

TEST_F(OutputFile, LongLinesAreReadWhole)
{
    // At 5000 characters the name is far longer than a usual fixed line buffer. If the line were
    // cut or split, the name would be shortened or its rest would appear as an entry before HEAD.
    const std::string long_name(5000, 'N');
    Read("#OUTPUT\n $NOD_VALUES\n " + long_name + "\n HEAD\n");
    EXPECT_EQ(Request(0).nod_value_names, (Names{long_name, "HEAD"}));
}
}  // namespace
