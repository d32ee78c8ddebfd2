// A fluid property at a state the element terms give: the pressure, the
// temperature and, for the component mixture, the element whose components
// make it up.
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
