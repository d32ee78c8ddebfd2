// The function file and the function lookups.
#include <gtest/gtest.h>

#include "control/base/functions.h"
#include "test_support.h"

using pmx_test::TempDir;

namespace
{
// Four data lines of two values: 1 up to 10, 5 from 20 on.
const std::string kDataLines = "$VARIABLES\nTIME VALUE\n$DATA\n0 1\n10 1\n20 5\n30 5\n";

// Three blocks in one file. F1 and F2 hold the same data lines and differ only in the TRANSIENT
// type, so any difference in their answers comes from that type. Each matrix line of M gives x, y
// and a value, and the four values follow x + 2y, which lets table results be checked by hand.
const std::string kFunctionFile = "#FUNCTION\n$TYPE\nF1\n$DIS_TYPE\nTRANSIENT\n" + kDataLines +
                                  "#FUNCTION\n$TYPE\nF2\n" + kDataLines +
                                  "#FUNCTION\n"
                                  "$TYPE\n"
                                  "M\n"
                                  "$DIMENSION\n"
                                  "2 2\n"
                                  "$MATRIX\n"
                                  "0 0 0\n"
                                  "1 0 1\n"
                                  "0 1 2\n"
                                  "1 1 3\n"
                                  "#STOP\n";

// The reader fills the list fct_functions, which outlives a single test, so the fixture empties it
// before and after each one. Without that, the size checks and the lookups by index would see
// functions of an earlier test.
class FunctionFile : public testing::Test
{
protected:
    void SetUp() override { fct_functions.clear(); }
    void TearDown() override { fct_functions.clear(); }

    // Reads the text as the function file of a fresh model and returns what
    // FCTRead printed.
    std::string Read(const std::string& text)
    {
        dir_.Write("m.fct", text);
        testing::internal::CaptureStdout();
        FCTRead(dir_ / "m");
        return testing::internal::GetCapturedStdout();
    }

    // Looks the name up in the list that Read filled. A missing name is recorded as a failure but
    // does not stop the test. The caller then gets an empty function, which is static so that the
    // returned reference stays valid after the call.
    const CFCTFunction& Function(const std::string& name)
    {
        const CFCTFunction* f = FCTFindByName(name);
        if (!f)
            ADD_FAILURE() << "no function " << name;
        static const CFCTFunction none;
        return f ? *f : none;
    }

    TempDir dir_;
};

// One call of Value: the function, the x and the method go in; the returned number and the state
// of the validity flag are expected back.
struct ValueCase
{
    const char* function;
    double x;
    int method;
    double expected;
    bool valid;
};

TEST_F(FunctionFile, ReadsDataAndMatrixFunctionsAndAnswersEveryRule)
{
    EXPECT_EQ(Read(kFunctionFile), "FCTRead\n");
    ASSERT_EQ(fct_functions.size(), 3u);
    // Indices count from 0 in file order, so the third block is index 2, and index 3 is already
    // past the end and answers null.
    EXPECT_EQ(FCTFindByIndex(2), FCTFindByName("M"));
    EXPECT_EQ(FCTFindByIndex(3), nullptr);
    EXPECT_EQ(FCTFindByName("nope"), nullptr);

    const CFCTFunction& f1 = Function("F1");
    EXPECT_EQ(f1.distribution_type, "TRANSIENT");
    EXPECT_EQ(f1.variable_names, (std::vector<std::string>{"TIME", "VALUE"}));
    ASSERT_EQ(f1.data.size(), 8u);  // each line once per value
    // Four lines of two values make eight entries, numbered through the file: entries 2 and 3 both
    // stand for the second line, "10 1", and so share one offset.
    EXPECT_EQ(f1.data[2].offset, f1.data[3].offset);
    // Entries 4 and 5 both belong to the third line, "20 5", so either one gives x 20 and y 5.
    EXPECT_EQ(f1.EntryX(4), 20);
    EXPECT_EQ(f1.EntryY(5), 5);
    EXPECT_EQ(f1.method, 1);
    EXPECT_FALSE(f1.HoldsMatrix());

    // F1 answers only where the points on both sides of x agree: 15 lies between the values 1 and
    // 5 and gives -1, not valid. F2 interpolates with method 0, 1 + (5 - 1) * (15 - 10) / 10 = 3,
    // while methods 1 and 7 keep the 1 of the point before. Outside 0 to 30, F2 returns the
    // nearest end value and clears the flag. F1 does so above 30 but gives -1 at 0 itself.
    const ValueCase cases[] = {
        {"F1", 5, 0, 1, true},     {"F1", 15, 0, -1, false}, {"F1", 25, 0, 5, true},
        {"F1", 22, 0, 5, true},    {"F1", 0, 0, -1, false},  {"F1", 35, 0, 5, false},
        {"F2", 15, 0, 3, true},    {"F2", 15, 1, 1, true},   {"F2", 15, 7, 1, true},
        {"F2", 25, 1, 5, true},    {"F2", 10, 0, 1, true},   {"F2", 0, 0, 1, true},
        {"F2", -1, 0, 1, false},   {"F2", 40, 1, 5, false},
    };
    for (const ValueCase& c : cases)
    {
        // The flag starts as the opposite of what is expected, so a call that leaves it untouched
        // fails the check.
        bool valid = !c.valid;
        EXPECT_DOUBLE_EQ(Function(c.function).Value(c.x, valid, c.method), c.expected)
            << c.function << " at " << c.x << " method " << c.method;
        EXPECT_EQ(valid, c.valid) << c.function << " at " << c.x;
    }

    const CFCTFunction& m = Function("M");
    EXPECT_EQ(m.dimensions, (std::vector<int>{2, 2}));
    // Two x values, two y values and four table values share the one data list, which makes eight
    // entries.
    ASSERT_EQ(m.data.size(), 8u);
    EXPECT_TRUE(m.HoldsMatrix());
    struct TableCase
    {
        double x, y, expected;
        int valid;
    };
    // Inside the table the lookup is bilinear: (0.25, 1) gives 0.25 + 2 = 2.25. A coordinate
    // outside is moved to the nearest edge and the flag drops to 0: (0.5, 9) is read at y = 1 and
    // gives 0.5 + 2 = 2.5.
    const TableCase table[] = {
        {0.5, 0.5, 1.5, 1}, {2, 0.5, 2, 0},  {0, 0, 0, 1},   {1, 1, 3, 1},
        {0.25, 1, 2.25, 1}, {-1, -1, 0, 0}, {0.5, 9, 2.5, 0},
    };
    for (const TableCase& c : table)
    {
        // Set to 1 before each lookup, since the lookup only ever clears it; a 0 left from the
        // previous case would otherwise carry over.
        int valid = 1;
        EXPECT_DOUBLE_EQ(FunctionTableValue2D(c.x, c.y, "M", valid), c.expected) << c.x << " " << c.y;
        EXPECT_EQ(valid, c.valid) << c.x << " " << c.y;
    }
    int valid = 0;  // never set to 1 here
    FunctionTableValue2D(0.5, 0.5, "M", valid);
    EXPECT_EQ(valid, 0);
}

// A model may come without a function file: the reader returns without its usual "FCTRead" line
// and the list stays empty.
TEST_F(FunctionFile, WithoutAFileNothingIsReadOrPrinted)
{
    testing::internal::CaptureStdout();
    FCTRead(dir_ / "m");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(fct_functions.empty());
    EXPECT_EQ(FCTFindByIndex(0), nullptr);
}

// With no data the value is 1, a neutral factor, and the flag keeps whatever the caller put in.
// Both starting states are tried, because one alone could not tell "untouched" from "set to that
// state".
TEST_F(FunctionFile, FunctionWithoutDataIsOneAndLeavesTheFlag)
{
    Read("#FUNCTION\n$TYPE\nEMPTY\n");
    bool valid = false;
    EXPECT_EQ(Function("EMPTY").Value(3, valid, 0), 1);
    EXPECT_FALSE(valid);
    valid = true;
    Function("EMPTY").Value(3, valid, 0);
    EXPECT_TRUE(valid);
}

TEST_F(FunctionFile, KeywordValueLines)
{
    // The text mixes forms the reader must accept: a comment behind a keyword, a comment line
    // between keyword and value, blanks around a name, and CRLF line ends.
    Read("#FUNCTION ; first\n"
         "$TYPE\n; the name\n  A  ; comment\n"
         "$GEO_TYPE\nDOMAIN\n"
         "$DIS_TYPE\r\nCONSTANT\r\n"
         "$VARIABLES\nTIME VALUE VALUE EXTRA\n"
         "#FUNCTION\n"
         "$TYPE\nB\n"
         "$GEO_TYPE\nPOINT well_1\n"
         "$DATA\n$VARIABLES\nTIME VALUE\n1 2\n");
    ASSERT_EQ(fct_functions.size(), 2u);
    const CFCTFunction& a = Function("A");
    EXPECT_EQ(a.geometry_type, "DOMAIN");
    EXPECT_EQ(a.geometry_name, "");
    EXPECT_EQ(a.distribution_type, "CONSTANT");
    EXPECT_EQ(a.variable_names, (std::vector<std::string>{"TIME", "VALUE"}));  // a repeat ends the list
    const CFCTFunction& b = Function("B");
    // The value line of $GEO_TYPE holds a type and an optional name; DOMAIN alone, in the first
    // block, leaves the name empty.
    EXPECT_EQ(b.geometry_type, "POINT");
    EXPECT_EQ(b.geometry_name, "well_1");
    // The line holding $VARIABLES ended the data; its names were not read.
    EXPECT_TRUE(b.variable_names.empty());
    EXPECT_TRUE(b.data.empty());
}

// #STOP does not end the reading here, so B behind it is still found. The line that ends the data
// of A must not be lost either, or the block after it would be skipped.
TEST_F(FunctionFile, StopIsIgnoredAndDataEndedByABlockLetsTheNextBlockBeRead)
{
    Read("#FUNCTION\n$TYPE\nA\n$VARIABLES\nT V\n$DATA\n0 1\n1 2\n"
         "#STOP\n"
         "#FUNCTION\n$TYPE\nB\n$VARIABLES\nT V W\n$DATA\n0 1 2\n5 6 7\n");
    ASSERT_EQ(fct_functions.size(), 2u);
    EXPECT_EQ(Function("A").data.size(), 4u);
    const CFCTFunction& b = Function("B");
    // Lines of three values enter three times.
    ASSERT_EQ(b.data.size(), 6u);
    EXPECT_EQ(b.EntryX(3), 5);
    bool valid = false;
    // The y value comes from the second column, 1 and 6: 1 + (6 - 1) * 2.5 / 5 = 3.5. The third
    // column would give 4.5.
    EXPECT_DOUBLE_EQ(b.Value(2.5, valid, 0), 3.5);
    EXPECT_TRUE(valid);
}

// What a function needs and does not get ends the run: its name, the names
// of its data, a value of a data line, the complete table of its matrix.
TEST_F(FunctionFile, MissingValuesEndTheRun)
{
    const std::string file = dir_ / "m.fct";
    // Each message names the line where reading stood: a missing value is reported at its keyword,
    // a faulty data line at itself, and the short matrix at its last table line, 9, not at the
    // #FUNCTION that ended it. That matrix has two different x and two different y but only three
    // of the four table values.
    const std::pair<const char*, std::string> cases[] = {
        {"#FUNCTION\n$TYPE\n$VARIABLES\nT V\n", "Error in FCTRead: " + file + ":2: $TYPE: no value line\n"},
        {"#FUNCTION\n$TYPE\nF\n$DATA\n0 1\n",
         "Error in FCTRead: " + file + ":5: $DATA: the data of function \"F\" come without $VARIABLES\n"},
        {"#FUNCTION\n$TYPE\nF\n$VARIABLES\nT V W\n$DATA\n0 1 2\n5 6\n",
         "Error in FCTRead: " + file + ":8: $DATA: the line holds 2 of the 3 values named by $VARIABLES\n"},
        {"#FUNCTION\n$TYPE\nF\n$VARIABLES\nT V\n$DATA\n0 inf\n",
         "Error in FCTRead: " + file + ":7: $DATA: \"inf\" is not a finite number\n"},
        {"#FUNCTION\n$TYPE\nM\n$DIMENSION\n2 2\n$MATRIX\n0 0 0\n1 0 1\n0 1 2\n#FUNCTION\n",
         "FCT function: Error! The number of data does not correspond to the specified matrix size\n"
         "Error in FCTRead: " + file +
             ":9: $MATRIX of function \"M\": 2 x values, 2 y values and 3 table values for $DIMENSION 2 2\n"},
    };
    for (const auto& [text, message] : cases)
    {
        dir_.Write("m.fct", text);
        PMX_EXPECT_FATAL(FCTRead(dir_ / "m"), message);
    }
}

// Reading succeeds, since plain data need no matrix. The run ends only when the function is looked
// up as a table, so callers can ask HoldsMatrix first.
TEST_F(FunctionFile, FunctionWithoutATableIsRefusedWhenUsedAsOne)
{
    Read("#FUNCTION\n$TYPE\nM\n$VARIABLES\nT V\n$DATA\n0 1\n#FUNCTION\n$TYPE\nNEXT\n");
    ASSERT_EQ(fct_functions.size(), 2u);
    EXPECT_FALSE(Function("M").HoldsMatrix());
    int valid = 1;
    PMX_EXPECT_FATAL(FunctionTableValue2D(0.5, 0.5, "M", valid),
                     "Error in FunctionTableValue2D: function \"M\" holds no complete $MATRIX table\n");
}

TEST_F(FunctionFile, MatrixAfterDataLinesIsNoTable)
{
    // Three data entries and a short matrix add up to the size of a 2 x 2
    // table, but the table does not start where the lookup reads it.
    std::string out = Read("#FUNCTION\n$TYPE\nMIXED\n$VARIABLES\nT V W\n$DATA\n0 1 2\n$END_OF_DATA\n"
                           "$DIMENSION\n2 2\n$MATRIX\n0 0 0\n1 0 1\n#FUNCTION\n$TYPE\nNEXT\n");
    EXPECT_EQ(out, "FCTRead\n");
    ASSERT_EQ(fct_functions.size(), 2u);
    // Three entries from the data line, then two x values, one y value and two table values: 3 + 2
    // + 1 + 2 = 8, the same as 2 + 2 + 4 for a full table. A test of the size alone would take
    // this for a complete matrix.
    EXPECT_EQ(Function("MIXED").data.size(), 8u);
    EXPECT_FALSE(Function("MIXED").HoldsMatrix());
    EXPECT_EQ(fct_functions[1]->type_name, "NEXT");
}

TEST_F(FunctionFile, FatalInputAndLookups)
{
    dir_.Write("a.fct", "#FUNCTION\n$TYPE\nM\n$MATRIX\n0 0 0\n");
    PMX_EXPECT_FATAL(FCTRead(dir_ / "a"),
                     "Error in FCTRead: " + dir_ / "a.fct" + ":4: $MATRIX of function \"M\" comes before its $DIMENSION\n");
    dir_.Write("b.fct", "#FUNCTION\n$TYPE\nM\n$DIMENSION\n0 3\n$MATRIX\n");
    // A count of zero is refused at $DIMENSION, before any matrix line is read.
    PMX_EXPECT_FATAL(FCTRead(dir_ / "b"), "$DIMENSION of function \"M\" must give two positive counts, not 0 3\n");

    // D has data but no matrix, so it fails only as a table. ONE names a single variable, so its
    // lines give x values and nothing to interpolate.
    Read("#FUNCTION\n$TYPE\nD\n$VARIABLES\nT V\n$DATA\n0 1\n"
         "#FUNCTION\n$TYPE\nONE\n$VARIABLES\nT\n$DATA\n0\n1\n");
    int valid = 1;
    PMX_EXPECT_FATAL(FunctionTableValue2D(0, 0, "nope", valid),
                     "Error in FunctionTableValue2D: no function \"nope\" in the function file\n");
    PMX_EXPECT_FATAL(FunctionTableValue2D(0, 0, "D", valid), "function \"D\" holds no complete $MATRIX table\n");
    bool flag = false;
    PMX_EXPECT_FATAL(Function("ONE").Value(0.5, flag, 0),
                     "Error in CFCTFunction::Value: function \"ONE\" has no y values");
}
}  // namespace
