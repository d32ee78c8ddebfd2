// Assembly with a domain decomposition: every domain's elements, source terms
// and Dirichlet conditions into the domain's own system, then every domain
// system added into the process's system.
//
// Layout of a domain system: unknown v of local node j is row j + v n, n the
// domain's corner nodes (its local nodes for the deformation processes,
// whose blocks begin at the domain's dof_offsets); the pressure of
// DEFORMATION_FLOW follows the displacement blocks on the corner nodes. The
// row of the same unknown in the process's system is the local node's mesh
// row plus the variable's equation offset.
#include <algorithm>
#include <iostream>
#include <limits>

#include "control/base/messages.h"
#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"
#include "solvers/subdomain.h"

namespace
{
// The map from the rows of a domain system to those of the process's
// system.
class DomainRows
{
public:
    DomainRows(const CNQProcess& process, const CSubDomain& d)
        : process_(process), d_(d)
    {
        const bool deformation = process.type_code == TYPE_CODE_DEFORMATION ||
                                 process.type_code == TYPE_CODE_DEFORMATION_FLOW;
        n_ = deformation ? d.total_node_count : d.corner_node_count;
        blocks_ = static_cast<int>(process.primary_names.size());
        // The pressure of DEFORMATION_FLOW is not a block of all local nodes.
        if (process.type_code == TYPE_CODE_DEFORMATION_FLOW && blocks_ > 0)
        {
            --blocks_;
            pressure_ = blocks_;
            pressure_row_ = static_cast<long>(blocks_) * n_;
        }
    }
    // The domain rows that carry unknowns: the blocks, then the pressure rows.
    long BlockRows() const { return static_cast<long>(blocks_) * n_; }
    long PressureRows() const { return pressure_ < 0 ? 0 : d_.corner_node_count; }
    long PressureRow() const { return pressure_row_; }
    // The row of the process's system of domain row i; -1 for a row that
    // carries no unknown of the process.
    long Global(long i) const
    {
        if (i >= 0 && i < BlockRows())
            return Row(static_cast<int>(i % n_), static_cast<int>(i / n_));
        if (pressure_ >= 0 && i >= pressure_row_ && i < pressure_row_ + d_.corner_node_count)
            return Row(static_cast<int>(i - pressure_row_), pressure_);
        return -1;
    }

private:
    long Row(int local, int variable) const
    {
        const long node = d_.local_nodes[static_cast<std::size_t>(local)];
        return process_.mesh->node_list[static_cast<std::size_t>(node)]->equation_index +
               process_.equation_offsets[static_cast<std::size_t>(variable)];
    }

    const CNQProcess& process_;
    const CSubDomain& d_;
    int n_ = 0;
    int blocks_ = 0;
    int pressure_ = -1;
    long pressure_row_ = 0;
};

// The element loops load overland flow elements in their global axes.
bool KeepGlobalAxes(const CNQProcess& process)
{
    return process.type_code == TYPE_CODE_OVERLAND_FLOW;
}
}  // namespace

void CNQProcess::AssembleSubdomains()
{
    const bool jfnk = numerics && numerics->nonlinear_method == static_cast<int>(NonLinearMethod::JFNK);
    const bool neumann = time_control && time_control->control_name == "NEUMANN";
    for (std::size_t k = 0; k < subdomain_list.size(); ++k)
    {
        CSubDomain& d = *subdomain_list[k];
        if (!d.linear_solver)
            ExitWithError("Error in CNQProcess::GlobalAssembly: domain " + std::to_string(k) +
                          " has no equation system");
        ActivateLinearSolverRecord(d.linear_solver.get());
        ZeroLinearSolver(d.linear_solver.get());
        // The domain's active elements at their local node numbers.
        for (std::size_t i = 0; i < d.element_indices.size(); ++i)
        {
            Mesh_Group::CElem& element =
                *mesh->element_list[static_cast<std::size_t>(d.element_indices[i])];
            if (!element.mark)
                continue;
            element.quadratic = false;
            fem->domain_node_numbers = d.element_nodes[i].data();
            fem->LoadElementGeometry(element, KeepGlobalAxes(*this));
            fem->subdomain = &d;
            fem->AssembleElement();
            if (neumann)
            {
                // L = 0.5 V^2 min(L, stability coefficient), 1e-5 when below eps
                double& L = time_control->neumann_limit;
                L = 0.5 * element.volume * element.volume * std::min(L, stability_coefficient);
                if (L < std::numeric_limits<double>::epsilon())
                    L = 1e-5;
            }
        }
        fem->subdomain = nullptr;
        fem->domain_node_numbers = nullptr;
        // Source terms, then the Dirichlet conditions (JFNK imposed these
        // before the elements).
        IncorporateSourceTerms(static_cast<int>(k));
        if (!jfnk)
            IncorporateBoundaryConditions(static_cast<int>(k));
    }
}

void CNQProcess::AssembleSubdomainSystems()
{
    LinearSolverRecord& own = *equation_system;
    for (const auto& domain : subdomain_list)
    {
        CSubDomain& d = *domain;
        LinearSolverRecord& local = *d.linear_solver;
        const DomainRows rows(*this, d);
        // The stored entries of the domain rows that carry unknowns, mapped
        // to the process's rows, collected while the domain matrix is current.
        d.transfer.clear();
        ActivateLinearSolverRecord(&local);
        auto collect = [&](long i)
        {
            const long row = rows.Global(i);
            if (row < 0)
                return;
            if (row >= own.dimension || i >= local.dimension)
                ExitWithError("Error in CNQProcess::AssembleSubdomainSystems: row " +
                              std::to_string(i) + " of domain " +
                              std::to_string(d.domain_number) + " falls outside the systems of " +
                              TypeName());
            own.b[static_cast<std::size_t>(row)] += local.b[static_cast<std::size_t>(i)];
            auto visit = [&](long j, double a)
            {
                const long column = a != 0.0 ? rows.Global(j) : -1;
                if (column >= 0)
                    d.transfer.push_back({row, column, a});
            };
            CurrentMatrixVisitRow(i, visit);
        };
        for (long i = 0; i < rows.BlockRows(); ++i)
            collect(i);
        for (long j = 0; j < rows.PressureRows(); ++j)
            collect(rows.PressureRow() + j);
        // Added into the process's matrix.
        ActivateLinearSolverRecord(&own);
        for (const CSubDomain::Transfer& t : d.transfer)
            CurrentMatrixInc(t.row, t.column, t.value);
    }
}
