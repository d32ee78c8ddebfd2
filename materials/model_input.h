// Reading helpers shared by the material-file readers.
#pragma once

#include <string>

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

// One keyword of a block: what reads its value lines into the object. A
// keyword is not taken on a line that also holds `unless`.
template <typename Object>
struct MaterialKeyword
{
    const char* name;
    void (*read)(Object&, KeywordFile&, const char*);
    const char* unless = nullptr;
};

// Reads the keywords of one block up to the line that ends it (one holding
// '#', or the end of the file) and returns the position of that line. Each
// line is tested for the keywords in table order; the first that it holds
// is taken. Lines without a keyword are passed over.
template <typename Object, std::size_t N>
KeywordFile::Position ReadMaterialBlock(Object& object, KeywordFile& file,
                                        const MaterialKeyword<Object> (&keywords)[N])
{
    for (;;)
    {
        KeywordFile::Position position = file.Tell();
        std::string line = ReadCommentedLine(file);
        if (line.empty() || HasKeywordMark(line)) return position;
        for (const MaterialKeyword<Object>& keyword : keywords)
            if (HoldsKeyword(line, keyword.name) &&
                !(keyword.unless && HoldsKeyword(line, keyword.unless)))
            {
                keyword.read(object, file, keyword.name);
                break;
            }
    }
}

// The reader of a keyword with one value for one member.
template <typename Object, auto Member>
void ReadMember(Object& object, KeywordFile& file, const char* keyword)
{
    LineValues(ReadValueLine(file, keyword), &file, keyword).Read(object.*Member);
}
