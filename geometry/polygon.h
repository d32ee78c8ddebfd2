// A GEOLIB polygon: a closed polyline, oriented clockwise, that can split
// itself into simple polygons (at repeated points and at crossings of its
// segments) for the triangulation.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "geometry/geo_polyline.h"

namespace GEOLIB
{
class Polygon : public Polyline
{
public:
    // A copy of the polyline; with initialise set, Polygon::initialise runs.
    Polygon(const Polyline& polyline, bool initialise = false);
    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;
    ~Polygon() override = default;

    // False, after "ERROR in Polygon::initialise() - base polyline is not
    // closed" on standard error, for an open polyline; otherwise the polygon
    // is made clockwise.
    bool initialise();
    // Reverses the ids (the closing id stays at both ends) when the polygon,
    // seen in its own plane, runs counter-clockwise at its extreme vertex.
    // The running lengths are kept.
    void ensureClockwise();

    // Fills the simple-polygon list: the polygon itself, split at its first
    // repeated points (recursively), then at crossings of non-adjacent
    // segments (a crossing point is appended to the shared point vector).
    void splitIntoSimplePolygons();
    // The simple polygons; the polygon itself when it was never split.
    const std::list<Polygon*>& simplePolygons();

private:
    using Entry = std::list<Polygon*>::iterator;

    // A new polygon of the ids on the same point vector, kept by this one.
    Polygon* makePart(const std::vector<std::size_t>& ids);
    void splitPolygonAtDoublePoint(Entry entry);
    void splitPolygonAtIntersection(Entry entry);

    std::list<Polygon*> simple_polygons_;
    // Every part made by splitting, whether still listed or split again.
    std::vector<std::unique_ptr<Polygon>> parts_;
};
}  // namespace GEOLIB
