// The Gauss-point velocities of a flow process that ECLIPSE steps: after each
// ECLIPSE run, once per phase, every active element takes the velocities
// interpolated from the face flows of its ECLIPSE block.
#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "fem/scalar_element.h"
#include "mesh/mesh.h"
#include "processes/process.h"

void CNQProcess::CalGPVelocitiesfromECLIPSE(int phase_index, const std::string& phase_name)
{
    const std::clock_t start = std::clock();
    std::cout << "        CalGPVelocitiesfromECLIPSE() ";
    if (!mesh)
        ExitWithError("Error in CNQProcess::CalGPVelocitiesfromECLIPSE: " + TypeName() +
                      " has no mesh");
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        if (!fem)
            ExitWithError("Error in CNQProcess::CalGPVelocitiesfromECLIPSE: " + TypeName() +
                          " has no element object");
        fem->LoadElementGeometry(*element, false);
        fem->InterpolateGPVelocitiesEclipse(std::string(), phase_index, phase_name);
    }
    std::cout << "         Time: "
              << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << " seconds."
              << std::endl;
}
