// Geometric predicates of the polygon code, in the x-y plane unless said
// otherwise: orientation of three points, segment intersection, point in
// triangle, the Newell normal of a point sequence and the rotation that turns
// a normal into the z axis. Tolerances are kPointTolerance.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/geo_point.h"
#include "geometry/geo_polyline.h"

namespace GEOLIB
{
enum Orientation : int
{
    CW = 1,
    CCW = 2,
    COLLINEAR = 3
};

// With h = (y2 - y0)(x1 - x0) and l = (x2 - x0)(y1 - y0): COLLINEAR when
// |h - l| <= tol max(|h|, |l|), else CCW for h - l > 0 and CW below.
Orientation orientationOf(const double& x0, const double& y0, const double& x1, const double& y1,
                          const double& x2, const double& y2);
Orientation orientationOf(const Point& p0, const Point& p1, const Point& p2);

// Do the segments a-b and c-d meet (end points included, in x, y and z)? s
// receives the intersection point; parallel segments answer false.
bool segmentIntersection(const Point& a, const Point& b, const Point& c, const Point& d, Point& s);

// The first pair of non-adjacent segments i < j of the closed polyline that
// intersect, and the intersection point.
bool polygonSelfIntersection(const Polyline& polyline, std::size_t& i, std::size_t& j, Point& s);

// p in the triangle a, b, c, boundary included (false for a degenerate one).
bool isPointInTriangle(const Point& p, const Point& a, const Point& b, const Point& c);

// Unit normal of the cyclic point sequence (Newell) and the plane offset
// (mean of the points times the normal). The normal stays zero for fewer
// than three points or points on a line.
void newellPlane(const std::vector<Point>& points, MATHLIB::Vector& normal, double& offset);

// Rotates the points and the normal so that the normal becomes the z axis;
// nothing happens when the normal already is (|nx|, |ny| < tol).
void rotatePointsToXY(MATHLIB::Vector& normal, std::vector<Point>& points);

// Working copies of a polygon's points in its own plane: rotated so that the
// Newell normal becomes the z axis when it is not already, every z set to 0.
void projectToXYPlane(std::vector<Point>& points);

// The orientation of the polygon (points without the closing point) at its
// extreme vertex: the smallest x, of those the largest y, of those the first.
// COLLINEAR for fewer than three points.
Orientation orientationAtExtremeVertex(const std::vector<Point>& points);
}  // namespace GEOLIB
