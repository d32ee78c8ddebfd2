// Formatted ECLIPSE arrays as the result and restart files hold them, for the
// tests and the ECLIPSE stand-in: a header
//   " '" + keyword padded to 8 + "'" + " " + count right-aligned in 13 + " 'REAL'"
// then the values four to a line, each right-aligned in 17 characters in the
// restart form "0.12345678E+03" (mantissa in [0.1, 1) with eight decimals).
// Only the standard library is used, so that stand-in programs can include it.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace eclipse_files
{
// One value in its 17-character field: "   0.12345678E+03", "  -0.25000000E+01".
inline std::string ArrayValue(double value)
{
    char text[64];
    if (value == 0.0)
        std::snprintf(text, sizeof text, "%17s", "0.00000000E+00");
    else
    {
        // d.ddddddddE+xx with nine digits is 0.ddddddddd...: shift the point
        // and raise the exponent by one; eight decimals are kept.
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.7E", std::fabs(value));
        const int exponent = std::atoi(digits + 10) + 1;
        const std::string mantissa = std::string("0.") + digits[0] + std::string(digits + 2, 7);
        char field[64];
        std::snprintf(field, sizeof field, "%s%sE%c%02d", value < 0 ? "-" : "", mantissa.c_str(),
                      exponent < 0 ? '-' : '+', std::abs(exponent));
        std::snprintf(text, sizeof text, "%17s", field);
    }
    return text;
}

inline std::string ArrayHeader(const std::string& keyword, std::size_t count,
                               const std::string& type = "REAL")
{
    std::string padded = keyword;
    padded.resize(8, ' ');
    char number[32];
    std::snprintf(number, sizeof number, "%13zu", count);
    return " '" + padded + "' " + number + " '" + type + "'";
}

// The header and the value lines of one array, each line ending with "\n".
inline void WriteArray(std::ostream& out, const std::string& keyword,
                       const std::vector<double>& values)
{
    out << ArrayHeader(keyword, values.size()) << "\n";
    for (std::size_t i = 0; i < values.size(); ++i)
        out << ArrayValue(values[i]) << ((i % 4 == 3 || i + 1 == values.size()) ? "\n" : "");
}
}  // namespace eclipse_files
