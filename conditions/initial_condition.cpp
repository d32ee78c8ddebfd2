#include "conditions/initial_condition.h"

#include <fstream>
#include <iostream>

#include "control/messages.h"

std::vector<std::unique_ptr<CInitialCondition>> initial_conditions;

bool ICRead(const std::string& base_path, GEOLIB::GEOObjects&, const std::string&)
{
    const std::string path = base_path + ".ic";
    if (!std::ifstream(path))
    {
        std::cout << "WARNING: ICRead: No initial conditions !" << std::endl;
        return false;
    }
    ExitNotBuilt("ICRead", "read the initial condition file " + path);
}

void CInitialCondition::Set(CNQProcess*, int)
{
    ExitNotBuilt("CInitialCondition::Set", "assign initial conditions");
}

void DeleteInitialConditions()
{
    initial_conditions.clear();
}
