/*
 * Splits a text table into a header and rows of words, keeping each row's line number so that
 * callers can report bad fields. Read adds to what the object holds, so each file needs a new
 * reader.
 */
#include "coupling/dumux_text_reader.h"

#include <fstream>
#include <iostream>

#include "coupling/exchange_files.h"
#include "coupling/words.h"

bool DuMuxTextReader::Read(const std::string& path, const std::string& delimiters)
{
    std::ifstream in(PathForOpening(path), std::ios::binary);
    if (!in)
    {
        std::cout << "The file " << path << " can not be opened!" << std::endl;
        return true;
    }
    bool error = false;
    std::string line;
    for (long number = 1; std::getline(in, line); ++number)
    {
        // The binary stream keeps the "\r" of Windows line ends, which would otherwise stick to
        // the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words = SplitWords(line, delimiters);
        if (header.empty())
        {
            header = std::move(words);
            continue;
        }
        if (words.empty()) break;
        if (words.size() != header.size())
        {
            std::cout << "The number of columns in the textfile is not constant!" << std::endl;
            error = true;
            // The bad line is dropped, but the error stays set.
            continue;
        }
        rows.push_back(std::move(words));
        row_lines.push_back(number);
    }
    row_count = static_cast<int>(rows.size());
    return error;
}
