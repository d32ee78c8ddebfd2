// Small helpers shared by the two geometry file readers.
#pragma once

#include <string>

class KeywordFile;

// The C integer literal at the start of the text (leading blanks skipped; a
// leading "0x" is hexadecimal, a leading 0 octal). False when the text does
// not begin with a number.
bool ParseCInteger(const std::string& text, long& value);
// The C floating-point number at the start of the text; false when the text
// does not begin with one.
bool ParseCDouble(const std::string& text, double& value);
// A file named inside a geometry file: a relative name is taken relative to
// the directory of the geometry file. Both '/' and '\' separate folders.
std::string ResolveGeometryFileName(const std::string& gli_path, const std::string& name);

// The next line of the file ("" at its end), and the same with every blank
// removed.
std::string NextGliLine(KeywordFile& file);
std::string NextGliLineWithoutBlanks(KeywordFile& file);
// Sets target from the C integer (or number) at the start of the text; text
// that does not begin with one keeps the target and is reported with the
// file, its last line read and the keyword.
// Int is int or long.
template <typename Int>
void ReadGliInteger(const KeywordFile& file, const std::string& text, const char* keyword,
                    Int& target);
void ReadGliDouble(const KeywordFile& file, const std::string& text, const char* keyword,
                   double& target);
