/*
 * Hands every request for ECLIPSE or DUMUX to ExitNotBuilt, with the operation's name and a text
 * of what was wanted. No return statement follows in the two bool methods, so they rely on that
 * call not coming back. An object that overrides these virtual methods takes their place.
 */
#include "coupling/outside_simulators.h"

#include <string>

#include "control/base/messages.h"
#include "processes/process.h"

bool EclipseCoupling::RunEclipse(int, CNQProcess* process)
{
    // A null process is worded as "a process", so the text is built without dereferencing it.
    ExitNotBuilt("RunEclipse", "run " + (process ? process->TypeName() : std::string("a process")) +
                                   " with the simulator ECLIPSE");
}

void EclipseCoupling::CalcNodeVelocitiesFromFaces(long element, double*, double*, double*, int)
{
    ExitNotBuilt("EclipseCoupling::CalcNodeVelocitiesFromFaces",
                 "take the node velocities of element " + std::to_string(element) +
                     " from the ECLIPSE face flows");
}

bool DuMuxCoupling::RunDuMux(int, CNQProcess* process)
{
    ExitNotBuilt("RunDuMux", "run " + (process ? process->TypeName() : std::string("a process")) +
                                 " with the simulator DUMUX");
}
