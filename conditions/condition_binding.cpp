/*
 * Gives each boundary condition, initial condition and source term the process it acts on. One
 * template walks the three global lists, binds by process type and primary variable, and prints a
 * warning for conditions left without a process. The process list must be set up first.
 */
#include "conditions/condition_binding.h"

#include <iostream>
#include <memory>
#include <vector>

#include "conditions/boundary_condition.h"
#include "conditions/initial_condition.h"
#include "conditions/source_term.h"
#include "processes/process.h"

// The result is stored even when it is null, so binding again can also remove a process set
// earlier.
void BindToOwningProcess(ProcessInfo& condition)
{
    condition.SetPcs(FindProcessOwningVariable(condition.GetPcsType(),
                                               PrimaryVariableName(condition.GetPrimaryVar())));
}

namespace
{
// Binds the conditions of one file; component_of gives the component that
// binds a condition (empty: none).
template <typename Condition, typename ComponentOf>
void BindList(const std::vector<std::unique_ptr<Condition>>& list, const std::string& file,
              const char* what, ComponentOf component_of)
{
    for (const std::unique_ptr<Condition>& condition : list)
    {
        const std::string component = component_of(*condition);
        // Both tests protect a binding made through a component. Boundary conditions hand in an
        // empty component name, so for them the MASS_TRANSPORT type alone prevents a new lookup by
        // variable.
        if (condition->GetPcsType() != MASS_TRANSPORT && component.empty())
            BindToOwningProcess(*condition);
        if (!condition->GetPcs())
            std::cout << "Warning: " << file << ": the " << what << " on "
                      << (component.empty() ? PrimaryVariableName(condition->GetPrimaryVar())
                                            : component)
                      << " of " << ProcessTypeName(condition->GetPcsType())
                      << " reaches no process and is not applied" << std::endl;
    }
}
}  // namespace

void BindConditionsToProcesses(const std::string& base_path)
{
    BindList(boundary_conditions, base_path + ".bc", "boundary condition",
             [](const CBoundaryCondition&) { return std::string(); });
    BindList(initial_conditions, base_path + ".ic", "initial condition",
             [](const CInitialCondition& c) { return c.comp_name; });
    BindList(source_terms, base_path + ".st", "source term",
             [](const CSourceTerm& c) { return c.comp_name; });
}
