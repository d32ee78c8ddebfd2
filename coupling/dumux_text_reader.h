// The table files of the DuMux coupling: a header line of column names and
// one row of words per line, read as text.
#pragma once

#include <string>
#include <vector>

class DuMuxTextReader
{
public:
    // Reads the file: the first line with words is the header; then every
    // line with as many words as the header is a row, up to the first line
    // without words. Answers true (an error) when the file cannot be opened
    // or a line has another number of words ("The number of columns in the
    // textfile is not constant!"; the reading goes on).
    bool Read(const std::string& path, const std::string& delimiters);
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    int row_count = 0;
    // Line of the file that each row came from, for messages.
    std::vector<long> row_lines;
};
