// A mesh's cached answer to a node search along one GEOLIB polyline.
#pragma once

#include <cstddef>
#include <vector>

namespace GEOLIB
{
class Polyline;
}
class CFEMesh;

class PolylineMeshNodes
{
public:
    // Finds the nodes within the mesh's geometric tolerance of the polyline:
    // a node qualifies when its projection on a segment's line falls inside
    // the segment and lies at most the tolerance away. The tolerance doubles
    // until a corner node qualifies (at most 30 times; then the answer is
    // empty, after a warning). A polyline of fewer than two points ends the
    // run.
    PolylineMeshNodes(const GEOLIB::Polyline* polyline_, const CFEMesh* mesh_);

    // The corner nodes in ascending distance, then the middle nodes found.
    const std::vector<std::size_t>& NodeIds() const { return node_ids; }
    const GEOLIB::Polyline* GetPolyline() const { return polyline; }
    // One per corner node: the length along the polyline from its first
    // point to the node's projection.
    const std::vector<double>& Distances() const { return distances; }

    const GEOLIB::Polyline* polyline = nullptr;  // the cache key, not owned
    const CFEMesh* mesh = nullptr;               // not owned
    std::size_t corner_node_count = 0;
    std::vector<std::size_t> node_ids;
    std::vector<double> distances;
};

// Sorts the distances of positions first ... end - 1 ascending and applies
// every swap to ids as well (a quicksort; equal distances may change order).
void SortDistancesWithPermutation(std::vector<double>& distances, std::size_t first,
                                  std::size_t end, std::vector<std::size_t>& ids);

// Most doublings of a node search's tolerance before it gives up.
constexpr int kMaxToleranceDoublings = 30;
