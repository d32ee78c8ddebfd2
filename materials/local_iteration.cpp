/*
 * Limits, counts and prints the warnings of local iterations, and ends the run on non-finite
 * values. One counter is shared by all models, elements and solids, so the ten printed lines are a
 * common budget that ResetLocalIterationWarnings renews; the notice about inactive plasticity
 * keeps its own flag in each solid.
 */
#include "materials/local_iteration.h"

#include <cmath>
#include <iostream>
#include <string>

#include "control/base/messages.h"
#include "materials/solid_properties.h"

namespace
{
constexpr int kShownWarnings = 10;
int warning_count = 0;
}  // namespace

void WarnLocalIterationLimit(const char* model, long element, int gauss_point, int limit)
{
    // Counts before testing, so suppressed warnings are included: the tenth call prints, the
    // eleventh only counts.
    if (++warning_count > kShownWarnings) return;
    std::cerr << "Warning: " << model << ": the local iteration of element " << element
              << ", Gauss point " << gauss_point << " ended at its limit of " << limit
              << " passes without meeting its tolerance\n";
}

void ResetLocalIterationWarnings()
{
    // With 14 warnings counted, this reports 4.
    if (warning_count > kShownWarnings)
        std::cerr << "Warning: " << warning_count - kShownWarnings
                  << " further local iterations of the plasticity models ended at their limit\n";
    warning_count = 0;
}

int LocalIterationWarningCount()
{
    return warning_count;
}

void RequireFiniteValues(const double* values, int n, const char* model, long element,
                         int gauss_point, const char* what)
{
    // Stops at the first NaN or infinity; n = 0 checks nothing.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(values[i]))
            ExitWithError(std::string("Error in ") + model + ": element " +
                          std::to_string(element) + ", Gauss point " +
                          std::to_string(gauss_point) + ": the " + what + " is not finite");
}

void WarnInactivePlasticity(CSolidProperties& solid, const char* model)
{
    if (solid.inactive_plasticity_warned) return;
    solid.inactive_plasticity_warned = true;
    std::cerr << "Warning: " << model << " of the " << solid.BlockName()
              << " is inactive under a linear deformation step (NEWTON turns it on)\n";
}
