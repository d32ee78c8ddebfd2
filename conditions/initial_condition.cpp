#include "conditions/initial_condition.h"

#include <iostream>

#include "control/messages.h"
#include "control/unbuilt_services.h"

std::vector<std::unique_ptr<CInitialCondition>> initial_conditions;

bool ICRead(const std::string& base_path, GEOLIB::GEOObjects&, const std::string&)
{
    if (RefuseModelFile("ICRead", base_path + ".ic", "initial condition file"))
        return true;
    std::cout << "WARNING: ICRead: No initial conditions !" << std::endl;
    return false;
}

void CInitialCondition::Set(CNQProcess*, int)
{
    ExitNotBuilt("CInitialCondition::Set", "assign initial conditions");
}

void DeleteInitialConditions()
{
    initial_conditions.clear();
}
