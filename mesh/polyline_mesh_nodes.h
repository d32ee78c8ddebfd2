// A mesh's cached answer to a node search along one GEOLIB polyline.
#pragma once

#include <vector>

namespace GEOLIB
{
class Polyline;
}

struct PolylineMeshNodes
{
    const GEOLIB::Polyline* polyline = nullptr;
    // Node positions sorted by distance from the polyline's start, and those
    // distances.
    std::vector<long> node_ids;
    std::vector<double> distances;
};
