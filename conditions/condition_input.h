// Reading pieces shared by the readers of the condition files (.bc, .ic,
// .st): the data line of a keyword, the process, primary variable and
// component that a condition names, and the named geometry it stands on.
#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "control/base/names.h"
#include "geometry/geo_objects.h"

class CNQProcess;

// The data line that follows a keyword line. When the next line with data
// is another keyword line or the file ends, the run ends with a message
// naming the keyword (the scan's own when none is given); true otherwise.
bool ConditionDataLine(BlockScan& scan, std::string& data, const char* keyword = nullptr);
// The first word of the keyword's data line; false without one.
bool ReadConditionWord(BlockScan& scan, std::string& word);

// "$PCS_TYPE": the condition's process type (a word outside the table ends
// the run).
void ReadConditionProcessType(ProcessInfo& condition, BlockScan& scan);
// "$PRIMARY_VARIABLE": for MASS_TRANSPORT a component (see
// SetConditionComponent); otherwise the primary variable (see
// ConditionPrimaryVariable) and the process of the type owning it (see
// BindToOwningProcess). file_kind: "BC", "IC", "ST". component, when given,
// receives the component's name.
void ReadConditionPrimaryVariable(ProcessInfo& condition, BlockScan& scan, const char* file_kind,
                                  std::string* component = nullptr);
// "$COMP_NAME": the component of that name (see SetConditionComponent); false
// without a word. component, when given, receives the name.
bool ReadConditionComponent(ProcessInfo& condition, BlockScan& scan, const char* file_kind,
                            std::string* component = nullptr);

// Reading state of one condition block: the condition and the geometry its
// names are looked up in.
template <typename Condition>
struct ConditionBlock
{
    Condition& condition;
    const GEOLIB::GEOObjects& geo;
    const std::string& geo_name;
    const char* kind;  // "BC", "IC" or "ST", for messages
};

// The read functions of "$PCS_TYPE" and "$PRIMARY_VARIABLE", which every
// condition file has.
template <typename Condition>
void ReadConditionProcessTypeRule(ConditionBlock<Condition>& r, BlockScan& scan)
{
    ReadConditionProcessType(r.condition, scan);
}
template <typename Condition>
void ReadConditionPrimaryVariableRule(ConditionBlock<Condition>& r, BlockScan& scan)
{
    ReadConditionPrimaryVariable(r.condition, scan, r.kind);
}

// The block scan of a condition: its lines read by the table's rules.
template <typename Condition>
KeywordFile::Position ScanConditionBlock(Condition& condition, KeywordFile& file,
                                         const KeywordTable<ConditionBlock<Condition>>& table,
                                         const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                                         const char* kind)
{
    ConditionBlock<Condition> block{condition, geo, geo_name, kind};
    return ScanBlock(block, file, table);
}

// What tells the condition files apart.
struct ConditionFileLayout
{
    const char* extension;      // ".bc"
    const char* reader;         // "BCRead"
    const char* block_mark;     // "#BOUNDARY_CONDITION"
    const char* missing;        // printed when the file does not open
    const char* reading;        // printed when it opens
    const char* empty_message;  // a block holding no line is dropped after it (null: kept)
};

// Reads a condition file: every block is read into a new condition by its
// Read (file, geometry, geometry name) and appended to the list. False when
// the file does not open.
template <typename Condition>
bool ReadConditionFile(const std::string& base_path, const ConditionFileLayout& layout,
                       std::vector<std::unique_ptr<Condition>>& list, const GEOLIB::GEOObjects& geo,
                       const std::string& geo_name)
{
    KeywordFile file(base_path + layout.extension, layout.reader);
    if (!file.IsOpen())
    {
        std::cout << layout.missing << std::endl;
        return false;
    }
    std::cout << layout.reading << std::flush;
    ReadBlocks(file, {layout.block_mark},
               [&]
               {
                   auto condition = std::make_unique<Condition>();
                   const KeywordFile::Position start = file.Tell();
                   const KeywordFile::Position end = condition->Read(file, geo, geo_name);
                   if (layout.empty_message && end.offset == start.offset)
                       std::cerr << layout.empty_message << std::endl;
                   else
                       list.push_back(std::move(condition));
                   return end;
               });
    return true;
}

// "$GEO_TYPE": the geometry type and the object name of its data line;
// false without a data line.
bool ReadConditionGeometry(BlockScan& scan, std::string& type, std::string& name);
// The object a lookup found; when it found none the run ends after the
// message on standard error and the error naming file, line and keyword
// ("POLYLINE \"LEFT\" is not in the geometry").
[[noreturn]] void ExitNotFound(const BlockScan& scan, const std::string& type,
                               const std::string& name, const std::string& message);
template <typename Object>
Object* RequireFound(Object* object, const BlockScan& scan, const std::string& type,
                     const std::string& name, const std::string& message)
{
    if (!object) ExitNotFound(scan, type, name, message);
    return object;
}
// A surface of that name in the global geometry store; none ends the run.
void RequireSurface(const BlockScan& scan, const std::string& name);

// The named point or polyline of the geometry stored under geo_name; null
// when there is none (a missing point vector is reported by the container).
GEOLIB::Point* FindNamedPoint(const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                              const std::string& name);
GEOLIB::Polyline* FindNamedPolyline(const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                                    const std::string& name);

// The transport process of the component of that name: false when the name
// is not exactly one component's. Component k is transported by the k-th
// MASS_TRANSPORT process of the process list (null when there are fewer).
bool FindComponentProcess(const std::string& name, CNQProcess*& process);

// Makes the component of that name the condition's: its transport process
// and CONCENTRATION1. A name that is not exactly one component's ends the
// run after "Error: In reading <file_kind> file, the input component names
// are not found in MCP file!!!" (file_kind "BC" or "IC").
void SetConditionComponent(ProcessInfo& condition, const std::string& name, const char* file_kind);

// The primary variable of a condition whose process type is not
// MASS_TRANSPORT. A word that is no primary variable ends the run; when it is
// a component name, or no process type has been given yet, a line first says
// that $PCS_TYPE MASS_TRANSPORT must come before a component name.
PrimaryVariableId ConditionPrimaryVariable(const BlockScan& scan, const std::string& word,
                                           ProcessTypeId type);
