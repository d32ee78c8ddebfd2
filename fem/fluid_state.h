// A fluid property at a state the element terms give: the pressure, the
// temperature and, for the component mixture, the element whose components
// make it up; the phase-transition models (18) take the element's node
// values at the current Gauss point instead.
#pragma once

#include "materials/fluid_properties.h"

namespace FiniteElement
{
using FluidProperty = double (CFluidProperties::*)(double*);

// The property at (p, T); the third value is the element for the mixture
// density, else no concentration.
inline double FluidPropertyAt(CFluidProperties& f, FluidProperty property, double p, double T,
                              long element)
{
    // The phase-transition density and viscosity (models 18) read the node
    // values of the element at the current Gauss point of the element
    // object bound to the fluid; the other properties keep (p, T).
    const bool transition =
        (property == &CFluidProperties::Density && f.density_model == DENSITY_PHASE_TRANSITION) ||
        (property == &CFluidProperties::Viscosity && f.viscosity_model == DENSITY_PHASE_TRANSITION);
    if (transition)
    {
        double at_point[3] = {static_cast<double>(element), 0.0, 0.0};
        return (f.*property)(at_point);
    }
    double values[3] = {p, T,
                        f.density_model == DENSITY_MIXTURE ? static_cast<double>(element) : 0.0};
    return (f.*property)(values);
}

// The property at the fluid's own reference state ("default").
inline double FluidPropertyAtReference(CFluidProperties& f, FluidProperty property, long element)
{
    return FluidPropertyAt(f, property, f.reference_pressure, f.reference_temperature, element);
}
}  // namespace FiniteElement
