// The precipitation values of the step and its surface rasters, and the
// time-dependent values of LINEAR polyline boundary conditions with
// functions, renewed at the start of every step's coupling loop. This build
// loads the precipitation values; the rasters of three-dimensional meshes
// and the renewed polyline values are refused.
#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "mesh/mesh.h"
#include "processes/process.h"

void CNQProcess::WriteRasterFiles()
{
    // The first PRECIPITATION term of the process's type is the raster
    // source; its value file of the current time gives the records.
    for (const auto& term : source_terms)
        if (term->GetDisType() == PRECIPITATION && term->GetPcsType() == GetPcsType())
        {
            if (mesh && mesh->coordinate_code / 10 == 3)
                ExitNotBuilt("CNQProcess::WriteRasterFiles",
                             "write the surface rasters of the precipitation of " + TypeName());
            if (mesh)
                mesh->face_normals_oriented = true;
            term->LoadDirectValuesAtTime(current_time);
            break;
        }
    if (!bc_linear_group_starts.empty())
        ExitNotBuilt("CNQProcess::WriteRasterFiles",
                     "renew the LINEAR boundary values with functions of " + TypeName());
}
