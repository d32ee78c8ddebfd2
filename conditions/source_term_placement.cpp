// Placing the source terms on the mesh: the nodes of each term's geometry
// with one value per node, appended to the term's process as node records.
//
// On a polyline, CONSTANT and LINEAR values are nodal values and
// CONSTANT_GEO is shared out equally; CONSTANT_NEUMANN, LINEAR_NEUMANN and
// GREEN_AMPT are line densities turned into nodal shares. On a surface the
// Neumann kinds are area densities. The depth-dependent and analytical
// kinds keep each node's length share for the evaluation during assembly.
#include <iostream>

#include "conditions/condition_input.h"
#include "conditions/polyline_node_distances.h"
#include "conditions/source_term.h"
#include "conditions/surface_point_values.h"
#include "control/base/messages.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_polyline.h"
#include "geometry/gli_store.h"
#include "geometry/gli_surface.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CSourceTermGroup>> source_term_groups;

namespace
{
// "CONSTANT_NEUMANN source term of GROUNDWATER_FLOW HEAD on POLYLINE
// "LEFT"", for messages.
std::string TermName(const CSourceTerm& term)
{
    std::string text = DistributionTypeName(term.GetDisType()) + " source term of " +
                       ProcessTypeName(term.GetPcsType()) + " " +
                       (term.comp_name.empty() ? PrimaryVariableName(term.GetPrimaryVar())
                                               : term.comp_name);
    const std::string geometry = term.GetGeomTypeName();
    if (!geometry.empty())
        text += " on " + geometry;
    if (!term.geo_name.empty())
        text += " \"" + term.geo_name + "\"";
    return text;
}

bool IsDepthDependent(DistributionTypeId type)
{
    return type == NORMALDEPTH || type == CRITICALDEPTH;
}

// Line densities are integrated over the elements of a 1-D mesh and along
// the edges of any other.
void IntegrateAlongLine(const CSourceTerm& term, const CFEMesh& mesh,
                        const std::vector<long>& nodes, std::vector<double>& values)
{
    if (mesh.max_element_dim == 1)
        term.DistributeOverVolume(mesh, nodes, values);
    else
        term.DistributeAlongEdges(mesh, nodes, values);
}

std::vector<long> ToLong(const std::vector<std::size_t>& ids)
{
    return std::vector<long>(ids.begin(), ids.end());
}

// The nodes of the term's polyline in order from its start, found with the
// polyline's own tolerance; false when the geometry lacks the polyline.
bool PolylineNodes(CFEMesh& mesh, const CSourceTerm& term, std::vector<std::size_t>& ids,
                   std::vector<double>* lengths)
{
    const CGLPolyline* gli = GEOPolylineByName(term.geo_name);
    const auto* polyline = static_cast<const GEOLIB::Polyline*>(term.GetGeomObject());
    if (!gli || !polyline || term.GetGeomType() != GEO_POLYLINE)
        return false;
    NodesOnPolylineWithin(mesh, *polyline, gli->epsilon, ids, lengths);
    return true;
}
}  // namespace

void CSourceTermGroup::Set(CNQProcess* process, int shift, const std::string& pv_name)
{
    if (!pv_name.empty())
        pcs_pv_name = pv_name;
    mesh = MSHFindByProcessName(pcs_type_name);
    if (!mesh)
    {
        std::cout << "Warning in CSourceTermGroup::Set - no MSH data" << std::endl;
        return;
    }
    if (process->mesh)
        process->mesh->quadratic_mode = process->type_code == TYPE_CODE_DEFORMATION_FLOW
                                            ? Holds(pcs_pv_name, "DISPLACEMENT")
                                            : process->type_code == TYPE_CODE_DEFORMATION;
    for (const std::unique_ptr<CSourceTerm>& owned : source_terms)
    {
        CSourceTerm& term = *owned;
        // Precipitation is loaded by the process step by step.
        if (term.GetDisType() == PRECIPITATION)
            continue;
        if (term.conditional)
            mesh_cond = MSHFindByProcessName(term.pcs_type_name_cond);
        // A transport term names its component, which is the process's
        // variable; the others name the variable. Which process of its type
        // a term is for was decided when it was bound (see
        // condition_binding.h).
        const bool matches =
            term.GetPcs() == process &&
            (term.GetPcsType() == MASS_TRANSPORT ? term.comp_name
                                                 : PrimaryVariableName(term.GetPrimaryVar())) ==
                pcs_pv_name;
        if (!matches)
            continue;
        const GeometryTypeId geometry = term.GetGeomType();
        if ((geometry == GEO_SURFACE || geometry == GEO_DOMAIN) &&
            IsDepthDependent(term.GetDisType()))
            ExitWithError("Error in CSourceTermGroup::Set: the " + TermName(term) +
                          " cannot be placed: depth-dependent outflow is given on points and "
                          "polylines only");
        switch (geometry)
        {
            case GEO_POINT: SetPoint(process, term, shift); break;
            case GEO_POLYLINE: SetPLY(term, shift); break;
            case GEO_SURFACE: SetSurface(term, shift); break;
            case GEO_DOMAIN: SetDomain(term, shift); break;
            default: break;  // a volume gets no nodes
        }
        if (!term.fct_name.empty())
            fct_name = term.fct_name;
    }
}

void CSourceTermGroup::SetPoint(CNQProcess* process, CSourceTerm& term, long shift)
{
    const auto* point = static_cast<const GEOLIB::Point*>(term.GetGeomObject());
    const long node = point ? mesh->FindNearestNode(*point) : -1;
    if (node < 0)
        return;
    const DistributionTypeId type = term.GetDisType();
    auto record = std::make_shared<CNodalSourceValue>();
    record->msh_node_number = node + shift;
    record->geo_node_number = node;
    record->CurveIndex = term.CurveIndex;
    record->node_value = term.geo_node_value;
    record->distribution_type = type;
    if (IsDepthDependent(type) || type == GREEN_AMPT)
        record->node_area = 1.0;
    if (type == SYSTEM_DEPENDENT)
    {
        // The velocities of the active elements at the node give the value.
        process->needs_face_normals = true;
        for (const std::unique_ptr<Mesh_Group::CElem>& element : mesh->element_list)
            if (element->mark)
                for (long n : element->node_indices)
                    if (n == node)
                        term.element_ids.push_back(element->index);
    }
    process->st_nodes.push_back(std::move(record));
    process->st_node_terms.push_back(&term);
}

void CSourceTermGroup::SetPLY(CSourceTerm& term, long shift)
{
    std::vector<std::size_t> ids;
    if (!PolylineNodes(*mesh, term, ids, nullptr))
        return;
    std::vector<long> nodes = ToLong(ids);
    std::vector<long> coupled_nodes;
    if (term.conditional)
        SetPolylineNodeVectorConditional(term, nodes, coupled_nodes);
    std::vector<double> values;
    SetPolylineNodeValues(term, nodes, coupled_nodes, values);
    term.CreateNodeRecords(nodes, coupled_nodes, values, shift);
}

void CSourceTermGroup::SetPolylineNodeVectorConditional(CSourceTerm& term,
                                                        std::vector<long>& nodes,
                                                        std::vector<long>& coupled_nodes)
{
    if (!term.node_averaging)
    {
        term.FindCoupledNodes(*mesh, nodes, coupled_nodes);
        return;
    }
    if (!mesh_cond)
    {
        std::cout << "Warning in CSourceTermGroup::SetPLY - no MSH_COND data" << std::endl;
        return;
    }
    const bool richards = pcs_type_name == "RICHARDS_FLOW";
    if (!richards && pcs_type_name != "OVERLAND_FLOW" && pcs_type_name != "GROUNDWATER_FLOW")
    {
        std::cout << "Warning in CSourceTermGroup::SetPolylineNodeVectorConditional - no area "
                     "assembly for this process"
                  << std::endl;
        return;
    }
    std::vector<std::size_t> ids;
    if (!PolylineNodes(*mesh_cond, term, ids, nullptr))
        return;
    if (richards)
    {
        // Every coupled node exchanges with the first polyline node.
        coupled_nodes = ToLong(ids);
        if (!nodes.empty())
            nodes.assign(coupled_nodes.size(), nodes.front());
    }
    else if (!ids.empty())
        coupled_nodes.assign(nodes.size(), static_cast<long>(ids.front()));
}

void CSourceTerm::FindCoupledNodes(const CFEMesh& mesh, const std::vector<long>& nodes,
                                   std::vector<long>& coupled_nodes) const
{
    const CFEMesh* coupled = MSHFindByProcessName(pcs_type_name_cond);
    if (!coupled)
        return;
    for (long node : nodes)
    {
        const Mesh_Group::CNode& n = *mesh.node_list[static_cast<std::size_t>(node)];
        const double x[3] = {n.x, n.y, n.z};
        coupled_nodes.push_back(coupled->FindNearestNode(x));
    }
}

void CSourceTermGroup::SetPolylineNodeValues(CSourceTerm& term, const std::vector<long>& nodes,
                                             const std::vector<long>& coupled_nodes,
                                             std::vector<double>& values)
{
    values.assign(nodes.size(), 0.0);
    const DistributionTypeId type = term.GetDisType();
    const bool averaged = term.conditional && term.node_averaging;
    if (type == LINEAR || type == LINEAR_NEUMANN)
    {
        // The running length of each listed node along the polyline.
        std::vector<std::size_t> ids;
        std::vector<double> along;
        PolylineNodes(*mesh, term, ids, &along);
        std::vector<double> lengths(nodes.size(), 0.0);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            for (std::size_t k = 0; k < ids.size() && k < along.size(); ++k)
                if (static_cast<long>(ids[k]) == nodes[i])
                {
                    lengths[i] = along[k];
                    break;
                }
        term.InterpolateAlongPolyline(lengths, values);
    }
    else if (type == SYSTEM_DEPENDENT)
    {
        if (CNQProcess* process = FindProcessByTypeName(pcs_type_name))
            process->needs_face_normals = true;
        // The elements of the boundary faces that have an edge on the
        // polyline give the value through their velocities.
        for (const std::unique_ptr<Mesh_Group::CElem>& face : mesh->face_list)
        {
            int count = 0;
            for (int j = 0; j < face->corner_node_count &&
                            j < static_cast<int>(face->node_indices.size());
                 ++j)
                for (long node : nodes)
                    count += node == face->node_indices[static_cast<std::size_t>(j)] ? 1 : 0;
            if (count == 2 && face->Parent())
                term.element_ids.push_back(face->Parent()->index);
        }
        if (averaged)
            NormaliseCoupledWeights(term, coupled_nodes, values);
        return;
    }
    else
    {
        double value = term.geo_node_value;
        if (type == CONSTANT_GEO && !nodes.empty())
            value /= static_cast<double>(nodes.size());
        values.assign(nodes.size(), value);
    }
    if (type == CONSTANT_NEUMANN || type == LINEAR_NEUMANN || type == GREEN_AMPT)
        IntegrateAlongLine(term, *mesh, nodes, values);
    if (type == ANALYTICAL || IsDepthDependent(type))
    {
        term.node_area_values.assign(nodes.size(), 1.0);
        term.DistributeAlongEdges(*mesh, nodes, term.node_area_values);
    }
    if (averaged)
        NormaliseCoupledWeights(term, coupled_nodes, values);
}

void CSourceTermGroup::NormaliseCoupledWeights(CSourceTerm& term,
                                               const std::vector<long>& coupled_nodes,
                                               std::vector<double>& values)
{
    if (pcs_type_name != "RICHARDS_FLOW" || !mesh_cond || coupled_nodes.size() != values.size())
        return;
    IntegrateAlongLine(term, *mesh_cond, coupled_nodes, values);
    double sum = 0.0;
    for (double v : values)
        sum += v;
    // Weights that sum to nothing stay as they are (all zero).
    if (sum != 0.0)
        for (double& v : values)
            v /= sum;
}

void CSourceTerm::InterpolateAlongPolyline(const std::vector<double>& node_lengths,
                                           std::vector<double>& values)
{
    const auto* polyline = static_cast<const GEOLIB::Polyline*>(GetGeomObject());
    if (!polyline || GetGeomType() != GEO_POLYLINE)
    {
        values.assign(node_lengths.size(), 0.0);
        return;
    }
    if (InterpolateAlongPolylinePoints(*polyline, linear_point_ids, linear_point_values,
                                       node_lengths, values) == 0)
        std::cout << "Warning in CSourceTermGroup::SetPLY - no point line of the "
                  << TermName(*this) << " names a point of the polyline; its nodes get 0"
                  << std::endl;
}

void CSourceTermGroup::SetSurface(CSourceTerm& term, long shift)
{
    const Surface* surface = GEOSurfaceByName(term.geo_name);
    if (!surface)
        return;
    std::vector<long> nodes;
    mesh->CollectNodesOnSurface(*surface, nodes);
    std::vector<long> coupled_nodes;
    if (term.conditional)
        term.FindCoupledNodes(*mesh, nodes, coupled_nodes);
    std::vector<double> values;
    SetSurfaceNodeValues(term, *surface, nodes, values);
    term.CreateNodeRecords(nodes, coupled_nodes, values, shift);
}

void CSourceTermGroup::SetSurfaceNodeValues(CSourceTerm& term, const Surface& surface,
                                            const std::vector<long>& nodes,
                                            std::vector<double>& values)
{
    const DistributionTypeId type = term.GetDisType();
    values.assign(nodes.size(), term.geo_node_value);
    if (type == LINEAR || type == LINEAR_NEUMANN)
    {
        // The term's own point values, interpolated in the fan triangles of
        // the surface's polylines.
        InterpolateSurfacePointValues(surface, term.linear_point_ids, term.linear_point_values,
                                      1e-9, *mesh, nodes, values);
    }
    if (type == CONSTANT_NEUMANN || type == LINEAR_NEUMANN || type == GREEN_AMPT)
    {
        if (mesh->max_element_dim == 2)
            term.DistributeOverVolume(*mesh, nodes, values);
        else if (mesh->max_element_dim == 3)
            term.FaceIntegration(mesh, nodes, values);
    }
}

void CSourceTermGroup::SetDomain(CSourceTerm& term, long shift)
{
    // Only an analytical term is restricted to a material group; the others
    // take the corner nodes of every active element.
    const bool grouped = term.analytical && term.analytical_material_group >= 0;
    std::vector<long> nodes;
    mesh->CollectMaterialGroupNodes(
        grouped ? term.analytical_material_group : CFEMesh::kAllMaterialGroups, nodes, false);
    // Domain records start at 0: only an analytical term computes its node
    // values during assembly, any other value given for the domain is not
    // placed, and the user is told so.
    if (!term.analytical && term.geo_node_value != 0.0 && !nodes.empty())
        std::cout << "Warning in CSourceTermGroup::SetDomain - the " << TermName(term)
                  << " gets the value 0 on its nodes; a DOMAIN source takes its values only"
                     " from ANALYTICAL"
                  << std::endl;
    term.CreateNodeRecords(nodes, {}, std::vector<double>(nodes.size(), 0.0), shift);
}

void CSourceTerm::CreateNodeRecords(const std::vector<long>& nodes,
                                    const std::vector<long>& coupled_nodes,
                                    const std::vector<double>& values, long shift)
{
    CNQProcess* process = GetPcs();
    if (!process || nodes.empty())
        return;
    if (conditional && coupled_nodes.size() < nodes.size())
        ExitWithError("Error in CSourceTerm::CreateNodeRecords: the coupled " + TermName(*this) +
                      " found no nodes of " + pcs_type_name_cond +
                      " to exchange with (no mesh of that process, or node averaging "
                      "for a process that has none)");
    const DistributionTypeId type = GetDisType();
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        auto record = std::make_shared<CNodalSourceValue>();
        record->msh_node_number = shift + nodes[i];
        record->geo_node_number = nodes[i];
        record->distribution_type = type;
        record->node_value = i < values.size() ? values[i] : 0.0;
        record->CurveIndex = CurveIndex;
        if (conditional)
            record->msh_node_number_conditional = coupled_nodes[i];
        // The length shares of the polyline nodes; 0 elsewhere, where the
        // evaluation works the share out itself.
        if (type == ANALYTICAL || IsDepthDependent(type))
        {
            const double area = i < node_area_values.size() ? node_area_values[i] : 0.0;
            record->node_value = area;
            record->node_area = area;
        }
        process->st_nodes.push_back(std::move(record));
        process->st_node_terms.push_back(this);
    }
}

CSourceTermGroup* FindSourceTermGroup(const std::string& pcs_type_name,
                                      const std::string& pcs_pv_name)
{
    for (const std::unique_ptr<CSourceTermGroup>& group : source_term_groups)
        if (group->pcs_type_name == pcs_type_name && group->pcs_pv_name == pcs_pv_name)
            return group.get();
    return nullptr;
}

void DeleteSourceTermGroups()
{
    source_term_groups.clear();
}
