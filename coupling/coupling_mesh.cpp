/*
 * Gives callers the front entry of all_meshes by reference, refusing an empty list or a null
 * entry.
 */
#include "coupling/coupling_mesh.h"

#include "control/base/messages.h"
#include "mesh/mesh_list.h"

CFEMesh& CouplingMesh(const std::string& caller)
{
    if (all_meshes.empty() || !all_meshes.front())
        ExitWithError("Error in " + caller + ": there is no mesh to couple");
    return *all_meshes.front();
}
