// One side of one or two ECLIPSE grid blocks: its four corner nodes of the
// mesh, the plane through them, its centroid and area, the blocks it joins
// and the flow of every phase through it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Mesh_Group
{
class CNode;
}

using Point3 = std::array<double, 3>;

// Euclidean distance of two points; -1 when it is not a number.
double PointDistance(const Point3& a, const Point3& b);

// The plane through three points.
struct FacePlane
{
    // point = p0, edge1 = p1 - p0, edge2 = p2 - p0,
    // normal = (edge1 x edge2) / |edge1 x edge2|, distance = normal . point.
    void SetFromPoints(const Point3& p0, const Point3& p1, const Point3& p2);

    Point3 point{};
    Point3 edge1{};
    Point3 edge2{};
    Point3 normal{};
    double distance = 0.0;
};

// The flow of one phase through a face.
struct PhaseFaceFlow
{
    Point3 flow_vector{};  // flux times the unit normal
    double flux = 0.0;     // volume per unit area and second
};

class BlockFace
{
public:
    // One zeroed flow record per phase.
    explicit BlockFace(std::size_t phase_count) : phase_flows(phase_count) {}

    // Stores the corners (c0 and c3 opposite each other) and builds the
    // plane through c0, c1, c2; false when they lie on one line or the face
    // has no area.
    bool SetCorners(Mesh_Group::CNode* c0, Mesh_Group::CNode* c1, Mesh_Group::CNode* c2,
                    Mesh_Group::CNode* c3);
    // The face split along p0-p3 into the triangles (p0, p1, p3) and
    // (p0, p2, p3): area = their sum, centroid = the area-weighted mean of
    // their centroids. False when the area is not positive.
    bool CalculateCentroidAndArea(const Point3& p0, const Point3& p1, const Point3& p3,
                                  const Point3& p2);
    void SetConnectedElements(const std::vector<int>& list) { connected_blocks = list; }
    // Checks that the normal points along the positive axis of the face's
    // direction (I and J faces only when not radial, K faces always), then
    // flow_vector = flux normal for the phase.
    void SetPhaseFlow(int phase, bool radial);

    int index = 0;          // position in EclipseCoupling::faces
    std::string direction;  // "I+", "I-", "J+", "J-", "K+", "K-" of the creating block
    int corner_count = 0;
    std::array<Mesh_Group::CNode*, 4> corners{};
    std::unique_ptr<FacePlane> plane;
    Point3 centroid{};
    double area = 0.0;
    // The creating block, then the block across the face when there is one.
    std::vector<int> connected_blocks;
    std::vector<PhaseFaceFlow> phase_flows;
};
