#include "processes/process_file.h"

#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "processes/deformation_process.h"
#include "processes/process.h"

namespace
{
// The data line of a keyword; a missing one keeps the default, silently.
template <typename... T>
void ReadValues(BlockScan& scan, T&... targets)
{
    std::string data;
    if (scan.DataLine(data))
        scan.Values(data).ReadAll(targets...);
}

// A keyword without values that switches a setting on.
template <bool CNQProcess::*Member>
void SwitchOn(CNQProcess& p, BlockScan&)
{
    p.*Member = true;
}

void ReadElementMatrixOutput(CNQProcess& p, BlockScan& scan)
{
    int flag = p.write_element_matrices ? 1 : 0;
    ReadValues(scan, flag);
    if (flag == 0 || flag == 1)
        p.write_element_matrices = flag == 1;
    else
        scan.Warn(std::to_string(flag) + " is neither 0 nor 1; the default is kept");
}

void ReadReload(CNQProcess& p, BlockScan& scan)
{
    std::string data;
    if (!scan.DataLine(data))
        return;
    LineValues values = scan.Values(data);
    if (!values.Read(p.reload_mode))
        return;
    if (p.reload_mode != 1 && p.reload_mode != 3)
        return;
    long interval = p.reload_interval;
    values.Read(interval);
    // The values are written every interval steps; there is no step count
    // below 1 to write by.
    if (interval < 1)
        scan.Fail("the interval " + std::to_string(interval) +
                  " is below 1; the restart values are written every interval steps");
    p.reload_interval = interval;
}

void ReadDeactivatedSubdomain(CNQProcess& p, BlockScan& scan)
{
    std::string data;
    if (!scan.DataLine(data))
        scan.Fail("the count of material groups is missing");
    LineValues values = scan.Values(data);
    long count = -1;
    if (!values.Read(count) || count < 0)
        scan.Fail("the count of material groups must be a number of 0 or more");
    std::vector<int> groups;
    // The material groups follow the count, on as many lines as they take.
    while (static_cast<long>(groups.size()) < count)
    {
        int group = 0;
        if (values.Read(group))
        {
            if (group < 0)
                scan.Fail("material group " + std::to_string(group) + " is negative");
            groups.push_back(group);
            continue;
        }
        if (!scan.DataLine(data))
            scan.Fail(std::to_string(count) + " material groups announced, " +
                      std::to_string(groups.size()) + " given");
        values = scan.Values(data);
    }
    p.deactivated_subdomain_count = static_cast<int>(count);
    p.deactivated_subdomains = std::move(groups);
}

// Words up to the first "CONTINUUM v" (two continua v and 1 - v), a '$' word
// (consumed) or the end of the file; the line of any other word is passed
// over. A word holding '#' ends the block at the keyword's line.
void ReadMediumType(CNQProcess& p, BlockScan& scan)
{
    KeywordFile& file = scan.file;
    std::string word;
    while (file.NextWord(word))
    {
        if (Holds(word, "#"))
        {
            scan.EndBlock(scan.line_start);
            return;
        }
        if (Holds(word, "$"))
            return;
        if (Holds(word, "CONTINUUM"))
        {
            const KeywordFile::Position before = file.Tell();
            std::string value;
            double fraction = 0.0;
            if (!file.NextWord(value) || Holds(value, "$") || Holds(value, "#"))
            {
                file.Seek(before);
                scan.Warn("CONTINUUM without its volume fraction; one continuum is kept");
            }
            else if (!ParseDouble(value, fraction))
                scan.Fail(NumberProblem(value, "a volume fraction"));
            else
            {
                p.medium_continua.push_back(fraction);
                p.medium_continua.push_back(1.0 - fraction);
            }
            return;
        }
        std::string rest;
        file.GetLine(rest);
    }
}

void ReadUseVelocitiesForTransport(CNQProcess& p, BlockScan&)
{
    if (p.GetPcsType() == FLUID_MOMENTUM)
        p.use_velocities_for_transport = true;
}

void ReadPhaseTransition(CNQProcess& p, BlockScan& scan)
{
    std::string model;
    ReadValues(scan, model);
    if (model == "CO2_H2O_NaCl")
        p.phase_transition = 1;
}

// The type lines of $PCS_TYPE, up to a line holding '$' (itself a keyword
// line, tested against the keywords after $PCS_TYPE) or the end of the block.
void ReadPcsType(CNQProcess& process, BlockScan& scan)
{
    for (;;)
    {
        const KeywordFile::Position before = scan.file.Tell();
        const std::string line = ReadCommentedLine(scan.file);
        if (line.empty())
        {
            // End of the file: the list, and the block, end here.
            if (process.type_names.empty())
                scan.Fail("the file ends before a process type is given");
            return;
        }
        if (Holds(line, "#") || Holds(line, "//"))
        {
            scan.EndBlock(before);
            return;
        }
        if (HasSubkeywordMark(line))
        {
            scan.TestAgain(line, 1, before);
            return;
        }
        std::string word;
        LineValues(line).Read(word);
        if (!IsProcessTypeName(word))
            std::cout << InputMessage("Error", "PCSRead", scan.file.Path(), scan.file.LineNumber(),
                                      "$PCS_TYPE", "\"" + word + "\" is no process type")
                      << std::endl;
        const ProcessTypeId type = convertProcessType(word);  // ends the run on an unknown word
        process.SetPcsType(type);
        process.type_names.push_back(word);
        process.type_lines.push_back(type);
        if (type == MASS_TRANSPORT)
            process.SetPrimaryVar(CONCENTRATION1);
    }
}

// Tested in this order; the first match wins. A block ends at a line holding
// '#' or "//" (a single '/', as in a path, does not end it).
const KeywordTable<CNQProcess> kProcessTable{
    {
        {"$PCS_TYPE", ReadPcsType},
        {"$NUM_TYPE", ReadMember<CNQProcess, &CNQProcess::num_type_name>},
        {"$CPL_TYPE", ReadMember<CNQProcess, &CNQProcess::cpl_type_name>},
        {"$TIM_TYPE", ReadMember<CNQProcess, &CNQProcess::tim_type_name>},
        {"$APP_TYPE", ReadMember<CNQProcess, &CNQProcess::app_type>},
        {"$PRIMARY_VARIABLE", ReadMember<CNQProcess, &CNQProcess::primary_variable_keyword>},
        {"$ELEMENT_MATRIX_OUTPUT", ReadElementMatrixOutput},
        {"$BOUNDARY_CONDITION_OUTPUT", SwitchOn<&CNQProcess::write_bc_st_nodes>},
        {"$ST_RHS", ReadMember<CNQProcess, &CNQProcess::st_rhs_mode>},
        {"$MEMORY_TYPE", ReadMember<CNQProcess, &CNQProcess::memory_type>},
        {"$RELOAD", ReadReload},
        {"$DEACTIVATED_SUBDOMAIN", ReadDeactivatedSubdomain},
        {"$MSH_TYPE", ReadMember<CNQProcess, &CNQProcess::msh_type_name>},
        {"$MEDIUM_TYPE", ReadMediumType},
        {"$SATURATION_SWITCH", SwitchOn<&CNQProcess::saturation_switch>},
        {"$USE_VELOCITIES_FOR_TRANSPORT", ReadUseVelocitiesForTransport},
        {"$SIMULATOR", ReadMember<CNQProcess, &CNQProcess::simulator>, Match::WholeLine},
        {"$SIMULATOR_PATH", ReadMember<CNQProcess, &CNQProcess::simulator_path>, Match::LineStart},
        {"$SIMULATOR_MODEL_PATH", ReadMember<CNQProcess, &CNQProcess::simulator_model_path>,
         Match::LineStart},
        {"$USE_PRECALCULATED_FILES", SwitchOn<&CNQProcess::use_precalculated_files>,
         Match::LineStart},
        {"$SIMULATOR_WELL_PATH", ReadMember<CNQProcess, &CNQProcess::simulator_well_path>,
         Match::LineStart},
        {"$PHASE_TRANSITION", ReadPhaseTransition, Match::LineStart},
    },
    BlockEnd::MarkOrSlashes,
};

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
        process.flow_deformation_joined = true;
        if (Holds(joined, "DYNAMIC"))
            process.type_names[0] = "DYNAMIC";
    }
}
}  // namespace

KeywordFile::Position CNQProcess::ReadBlock(KeywordFile& file)
{
    saturation_switch = false;
    return ScanBlock(*this, file, kProcessTable);
}

std::unique_ptr<process::CNQProcessDeformation> CNQProcess::CopyToDeformationProcess() const
{
    auto deformation = std::make_unique<process::CNQProcessDeformation>();
    // Its component counts the transport lines of this block too.
    deformation->component_index +=
        static_cast<int>(std::count(type_lines.begin(), type_lines.end(), MASS_TRANSPORT));
    deformation->SetPcsType(GetPcsType());
    if (!type_names.empty())
        deformation->type_names.push_back(type_names.front());
    deformation->type_lines = type_lines;
    deformation->flow_deformation_joined = flow_deformation_joined;
    deformation->write_element_matrices = write_element_matrices;
    deformation->st_rhs_mode = st_rhs_mode;
    deformation->num_type_name = num_type_name;
    deformation->memory_type = memory_type;
    deformation->deactivated_subdomain_count = deactivated_subdomain_count;
    deformation->deactivated_subdomains = deactivated_subdomains;
    deformation->reload_mode = reload_mode;
    deformation->write_bc_st_nodes = write_bc_st_nodes;
    deformation->model_base_path = model_base_path;
    return deformation;
}

bool PCSRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".pcs", "PCSRead");
    if (!file.IsOpen())
    {
        std::cout << "Warning: no PCS data *.pcs file is missing" << std::endl;
        return false;
    }
    std::cout << "PCSRead ... " << std::flush;
    ReadBlocks(file, {"#PROCESS", "/", "#STOP", true},
               [&]
               {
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
                   SummariseProcessList();
                   return next;
               });
    std::cout << "done, read " << process_list.size() << " processes" << std::endl;
    return true;
}

int ProcessFileCouplingMode()
{
    int mode = 0;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (ProcessTypeIsDeformation(process->GetPcsType()))
            mode = 1;
        else if (process->cpl_type_name == "MONOLITHIC")
            mode = 11;
    return mode;
}
