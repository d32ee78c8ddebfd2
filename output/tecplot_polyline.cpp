// Tecplot profiles along a polyline and the time-value file of a request.
//
//   B_ply_G_t<id>[_P][_M].tec   one zone per output: the distance along the
//                               polyline and the values of its nodes
//   B_<GEO>_G_TIM[_P][_M].tec   one row per output: time and one value
//                               (the total flux across the polyline)
#include <cmath>
#include <iostream>

#include "control/base/step_state.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_store.h"
#include "mesh/mesh.h"
#include "output/inner_flux.h"
#include "output/node_value_columns.h"
#include "output/output_request.h"
#include "output/tecplot_file.h"
#include "processes/process.h"

// Appends one zone and returns the sum of the absolute inner fluxes over the written nodes. The
// result is 0.0 when nothing could be written and also when no column is an inner flux.
double COutput::NODWritePLYDataTEC(int)
{
    const char* writer = "COutput::NODWritePLYDataTEC";
    if (nod_value_names.empty() && mfp_value_names.empty()) return 0.0;
    GEOLIB::Polyline* polyline =
        GetGeomType() == GEO_POLYLINE ? static_cast<GEOLIB::Polyline*>(GetGeomObject()) : nullptr;
    if (!polyline)
    {
        std::cerr << "COutput::NODWritePLYDataTEC geometric object is not a polyline" << std::endl;
        return 0.0;
    }
    if (!mesh)
    {
        std::cout << "Warning in COutput::NODWritePLYDataTEC - no MSH data" << std::endl;
        return 0.0;
    }
    value_process = GetBoundProcess();
    const std::vector<NodeValueColumn> columns =
        NodeValueColumns(*this, NodeColumnFile::Polyline, writer);

    // The name is put together here because the request's id stands between the geometry name and
    // the process suffix: id 3 gives "_t3".
    std::string name = file_base_name + "_ply_" + geo_name + "_t" + IntToString(id);
    if (GetPcsType() != INVALID_PROCESS) name += "_" + ProcessTypeName(GetPcsType());
    if (!msh_type_name.empty()) name += "_" + msh_type_name;
    name += ".tec";
    std::ofstream os;
    bool new_file = false;
    if (!OpenTecplotFile(*this, name, writer, os, &new_file)) return 0.0;
    if (new_file)
    {
        os << " TITLE = \"Profiles along polylines\"\n";
        os << " VARIABLES = \"DIST\" ";
        for (const NodeValueColumn& c : columns)
            os << ColumnHeader(c, NodeColumnFile::Polyline);
        os << "\n";
    }
    // Written on every call, unlike the header, so each output time gets its own zone in the same
    // file.
    os << " ZONE T=\"TIME=" << output_time << "\"\n";

    // The polyline's nodes, found with the tolerance of the polyline of the
    // same name in the global geometry store, among the corner nodes.
    std::vector<long> nodes;
    std::vector<double> distances;
    // Both settings belong to the mesh, which other code uses too, so they are saved here and put
    // back after the two searches. A return added in between would leave them changed. If the
    // store has no polyline of this name, the mesh's own tolerance applies.
    const double tolerance = mesh->geometric_tolerance;
    const bool quadratic = mesh->quadratic_mode;
    if (const CGLPolyline* gli = GEOPolylineByName(geo_name)) mesh->geometric_tolerance = gli->epsilon;
    mesh->quadratic_mode = false;
    mesh->CollectNodesOnPolyline(*polyline, nodes);
    mesh->NodeDistancesOnPolyline(*polyline, distances);
    mesh->geometric_tolerance = tolerance;
    mesh->quadratic_mode = quadratic;

    // One mark per mesh node, indexed by node number; numbers outside the node list are skipped.
    // The vector is declared before fluxes, which gets its address, so it outlives it.
    std::vector<char> on_polyline(mesh->node_list.size(), 0);
    for (long node : nodes)
        if (node >= 0 && static_cast<std::size_t>(node) < on_polyline.size()) on_polyline[node] = 1;
    InnerFluxes fluxes(time_step_number == 0, &on_polyline);
    double flux_sum = 0.0;
    // Entry i of both lists describes the same node, and the loop stops at the shorter list.
    for (std::size_t i = 0; i < nodes.size() && i < distances.size(); ++i)
    {
        os << distances[i] << " ";
        for (const NodeValueColumn& c : columns)
        {
            if (c.kind != NodeValueColumn::Kind::InnerFlux)
            {
                os << NodeColumnValue(c, nodes[i]) << c.separator;
                continue;
            }
            const double flux = fluxes.At(c, nodes[i]);
            // Absolute values keep opposite flows from cancelling: 2 and -3 add up to 5, while the
            // row still shows -3. Several inner flux columns all go into this one sum.
            flux_sum += std::fabs(flux);
            os << flux << c.separator;
        }
        os << "\n";
    }
    return flux_sum;
}

// Appends one row with the request's current output time; the header and its zone line are written
// only when the file is new.
void COutput::WriteTimeValueTEC(double value)
{
    std::string name = file_base_name + "_" + GetGeomTypeName() + "_" + geo_name + "_TIM";
    if (GetPcsType() != INVALID_PROCESS) name += "_" + ProcessTypeName(GetPcsType());
    // A mesh type name of a single character adds no suffix here, whereas the profile name above
    // takes any that is not empty.
    if (msh_type_name.size() > 1) name += "_" + msh_type_name;
    name += ".tec";
    std::ofstream os;
    bool new_file = false;
    if (!OpenTecplotFile(*this, name, "COutput::WriteTimeValueTEC", os, &new_file)) return;
    if (new_file) os << "VARIABLES = \"Time\",\"Value\"\nZONE T=" << geo_name << "\n";
    os << output_time << " " << value << "\n";
}
