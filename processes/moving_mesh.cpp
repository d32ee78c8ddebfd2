/*
 * Moves the upper nodes of layered meshes vertically so that the top of each marked column follows
 * the computed head. Marking comes first: every node gets flag 4, then the column ends are recoded
 * to 1 and 2. The mover reads those codes back from the mesh, so a column whose top is not 1 stays
 * where it is. Both steps rely on the same layer-by-layer numbering.
 */
#include "processes/moving_mesh.h"

#include <algorithm>
#include <string>

#include "control/base/messages.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
// Nodes per node layer, n = N / (L + 1); a node count that does not split
// into L + 1 equal layers ends the run.
long NodesPerLayer(const CFEMesh& mesh, const char* caller)
{
    const long total = static_cast<long>(mesh.node_list.size());
    const long layers = static_cast<long>(mesh.GetNumberOfLayers()) + 1;
    // The first test also keeps a zero layer count out of the modulo. With 12 nodes and 3 layers,
    // 12 % 4 is 0 and each node layer has 3 nodes; an empty mesh gives 0.
    if (layers < 1 || total % layers != 0)
        ExitWithError(std::string("Error in ") + caller + ": the mesh has " +
                      std::to_string(total) + " nodes, which do not split into " +
                      std::to_string(layers) + " node layers of equal size ($LAYER " +
                      std::to_string(mesh.GetNumberOfLayers()) + ")");
    return total / layers;
}

int Flag(const CFEMesh& mesh, long position)
{
    return mesh.node_list[static_cast<std::size_t>(position)]->mobility_flag;
}
}  // namespace

void MSHMarkUnconfinedMobileNodes(CNQProcess* process)
{
    CFEMesh* mesh = process->mesh;
    if (!mesh)
        return;
    bool mark = false;
    for (const auto& medium : medium_properties)
    {
        // One qualifying medium is enough to mobilise the whole mesh, not just its own elements.
        const bool unconfined = (medium->unconfined_flag == 1 && mesh->max_element_dim == 3) ||
                                mesh->IsCrossSectionMesh();
        if (unconfined && medium->geo_type_name.find("DOMAIN") != std::string::npos)
            mark = true;
    }
    if (!mark || mesh->node_list.empty())
        return;
    for (const auto& node : mesh->node_list)
        node->mobility_flag = 4;
    // The nonlinear loop tests this value after each iteration to decide whether to move the
    // nodes.
    process->moving_nodes = 1;
    MSHMarkMobileColumnEnds(mesh);
}

void MSHMarkMobileColumnEnds(CFEMesh* mesh)
{
    const long n = NodesPerLayer(*mesh, "MSHMarkMobileColumnEnds");
    const long layers = mesh->GetNumberOfLayers();
    for (long j = 0; j < n; ++j)
    {
        // A second call changes nothing, because the first leaves no top node at 4.
        if (Flag(*mesh, j) != 4)
            continue;
        long i = 0;
        // The count serves as a depth, so the mobile nodes must follow the top without gaps. With
        // n = 3, j = 1 and i = 2, node 7 is the lowest.
        for (long k = 1; k <= layers; ++k)
            if (Flag(*mesh, j + k * n) == 4)
                ++i;
        mesh->node_list[static_cast<std::size_t>(j)]->mobility_flag = 1;
        mesh->node_list[static_cast<std::size_t>(j + i * n)]->mobility_flag = 2;
    }
}

std::vector<long> MSHColumnNodeIndices(long top, int count, const CFEMesh& mesh)
{
    const long n = NodesPerLayer(mesh, "MSHColumnNodeIndices");
    // One extra entry holds the top itself; the caller must keep top + count * n inside the mesh.
    std::vector<long> column(static_cast<std::size_t>(count) + 1);
    for (int k = 0; k <= count; ++k)
        column[static_cast<std::size_t>(k)] = top + k * n;
    return column;
}

void MSHMoveFreeSurfaceNodes(CNQProcess* process)
{
    CFEMesh& mesh = *process->mesh;
    const long n = NodesPerLayer(mesh, "MSHMoveFreeSurfaceNodes");
    if (n == 0)
        return;
    const long total = static_cast<long>(mesh.node_list.size());
    const int head = process->NodeValueColumn("HEAD", "MSHMoveFreeSurfaceNodes") + 1;
    const CNQProcess* overland = FindProcessByType(OVERLAND_FLOW);
    for (long c = 0; c < n; ++c)
    {
        if (Flag(mesh, c) != 1)
            continue;
        // Down to the lowest mobile node; without one, the bottom of the
        // column ends the walk.
        int i = 1;
        long k = c + n;
        // The bound keeps k on an existing node, and i starts at 1, so the later division by i is
        // never by zero.
        while (k + n < total && Flag(mesh, k) != 2)
        {
            k += n;
            ++i;
        }
        if (k >= total)
            continue;  // a column of one node has nothing to move
        const std::vector<long> m = MSHColumnNodeIndices(c, i, mesh);
        GetNQProcessDensityFlow();
        double h = process->FetchNodeValue(m[0], head);
        // Not above the ground surface of the overland flow mesh.
        if (overland && overland->mesh)
        {
            const auto& ground = overland->mesh->node_list;
            if (m[0] >= static_cast<long>(ground.size()))
                ExitWithError(
                    "Error in MSHMoveFreeSurfaceNodes: the OVERLAND_FLOW mesh has no "
                    "node " +
                    std::to_string(m[0]) + " above the free-surface column");
            h = std::min(h, ground[static_cast<std::size_t>(m[0])]->z);
        }
        // At least 0.1 above the lowest mobile node.
        const double b = mesh.node_list[static_cast<std::size_t>(m.back())]->z;
        // Applied after the ground cap, so this minimum wins: with b = 5 and ground at 5.05, h
        // becomes 5.1.
        if (h - b < 0.1)
            h = b + 0.1;
        // delta = (h - b) / i: the nodes between are spaced evenly.
        const double delta = (h - b) / i;
        // The lowest node is left out and keeps its z. For h = 10, b = 4 and i = 3, the nodes go
        // to 10, 8 and 6.
        for (int j = 0; j < i; ++j)
            mesh.node_list[static_cast<std::size_t>(m[static_cast<std::size_t>(j)])]->z =
                h - j * delta;
    }
}
