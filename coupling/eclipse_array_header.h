// The header line of an array in a formatted ECLIPSE file:
// " 'KEYWORD '" + a blank + the value count right-aligned in characters 13
// to 25 + " 'REAL'". Its second character is "'".
#pragma once

#include <string>

bool IsArrayHeader(const std::string& line);
// Characters 3 to 10 up to the first blank.
std::string ArrayHeaderKeyword(const std::string& line);
// The keyword as it stands in the header's quotes, padded to eight
// characters: " 'RS      '".
std::string ArrayHeaderStart(const std::string& keyword);
// The value count of characters 13 to 25; false when they hold no count.
bool ArrayHeaderCount(const std::string& line, long& count);
