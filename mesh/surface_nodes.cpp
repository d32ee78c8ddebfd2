// Mesh nodes on the surfaces of the global geometry store.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/messages.h"
#include "geometry/gli_store.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"

namespace
{
// The nodes in use: all with quadratic_mode, the corner nodes otherwise.
long NodesInUse(const CFEMesh& mesh)
{
    // Callers walk node_list from 0 to this count, which selects the corner nodes because middle
    // nodes are numbered after them. The minimum keeps the index inside the list.
    return std::min(mesh.NodeCountByOrder(), static_cast<long>(mesh.node_list.size()));
}

// Area test of one polygon: X lies in the polygon p_0 ... p_k-1 (and in its
// plane) when the triangles (p_i, X, p_i+1), p_k = p_0, add up to the area of
// the fan around the polygon's mean point.
void CollectNodesInPolygon(const CFEMesh& mesh, const CGLPolyline& polyline, double epsilon,
                           bool xy_only, std::vector<long>& out)
{
    const std::size_t k = polyline.point_vector.size();
    // An empty polyline has no mean point; the division by k below needs k > 0.
    if (k == 0) return;
    std::vector<std::array<double, 3>> p(k);
    double c[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < k; ++i)
    {
        const CGLVertex& v = *polyline.point_vector[i];
        // With xy_only the polygon and the nodes both lose their z, so a node at any height above
        // or below the polygon can match.
        p[i] = {v.x, v.y, xy_only ? 0.0 : v.z};
        for (int d = 0; d < 3; ++d) c[d] += p[i][d] / static_cast<double>(k);
    }
    // Sum of |triangle (p_i, X, p_i+1)|
    auto fan_area = [&p, k](const double* X)
    {
        double area = 0.0;
        for (std::size_t i = 0; i < k; ++i)
            area += std::abs(MTriangleArea(p[i].data(), X, p[(i + 1) % k].data()));
        return area;
    };
    // For a convex polygon the sum is the same from every point inside. Unit square: the mean
    // point gives 4 x 0.25 = 1, while a node at (2, 0.5) gives 0.25 + 0.5 + 0.25 + 1 = 2 and is
    // rejected.
    const double Ap = fan_area(c);
    const long n = NodesInUse(mesh);
    for (long j = 0; j < n; ++j)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[j];
        const double X[3] = {node.x, node.y, xy_only ? 0.0 : node.z};
        // Epsilon is measured against an area here, not a length: in a square of side 10, a node
        // 0.01 beyond one side already adds 0.1.
        if (std::abs(Ap - fan_area(X)) < epsilon) out.push_back(j);
    }
}
}  // namespace

void CFEMesh::CollectNodesOnSurface(const Surface& surface, std::vector<long>& out) const
{
    out.clear();
    // A type number without a case, or type 1 without a TIN, leaves the list empty.
    switch (surface.type)
    {
        case 0:
            CollectNodesInPolygonArea(surface, out);
            break;
        case 1:
            if (surface.tin) CollectNodesOnTIN(surface, out);
            break;
        case 2:
            CollectNodesBetweenPolylines(surface, out);
            break;
        case 3:
            CollectNodesInPolygonXY(surface, out);
            break;
        case 4:
            CollectNodesOnSurfacePolyline(surface, out);
            break;
        case 100:
            CollectNodesOnCylinder(surface, out);
            break;
        default:
            break;
    }
}

void CFEMesh::CollectNodesInPolygonArea(const Surface& surface, std::vector<long>& out) const
{
    out.clear();
    // The polygons are tested one by one and their results appended, so a node lying in two of
    // them is listed twice.
    for (const CGLPolyline* polyline : surface.polylines)
        CollectNodesInPolygon(*this, *polyline, surface.epsilon, false, out);
}

void CFEMesh::CollectNodesInPolygonXY(const Surface& surface, std::vector<long>& out) const
{
    out.clear();
    for (const CGLPolyline* polyline : surface.polylines)
        CollectNodesInPolygon(*this, *polyline, surface.epsilon, true, out);
}

void CFEMesh::CollectNodesOnTIN(const Surface& surface, std::vector<long>& out) const
{
    out.clear();
    // The box below starts from triangles[0], so there must be at least one triangle.
    if (!surface.tin || surface.tin->triangles.empty()) return;
    const double eps = surface.epsilon;
    const std::vector<TINTriangle>& triangles = surface.tin->triangles;

    // The box of all corners, widened by epsilon; its nodes are candidates.
    double lo[3] = {triangles[0].x[0], triangles[0].y[0], triangles[0].z[0]};
    double hi[3] = {lo[0], lo[1], lo[2]};
    for (const TINTriangle& t : triangles)
        for (int k = 0; k < 3; ++k)
        {
            const double c[3] = {t.x[k], t.y[k], t.z[k]};
            for (int d = 0; d < 3; ++d)
            {
                lo[d] = std::min(lo[d], c[d]);
                hi[d] = std::max(hi[d], c[d]);
            }
        }
    std::vector<long> candidates;
    const long n = NodesInUse(*this);
    for (long j = 0; j < n; ++j)
    {
        const Mesh_Group::CNode& node = *node_list[j];
        const double X[3] = {node.x, node.y, node.z};
        bool inside = true;
        // The widening matters for flat TINs, whose box has no thickness: at z = 5 with epsilon
        // 0.01, nodes from z = 4.99 to 5.01 stay candidates.
        for (int d = 0; d < 3; ++d) inside = inside && X[d] >= lo[d] - eps && X[d] <= hi[d] + eps;
        if (inside) candidates.push_back(j);
    }
    // Leaves before the triangles are checked, so a degenerate one is reported only when some node
    // is near the TIN.
    if (candidates.empty()) return;

    // Marks per candidate list a node on an edge shared by two triangles once, and keep the result
    // in ascending node order.
    std::vector<char> marked(candidates.size(), 0);
    for (std::size_t t = 0; t < triangles.size(); ++t)
    {
        const TINTriangle& tri = triangles[t];
        const double c0[3] = {tri.x[0], tri.y[0], tri.z[0]};
        const double c1[3] = {tri.x[1], tri.y[1], tri.z[1]};
        const double c2[3] = {tri.x[2], tri.y[2], tri.z[2]};
        // A triangle without a plane: (c1 - c0) x (c2 - c0) vanishes.
        const double u[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
        const double v[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
        double normal[3];
        MCrossProduct(u, v, normal);
        // The length of the cross product is twice the triangle's area; near zero there is no
        // normal for the plane distance below.
        if (MVectorNorm(normal, 3) < kGeometryEpsilon)
            ExitWithError("Error in CFEMesh::CollectNodesOnTIN: triangle " +
                          std::to_string(tri.id) + " (number " + std::to_string(t + 1) +
                          ") of the TIN of surface \"" + surface.name +
                          "\" is degenerate: its corners lie on a line");
        for (std::size_t k = 0; k < candidates.size(); ++k)
        {
            const Mesh_Group::CNode& node = *node_list[candidates[k]];
            const double X[3] = {node.x, node.y, node.z};
            const double d = CalcDistancePointToPlane(X, c0, c1, c2);
            // The distance is signed, hence the two bounds. Seen from inside the triangle, the
            // corners span 360 degrees in total; from a point in the plane outside it, twice the
            // widest angle, such as 120 when that is 60. The bound of 359 leaves a degree for
            // rounding and for nodes slightly off the plane.
            if (d >= -eps && d <= eps && CalcTriangleAngleSum(X, c0, c1, c2, 0.0) > 359.0)
                marked[k] = 1;
        }
    }
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (marked[k]) out.push_back(candidates[k]);
}

void CFEMesh::CollectNodesBetweenPolylines(const Surface& /*surface*/,
                                           std::vector<long>& /*out*/) const
{
}

void CFEMesh::CollectNodesOnSurfacePolyline(const Surface& surface, std::vector<long>& out) const
{
    // Only the first polyline is used; without one, `out` is left as the caller passed it.
    if (surface.polylines.empty()) return;
    CollectNodesAlongOldPolyline(*surface.polylines.front(), out);
}

void CFEMesh::CollectNodesOnCylinder(const Surface& surface, std::vector<long>& out) const
{
    out.clear();
    // The first two polygon points are the ends of the cylinder axis.
    if (surface.polygon_points.size() < 2)
        ExitWithError("Error in CFEMesh::CollectNodesOnCylinder: surface \"" + surface.name +
                      "\" has no cylinder axis");
    const std::array<double, 3> P0 = surface.polygon_points[0]->Coordinates();
    const std::array<double, 3> P1 = surface.polygon_points[1]->Coordinates();
    const double N[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
    const double L = MVectorNorm(N, 3);
    // L is the divisor in the distance formula below, so it must not vanish.
    if (L < kGeometryEpsilon)
        ExitWithError(
            "Error in CFEMesh::CollectNodesOnCylinder: the two axis points of surface \"" +
            surface.name + "\" coincide");
    const double r = surface.cylinder_radius;
    const double eps = surface.epsilon;

    const long n = NodesInUse(*this);
    for (long j = 0; j < n; ++j)
    {
        const Mesh_Group::CNode& node = *node_list[j];
        const double X[3] = {node.x, node.y, node.z};
        const double a[3] = {X[0] - P0[0], X[1] - P0[1], X[2] - P0[2]};
        const double b[3] = {X[0] - P1[0], X[1] - P1[1], X[2] - P1[2]};
        // Keeps nodes between the planes through the two axis ends, both included. For an axis
        // from z = 0 to z = 10, a node at z = 12 has N.b = 20 and is dropped, one at z = -1 has
        // N.a = -10.
        if (MDotProduct3(N, a) < 0.0 || MDotProduct3(N, b) > 0.0) continue;
        // distance from the axis: d = 2 A(P0, X, P1) / L
        const double d = 2.0 * MTriangleArea(P0.data(), X, P1.data()) / L;
        // Selects the shell, not the solid. With that axis and r = 5, a node at (3, 4, 5) spans a
        // triangle of area 25, so d = 50 / 10 = 5 and it matches.
        if (std::abs(d - r) < eps) out.push_back(j);
    }
    // The middle node of a straight edge lies inside the curved shell, so the radius test can miss
    // it: with r = 5 and corners 90 degrees apart around the axis, it is about 3.54 from the axis.
    if (!quadratic_mode) return;

    // The middle nodes of the faces whose corner half was found.
    const std::vector<long> found = out;
    // is_found stays fixed, so nodes added below never help another face to qualify; is_out grows
    // with the list and prevents repeats.
    std::vector<char> is_found(node_list.size(), 0), is_out(node_list.size(), 0);
    for (long j : found) is_found[j] = is_out[j] = 1;
    // Relies on connected_elements being up to date. A face is met again from each of its found
    // nodes, which is_out makes harmless.
    for (long j : found)
        for (long e : node_list[j]->connected_elements)
        {
            const Mesh_Group::CElem& element = *element_list[e];
            for (int face = 0; face < element.face_count; ++face)
            {
                int local[kMaxFaceNodes];
                const int k = element.GetElementFaceNodes(face, local);
                auto node_of = [&element, &local](int i) -> long
                {
                    // A negative local index turns into a huge unsigned value and so also ends as
                    // -1.
                    const auto at = static_cast<std::size_t>(local[i]);
                    return at < element.node_indices.size() ? element.node_indices[at] : -1;
                };
                // Takes a face's corners to come first and its middle nodes after them: 6 nodes
                // split into 3 and 3, 8 into 4 and 4. An odd count puts the extra node in the
                // second half, so 9 splits into 4 and 5.
                const int h = k / 2;
                bool corners_found = true;
                for (int i = 0; i < h && corners_found; ++i)
                {
                    const long g = node_of(i);
                    corners_found =
                        g >= 0 && static_cast<std::size_t>(g) < is_found.size() && is_found[g];
                }
                if (!corners_found) continue;
                for (int i = h; i < k; ++i)
                {
                    const long g = node_of(i);
                    if (g < 0 || static_cast<std::size_t>(g) >= is_out.size() || is_out[g])
                        continue;
                    is_out[g] = 1;
                    // Added nodes follow those found by distance, so the list is no longer
                    // ascending overall.
                    out.push_back(g);
                }
            }
        }
}
