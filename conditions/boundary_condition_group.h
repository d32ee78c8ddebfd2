// The Dirichlet node records that the boundary conditions give a process,
// one group per process type and primary variable.
//
// When a process is created, each of its primary variables gets a group;
// CBoundaryConditionsGroup::Set finds the mesh nodes of every condition of
// that process and variable and appends one record per node to the process
// (CNQProcess::bc_nodes, with the producing condition beside it in
// CNQProcess::bc_node_conditions). The process applies the records as fixed
// values during assembly, scaled by their curve or function.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CNQProcess;
class CBoundaryCondition;

// One boundary node of one condition in one process.
struct CNodalBoundaryValue
{
    long geo_node_number = -1;         // the mesh node
    long msh_node_number = -1;         // the node plus the variable's shift (MSH NODE: the node)
    long substitute_node_number = -1;  // the node a conditional record copies
    double node_value = 0.0;           // the value before time scaling
    int CurveIndex = -1;               // time curve; -1: none
    std::string pcs_pv_name;           // the primary variable of the group
    std::string fct_name;              // time function of the condition; empty: none
    int conditional = 0;               // 0: an ordinary fixed value
};

class CBoundaryConditionsGroup
{
public:
    // Appends the records of the conditions of this process and of the
    // group's primary variable to the process. shift: the offset of the
    // variable's rows in the process's equation system, added to every
    // geometry node; a non-empty pv_name replaces pcs_pv_name. Sets the
    // mesh's node mode for the process (middle nodes for the displacements
    // of deformation processes) and leaves it so.
    void Set(CNQProcess* process, int shift, const std::string& pv_name);

    long substitute_node_number = -1;
    std::string group_name;     // Set copies pcs_type_name into it
    std::string pcs_type_name;  // the process type name
    std::string pcs_pv_name;    // the primary variable name
};

// All groups, owned, in creation order.
extern std::vector<std::unique_ptr<CBoundaryConditionsGroup>> boundary_condition_groups;

// The first group of the type and variable names; null when there is none.
CBoundaryConditionsGroup* FindBoundaryConditionsGroup(const std::string& pcs_type_name,
                                                      const std::string& pcs_pv_name);
// Removes the first group of the type and variable names, if any.
void DeleteBoundaryConditionsGroup(const std::string& pcs_type_name,
                                   const std::string& pcs_pv_name);
// Deletes every group (the records stay with their processes).
void DeleteBoundaryConditionsGroups();

// Renews the records of every LINEAR polyline group of the process whose
// point lines name functions (CNQProcess::bc_linear_group_starts): each
// supporting value (1e-20 for a value below the machine epsilon, kept in the
// condition) times its function at the current time, interpolated by
// running length at the records' nodes. A point whose function is not found
// is not scaled, after "Warning in CBoundaryConditionsGroup - no FCT data".
// Records that do not match the polyline's nodes end the run.
void RenewLinearPolylineBoundaryValues(CNQProcess& process);

// The values of a LINEAR surface condition at the nodes (positions in the
// process's mesh). The point lines give values to the surface polylines'
// points of those numbers; a node takes the linear interpolation in the
// first fan triangle (two consecutive polyline points and the mean of all
// the polyline's points) that holds it within the condition's epsilon, or 0
// when none does. Neither the condition nor the geometry store is changed.
void InterpolateSurfaceNodeValues(const CBoundaryCondition& condition, const CNQProcess& process,
                                  const std::vector<long>& nodes, std::vector<double>& values);
