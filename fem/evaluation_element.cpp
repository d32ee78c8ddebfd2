/*
 * Answers two questions from the owning process: the time weight of a process's numerics, and the
 * solution stored at the start of the step, which only a deformation process can supply.
 */
#include "fem/evaluation_element.h"

#include "control/base/messages.h"
#include "processes/deformation_process.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
double CEvaluationElement::TimeWeight(const CNQProcess* p) const
{
    const CNQProcess* owner = p ? p : process;
    return owner && owner->numerics ? owner->numerics->time_theta : 1.0;
}

const std::vector<double>& CEvaluationElement::StartOfStepValues(const std::string& routine,
                                                                 const char* made_by) const
{
    const auto* deformation = dynamic_cast<const process::CNQProcessDeformation*>(process);
    // The cast gives null for a process of another class, and a vector shorter than
    // equation_dimension could not be indexed by equation.
    if (!deformation ||
        deformation->stored_solution.size() < static_cast<std::size_t>(process->equation_dimension))
        ExitWithError("Error in " + routine + ": the dynamic " + process->TypeName() +
                      " has no start-of-step values of its unknowns (made by " + made_by + ")");
    // A reference into the process's own vector, not a snapshot: later changes there show through.
    return deformation->stored_solution;
}
}  // namespace FiniteElement
