// The process's own data files: the source-term right-hand side file, the
// listing of its condition nodes and the restart values of its primary
// variables.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "control/base/step_state.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
// The start of the names of a process's condition files: the model base
// path and the process type; a process that shares its type with another
// (the pressure and the saturation process of TWO_PHASE_FLOW) adds its first
// primary variable, so that each keeps the records of its own variable.
std::string ConditionFileStem(const CNQProcess& process)
{
    std::string stem = model_base_name + "_" + process.TypeName();
    const ProcessTypeId type = process.GetPcsType();
    const auto same_type = std::count_if(process_list.begin(), process_list.end(),
                                         [type](const std::unique_ptr<CNQProcess>& other)
                                         { return other->GetPcsType() == type; });
    if (same_type > 1 && !process.primary_names.empty())
        stem += "_" + process.primary_names.front();
    return stem;
}

// The file of the source-term node records of a process.
std::string SourceTermRHSFileName(const CNQProcess& process)
{
    return ConditionFileStem(process) + "_ST_RHS.asc";
}

// The restart file of a process: named by its type and first primary
// variable.
std::string PrimaryValueFileName(const CNQProcess& process, const char* caller)
{
    if (process.primary_names.empty())
        ExitWithError(std::string("Error in ") + caller + ": " + process.TypeName() +
                      " has no primary variable to name its restart file by");
    return model_base_name + "_" + process.TypeName() + "_" + process.primary_names.front() +
           "_primary_value.asc";
}

// The old-level columns of the primary variables in table order, then their
// new-level columns: the column order of the restart file.
std::vector<int> RestartColumns(const CNQProcess& process, const char* caller)
{
    const std::size_t P = process.primary_names.size();
    std::vector<int> columns(2 * P);
    for (std::size_t j = 0; j < P; ++j)
    {
        columns[j] = process.NodeValueColumn(process.primary_names[j], caller);
        columns[P + j] = columns[j] + 1;
    }
    return columns;
}

// The mesh of the process; a process without one ends the run.
const CFEMesh& ProcessMesh(const CNQProcess& process, const char* caller)
{
    if (!process.mesh)
        ExitWithError(std::string("Error in ") + caller + ": " + process.TypeName() +
                      " has no mesh");
    return *process.mesh;
}

// The mesh node of a condition record; a node the mesh does not have ends
// the run.
const Mesh_Group::CNode& RecordNode(const CNQProcess& process, long node, const std::string& file)
{
    if (node < 0 || node >= static_cast<long>(process.mesh->node_list.size()))
        ExitWithError("Error in CNQProcess::WriteBCAndSTNodes: " + file + ": " +
                      process.TypeName() + " has a condition record at node " +
                      std::to_string(node) + ", which its mesh of " +
                      std::to_string(process.mesh->node_list.size()) + " nodes does not have");
    return *process.mesh->node_list[static_cast<std::size_t>(node)];
}

// The primary variable of the i-th source record: that of its term, else
// the variable whose rows the record's offset selects.
std::string SourceRecordVariable(const CNQProcess& process, std::size_t i)
{
    if (i < process.st_node_terms.size() && process.st_node_terms[i])
        return PrimaryVariableName(process.st_node_terms[i]->GetPrimaryVar());
    const CNodalSourceValue& record = *process.st_nodes[i];
    const long offset = record.msh_node_number - record.geo_node_number;
    for (std::size_t j = 0; j < process.primary_names.size(); ++j)
        if (process.equation_offsets[j] == offset)
            return process.primary_names[j];
    return process.primary_names.empty() ? std::string() : process.primary_names.front();
}

void CheckWritten(const std::ofstream& os, const char* caller, const std::string& name)
{
    if (!os)
        ExitWithError(std::string("Error in ") + caller + ": writing " + name + " failed");
}
}  // namespace

void CNQProcess::ReadPrimaryValues()
{
    const char* caller = "CNQProcess::ReadPrimaryValues";
    const std::string name = PrimaryValueFileName(*this, caller);
    std::ifstream is(name);
    if (!is)
        ExitWithError("Failure to open file: " + name);
    const std::vector<int> columns = RestartColumns(*this, caller);
    const long nodes = ProcessMesh(*this, caller).corner_node_count;
    // Per corner node in node order: both levels of every primary variable.
    for (long node = 0; node < nodes; ++node)
        for (std::size_t k = 0; k < columns.size(); ++k)
        {
            double value = 0.0;
            if (!(is >> value))
                ExitWithError(std::string("Error in ") + caller + ": " + name + " holds " +
                              std::to_string(columns.size()) + " values for each of the " +
                              std::to_string(nodes) + " corner nodes of " + TypeName() +
                              "; value " + std::to_string(k + 1) + " of node " +
                              std::to_string(node) + " is missing or malformed");
            StoreNodeValue(node, columns[k], value);
        }
    if (!(is >> std::ws).eof())
        ExitWithError(std::string("Error in ") + caller + ": " + name + " holds more than " +
                      std::to_string(columns.size()) + " values for each of the " +
                      std::to_string(nodes) + " corner nodes of " + TypeName());
}

void CNQProcess::WritePrimaryValues()
{
    const char* caller = "CNQProcess::WritePrimaryValues";
    // $RELOAD 1 and 3 write every reload_interval steps (an interval below
    // 1 is refused when the process file is read).
    if (reload_mode == 2 || reload_mode <= 0)
        return;
    if (reload_interval > 0 &&
        static_cast<unsigned long>(time_step_number) % static_cast<unsigned long>(reload_interval) != 0)
        return;
    const std::string name = PrimaryValueFileName(*this, caller);
    const std::vector<int> columns = RestartColumns(*this, caller);
    const long nodes = ProcessMesh(*this, caller).corner_node_count;
    {
        std::ofstream os(name, std::ios::trunc);
        if (!os)
            ExitWithError("Failure to open file: " + name);
        os.setf(std::ios::scientific, std::ios::floatfield);
        os.precision(15);
        for (long node = 0; node < nodes; ++node)
        {
            for (int column : columns)
                os << FetchNodeValue(node, column) << "  ";
            os << '\n';
        }
        CheckWritten(os, caller, name);
    }
    std::cout << "Write solutions for timestep " << time_step_number << " into file " << name
              << std::endl;
}

void CNQProcess::WriteSourceTermRHS()
{
    const std::string name = SourceTermRHSFileName(*this);
    std::ofstream os(name, std::ios::trunc);
    if (!os)
        ExitWithError("Failure to open file: " + name);
    os << "$PCS_TYPE  " << '\n' << TypeName() << '\n';
    os << "geo_node_number  " << "msh_node_number  " << "CurveIndex " << "node_value " << '\n';
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(14);
    os << st_nodes.size() << '\n';
    for (const std::shared_ptr<CNodalSourceValue>& record : st_nodes)
        record->WriteLine(os);
    CheckWritten(os, "CNQProcess::WriteSourceTermRHS", name);
}

void CNQProcess::ReadSourceTermRHS()
{
    const std::string name = SourceTermRHSFileName(*this);
    std::ifstream is(name);
    if (!is)
        ExitWithError("File " + name + " is not found");
    std::string line;
    for (int i = 0; i < 3; ++i)
        if (!std::getline(is, line))
            ExitWithError("Error in CNQProcess::ReadSourceTermRHS: " + name +
                          " ends in its three heading lines");
    long count = -1;
    if (!(is >> count) || count < 0)
        ExitWithError("Error in CNQProcess::ReadSourceTermRHS: " + name +
                      ": line 4 holds no row count");
    // The records read replace the old ones (also those shared with another
    // process); the file names no source terms.
    st_nodes.clear();
    st_node_terms.clear();
    // A record adds to the right-hand side at its row: one per primary
    // variable and node.
    const long rows = static_cast<long>(ProcessMesh(*this, "CNQProcess::ReadSourceTermRHS")
                                            .node_list.size()) *
                      static_cast<long>(std::max<std::size_t>(primary_names.size(), 1));
    for (long k = 0; k < count; ++k)
    {
        auto record = std::make_shared<CNodalSourceValue>();
        const std::string row = "row " + std::to_string(k + 1);
        if (!record->ReadLine(is))
            ExitWithError("Error in CNQProcess::ReadSourceTermRHS: " + name + " announces " +
                          std::to_string(count) + " rows; " + row + " is missing or malformed");
        if (record->geo_node_number < 0 || record->msh_node_number < 0 ||
            record->msh_node_number >= rows)
            ExitWithError("Error in CNQProcess::ReadSourceTermRHS: " + name + ": " + row +
                          ": the node " + std::to_string(record->geo_node_number) + " and row " +
                          std::to_string(record->msh_node_number) + " are not in the " +
                          std::to_string(rows) + " rows of " + TypeName());
        if (!std::isfinite(record->node_value))
            ExitWithError("Error in CNQProcess::ReadSourceTermRHS: " + name + ": " + row +
                          ": the value is not finite");
        st_nodes.push_back(std::move(record));
    }
    if (!(is >> std::ws).eof())
        ExitWithError("Error in CNQProcess::ReadSourceTermRHS: " + name + " announces " +
                      std::to_string(count) + " rows but holds more");
}

void CNQProcess::WriteBCAndSTNodes()
{
    // Without condition nodes no file is made.
    if (bc_nodes.empty() && st_nodes.empty())
        return;
    const char* caller = "CNQProcess::WriteBCAndSTNodes";
    const std::string name = ConditionFileStem(*this) + "_BC_ST.asc";
    ProcessMesh(*this, caller);
    std::ofstream os(name, std::ios::trunc);
    if (!os)
        ExitWithError("Failure to open file: " + name);
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(12);
    const auto coordinates = [&os](const Mesh_Group::CNode& node) {
        os << std::setw(14) << node.x << " " << std::setw(14) << node.y << " " << std::setw(14)
           << node.z << " ";
    };
    if (!bc_nodes.empty())
    {
        os << "#Dirchilet BC  (from " << name << ".bc file) " << '\n';
        os << "#Total BC nodes  " << bc_nodes.size() << '\n';
        os << "#Node index, name, x, y, z,   value: " << '\n';
        for (const std::unique_ptr<CNodalBoundaryValue>& record : bc_nodes)
        {
            os << record->geo_node_number << "  " << record->pcs_pv_name << " ";
            coordinates(RecordNode(*this, record->geo_node_number, name));
            os << std::setw(14) << record->node_value << '\n';
        }
    }
    if (!st_nodes.empty())
    {
        os << "#Source term or Neumann BC  (from " << name << ".st file) " << '\n';
        os << "#Total ST nodes  " << st_nodes.size() << '\n';
        os << "#Node index, x, y, z, name    value: " << '\n';
        for (std::size_t i = 0; i < st_nodes.size(); ++i)
        {
            const CNodalSourceValue& record = *st_nodes[i];
            os << record.geo_node_number << "  " << SourceRecordVariable(*this, i) << " ";
            coordinates(RecordNode(*this, record.geo_node_number, name));
            os << std::setw(14) << record.node_value << '\n';
        }
    }
    os << "#STOP" << '\n';
    CheckWritten(os, caller, name);
}
