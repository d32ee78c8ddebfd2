/*
 * Gives mesh nodes on a surface values interpolated linearly from the points of its bounding
 * polylines. Point values are gathered first; then each polyline is split into a fan of triangles
 * around its mean point, and a node takes the area-weighted corner values of the first triangle
 * that holds it. A node that no triangle holds keeps 0.0.
 */
#include "conditions/surface_point_values.h"

#include <cmath>
#include <limits>
#include <map>

#include "fem/shape_functions.h"
#include "geometry/gli_polyline.h"
#include "geometry/gli_surface.h"
#include "geometry/gli_vertex.h"
#include "geometry/point_distances.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"

// Needs a point_values entry for each of point_ids, and nodes that are valid indices into the
// mesh's node_list. The tolerance e is an absolute area, so its effect depends on the size of the
// triangles.
void InterpolateSurfacePointValues(const Surface& surface, const std::vector<int>& point_ids,
                                   const std::vector<double>& point_values, double e,
                                   const CFEMesh& mesh, const std::vector<long>& nodes,
                                   std::vector<double>& values)
{
    values.assign(nodes.size(), 0.0);

    // The values of the point lines at the surface polylines' points of
    // those numbers (the first such point of each polyline); other points
    // keep their own point value.
    std::map<const CGLVertex*, double> given;
    for (const CGLPolyline* polyline : surface.polylines)
        for (std::size_t j = 0; j < point_ids.size(); ++j)
            for (const CGLVertex* point : polyline->point_vector)
                if (point->id == point_ids[j])
                {
                    // Keyed by the point's address, so if an id is listed twice the later entry
                    // wins.
                    given[point] = SupportValue(point_values[j]);
                    break;
                }
    auto value_of = [&](const CGLVertex* point)
    {
        const auto it = given.find(point);
        return it != given.end() ? it->second : point->point_value;
    };

    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[static_cast<std::size_t>(nodes[i])];
        const double p[3] = {node.x, node.y, node.z};
        bool found = false;
        for (const CGLPolyline* polyline : surface.polylines)
        {
            const std::vector<CGLVertex*>& points = polyline->point_vector;
            const std::size_t n = points.size();
            if (n == 0)
                continue;
            // Centre of the fan: the mean of all points, a closing point
            // counted again.
            double m[3] = {0.0, 0.0, 0.0};
            // Averaged with the same weights as the centre's coordinates, so value and position
            // belong together.
            double v_m = 0.0;
            for (const CGLVertex* point : points)
            {
                m[0] += point->x;
                m[1] += point->y;
                m[2] += point->z;
                v_m += value_of(point);
            }
            for (double& c : m)
                c /= static_cast<double>(n);
            v_m /= static_cast<double>(n);
            for (std::size_t j = 0; j < n && !found; ++j)
            {
                const CGLVertex& a = *points[j];
                // The modulo joins the last point to the first, so an open polyline is closed too.
                const CGLVertex& b = *points[(j + 1) % n];
                const double pj[3] = {a.x, a.y, a.z};
                const double pk[3] = {b.x, b.y, b.z};
                const double area = MTriangleArea(pj, m, pk);
                // A triangle without area (a repeated point) holds no node.
                const double scale = squaredDistance(pj, m) + squaredDistance(pk, m);
                if (!(area > std::numeric_limits<double>::epsilon() * scale))
                    continue;
                const double a2 = MTriangleArea(pk, m, p);
                const double a3 = MTriangleArea(m, pj, p);
                const double a4 = MTriangleArea(pj, pk, p);
                // The partial areas add up to the whole only for a node inside the triangle and in
                // its plane; elsewhere the sum is larger.
                if (std::fabs(area - (a2 + a3 + a4)) >= e)
                    continue;
                // Each corner is weighted by the partial area opposite it: area 2 with a2 = 1, a3
                // = 0.6, a4 = 0.4 gives 0.5 for a, 0.3 for b and 0.2 for the centre.
                const double u[2] = {a3 / area, a4 / area};
                double shape[3];
                TriShapeLinear(shape, u);
                values[i] = shape[0] * value_of(&a) + shape[1] * value_of(&b) + shape[2] * v_m;
                found = true;
            }
            if (found)
                break;
        }
    }
}

