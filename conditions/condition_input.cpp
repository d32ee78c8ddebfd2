/*
 * Reads the parts that the condition files have in common and ties them to processes and geometry.
 * Each reader fetches the data line of its keyword from the scan, takes the words from it and
 * stores the result in the condition. A word naming a variable leads to a process through the
 * variable's owner, a word naming a component through its position among the components. Input
 * that cannot be resolved mostly ends the run instead of returning an error.
 */
#include "conditions/condition_input.h"

#include <iostream>

#include "conditions/condition_binding.h"
#include "control/base/messages.h"
#include "geometry/gli_store.h"
#include "processes/process.h"

bool ConditionDataLine(BlockScan& scan, std::string& data, const char* keyword)
{
    if (scan.DataLine(data)) return true;
    // Fail ends the run, which is why no return value follows.
    scan.file.Fail(keyword ? keyword : scan.keyword, "the data line is missing");
}

bool ReadConditionWord(BlockScan& scan, std::string& word)
{
    std::string data;
    if (!ConditionDataLine(scan, data)) return false;
    return scan.Values(data).Read(word);
}

void ReadConditionProcessType(ProcessInfo& condition, BlockScan& scan)
{
    std::string word;
    // When no word can be read, the condition keeps the process type it had.
    if (ReadConditionWord(scan, word)) condition.SetPcsType(convertProcessType(word));
}

void ReadConditionPrimaryVariable(ProcessInfo& condition, BlockScan& scan, const char* file_kind,
                                  std::string* component)
{
    std::string word;
    if (!ReadConditionWord(scan, word)) return;
    // The type read so far decides whether the word is a component or a variable, so $PCS_TYPE has
    // to stand before this keyword in the block.
    const ProcessTypeId type = condition.GetPcsType();
    if (type == MASS_TRANSPORT)
    {
        SetConditionComponent(condition, word, file_kind);
        if (component) *component = word;
        return;
    }
    // The variable must be set before the binding, which reads it back from the condition.
    condition.SetPrimaryVar(ConditionPrimaryVariable(scan, word, type));
    BindToOwningProcess(condition);
}

bool ReadConditionComponent(ProcessInfo& condition, BlockScan& scan, const char* file_kind,
                            std::string* component)
{
    std::string word;
    if (!ReadConditionWord(scan, word)) return false;
    SetConditionComponent(condition, word, file_kind);
    if (component) *component = word;
    return true;
}

bool ReadConditionGeometry(BlockScan& scan, std::string& type, std::string& name)
{
    std::string data;
    if (!ConditionDataLine(scan, data)) return false;
    scan.Values(data).ReadAll(type, name);
    return true;
}

void ExitNotFound(const BlockScan& scan, const std::string& type, const std::string& name,
                  const std::string& message)
{
    std::cerr << message << std::endl;
    scan.Fail(type + " \"" + name + "\" is not in the geometry");
}

void RequireSurface(const BlockScan& scan, const std::string& name)
{
    if (!GEOSurfaceByName(name)) scan.Fail("SURFACE \"" + name + "\" is not in the geometry");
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
    // The loop runs through all components instead of stopping at the first hit, so that a name
    // used twice is noticed; index is used only when there was exactly one match.
    int index = -1;
    int matches = 0;
    for (int i = 0; i < ComponentPropertiesCount(); ++i)
        if (ComponentPropertyName(i) == name)
        {
            index = i;
            ++matches;
        }
    if (matches != 1) return false;
    process = nullptr;
    int k = 0;
    // k advances only at MASS_TRANSPORT processes, because the type test comes first in the
    // condition. For a list of flow, transport, heat, transport and index 1, k is 0 at the second
    // entry and 1 at the fourth, which is taken.
    for (const std::unique_ptr<CNQProcess>& p : process_list)
        if (p->GetPcsType() == MASS_TRANSPORT && k++ == index)
        {
            process = p.get();
            break;
        }
    return true;
}

void SetConditionComponent(ProcessInfo& condition, const std::string& name, const char* file_kind)
{
    CNQProcess* process = nullptr;
    if (!FindComponentProcess(name, process))
    {
        MsgError(std::string("Error: In reading ") + file_kind +
                 " file, the input component names are not found in MCP file!!!");
        ExitFatal();
    }
    // The process can be null here, when the component is known but has no transport process;
    // BindConditionsToProcesses reports such a condition later.
    condition.SetPcs(process);
    // The same variable serves every component; the process tells them apart.
    condition.SetPrimaryVar(CONCENTRATION1);
}

PrimaryVariableId ConditionPrimaryVariable(const BlockScan& scan, const std::string& word,
                                           ProcessTypeId type)
{
    if (!IsPrimaryVariableName(word))
    {
        CNQProcess* process = nullptr;
        // The lookup is used only for its yes or no, to see whether the word is a component name.
        // The hint has to be printed now, since the conversion below does not return for such a
        // word.
        if (FindComponentProcess(word, process) || type == INVALID_PROCESS)
            std::cout << InputMessage("Error", scan.file.Reader(), scan.file.Path(),
                                      scan.file.LineNumber(), "",
                                      std::string(scan.keyword) + " \"" + word +
                                          "\" is no primary variable; a component name needs "
                                          "$PCS_TYPE MASS_TRANSPORT before it")
                      << std::endl;
    }
    return convertPrimaryVariable(word);  // ends the run on a word outside the table
}
