// Global assembly of a process's equation system over its active elements.
#include <algorithm>

#include "control/messages.h"
#include "mesh/mesh.h"
#include "processes/process.h"

void CNQProcess::ApplyDeactivatedSubdomains()
{
    if (!mesh)
        return;
    // An element is active unless its material group is switched off; its
    // nodes and edges follow it.
    for (const auto& element : mesh->element_list)
    {
        const bool active = std::find(deactivated_subdomains.begin(), deactivated_subdomains.end(),
                                      element->material_group) == deactivated_subdomains.end();
        element->MarkWithNodesAndEdges(active);
    }
    // Every node lists the active elements that use it.
    mesh->LinkNodesToElements(mesh->quadratic_mode);
}

void CNQProcess::GlobalAssembly()
{
    ExitNotBuilt("CNQProcess::GlobalAssembly", "assemble the equations of " + TypeName());
}

void CNQProcess::AssembleActiveElements(int)
{
    ExitNotBuilt("CNQProcess::AssembleActiveElements", "assemble the elements of " + TypeName());
}

void CNQProcess::ComputeGaussPointVelocities()
{
    ExitNotBuilt("CNQProcess::ComputeGaussPointVelocities",
                 "compute the Gauss-point velocities of " + TypeName());
}

void CNQProcess::IntegrateNodalValuesOverFaces(std::vector<double>&)
{
    ExitNotBuilt("CNQProcess::IntegrateNodalValuesOverFaces", "integrate node values");
}
