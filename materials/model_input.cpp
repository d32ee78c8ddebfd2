#include "materials/model_input.h"

#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "control/program_entry.h"

std::string ReadValueLine(KeywordFile& file, const std::string& keyword)
{
    KeywordFile::Position position = file.Tell();
    std::string line = ReadCommentedLine(file);
    if (HasKeywordMark(line) || HasSubkeywordMark(line))
    {
        file.Seek(position);
        file.Warn(keyword + ": no value line; the values keep their defaults");
        return std::string();
    }
    return line;
}

void MaterialInputError(const std::string& reader, const KeywordFile& file,
                        const std::string& keyword, const std::string& text)
{
    ExitWithError(reader + ": " + file.Path() + ":" + std::to_string(file.LineNumber()) + ": " +
                  keyword + ": " + text);
}

void ReportMaterialInput(const KeywordFile& file, const std::string& keyword,
                         const std::string& message, bool to_standard_error)
{
    (to_standard_error ? std::cerr : std::cout) << message << std::endl;
    file.Warn(keyword + ": " + message);
}

std::string ModelRelativePath(const std::string& base_path, const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return name;
    return ModelDirectoryOf(base_path) + name;
}

std::string ReadListLine(const std::string& reader, KeywordFile& file, const std::string& keyword,
                         int row, int rows)
{
    std::string line = ReadCommentedLine(file);
    if (line.empty() || IsKeywordLine(line))
        MaterialInputError(reader, file, keyword,
                           "line " + std::to_string(row + 1) + " of " + std::to_string(rows) +
                               " is missing" + (line.empty() ? " (end of file)" : ": \"" + line + "\""));
    return line;
}

std::vector<std::array<double, 2>> ReadTwoColumnTable(const std::string& reader, KeywordFile& file,
                                                      const std::string& keyword, long n)
{
    if (n < 1)
        MaterialInputError(reader, file, keyword,
                           "the table needs at least one row, the count is " + std::to_string(n));
    // Rows are appended as they are read, so a count larger than the file
    // sizes nothing.
    std::vector<std::array<double, 2>> rows;
    for (long i = 0; i < n; ++i)
    {
        const std::string line = ReadListLine(reader, file, keyword, static_cast<int>(i),
                                              static_cast<int>(std::min<long>(n, 1L << 30)));
        LineValues v(line, &file, keyword);
        std::array<double, 2> row{};
        if (v.ReadAll(row[0], row[1]) != 2)
            MaterialInputError(reader, file, keyword,
                               "row " + std::to_string(i + 1) + " needs two numbers: \"" + line +
                                   "\"");
        if (!rows.empty() && !(row[0] > rows.back()[0]))
            MaterialInputError(reader, file, keyword,
                               "the abscissae of the table must increase; row " +
                                   std::to_string(i + 1) + " gives " + DoubleText(row[0]) +
                                   " after " + DoubleText(rows.back()[0]));
        rows.push_back(row);
    }
    return rows;
}
