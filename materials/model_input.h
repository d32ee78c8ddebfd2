// Reading helpers shared by the material-file readers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"

// True when the line holds the keyword anywhere.
inline bool HoldsKeyword(const std::string& line, const char* keyword)
{
    return line.find(keyword) != std::string::npos;
}

// The value line of a keyword: the next data line. A line that begins a
// keyword or a block (holds '$' or '#') is not taken: the file is put back to
// it, a warning names the keyword without values, and the result is empty
// (as at the end of the file).
std::string ReadValueLine(KeywordFile& file, const std::string& keyword);

// Ends the run: "<reader>: <file>:<line>: <keyword>: <text>".
[[noreturn]] void MaterialInputError(const std::string& reader, const KeywordFile& file,
                                     const std::string& keyword, const std::string& text);

// A model error that reading passes over: the message on standard output (or
// standard error), and a warning naming file, line and keyword.
void ReportMaterialInput(const KeywordFile& file, const std::string& keyword,
                         const std::string& message, bool to_standard_error = false);

// A file name given in a material file, taken relative to the directory of
// the model base path; absolute names stay as written.
std::string ModelRelativePath(const std::string& base_path, const std::string& name);

// Where a keyword must stand in its line: anywhere, or as the whole line.
enum class KeywordMatch
{
    Anywhere,
    WholeLine
};

// Whether a line takes only the first keyword it holds, or every keyword of
// the table it holds (each reading its own value lines).
enum class KeywordTests
{
    FirstMatch,
    EveryMatch
};

// One keyword of a block: what reads its value lines into the object (given
// the keyword, or, for a keyword whose line carries words of its own, the
// line). A keyword is not taken on a line that also holds `unless`; an
// exclusive keyword ends the tests of its line.
template <typename Object>
struct MaterialKeyword
{
    const char* name;
    void (*read)(Object&, KeywordFile&, const char*);
    const char* unless = nullptr;
    KeywordMatch match = KeywordMatch::Anywhere;
    bool exclusive = false;
    void (*read_line)(Object&, KeywordFile&, const std::string&) = nullptr;
};

// Reads the keywords of one block up to the line that ends it (one holding
// '#', or the end of the file) and returns the position of that line. Each
// line (without its comment and blanks, and without leading and trailing
// `trim` characters when given) is tested for the keywords in table order.
// Lines without a keyword are passed over.
template <typename Object, std::size_t N>
KeywordFile::Position ReadMaterialBlock(Object& object, KeywordFile& file,
                                        const MaterialKeyword<Object> (&keywords)[N],
                                        KeywordTests tests = KeywordTests::FirstMatch,
                                        char trim = '\0')
{
    for (;;)
    {
        KeywordFile::Position position = file.Tell();
        std::string line = ReadCommentedLine(file);
        if (line.empty() || HasKeywordMark(line)) return position;
        if (trim != '\0') line = TrimCharacter(line, trim);
        for (const MaterialKeyword<Object>& keyword : keywords)
        {
            const bool holds = keyword.match == KeywordMatch::WholeLine
                                   ? line == keyword.name
                                   : HoldsKeyword(line, keyword.name);
            if (!holds || (keyword.unless && HoldsKeyword(line, keyword.unless))) continue;
            if (keyword.read_line)
                keyword.read_line(object, file, line);
            else
                keyword.read(object, file, keyword.name);
            if (tests == KeywordTests::FirstMatch || keyword.exclusive) break;
        }
    }
}

// The file loop of a material file: every block that begins at a line
// holding block_keyword is read into a new object by read_block (which
// returns the position of the line that ended the block, read again next);
// a line holding "#STOP" ends the file. Returns the number of blocks.
template <typename ReadBlock>
int ReadMaterialBlocks(KeywordFile& file, const char* block_keyword, ReadBlock read_block)
{
    int blocks = 0;
    std::string line;
    while (file.GetLine(line))
    {
        if (HoldsKeyword(line, "#STOP")) break;
        if (!HoldsKeyword(line, block_keyword)) continue;
        file.Seek(read_block());
        ++blocks;
    }
    return blocks;
}

// The next line of a table or parameter list of `keyword`: a line that
// begins a keyword or block, or the end of the file, before the list is
// complete ends the run naming file, line and keyword.
std::string ReadListLine(const std::string& reader, KeywordFile& file, const std::string& keyword,
                         int row, int rows);
// n rows of two values (x increasing) read with ReadListLine; a count below
// 1, a missing value or an abscissa that does not increase ends the run
// naming file, line and keyword.
std::vector<std::array<double, 2>> ReadTwoColumnTable(const std::string& reader, KeywordFile& file,
                                                      const std::string& keyword, long n);

// The reader of a keyword with one value for one member.
template <typename Object, auto Member>
void ReadMember(Object& object, KeywordFile& file, const char* keyword)
{
    LineValues(ReadValueLine(file, keyword), &file, keyword).Read(object.*Member);
}
