// The writers' number formatting through std::to_chars must give the
// characters of the stream's own formatting, for every value and under
// every combination of flags the writers and their callers set.
#include "output/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The same writes into a plain stream and into one with the formatting.
template <class Write>
void ExpectSameText(Write write)
{
    std::ostringstream plain, fast;
    UseFastNumberFormatting(fast);
    write(plain);
    write(fast);
    EXPECT_EQ(fast.str(), plain.str());
}

std::vector<double> Doubles()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  1.0 / 3.0,
                                  1e-320,
                                  -5e-324,
                                  1e308,
                                  -1.7976931348623157e308,
                                  inf,
                                  -inf,
                                  std::nan(""),
                                  -std::nan(""),
                                  9.9999999999995e-1,
                                  0.999999999999999,
                                  123456789012345678.0,
                                  5e-5,
                                  -2.5e-7,
                                  100.0,
                                  1e21,
                                  1e-5};
    // Whole numbers of every digit count up to 2^53 and beyond, both signs,
    // just below and at each power of ten (they take a shortcut of their
    // own when their digits fit the precision).
    for (double w = 1.0; w < 1e17; w *= 10.0)
        for (double v : {w, w - 1.0, 3.0 * w, 9.5 * w + 1.0, 7.0 * w})
            values.insert(values.end(), {v, -v});
    values.insert(values.end(), {9007199254740991.0, 9007199254740992.0, -9007199254740993.0,
                                 999999999999.0, 9999999999999.0, 99999999999999.0, 1e12 + 5.0,
                                 12345678901235.0});
    // Random bit patterns of every exponent.
    std::mt19937_64 bits(20);
    for (int i = 0; i < 2000; ++i)
    {
        const std::uint64_t u = bits();
        double v;
        std::memcpy(&v, &u, sizeof v);
        values.push_back(v);
    }
    return values;
}
}  // namespace

TEST(NumberFormat, DoublesInEveryNotationAndPrecision)
{
    const std::vector<double> values = Doubles();
    const std::ios_base::fmtflags notations[] = {std::ios_base::scientific, std::ios_base::fixed,
                                                 std::ios_base::fmtflags(0)};
    for (std::ios_base::fmtflags notation : notations)
        for (int precision : {0, 1, 6, 12, 17, 30})
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(notation)) + " precision " +
                         std::to_string(precision));
            ExpectSameText(
                [&](std::ostream& os)
                {
                    os.setf(notation, std::ios_base::floatfield);
                    os << std::setprecision(precision);
                    for (double v : values) os << v << ' ';
                });
        }
}

TEST(NumberFormat, IntegersOfEveryWidthAndSign)
{
    ExpectSameText(
        [](std::ostream& os)
        {
            os << std::scientific << std::setprecision(12);
            os << 0 << ' ' << -1 << ' ' << 42 << ' ' << std::numeric_limits<int>::min() << ' '
               << std::numeric_limits<long>::max() << ' ' << std::numeric_limits<long>::min() << ' '
               << std::numeric_limits<unsigned long>::max() << ' ' << 7u << ' '
               << static_cast<short>(-3) << ' ' << +static_cast<std::uint8_t>(255) << ' '
               << std::numeric_limits<long long>::min() << ' '
               << std::numeric_limits<unsigned long long>::max();
        });
}

// Flags the writers do not use keep the stream's formatting: the text is the
// same as well.
TEST(NumberFormat, OtherFlagsKeepTheStreamsFormatting)
{
    ExpectSameText(
        [](std::ostream& os)
        {
            os << std::setw(12) << 3.5 << '|' << std::setw(8) << std::left << -7 << '|'
               << std::showpos << 2.0 << ' ' << 5 << std::noshowpos << ' ' << std::hex << 255 << ' '
               << std::showbase << 255 << std::dec << ' ' << std::uppercase << std::scientific
               << 1.5e-7 << ' ' << std::nouppercase << std::showpoint << std::defaultfloat << 2.0
               << ' ' << std::noshowpoint << std::hexfloat << 0.75 << ' ' << std::defaultfloat
               << std::setprecision(-1) << 0.1 << ' ' << std::fixed << std::setprecision(80)
               << 1.0 / 3.0 << ' ' << 1.5L;
        });
}

// A locale with another decimal point is left alone.
TEST(NumberFormat, ForeignDecimalPointIsKept)
{
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    std::ostringstream os;
    os.imbue(std::locale(os.getloc(), new Comma));
    UseFastNumberFormatting(os);
    os << std::fixed << std::setprecision(2) << 1.25;
    EXPECT_EQ(os.str(), "1,25");
}

// The buffer of the VTU arrays gives the text of the stream itself, also
// past its own size, for doubles, integers, characters and bytes, and under
// flags it does not format (which go through the stream, in their place).
TEST(NumberFormat, BufferedTextIsTheStreamsText)
{
    const std::vector<double> values = Doubles();
    for (bool plain : {true, false})
    {
        SCOPED_TRACE(plain);
        std::ostringstream expected, written;
        for (std::ostream* os :
             {static_cast<std::ostream*>(&expected), static_cast<std::ostream*>(&written)})
        {
            *os << std::scientific << std::setprecision(12);
            if (!plain) *os << std::showpos;
        }
        {
            BufferedText text(written);
            for (int round = 0; round < 20; ++round)
                for (double v : values)
                {
                    text << v << ' ' << static_cast<long>(round - 10) << ' ' << 7u << '\n';
                    expected << v << ' ' << static_cast<long>(round - 10) << ' ' << 7u << '\n';
                }
            // Integers of every digit count and both signs, the extremes.
            for (long long w = 1; w > 0 && w <= std::numeric_limits<long long>::max() / 10; w *= 10)
                for (long long v : {w - 1, w, 3 * w + 1, -w, -(7 * w) - 1})
                {
                    text << v << ' ';
                    expected << v << ' ';
                }
            text << std::numeric_limits<long long>::min() << ' '
                 << std::numeric_limits<long long>::max() << ' '
                 << std::numeric_limits<unsigned long long>::max() << ' ' << 0u;
            expected << std::numeric_limits<long long>::min() << ' '
                     << std::numeric_limits<long long>::max() << ' '
                     << std::numeric_limits<unsigned long long>::max() << ' ' << 0u;
            text << "end";
            text.Bytes("\x01\x02", 2);
            expected << "end" << '\x01' << '\x02';
        }
        EXPECT_EQ(written.str(), expected.str());
    }
}
