#include "processes/process_file.h"

#include <iostream>
#include <iterator>

#include "control/base/messages.h"
#include "processes/deformation_process.h"
#include "processes/process.h"

namespace
{
bool Holds(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// A raw line that ends a block: it holds '#' or a "//" comment. A single '/'
// (a path in a value) does not.
bool EndsBlock(const std::string& line)
{
    return Holds(line, "#") || Holds(line, "//");
}

// Reading state of one #PROCESS block.
struct BlockReader
{
    KeywordFile& file;
    CNQProcess& process;
    // Set by a keyword whose value list runs into the next block; the file
    // loop then goes on at end_position.
    bool block_end = false;
    KeywordFile::Position end_position;
    // Start of the keyword line being handled.
    KeywordFile::Position line_start;

    void Warn(const std::string& text) const { file.Warn(text); }
    [[noreturn]] void Fail(const std::string& text) const
    {
        ExitWithError("Error in PCSRead: " + file.Path() + ":" + std::to_string(file.LineNumber()) +
                      ": " + text);
    }
};

// The data line of a keyword; a missing one keeps the default, silently.
template <typename... T>
void ReadValues(BlockReader& r, const char* keyword, T&... targets)
{
    std::string data;
    if (NextDataLine(r.file, data))
        LineValues(data, &r.file, keyword).ReadAll(targets...);
}

void ReadWord(BlockReader& r, const char* keyword, std::string& target)
{
    ReadValues(r, keyword, target);
}

void ReadNumType(BlockReader& r) { ReadWord(r, "$NUM_TYPE", r.process.num_type_name); }

void ReadCplType(BlockReader& r)
{
    ReadWord(r, "$CPL_TYPE", r.process.cpl_type_name);
    if (r.process.cpl_type_name == "MONOLITHIC")
        deformation_coupling_mode = 11;
}

void ReadTimType(BlockReader& r) { ReadWord(r, "$TIM_TYPE", r.process.tim_type_name); }
void ReadAppType(BlockReader& r) { ReadValues(r, "$APP_TYPE", r.process.app_type); }

void ReadPrimaryVariable(BlockReader& r)
{
    ReadWord(r, "$PRIMARY_VARIABLE", r.process.primary_variable_keyword);
}

void ReadElementMatrixOutput(BlockReader& r)
{
    int flag = r.process.write_element_matrices ? 1 : 0;
    ReadValues(r, "$ELEMENT_MATRIX_OUTPUT", flag);
    if (flag == 0 || flag == 1)
        r.process.write_element_matrices = flag == 1;
    else
        r.Warn("$ELEMENT_MATRIX_OUTPUT: " + std::to_string(flag) + " is neither 0 nor 1; " +
               "the default is kept");
}

void ReadBoundaryConditionOutput(BlockReader& r) { r.process.write_bc_st_nodes = true; }
void ReadStRhs(BlockReader& r) { ReadValues(r, "$ST_RHS", r.process.st_rhs_mode); }
void ReadMemoryType(BlockReader& r) { ReadValues(r, "$MEMORY_TYPE", r.process.memory_type); }

void ReadReload(BlockReader& r)
{
    std::string data;
    if (!NextDataLine(r.file, data))
        return;
    LineValues values(data, &r.file, "$RELOAD");
    if (!values.Read(r.process.reload_mode))
        return;
    if (r.process.reload_mode != 1 && r.process.reload_mode != 3)
        return;
    long interval = r.process.reload_interval;
    values.Read(interval);
    // The values are written every interval steps; there is no step count
    // below 1 to write by.
    if (interval < 1)
        r.Fail("$RELOAD: the interval " + std::to_string(interval) +
               " is below 1; the restart values are written every interval steps");
    r.process.reload_interval = interval;
}

void ReadDeactivatedSubdomain(BlockReader& r)
{
    std::string data;
    if (!NextDataLine(r.file, data))
        r.Fail("$DEACTIVATED_SUBDOMAIN: the count of material groups is missing");
    LineValues values(data, &r.file, "$DEACTIVATED_SUBDOMAIN");
    long count = -1;
    if (!values.Read(count) || count < 0)
        r.Fail("$DEACTIVATED_SUBDOMAIN: the count of material groups must be a number of 0 or more");
    std::vector<int> groups;
    // The material groups follow the count, on as many lines as they take.
    while (static_cast<long>(groups.size()) < count)
    {
        int group = 0;
        if (values.Read(group))
        {
            groups.push_back(group);
            continue;
        }
        if (values.Failed() || !NextDataLine(r.file, data))
            r.Fail("$DEACTIVATED_SUBDOMAIN: " + std::to_string(count) +
                   " material groups announced, " + std::to_string(groups.size()) + " given");
        values = LineValues(data, &r.file, "$DEACTIVATED_SUBDOMAIN");
    }
    r.process.deactivated_subdomain_count = static_cast<int>(count);
    r.process.deactivated_subdomains = std::move(groups);
}

void ReadMshType(BlockReader& r) { ReadWord(r, "$MSH_TYPE", r.process.msh_type_name); }

// Words up to the first "CONTINUUM v" (two continua v and 1 - v), a '$' word
// (consumed) or the end of the file; the line of any other word is passed
// over. A word holding '#' ends the block.
void ReadMediumType(BlockReader& r)
{
    std::string word;
    while (r.file.NextWord(word))
    {
        if (Holds(word, "#"))
        {
            r.block_end = true;
            r.end_position = r.line_start;
            return;
        }
        if (Holds(word, "$"))
            return;
        if (Holds(word, "CONTINUUM"))
        {
            const KeywordFile::Position before = r.file.Tell();
            std::string value;
            double fraction = 0.0;
            if (!r.file.NextWord(value) || Holds(value, "$") || Holds(value, "#"))
            {
                r.file.Seek(before);
                r.Warn("$MEDIUM_TYPE: CONTINUUM without its volume fraction; one continuum is kept");
            }
            else if (!ParseDouble(value, fraction))
                r.Warn("$MEDIUM_TYPE: \"" + value +
                       "\" is no volume fraction; one continuum is kept");
            else
            {
                r.process.medium_continua.push_back(fraction);
                r.process.medium_continua.push_back(1.0 - fraction);
            }
            return;
        }
        std::string rest;
        r.file.GetLine(rest);
    }
}

void ReadSaturationSwitch(BlockReader& r) { r.process.saturation_switch = true; }

void ReadUseVelocitiesForTransport(BlockReader& r)
{
    if (r.process.GetPcsType() == FLUID_MOMENTUM)
        r.process.use_velocities_for_transport = true;
}

void ReadSimulator(BlockReader& r) { ReadWord(r, "$SIMULATOR", r.process.simulator); }
void ReadSimulatorPath(BlockReader& r) { ReadWord(r, "$SIMULATOR_PATH", r.process.simulator_path); }

void ReadSimulatorModelPath(BlockReader& r)
{
    ReadWord(r, "$SIMULATOR_MODEL_PATH", r.process.simulator_model_path);
}

void ReadUsePrecalculatedFiles(BlockReader& r) { r.process.use_precalculated_files = true; }

void ReadSimulatorWellPath(BlockReader& r)
{
    ReadWord(r, "$SIMULATOR_WELL_PATH", r.process.simulator_well_path);
}

void ReadPhaseTransition(BlockReader& r)
{
    std::string model;
    ReadWord(r, "$PHASE_TRANSITION", model);
    if (model == "CO2_H2O_NaCl")
        r.process.phase_transition = 1;
}

void ReadPcsType(BlockReader& r);

enum class Match
{
    Anywhere,   // the keyword anywhere in the line
    WholeLine,  // the line is the keyword
    LineStart   // the line begins with the keyword
};

struct Keyword
{
    const char* name;
    Match match;
    void (*read)(BlockReader&);
};

// Tested in this order; the first match wins.
const Keyword keywords[] = {
    {"$PCS_TYPE", Match::Anywhere, ReadPcsType},
    {"$NUM_TYPE", Match::Anywhere, ReadNumType},
    {"$CPL_TYPE", Match::Anywhere, ReadCplType},
    {"$TIM_TYPE", Match::Anywhere, ReadTimType},
    {"$APP_TYPE", Match::Anywhere, ReadAppType},
    {"$PRIMARY_VARIABLE", Match::Anywhere, ReadPrimaryVariable},
    {"$ELEMENT_MATRIX_OUTPUT", Match::Anywhere, ReadElementMatrixOutput},
    {"$BOUNDARY_CONDITION_OUTPUT", Match::Anywhere, ReadBoundaryConditionOutput},
    {"$ST_RHS", Match::Anywhere, ReadStRhs},
    {"$MEMORY_TYPE", Match::Anywhere, ReadMemoryType},
    {"$RELOAD", Match::Anywhere, ReadReload},
    {"$DEACTIVATED_SUBDOMAIN", Match::Anywhere, ReadDeactivatedSubdomain},
    {"$MSH_TYPE", Match::Anywhere, ReadMshType},
    {"$MEDIUM_TYPE", Match::Anywhere, ReadMediumType},
    {"$SATURATION_SWITCH", Match::Anywhere, ReadSaturationSwitch},
    {"$USE_VELOCITIES_FOR_TRANSPORT", Match::Anywhere, ReadUseVelocitiesForTransport},
    {"$SIMULATOR", Match::WholeLine, ReadSimulator},
    {"$SIMULATOR_PATH", Match::LineStart, ReadSimulatorPath},
    {"$SIMULATOR_MODEL_PATH", Match::LineStart, ReadSimulatorModelPath},
    {"$USE_PRECALCULATED_FILES", Match::LineStart, ReadUsePrecalculatedFiles},
    {"$SIMULATOR_WELL_PATH", Match::LineStart, ReadSimulatorWellPath},
    {"$PHASE_TRANSITION", Match::LineStart, ReadPhaseTransition},
};

bool Matches(const Keyword& keyword, const std::string& line)
{
    switch (keyword.match)
    {
    case Match::Anywhere:
        return Holds(line, keyword.name);
    case Match::WholeLine:
        return line == keyword.name;
    case Match::LineStart:
        return line.rfind(keyword.name, 0) == 0;
    }
    return false;
}

// Runs the first keyword from table entry `first` on that matches the
// stripped line; a line that matches none is ignored.
void HandleKeywordLine(BlockReader& r, const std::string& line, std::size_t first)
{
    for (std::size_t k = first; k < std::size(keywords); ++k)
        if (Matches(keywords[k], line))
        {
            keywords[k].read(r);
            return;
        }
}

// The type lines of $PCS_TYPE, up to a line holding '$' (itself a keyword
// line) or the end of the block.
void ReadPcsType(BlockReader& r)
{
    CNQProcess& process = r.process;
    for (;;)
    {
        const KeywordFile::Position before = r.file.Tell();
        const std::string line = ReadCommentedLine(r.file);
        if (line.empty())
        {
            // End of the file: the list, and the block, end here.
            if (process.type_names.empty())
                r.Fail("$PCS_TYPE: the file ends before a process type is given");
            return;
        }
        if (EndsBlock(line))
        {
            r.block_end = true;
            r.end_position = before;
            return;
        }
        if (HasSubkeywordMark(line))
        {
            r.line_start = before;
            HandleKeywordLine(r, line, 1);
            return;
        }
        std::string word;
        LineValues(line).Read(word);
        if (!IsProcessTypeName(word))
            std::cout << "Error in PCSRead: " << r.file.Path() << ":" << r.file.LineNumber()
                      << ": $PCS_TYPE: \"" << word << "\" is no process type" << std::endl;
        const ProcessTypeId type = convertProcessType(word);  // ends the run on an unknown word
        process.SetPcsType(type);
        process.type_names.push_back(word);
        if (ProcessTypeIsFlow(type) || type == PS_GLOBAL)
            flow_or_transport_present = true;
        if (ProcessTypeIsDeformation(type))
            deformation_present = true;
        // Deformation and flow in one process, also named by the one word.
        if (type == DEFORMATION_FLOW)
            dynamic_deformation_present = true;
        if (type == MASS_TRANSPORT)
        {
            ++mass_transport_process_count;
            flow_or_transport_present = true;
            mass_transport_present = true;
            process.SetPrimaryVar(CONCENTRATION1);
        }
        if (type == HEAT_TRANSPORT)
            heat_transport_present = true;
    }
}

// Two type words name one coupled kind: the words are joined, the last word
// of the list is dropped, and flow with deformation becomes DEFORMATION_FLOW.
void JoinTypeWords(CNQProcess& process)
{
    if (process.type_names.size() < 2)
        return;
    const std::string joined = process.type_names[0] + process.type_names[1];
    process.type_names.pop_back();
    if (Holds(joined, "FLOW") && Holds(joined, "DEFORMATION"))
    {
        process.SetPcsType(DEFORMATION_FLOW);
        dynamic_deformation_present = true;
        if (Holds(joined, "DYNAMIC"))
            process.type_names[0] = "DYNAMIC";
    }
}
}  // namespace

KeywordFile::Position CNQProcess::ReadBlock(KeywordFile& file)
{
    saturation_switch = false;
    BlockReader r{file, *this, false, {}, {}};
    std::string raw;
    for (;;)
    {
        r.line_start = file.Tell();
        if (!file.GetLine(raw))
            return file.Tell();
        if (EndsBlock(raw))
            return r.line_start;
        HandleKeywordLine(r, StripComment(raw), 0);
        if (r.block_end)
            return r.end_position;
    }
}

std::unique_ptr<process::CNQProcessDeformation> CNQProcess::CopyToDeformationProcess() const
{
    if (num_type_name == "STRONG_DISCONTINUITY")
        strong_discontinuity = true;
    auto deformation = std::make_unique<process::CNQProcessDeformation>();
    deformation->SetPcsType(GetPcsType());
    if (!type_names.empty())
        deformation->type_names.push_back(type_names.front());
    deformation->write_element_matrices = write_element_matrices;
    deformation->st_rhs_mode = st_rhs_mode;
    deformation->num_type_name = num_type_name;
    deformation->memory_type = memory_type;
    deformation->deactivated_subdomain_count = deactivated_subdomain_count;
    deformation->deactivated_subdomains = deactivated_subdomains;
    deformation->reload_mode = reload_mode;
    deformation->write_bc_st_nodes = write_bc_st_nodes;
    deformation->model_base_path = model_base_path;
    // Also after a MONOLITHIC $CPL_TYPE: the configuration sets the final mode.
    deformation_coupling_mode = 1;
    return deformation;
}

bool PCSRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".pcs");
    if (!file.IsOpen())
    {
        std::cout << "Warning: no PCS data *.pcs file is missing" << std::endl;
        return false;
    }
    std::cout << "PCSRead ... " << std::flush;
    std::string raw;
    while (file.GetLine(raw))
    {
        const std::string line = StripComment(raw);
        if (Holds(line, "#STOP"))
            break;
        if (!Holds(line, "#PROCESS") || Holds(line, "/"))
            continue;
        auto read = std::make_unique<CNQProcess>();
        read->model_base_path = base_path;
        const KeywordFile::Position next = read->ReadBlock(file);
        JoinTypeWords(*read);
        read->process_number = static_cast<int>(process_list.size());
        if (ProcessTypeIsDeformation(read->GetPcsType()))
        {
            process_list.push_back(read->CopyToDeformationProcess());
            process_list.back()->process_number = static_cast<int>(process_list.size());
        }
        else
            process_list.push_back(std::move(read));
        file.Seek(next);
    }
    std::cout << "done, read " << process_list.size() << " processes" << std::endl;
    return true;
}
