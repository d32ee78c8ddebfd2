// Tecplot files of a surface request.
//
//   B_TBC_SURFACE_G.tec      one row per output: the flux-weighted average of
//                            every value over the surface nodes
//   P_sfc_G_t<n>.tec         one file per output, in the working folder: the
//                            values at the surface nodes
#include <cmath>
#include <iostream>

#include "geometry/gli_store.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "output/node_value_columns.h"
#include "output/output_request.h"
#include "output/tecplot_file.h"
#include "processes/process.h"

namespace
{
// One averaged value: its process and column and the surface nodes on the
// process's mesh.
struct SurfaceAverage
{
    std::string name;
    const CNQProcess* process;
    int column;
    std::vector<long> nodes;
};
}  // namespace

void COutput::NODWriteSFCAverageDataTEC(double time, int)
{
    const char* writer = "COutput::NODWriteSFCAverageDataTEC";
    CNQProcess* flow = FindProcessByType(GROUNDWATER_FLOW);
    if (!flow) flow = FindProcessByType(LIQUID_FLOW);
    const Surface* surface = GEOSurfaceByName(geo_name);
    if (!surface)
    {
        std::cout << "Warning in COutput::NODWriteSFCAverageDataTEC - no GEO data" << std::endl;
        return;
    }
    mesh = MSHFindByProcessName(ProcessTypeName(GetPcsType()));
    if (!mesh)
    {
        std::cout << "Warning in COutput::NODWriteSFCAverageDataTEC - no MSH data" << std::endl;
        return;
    }
    // The weights are the node fluxes of the flow process.
    if (!flow || !HoldsNodeValue(*flow, "FLUX"))
    {
        std::cout << "Warning in COutput::NODWriteSFCAverageDataTEC - no flow process with node "
                     "fluxes (FLUX) to weigh the values"
                  << std::endl;
        return;
    }
    const int flux_column = flow->GetNodeValueIndex("FLUX");

    // The bound process gives every value on the request's mesh; without
    // one, each name is a component of its own transport process.
    CNQProcess* bound = GetPcsType() == INVALID_PROCESS ? nullptr : FindProcessByType(GetPcsType());
    std::vector<SurfaceAverage> averages;
    std::vector<long> request_nodes;
    if (bound) mesh->CollectNodesOnSurface(*surface, request_nodes);
    for (const std::string& name : nod_value_names)
    {
        CNQProcess* p = bound ? bound : FindProcessByTypeAndFirstVariable(MASS_TRANSPORT, name);
        if (!p || !HoldsNodeValue(*p, name) || (!bound && !p->mesh))
        {
            std::cout << "Warning in " << writer << " - no PCS data for " << name << std::endl;
            continue;
        }
        SurfaceAverage a{name, p, OutputNodeValueColumn(*p, name), request_nodes};
        if (!bound) p->mesh->CollectNodesOnSurface(*surface, a.nodes);
        averages.push_back(std::move(a));
    }

    const std::string name = file_base_name + "_TBC_" + GetGeomTypeName() + "_" + geo_name + ".tec";
    std::ofstream os;
    bool new_file = false;
    if (!OpenTecplotFile(*this, name, writer, os, &new_file)) return;
    if (new_file)
    {
        os << " TITLE = \"Time curve at surface\"\n";
        os << " VARIABLES = Time ";
        for (const SurfaceAverage& a : averages) os << a.name << " ";
        os << "\n";
        os << " ZONE T=\"SFC=" << geo_name << "\"\n";
    }
    os << time << " ";
    for (const SurfaceAverage& a : averages)
    {
        // sum |F_j| v_j / sum |F_j|; the plain mean where no flux weighs
        double weighted = 0.0, weights = 0.0, plain = 0.0;
        for (long j : a.nodes)
        {
            const double v = a.process->FetchNodeValue(j, a.column);
            const double w = std::fabs(flow->FetchNodeValue(j, flux_column));
            weighted += w * v;
            weights += w;
            plain += v;
        }
        const double average = weights > 0.0  ? weighted / weights
                               : a.nodes.empty() ? 0.0
                                                 : plain / static_cast<double>(a.nodes.size());
        os << average << " ";
    }
    os << "\n";
}

void COutput::WriteSurfaceProfileTEC(int n)
{
    if (nod_value_names.empty()) return;
    const char* writer = "COutput::WriteSurfaceProfileTEC";
    mesh = MSHFindByProcessName(ProcessTypeName(GetPcsType()));
    value_process = GetPcsType() == INVALID_PROCESS ? nullptr : FindProcessByType(GetPcsType());
    const Surface* surface = GEOSurfaceByName(geo_name);
    if (!surface)
    {
        std::cout << "Error in NODWritePLYDataTEC: polyline " << geo_name << " not found"
                  << std::endl;
        return;
    }
    if (!mesh || !value_process)
    {
        std::cout << "Warning in " << writer << " - no " << (mesh ? "PCS" : "MSH") << " data"
                  << std::endl;
        return;
    }
    std::vector<std::pair<std::string, int>> columns;
    for (const std::string& name : nod_value_names)
    {
        if (HoldsNodeValue(*value_process, name))
            columns.emplace_back(name, OutputNodeValueColumn(*value_process, name));
        else
            std::cout << "Warning in " << writer << " - no PCS data for " << name << std::endl;
    }

    const std::string name = ProcessTypeName(GetPcsType()) + "_sfc_" + geo_name + "_t" +
                             IntToString(n) + ".tec";
    std::ofstream os;
    if (!OpenTecplotFile(*this, name, writer, os)) return;
    os << " TITLE = \"Profile at surface\"\n";
    os << " VARIABLES = \"X\",\"Y\",\"Z\",";
    for (const auto& column : columns) os << column.first << ",";
    os << "\n";
    os << " ZONE T=\"TIME=" << output_time << "\"\n";
    std::vector<long> nodes;
    mesh->CollectNodesOnSurface(*surface, nodes);
    for (long j : nodes)
    {
        const Mesh_Group::CNode& node = *mesh->node_list[j];
        os << node.x << " " << node.y << " " << node.z << " ";
        for (const auto& column : columns) os << value_process->FetchNodeValue(j, column.second) << " ";
        os << "\n";
    }
}

void COutput::WriteSurfaceElementFileTEC()
{
    if (ele_value_names.empty() || surface_element_warning_done) return;
    // The element values on a surface have no writer: nothing is written
    // rather than a zone without its rows.
    std::cout << "COutput::ELEWriteSFC_TECData - implementation not finished" << std::endl;
    surface_element_warning_done = true;
}
