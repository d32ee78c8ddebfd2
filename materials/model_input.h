// Reading helpers shared by the material-file readers (.mmp, .mfp).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"

// The value line of the keyword being read: the next line that carries data.
// A line that begins a keyword or a block (holds '$' or '#'), or the end of
// the file, ends the run naming file, line and keyword.
std::string ReadValueLine(BlockScan& scan);

// A model that the keyword does not have: the message on standard output (or
// standard error), then the end of the run naming file, line and keyword.
[[noreturn]] void ReportMaterialInput(const BlockScan& scan, const std::string& message,
                                      bool to_standard_error = false);

// A property value that the model divides by (CheckPositive) or that cannot
// be negative (CheckNotNegative): any other ends the run naming file, line,
// keyword and the property ("the porosity -0.25 is negative").
void CheckNotNegative(const BlockScan& scan, const char* what, double value);
void CheckPositive(const BlockScan& scan, const char* what, double value);

// A file name given in a material file, taken relative to the directory of
// the model base path; absolute names stay as written.
std::string ModelRelativePath(const std::string& base_path, const std::string& name);

// The next line of a table or parameter list of the keyword being read: a
// line that begins a keyword or block, or the end of the file, before the
// list is complete ends the run naming file, line and keyword.
std::string ReadListLine(const BlockScan& scan, int row, int rows);
// n rows of two values (x increasing) read with ReadListLine; a count below
// 1, a missing value or an abscissa that does not increase ends the run
// naming file, line and keyword.
std::vector<std::array<double, 2>> ReadTwoColumnTable(const BlockScan& scan, long n);

// The read function of a keyword with one value for one member, from its
// value line.
template <typename Object, auto Member>
void ReadMaterialMember(Object& object, BlockScan& scan)
{
    LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(object.*Member);
}
