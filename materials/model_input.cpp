/*
 * Reads value lines, lists and tables of the material files and checks their numbers, ending the
 * run through the scan's Fail when input is unusable. ReadTwoColumnTable takes its rows through
 * ReadListLine, which like ReadValueLine refuses a keyword line or the end of the file. Both
 * advance the scan's file, so calls must follow the order of the lines.
 */
#include "materials/model_input.h"

#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "control/program_entry.h"

std::string ReadValueLine(BlockScan& scan)
{
    // Kept so that the file stands before a rejected line again when Fail is called.
    KeywordFile::Position position = scan.file.Tell();
    std::string line = ReadCommentedLine(scan.file);
    if (line.empty() || HasKeywordMark(line) || HasSubkeywordMark(line))
    {
        scan.file.Seek(position);
        scan.Fail("no value line");
    }
    return line;
}

void ReportMaterialInput(const BlockScan& scan, const std::string& message, bool to_standard_error)
{
    (to_standard_error ? std::cerr : std::cout) << message << std::endl;
    // The message without its "Error in <reader>: ", which the error names.
    const std::size_t colon = message.find(": ");
    // Cuts after the first colon and blank: "Error in X: no model 9" becomes "no model 9".
    scan.Fail(colon == std::string::npos ? message : message.substr(colon + 2));
}

void CheckNotNegative(const BlockScan& scan, const char* what, double value)
{
    if (value < 0.0) scan.Fail(std::string("the ") + what + " " + DoubleText(value) + " is negative");
}

void CheckPositive(const BlockScan& scan, const char* what, double value)
{
    // Negated so that NaN, for which the comparison is false, is refused along with 0.
    if (!(value > 0.0))
        scan.Fail(std::string("the ") + what + " " + DoubleText(value) + " is not greater than 0");
}

std::string ModelRelativePath(const std::string& base_path, const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return name;
    return ModelDirectoryOf(base_path) + name;
}

std::string ReadListLine(const BlockScan& scan, int row, int rows)
{
    std::string line = ReadCommentedLine(scan.file);
    if (line.empty() || IsKeywordLine(line))
        scan.Fail("line " + std::to_string(row + 1) + " of " + std::to_string(rows) + " is missing" +
                  (line.empty() ? " (end of file)" : ": \"" + line + "\""));
    return line;
}

std::vector<std::array<double, 2>> ReadTwoColumnTable(const BlockScan& scan, long n)
{
    if (n < 1) scan.Fail("the table needs at least one row, the count is " + std::to_string(n));
    // Rows are appended as they are read, so a count larger than the file
    // sizes nothing.
    std::vector<std::array<double, 2>> rows;
    for (long i = 0; i < n; ++i)
    {
        // The total is capped at 2^30 to fit an int; it serves only the message.
        const std::string line =
            ReadListLine(scan, static_cast<int>(i), static_cast<int>(std::min<long>(n, 1L << 30)));
        std::array<double, 2> row{};
        if (scan.Values(line).ReadAll(row[0], row[1]) != 2)
            scan.Fail("row " + std::to_string(i + 1) + " needs two numbers: \"" + line + "\"");
        // Equal abscissae are refused too: 2.0 after 2.0 ends the run.
        if (!rows.empty() && !(row[0] > rows.back()[0]))
            scan.Fail("the abscissae of the table must increase; row " + std::to_string(i + 1) +
                      " gives " + DoubleText(row[0]) + " after " + DoubleText(rows.back()[0]));
        rows.push_back(row);
    }
    return rows;
}
