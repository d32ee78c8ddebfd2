// Element terms of the scalar element object whose material models this
// build does not have yet: the couplings to a deformation process. Each
// applies only with a deformation process and ends the run then with a
// message naming what is missing.
#include <string>

#include "control/base/messages.h"
#include "fem/scalar_element.h"

namespace FiniteElement
{
namespace
{
[[noreturn]] void Later(const char* routine, const CNQProcess* p, const std::string& what)
{
    ExitNotBuilt(std::string("CFiniteElementStd::") + routine,
                 what + " of " + (p ? p->TypeName() : std::string("the process")));
}
}  // namespace

void CFiniteElementStd::AssembleStrainCoupling()
{
    if (!deformation_process) return;
    Later("AssembleStrainCoupling", process, "assemble the coupling to the deformation");
}

void CFiniteElementStd::AssembleMultiPhaseStrainCoupling()
{
    if (!deformation_process) return;
    Later("AssembleMultiPhaseStrainCoupling", process, "assemble the coupling to the deformation");
}
}  // namespace FiniteElement
