// Initial values of a process's primary variables, both time levels.
#include "conditions/initial_condition.h"
#include "processes/process.h"

void CNQProcess::AssignInitialConditions()
{
    // Without conditions every value keeps its 0.
    if (initial_conditions.empty())
        return;
    for (std::size_t i = 0; i < primary_names.size(); ++i)
    {
        const int c = NodeValueColumn(primary_names[i], "CNQProcess::AssignInitialConditions");
        // A transport condition names the component, which is the process's
        // variable; the others are compared by name: a variable such as
        // TEMPERATURE2 (two continua) has no number, and no condition can
        // name it. Which process of its type a condition is for was decided
        // when it was bound (see conditions/condition_binding.h).
        const std::string& variable = primary_names[i];
        for (const auto& condition : initial_conditions)
        {
            condition->mesh = mesh;
            if (condition->GetPcs() != this)
                continue;
            if (GetPcsType() == MASS_TRANSPORT ||
                PrimaryVariableName(condition->GetPrimaryVar()) == variable)
            {
                condition->Set(c);
                condition->Set(c + 1);
            }
        }
    }
}
