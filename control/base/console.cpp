/*
 * Prints the framed start banner, which ends in a prompt for a file name, and reads the one-word
 * answer from standard input.
 */
#include "control/base/console.h"

#include <cstdio>
#include <iostream>
#include <limits>

const char* const pmx_version = "5.1.06(QJ)";
const char* const pmx_date = "08.06.2011";
const char* const pmx_revision = "8772M";

namespace
{
const std::string indent(10, ' ');

void FramedLine(const std::string& text)
{
    // "## " + 45 columns + " ##", the text centred (remainder to the right)
    const std::size_t field = 45;
    // A text longer than 45 characters gets no padding, as the unsigned difference would wrap
    // around. The 42 characters of the second title line get 1 blank on the left and 2 on the
    // right.
    std::size_t left = text.size() < field ? (field - text.size()) / 2 : 0;
    std::size_t right = text.size() < field ? field - text.size() - left : 0;
    std::printf("%s## %s%s%s ##\n", indent.c_str(), std::string(left, ' ').c_str(), text.c_str(),
                std::string(right, ' ').c_str());
}
}  // namespace

void PrintStartBanner()
{
    // 51 columns match FramedLine: 2 + 1 + 45 + 1 + 2.
    const std::string frame = indent + std::string(51, '#');
    const std::string empty = indent + "##" + std::string(47, ' ') + "##";
    std::printf("\n%s\n%s\n", frame.c_str(), empty.c_str());
    FramedLine("pmx");
    FramedLine("Thermo-hydro-mechanical-chemical processes");
    FramedLine("in porous media");
    std::printf("%s\n", empty.c_str());
    FramedLine(std::string("Version ") + pmx_version + "  Date " + pmx_date);
    std::printf("%s\n%s\n\n", empty.c_str(), frame.c_str());
    std::printf("%sFile name (without extension): ", indent.c_str());
    // The prompt has no line end, so buffered output could hold it back.
    std::fflush(stdout);
}

std::string ReadBaseNameFromConsole()
{
    std::string word;
    if (!(std::cin >> word))
        return std::string();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return word;
}
