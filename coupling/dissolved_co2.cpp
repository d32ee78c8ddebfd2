/*
 * Finds the process that takes the dissolved CO2 by its first node value, and checks on every call
 * that it fits the caller's grid.
 */
#include "coupling/dissolved_co2.h"

#include "control/base/messages.h"
#include "mesh/mesh.h"
#include "processes/process.h"

CNQProcess& DissolvedCo2Process(int& index, std::size_t node_count, const std::string& caller)
{
    // A kept index skips the search but not the checks below. The loop does not stop at a match:
    // with matches at 2 and 5, index ends as 5.
    if (index < 0)
        for (std::size_t i = 0; i < process_list.size(); ++i)
        {
            const std::vector<std::string>& names = process_list[i]->node_value_names;
            if (!names.empty() && (names.front() == "C(4)" || names.front() == "CO2_w"))
                index = static_cast<int>(i);
        }
    if (index < 0 || index >= static_cast<int>(process_list.size()))
        ExitWithError(
            "In the model exists dissolved gas but there is no dissolved C in water "
            "defined. Please ad the mass transport for immobile C(4) or CO2_w!");
    CNQProcess& co2 = *process_list[index];
    if (co2.primary_names.empty() || !co2.mesh || co2.mesh->node_list.size() != node_count)
        ExitWithError("Error in " + caller + ": the dissolved-CO2 process " + co2.TypeName() +
                      " does not hold one value per node of the grid");
    return co2;
}
