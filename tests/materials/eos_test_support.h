// Fluids with the data of a reference equation of state for the tests of
// the equations of state, appended to fluid_properties directly (the fluid
// file would cap the list at three phases).
#pragma once

#include <memory>
#include <string>

#include "materials/fluid_properties.h"

namespace materials_test
{
inline CFluidProperties& AddEosFluid(const std::string& name)
{
    fluid_properties.push_back(std::make_unique<CFluidProperties>());
    CFluidProperties& f = *fluid_properties.back();
    f.fluid_name = name;
    f.LoadEOSCoefficients(name);
    return f;
}
}  // namespace materials_test
