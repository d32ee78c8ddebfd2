// Coupling values between a surface-water process (OVERLAND_FLOW, or
// GROUNDWATER_FLOW with a water depth) and an unsaturated-zone process
// (RICHARDS_FLOW) through the nodes that both meshes have on one surface
// ($CPL_TYPE names the partner's process type). Global assembly adds them
// after the source terms and before the Dirichlet conditions.
//
// The surface is the one named after the geometry of the partner's mesh.
// Which exchange applies follows the process type that the partner's mesh
// carries:
//   RICHARDS_FLOW mesh: leakage of the surface water, -0.02314 WDEPTH / A at
//     each own coupling node (A its patch area);
//   OVERLAND_FLOW mesh, this process RICHARDS_FLOW: infiltration,
//     0.02314 * 0.01 times the partner's mean depth over one element at each
//     source-term node;
//   OVERLAND_FLOW mesh, this process GROUNDWATER_FLOW: 2e-11 times the
//     partner's depth at the top-layer coupling nodes.
// The last exchange value goes into this process's FLUX at its first
// coupling node.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "conditions/nodal_source_value.h"
#include "control/base/messages.h"
#include "geometry/gli_store.h"
#include "mesh/mesh.h"
#include "mesh/nearest_node_search.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"

namespace
{
constexpr const char* kCaller = "CNQProcess::SetCPL";
constexpr double kLeakageFactor = -0.02314;
constexpr double kInfiltrationFactor = 0.02314 * 0.01;
constexpr double kGroundwaterFactor = 2e-11;
constexpr double kPrintThreshold = 1e-13;

// Prints "      ->CPL: <name>: " and the count of the nodes of the mesh on the
// surface, which it collects.
std::vector<long> CouplingNodes(const std::string& name, const CFEMesh& mesh,
                                const Surface& surface)
{
    std::cout << "      ->CPL: " << name << ": ";
    std::vector<long> nodes;
    mesh.CollectNodesOnSurface(surface, nodes);
    if (nodes.empty())
        std::cout << "Warning in CNQProcess::SetCPL: no MSH nodes found" << std::endl;
    std::cout << "CPL nodes = " << nodes.size() << std::endl;
    return nodes;
}

// The process's rows of the equations of its first primary variable.
class RightHandSide
{
public:
    explicit RightHandSide(CNQProcess& process) : process_(process)
    {
        if (!process.equation_system)
            ExitWithError(std::string("Error in ") + kCaller + ": " + process.TypeName() +
                          " has no equation system");
    }
    // b[row of node] += value; a node outside the mesh or the system ends
    // the run.
    void Add(long node, double value)
    {
        const CFEMesh& mesh = *process_.mesh;
        std::vector<double>& b = process_.equation_system->b;
        const long row = node >= 0 && node < static_cast<long>(mesh.node_list.size())
                             ? mesh.node_list[static_cast<std::size_t>(node)]->equation_index
                             : -1;
        if (row < 0 || row >= static_cast<long>(b.size()))
            ExitWithError(std::string("Error in ") + kCaller + ": node " + std::to_string(node) +
                          " of " + process_.TypeName() + " has no equation in its system of " +
                          std::to_string(b.size()) + " equations");
        b[static_cast<std::size_t>(row)] += value;
    }

private:
    CNQProcess& process_;
};

// The partner's mean WDEPTH over one element of its mesh for the node of
// this process's mesh: the lowest-numbered element next to the partner node
// nearest to it. False when that node has no element.
bool PartnerElementDepth(const CNQProcess& partner, const NearestNodeSearch& partner_nodes,
                         int depth_column, const Mesh_Group::CNode& node, double& mean)
{
    const CFEMesh& mesh = *partner.mesh;
    const long nearest = partner_nodes.Find(node.Coordinates());
    if (nearest < 0) return false;
    const std::vector<long>& elements =
        mesh.node_list[static_cast<std::size_t>(nearest)]->connected_elements;
    if (elements.empty()) return false;
    const Mesh_Group::CElem& e = *mesh.element_list[static_cast<std::size_t>(
        *std::min_element(elements.begin(), elements.end()))];
    const std::size_t count =
        std::min(e.node_indices.size(), static_cast<std::size_t>(e.NodeCount(e.quadratic)));
    if (e.corner_node_count <= 0) return false;
    double sum = 0.0;
    for (std::size_t k = 0; k < count; ++k)
        sum += partner.FetchNodeValue(e.node_indices[k], depth_column);
    mean = sum / e.corner_node_count;
    return true;
}
}  // namespace

void CNQProcess::SetCPL()
{
    // Only a process type names a partner ("PARTITIONED", "MONOLITHIC" and
    // an empty entry do not).
    if (cpl_type_name.empty() || cpl_type_name == "PARTITIONED" ||
        !IsProcessTypeName(cpl_type_name))
        return;
    CNQProcess* partner = FindProcessByTypeName(cpl_type_name);
    if (!partner)
    {
        std::cout << "Fatal error in CNQProcess::SetCPL: no PCS data" << std::endl;
        return;
    }
    if (!partner->mesh || !mesh)
    {
        std::cout << "Fatal error in CNQProcess::SetCPL: no MSH data" << std::endl;
        return;
    }
    const Surface* surface = GEOSurfaceByName(partner->mesh->geo_name);
    if (!surface)
    {
        std::cout << "Fatal error in CNQProcess::SetCPL: no GEO data" << std::endl;
        return;
    }
    // The partner's coupling nodes are counted for the summary; its values
    // are found by position (nearest node).
    CouplingNodes(cpl_type_name, *partner->mesh, *surface);
    const std::vector<long> own_nodes = CouplingNodes(TypeName(), *mesh, *surface);

    RightHandSide rhs(*this);
    const std::string& partner_mesh_type = partner->mesh->pcs_type_name;
    double last = 0.0;

    // Leakage of the surface water into the unsaturated zone below.
    if (partner_mesh_type == "RICHARDS_FLOW")
    {
        const int depth = NodeValueColumn("WDEPTH", kCaller);
        mesh->ComputeNodePatchAreas();
        for (long i : own_nodes)
        {
            const double area = mesh->NodePatchArea(static_cast<std::size_t>(i));
            if (!(area > 0.0))
            {
                std::cout << "Warning in CNQProcess::SetCPL: node " << i << " of " << TypeName()
                          << " has no patch area; it gets no coupling value" << std::endl;
                continue;
            }
            // value = WDEPTH / A * (-0.02314)
            const double value = FetchNodeValue(i, depth) / area * kLeakageFactor;
            rhs.Add(i, value);
            last = value;
        }
    }
    // Infiltration from the surface water at the source-term nodes.
    if (GetPcsType() == RICHARDS_FLOW && partner_mesh_type == "OVERLAND_FLOW")
    {
        last = 0.0;
        std::cout << "CPL value = " << 0 << std::endl;
        const int depth = partner->NodeValueColumn("WDEPTH", kCaller);
        const NearestNodeSearch partner_nodes(*partner->mesh);
        for (const auto& record : st_nodes)
        {
            const long n = record->msh_node_number;
            if (n < 0 || n >= static_cast<long>(mesh->node_list.size()))
                ExitWithError(std::string("Error in ") + kCaller + ": a source-term record of " +
                              TypeName() + " names node " + std::to_string(n) +
                              ", which its mesh of " + std::to_string(mesh->node_list.size()) +
                              " nodes does not have");
            double mean = 0.0;
            if (!PartnerElementDepth(*partner, partner_nodes, depth,
                                     *mesh->node_list[static_cast<std::size_t>(n)], mean))
                continue;
            // value = mean depth * 0.02314 * 0.01
            const double value = mean * kInfiltrationFactor;
            rhs.Add(n, value);
            last = value;
        }
    }
    // The surface water feeds the top layer of a layered groundwater mesh:
    // the coupling nodes of the top layer come first, one layer's share of
    // the list.
    if (GetPcsType() == GROUNDWATER_FLOW && partner_mesh_type == "OVERLAND_FLOW")
    {
        const int depth = partner->NodeValueColumn("WDEPTH", kCaller);
        const std::size_t layers = static_cast<std::size_t>(std::max(mesh->GetNumberOfLayers(), 0));
        const std::size_t m = own_nodes.size() / (layers + 1);
        const NearestNodeSearch partner_nodes(*partner->mesh);
        for (std::size_t k = 0; k < m; ++k)
        {
            const long i = own_nodes[k];
            const long row =
                partner_nodes.Find(mesh->node_list[static_cast<std::size_t>(i)]->Coordinates());
            if (row < 0) continue;
            // t = 2e-11 * WDEPTH of the partner
            const double t = kGroundwaterFactor * partner->FetchNodeValue(row, depth);
            if (t > kPrintThreshold) std::cout << "CPL value = " << t << std::endl;
            rhs.Add(i, t);
        }
    }

    // The last value into FLUX at the first own coupling node: into the
    // second FLUX column where the table has two, else into FLUX itself.
    if (own_nodes.empty()) return;
    int flux = NodeValueColumn("FLUX", kCaller);
    if (flux + 1 < static_cast<int>(node_value_names.size()) &&
        node_value_names[static_cast<std::size_t>(flux) + 1] == "FLUX")
        ++flux;
    StoreNodeValue(own_nodes.front(), flux, last);
}
