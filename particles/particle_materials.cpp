#include "particles/particle_materials.h"

#include <string>

#include "control/base/messages.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"

// This build reads no component file (CPRead refuses one), so a model never
// has a component 0.
ParticleComponent LoadParticleComponent()
{
    return ParticleComponent{};
}

double ParticleDiffusionCoefficient(long, CNQProcess*)
{
    ExitNotBuilt("ParticleTracker::DispersionTensor",
                 "compute the molecular diffusion of component 0");
}

double ParticleTortuosity(CMediumProperties&, long)
{
    ExitNotBuilt("ParticleTracker::DispersionTensor", "compute the tortuosity of a medium");
}

CMediumProperties& ParticleMedium(int material_group, const char* caller)
{
    if (material_group < 0 || material_group >= static_cast<int>(medium_properties.size()))
        ExitWithError(std::string("Error in ") + caller + ": no medium for material group " +
                      std::to_string(material_group));
    return *medium_properties[static_cast<std::size_t>(material_group)];
}

double ParticleConductivity(CMediumProperties& medium, long element)
{
    if (fluid_properties.empty())
        return 0.0;
    CFluidProperties& fluid = *fluid_properties.front();
    const double k = medium.PermeabilityTensor(element)[0];
    return k * fluid.Density() * 9.81 / fluid.Viscosity();
}
