// Source terms and Dirichlet conditions in a process's equation system: the
// node records made at creation, scaled by their time curves and functions.
//
// Row of a record: the equation index of its mesh node plus the record's
// offset s (its shifted node number minus its node number), which selects
// the block of the record's primary variable.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "conditions/source_term.h"
#include "control/base/curves.h"
#include "control/base/functions.h"
#include "control/base/messages.h"
#include "control/base/run_phases.h"
#include "control/base/step_state.h"
#include "fem/element_gp_velocity.h"
#include "fem/scalar_element.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"
#include "solvers/subdomain.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The equation row of a record's node in the process's own system, plus the
// offset; a row outside the system ends the run.
long ConditionRow(const CNQProcess& process, long node, long offset, const char* caller)
{
    const CFEMesh& mesh = *process.mesh;
    if (node >= static_cast<long>(mesh.node_list.size()))
        ExitWithError(std::string("Error in ") + caller + ": " + process.TypeName() +
                      " has a condition at node " + std::to_string(node) + ", which the mesh of " +
                      std::to_string(mesh.node_list.size()) + " nodes does not have");
    const long row = mesh.node_list[static_cast<std::size_t>(node)]->equation_index + offset;
    if (row < 0 || row >= process.equation_system->dimension)
        ExitWithError(std::string("Error in ") + caller + ": the condition at node " +
                      std::to_string(node) + " of " + process.TypeName() + " falls on row " +
                      std::to_string(row) + " outside its equation system of " +
                      std::to_string(process.equation_system->dimension) + " equations");
    return row;
}

// The primary variable whose block begins at offset s of the process's
// system; the first when none does.
int VariableOfOffset(const CNQProcess& process, long s)
{
    const std::size_t count = std::min(process.primary_names.size(), process.equation_offsets.size());
    for (std::size_t v = 0; v < count; ++v)
        if (process.equation_offsets[v] == s)
            return static_cast<int>(v);
    return 0;
}

// The records that one incorporation visits and the system they go into:
// every record of the list into the process's own system (subdomain -1), or
// the records of domain k into the domain's system, each at its local node
// in the block of its variable.
class ConditionPass
{
public:
    ConditionPass(CNQProcess& process, int subdomain, std::size_t records,
                  const CNQProcess::DomainConditions& lists, const char* caller)
        : process_(process), lists_(lists), caller_(caller), end_(records)
    {
        if (subdomain < 0)
        {
            system_ = process.equation_system;
            return;
        }
        if (static_cast<std::size_t>(subdomain) >= subdomain_list.size() ||
            static_cast<std::size_t>(subdomain) >= lists.ends.size())
            ExitWithError(std::string("Error in ") + caller + ": " + process.TypeName() +
                          " has no conditions of domain " + std::to_string(subdomain));
        domain_ = subdomain_list[static_cast<std::size_t>(subdomain)].get();
        system_ = domain_->linear_solver.get();
        begin_ = subdomain == 0 ? 0 : lists.ends[static_cast<std::size_t>(subdomain) - 1];
        end_ = lists.ends[static_cast<std::size_t>(subdomain)];
        if (!system_)
            ExitWithError(std::string("Error in ") + caller + ": domain " +
                          std::to_string(subdomain) + " has no equation system");
    }

    std::size_t Begin() const { return begin_; }
    std::size_t End() const { return end_; }
    LinearSolverRecord& System() const { return *system_; }
    const CSubDomain* Domain() const { return domain_; }
    // The record at position p.
    std::size_t Record(std::size_t p) const { return domain_ ? lists_.records[p] : p; }
    // The row of the record at position p, whose mesh node is node and whose
    // offset in the process's system is s; -1 for a record on no node.
    long Row(std::size_t p, long node, long s) const
    {
        if (!domain_)
            return node < 0 ? -1 : ConditionRow(process_, node, s, caller_);
        const int local = lists_.local_nodes[p];
        if (local < 0)
            return -1;
        const int v = VariableOfOffset(process_, s);
        const long block = IsDeformationCode(process_.type_code)
                               ? domain_->dof_offsets[static_cast<std::size_t>(std::min(v, 3))]
                               : static_cast<long>(v) * domain_->corner_node_count;
        const long row = local + block;
        if (row >= system_->dimension)
            ExitWithError(std::string("Error in ") + caller_ + ": the condition at node " +
                          std::to_string(node) + " of " + process_.TypeName() + " falls on row " +
                          std::to_string(row) + " outside the system of domain " +
                          std::to_string(domain_->domain_number) + " of " +
                          std::to_string(system_->dimension) + " equations");
        return row;
    }

private:
    CNQProcess& process_;
    const CNQProcess::DomainConditions& lists_;
    const char* caller_;
    const CSubDomain* domain_ = nullptr;
    LinearSolverRecord* system_ = nullptr;
    std::size_t begin_ = 0;
    std::size_t end_;
};

// Time factor of a Dirichlet record: its curve (with the additive offset
// rule when offset_rule), then its function. False when the curve does not
// cover the time: the condition is not imposed then.
bool BoundaryTimeFactor(const CNodalBoundaryValue& record, bool offset_rule, double& f)
{
    f = 1.0;
    int curve = record.CurveIndex;
    if (curve > 0)
    {
        if (offset_rule && curve > kAdditiveCurveOffset)
            curve -= kAdditiveCurveOffset;
        int valid = 1;
        f = CurveValue(curve, 0, current_time, valid);
        if (valid == 0)
            return false;
    }
    if (!record.fct_name.empty())
    {
        if (const CFCTFunction* function = FCTFindByName(record.fct_name))
        {
            bool valid = true;
            f = function->Value(current_time, valid, 0);
        }
        else
            std::cout << "Warning in CNQProcess::IncorporateBoundaryConditions - no FCT data"
                      << std::endl;
    }
    return true;
}

// A Dirichlet record's value scaled by its time factor f; false for a
// record on no node (a negative one) or at a time its curve does not
// cover.
bool ScaledBoundaryValue(const CNodalBoundaryValue& record, bool offset_rule, double& f,
                         double& value)
{
    if (record.geo_node_number < 0 || !BoundaryTimeFactor(record, offset_rule, f))
        return false;
    value = f * record.node_value;
    return true;
}

// A SYSTEM_DEPENDENT record's stored value renewed from the mean Gauss-point
// velocities v of its term's elements (active ones computed afresh): a line
// element adds v_x, a quadrilateral or triangle gives half the flux
// A (v . n) of the last of its boundary faces.
void RenewSystemDependentValue(CNQProcess& process, CNodalSourceValue& record,
                               const CSourceTerm& term)
{
    const char* who = "Error in CNQProcess::IncorporateSourceTerms: ";
    CFEMesh& mesh = *process.mesh;
    if (!process.fem)
        ExitWithError(std::string(who) + process.TypeName() + " has no element object");
    double value = 0.0;
    for (long e : term.element_ids)
    {
        if (e < 0 || e >= static_cast<long>(mesh.element_list.size()))
            ExitWithError(std::string(who) + "the SYSTEM_DEPENDENT source term names element " +
                          std::to_string(e) + ", which the mesh of " +
                          std::to_string(mesh.element_list.size()) + " elements does not have");
        Mesh_Group::CElem& element = *mesh.element_list[static_cast<std::size_t>(e)];
        if (element.mark)
        {
            process.fem->LoadElementGeometry(element, false);
            process.fem->PrepareElement();
            process.fem->CalcGPVelocities();
        }
        const std::optional<ElementGPVelocity> velocities = process.FindVelocityRecord(e);
        if (!velocities)
            ExitWithError(std::string(who) + "element " + std::to_string(e) + " of " +
                          process.TypeName() + " has no Gauss-point velocity record");
        double v[3] = {0.0, 0.0, 0.0};
        velocities->AverageVelocity(v);
        if (element.type == MshElemType::LINE)
            value += v[0];
        else if (element.type == MshElemType::QUAD || element.type == MshElemType::TRI)
            for (std::size_t f = 0; f < mesh.face_list.size(); ++f)
            {
                const Mesh_Group::CElem& face = *mesh.face_list[f];
                if (face.Parent() != &element)
                    continue;
                if (f >= mesh.face_normal_list.size())
                    ExitWithError(std::string(who) + "boundary face " + std::to_string(f) + " of " +
                                  process.TypeName() + " has no normal");
                const std::array<double, 3>& normal = mesh.face_normal_list[f];
                value = 0.5 * face.volume *
                        (v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2]);
            }
    }
    record.node_value = value;
}

}  // namespace

void CNQProcess::IncorporateConditions()
{
    // Only the type codes that the element object assembles; any other
    // ends the run.
    CalculateElementMatrices();
    IncorporateSourceTerms(-1);
    IncorporateBoundaryConditions(-1);
}

void CNQProcess::IncorporateSourceTerms(int subdomain)
{
    const char* caller = "CNQProcess::IncorporateSourceTerms";
    if (st_nodes.empty())
        return;
    const ConditionPass pass(*this, subdomain, st_nodes.size(), st_domain_conditions, caller);
    std::vector<double>& b = pass.System().b;
    // The evaluated terms add their derivatives to this process's matrix.
    if (!st_node_terms.empty())
        ActivateLinearSolverRecord(&pass.System());
    // A mesh marked LOCAL takes the function of this process's number.
    const bool local_functions = mesh->geo_name.find("LOCAL") != std::string::npos;
    for (std::size_t p = pass.Begin(); p < pass.End(); ++p)
    {
        const std::size_t i = pass.Record(p);
        CNodalSourceValue& record = *st_nodes[i];
        const long node = record.geo_node_number;
        const long s = record.msh_node_number - record.geo_node_number;
        const long row = pass.Row(p, node, s);
        if (row < 0)
            continue;
        // A domain takes its share of a value that several domains take.
        double value = record.node_value;
        if (pass.Domain() && i < st_domain_counts.size() && st_domain_counts[i] > 1)
            value /= st_domain_counts[i];
        CSourceTerm* term = i < st_node_terms.size() ? st_node_terms[i] : nullptr;
        // Values that depend on the state: coupled, analytical,
        // depth-dependent and infiltration terms.
        if (term)
        {
            // The value of this assembly is the one renewed in the last.
            if (record.distribution_type == SYSTEM_DEPENDENT)
                RenewSystemDependentValue(*this, record, *term);
            EvaluateSourceTermNodeValue(value, record, *term);
        }
        // Time factor: the curve, or 1 when the time lies outside it.
        double f = 1.0;
        if (record.CurveIndex > 0)
        {
            int valid = 1;
            f = CurveValue(record.CurveIndex, 0, current_time, valid);
            if (valid == 0)
            {
                std::cout << "\n!!! Time dependent curve is not found. Results are not guaranteed "
                          << std::endl
                          << " in void CNQProcess::IncorporateSourceTerms(const double Scaling)"
                          << std::endl;
                f = 1.0;
            }
        }
        // The term's function replaces the factor.
        if (term && !term->fct_name.empty())
        {
            const CFCTFunction* function =
                local_functions ? FCTFindByIndex(static_cast<std::size_t>(process_number))
                                : FCTFindByName(term->fct_name);
            if (function)
            {
                bool valid = true;
                f = function->Value(current_time, valid, local_functions ? term->fct_method : 0);
            }
            else
                std::cout << "Warning in CNQProcess::IncorporateSourceTerms - no FCT data"
                          << std::endl;
        }
        b[static_cast<std::size_t>(row)] += f * value;
    }
}

void CNQProcess::IncorporateBoundaryConditions(int subdomain)
{
    const char* caller = "CNQProcess::IncorporateBoundaryConditions";
    RunPhaseScope phase(RunPhase::Dirichlet);
    if (bc_nodes.empty())
        return;
    const ConditionPass pass(*this, subdomain, bc_nodes.size(), bc_domain_conditions, caller);
    LinearSolverRecord& eqs = pass.System();
    ActivateLinearSolverRecord(&eqs);
    const int method = numerics ? numerics->nonlinear_method : 0;
    const bool jfnk = method == static_cast<int>(NonLinearMethod::JFNK);
    // Newton-type iterations and deformation solve for increments.
    const bool increments =
        method == static_cast<int>(NonLinearMethod::NEWTON) || jfnk || IsDeformationCode(type_code);
    const std::array<int, kMaxPrimaryVariables> columns = PrimaryNewColumns(caller);
    const std::size_t dof = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(dof_per_node, 0)), primary_names.size());
    for (std::size_t p = pass.Begin(); p < pass.End(); ++p)
    {
        const std::size_t i = pass.Record(p);
        const CNodalBoundaryValue& record = *bc_nodes[i];
        const long node = record.geo_node_number;
        const long row = pass.Row(p, node, record.msh_node_number - node);
        double f = 1.0;
        double value = 0.0;
        if (row < 0 || !ScaledBoundaryValue(record, true, f, value))
            continue;
        if (record.conditional)
        {
            // The value of the first coupled variable named in the
            // condition's variable, at the record's copy node.
            int column = -1;
            for (std::size_t j = 0; j < dof && column < 0; ++j)
                if (record.pcs_pv_name.find(primary_names[j]) != std::string::npos)
                    column = columns[j];
            if (column < 0)
            {
                std::cout << "Warning in CNQProcess::IncorporateBoundaryConditions - the "
                             "conditional condition of "
                          << record.pcs_pv_name << " at node " << node << " names no variable of "
                          << TypeName() << "; it is left out" << std::endl;
                continue;
            }
            value = f * FetchNodeValue(record.substitute_node_number, column);
        }
        if (record.CurveIndex > kAdditiveCurveOffset && std::abs(f) > kEpsilon)
            value = value / f + f;
        // A periodic condition: value sin(6.28318 t / period + phase).
        const CBoundaryCondition* condition =
            i < bc_node_conditions.size() ? bc_node_conditions[i] : nullptr;
        if (condition && condition->periodic)
        {
            if (!(condition->periodic_length > 0.0))
                ExitWithError(
                    "Error in CNQProcess::IncorporateBoundaryConditions: the periodic "
                    "condition of " +
                    record.pcs_pv_name + " of " + TypeName() + " has no positive period");
            value *= std::sin(6.28318 * current_time / condition->periodic_length +
                              condition->periodic_phase);
        }
        if (increments)
        {
            const int old_column = NodeValueColumn(record.pcs_pv_name, caller);
            const double new_value = FetchNodeValue(node, old_column + 1);
            if (record.pcs_pv_name.find("DISPLACEMENT") != std::string::npos)
            {
                value -= new_value + FetchNodeValue(node, old_column);
                if (jfnk && newton_step == 1)
                    StoreNodeValue(node, old_column, value);
            }
            else
                value -= new_value;
        }
        MXRandbed(row, value, eqs.b.data());
    }
}

void CNQProcess::IncorporateBoundaryConditions(int subdomain, int component)
{
    RunPhaseScope phase(RunPhase::Dirichlet);
    static const char* const names[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
    if (component < 0 || component > 2)
        ExitWithError("Error in CNQProcess::IncorporateBoundaryConditions: velocity component " +
                      std::to_string(component) + " is not 0, 1 or 2");
    if (bc_nodes.empty())
        return;
    const char* caller = "CNQProcess::IncorporateBoundaryConditions";
    const ConditionPass pass(*this, subdomain, bc_nodes.size(), bc_domain_conditions, caller);
    LinearSolverRecord& eqs = pass.System();
    ActivateLinearSolverRecord(&eqs);
    const bool newton =
        numerics && numerics->nonlinear_method == static_cast<int>(NonLinearMethod::NEWTON);
    const bool continua = medium_continua.size() >= 2;
    for (std::size_t p = pass.Begin(); p < pass.End(); ++p)
    {
        const CNodalBoundaryValue& record = *bc_nodes[pass.Record(p)];
        if (record.pcs_pv_name.find(names[component]) == std::string::npos)
            continue;
        if (continua)
        {
            const std::size_t c = static_cast<std::size_t>(continuum_index);
            if (c >= primary_names.size() ||
                record.pcs_pv_name.find(primary_names[c]) == std::string::npos)
                continue;
        }
        const long row = pass.Row(p, record.geo_node_number,
                                  record.msh_node_number - record.geo_node_number);
        double f = 1.0;
        double value = 0.0;
        if (row < 0 || !ScaledBoundaryValue(record, false, f, value))
            continue;
        if (record.conditional)
        {
            if (primary_names.empty())
                continue;
            value = f * FetchNodeValue(record.substitute_node_number,
                                       NodeValueColumn(primary_names.front(), caller) + 1);
        }
        if (newton)
            value -= FetchNodeValue(record.geo_node_number,
                                    NodeValueColumn(record.pcs_pv_name, caller));
        MXRandbed(row, value, eqs.b.data());
    }
}

void CNQProcess::BuildEquationIndexTables()
{
    if (!equation_system || !mesh)
        ExitWithError("Error in CNQProcess::BuildEquationIndexTables: " + TypeName() +
                      " has no equation system or mesh");
    LinearSolverRecord& eqs = *equation_system;
    const std::size_t P = primary_names.size();
    eqs.unknown_columns.assign(P, 0);
    eqs.unknown_block_lengths.assign(P, static_cast<int32_t>(mesh->total_node_count));
    eqs.unknown_codes.assign(P, type_code == TYPE_CODE_DEFORMATION_FLOW ? 0 : 2);
    for (std::size_t j = 0; j < P; ++j)
        eqs.unknown_columns[j] =
            NodeValueColumn(primary_names[j], "CNQProcess::BuildEquationIndexTables") + 1;
    // The pressure of the combined deformation-and-pressure system sits on
    // the corner nodes only.
    if (type_code == TYPE_CODE_DEFORMATION_FLOW && P > 0)
        eqs.unknown_block_lengths[P - 1] = static_cast<int32_t>(mesh->corner_node_count);
}
