/*
 * Finds result columns by keyword and keeps one record per mesh node across the coupled steps. The
 * first call of BuildNodeData creates the records; later calls clear the interpolated values, so
 * that old ones cannot pass for new.
 */
#include "coupling/eclipse_coupling.h"

#include "control/base/messages.h"
#include "coupling/coupling_mesh.h"
#include "coupling/words.h"
#include "mesh/mesh.h"
#include "processes/process.h"

int EclipseCoupling::GetVariableIndex(const std::string& name) const
{
    // Runs backwards so that the last duplicate wins; the decrement inside the test keeps the
    // unsigned index from wrapping, also for an empty list.
    for (std::size_t j = variable_names.size(); j-- > 0;)
        if (variable_names[j] == name) return static_cast<int>(j);
    return -1;
}

int EclipseCoupling::RequiredColumn(const std::string& name, const char* caller) const
{
    const int column = GetVariableIndex(name);
    if (column < 0)
        ExitWithError(std::string("Error in ") + caller + ": the ECLIPSE result keywords lack " +
                      name);
    return column;
}

void EclipseCoupling::BuildNodeData()
{
    const CFEMesh& mesh = CouplingMesh("EclipseCoupling::BuildNodeData");
    if (node_data.empty())
    {
        for (const auto& node : mesh.node_list)
        {
            auto record = std::make_unique<EclipseNodeData>();
            record->x = node->x;
            record->y = node->y;
            record->z = node->z;
            node_data.push_back(std::move(record));
        }
        return;
    }
    // A later step: everything but the position is interpolated anew; the
    // change of RS stays for the write-back.
    for (auto& record : node_data)
    {
        // A new record starts with -1e99 in its value fields, so only what is copied below
        // survives the step.
        EclipseNodeData fresh;
        fresh.x = record->x;
        fresh.y = record->y;
        fresh.z = record->z;
        fresh.rs_change = record->rs_change;
        *record = fresh;
    }
}

void EclipseCoupling::SplitString(const std::string& line, const std::string& delimiters)
{
    // Replaces the words of the previous call.
    words = SplitWords(line, delimiters);
}
