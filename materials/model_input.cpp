#include "materials/model_input.h"

#include <iostream>

#include "control/program_entry.h"

std::string ReadValueLine(BlockScan& scan)
{
    KeywordFile::Position position = scan.file.Tell();
    std::string line = ReadCommentedLine(scan.file);
    if (HasKeywordMark(line) || HasSubkeywordMark(line))
    {
        scan.file.Seek(position);
        scan.Warn("no value line; the values keep their defaults");
        return std::string();
    }
    return line;
}

void ReportMaterialInput(const BlockScan& scan, const std::string& message, bool to_standard_error)
{
    (to_standard_error ? std::cerr : std::cout) << message << std::endl;
    scan.Warn(message);
}

std::string ModelRelativePath(const std::string& base_path, const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return name;
    return ModelDirectoryOf(base_path) + name;
}
