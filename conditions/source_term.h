// Source terms of the .st file and the node records that they give a process.
//
// This build reads no .st file yet: a model without one has no source terms,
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
class CFEMesh;

// One source term as read.
class CSourceTerm : public ProcessInfo, public GeoInfo, public DistributionInfo
{
};

// All source terms in file order, owned.
extern std::vector<std::unique_ptr<CSourceTerm>> source_terms;

// Reads base_path + ".st": false after "! Warning in STRead: No source terms
// !" when the file cannot be opened.
bool STRead(const std::string& base_path, GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name);
void DeleteSourceTerms();

// One node of a source term (or of a Neumann-type value) in one process.
struct CNodalSourceValue
{
    long geo_node_number = -1;  // the mesh node
    long msh_node_number = -1;  // its row in the process's equation system
    double node_value = 0.0;    // the node's share of the source value
    double node_area = 0.0;
    int CurveIndex = -1;                     // -1: no curve
    long msh_node_number_conditional = -1;   // the paired node of a coupled term
    int distribution_type = 0;               // DistributionTypeId of the term
};

// The node records of the source terms of one process type and one primary
// variable.
class CSourceTermGroup
{
public:
    // Appends the records of the matching source terms to the process
    // (st_nodes with st_node_terms beside them). shift: the offset of the
    // variable's rows; a non-empty pv_name replaces pcs_pv_name.
    void Set(CNQProcess* process, int shift, const std::string& pv_name);

    std::string pcs_type_name;
    std::string pcs_pv_name;
    CFEMesh* mesh = nullptr;       // not owned
    CFEMesh* mesh_cond = nullptr;  // not owned
    std::string fct_name;
};

extern std::vector<std::unique_ptr<CSourceTermGroup>> source_term_groups;

// The first group of the type and variable names; null when there is none.
CSourceTermGroup* FindSourceTermGroup(const std::string& pcs_type_name,
                                      const std::string& pcs_pv_name);
void DeleteSourceTermGroups();
