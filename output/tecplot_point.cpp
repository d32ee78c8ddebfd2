// Tecplot time curves at a point: B_time_G[_P][_M].tec, one row per output
// call with the time and the values at the mesh node nearest to the point.
#include <iostream>

#include "control/base/messages.h"
#include "geometry/geo_point.h"
#include "mesh/mesh.h"
#include "output/inner_flux.h"
#include "output/node_value_columns.h"
#include "output/output_request.h"
#include "output/tecplot_file.h"
#include "particles/particle_tracker.h"
#include "processes/process.h"

void COutput::NODWritePNTDataTEC(double time, int step)
{
    const char* writer = "COutput::NODWritePNTDataTEC";
    if (!mesh)
    {
        std::cout << "Warning in COutput::NODWritePNTDataTEC - no MSH data: " << std::endl;
        return;
    }
    // The cast is made only once the geometry type is known to be a point; any other type ends in
    // the warning below.
    const GEOLIB::Point* point =
        GetGeomType() == GEO_POINT ? static_cast<const GEOLIB::Point*>(GetGeomObject()) : nullptr;
    if (!point)
    {
        std::cout << "Warning in COutput::NODWritePNTDataTEC - no GEO data: " << geo_name
                  << std::endl;
        return;
    }
    // A RANDOM_WALK request carries the particles lost in the step.
    const bool particle_column = GetPcsType() == RANDOM_WALK;
    // Looked up for RANDOM_WALK only, so the pointer may be used below only where particle_column
    // is true.
    const ParticleTracker* tracker = particle_column ? FirstMeshParticleTracker() : nullptr;
    if (particle_column && !tracker)
        ExitWithError("Error in COutput::NODWritePNTDataTEC: the RANDOM_WALK time curve needs "
                      "the particle tracker of the first mesh");
    // This one list drives both the header and the row, which keeps names and values in the same
    // order.
    const std::vector<NodeValueColumn> columns =
        NodeValueColumns(*this, NodeColumnFile::Point, writer);
    // A negative index means no node was found. Returning before the file is opened leaves an old
    // file in place and the name unstarted.
    const long node = mesh->FindNearestNode(*point);
    if (node < 0) return;

    std::string name = file_base_name + "_time_";
    MakeTecplotFileName(name, true, true, true);
    std::ofstream os;
    bool new_file = false;
    if (!OpenTecplotFile(*this, name, writer, os, &new_file)) return;
    // The zone line belongs to the header, so the rows of later calls extend one single zone.
    if (new_file)
    {
        os << " TITLE = \"Time curves in points\"\n";
        os << " VARIABLES = \"TIME \" ";
        if (particle_column)
            os << "leavingParticles ";
        for (const NodeValueColumn& c : columns)
            os << ColumnHeader(c, NodeColumnFile::Point);
        os << "\n";
        // A geometry name that already contains POINT is used as it is; any other gets the type
        // name in front.
        os << " ZONE T=\"POINT="
           << (geo_name.find("POINT") != std::string::npos ? geo_name : GetGeomTypeName() + geo_name)
           << "\"\n";
    }
    InnerFluxes fluxes(step == 0, nullptr);
    // The order must match the header: time, then the particle count if there is one, then the
    // columns.
    os << time << " ";
    if (particle_column)
        os << tracker->lost_count << " ";
    for (const NodeValueColumn& c : columns)
        os << (c.kind == NodeValueColumn::Kind::InnerFlux ? fluxes.At(c, node)
                                                          : NodeColumnValue(c, node))
           << c.separator;
    os << "\n";
}
