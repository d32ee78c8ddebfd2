// Reading pieces shared by the readers of the condition files (.bc, .ic):
// messages that name the file and the line, the data line of a keyword, and
// the process and primary variable that a condition names.
#pragma once

#include <functional>
#include <string>

#include "control/base/keyword_file.h"
#include "control/base/names.h"
#include "geometry/geo_objects.h"

class CNQProcess;

// One condition file being read by the reader of that name ("BCRead").
struct ConditionInput
{
    KeywordFile& file;
    const char* reader;

    // "Error in <reader>: <file>:<line>: <text>", exit code 1.
    [[noreturn]] void Fail(const std::string& text) const;
    // "Warning: <file>:<line>: <text>" on standard error.
    void Warn(const std::string& text) const { file.Warn(text); }
    // The data line that follows a keyword line. False, with a warning, when
    // the next line with data is another keyword line or the file ends.
    bool DataLine(const std::string& keyword, std::string& data) const;
    // The first word of the keyword's data line; false without one.
    bool ReadWord(const char* keyword, std::string& word) const;

    // "$PCS_TYPE": the condition's process type (a word outside the table
    // ends the run).
    void ReadProcessType(ProcessInfo& condition) const;
    // "$PRIMARY_VARIABLE": for MASS_TRANSPORT a component (see
    // SetConditionComponent); otherwise the first process of the type and the
    // primary variable (see ConditionPrimaryVariable). file_kind: "BC", "IC",
    // "ST". component, when given, receives the component's name.
    void ReadPrimaryVariable(ProcessInfo& condition, const char* file_kind,
                             std::string* component = nullptr) const;
};

// The file loop of a condition file: each line holding block_keyword begins
// a block, which read_block reads and whose end position it returns; the
// loop goes on from there, so that the line that ended the block is looked
// at again. A line holding "#STOP" ends the file.
void ReadConditionBlocks(KeywordFile& file, const char* block_keyword,
                         const std::function<KeywordFile::Position()>& read_block);
// The lines of one block, comments and blank lines left out, each handed to
// handle, up to a line holding '#' or the end of the file; returns the
// position before that line.
KeywordFile::Position ReadConditionLines(KeywordFile& file,
                                         const std::function<void(const std::string&)>& handle);

// The named point or polyline of the geometry stored under geo_name; null
// when there is none (a missing point vector is reported by the container).
GEOLIB::Point* FindNamedPoint(const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                              const std::string& name);
GEOLIB::Polyline* FindNamedPolyline(const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                                    const std::string& name);

// Whether the text holds the part.
inline bool Holds(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The transport process of the component of that name: false when the name
// is not exactly one component's. Component k is transported by the k-th
// MASS_TRANSPORT process of the process list (null when there are fewer).
bool FindComponentProcess(const std::string& name, CNQProcess*& process);

// Makes the component of that name the condition's: its transport process
// and CONCENTRATION1. A name that is not exactly one component's ends the
// run after "Error: In reading <file_kind> file, the input component names
// are not found in MCP file!!!" (file_kind "BC" or "IC").
void SetConditionComponent(ProcessInfo& condition, const std::string& name,
                           const char* file_kind);

// The primary variable of a condition whose process type is not
// MASS_TRANSPORT. A word that is no primary variable ends the run; when it is
// a component name, or no process type has been given yet, a line first says
// that $PCS_TYPE MASS_TRANSPORT must come before a component name.
PrimaryVariableId ConditionPrimaryVariable(const ConditionInput& input, const std::string& keyword,
                                           const std::string& word, ProcessTypeId type);
