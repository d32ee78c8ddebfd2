// The process's own data files: the source-term right-hand side file, the
// listing of its condition nodes and the restart values of its primary
// variables.
#include <fstream>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "conditions/source_term.h"
#include "control/messages.h"
#include "control/program_entry.h"
#include "control/step_state.h"
#include "processes/process.h"

void CNQProcess::ReadPrimaryValues()
{
    ExitNotBuilt("CNQProcess::ReadPrimaryValues",
                 "read the primary values of " + TypeName() + " ($RELOAD " +
                     std::to_string(reload_mode) + ")");
}

namespace
{
// The file of the source-term node records of a process type.
std::string SourceTermRHSFileName(const std::string& type)
{
    return model_base_name + "_" + type + "_ST_RHS.asc";
}
}  // namespace

void CNQProcess::WritePrimaryValues()
{
    // $RELOAD 1 and 3 write every reload_interval steps.
    if (reload_mode == 2 || reload_mode <= 0)
        return;
    if (reload_interval > 0 &&
        static_cast<unsigned long>(time_step_number) % static_cast<unsigned long>(reload_interval) != 0)
        return;
    ExitNotBuilt("CNQProcess::WritePrimaryValues",
                 "write the primary values of " + TypeName() + " ($RELOAD " +
                     std::to_string(reload_mode) + ")");
}

void CNQProcess::WriteSourceTermRHS()
{
    const std::string name = SourceTermRHSFileName(TypeName());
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
    if (!os)
        ExitWithError("Error in CNQProcess::WriteSourceTermRHS: writing " + name + " failed");
}

void CNQProcess::ReadSourceTermRHS()
{
    const std::string name = SourceTermRHSFileName(TypeName());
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
    for (long k = 0; k < count; ++k)
    {
        auto record = std::make_shared<CNodalSourceValue>();
        if (!record->ReadLine(is))
            ExitWithError("Error in CNQProcess::ReadSourceTermRHS: " + name + " announces " +
                          std::to_string(count) + " rows; row " + std::to_string(k + 1) +
                          " is missing or malformed");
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
    ExitNotBuilt("CNQProcess::WriteBCAndSTNodes",
                 "write the condition nodes of " + TypeName() + " ($BOUNDARY_CONDITION_OUTPUT)");
}
