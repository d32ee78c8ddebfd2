/*
 * Holds the global lists of processes and equation systems, sums up what the process blocks asked
 * for, and finds processes and their value columns. The reader runs SummariseProcessList after
 * every block, and the next CNQProcess constructed takes its component index from the count left
 * there, so the two must alternate. Process lookups scan process_list from the front, so list
 * order decides between several candidates. A column lookup gives the old level of a primary
 * variable, and the caller adds 1 for the new level. A cell access outside a value table ends the
 * run with a message naming the operation, row and column.
 */
#include "processes/process.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "conditions/boundary_condition_group.h"
#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "coupling/outside_simulators.h"
#include "fem/element_gp_velocity.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_list.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"

// The list owns the processes through pointers, so a plain CNQProcess* from a lookup stays valid
// while the list grows and ends only when its entry is destroyed.
std::vector<std::unique_ptr<CNQProcess>> process_list;

bool heat_transport_present = false;
bool flow_or_transport_present = false;
bool deformation_present = false;
bool mass_transport_present = false;
int mass_transport_process_count = 0;
bool dynamic_deformation_present = false;
bool strong_discontinuity = false;
int deformation_coupling_mode = 0;
bool richards_two_continua = false;
int deformation_dimension = 0;
// Processes that share a system hold plain pointers to the same entry, so an entry must not be
// removed while one of them still uses it.
std::vector<std::unique_ptr<LinearSolverRecord>> equation_systems;

// With no transport line summarised yet the index is -1; after two of them the next process starts
// with 1.
CNQProcess::CNQProcess() : component_index(mass_transport_process_count - 1) {}

bool DeactivatedSubdomainsPresent()
{
    return std::any_of(process_list.begin(), process_list.end(),
                       [](const auto& process) { return process->deactivated_subdomain_count > 0; });
}

// Safe to repeat after each block: the flags are only ever raised, and the transport count is
// rebuilt from zero over the whole list. A flag therefore stays set even if its process later
// leaves the list.
void SummariseProcessList()
{
    // Counted in a local and assigned at the end; incrementing the global directly would count the
    // earlier blocks again on every call.
    int transport_lines = 0;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        // Goes through the type lines and not just the resulting type, so a block with several of
        // them raises the flag of each.
        for (ProcessTypeId type : process->type_lines)
        {
            if (ProcessTypeIsFlow(type) || type == PS_GLOBAL || type == MASS_TRANSPORT)
                flow_or_transport_present = true;
            if (ProcessTypeIsDeformation(type))
                deformation_present = true;
            if (type == MASS_TRANSPORT)
            {
                ++transport_lines;
                mass_transport_present = true;
            }
            if (type == HEAT_TRANSPORT)
                heat_transport_present = true;
        }
        // Deformation and flow in one process, joined from two type words
        // or named DEFORMATION_FLOW.
        if (process->flow_deformation_joined || process->GetPcsType() == DEFORMATION_FLOW)
            dynamic_deformation_present = true;
        // Tests the type the process ended up with, not its single lines, because the numerics
        // type belongs to the process as a whole.
        if (ProcessTypeIsDeformation(process->GetPcsType()) &&
            process->num_type_name == "STRONG_DISCONTINUITY")
            strong_discontinuity = true;
    }
    mass_transport_process_count = transport_lines;
}

// The element object goes first: it may still refer to the process's tables.
// Everything else the process owns is released with its members; the
// equation system, numerics, time control and mesh belong to their lists.
CNQProcess::~CNQProcess()
{
    fem.reset();
    element_matrices.clear();
}

void CNQProcess::CalculateElementMatrices()
{
    switch (type_code)
    {
        case TYPE_CODE_FLOW:
        case TYPE_CODE_MASS_TRANSPORT:
        case TYPE_CODE_HEAT_TRANSPORT:
        case TYPE_CODE_AIR_FLOW:
        case 11:  // 11 and 13: codes that no process type is given
        case TYPE_CODE_TWO_PHASE_FLOW:
        case 13:
        case TYPE_CODE_OVERLAND_FLOW:
            return;
        default:
            MsgLine("CalculateElementMatrices: no CalculateElementMatrices specified");
            ExitFatal();
    }
}

bool CNQProcess::IsDynamic() const
{
    // Only the first type word counts, and a match anywhere inside it is enough. The emptiness
    // test must come first, since front() on an empty vector is undefined.
    return !type_names.empty() && type_names.front().find("DYNAMIC") != std::string::npos;
}

namespace
{
[[noreturn]] void FailTableCell(long row, int column, const char* operation, const char* row_kind,
                                const char* table_name, ProcessTypeId type)
{
    ExitWithError(std::string("Error in CNQProcess::") + operation + ": " + row_kind + " " +
                  std::to_string(row) + ", column " + std::to_string(column) +
                  " lies outside the " + table_name + " of the " + ProcessTypeName(type) +
                  " process");
}
}  // namespace

void CNQProcess::FailNodeValueCell(long node, int column, const char* caller) const
{
    FailTableCell(node, column, caller, "node", "node values", GetPcsType());
}

void CNQProcess::FailElementValueCell(long element, int column, const char* caller) const
{
    FailTableCell(element, column, caller, "element", "element values", GetPcsType());
}

// Rows 0 .. rows - 1 of column `to` of the table take the values of column
// `from`, as the loop of fetches and stores would: a column outside the
// table ends the run at the first row, rows beyond the table's end after
// the rows before them were copied (fail(row, column, operation) ends it).
template <class Fail>
void CopyTableColumn(ValueTable& table, int from, int to, long rows, const char* fetch,
                     const char* store, Fail fail)
{
    // With no rows nothing is checked either, so a column outside the table passes unnoticed, just
    // as a loop with no turns would let it.
    if (rows <= 0) return;
    // The source is tested before the target, so when both columns are bad the message names the
    // fetch, which the loop would have reached first.
    if (!table.Holds(0, from)) fail(0, from, fetch);
    if (!table.Holds(0, to)) fail(0, to, store);
    // For 10 rows asked of a table with 8, rows 0 to 7 are copied and the run then ends naming row
    // 8.
    const long inside = std::min(rows, static_cast<long>(table.Rows()));
    table.CopyColumn(static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                     static_cast<std::size_t>(inside));
    if (inside < rows) fail(inside, from, fetch);
}

void CNQProcess::CopyNodeValueColumn(int from, int to, long rows)
{
    CopyTableColumn(node_values, from, to, rows, "FetchNodeValue", "StoreNodeValue",
                    [this](long row, int column, const char* operation)
                    { FailNodeValueCell(row, column, operation); });
}

void CNQProcess::CopyElementValueColumn(int from, int to)
{
    // A process without a mesh counts as zero rows, so the call does nothing.
    CopyTableColumn(element_values, from, to, static_cast<long>(mesh ? mesh->element_list.size() : 0),
                    "FetchElementValue", "StoreElementValue",
                    [this](long row, int column, const char* operation)
                    { FailElementValueCell(row, column, operation); });
}

int CNQProcess::GetNodeValueIndex(const std::string& name) const
{
    // The first match wins. For a name that owns two adjacent columns this is the left one, the
    // old level.
    for (std::size_t i = 0; i < node_value_names.size(); ++i)
        if (node_value_names[i] == name)
            return static_cast<int>(i);
    if (!FindProcessByType(FLUID_MOMENTUM))
        std::cout << "Error in CNQProcess::GetNodeValueIndex - " << TypeName() << ", " << name
                  << ", NIDX = " << -2 << std::endl;
    // Adding a level of 1 to this answer gives -1, still negative, so test the result before
    // adding an offset.
    return -2;
}

std::optional<ElementGPVelocity> CNQProcess::FindVelocityRecord(long e) const
{
    // A local column process reads its own records even when the shared store has an entry for the
    // same element number, since its elements are numbered in its own mesh.
    const GPVelocityStore& records = local_column ? own_velocity_records : gp_velocity_store;
    // Also covers a store that has not been filled yet: it has size 0, so every element gets the
    // empty answer.
    if (e < 0 || e >= static_cast<long>(records.size()))
        return std::nullopt;
    return records[static_cast<std::size_t>(e)];
}

int CNQProcess::NodeValueColumn(const std::string& name, const char* caller) const
{
    const int column = GetNodeValueIndex(name);
    // The offset for the new level is added by the caller, after this test has ruled out the
    // missing column.
    if (column < 0)
        ExitWithError(std::string("Error in ") + caller + ": " + TypeName() +
                      " has no node value " + name);
    return column;
}

int CNQProcess::FindElementValueIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < element_value_names.size(); ++i)
        if (element_value_names[i] == name)
            return static_cast<int>(i);
    // Silent and -1, unlike the -2 with a message of the node lookup; callers should test for a
    // negative value.
    return -1;
}

// ---------------------------------------------------------------------------
// Lookups over the process list

namespace
{
bool Lists(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool HasFirstVariable(const CNQProcess& process, const std::string& name)
{
    return !process.primary_names.empty() && process.primary_names.front() == name;
}
}  // namespace

CNQProcess* FindProcessByType(ProcessTypeId type)
{
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (process->GetPcsType() == type)
            return process.get();
    return nullptr;
}

CNQProcess* FindProcessByTypeName(const std::string& type_name)
{
    return FindProcessByType(convertProcessType(type_name));
}

CNQProcess* FindProcessByTypeNameAndVariable(const std::string& type_name,
                                             const std::string& variable_name)
{
    const ProcessTypeId type = convertProcessType(type_name);
    CNQProcess* found = nullptr;
    int matches = 0;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (process->GetPcsType() == type && Lists(process->primary_names, variable_name))
        {
            found = process.get();
            ++matches;
        }
    // Two matches answer null just as none does, so null here does not prove that the variable is
    // missing.
    return matches == 1 ? found : nullptr;
}

CNQProcess* FindProcessByTypeAndFirstVariable(ProcessTypeId type, const std::string& variable_name)
{
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (process->GetPcsType() == type && HasFirstVariable(*process, variable_name))
            return process.get();
    return nullptr;
}

CNQProcess* FindProcessOwningVariable(ProcessTypeId type, const std::string& variable_name)
{
    if (CNQProcess* first = FindProcessByTypeAndFirstVariable(type, variable_name))
        return first;
    // A second pass is needed because a later process with the name in first place must win over
    // an earlier one that lists it further down.
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (process->GetPcsType() == type && Lists(process->primary_names, variable_name))
            return process.get();
    // Because of this last resort, a non-null answer does not prove that the process has the
    // variable.
    return FindProcessByType(type);
}

CNQProcess* FindProcessByTypeNameAndFirstVariable(const std::string& type_name,
                                                  const std::string& variable_name)
{
    return FindProcessByTypeAndFirstVariable(convertProcessType(type_name), variable_name);
}

CNQProcess* FindProcessByVariableName(const std::string& variable_name)
{
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        // Both tables are tested process by process, so a secondary value of an earlier process
        // wins over a primary variable of a later one.
        if (Lists(process->primary_names, variable_name) ||
            Lists(process->secondary_names, variable_name))
            return process.get();
    }
    return nullptr;
}

CNQProcess* FindFirstFlowProcess()
{
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (ProcessTypeIsFlow(process->GetPcsType()))
            return process.get();
    return nullptr;
}

void CopyFlowTypeCodeToAllProcesses()
{
    // The flow process must already have its type code, since the value is copied once and does
    // not follow later changes.
    const CNQProcess* flow = FindFirstFlowProcess();
    if (!flow)
        return;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        process->flow_type_code = flow->type_code;
}

bool CheckProcessMediumData()
{
    if (process_list.empty())
        return false;
    for (std::size_t i = 0; i < process_list.size(); ++i)
        MSHCheckMediumCount(medium_properties.size());
    // True says only that processes exist; the outcome of the medium checks does not enter the
    // answer.
    return true;
}

int FluidPropertiesCount()
{
    return static_cast<int>(fluid_properties.size());
}

int ComponentPropertiesCount()
{
    return static_cast<int>(component_properties.size());
}

std::string ComponentPropertyName(int index)
{
    // An index without a component ends the run here, before the name is read through a null
    // pointer.
    const CompProperties* c = ComponentOfIndex(index);
    if (!c)
        ExitWithError("Error in ComponentPropertyName: there is no transport component " +
                      std::to_string(index) + " (the component file gives " +
                      std::to_string(component_properties.size()) + ")");
    return c->name;
}

int GetNQProcessProcessingAndActivation(const std::string&)
{
    std::cout << "GetNQProcessProcessingAndActivation - to be removed" << std::endl;
    return 0;
}

int GetNQProcessDensityFlow()
{
    // Keeps the message to one per run, however often the switch is asked.
    static bool said = false;
    if (!said)
    {
        std::cout << "GetNQProcessDensityFlow - to be removed" << std::endl;
        said = true;
    }
    return 0;
}
