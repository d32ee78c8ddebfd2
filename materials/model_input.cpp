#include "materials/model_input.h"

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
