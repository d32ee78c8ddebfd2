// Source terms of the .st file and the node records that they give a process.
//
// This build reads no .st file yet: a model without one has no source terms,
// a model with one is refused. The groups and node records are in place for
// the process creation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "conditions/nodal_source_value.h"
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
