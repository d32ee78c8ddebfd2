#include "processes/process.h"

#include <string>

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
    ExitWithError("Error in CNQProcess::RestoreAfterRejectedStep: this build of pmx cannot restore "
                  "the values of a repeated " + ProcessTypeName(GetPcsType()) + " step yet");
}

std::size_t CNQProcess::NodeValueCell(long node, int column, const char* caller) const
{
    const long rows =
        node_value_count > 0 ? static_cast<long>(node_values.size()) / node_value_count : 0;
    if (node < 0 || node >= rows || column < 0 || column >= node_value_count)
        ExitWithError(std::string("Error in CNQProcess::") + caller + ": node " +
                      std::to_string(node) + ", column " + std::to_string(column) +
                      " lies outside the node values of " + ProcessTypeName(GetPcsType()) + " (" +
                      std::to_string(rows) + " nodes, " + std::to_string(node_value_count) +
                      " columns)");
    return static_cast<std::size_t>(node) * static_cast<std::size_t>(node_value_count) +
           static_cast<std::size_t>(column);
}

double CNQProcess::FetchNodeValue(long node, int column) const
{
    return node_values[NodeValueCell(node, column, "FetchNodeValue")];
}

void CNQProcess::StoreNodeValue(long node, int column, double value)
{
    node_values[NodeValueCell(node, column, "StoreNodeValue")] = value;
}

CNQProcess* FindProcessByTypeName(const std::string& type_name)
{
    ProcessTypeId type = convertProcessType(type_name);
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (process->GetPcsType() == type)
            return process.get();
    return nullptr;
}
