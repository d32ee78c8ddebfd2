#include "chemistry/phreeqc_coupling.h"

#include "control/base/messages.h"

std::vector<std::unique_ptr<CPhreeqcCoupling>> phreeqc_couplings;

void CPhreeqcCoupling::ExecuteReactionsPHREEQCNew()
{
    ExitNotBuilt("CPhreeqcCoupling::ExecuteReactionsPHREEQCNew",
                 "run the equilibrium chemistry program");
}

CPhreeqcCoupling* FirstPhreeqcCoupling()
{
    return phreeqc_couplings.empty() ? nullptr : phreeqc_couplings.front().get();
}
