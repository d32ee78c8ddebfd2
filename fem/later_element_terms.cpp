// Element terms of the scalar element object whose material models this
// build does not have yet: the strain coupling coefficients of the
// multiphase equations. Each ends the run with a message naming what is
// missing.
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

double CFiniteElementStd::CalCoefStrainCouplingMultiPhase(int)
{
    Later("CalCoefStrainCouplingMultiPhase", process,
          "compute the strain coupling coefficients of the phases");
}
}  // namespace FiniteElement
