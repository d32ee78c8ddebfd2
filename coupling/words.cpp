/*
 * Splits a line by two alternating searches, one for a word's start and one for its end, until no
 * start is left.
 */
#include "coupling/words.h"

std::vector<std::string> SplitWords(const std::string& line, const std::string& delimiters)
{
    std::vector<std::string> words;
    std::size_t start = line.find_first_not_of(delimiters);
    while (start != std::string::npos)
    {
        // npos for a word that reaches the line's end: substr then cuts the length to what is
        // left, and start becomes npos too, which ends the loop.
        const std::size_t end = line.find_first_of(delimiters, start);
        words.push_back(line.substr(start, end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(delimiters, end);
    }
    return words;
}
