// The process's own data files: the source-term right-hand side file, the
// listing of its condition nodes and the restart values of its primary
// variables.
#include "conditions/boundary_condition.h"
#include "conditions/source_term.h"
#include "control/messages.h"
#include "control/step_state.h"
#include "processes/process.h"

void CNQProcess::ReadPrimaryValues()
{
    ExitNotBuilt("CNQProcess::ReadPrimaryValues",
                 "read the primary values of " + TypeName() + " ($RELOAD " +
                     std::to_string(reload_mode) + ")");
}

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
    ExitNotBuilt("CNQProcess::WriteSourceTermRHS",
                 "write the source-term file of " + TypeName() + " ($ST_RHS 1)");
}

void CNQProcess::ReadSourceTermRHS()
{
    ExitNotBuilt("CNQProcess::ReadSourceTermRHS",
                 "read the source-term file of " + TypeName() + " ($ST_RHS 2)");
}

void CNQProcess::WriteBCAndSTNodes()
{
    // Without condition nodes no file is made.
    if (bc_nodes.empty() && st_nodes.empty())
        return;
    ExitNotBuilt("CNQProcess::WriteBCAndSTNodes",
                 "write the condition nodes of " + TypeName() + " ($BOUNDARY_CONDITION_OUTPUT)");
}
