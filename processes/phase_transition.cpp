// The CO2-water-salt phase transition of a MULTI_PHASE_FLOW process
// ($PHASE_TRANSITION CO2_H2O_NaCl): the node densities and viscosities of
// both phases and the exchange of the dissolved gas. This build does not
// have its equations of state yet.
#include "control/base/messages.h"
#include "processes/process.h"

void CNQProcess::UpdateNodeDensityViscosity()
{
    ExitNotBuilt("CNQProcess::UpdateNodeDensityViscosity",
                 "compute the phase-transition densities and viscosities of " + TypeName());
}

void CNQProcess::CO2PhaseTransition(bool)
{
    ExitNotBuilt("CNQProcess::CO2PhaseTransition", "run the CO2 phase transition of " + TypeName());
}
