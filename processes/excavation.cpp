// The excavation of the deformation process ($NUM_TYPE beginning with
// "EXCAVATION"): first the initial stress state (a gravity step, or the
// stresses of the stress file or of initial conditions), then the material
// groups of the EXCAVATION source terms are removed and the forces they
// exerted on the remaining body are applied at the nodes of the excavation
// boundary.
//
// The release pass assembles the removed elements' internal forces minus
// their body forces (the body force still on): at a node of the excavation
// boundary that is the force the removed part exerted on the rest, which
// the later steps apply to the rest, without body force, against the
// initial stresses.
#include <algorithm>
#include <iostream>

#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_polyline.h"
#include "geometry/gli_store.h"
#include "geometry/gli_surface.h"
#include "mesh/mesh.h"
#include "processes/deformation_process.h"
#include "processes/subdomain_setup.h"
#include "solvers/linear_solver_record.h"
#include "solvers/subdomain.h"

namespace process
{
namespace
{
constexpr const char* kExcavate = "process::CNQProcessDeformation::ExcavateElements";

// The mesh nodes of an excavation term's geometry appended to nodes (none
// for a point); a geometry that resolves to nothing ends the run naming
// the term.
void AppendGeometryNodes(CFEMesh& mesh, const CSourceTerm& term, std::size_t position,
                         std::vector<long>& nodes)
{
    const std::string& name = term.GeometryName();
    auto unresolved = [&](const char* what)
    {
        ExitWithError(std::string("Error in ") + kExcavate + ": the EXCAVATION source term " +
                      std::to_string(position + 1) + " (material group " +
                      std::to_string(term.excavation_index) + ") names the " + what + " \"" + name +
                      "\", which the geometry file does not hold");
    };
    switch (term.GetGeomType())
    {
        case GEO_POLYLINE:
        {
            const auto* polyline = static_cast<const GEOLIB::Polyline*>(term.GetGeomObject());
            const CGLPolyline* tolerance = GEOPolylineByName(name);
            if (!polyline || !tolerance) unresolved("polyline");
            const double kept = mesh.geometric_tolerance;
            mesh.geometric_tolerance = tolerance->epsilon;
            mesh.CollectNodesOnPolyline(*polyline, nodes);
            mesh.geometric_tolerance = kept;
            break;
        }
        case GEO_SURFACE:
        {
            const Surface* surface = GEOSurfaceByName(name);
            if (!surface) unresolved("surface");
            std::vector<long> found;
            if (surface->type == 100)
                mesh.CollectNodesOnCylinder(*surface, found);
            else
                mesh.CollectNodesInPolygonArea(*surface, found);
            nodes.insert(nodes.end(), found.begin(), found.end());
            break;
        }
        default:
            break;
    }
}
}  // namespace

void CNQProcessDeformation::RunExcavation()
{
    if (num_type_name.rfind("EXCAVATION", 0) != 0) return;
    // The initial stresses: a gravity step, unless they come from the stress
    // file or from initial conditions.
    if (reload_mode < 2 && reload_mode != -1000)
    {
        body_force_active = true;
        std::cout << "\n ***Excavation simulation: 1. Establish initial stress profile..."
                  << std::endl;
        step_count = 0;
        RunLoadSteps(0);
    }
    else
        ResetLastStresses(true);
    ExtrapolateStressStrain();
    // The removal, from undisplaced nodes.
    std::cout << "\n ***Excavation simulation: 2. Excavating..." << std::endl;
    step_count = 0;
    ZeroColumns(0);
    ZeroColumns(2);
    ExcavateElements();
    body_force_active = false;
    ResetLastStresses(false);
    mesh->LinkNodesToElements(false);
    ZeroStrainNodeValues();
    // With domains: the condition records of every domain again.
    if (!subdomain_list.empty())
    {
        CountDomainsPerNode(*this);
        AssignSourceTermNodesToSubdomains();
        node_domain_count.clear();
    }
    // Stresses given by initial conditions are written at the end.
    if (reload_mode == -1000) write_stress_file_at_end = true;
}

void CNQProcessDeformation::ExcavateElements()
{
    // The excavated material groups (a group named again later counts once,
    // at its last term).
    std::vector<int> groups;
    for (std::size_t i = 0; i < source_terms.size(); ++i)
    {
        if (source_terms[i]->GetPrimaryVar() != EXCAVATION) continue;
        const int group = source_terms[i]->excavation_index;
        bool later = false;
        for (std::size_t j = i + 1; j < source_terms.size() && !later; ++j)
            later = source_terms[j]->GetPrimaryVar() == EXCAVATION &&
                    source_terms[j]->excavation_index == group;
        if (!later) groups.push_back(group);
    }
    if (groups.empty()) return;
    bool any = false;
    for (const auto& element : mesh->element_list)
    {
        element->mark =
            std::find(groups.begin(), groups.end(), element->material_group) != groups.end();
        any = any || element->mark;
    }
    if (!any) ExitWithError("No element specified for excavation. Please check data in .st file ");

    // The removed elements' forces into the zeroed right-hand side; their
    // stresses go with them.
    ZeroLinearSolver(equation_system);
    for (int i = 0; i < 4; ++i) fem_vec->equation_offsets[i] = equation_offsets[i];
    load_factor = 1.0;
    deformation_stage_code = 11;
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        Mesh_Group::CElem& element = *mesh->element_list[e];
        if (!element.mark) continue;
        LoadVecElement(element);
        fem_vec->AssembleElement(0);
        ElementStressRecord& record = RecordOf(e);
        record.last_stress->Fill(0.0);
        record.current_stress->Fill(0.0);
        if (record.stress_level_2) record.stress_level_2->Fill(0.0);
    }

    // The released forces at the nodes of the excavation geometries: one
    // record per equation, the first term that reaches a node giving its
    // curve.
    st_nodes.clear();
    st_node_terms.clear();
    const std::vector<double>& b = equation_system->b;
    std::vector<char> taken(b.size(), 0);
    std::vector<long> nodes;
    for (std::size_t i = 0; i < source_terms.size(); ++i)
    {
        const CSourceTerm& term = *source_terms[i];
        if (term.GetPrimaryVar() != EXCAVATION) continue;
        AppendGeometryNodes(*mesh, term, i, nodes);
        for (int k = 0; k < deformation_dimension; ++k)
            for (long n : nodes)
            {
                const long row = n + equation_offsets[k];
                if (n < 0 || row >= static_cast<long>(b.size()) || taken[row]) continue;
                taken[row] = 1;
                auto record = std::make_shared<CNodalSourceValue>();
                record->geo_node_number = n;
                record->msh_node_number = row;
                record->node_value = -b[static_cast<std::size_t>(row)];
                record->CurveIndex = term.CurveIndex;
                st_nodes.push_back(std::move(record));
            }
    }

    // The later steps switch the groups off.
    deactivated_subdomains = groups;
    deactivated_subdomain_count = static_cast<int>(groups.size());
    for (const auto& element : mesh->element_list) element->mark = true;
    deformation_stage_code = 1;
}
}  // namespace process
