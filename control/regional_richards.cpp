// The regional Richards scheme: a RICHARDS_FLOW process on a mesh of
// vertical columns is solved column by column. One local RICHARDS_FLOW
// process on a mesh of one column takes each column's material groups and
// values in turn, is solved, and gives its results back to the regional
// process. The driver makes the local process and its mesh in the first
// call and owns them; no loop over process_list or all_meshes sees them.
#include <iostream>
#include <string>

#include "conditions/boundary_condition.h"
#include "conditions/nodal_source_value.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "control/regional_columns.h"
#include "control/simulation_driver.h"
#include "control/time_control.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
const char* const kWho = "Error in CSimulationDriver::CreateLocalRichardsProcesses: ";

// A mesh of one column: L line elements copied from the first column of the
// regional mesh (element i joins nodes i and i + 1), its nodes at the
// coordinates of the first column's nodes.
std::unique_ptr<CFEMesh> MakeColumnMesh(CFEMesh& regional, int layers)
{
    auto column = std::make_unique<CFEMesh>(regional.geo_objects, regional.geo_file_name);
    column->geo_name = "RICHARDS_FLOW_LOCAL";
    column->StoreElementType(static_cast<int>(MshElemType::LINE));
    column->SetNumberOfLayers(layers);
    for (int i = 0; i < layers; ++i)
    {
        auto element = std::make_unique<Mesh_Group::CElem>(i, regional.element_list[i].get());
        element->node_indices = {i, i + 1};
        column->element_list.push_back(std::move(element));
    }
    for (int i = 0; i <= layers; ++i)
    {
        const Mesh_Group::CNode& from = *regional.node_list[static_cast<std::size_t>(i)];
        auto node = std::make_unique<Mesh_Group::CNode>(i, from.x, from.y, from.z);
        node->equation_index = i;
        column->node_list.push_back(std::move(node));
    }
    column->ConstructGrid();
    column->PrepareElementTransforms(false);
    column->BuildFaceNormalVectors();
    return column;
}
}  // namespace

RegionalColumns RegionalColumnsOf(const CFEMesh& mesh)
{
    RegionalColumns layout;
    layout.layers = mesh.GetNumberOfLayers();
    const long elements = static_cast<long>(mesh.element_list.size());
    const long nodes = static_cast<long>(mesh.node_list.size());
    if (layout.layers < 1)
        ExitWithError(std::string(kWho) + "the REGIONAL mesh has " +
                      std::to_string(layout.layers) + " layers ($LAYER); it needs 1 or more");
    if (elements % layout.layers != 0)
        ExitWithError(std::string(kWho) + "the " + std::to_string(elements) +
                      " elements of the REGIONAL mesh do not form columns of " +
                      std::to_string(layout.layers) + " layers");
    layout.columns = elements / layout.layers;
    if (layout.columns < 1)
        ExitWithError(std::string(kWho) + "the REGIONAL mesh has no elements");
    if (nodes != layout.columns * (layout.layers + 1))
        ExitWithError(std::string(kWho) + "the REGIONAL mesh has " + std::to_string(nodes) +
                      " nodes; its " + std::to_string(layout.columns) + " columns of " +
                      std::to_string(layout.layers) + " layers need " +
                      std::to_string(layout.columns * (layout.layers + 1)));
    for (const auto& element : mesh.element_list)
        if (element->type != MshElemType::LINE)
            ExitWithError(std::string(kWho) + "element " + std::to_string(element->index) +
                          " of the REGIONAL mesh is not a line");
    return layout;
}

void CSimulationDriver::CreateLocalRichardsProcesses(CNQProcess& regional)
{
    const char* caller = "CSimulationDriver::CreateLocalRichardsProcesses";
    if (!regional.mesh)
        ExitWithError(std::string(kWho) + regional.TypeName() + " has no mesh");
    CFEMesh& M = *regional.mesh;
    // The columns are solved one after the other; a step rejected by one
    // column could not be taken back for the others.
    if (regional.time_control && regional.time_control->adaptive_kind >= 1)
        ExitWithError(std::string(kWho) + "the REGIONAL " + regional.TypeName() +
                      " process cannot run under the PI step-size control (PI_AUTO_STEP_SIZE)");
    const RegionalColumns layout = RegionalColumnsOf(M);
    const int L = layout.layers;
    const int P = regional.NodeValueColumn("PRESSURE1", caller) + 1;
    const int S = regional.NodeValueColumn("SATURATION1", caller) + 1;

    const bool first = !local_richards_process;
    if (first)
    {
        std::cout << "    Create local RICHARDS process" << std::endl;
        auto local = std::make_unique<CNQProcess>();
        local->SetPcsType(regional.GetPcsType());
        local->num_type_name = regional.num_type_name;
        local->cpl_type_name = regional.cpl_type_name;
        local->write_element_matrices = regional.write_element_matrices;
        local->deactivated_subdomains = regional.deactivated_subdomains;
        local->deactivated_subdomain_count = regional.deactivated_subdomain_count;
        local->list_position = static_cast<int>(process_list.size());
        local->local_column = true;
        local->SetDriver(this);
        local->Config();
        local_richards_mesh = MakeColumnMesh(M, L);
        local->mesh = local_richards_mesh.get();
        // The regional boundary conditions, placed on the column.
        std::vector<CBoundaryCondition*> regional_conditions;
        for (const auto& condition : boundary_conditions)
            if (condition->GetPcs() == &regional)
            {
                regional_conditions.push_back(condition.get());
                condition->SetPcs(local.get());
            }
        local->Create();
        for (CBoundaryCondition* condition : regional_conditions)
            condition->SetPcs(&regional);
        local->ConfigureFiniteElementObject();
        // The regional source terms act on the column, through the same
        // records.
        const long column_nodes = static_cast<long>(local_richards_mesh->node_list.size());
        local->st_nodes.clear();
        local->st_node_terms.clear();
        for (const auto& record : regional.st_nodes)
        {
            if (record->geo_node_number < 0 || record->geo_node_number >= column_nodes ||
                record->msh_node_number < 0 || record->msh_node_number >= column_nodes)
                ExitWithError(std::string(kWho) + "the source term at node " +
                              std::to_string(record->geo_node_number) +
                              " of the REGIONAL mesh lies outside the local column of " +
                              std::to_string(column_nodes) + " nodes");
            local->st_nodes.push_back(record);
        }
        local->st_node_terms = regional.st_node_terms;
        local_richards_process = std::move(local);
    }
    else
    {
        // The regional values of the last step are the old level.
        for (long k = 0; k < static_cast<long>(M.node_list.size()); ++k)
        {
            regional.StoreNodeValue(k, P - 1, regional.FetchNodeValue(k, P));
            regional.StoreNodeValue(k, S - 1, regional.FetchNodeValue(k, S));
        }
    }
    std::cout << "    ->Process " << regional.process_number << ": "
              << "REGIONAL_" << regional.TypeName() << std::endl;

    CNQProcess& C = *local_richards_process;
    CFEMesh& K = *local_richards_mesh;
    const int p = C.NodeValueColumn("PRESSURE1", caller) + 1;
    const int s = C.NodeValueColumn("SATURATION1", caller) + 1;
    const int v = C.NodeValueColumn("VELOCITY_Z1", caller);
    const int V = regional.NodeValueColumn("VELOCITY_Z1", caller);
    for (long u = 0; u < layout.columns; ++u)
    {
        std::cout << "->Column number " << u << std::endl;
        C.process_number = static_cast<int>(u);
        for (int i = 0; i < L; ++i)
            K.element_list[static_cast<std::size_t>(i)]->material_group =
                M.element_list[static_cast<std::size_t>(layout.Element(u, i))]->material_group;
        // The column's regional values: both levels in the first step, the
        // old level afterwards (the new one keeps the previous column's).
        for (int i = 0; i <= L; ++i)
        {
            const long m = layout.Node(u, i);
            const double pressure = regional.FetchNodeValue(m, P);
            const double saturation = regional.FetchNodeValue(m, S);
            C.StoreNodeValue(i, p - 1, pressure);
            C.StoreNodeValue(i, s - 1, saturation);
            if (first)
            {
                C.StoreNodeValue(i, p, pressure);
                C.StoreNodeValue(i, s, saturation);
            }
        }
        C.RunNonlinearLoop();
        C.ComputeGaussPointVelocities();
        C.ComputeNodeVelocities();
        C.gauss_velocities_ready = false;
        for (int i = 0; i <= L; ++i)
        {
            const long m = layout.Node(u, i);
            regional.StoreNodeValue(m, P, C.FetchNodeValue(i, p));
            regional.StoreNodeValue(m, S, C.FetchNodeValue(i, s));
            regional.StoreNodeValue(m, V, C.FetchNodeValue(i, v));
        }
    }
}
