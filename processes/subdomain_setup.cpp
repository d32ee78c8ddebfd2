// The build of the domains for the processes of the model and the condition
// records of each process by domain.
#include "processes/subdomain_setup.h"

#include <algorithm>
#include <iostream>

#include "conditions/boundary_condition_group.h"
#include "conditions/nodal_source_value.h"
#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"
#include "solvers/subdomain.h"

namespace
{
// Selects the codes whose domain blocks run over total_node_count, not just the corner nodes.
// DEFORMATION_H2 is absent because CheckDomainSupport ends the run for it before the block offsets
// are set.
bool QuadraticCode(int code)
{
    return code == TYPE_CODE_DEFORMATION || code == TYPE_CODE_DEFORMATION_FLOW;
}

// What the domain path does not assemble ends the run before the first step.
void RefuseOnDomains(const CNQProcess& p, const std::string& what)
{
    ExitNotBuilt("BuildDomains", "assemble " + what + " of " + p.TypeName() +
                                     " on the domains of a domain decomposition");
}

// Called for every process before any domain is touched, so a refusal comes before domain nodes,
// elements or systems are built.
void CheckDomainSupport(const CNQProcess& p, const CFEMesh* mesh)
{
    if (p.type_code == TYPE_CODE_DEFORMATION_H2)
        RefuseOnDomains(p, "the displacements and pressures");
    // All processes share the domains' node and element indices, which are positions in the lists
    // of one mesh; on another mesh they would address unrelated nodes.
    if (p.mesh != mesh)
        RefuseOnDomains(p, "the elements of another mesh than the domains'");
    if (p.numerics && p.numerics->storage_model == STORAGE_JAGGED_DIAGONAL)
        RefuseOnDomains(p, "the jagged-diagonal storage (storage model 5)");
    if (p.numerics && p.numerics->fct_method > 0)
        RefuseOnDomains(p, "the flux-corrected transport");
    // An empty name, PARTITIONED and a name that is no process type all pass.
    if (!p.cpl_type_name.empty() && p.cpl_type_name != "PARTITIONED" &&
        IsProcessTypeName(p.cpl_type_name))
        RefuseOnDomains(p, "the coupling values with " + p.cpl_type_name);
    // Coupled and depth-dependent terms add their derivatives to the
    // diagonal of the process's own rows.
    for (std::size_t i = 0; i < p.st_nodes.size() && i < p.st_node_terms.size(); ++i)
    {
        // The type is read from the node record, so a critical or normal depth is refused even
        // where the term pointer is null.
        const int type = p.st_nodes[i]->distribution_type;
        if ((p.st_node_terms[i] && p.st_node_terms[i]->conditional) || type == CRITICALDEPTH ||
            type == NORMALDEPTH)
            RefuseOnDomains(p, "the coupled and depth-dependent source terms");
    }
}

// The unknowns per node and the equations that a domain's system needs for
// the process.
void DomainNeed(const CNQProcess& p, const CSubDomain& d, int& blocks, long& dimension)
{
    // At least one unknown, so a process without primary names still asks for a system. For
    // DEFORMATION_FLOW n also counts the pressure, which makes the dimension an upper bound: 3
    // names, 8 nodes and 4 corner nodes give 3 * 8 + 4 = 28 rows, of which DomainRows in the
    // assembly uses 2 * 8 + 4 = 20.
    const int n = std::max<int>(1, static_cast<int>(p.primary_names.size()));
    blocks = n;
    dimension = static_cast<long>(n) * static_cast<long>(d.local_nodes.size());
    if (p.type_code == TYPE_CODE_DEFORMATION)
        dimension = static_cast<long>(n) * d.total_node_count;
    else if (p.type_code == TYPE_CODE_DEFORMATION_FLOW)
        dimension = static_cast<long>(n) * d.total_node_count + d.corner_node_count;
}

void PrintDomain(const CSubDomain& d)
{
    std::cout << "    Domain:" << d.domain_number << std::endl;
}
}  // namespace

void BuildDomains()
{
    if (subdomain_list.empty() || process_list.empty())
        return;
    // The domains follow the first deformation process (quadratic), else the
    // first process.
    CNQProcess* chosen = process_list.front().get();
    // One numbering serves all processes. A process without displacements can work on quadratic
    // domains because its rows run over the corner nodes alone.
    for (const auto& p : process_list)
        if (ProcessTypeIsDeformation(p->GetPcsType()))
        {
            chosen = p.get();
            break;
        }
    const bool quadratic = ProcessTypeIsDeformation(chosen->GetPcsType());
    CFEMesh* mesh = chosen->mesh;
    if (!mesh)
        ExitWithError("Error in BuildDomains: " + chosen->TypeName() + " has no mesh");
    for (const auto& p : process_list)
        CheckDomainSupport(*p, mesh);

    std::cout << "->Create DOM" << std::endl << "  Create domain nodes" << std::endl;
    for (const auto& d : subdomain_list)
    {
        d->mesh = mesh;
        PrintDomain(*d);
        d->BuildNodeList();
    }
    std::cout << "  Create domain elements" << std::endl;
    for (const auto& d : subdomain_list)
    {
        PrintDomain(*d);
        d->BuildElementList(quadratic);
    }
    CheckElementPartition(*mesh);
    // The domains that use each node, counted over the local nodes.
    node_domain_count.assign(mesh->node_list.size(), 0);
    // A node on the border of two domains ends with 2. The local node lists of all domains must be
    // complete before this loop.
    for (const auto& d : subdomain_list)
        for (int node : d->local_nodes)
            ++node_domain_count[static_cast<std::size_t>(node)];
    std::cout << "  Find nodes on borders" << std::endl;
    FindDomainBorderNodes(*mesh, quadratic);
    std::cout << "  Find the connected nodes for each node" << std::endl;
    for (const auto& d : subdomain_list)
        d->BuildNodeConnectivity();

    std::cout << "  Create domain EQS" << std::endl;
    // The chosen process decides the storage of every domain system, also for the other processes
    // that assemble into it.
    const int storage_model = chosen->numerics ? chosen->numerics->storage_model : STORAGE_ROWS;
    for (const auto& d : subdomain_list)
    {
        PrintDomain(*d);
        // The deformation blocks: unknown i from i times the local nodes.
        if (QuadraticCode(chosen->type_code))
            for (std::size_t i = 0; i < chosen->primary_names.size() && i < d->dof_offsets.size(); ++i)
                d->dof_offsets[i] = static_cast<int>(i) * d->total_node_count;
        // Each process in turn zeroes and fills the same domain system, so it is sized for the
        // largest. The two maxima are taken separately and may come from different processes.
        int blocks = 1;
        long dimension = 0;
        for (const auto& p : process_list)
        {
            int b = 1;
            long n = 0;
            DomainNeed(*p, *d, b, n);
            blocks = std::max(blocks, b);
            dimension = std::max(dimension, n);
        }
        d->CreateLinearSolver(storage_model, blocks, dimension);
    }
}

// Without a mesh the counts stay as they are; AssignSourceTermNodesToSubdomains then returns
// before reading them.
void CountDomainsPerNode(CNQProcess& process)
{
    if (process.mesh)
        CountDomainsPerNode(*process.mesh, QuadraticCode(process.type_code));
}

// Fills flat lists, one domain after the other: the records of domain k run from ends[k - 1] (0
// for the first) up to, not including, ends[k]. With two records in domain 0 and three in domain
// 1, ends is 2, 5. A record on a shared node is listed once in every domain that holds the node.
void CNQProcess::AssignSourceTermNodesToSubdomains()
{
    bc_domain_conditions = DomainConditions();
    st_domain_conditions = DomainConditions();
    st_domain_counts.assign(st_nodes.size(), 1);
    if (subdomain_list.empty() || !mesh)
        return;
    // Mesh node -> local number of the domain (the first one listed).
    std::vector<int> local(mesh->node_list.size(), -1);
    auto add = [&](DomainConditions& lists, std::size_t i, long node)
    {
        // Nodes outside the mesh and nodes not in the current domain (-1) are skipped.
        if (node >= 0 && node < static_cast<long>(local.size()) &&
            local[static_cast<std::size_t>(node)] >= 0)
        {
            lists.records.push_back(i);
            lists.local_nodes.push_back(local[static_cast<std::size_t>(node)]);
        }
    };
    for (const auto& domain : subdomain_list)
    {
        const std::vector<int>& g = domain->local_nodes;
        // Runs backwards so that the lowest position is written last and wins: for nodes 7, 9, 7
        // node 7 gets local number 0.
        for (std::size_t j = g.size(); j-- > 0;)
            local[static_cast<std::size_t>(g[j])] = static_cast<int>(j);
        for (std::size_t i = 0; i < bc_nodes.size(); ++i)
            add(bc_domain_conditions, i, bc_nodes[i]->geo_node_number);
        // Pushed even when the domain received no record, which keeps ends aligned with
        // subdomain_list.
        bc_domain_conditions.ends.push_back(bc_domain_conditions.records.size());
        for (std::size_t i = 0; i < st_nodes.size(); ++i)
            add(st_domain_conditions, i, st_nodes[i]->geo_node_number);
        st_domain_conditions.ends.push_back(st_domain_conditions.records.size());
        // Clears just the entries this domain set; left in place, they would pass as local numbers
        // of the next domain.
        for (int node : g)
            local[static_cast<std::size_t>(node)] = -1;
    }
    // Each domain that uses the node of a source term takes its share.
    for (std::size_t i = 0; i < st_nodes.size(); ++i)
    {
        const long node = st_nodes[i]->geo_node_number;
        // A node that no domain counts keeps 1, so the count is never zero.
        if (node >= 0 && node < static_cast<long>(node_domain_count.size()))
            st_domain_counts[i] = std::max(1, node_domain_count[static_cast<std::size_t>(node)]);
    }
}

void SetUpDomainDecomposition()
{
    if (subdomain_list.empty())
        return;
    BuildDomains();
    for (const auto& p : process_list)
    {
        // The counts must be renewed for this process before its source terms read them, and both
        // steps need the local nodes from BuildDomains.
        p->ApplyDeactivatedSubdomains();
        CountDomainsPerNode(*p);
        p->AssignSourceTermNodesToSubdomains();
    }
    // No longer needed here, since each process holds its own copy in st_domain_counts.
    node_domain_count.clear();
}
