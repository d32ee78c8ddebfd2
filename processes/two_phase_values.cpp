#include "processes/two_phase_values.h"

#include "control/base/messages.h"
#include "processes/process.h"

void UpdateTwoPhaseSecondaryVariables(CNQProcess& process, bool)
{
    ExitNotBuilt("UpdateTwoPhaseSecondaryVariables",
                 "compute the secondary values of " + process.TypeName() +
                     " (saturation and capillary pressure of the media)");
}

void CalcNewNAPLSat(CNQProcess& process)
{
    ExitNotBuilt("CalcNewNAPLSat", "update the NAPL saturation of " + process.TypeName() +
                                       " (component properties)");
}

double ComputeNAPLDensity(CNQProcess& process, long)
{
    ExitNotBuilt("ComputeNAPLDensity",
                 "compute the NAPL density of " + process.TypeName() + " (component properties)");
}
