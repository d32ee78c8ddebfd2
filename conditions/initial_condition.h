// Initial conditions of the .ic file.
//
// This build reads no .ic file yet: a model without one has no initial
// conditions (every value starts at 0), a model with one is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/names.h"

namespace GEOLIB
{
class GEOObjects;
}
class CNQProcess;
class CFEMesh;

// One initial condition as read.
class CInitialCondition : public ProcessInfo, public GeoInfo, public DistributionInfo
{
public:
    // Writes the condition's values into that column of the process's node
    // value table.
    void Set(CNQProcess* process, int column);

    CFEMesh* mesh = nullptr;  // set by the process that assigns it; not owned
};

// All initial conditions in file order, owned.
extern std::vector<std::unique_ptr<CInitialCondition>> initial_conditions;

// Reads base_path + ".ic": false after "WARNING: ICRead: No initial
// conditions !" when the file cannot be opened.
bool ICRead(const std::string& base_path, GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name);
void DeleteInitialConditions();
