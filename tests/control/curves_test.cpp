// The curve file and the curve lookups.
#include <gtest/gtest.h>

#include <cmath>

#include "control/base/curves.h"
#include "test_support.h"

using pmx_test::TempDir;

namespace
{
// Writes small curve files, lets CURRead load them and checks the resulting table and the three
// lookups on it. CURRead fills the globals curve_table and curve_count, and the lookups work on
// whatever the last read left there, so each test has to read before it looks anything up.
// Expected results sit in tables of LookupCase rows that ExpectLookups walks through. Input that
// must end the run is checked with PMX_EXPECT_FATAL against the message. The block without points
// in this text gets no number, so the falling curve is number 2 and the cubes are number 3.
const char* const kCurveFile =
    "#CURVE\n"
    "0 0\n"
    "10 1\n"
    "#CURVE\n"
    "; nothing here\n"
    "#CURVE\n"
    "0 10\n"
    "1 5\n"
    "2 0\n"
    "#CURVE\n"
    "0 0\n"
    "1 1\n"
    "2 8\n"
    "3 27\n"
    "4 64\n"
    "5 125\n"
    "#STOP\n";

// 2^1022, the slope of a jump.
const double kSteep = std::ldexp(1.0, 1022);

// Reads the text as the curve file of a fresh model and returns what CURRead
// printed.
std::string ReadCurves(const TempDir& dir, const std::string& text)
{
    // CURRead is given the path without extension and reads the .nqd file beside it, so the text
    // must be stored under that name first.
    dir.Write("m.nqd", text);
    testing::internal::CaptureStdout();
    CURRead(dir / "m");
    return testing::internal::GetCapturedStdout();
}

enum class Lookup
{
    Value,
    Inverse,
    Derivative
};

// One row: the call to make, then the result and the valid flag it must give. For Inverse the
// argument is a y value and the expected result an x.
struct LookupCase
{
    Lookup lookup;
    int curve;
    int method;
    double argument;
    double expected;
    int valid;
};

void ExpectLookups(const std::vector<LookupCase>& cases)
{
    for (const LookupCase& c : cases)
    {
        // No lookup is expected to return -7, so a call that forgets to set valid fails the check
        // below.
        int valid = -7;
        double result = 0;
        switch (c.lookup)
        {
        case Lookup::Value: result = CurveValue(c.curve, c.method, c.argument, valid); break;
        case Lookup::Inverse: result = CurveValueInverse(c.curve, c.method, c.argument, valid); break;
        case Lookup::Derivative: result = CurveDerivative(c.curve, c.method, c.argument, valid); break;
        }
        // Rows share the same two checks, so this trace is what tells which row failed.
        SCOPED_TRACE("lookup " + std::to_string(static_cast<int>(c.lookup)) + " curve " +
                     std::to_string(c.curve) + " method " + std::to_string(c.method) + " at " +
                     std::to_string(c.argument));
        EXPECT_DOUBLE_EQ(result, c.expected);
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(CURRead, NumbersTheBlocksWithPointsAndAnswersEveryRule)
{
    TempDir dir;
    EXPECT_EQ(ReadCurves(dir, kCurveFile), "CURRead\n");
    // Stops the test if a block was lost, since the indexing below would then run past the table.
    ASSERT_EQ(curve_count, 4);  // curve 0, then the three blocks with points
    ASSERT_EQ(curve_table.size(), 4u);
    EXPECT_EQ(curve_table[0].points, (std::vector<double>{1, 1}));
    EXPECT_EQ(curve_table[2].points, (std::vector<double>{0, 10, 1, 5, 2, 0}));

    using L = Lookup;
    // Outside the range of a curve the end value comes back with valid 0: curve 1 at 12 gives 1.
    // Inside, method 0 interpolates: curve 3 at 2.5 gives 8 + 0.5 * 19 = 17.5. The derivative with
    // method 1 blends the slopes at both ends of the interval: the intervals of curve 3 have
    // slopes 1, 7, 19, 37 and 61, so point 2 gets (7 + 19) / 2 = 13 and point 3 gets (19 + 37) / 2
    // = 28. Method 0 returns the plain interval slope, 19.
    ExpectLookups({
        {L::Value, 1, 0, 5, 0.5, 1},
        {L::Value, 1, 0, 10, 1, 1},
        {L::Value, 1, 0, 12, 1, 0},
        {L::Value, 1, 0, -1, 0, 0},
        {L::Value, 1, 1, 0, 1, 1},  // the step method takes the right end, also at x0
        {L::Value, 1, 1, 5, 1, 1},
        {L::Value, 0, 0, 123, 1, 1},
        {L::Value, 3, 0, 2.5, 17.5, 1},
        {L::Value, 3, 1, 2.5, 27, 1},
        {L::Value, 3, 0, 3, 27, 1},
        {L::Inverse, 2, 0, 7.5, 0.5, 1},
        {L::Inverse, 2, 0, 11, 0, 0},
        {L::Inverse, 2, 0, -1, 2, 0},
        {L::Inverse, 3, 0, 17.5, 2.5, 1},  // increasing
        {L::Inverse, 3, 0, 200, 5, 0},
        {L::Inverse, 0, 0, 1, 1, 1},  // curve 0 is inverted as its point (1, 1)
        {L::Inverse, 0, 0, 3, 1, 0},
        {L::Derivative, 0, 1, 3, 1, 1},
        {L::Derivative, 3, 1, 2.5, 20.5, 1},  // (13 + 28) / 2
        {L::Derivative, 3, 0, 2.5, 19, 1},
        {L::Derivative, 3, 1, 1.5, 8.5, 1},
        {L::Derivative, 3, 1, 2.0, 13, 1},
        {L::Derivative, 3, 1, 3.5, 37, 1},  // last two intervals: no blend
        {L::Derivative, 3, 1, 4.5, 61, 1},
        {L::Derivative, 3, 1, 0.5, 1, 1},   // first interval: no blend
        {L::Derivative, 3, 1, -1, 1, 0},
        {L::Derivative, 3, 1, 7, 61, 0},
        {L::Derivative, 1, 0, 3, 0.1, 1},
    });
}

// A missing curve file is no error: nothing is printed, not even the "CURRead" line, and curve 0
// still answers 1 with valid 1 for any argument tried. Only asking for curve 1 ends the run.
TEST(CURRead, WithoutAFileOnlyCurveZeroExists)
{
    TempDir dir;
    testing::internal::CaptureStdout();
    CURRead(dir / "m");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(curve_count, 1);
    int valid = 0;
    EXPECT_EQ(CurveValue(0, 0, -5, valid), 1);
    EXPECT_EQ(valid, 1);
    PMX_EXPECT_FATAL(CurveValue(1, 0, 0, valid),
                     "\n            PANIC! Curve 1 is requested but not defined!\n            ");
}

// The file defines curves 0 to 3, so 4 is the first number past the end and -1 the first below the
// start. Each of the three lookups has to refuse on its own.
TEST(CURRead, UndefinedCurveNumbersEndTheRun)
{
    TempDir dir;
    ReadCurves(dir, kCurveFile);
    int valid = 0;
    PMX_EXPECT_FATAL(CurveValue(4, 0, 1, valid),
                     "\n            PANIC! Curve 4 is requested but not defined!\n            ");
    PMX_EXPECT_FATAL(CurveValueInverse(-1, 0, 1, valid), "PANIC! Curve -1 is requested but not defined!");
    PMX_EXPECT_FATAL(CurveDerivative(4, 1, 1, valid), "PANIC! Curve 4 is requested but not defined!");
}

TEST(CURRead, DecreasingXIsRefusedWithTheCurveNumber)
{
    TempDir dir;
    dir.Write("m.nqd", "#CURVE\n0 0\n1 1\n#CURVE\n;\n#CURVE\n0 0\n2 1\n1 2\n#STOP\n");
    PMX_EXPECT_FATAL(CURRead(dir / "m"), "Error in CURRead: " + dir / "m.nqd" +
                                             ":9: #CURVE: x values of curve 2 decrease\n");
}

// Text before the first #CURVE, blank lines, whatever follows a semicolon and words after the two
// numbers must all be skipped, and the carriage returns must not spoil a keyword or number. The
// last point, 6 7, counts even without a line end or #STOP.
TEST(CURRead, ReadsWindowsLineEndsAndStopsAtTheEndOfTheFile)
{
    TempDir dir;
    // The last block runs into the end of the file without a line end.
    ReadCurves(dir, "; header\r\nignored 1 2\r\n#CURVE\r\n  0 1 ; first\r\n\r\n1 3 extra words\r\n"
                    "#CURVE\r\n5 5\r\n6 7");
    ASSERT_EQ(curve_count, 3);
    EXPECT_EQ(curve_table[1].points, (std::vector<double>{0, 1, 1, 3}));
    EXPECT_EQ(curve_table[2].points, (std::vector<double>{5, 5, 6, 7}));
}

TEST(CURRead, StopEndsTheReading)
{
    TempDir dir;
    // The block behind #STOP would have become curve 2; a count of 2 means only curves 0 and 1
    // exist.
    ReadCurves(dir, "#CURVE\n0 0\n2 2\n#STOP\n#CURVE\n0 0\n");
    ASSERT_EQ(curve_count, 2);
    EXPECT_EQ(curve_table[1].points, (std::vector<double>{0, 0, 2, 2}));
}

// A line of a curve block that is no point has no meaning: the run ends
// naming it.
TEST(CURRead, ALineThatIsNoPointEndsTheRun)
{
    TempDir dir;
    // One line for each way to fail: a word in place of x, a y that is not finite, a missing y and
    // an x that is not finite. The bad line is always the third of the file, hence the 3 in the
    // message.
    for (const char* line : {"zero 1", "1 nan", "2", "-inf 3"})
    {
        dir.Write("m.nqd", std::string("#CURVE\n0 0\n") + line + "\n2 2\n#STOP\n");
        PMX_EXPECT_FATAL(CURRead(dir / "m"), "Error in CURRead: " + dir / "m.nqd" + ":3: #CURVE: \"" +
                                                 line +
                                                 "\" does not begin with two finite numbers x and y\n");
    }
}

// The first read leaves a count of 4. If the second appended instead of starting afresh, its curve
// would not be number 1 and the count would be 5.
TEST(CURRead, EveryReadMakesANewTable)
{
    TempDir dir;
    ReadCurves(dir, kCurveFile);
    ReadCurves(dir, "#CURVE\n0 2\n#STOP\n");
    EXPECT_EQ(curve_count, 2);
    EXPECT_EQ(curve_table[1].points, (std::vector<double>{0, 2}));
}

// Two points with the same x make an interval of zero width, where a plain slope would divide by
// zero.
TEST(CurveLookups, JumpsNeverDivideZeroByZeroNorReadPastTheEnd)
{
    TempDir dir;
    ReadCurves(dir,
               "#CURVE\n0 0\n0 1\n1 2\n"         // 1: a jump on the first point
               "#CURVE\n0 0\n1 1\n1 3\n"         // 2: a jump on the last point
               "#CURVE\n0 0\n1 1\n1 -3\n"        // 3: a jump down on the last point
               "#CURVE\n0 5\n1 5\n2 10\n"        // 4: flat start
               "#CURVE\n0 0\n1 0\n1 1\n2 1\n"    // 5: a jump inside
               "#CURVE\n0 0\n0 4\n"              // 6: two points, one x
               "#STOP\n");
    ASSERT_EQ(curve_count, 7);
    using L = Lookup;
    // A jump gives kSteep with the sign of its direction, whatever its height: curve 2 rises by 2
    // and curve 6 by 4 with the same result, while curve 3 falls from 1 to -3 and gives the
    // negative. At the x of a jump, method 0 takes the value before it, so curve 5 at 1 gives 0
    // and at 1.5 gives 1. The inverse of curve 4 at 7.5 is 1 + 2.5 / 5 = 1.5.
    ExpectLookups({
        {L::Value, 1, 0, 0, 0, 1},  // the value before the jump
        {L::Value, 1, 1, 0, 1, 1},
        {L::Value, 1, 0, 0.5, 1.5, 1},
        {L::Value, 5, 0, 1, 0, 1},
        {L::Value, 5, 0, 1.5, 1, 1},
        {L::Value, 6, 0, 0, 0, 1},
        {L::Derivative, 1, 0, 0, kSteep, 1},     // steep towards the next interval
        {L::Derivative, 1, 0, -1, kSteep, 0},
        {L::Derivative, 2, 0, 2, kSteep, 0},      // last interval: its own direction
        {L::Derivative, 3, 0, 2, -kSteep, 0},
        {L::Derivative, 6, 0, 0, kSteep, 1},
        {L::Derivative, 5, 0, 1.5, 0, 1},
        {L::Inverse, 4, 0, 5, 0, 1},  // flat start: its first x
        {L::Inverse, 4, 0, 7.5, 1.5, 1},
    });
}

// With no interval to interpolate in, the single point answers everything: value 7, inverse 2,
// slope 0. The valid flag is 1 only when the argument hits the point itself, x = 2 or, for the
// inverse, y = 7.
TEST(CurveLookups, OnePointCurveIsConstant)
{
    TempDir dir;
    ReadCurves(dir, "#CURVE\n2 7\n#STOP\n");
    using L = Lookup;
    ExpectLookups({
        {L::Value, 1, 0, 2, 7, 1},
        {L::Value, 1, 1, 2, 7, 1},
        {L::Value, 1, 0, 1, 7, 0},
        {L::Value, 1, 0, 3, 7, 0},
        {L::Inverse, 1, 0, 7, 2, 1},
        {L::Inverse, 1, 0, 8, 2, 0},
        {L::Derivative, 1, 1, 2, 0, 1},
        {L::Derivative, 1, 0, 1, 0, 0},
        {L::Derivative, 1, 0, 5, 0, 0},
    });
}
}  // namespace
