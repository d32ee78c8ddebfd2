/*
 * Ends the run when an element object is asked for a quantity it does not provide, and turns
 * variable names into node values. A name is resolved to a process and the column of its old time
 * level, and the level functions then read that column and the next one as old and new value. They
 * use the process of the binding unchecked, so Bound() must hold before they are called.
 */
#include "materials/evaluation_point.h"

#include "control/base/messages.h"
#include "processes/process.h"

double MaterialEvaluationPoint::InterpolateBuffer(ElementNodeBuffer)
{
    ExitWithError("Error in MaterialEvaluationPoint: a heat or transport model is evaluated at "
                  "element " +
                  std::to_string(ElementIndex()) + ", which has no node-value buffers");
}

void MaterialEvaluationPoint::GaussPointVelocity(int, int, double*) const
{
    ExitWithError("Error in MaterialEvaluationPoint: a dispersion model is evaluated at element " +
                  std::to_string(ElementIndex()) + ", which has no Gauss-point velocities");
}

void MaterialEvaluationPoint::GaussPointCoordinates(double&, double&, double&) const
{
    ExitWithError("Error in MaterialEvaluationPoint: a stress-dependent model is evaluated at "
                  "element " +
                  std::to_string(ElementIndex()) + ", which gives no Gauss-point coordinates");
}

VariableBinding BindVariable(const std::string& name)
{
    VariableBinding binding;
    const CNQProcess* process = FindProcessByVariableName(name);
    if (!process) return binding;
    int column = process->GetNodeValueIndex(name);
    // The process is set only once the column is known as well, so a failed lookup leaves both
    // fields at their unbound defaults.
    if (column < 0) return binding;
    binding.process = process;
    binding.column = column;
    return binding;
}

const std::vector<VariableBinding>& VariableBindingCache::Bind(
    const std::vector<std::string>& names)
{
    if (!resolved_ || bindings_.size() != names.size())
    {
        bindings_.clear();
        // A name that no process holds still gets an entry, so that entry i belongs to names[i].
        for (const std::string& name : names) bindings_.push_back(BindVariable(name));
        resolved_ = true;
    }
    return bindings_;
}

TimeLevelValues GaussPointLevels(MaterialEvaluationPoint& point, const VariableBinding& binding)
{
    return {point.InterpolateProcessVariable(binding.column, *binding.process),
            point.InterpolateProcessVariable(binding.column + 1, *binding.process)};
}

TimeLevelValues ElementMeanLevels(MaterialEvaluationPoint& point, const VariableBinding& binding)
{
    return {point.ElementMeanOfProcessVariable(binding.column, *binding.process),
            point.ElementMeanOfProcessVariable(binding.column + 1, *binding.process)};
}

TimeLevelValues NodeLevels(long node, const VariableBinding& binding)
{
    return {binding.process->FetchNodeValue(node, binding.column),
            binding.process->FetchNodeValue(node, binding.column + 1)};
}

void ExitMissingVariable(const std::string& who, const std::vector<std::string>& names, int loaded,
                         int needed)
{
    // A list of one name with loaded 1 and needed 2 ends here, because names[1] would lie past its
    // end.
    if (static_cast<std::size_t>(loaded) >= names.size())
        ExitWithError(who + " reads " + std::to_string(needed) +
                      " node variables, but its variable list names only " +
                      std::to_string(names.size()));
    // Takes loaded as a count from the front of the list, which makes names[loaded] the first one
    // not found.
    ExitWithError(who + " reads the node values of " + names[loaded] + ", which no process holds");
}
