// A GEOLIB surface: triangles over a shared point vector.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "geometry/geo_object.h"
#include "geometry/geo_point.h"

namespace GEOLIB
{
// Three point ids of a point vector.
class Triangle
{
public:
    Triangle(const PointVector& points, std::size_t a, std::size_t b, std::size_t c)
        : points_(&points), ids_{a, b, c}
    {
    }
    std::size_t operator[](std::size_t i) const { return ids_[i]; }
    const Point* pointAt(std::size_t i) const { return (*points_)[ids_[i]].get(); }

private:
    const PointVector* points_;  // not owned
    std::array<std::size_t, 3> ids_;
};

class Surface : public GeoObject
{
public:
    explicit Surface(PointVector& points) : points_(points) {}

    // Appends the triangle (a, b, c); the ids index the surface's points.
    void appendTriangle(std::size_t a, std::size_t b, std::size_t c);

    std::size_t triangleCount() const { return triangles_.size(); }
    const Triangle& triangleAt(std::size_t i) const { return triangles_[i]; }
    PointVector& pointVector() const { return points_; }

private:
    PointVector& points_;  // not owned
    std::vector<Triangle> triangles_;
};
}  // namespace GEOLIB
