#include "fem/evaluation_element.h"

#include "processes/process.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
double CEvaluationElement::TimeWeight(const CNQProcess* p) const
{
    const CNQProcess* owner = p ? p : process;
    return owner && owner->numerics ? owner->numerics->time_theta : 1.0;
}
}  // namespace FiniteElement
