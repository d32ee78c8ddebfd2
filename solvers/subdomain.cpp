// The build steps of the domains: local node numbering, element arrays,
// border nodes, node connectivity and the domain equation systems; the count
// of domains per node.
#include "solvers/subdomain.h"

#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "mesh/mesh.h"
#include "solvers/linear_solver_record.h"

// Turns the element and node lists of each domain into a local numbering, rewrites elements and
// node connectivity in it, and creates the domain's equation system. The steps communicate through
// local_nodes: corner nodes enter first, middle nodes are appended while the elements are
// translated, and the border search then reorders the list and renumbers element_nodes to match.
// Connectivity stores positions in local_nodes, so it has to be built after that reordering. The
// border search reads node_domain_count, which CountDomainsPerNode must fill beforehand from
// element lists already stripped of indices outside the mesh.
std::vector<std::unique_ptr<CSubDomain>> subdomain_list;
// Its length is the node count CountDomainsPerNode worked with, corner nodes only in a linear
// build, so readers must check an index against its size.
std::vector<int> node_domain_count;

namespace
{
// The message of an entry of the domain file that the build cannot use.
[[noreturn]] void FailEntry(const CSubDomain& d, long line, const char* keyword,
                            const std::string& text)
{
    ExitWithError(InputMessage("Error", "BuildDomains", d.file_path, line, keyword,
                               "domain " + std::to_string(d.domain_number) + ": " + text));
}

// A map from mesh node to local number: -1, then j for local node j.
std::vector<int> LocalNumberMap(const CSubDomain& d, std::size_t mesh_nodes)
{
    // Sized by the mesh so that a lookup costs one access. With local_nodes {4, 7}, map[4] is 0,
    // map[7] is 1 and the rest stay -1. The indices are not checked here; BuildNodeList has
    // already refused those outside the mesh.
    std::vector<int> map(mesh_nodes, -1);
    for (std::size_t j = 0; j < d.local_nodes.size(); ++j)
        map[static_cast<std::size_t>(d.local_nodes[j])] = static_cast<int>(j);
    return map;
}
}  // namespace

// The number is the list length before this domain is appended, so it equals the later position
// only when each domain is appended before the next one is constructed.
CSubDomain::CSubDomain() : domain_number(static_cast<int>(subdomain_list.size())) {}

// Defined here because the header only forward-declares LinearSolverRecord, and destroying the
// unique_ptr needs the complete type.
CSubDomain::~CSubDomain()
{
    DeleteLinearSolverRecord(linear_solver);
}

void CSubDomain::BuildNodeList()
{
    // Without a mesh the count is 0, so every listed node fails the range test and only empty
    // lists pass.
    const long nodes = mesh ? static_cast<long>(mesh->node_list.size()) : 0;
    const std::vector<int>* lists[] = {&inner_nodes, &border_nodes};
    const std::vector<long>* lines[] = {&inner_lines, &border_lines};
    const char* keywords[] = {"$NODES_INNER", "$NODES_BORDER"};
    local_nodes.clear();
    // One table serves both lists, so a node named once as inner and once as border is a duplicate
    // too, reported at the line of its second entry.
    std::vector<char> listed(static_cast<std::size_t>(nodes), 0);
    for (int k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < lists[k]->size(); ++i)
        {
            const int node = (*lists[k])[i];
            if (node < 0 || node >= nodes)
                FailEntry(*this, (*lines[k])[i], keywords[k],
                          "node " + std::to_string(node) + " is not a node of the mesh of " +
                              std::to_string(nodes) + " nodes");
            if (listed[static_cast<std::size_t>(node)]++)
                FailEntry(*this, (*lines[k])[i], keywords[k],
                          "node " + std::to_string(node) + " is listed twice");
            local_nodes.push_back(node);
        }
    // Both counts agree at this point; a quadratic BuildElementList later raises the total and
    // leaves the corner count alone.
    corner_node_count = total_node_count = static_cast<int>(local_nodes.size());
}

void CSubDomain::BuildElementList(bool quadratic)
{
    if (!mesh)
        return;
    // The map grows together with local_nodes below, so a middle node shared by two elements of
    // the domain gets a single local number.
    std::vector<int> map = LocalNumberMap(*this, mesh->node_list.size());
    const long elements = static_cast<long>(mesh->element_list.size());
    // Indices and lines of the kept elements are collected in step with element_nodes, so that
    // entry k of all three describes the same element after some were dropped. Later steps index
    // the mesh with element_indices unchecked and depend on this filtering.
    std::vector<int> kept_indices;
    std::vector<long> kept_lines;
    element_nodes.clear();
    for (std::size_t k = 0; k < element_indices.size(); ++k)
    {
        const int e = element_indices[k];
        // An element that the mesh does not have is left out of the domain.
        if (e < 0 || e >= elements)
        {
            std::cout << "Warning: no ELE data" << std::endl;
            continue;
        }
        const Mesh_Group::CElem& element = *mesh->element_list[static_cast<std::size_t>(e)];
        const int count = element.NodeCount(quadratic);
        // Checked before the loop reads node_indices, which would otherwise run past the end for
        // an element with corner nodes only in a quadratic build.
        if (static_cast<int>(element.node_indices.size()) < count)
            FailEntry(*this, element_lines[k], "$ELEMENTS",
                      "element " + std::to_string(e) + " has no middle nodes");
        std::vector<int> local(static_cast<std::size_t>(count));
        for (int m = 0; m < count; ++m)
        {
            const std::size_t node = static_cast<std::size_t>(element.node_indices[static_cast<std::size_t>(m)]);
            // A reference, so the number given to a new middle node is stored in the map for the
            // elements that follow. With 5 local nodes so far, the first new middle node becomes 5
            // and the next 6.
            int& number = map[node];
            if (number < 0 && m < element.corner_node_count)
                FailEntry(*this, element_lines[k], "$ELEMENTS",
                          "corner node " + std::to_string(node) + " of element " +
                              std::to_string(e) + " stands in neither $NODES_INNER nor "
                              "$NODES_BORDER");
            // A middle node met for the first time becomes the next local node.
            if (number < 0)
            {
                number = static_cast<int>(local_nodes.size());
                local_nodes.push_back(static_cast<int>(node));
            }
            local[static_cast<std::size_t>(m)] = number;
        }
        element_nodes.push_back(std::move(local));
        kept_indices.push_back(e);
        kept_lines.push_back(element_lines[k]);
    }
    element_indices.swap(kept_indices);
    element_lines.swap(kept_lines);
    if (quadratic)
        total_node_count = static_cast<int>(local_nodes.size());
}

// The groups follow from the node positions alone: the element arrays
// already hold the nodes of the build.
void CheckElementPartition(const CFEMesh& mesh)
{
    // Each element in at most one domain; the first domain that lists it.
    std::vector<int> owner(mesh.element_list.size(), -1);
    // Domains are visited in list order, so a conflict is reported at the later entry and names
    // the domain that claimed the element first.
    for (const auto& domain : subdomain_list)
        for (std::size_t k = 0; k < domain->element_indices.size(); ++k)
        {
            int& first = owner[static_cast<std::size_t>(domain->element_indices[k])];
            if (first >= 0)
                FailEntry(*domain, domain->element_lines[k], "$ELEMENTS",
                          "element " + std::to_string(domain->element_indices[k]) +
                              (first == domain->domain_number
                                   ? std::string(" is listed twice")
                                   : " is listed in domain " + std::to_string(first) + " as well"));
            first = domain->domain_number;
        }
    // Elements still at -1 were claimed by no domain. This is only a warning and the run
    // continues.
    const long missing = static_cast<long>(std::count(owner.begin(), owner.end(), -1));
    if (missing > 0)
        std::cout << "Warning in BuildDomains: " << missing << " of the " << owner.size()
                  << " elements of the mesh are in no domain; they are not assembled"
                  << std::endl;
}

void FindDomainBorderNodes(const CFEMesh& mesh, bool /*quadratic*/)
{
    const long C = mesh.corner_node_count;
    const std::size_t T = mesh.node_list.size();
    // Global border numbers: the nodes used by more than one domain, in
    // node order.
    std::vector<int> border_number(T, -1);
    int next = 0;
    // Nodes beyond the counted range keep -1 and are treated as not on a border. Counts {1, 2, 1,
    // 3} give border numbers {-1, 0, -1, 1}.
    for (std::size_t k = 0; k < T && k < node_domain_count.size(); ++k)
        if (node_domain_count[k] > 1)
            border_number[k] = next++;
    for (const auto& domain : subdomain_list)
    {
        CSubDomain& d = *domain;
        // The four groups in the order of local_nodes.
        std::vector<int> groups[4];  // inner corner, border corner, inner middle, border middle
        // Maps old local numbers to new ones in two passes: first the position within the group,
        // then the start of the group added, since the starts are known only when all groups are
        // complete.
        std::vector<int> new_number(d.local_nodes.size());
        for (std::size_t j = 0; j < d.local_nodes.size(); ++j)
        {
            const int node = d.local_nodes[j];
            const bool border = border_number[static_cast<std::size_t>(node)] >= 0;
            // Relies on the mesh numbering its corner nodes before its middle nodes. A middle node
            // on a border gives 2 + 1 = 3.
            const int g = (node < C ? 0 : 2) + (border ? 1 : 0);
            new_number[j] = static_cast<int>(groups[g].size());
            groups[g].push_back(node);
        }
        d.inner_corner_count = static_cast<int>(groups[0].size());
        d.border_corner_count = static_cast<int>(groups[1].size());
        d.inner_middle_count = static_cast<int>(groups[2].size());
        d.border_middle_count = static_cast<int>(groups[3].size());
        // Where each group begins in the new order (the middle nodes begin at
        // corner_node_count when the lists name exactly the corner nodes).
        const int corners = d.inner_corner_count + d.border_corner_count;
        // Group sizes 3, 2, 4 and 1 give starts 0, 3, 5 and 9; the second inner middle node, at
        // position 1 in its group, becomes local node 6.
        const int starts[4] = {0, d.inner_corner_count, corners, corners + d.inner_middle_count};
        for (std::size_t j = 0; j < d.local_nodes.size(); ++j)
        {
            const int node = d.local_nodes[j];
            const bool border = border_number[static_cast<std::size_t>(node)] >= 0;
            new_number[j] += starts[(node < C ? 0 : 2) + (border ? 1 : 0)];
        }
        // Cleared only after the second pass, which still needs the old order to look up each
        // node's group.
        d.local_nodes.clear();
        for (const std::vector<int>& group : {groups[0], groups[1], groups[2], groups[3]})
            d.local_nodes.insert(d.local_nodes.end(), group.begin(), group.end());
        d.inner_nodes.clear();
        d.border_nodes.clear();
        // Corner groups come before middle groups, so border_nodes follows the order in which the
        // border nodes stand in local_nodes.
        for (int g : {1, 3})
            for (int node : groups[g])
                d.border_nodes.push_back(border_number[static_cast<std::size_t>(node)]);
        // The elements still hold numbers of the old order and would point at wrong nodes without
        // this translation.
        for (std::vector<int>& element : d.element_nodes)
            for (int& number : element)
                number = new_number[static_cast<std::size_t>(number)];
    }
}

void CSubDomain::BuildNodeConnectivity()
{
    node_neighbours.clear();
    node_neighbour_counts.clear();
    if (!mesh)
        return;
    // Built from the reordered local_nodes, so row j of the result belongs to local node j of the
    // final numbering.
    const std::vector<int> map = LocalNumberMap(*this, mesh->node_list.size());
    for (int node : local_nodes)
    {
        std::vector<int> neighbours;
        // Neighbours outside the domain map to -1 and are dropped; the rest keep the order of
        // ConnectedNodes, not ascending local order.
        for (long k : mesh->ConnectedNodes(static_cast<std::size_t>(node)))
            if (k >= 0 && k < static_cast<long>(map.size()) && map[static_cast<std::size_t>(k)] >= 0)
                neighbours.push_back(map[static_cast<std::size_t>(k)]);
        node_neighbour_counts.push_back(static_cast<int>(neighbours.size()));
        node_neighbours.push_back(std::move(neighbours));
    }
}

void CSubDomain::CreateLinearSolver(int storage_model, int blocks, long dimension)
{
    // Releases an earlier system first, so a repeated call replaces it.
    DeleteLinearSolverRecord(linear_solver);
    linear_solver = blocks > 1 ? NewLinearSolverRecordBlocks(storage_model, blocks, dimension)
                               : NewLinearSolverRecord(storage_model, dimension);
    AllocateLinearSolverRecord(linear_solver.get());
}

void CountDomainsPerNode(CFEMesh& mesh, bool quadratic)
{
    const std::size_t N = static_cast<std::size_t>(quadratic ? mesh.total_node_count
                                                             : mesh.corner_node_count);
    const std::size_t nodes = std::min(N, mesh.node_list.size());
    node_domain_count.assign(N, 0);
    for (const auto& domain : subdomain_list)
    {
        // The node marks serve as "already counted in this domain" and are cleared for each
        // domain. A node used by two active elements of one domain and one of another ends with
        // count 2, not 3.
        for (std::size_t k = 0; k < nodes; ++k)
            mesh.node_list[k]->mark = false;
        // Every node of an active element of the domain counts once.
        for (int e : domain->element_indices)
        {
            const Mesh_Group::CElem& element = *mesh.element_list[static_cast<std::size_t>(e)];
            if (!element.mark)
                continue;
            const int count = std::min<int>(element.NodeCount(quadratic),
                                            static_cast<int>(element.nodes.size()));
            for (int m = 0; m < count; ++m)
            {
                Mesh_Group::CNode& node = *element.nodes[static_cast<std::size_t>(m)];
                const std::size_t k = static_cast<std::size_t>(element.node_indices[static_cast<std::size_t>(m)]);
                // In a linear build N is the corner node count, which keeps the index inside
                // node_domain_count.
                if (k < N && !node.mark)
                {
                    ++node_domain_count[k];
                    node.mark = true;
                }
            }
        }
    }
    // Afterwards a node is marked when an active element uses it.
    for (std::size_t k = 0; k < nodes; ++k)
        mesh.node_list[k]->mark = false;
    // Runs over the elements of the whole mesh, so nodes of active elements that belong to no
    // domain are marked as well.
    for (const auto& element : mesh.element_list)
        if (element->mark)
            for (Mesh_Group::CNode* node : element->nodes)
                node->mark = true;
}

void DeleteSubdomains()
{
    // Destroys the domains and with them their equation systems; numbering starts again at 0 for
    // domains made afterwards.
    subdomain_list.clear();
    node_domain_count.clear();
}
