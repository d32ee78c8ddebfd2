// The flux across the polyline of a request of a flow process, at every
// output call:
//
//   B_<GEO>_G_TIM[_P][_M].tec   the total flux (time-value file)
//   B_POLYLINE_G_ELE[_P][_M].tec one zone per call with the element
//                                velocities and fluxes along the polyline,
//                                when the request names element values
#include <iostream>

#include "geometry/geo_polyline.h"
#include "mesh/mesh.h"
#include "output/output_request.h"
#include "output/tecplot_file.h"
#include "processes/output_fluxes.h"
#include "processes/process.h"

// Only a polyline request of a flow process that is not a deformation process gets past the
// checks. Requests on surfaces, volumes and domains end here silently, and any other geometry type
// only prints the warning.
void COutput::CalcELEFluxes()
{
    if (GetPcsType() == INVALID_PROCESS) return;
    const ProcessTypeId type = GetPcsType();
    if (ProcessTypeIsDeformation(type) || !ProcessTypeIsFlow(type)) return;
    CNQProcess* process = FindProcessByType(type);
    if (!process) return;
    // The test is for a substring, so "REGIONAL" anywhere in the geometry name of the process's
    // mesh turns the output off.
    if (process->mesh && process->mesh->geo_name.find("REGIONAL") != std::string::npos) return;
    switch (GetGeomType())
    {
        case GEO_POLYLINE:
        {
            // The cast is unchecked and relies on the geometry type just matched by the case.
            const auto* polyline = static_cast<const GEOLIB::Polyline*>(GetGeomObject());
            if (!polyline) return;
            // The total is passed straight to the time-value file, so that file gets its entry
            // even when WriteELEFluxesTEC returns without writing.
            const double total = process->CalcELEFluxes(*polyline);
            WriteELEFluxesTEC();
            WriteTimeValueTEC(total);
            return;
        }
        case GEO_SURFACE:
        case GEO_VOLUME:
        case GEO_DOMAIN:
            return;
        default:
            std::cout << "Warning in COutput::CalcELEFluxes(): no GEO type data" << std::endl;
    }
}

namespace
{
const char* const kVelocityNames[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
const char* const kFluxNames[] = {"FLUX_X", "FLUX_Y", "FLUX_Z"};

// The three element value columns of the names; false when one is missing.
bool ElementColumns(const CNQProcess* process, const char* const names[3], int columns[3])
{
    // The search stops at the first missing name and leaves the later entries of columns unset, so
    // a caller may use them only after a true result. A null process gives false at once.
    for (int k = 0; k < 3; ++k)
    {
        columns[k] = process ? process->FindElementValueIndex(names[k]) : -1;
        if (columns[k] < 0) return false;
    }
    return true;
}

// The column order here must match the rows written by WriteELEFluxesTEC: coordinates, velocities,
// fluxes.
void WritePolylineFluxHeaderTEC(std::ostream& os, double time)
{
    os << "VARIABLES = \"X\",\"Y\",\"Z\"";
    for (const char* name : kVelocityNames) os << "," << name;
    for (const char* name : kFluxNames) os << "," << name;
    os << "\n";
    os << "ZONE T=\"" << time << "s\", \n";
}
}  // namespace

void COutput::WriteELEFluxesTEC()
{
    if (ele_value_names.empty() || !mesh) return;
    const auto* polyline = static_cast<const GEOLIB::Polyline*>(GetGeomObject());
    if (GetGeomType() != GEO_POLYLINE || !polyline) return;
    CNQProcess* flux_process = FindProcessByType(GetPcsType());
    // The velocities may belong to another process than the fluxes, so each set of columns is
    // looked up in, and later read from, its own process.
    CNQProcess* velocity_process = flux_process ? FluxVelocityProcess(*flux_process) : nullptr;
    int flux_columns[3], velocity_columns[3];
    const bool fluxes = ElementColumns(flux_process, kFluxNames, flux_columns);
    const bool velocities = ElementColumns(velocity_process, kVelocityNames, velocity_columns);
    // Both sets are needed for a row. When both are missing, the message names the fluxes.
    if (!fluxes || !velocities)
    {
        if (!element_flux_warning_done)
            std::cout << "Warning in COutput::WriteELEFluxesTEC - "
                      << (fluxes ? "no element velocities VELOCITY1_X, VELOCITY1_Y, VELOCITY1_Z"
                                 : "no element fluxes FLUX_X, FLUX_Y, FLUX_Z")
                      << " of " << ProcessTypeName(GetPcsType())
                      << "; the element flux file of POLYLINE " << geo_name << " is not written"
                      << std::endl;
        // The flag limits the message to one per request, although the check runs again at each
        // call.
        element_flux_warning_done = true;
        return;
    }

    // With base name "run" and polyline "OUT" the name starts as "run_POLYLINE_OUT_ELE". A mesh
    // type name of a single character adds no part.
    std::string name = file_base_name + "_" + GetGeomTypeName() + "_" + geo_name + "_ELE";
    if (GetPcsType() != INVALID_PROCESS) name += "_" + ProcessTypeName(GetPcsType());
    if (msh_type_name.size() > 1) name += "_" + msh_type_name;
    name += ".tec";
    std::ofstream os;
    if (!OpenTecplotFile(*this, name, "COutput::WriteELEFluxesTEC", os)) return;
    WritePolylineFluxHeaderTEC(os, output_time);
    // One row per element edge on the polyline, at the edge's midpoint.
    for (const PolylineEdge& edge : ElementEdgesOnPolyline(*mesh, *polyline))
    {
        // For end points at x = 2 and x = 4 the row stands at x = 3. The values after it are those
        // of the whole element, not interpolated to that point.
        const Mesh_Group::CNode& a = *mesh->node_list[edge.nodes[0]];
        const Mesh_Group::CNode& b = *mesh->node_list[edge.nodes[1]];
        os << 0.5 * (a.x + b.x) << " " << 0.5 * (a.y + b.y) << " " << 0.5 * (a.z + b.z);
        // The same element index is used in both processes, so their element values must follow
        // the element numbering of this mesh.
        for (int column : velocity_columns)
            os << " " << velocity_process->FetchElementValue(edge.element, column);
        for (int column : flux_columns)
            os << " " << flux_process->FetchElementValue(edge.element, column);
        os << "\n";
    }
}
