/*
 * Owns the run's media; clearing the list destroys the medium objects.
 */
#include "materials/medium_properties.h"

std::vector<std::unique_ptr<CMediumProperties>> medium_properties;

CMediumProperties::CMediumProperties() = default;

void MMPClear()
{
    medium_properties.clear();
}
