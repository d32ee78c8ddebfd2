// Initial values of a process's primary variables, both time levels.
#include "conditions/initial_condition.h"
#include "processes/process.h"

void CNQProcess::AssignInitialConditions()
{
    // Without conditions every value keeps its 0 (the primary variable names
    // need no conversion then; TEMPERATURE2 has no number).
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
                    condition->Set(this, c);
                    condition->Set(this, c + 1);
                }
            }
            continue;
        }
        const PrimaryVariableId variable = convertPrimaryVariable(primary_names[i]);
        for (const auto& condition : initial_conditions)
        {
            condition->mesh = mesh;
            if (condition->GetPcsType() != GetPcsType())
                continue;
            condition->SetPcs(this);
            if (condition->GetPrimaryVar() == variable)
            {
                condition->Set(this, c);
                condition->Set(this, c + 1);
            }
        }
    }
}
