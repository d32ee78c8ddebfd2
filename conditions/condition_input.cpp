#include "conditions/condition_input.h"

#include <iostream>

#include "control/base/messages.h"
#include "processes/process.h"

void ConditionInput::Fail(const std::string& text) const
{
    ExitWithError(std::string("Error in ") + reader + ": " + file.Path() + ":" +
                  std::to_string(file.LineNumber()) + ": " + text);
}

bool ConditionInput::DataLine(const std::string& keyword, std::string& data) const
{
    if (NextDataLine(file, data))
        return true;
    Warn(keyword + ": the data line is missing; the keyword is passed over");
    return false;
}

bool ConditionInput::ReadWord(const char* keyword, std::string& word) const
{
    std::string data;
    if (!DataLine(keyword, data))
        return false;
    return LineValues(data, &file, keyword).Read(word);
}

void ConditionInput::ReadProcessType(ProcessInfo& condition) const
{
    std::string word;
    if (ReadWord("$PCS_TYPE", word))
        condition.SetPcsType(convertProcessType(word));
}

void ConditionInput::ReadPrimaryVariable(ProcessInfo& condition, const char* file_kind,
                                         std::string* component) const
{
    std::string word;
    if (!ReadWord("$PRIMARY_VARIABLE", word))
        return;
    const ProcessTypeId type = condition.GetPcsType();
    if (type == MASS_TRANSPORT)
    {
        SetConditionComponent(condition, word, file_kind);
        if (component)
            *component = word;
        return;
    }
    condition.SetPcs(FindProcessByType(type));
    condition.SetPrimaryVar(ConditionPrimaryVariable(*this, "$PRIMARY_VARIABLE", word, type));
}

void ReadConditionBlocks(KeywordFile& file, const char* block_keyword,
                         const std::function<KeywordFile::Position()>& read_block)
{
    std::string line;
    while (file.GetLine(line))
    {
        if (Holds(line, "#STOP"))
            break;
        if (Holds(line, block_keyword))
            file.Seek(read_block());
    }
}

KeywordFile::Position ReadConditionLines(KeywordFile& file,
                                         const std::function<void(const std::string&)>& handle)
{
    for (;;)
    {
        const KeywordFile::Position before = file.Tell();
        const std::string line = ReadCommentedLine(file);
        if (line.empty() || HasKeywordMark(line))
            return before;
        handle(line);
    }
}

GEOLIB::Point* FindNamedPoint(const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                              const std::string& name)
{
    const GEOLIB::NamedPointVector* points = geo.findPointVec(geo_name);
    return points ? points->FindElementByName(name) : nullptr;
}

GEOLIB::Polyline* FindNamedPolyline(const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                                    const std::string& name)
{
    const GEOLIB::PolylineVec* polylines = geo.findPolylineVec(geo_name);
    return polylines ? polylines->FindElementByName(name) : nullptr;
}

bool FindComponentProcess(const std::string& name, CNQProcess*& process)
{
    int index = -1;
    int matches = 0;
    for (int i = 0; i < ComponentPropertiesCount(); ++i)
        if (ComponentPropertyName(i) == name)
        {
            index = i;
            ++matches;
        }
    if (matches != 1)
        return false;
    process = nullptr;
    int k = 0;
    for (const std::unique_ptr<CNQProcess>& p : process_list)
        if (p->GetPcsType() == MASS_TRANSPORT && k++ == index)
        {
            process = p.get();
            break;
        }
    return true;
}

void SetConditionComponent(ProcessInfo& condition, const std::string& name,
                           const char* file_kind)
{
    CNQProcess* process = nullptr;
    if (!FindComponentProcess(name, process))
    {
        MsgError(std::string("Error: In reading ") + file_kind +
                 " file, the input component names are not found in MCP file!!!");
        ExitFatal();
    }
    condition.SetPcs(process);
    condition.SetPrimaryVar(CONCENTRATION1);
}

PrimaryVariableId ConditionPrimaryVariable(const ConditionInput& input, const std::string& keyword,
                                           const std::string& word, ProcessTypeId type)
{
    if (!IsPrimaryVariableName(word))
    {
        CNQProcess* process = nullptr;
        if (FindComponentProcess(word, process) || type == INVALID_PROCESS)
            std::cout << "Error in " << input.reader << ": " << input.file.Path() << ":"
                      << input.file.LineNumber() << ": " << keyword << " \"" << word
                      << "\" is no primary variable; a component name needs $PCS_TYPE "
                         "MASS_TRANSPORT before it"
                      << std::endl;
    }
    return convertPrimaryVariable(word);  // ends the run on a word outside the table
}
