// The single-yield-surface plasticity of a solid. This build does not
// compute it yet: each entry ends the run with a message naming the model
// and the solid's block.
#include <string>

#include "control/base/messages.h"
#include "materials/solid_properties.h"

namespace
{
[[noreturn]] void NotBuilt(const CSolidProperties& s, const char* operation)
{
    ExitNotBuilt(std::string("CSolidProperties::") + operation,
                 "integrate the stresses of the single-yield-surface plasticity of the " +
                     s.BlockName());
}
}  // namespace

int CSolidProperties::MatCalcStressKX(int, ElementStressRecord&, const Math_Group::Matrix&,
                                      Math_Group::Matrix&, double*, int)
{
    NotBuilt(*this, "MatCalcStressKX");
}

void CSolidProperties::ResizeYieldSurfaceWorkMatrices(int)
{
    NotBuilt(*this, "ResizeYieldSurfaceWorkMatrices");
}
