// Coupling values between a surface-water and an unsaturated-zone process
// through the nodes of a shared surface ($CPL_TYPE). This build does not
// couple processes this way yet.
#include "control/base/messages.h"
#include "processes/process.h"

void CNQProcess::SetCPL()
{
    if (cpl_type_name.empty() || cpl_type_name == "PARTITIONED")
        return;
    ExitNotBuilt("CNQProcess::SetCPL",
                 "couple " + TypeName() + " to " + cpl_type_name + " ($CPL_TYPE)");
}
