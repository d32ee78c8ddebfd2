#include "coupling/number_formatting.h"

#include <cmath>
#include <sstream>

#include "control/base/messages.h"

namespace
{
// The value as the output stream's general format writes it with the
// precision (trailing zeros removed).
std::string GeneralText(double value, int precision)
{
    std::ostringstream os;
    os.precision(precision);
    os << value;
    return os.str();
}

// Position of the decimal point; -1 (one before the start) without one.
int PointPosition(const std::string& text)
{
    const std::size_t point = text.find('.');
    return point == std::string::npos ? -1 : static_cast<int>(point);
}

void InsertZeroAfterSign(std::string& text)
{
    text.insert(!text.empty() && text[0] == '-' ? 1 : 0, "0");
}
}  // namespace

std::string NumberToPaddedString(double value, int width, bool leading_zeros)
{
    std::string text = GeneralText(value, 6);
    while (static_cast<int>(text.size()) < width)
    {
        if (leading_zeros)
            InsertZeroAfterSign(text);
        else
            text += text.find('.') == std::string::npos ? "." : "0";
    }
    return text;
}

double RoundToDecimals(double x, int n)
{
    const double scale = std::pow(10.0, n);
    return std::floor(scale * x + 0.5) / scale;
}

SignificantDigits RoundToSignificantDigits(double x, int n)
{
    if (!std::isfinite(x))
        ExitWithError("Error in RoundToSignificantDigits: the value " + DoubleText(x) +
                      " is not finite");
    const double magnitude = std::fabs(x);
    if (magnitude == 0.0) return {x, 0};
    // |x| 10^e in [0.1, 1)
    int e = 0;
    double scaled = magnitude;
    while (scaled >= 1.0)
    {
        scaled /= 10.0;
        --e;
    }
    while (scaled < 0.1)
    {
        scaled *= 10.0;
        ++e;
    }
    // mantissa = 10^-n floor(|x| 10^(n+e) + 0.5); the scaled value stands in
    // where 10^(n+e) would overflow (values near the smallest doubles).
    const double digits = n + e <= 300 ? std::floor(magnitude * std::pow(10.0, n + e) + 0.5)
                                       : std::floor(scaled * std::pow(10.0, n) + 0.5);
    const double mantissa = digits / std::pow(10.0, n);
    return {x < 0.0 ? -mantissa : mantissa, -e};
}

std::string NumberToFixedString(double x, int n, bool padded)
{
    std::string text = GeneralText(x, n + 5);
    if (padded)
    {
        while (static_cast<int>(text.size()) < n) InsertZeroAfterSign(text);
        return text;
    }
    // More decimals than n: rounded and written again (a text without a
    // decimal point has none to round).
    int point = PointPosition(text);
    if (point >= 0 && static_cast<int>(text.size()) >= point + n + 1)
        text = GeneralText(RoundToDecimals(x, n), point + n);
    // Decimals filled up with zeros, before an exponent when there is one.
    for (bool first = true;; first = false)
    {
        if (!first) point = PointPosition(text);
        if (static_cast<int>(text.size()) >= point + n + 1) break;
        const std::size_t exponent = text.find('e');
        const bool has_point = text.find('.') != std::string::npos;
        if (exponent != std::string::npos)
            text.insert(exponent, has_point ? "0" : ".");
        else
            text += has_point ? "0" : ".";
    }
    return text;
}

std::string RestartValueText(double value)
{
    const SignificantDigits digits = RoundToSignificantDigits(value, 8);
    std::string text = "   " + NumberToFixedString(digits.mantissa, 8, false) + "E";
    if (digits.exponent >= 0)
        text += "+" + NumberToFixedString(digits.exponent, 2, true);
    else
        text += NumberToFixedString(digits.exponent, 3, true);
    return text;
}
