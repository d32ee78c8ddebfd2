/*
 * Recognises, takes apart and builds array header lines purely by character position, so a line
 * shifted by one blank is not understood.
 */
#include "coupling/eclipse_array_header.h"

#include "control/base/keyword_file.h"

bool IsArrayHeader(const std::string& line)
{
    return line.size() > 1 && line[1] == '\'';
}

std::string ArrayHeaderKeyword(const std::string& line)
{
    const std::string field = line.size() > 2 ? line.substr(2, 8) : std::string();
    return field.substr(0, field.find(' '));
}

std::string ArrayHeaderStart(const std::string& keyword)
{
    // Padding makes the closing quote part of the match, so "RS" cannot match a longer keyword;
    // names over eight characters are cut.
    std::string padded = keyword;
    padded.resize(8, ' ');
    return " '" + padded + "'";
}

bool ArrayHeaderCount(const std::string& line, long& count)
{
    const std::string field = line.size() > 12 ? line.substr(12, 13) : std::string();
    const std::size_t first = field.find_first_not_of(' ');
    // A short or blank field leaves count untouched.
    if (first == std::string::npos) return false;
    const std::size_t last = field.find_last_not_of(' ');
    return ParseLong(field.substr(first, last - first + 1), count) && count >= 0;
}
