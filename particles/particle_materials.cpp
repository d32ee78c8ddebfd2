/*
 * Reads the component, medium and fluid objects for the particle movement. Component lookups use
 * index 0 and the conductivity uses the first fluid. A missing medium, or a missing component 0
 * when diffusion is asked for, ends the run; LoadParticleComponent and ParticleConductivity answer
 * with defined = false and 0 instead, leaving the decision to the caller.
 */
#include "particles/particle_materials.h"

#include <string>

#include "control/base/messages.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"

namespace
{
CompProperties& ComponentZero(const char* caller)
{
    CompProperties* component = ComponentOfIndex(0);
    if (!component)
        ExitWithError(std::string("Error in ") + caller +
                      ": the particles need component 0 of the component file");
    return *component;
}
}  // namespace

ParticleComponent LoadParticleComponent()
{
    ParticleComponent out;
    const CompProperties* component = ComponentOfIndex(0);
    if (!component)
        return out;
    // Set only once the component is found: AdvanceTimeStep loads again while this is false and
    // keeps the copied values afterwards.
    out.defined = true;
    out.mobile = component->mobile;
    out.decay = component->decay_values[0];
    out.isotherm_model = component->isotherm_model;
    for (int k = 0; k < 3; ++k) out.isotherm[k] = component->isotherm_values[k];
    return out;
}

double ParticleDiffusionCoefficient(long element, CNQProcess* process)
{
    return ComponentZero("ParticleTracker::DispersionTensor").DiffusionCoefficient(element, process);
}

double ParticleTortuosity(CMediumProperties& medium, long element)
{
    return medium.Tortuosity(element, nullptr, 1.0, nullptr);
}

CMediumProperties& ParticleMedium(int material_group, const char* caller)
{
    CMediumProperties* medium = MediumOfGroup(material_group);
    if (!medium)
        ExitWithError(std::string("Error in ") + caller + ": no medium for material group " +
                      std::to_string(material_group));
    return *medium;
}

double ParticleConductivity(CMediumProperties& medium, long element)
{
    if (fluid_properties.empty())
        return 0.0;
    CFluidProperties& fluid = *fluid_properties.front();
    // Only the first tensor entry counts, so an anisotropic medium is represented by that one
    // direction.
    const double k = medium.PermeabilityTensor(element)[0];
    return k * fluid.Density() * 9.81 / fluid.Viscosity();
}
