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
        if (GetPcsType() == MASS_TRANSPORT)
        {
            for (const auto& condition : initial_conditions)
            {
                condition->mesh = mesh;
                if (condition->GetPcs() == this)
                {
                    condition->Set(c);
                    condition->Set(c + 1);
                }
            }
            continue;
        }
        // Compared by name: a variable such as TEMPERATURE2 (two continua)
        // has no number, and no condition can name it.
        const std::string& variable = primary_names[i];
        for (const auto& condition : initial_conditions)
        {
            condition->mesh = mesh;
            if (condition->GetPcsType() != GetPcsType())
                continue;
            condition->SetPcs(this);
            if (PrimaryVariableName(condition->GetPrimaryVar()) == variable)
            {
                condition->Set(c);
                condition->Set(c + 1);
            }
        }
    }
}
