// Reading the lines of the PHREEQC template (phreeqc_coupling.h): its
// blocks, which end at a line holding "#ende", and its species lines.
#pragma once

#include <string>

#include "control/base/keyword_file.h"

// The next line of the block that the keyword starts; false when that line
// holds "#ende" (it is then in line). The end of the file inside a block
// ends the run, naming the file and the block.
bool NextTemplateBlockLine(KeywordFile& file, std::string& line, const char* block);

// The first blank-separated word of the line.
std::string FirstTemplateWord(const std::string& line);

// A species line of the template ("# comp").
inline bool IsTemplateSpeciesLine(const std::string& line)
{
    return Holds(line, "# comp");
}

// A SOLUTION species line of a master species: its first word is neither
// "pH" nor "pe".
inline bool IsMasterSpeciesLine(const std::string& line)
{
    if (!IsTemplateSpeciesLine(line))
        return false;
    const std::string word = FirstTemplateWord(line);
    return word != "pH" && word != "pe";
}
