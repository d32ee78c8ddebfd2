// The flux correction of the second assembly of a flux-corrected transport
// iteration ($FEM_FCT). This build does not have it yet.
#include "control/base/messages.h"
#include "processes/process.h"

void CNQProcess::ApplyFluxCorrection()
{
    ExitNotBuilt("CNQProcess::ApplyFluxCorrection",
                 "run the flux-corrected transport scheme ($FEM_FCT) of " + TypeName());
}
