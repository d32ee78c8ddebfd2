/*
 * Steps through the template's blocks line by line and cuts out a line's first word, by which
 * master species are told from pH and pe.
 */
#include "chemistry/phreeqc_template.h"

bool NextTemplateBlockLine(KeywordFile& file, std::string& line, const char* block)
{
    if (!file.GetLine(line))
        file.Fail(block, "the block has no line holding \"#ende\" before the end of the file");
    return !Holds(line, "#ende");
}

std::string FirstTemplateWord(const std::string& line)
{
    const std::size_t begin = line.find_first_not_of(" \t");
    // A blank line gives an empty word.
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = line.find_first_of(" \t", begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}
