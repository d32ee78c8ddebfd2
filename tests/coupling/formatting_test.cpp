// Number texts of the exchanged files and the splitting of their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coupling/eclipse_array_file.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/number_formatting.h"
#include "test_support.h"

namespace
{
// The width is a minimum that counts the sign and the decimal point. Zeros go between the sign and
// the digits, so -7 at width 4 gives "-007". Without them a short text is filled on the right as
// decimals: 5 at width 3 gives "5.0".
TEST(NumberFormatting, PaddedStringsOfFileNames)
{
    struct Case
    {
        double value;
        int width;
        bool zeros;
        const char* text;
    } cases[] = {
        {7, 4, true, "0007"},       {-7, 4, true, "-007"},     {5, 3, false, "5.0"},
        {1234, 4, true, "1234"},    {12345, 4, true, "12345"}, {0, 4, true, "0000"},
        {86400, 3, false, "86400"}, {0.5, 4, false, "0.50"},   {1e6, 3, false, "1e+06"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToPaddedString(c.value, c.width, c.zeros), c.text)
            << c.value << " " << c.width << " " << c.zeros;
}

// With padding, n is the whole width including the sign; without it, a fraction gets n decimals,
// so 0.5 with 8 gives "0.50000000".
TEST(NumberFormatting, FixedStrings)
{
    struct Case
    {
        double value;
        int n;
        bool padded;
        const char* text;
    } cases[] = {
        {7, 4, true, "0007"},
        {-3, 3, true, "-03"},
        {4, 2, true, "04"},
        {12345, 4, true, "12345"},  // more digits than the width keeps them all
        {0.5, 8, false, "0.50000000"},
        {0.123456784, 8, false, "0.12345678"},
        {0.123456786, 8, false, "0.12345679"},
        {1, 8, false, "1.00000000"},
        {0, 8, false, "0.00000000"},
        {-0.25, 8, false, "-0.25000000"},
        {12.3456789012, 8, false, "12.34567890"},
        {0.999999999, 8, false, "1.00000000"},
        {12345, 2, false, "12345"},  // a whole number keeps its digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToFixedString(c.value, c.n, c.padded), c.text)
            << c.value << " " << c.n << " " << c.padded;
}

TEST(NumberFormatting, SignificantDigitsAndRestartValues)
{
    // The value equals mantissa times ten to the exponent: 123.45678 is 0.12345678 * 10^3.
    const SignificantDigits a = RoundToSignificantDigits(123.45678, 8);
    EXPECT_DOUBLE_EQ(a.mantissa, 0.12345678);
    EXPECT_EQ(a.exponent, 3);
    // Rounding follows the scaling and the mantissa is not scaled again, so a carry leaves 1.0
    // with exponent 0, not 0.1 with exponent 1.
    const SignificantDigits b = RoundToSignificantDigits(0.999999999, 8);
    EXPECT_EQ(b.mantissa, 1.0);
    EXPECT_EQ(b.exponent, 0);
    const SignificantDigits c = RoundToSignificantDigits(-0.0456789012, 4);
    EXPECT_DOUBLE_EQ(c.mantissa, -0.4568);
    EXPECT_EQ(c.exponent, -1);
    // No power of ten brings zero into [0.1, 1), so it has exponent 0 by rule.
    EXPECT_EQ(RoundToSignificantDigits(0.0, 8).exponent, 0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.345, 2), 2.35);

    // Texts are 17 characters wide; a three-digit exponent makes them 18.
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {
        {0, "   0.00000000E+00"},           {0.05, "   0.50000000E-01"},
        {123.45678, "   0.12345678E+03"},   {1, "   0.10000000E+01"},
        {0.999999999, "   1.00000000E+00"}, {2.5e-12, "   0.25000000E-11"},
        {1.5e123, "   0.15000000E+124"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RestartValueText(c.value), c.text) << c.value;
        // The test files are written in the same form.
        if (c.value != 0.999999999 && c.value < 1e100)
        {
            // Compared only where the mantissa does not carry to 1.0 and the exponent has two
            // digits.
            EXPECT_EQ(eclipse_files::ArrayValue(c.value), c.text) << c.value;
        }
    }
    // The minus sign takes the place of one leading blank, which keeps the width at 17.
    EXPECT_EQ(eclipse_files::ArrayValue(-2.5), "  -0.25000000E+01");
}

TEST(NumberFormatting, ValuesThatAreNotFiniteAreRefused)
{
    // Scaling an infinite or undefined value into [0.1, 1) would not end.
    PMX_EXPECT_FATAL(RoundToSignificantDigits(std::numeric_limits<double>::infinity(), 8),
                     "Error in RoundToSignificantDigits: the value inf is not finite");
    // The message names the rounding function because the text is built from its mantissa and
    // exponent.
    PMX_EXPECT_FATAL(RestartValueText(std::nan("")),
                     "Error in RoundToSignificantDigits: the value nan is not finite");
}

TEST(NumberFormatting, SplitStringDropsEmptyWords)
{
    EclipseCoupling coupling;
    coupling.SplitString("  A   B ", " ");
    EXPECT_EQ(coupling.words, (std::vector<std::string>{"A", "B"}));
    // Each character of the second argument separates words by itself, and every call replaces the
    // words of the one before.
    coupling.SplitString("x,,y;z", ",;");
    EXPECT_EQ(coupling.words, (std::vector<std::string>{"x", "y", "z"}));
    coupling.SplitString("   ", " ");
    EXPECT_TRUE(coupling.words.empty());
}
}  // namespace
