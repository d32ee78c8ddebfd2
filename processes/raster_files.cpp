// The surface rasters of a precipitation source term and the time-dependent
// values of LINEAR polyline boundary conditions with functions, renewed at
// the start of every step's coupling loop. This build has neither yet: a
// model that needs them is refused.
#include "conditions/source_term.h"
#include "control/messages.h"
#include "processes/process.h"

void CNQProcess::WriteRasterFiles()
{
    for (const auto& term : source_terms)
        if (term->GetDisType() == PRECIPITATION && term->GetPcsType() == GetPcsType())
            ExitNotBuilt("CNQProcess::WriteRasterFiles",
                         "write the surface rasters of the precipitation of " + TypeName());
    if (!bc_linear_group_starts.empty())
        ExitNotBuilt("CNQProcess::WriteRasterFiles",
                     "renew the LINEAR boundary values with functions of " + TypeName());
}
