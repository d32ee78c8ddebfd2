#include "processes/process.h"

#include <iostream>

#include "control/messages.h"

std::vector<std::unique_ptr<CNQProcess>> process_list;
bool heat_transport_present = false;
bool mass_transport_present = false;
bool flow_or_transport_present = false;
bool deformation_present = false;
bool dynamic_deformation_present = false;
bool richards_two_continua = false;

void CNQProcess::RestoreAfterRejectedStep()
{
    ExitWithError(
        "Error in CNQProcess::RestoreAfterRejectedStep: this build of pmx cannot restore "
        "the values of a repeated " +
        ProcessTypeName(GetPcsType()) + " step yet");
}

int CNQProcess::GetNodeValueIndex(const std::string& name) const
{
    for (std::size_t k = 0; k < node_value_names.size(); ++k)
        if (node_value_names[k] == name) return static_cast<int>(k);
    if (!FindProcessByType(FLUID_MOMENTUM))
        std::cout << "Error in CNQProcess::GetNodeValueIndex - " << ProcessTypeName(GetPcsType())
                  << ", " << name << ", NIDX = " << -2 << std::endl;
    return -2;
}

namespace
{
// The position of a cell in a table stored row after row; a cell outside
// the table ends the run.
std::size_t TableCell(const std::vector<double>& table, std::size_t columns, long row, int column,
                      const char* operation, const char* row_kind, const char* table_name,
                      ProcessTypeId type)
{
    const std::size_t rows = columns > 0 ? table.size() / columns : 0;
    if (row < 0 || column < 0 || static_cast<std::size_t>(column) >= columns ||
        static_cast<std::size_t>(row) >= rows)
        ExitWithError(std::string("Error in CNQProcess::") + operation + ": " + row_kind + " " +
                      std::to_string(row) + ", column " + std::to_string(column) +
                      " lies outside the " + table_name + " of the " + ProcessTypeName(type) +
                      " process");
    return static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column);
}
}  // namespace

std::size_t CNQProcess::NodeCell(long node, int column) const
{
    return TableCell(node_values, node_value_count > 0 ? node_value_count : 0, node, column,
                     "FetchNodeValue", "node", "node values", GetPcsType());
}

double CNQProcess::FetchNodeValue(long node, int column) const
{
    return node_values[NodeCell(node, column)];
}

void CNQProcess::StoreNodeValue(long node, int column, double value)
{
    node_values[NodeCell(node, column)] = value;
}

int CNQProcess::FindElementValueIndex(const std::string& name) const
{
    for (std::size_t k = 0; k < element_value_names.size(); ++k)
        if (element_value_names[k] == name) return static_cast<int>(k);
    return -1;
}

std::size_t CNQProcess::ElementCell(long element, int column) const
{
    return TableCell(element_values, element_value_names.size(), element, column,
                     "FetchElementValue", "element", "element values", GetPcsType());
}

double CNQProcess::FetchElementValue(long element, int column) const
{
    return element_values[ElementCell(element, column)];
}

void CNQProcess::StoreElementValue(long element, int column, double value)
{
    element_values[ElementCell(element, column)] = value;
}

CNQProcess* FindProcessByTypeName(const std::string& type_name)
{
    return FindProcessByType(convertProcessType(type_name));
}

CNQProcess* FindProcessByType(ProcessTypeId type)
{
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (process->GetPcsType() == type) return process.get();
    return nullptr;
}

CNQProcess* FindProcessByVariableName(const std::string& name)
{
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        for (const std::string& primary : process->primary_names)
            if (primary == name) return process.get();
        for (const std::string& secondary : process->secondary_names)
            if (secondary == name) return process.get();
    }
    return nullptr;
}
