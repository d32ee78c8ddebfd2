// Boundary conditions of the .bc file and the Dirichlet node records that
// they give a process.
//
// This build reads no .bc file yet: a model without one has no conditions,
// a model with one is refused. The groups and node records are in place for
// the process creation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/names.h"

namespace GEOLIB
{
class GEOObjects;
}
class CNQProcess;

// One boundary condition as read.
class CBoundaryCondition : public ProcessInfo, public GeoInfo, public DistributionInfo
{
};

// All boundary conditions in file order, owned.
extern std::vector<std::unique_ptr<CBoundaryCondition>> boundary_conditions;

// Reads base_path + ".bc": false after "! Error in BCRead: No boundary
// conditions !" when the file cannot be opened.
bool BCRead(const std::string& base_path, GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name);
void DeleteBoundaryConditions();

// One Dirichlet node of one condition in one process.
struct CNodalBoundaryValue
{
    long geo_node_number = -1;         // the mesh node
    long msh_node_number = -1;         // the mesh node plus the variable's offset
    long substitute_node_number = -1;  // the node a conditional record copies
    double node_value = 0.0;           // the value before time scaling
    int CurveIndex = -1;               // -1: no curve
    std::string pcs_pv_name;           // the primary variable of the group
    std::string fct_name;              // empty: no function
    int conditional = 0;
};

// The node records of the conditions of one process type and one primary
// variable.
class CBoundaryConditionsGroup
{
public:
    // Appends the records of the matching conditions to the process
    // (bc_nodes with bc_node_conditions beside them). shift: the offset of
    // the variable's rows in the process's system; a non-empty pv_name
    // replaces pcs_pv_name.
    void Set(CNQProcess* process, int shift, const std::string& pv_name);

    long substitute_node_number = -1;
    std::string group_name;
    std::string pcs_type_name;
    std::string pcs_pv_name;
};

extern std::vector<std::unique_ptr<CBoundaryConditionsGroup>> boundary_condition_groups;

// The first group of the type and variable names; null when there is none.
CBoundaryConditionsGroup* FindBoundaryConditionsGroup(const std::string& pcs_type_name,
                                                      const std::string& pcs_pv_name);
// Removes the first group of the type and variable names, if any.
void DeleteBoundaryConditionsGroup(const std::string& pcs_type_name,
                                   const std::string& pcs_pv_name);
void DeleteBoundaryConditionsGroups();
