// Ear-clipping triangulation of a simple polygon.
//
// Works on copies of the polygon's points (the closing point left out),
// projected into the polygon's plane and ordered clockwise. Collinear
// vertices are dropped first; then ears are cut one by one, each triangle
// (predecessor, ear, successor) keeping the clockwise order, until three
// vertices remain, which form the last triangle in counter-clockwise order.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "geometry/geo_surface.h"
#include "geometry/geometric_predicates.h"
#include "geometry/polygon.h"

namespace MATHLIB
{
class EarClippingTriangulation
{
public:
    // Appends the polygon's triangles to the list (ids of the polygon's
    // point vector), in the order they are cut. With rotate set the points
    // are projected into the polygon's plane and reversed when they run
    // counter-clockwise. A polygon that cannot be triangulated (fewer than
    // three distinct vertices, or no ear to cut) adds nothing: see
    // succeeded and failure.
    EarClippingTriangulation(const GEOLIB::Polygon& polygon, std::list<GEOLIB::Triangle>& triangles,
                             bool rotate = true);
    virtual ~EarClippingTriangulation() = default;

    bool succeeded() const { return failure_.empty(); }
    // Why the triangulation failed; empty after success.
    const std::string& failure() const { return failure_; }
    // The orientation found at the extreme vertex (with rotate only).
    GEOLIB::Orientation orientation() const { return orientation_; }

private:
    // No vertex of the vertex list other than a, b and c lies in the
    // triangle (a, b, c), boundary included.
    bool isEar(std::size_t a, std::size_t b, std::size_t c) const;
    void initialLists();
    bool clipEars();
    // Updates the convex and ear lists for vertex v with neighbours before
    // and after; a collinear v leaves the vertex list (true).
    bool updateVertex(std::size_t before, std::size_t v, std::size_t after);

    std::vector<GEOLIB::Point> points_;
    std::list<std::size_t> vertices_;
    std::list<std::size_t> convex_;
    std::list<std::size_t> ears_;
    // Triangles over the copies, as cut.
    std::vector<std::array<std::size_t, 3>> cut_;
    GEOLIB::Orientation orientation_ = GEOLIB::CW;
    std::string failure_;
};
}  // namespace MATHLIB
