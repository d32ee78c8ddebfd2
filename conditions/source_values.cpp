// Source values evaluated during assembly, and the loader of the node-value
// files of PRECIPITATION terms.
#include "conditions/source_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

#include "conditions/source_term.h"
#include "control/base/little_endian.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/storage_models.h"

// Works out nodal source values while a process is assembled, and loads the value files of terms
// whose node values change with time. EvaluateSourceTermNodeValue takes a record's preset value,
// lets a coupled or analytical term replace it, then applies the depth-dependent or infiltration
// law chosen by the record's distribution type. Several of these laws also add to the matrix
// diagonal and store a flux, head or infiltration sum in the process's node values, so a call has
// effects beyond its result. The vector below holds the analytical terms' history per mesh node;
// it is sized at the first history entry and lasts until DeletePastValueArrays empties it. The
// file loader works apart from this, appending or overwriting records in the process's node list.
std::vector<SourceTermPastValues> source_term_past_values;

namespace
{
// Enters both the specific weight, which turns pressures into heads, and the critical depth law,
// so the levels and depths combined with it must be in metres and the times in seconds.
constexpr double kGravity = 9.81;
// The step of the difference quotients of the outflow terms.
constexpr double kDepthStep = 1e-7;
// Concentrations below this, about 2.2e-16, count as 0 in the analytical term, which also removes
// small negative values.
constexpr double kMachineEpsilon = std::numeric_limits<double>::epsilon();
// As a tolerance on time differences this amounts to a test for equality. For a node area it
// separates a real share from none.
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
// pi as the analytical term has always used it.
constexpr double kAnalyticalPi = 3.1415926;
// Newton's method of the Green-Ampt infiltration converges in a handful of
// iterations on its convex residual; this many means it does not.
constexpr int kGreenAmptMaxIterations = 100;

// Stays in the unnamed namespace because source_term_placement.cpp defines a function of the same
// name and signature; with external linkage the two would clash when linked.
std::string TermName(const CSourceTerm& term)
{
    return DistributionTypeName(term.GetDisType()) + " source term of " +
           ProcessTypeName(term.GetPcsType()) + " " + PrimaryVariableName(term.GetPrimaryVar());
}

// The process the term acts on (see conditions/condition_binding.h); a term
// without one, or whose process has no mesh, ends the run.
CNQProcess& TermProcess(const CSourceTerm& term, const char* caller)
{
    // Callers dereference the mesh without a further test, so both the process and its mesh are
    // checked here.
    CNQProcess* process = term.GetPcs();
    if (!process || !process->mesh)
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(term) +
                      " has no process with a mesh");
    return *process;
}

// The node number has to belong to the mesh of the process passed in. For a coupled term the
// record's second node number therefore goes with the coupled process, not with the term's own.
const Mesh_Group::CNode& MeshNode(const CNQProcess& process, long node, const char* caller)
{
    const CFEMesh& mesh = *process.mesh;
    if (node < 0 || node >= static_cast<long>(mesh.node_list.size()))
        ExitWithError(std::string("Error in ") + caller + ": node " + std::to_string(node) +
                      " is not a node of the mesh of " + process.TypeName() + " (" +
                      std::to_string(mesh.node_list.size()) + " nodes)");
    return *mesh.node_list[static_cast<std::size_t>(node)];
}

// The new-level column of a value the process keeps on two levels; a value
// with one column only (the HEAD of LIQUID_FLOW) ends the run.
int NewLevelColumn(const CNQProcess& process, const std::string& name, const char* caller)
{
    // The two levels of a value sit in neighbouring columns under the same name, old before new.
    // If the name is found at column 4, column 5 must carry it too and is returned; otherwise a
    // neighbouring variable would be read as the new level.
    const int column = process.NodeValueColumn(name, caller) + 1;
    if (static_cast<std::size_t>(column) >= process.node_value_names.size() ||
        process.node_value_names[static_cast<std::size_t>(column)] != name)
        ExitWithError(std::string("Error in ") + caller + ": " + process.TypeName() +
                      " keeps no new level of " + name);
    return column;
}

// The medium of the node's first connected element.
CMediumProperties& NodeMedium(const CNQProcess& process, long node, const char* caller,
                              const Mesh_Group::CElem** element = nullptr)
{
    // At a node between two materials the element listed first decides which medium applies, so
    // the result depends on the order of the node's connected elements.
    const Mesh_Group::CNode& n = MeshNode(process, node, caller);
    if (n.connected_elements.empty())
        ExitWithError(std::string("Error in ") + caller + ": node " + std::to_string(node) +
                      " of " + process.TypeName() + " belongs to no element");
    const std::size_t e = static_cast<std::size_t>(n.connected_elements.front());
    const Mesh_Group::CElem& elem = *process.mesh->element_list.at(e);
    const std::size_t group = static_cast<std::size_t>(elem.material_group);
    // The sign is tested first because a negative group cast to size_t becomes a huge index. The
    // slot may also be in range but empty, hence the test of the pointer.
    if (elem.material_group < 0 || group >= medium_properties.size() || !medium_properties[group])
        ExitWithError(std::string("Error in ") + caller + ": the element of node " +
                      std::to_string(node) + " of " + process.TypeName() +
                      " has material group " + std::to_string(elem.material_group) +
                      ", which has no medium properties");
    if (element)
        *element = &elem;
    return *medium_properties[group];
}

// Adds the derivative of a source value to the diagonal of the current
// matrix.
void AddToDiagonal(long node, double value)
{
    // The same number serves as row and column, so the entry falls on the node's own equation.
    matrix_add_entry(node, node, value);
}

// 1 / sqrt(pi D dt), the kernel of one history interval; an interval of no
// length (two entries of the same time, as when a step is assembled twice)
// and a medium without diffusion add nothing.
double HistoryKernel(double D, double dt)
{
    return dt > 0.0 && D > 0.0 ? 1.0 / std::sqrt(kAnalyticalPi * D * dt) : 0.0;
}

// The term's position among the analytical terms: the last one of its
// variable (and of its polyline, for a polyline term); -1 for none.
int AnalyticalTermIndex(const CSourceTerm& term)
{
    // The name lists are parallel, so the index found here also numbers the term's history rows
    // and its stored last value. A term that is not on a polyline is matched by its variable
    // alone.
    const std::string name = PrimaryVariableName(term.GetPrimaryVar());
    const bool polyline = term.GetGeomType() == GEO_POLYLINE;
    int index = -1;
    for (std::size_t i = 0; i < analytical_variable_names.size(); ++i)
        if (analytical_variable_names[i] == name &&
            (!polyline ||
             (i < analytical_polyline_names.size() && analytical_polyline_names[i] == term.geo_name)))
            index = static_cast<int>(i);
    return index;
}

// The record of the term at the node in the process's list; null when the
// term has none there. The records of a term lie in node order one after
// the other, so the search starts behind the last record found.
const CNodalSourceValue* TermRecordAtNode(const CNQProcess& process, const CSourceTerm& term,
                                          long node)
{
    // The hint persists between calls and is shared by all terms and processes. It affects speed,
    // not whether a record is found, because the loop wraps around and visits the whole list. It
    // may lie behind the end of a shorter list; the modulo brings it back, and with an empty list
    // the loop body, and so the modulo by 0, is not reached.
    static std::size_t hint = 0;
    const std::size_t n = std::min(process.st_nodes.size(), process.st_node_terms.size());
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t i = (hint + k) % n;
        if (process.st_node_terms[i] == &term && process.st_nodes[i]->msh_node_number == node)
        {
            hint = i + 1;
            return process.st_nodes[i].get();
        }
    }
    return nullptr;
}

// --- The value files of PRECIPITATION terms ---

// The file of the term that holds at time t: the first at or before the
// start of the process's time, the last at or after the last listed time,
// else that of the time itself or of the largest time below it.
std::size_t DirectFileIndex(const CSourceTerm& term, const CNQProcess& process, double t)
{
    // Needs at least one listed time, which the loader checks beforehand, and ascending times.
    // With times 0, 3600 and 7200 and a start of 0, t = 5000 gives index 1, t = 3600 gives 1 and t
    // = 9000 gives 2. Values hold until the next listed time; nothing is interpolated.
    const std::vector<double>& times = term.direct_times;
    const std::size_t n = times.size();
    const double start = process.time_control ? process.time_control->start_time : 0.0;
    if (t < start || std::abs(t - start) <= kSmallestNormal)
        return 0;
    if (t > times.back() || std::abs(t - times.back()) <= kSmallestNormal)
        return n - 1;
    std::size_t found = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (std::abs(t - times[i]) <= kSmallestNormal)
            return i;
        if (times[i] < t)
            found = i;
    }
    return found;
}
}  // namespace

// --- Entry of the assembly ---

void EvaluateSourceTermNodeValue(double& value, const CNodalSourceValue& record, CSourceTerm& term)
{
    // A coupled term takes precedence over an analytical one. The incoming value matters: it is
    // the weight of the exchange for a coupled term, the outflow width for critical depth off line
    // meshes and the area share for Green-Ampt. The switch runs afterwards and works on whatever
    // was left in value.
    if (term.conditional)
        GetCouplingNODValue(value, term, record);
    else if (term.analytical)
        value = term.AnalyticalNodeValue(record.msh_node_number);
    switch (record.distribution_type)
    {
        case CRITICALDEPTH:
            CriticalDepthSourceValue(value, term, record.msh_node_number);
            break;
        case NORMALDEPTH:
            NormalDepthSourceValue(value, term, record.msh_node_number);
            break;
        case GREEN_AMPT:
            GreenAmptSourceValue(value, term, record.msh_node_number);
            break;
        default:
            break;
    }
}

// Uses the first fluid's density, evaluated without any state. A density of 1000 gives 9810, so a
// pressure of 19620 is a head of 2 above the node.
double SpecificWeight(const char* caller)
{
    if (fluid_properties.empty() || !fluid_properties.front())
        ExitWithError(std::string("Error in ") + caller +
                      ": the specific weight of the water needs the fluid properties (.mfp)");
    return fluid_properties.front()->Density(nullptr) * kGravity;
}

// --- Coupled terms ---

void GetCouplingNODValue(double& value, const CSourceTerm& term, const CNodalSourceValue& record)
{
    ComputeCouplingNODValue(value, term, record);
}

// Brings both sides of a coupled node pair to hydraulic heads, so that they can be compared and
// subtracted whatever variable each process solves for. h_this belongs to the term's own node,
// h_cond to the coupled node, and h_ref is the head that enters the exchange. All are taken from
// the new time level, so they follow the current iterate.
void GetCouplingHeads(const CSourceTerm& term, const CNodalSourceValue& record, double& h_this,
                      double& h_cond, double& h_ref, double& z_cond)
{
    const char* caller = "GetCouplingHeads";
    const CNQProcess& P = TermProcess(term, caller);
    const CNQProcess* Q = FindProcessByTypeName(term.pcs_type_name_cond);
    if (!Q || !Q->mesh)
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(term) +
                      " is coupled to " + term.pcs_type_name_cond +
                      ", which is no process with a mesh");
    const long node = record.msh_node_number;
    const long node_cond = record.msh_node_number_conditional;
    const double z_this = MeshNode(P, node, caller).z;
    z_cond = MeshNode(*Q, node_cond, caller).z;
    const std::string variable = PrimaryVariableName(term.GetPrimaryVar());
    h_this = P.FetchNodeValue(node, NewLevelColumn(P, variable, caller));
    h_cond = Q->FetchNodeValue(node_cond, NewLevelColumn(*Q, term.pcs_pv_name_cond, caller));
    const bool pressure_cond = term.pcs_pv_name_cond == "PRESSURE1";
    if (term.GetPcsType() == OVERLAND_FLOW)
    {
        h_ref = term.node_averaging ? h_this - z_this + z_cond : h_this;
        if (pressure_cond)
            h_cond = h_cond / SpecificWeight(caller) + z_cond;
        return;
    }
    // The term belongs to the subsurface process.
    if (pressure_cond)
        h_cond = h_cond / SpecificWeight(caller) + z_cond;
    // Averaging couples nodes at different elevations, so the water depth is carried over rather
    // than the head. With h_cond = 10.3, z_cond = 10 and z_this = 8, h_ref becomes 8.3 and z_cond
    // 8, which keeps the depth of 0.3. The pressure conversion above has to come first, as it
    // needs the coupled node's own elevation.
    if (term.node_averaging)
    {
        h_ref = h_cond - z_cond + z_this;
        z_cond = z_this;
    }
    else
        h_ref = h_cond;
    // Without this a pressure would be compared with the head h_ref when the upwind side is
    // chosen.
    if (term.GetPrimaryVar() == PRESSURE1)
        h_this = h_this / SpecificWeight(caller) + z_this;
}

// Scales the exchange coefficient by how wet the supplying side is. The head and the node must
// both belong to the process passed in, because the elevation is looked up in that process's mesh.
double CouplingUpwindCoefficient(const CNQProcess& process, double head, const CSourceTerm& term,
                                 long node)
{
    switch (process.GetPcsType())
    {
        case OVERLAND_FLOW:
        {
            const double z = MeshNode(process, node, "CouplingUpwindCoefficient").z;
            // The lower bound keeps the division finite when no storage height is given.
            const double s = term.storage_height > 1e-6 ? term.storage_height : 1e-6;
            const double r = (head - z) / s;
            double factor = 0.0;
            // The factor rises from 0 for a dry node to 1 at the storage height and stays there. A
            // quarter of the height gives 0.25^1.5 = 0.125, half of it gives 0.5^1 = 0.5. At r = 1
            // the exponent is 0 and the power is 1, so the two branches meet without a jump; below
            // the ground the factor remains 0.
            if (r > 1.0)
                factor = 1.0;
            else if (r >= 0.0)
                factor = std::pow(r, 2.0 * (1.0 - r));
            return factor * term.coupling_coefficient;
        }
        // Subsurface processes have no depth-dependent reduction, so the full coefficient applies.
        case GROUNDWATER_FLOW:
        case RICHARDS_FLOW:
            return term.coupling_coefficient;
        default:
            std::cout << "!!!!! Coupling flux upwinding not implemented for this case !!!!!"
                      << std::endl;
            return term.coupling_coefficient;
    }
}

double CouplingExchangeValue(double C, double h_this, double h_ref, double z_cond,
                             const CSourceTerm& term)
{
    switch (term.GetPcsType())
    {
        case OVERLAND_FLOW:
            return term.neglect_surface_water_pressure ? C * (h_ref - z_cond) : C * (h_ref - h_this);
        case GROUNDWATER_FLOW:
            // The groundwater table lies below the bed of the surface water, so the inflow depends
            // on the water depth alone and no longer on h_this. With C = 2, h_ref = 10.3 and
            // z_cond = 10 it is 0.6 however deep the table is. ComputeCouplingNODValue tests the
            // same condition to leave the diagonal at 0; the two tests must be changed together.
            if (z_cond > h_this && term.pcs_type_name_cond == "OVERLAND_FLOW")
                return C * (h_ref - z_cond);
            // Only the part of C * (h_ref - h_this) without the unknown is returned here. The part
            // with h_this is carried by the C that the caller puts on the diagonal.
            return C * h_ref;
        default:
            return C * (h_ref - z_cond);
    }
}

// Turns the node's weight in value into the explicit part of the exchange flux, and adds the part
// that depends on the unknown to the matrix. CouplingExchangeValue and the choice of the diagonal
// entry describe one flux between them, so a change in one needs a matching change in the other.
void ComputeCouplingNODValue(double& value, const CSourceTerm& term, const CNodalSourceValue& record)
{
    const char* caller = "ComputeCouplingNODValue";
    double h_this = 0.0, h_cond = 0.0, h_ref = 0.0, z_cond = 0.0;
    // Has to run before the coupled process is used below: it ends the run when that process or
    // its mesh is absent, which is why Q is dereferenced without a test of its own.
    GetCouplingHeads(term, record, h_this, h_cond, h_ref, z_cond);
    CNQProcess& P = TermProcess(term, caller);
    const CNQProcess* Q = FindProcessByTypeName(term.pcs_type_name_cond);
    // Upwinding by the side the water comes from.
    const double lambda =
        h_this > h_ref
            ? CouplingUpwindCoefficient(P, h_this, term, record.msh_node_number)
            : CouplingUpwindCoefficient(*Q, h_cond, term, record.msh_node_number_conditional);
    // On entry value is the node's share of the exchange area or length; it is overwritten with
    // the flux further down, so the coefficient has to be formed from it here.
    double C = lambda * value;
    if (term.channel)
        C *= h_cond - z_cond + term.channel_width;
    value = CouplingExchangeValue(C, h_this, h_ref, z_cond, term);
    // The exchange coefficient on the diagonal.
    double D = C;
    // Here the diagonal multiplies a pressure instead of a head, so the coefficient per unit of
    // head is divided by the specific weight: a C of 9810 with water of density 1000 becomes 1 per
    // unit of pressure.
    if (term.GetPcsType() == RICHARDS_FLOW)
        D = C / SpecificWeight(caller);
    else if (term.GetPcsType() == GROUNDWATER_FLOW && z_cond > h_this &&
             term.pcs_type_name_cond == "OVERLAND_FLOW")
        D = 0.0;
    // This adds to the matrix on each call, so one record must be evaluated once per assembly of
    // that matrix.
    AddToDiagonal(record.msh_node_number, D);
    // The stored level is the head after any pressure conversion, not the raw primary variable.
    // The process must keep COUPLING on two levels, or the column lookup ends the run.
    P.StoreNodeValue(record.msh_node_number, NewLevelColumn(P, "COUPLING", caller), h_this);
    if (term.neglect_surface_water_pressure)
        value = 0.0;
}

// --- Depth-dependent and infiltration terms ---

double CriticalDepthOutflow(double width, double depth)
{
    // The flow at which specific energy is least: a width of 2 and a depth of 0.5 give 2 *
    // sqrt(9.81 * 0.125), about 2.21. The depth must not be negative, as the root would then be
    // NaN; CriticalDepthSourceValue returns early for that case.
    return width * std::sqrt(kGravity * depth * depth * depth);
}

// K already contains the friction coefficient, the width and the slope factor, so this adds the
// dependence on depth. Without a channel the hydraulic radius is taken as the depth itself; a
// channel also counts its two side walls.
double NormalDepthOutflow(double K, double width, double c3, bool channel, double depth)
{
    if (!channel)
        return K * std::pow(depth, c3 + 1.0);
    const double wetted = width + 2.0 * depth;
    // No width and no depth: no flow (the hydraulic radius is 0/0).
    if (wetted <= 0.0)
        return 0.0;
    // The power is taken of the hydraulic radius. For width 2, depth 0.5 and c3 = 1 the radius is
    // 1 / 3 and the result K * 0.167, against K * 0.25 without the side walls.
    return K * depth * std::pow(width * depth / wetted, c3);
}

// Replaces value, which off line meshes enters as the outflow width, by the negative outflow. The
// derivative goes to the diagonal, so the matrix follows the steep rise of the flow with depth,
// and FLUX receives the outflow as a positive number.
void CriticalDepthSourceValue(double& value, const CSourceTerm& term, long node)
{
    const char* caller = "CriticalDepthSourceValue";
    CNQProcess& P = TermProcess(term, caller);
    const double h = P.FetchNodeValue(node, NewLevelColumn(P, "HEAD", caller));
    const double z = MeshNode(P, node, caller).z;
    // Water up to the storage height stays on the surface; what stands above it can flow off.
    const double d = h - z - term.storage_height;
    const int flux = P.NodeValueColumn("FLUX", caller);
    if (d < 0.0)
    {
        value = 0.0;
        P.StoreNodeValue(node, flux, -0.0);
        return;
    }
    // On line meshes the width is the medium's.
    const double w = P.mesh->max_element_dim == 1 ? NodeMedium(P, node, caller).width : value;
    const double Q = CriticalDepthOutflow(w, d);
    value = -Q;
    // A forward difference instead of the exact derivative. At d = 0, where Q is 0, it still gives
    // w * sqrt(9.81 * 1e-7), about 0.00099 * w, so a node just becoming wet already has an entry.
    AddToDiagonal(node, (CriticalDepthOutflow(w, d + kDepthStep) - Q) / kDepthStep);
    P.StoreNodeValue(node, flux, Q);
}

// Outflow under a friction law with the slope S as driving gradient. Width, friction coefficients
// and the channel flag come from the medium of the node's first element, on a mesh of any
// dimension. The incoming value is not read; it is replaced by the negative outflow.
void NormalDepthSourceValue(double& value, const CSourceTerm& term, long node)
{
    const char* caller = "NormalDepthSourceValue";
    CNQProcess& P = TermProcess(term, caller);
    const Mesh_Group::CElem* element = nullptr;
    const CMediumProperties& medium = NodeMedium(P, node, caller, &element);
    const double w = medium.width;
    const double c1 = medium.surface_friction[0];
    const double c2 = medium.surface_friction[1];
    const double c3 = medium.surface_friction[2];
    // A slope of -1 marks one that was not given and is then taken from the mesh. Any other number
    // is used as it stands.
    double S = term.normal_depth_slope;
    if (S == -1.0)
    {
        if (P.mesh->max_element_dim > 1)
            std::cout << "!!!!! give slope for NORMAL DEPTH in st-file !!!!!" << std::endl;
        // The slope of the element's first two nodes.
        if (element->node_indices.size() < 2)
            ExitWithError(std::string("Error in ") + caller + ": the " + TermName(term) +
                          " takes its slope from an element of fewer than two nodes");
        const Mesh_Group::CNode& a = MeshNode(P, element->node_indices[0], caller);
        const Mesh_Group::CNode& b = MeshNode(P, element->node_indices[1], caller);
        const double L = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                   (b.z - a.z) * (b.z - a.z));
        if (!(L > 0.0))
            ExitWithError(std::string("Error in ") + caller + ": the " + TermName(term) +
                          " takes its slope from an element whose first two nodes coincide");
        // The drop is divided by the length along the element, not by its horizontal projection: a
        // drop of 3 over a horizontal distance of 4 has L = 5 and S = 0.6. The sign is dropped, so
        // the order of the two nodes does not matter.
        S = std::abs(b.z - a.z) / L;
    }
    const double z = MeshNode(P, node, caller).z;
    // The water level is read by column number rather than by name, so this line depends on the
    // order in which the process keeps its node values.
    double d = P.FetchNodeValue(node, 1) - z - term.storage_height;
    double d_step = d + kDepthStep;
    // Both depths are set to 0, not just d. At a depth of -5e-8 the stepped depth would otherwise
    // be positive and give a derivative for a dry node. With both at 0 the difference quotient
    // vanishes.
    if (d < 0.0)
        d = d_step = 0.0;
    const double K = c1 * w * std::pow(S, c2);
    const double Q = NormalDepthOutflow(K, w, c3, medium.channel, d);
    value = -Q;
    AddToDiagonal(node, (NormalDepthOutflow(K, w, c3, medium.channel, d_step) - Q) / kDepthStep);
    P.StoreNodeValue(node, P.NodeValueColumn("FLUX", caller), Q);
}

// Solves F - F0 - M * ln((F + M) / (F0 + M)) = K_dt for the cumulative infiltration F at the end
// of the step. The unknown stands inside the logarithm too, hence the iteration. M = 0 is handled
// apart because with F0 = 0 the logarithm would be infinite and its product with 0 NaN. For M > 0
// the caller guarantees F0 + M > 0.
double GreenAmptInfiltration(double F0, double M, double K_dt, const char* caller)
{
    // Without suction the infiltration is the conductivity over the step.
    if (M == 0.0)
        return F0 + K_dt;
    double F = F0;
    for (int i = 0; i < kGreenAmptMaxIterations; ++i)
    {
        // At F = 0 the derivative 1 - M / (M + F) is 0 and the Newton step would divide by it, so
        // a dry start is moved slightly off zero.
        if (F == 0.0)
            F = 1e-5;
        // One Newton step. With F0 = 1, M = 1 and K_dt = 0.5 the first step goes from 1 to 1 + 0.5
        // / 0.5 = 2, the second to about 1.858.
        const double next =
            F + (M * std::log((M + F) / (F0 + M)) + (F0 - F) + K_dt) / (1.0 - M / (M + F));
        // The tolerance is absolute, in the units of F. A NaN fails the comparison, so it runs
        // into the iteration limit and ends the run instead of being returned.
        const bool done = std::abs(next - F) <= 1e-10;
        F = next;
        if (done)
            return F;
    }
    // Control must not come back from this call, since the function has no value to return after
    // it.
    ExitWithError(std::string("Error in ") + caller +
                  ": the Green-Ampt infiltration did not converge in " +
                  std::to_string(kGreenAmptMaxIterations) + " Newton iterations (F0 = " +
                  DoubleText(F0) + ", M = " + DoubleText(M) + ", K dt = " + DoubleText(K_dt) + ")");
}

// Turns the node's area share in value into the negative infiltration flux. The old level of
// COUPLING holds the infiltration summed up to the start of the step and the new level receives
// the sum at its end. The old level is only read here, so evaluating the step again does not add
// the infiltration twice.
void GreenAmptSourceValue(double& value, const CSourceTerm& term, long node)
{
    const char* caller = "GreenAmptSourceValue";
    CNQProcess& P = TermProcess(term, caller);
    const double z = MeshNode(P, node, caller).z;
    // The ponded depth; a head below the ground counts as no ponding instead of reducing the
    // suction.
    const double h0 = std::max(P.FetchNodeValue(node, NewLevelColumn(P, "HEAD", caller)) - z, 0.0);
    const int coupling = NewLevelColumn(P, "COUPLING", caller) - 1;
    const double F0 = P.FetchNodeValue(node, coupling);
    const double M = (term.green_ampt_suction + h0) * term.green_ampt_moisture_deficit;
    // The logarithm needs F0 + M > 0.
    if (M < 0.0 || (M > 0.0 && F0 + M <= 0.0))
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(term) + " at node " +
                      std::to_string(node) + " has the suction term M = " + DoubleText(M) +
                      " and the infiltration F0 = " + DoubleText(F0) +
                      "; the infiltration needs M >= 0 and F0 + M > 0");
    const double dt = time_step_size;
    double q = 0.0;
    if (dt > 0.0)
    {
        const double F = GreenAmptInfiltration(F0, M, term.green_ampt_conductivity * dt, caller);
        // The mean rate over the step, capped by the largest rate allowed. With F0 = 1, F = 1.858,
        // dt = 1 and a cap of 0.5, q is 0.5.
        q = std::min((F - F0) / dt, term.green_ampt_max_rate);
    }
    // The sum is rebuilt from the capped rate, 1.5 in that example, so that the next step starts
    // from the water that really entered and not from the uncapped F.
    P.StoreNodeValue(node, coupling + 1, F0 + dt * q);
    value = -q * value;
}

// --- Analytical terms ---

void SetNodePastValue(const CSourceTerm& term, long node, int row, double value)
{
    const CNQProcess* P = term.GetPcs();
    if (!P)
    {
        std::cout << "Warning in SetNodePastValue - no PCS data" << std::endl;
        return;
    }
    const std::size_t m = term.analytical_max_history;
    const std::size_t count = static_cast<std::size_t>(std::max(term.analytical_term_count, 0));
    // The storage for all nodes and analytical terms is made at once by the first call. Its size
    // is not adjusted later, so a change in the number of nodes or terms requires
    // DeletePastValueArrays first.
    if (source_term_past_values.empty())
    {
        const std::size_t nodes = P->node_value_count > 0 ? P->node_values.Rows() : 0;
        SourceTermPastValues fresh;
        fresh.history.assign(2 * count, std::vector<double>(m, 0.0));
        fresh.initial_values.assign(count, -1.0);
        source_term_past_values.assign(nodes, fresh);
    }
    if (node < 0 || static_cast<std::size_t>(node) >= source_term_past_values.size() || row < 0 ||
        static_cast<std::size_t>(row) >= 2 * count || m < 2)
        ExitWithError("Error in SetNodePastValue: the " + TermName(term) + " has no history row " +
                      std::to_string(row) + " at node " + std::to_string(node) + " (" +
                      std::to_string(count) + " analytical terms with " + std::to_string(m) +
                      " history entries, " + std::to_string(source_term_past_values.size()) +
                      " nodes)");
    SourceTermPastValues& past = source_term_past_values[static_cast<std::size_t>(node)];
    // Odd rows hold concentrations. The value of the first step becomes the reference from which
    // the analytical term measures changes; until then it is -1.
    if (time_step_number == 1 && row % 2 == 1)
        past.initial_values[static_cast<std::size_t>(row - 1) / 2] = value;
    std::vector<double>& entries = past.history[static_cast<std::size_t>(row)];
    const std::size_t step = static_cast<std::size_t>(std::max(time_step_number, 0));
    if (m < std::max<std::size_t>(10, step) && step >= m)
    {
        // A full history: the oldest entry keeps the mean of all that fell
        // out of it.
        const double steps_beyond = static_cast<double>(step - m);
        // A running mean whose weight grows with the steps beyond the history. With m = 20, step
        // 21 averages the last two entries equally and step 22 weights them 2 to 1. It must
        // precede the shift, which overwrites entry m - 2.
        entries[m - 1] = (steps_beyond * entries[m - 1] + entries[m - 2]) / (steps_beyond + 1.0);
        for (std::size_t k = m - 1; k > 1;)
        {
            --k;
            entries[k] = entries[k - 1];
        }
    }
    else
        for (std::size_t k = std::min(step, m); k > 1;)
        {
            --k;
            entries[k] = entries[k - 1];
        }
    entries[0] = value;
}

// Keeps the latest result for the steps in which the term is not recomputed. A node or index out
// of range is ignored silently, and the later lookup then yields 0.
void CSourceTerm::StoreAnalyticalValue(long node, int term_index, double value)
{
    if (node < 0 || static_cast<std::size_t>(node) >= source_term_past_values.size() ||
        term_index < 0 || term_index >= analytical_term_count)
        return;
    std::vector<double>& last = source_term_past_values[static_cast<std::size_t>(node)].last_values;
    if (last.empty())
        last.assign(static_cast<std::size_t>(analytical_term_count), 0.0);
    last[static_cast<std::size_t>(term_index)] = value;
}

// Diffusive exchange computed from the concentration history at the node: a sum of past
// concentration changes, each weighted by a kernel of the time gone by. It records the current
// time and concentration, sums over the history, scales by area, factor and effective diffusion,
// and limits the result where the node's own elements supply the area.
double CSourceTerm::AnalyticalNodeValue(long node)
{
    const char* caller = "CSourceTerm::AnalyticalNodeValue";
    // Apparent and effective diffusion.
    const double retarded = analytical_porosity + analytical_sorption_a * analytical_sorption_b;
    if (analytical_tortuosity == 0.0 || retarded == 0.0)
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(*this) + " has " +
                      (analytical_tortuosity == 0.0
                           ? std::string("tortuosity 0")
                           : std::string("porosity plus sorption 0")) +
                      ", which makes its diffusion coefficient infinite");
    // Sorption slows the apparent diffusion but does not enter the effective one. With diffusion
    // 1e-9, porosity 0.2, tortuosity 2 and a sorption product of 0.2, D_e is 1e-10 and D_a is
    // 2.5e-10.
    const double D_a =
        analytical_diffusion * analytical_porosity / (analytical_tortuosity * retarded);
    const double D_e = analytical_diffusion * analytical_porosity / analytical_tortuosity;

    CNQProcess* P = GetPcs();
    if (!P || !P->mesh)
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(*this) +
                      " has no process with a mesh");
    double c = P->FetchNodeValue(
        node, P->NodeValueColumn(PrimaryVariableName(GetPrimaryVar()), caller));
    if (c < kMachineEpsilon)
        c = 0.0;
    // The area share was stored when the records were created. It is 0 for terms placed on
    // surfaces or domains, and that 0 selects the element-based area further down.
    const CNodalSourceValue* record = TermRecordAtNode(*P, *this, node);
    const double A = record ? record->node_area : 0.0;

    const int v = AnalyticalTermIndex(*this);
    if (v < 0 || v >= analytical_term_count)
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(*this) +
                      " is not among the " + std::to_string(analytical_term_count) +
                      " analytical terms of the source term file");
    if (analytical_update_interval < 1)
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(*this) +
                      " is recomputed every " + std::to_string(analytical_update_interval) +
                      " steps; the interval must be 1 or more");
    const std::size_t vv = static_cast<std::size_t>(v);
    // With an interval of 5 the steps 1, 6 and 11 recompute. Step 1 always does, so a stored value
    // exists before it is first asked for. The skipped steps add no history entry either.
    if ((time_step_number - 1) % analytical_update_interval != 0)
    {
        // Between recomputations: the value of the last one.
        if (node < 0 || static_cast<std::size_t>(node) >= source_term_past_values.size())
            return 0.0;
        const std::vector<double>& last = source_term_past_values[static_cast<std::size_t>(node)].last_values;
        return vv < last.size() ? last[vv] : 0.0;
    }
    SetNodePastValue(*this, node, 2 * v, current_time);
    SetNodePastValue(*this, node, 2 * v + 1, c);

    // The reference is taken after the two pushes because the first of them may still create the
    // storage; they have also checked the node and the rows.
    const SourceTermPastValues& past = source_term_past_values[static_cast<std::size_t>(node)];
    const std::vector<double>& T = past.history[2 * vv];
    const std::vector<double>& C = past.history[2 * vv + 1];
    const double c0 = past.initial_values[vv];
    // Entries not yet filled may be included: two neighbours both still at time 0 give the same
    // interval twice below, so their kernels cancel.
    const std::size_t n = std::min<std::size_t>(
        {analytical_history_length, static_cast<std::size_t>(std::max(time_step_number, 10)),
         T.size()});
    if (n < 2)
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(*this) +
                      " keeps a history of " + std::to_string(n) +
                      " entries; it needs at least 2");
    // The concentration changes, each with the kernels of its interval.
    double sum = 0.0;
    // Runs from the oldest entry to the newest but one; entry 0 is added after the loop, which
    // also keeps the unsigned counter from passing below 0.
    for (std::size_t i = n - 1; i >= 1; --i)
    {
        // The oldest entry has no predecessor, so its interval is assumed as long as the next one.
        // For times 3, 2, 1 the entry at time 1 gets a = 1 + 2 = 3 and b = 2, the entry at time 2
        // gets a = 2 and b = 1.
        const double a = i == n - 1 ? (T[i - 1] - T[i]) + (T[0] - T[i]) : T[0] - T[i + 1];
        const double b = T[0] - T[i];
        sum += (HistoryKernel(D_a, b) - HistoryKernel(D_a, a)) * (C[i] - c0);
    }
    // The newest change has one kernel, over the latest interval. If that interval is 0 the kernel
    // is 0 and the term drops out.
    sum -= (C[0] - c0) * HistoryKernel(D_a, T[0] - T[1]);

    double area = A;
    // Practically no limit; it stays in force for nodes with a stored area share.
    double limit = 1e99;
    // Written as a negated comparison so that a NaN area also takes the element-based branch.
    if (!(A >= kSmallestNormal))
    {
        // The node's share of its elements, and the mass it holds.
        double V = 0.0;
        double G = 0.0;
        for (long e : MeshNode(*P, node, caller).connected_elements)
        {
            const Mesh_Group::CElem& elem = *P->mesh->element_list.at(static_cast<std::size_t>(e));
            // At least 1, so an element without corner nodes does not cause a division by zero.
            const double corners = std::max(elem.corner_node_count, 1);
            const std::size_t group = static_cast<std::size_t>(elem.material_group);
            const double geometry_area =
                elem.material_group >= 0 && group < medium_properties.size() && medium_properties[group]
                    ? medium_properties[group]->geo_area
                    : 1.0;
            V += elem.volume / corners;
            G += geometry_area / corners;
        }
        limit = c * G * V;
        area = 2.0 * V;
    }
    double s = area * analytical_factor * sum * D_e;
    // No more than the node holds leaves it in one step.
    const double outflow = std::abs(s) * time_step_size;
    // Scaling keeps the sign: with a limit of 4, |s| = 2 and a step of 4 the outflow would be 8,
    // so s is halved. A concentration of 0 gives the limit 0 and stops the exchange.
    if (limit < outflow)
        s *= limit / outflow;
    StoreAnalyticalValue(node, v, s);
    return s;
}

// Drops the history, the initial values and the stored last results of all terms together. The
// next history entry builds the storage anew for the sizes then valid.
void CSourceTerm::DeletePastValueArrays()
{
    source_term_past_values.clear();
}

// --- PRECIPITATION value files ---

std::string CSourceTerm::LoadDirectValuesAtTime(double time)
{
    const char* caller = "CSourceTerm::LoadDirectValuesAtTime";
    CNQProcess& P = TermProcess(*this, caller);
    if (direct_times.empty() || direct_files.size() != direct_times.size())
        ExitWithError(std::string("Error in ") + caller + ": the " + TermName(*this) + " (" +
                      direct_file_name + ") lists no value files");
    // The parts are joined as they are, so the directory has to end with its separator or be
    // empty.
    const std::string path = model_directory + direct_files[DirectFileIndex(*this, P, time)];
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ExitWithError("Could not find file " + path);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // int32 N, then N pairs of an int32 node and a float64 value.
    constexpr std::size_t kPairBytes = 12;
    if (bytes.size() < 4)
        ExitWithError(std::string("Error in ") + caller + ": " + path +
                      " is shorter than its value count");
    const std::int32_t N = Int32FromLittleEndian(bytes.data());
    // The size must match exactly: 3 pairs take 4 + 3 * 12 = 40 bytes. The sign is tested first
    // because a negative count would turn into a huge unsigned number.
    if (N < 0 || bytes.size() != 4 + kPairBytes * static_cast<std::size_t>(N))
        ExitWithError(std::string("Error in ") + caller + ": " + path + " announces " +
                      std::to_string(N) + " node values in " + std::to_string(bytes.size()) +
                      " bytes; that count takes " +
                      std::to_string(4 + kPairBytes * static_cast<std::size_t>(std::max(N, 0))));
    const std::size_t count = static_cast<std::size_t>(N);
    const long mesh_nodes = static_cast<long>(P.mesh->node_list.size());
    for (std::size_t k = 0; k < count; ++k)
    {
        // All nodes are checked before the first record is touched, so a bad entry at the end
        // cannot leave part of the file applied.
        const long node = Int32FromLittleEndian(bytes.data() + 4 + kPairBytes * k);
        if (node < 0 || node >= mesh_nodes)
            ExitWithError(std::string("Error in ") + caller + ": " + path + ": value " +
                          std::to_string(k + 1) + " names node " + std::to_string(node) +
                          ", which the mesh of " + P.TypeName() + " (" +
                          std::to_string(mesh_nodes) + " nodes) does not have");
    }
    // A negative index marks a term that has not been loaded. Afterwards it is the position of the
    // term's first record, so records must not be inserted or removed in front of it between
    // loads.
    const bool first_load = direct_first_record < 0;
    if (first_load)
    {
        // The records of the process that have no term get a null beside
        // them, so that the new records sit beside their term.
        P.st_node_terms.resize(P.st_nodes.size(), nullptr);
        direct_first_record = static_cast<int>(P.st_node_terms.size());
    }
    else
    {
        // Later files overwrite the records of the first one.
        std::size_t held = 0;
        const std::size_t first = static_cast<std::size_t>(direct_first_record);
        while (first + held < P.st_node_terms.size() && first + held < P.st_nodes.size() &&
               P.st_node_terms[first + held] == this)
            ++held;
        // Overwriting needs one existing record per pair. More pairs would run into the records of
        // another term or past the end, and fewer would leave old values in force.
        if (held != count)
            ExitWithError(std::string("Error in ") + caller + ": " + path + " holds " +
                          std::to_string(count) + " node values; the first value file of the " +
                          TermName(*this) + " held " + std::to_string(held));
    }
    for (std::size_t k = 0; k < count; ++k)
    {
        const unsigned char* pair = bytes.data() + 4 + kPairBytes * k;
        if (first_load)
        {
            P.st_nodes.push_back(std::make_shared<CNodalSourceValue>());
            P.st_node_terms.push_back(this);
        }
        // The k-th pair goes to the term's k-th record in both cases. The node number is rewritten
        // as well, so a later file may list its nodes in another order.
        CNodalSourceValue& record = *P.st_nodes[static_cast<std::size_t>(direct_first_record) + k];
        record.msh_node_number = record.geo_node_number = Int32FromLittleEndian(pair);
        record.distribution_type = GetDisType();
        record.node_value = DoubleFromLittleEndian(pair + 4);
        record.CurveIndex = CurveIndex;
    }
    return path;
}
