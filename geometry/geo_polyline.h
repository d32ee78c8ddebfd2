// A GEOLIB polyline: ids of points in a shared point vector, in polyline
// order, with the running length along the polyline at each point.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/geo_object.h"
#include "geometry/geo_point.h"

namespace GEOLIB
{
class Polyline : public GeoObject
{
public:
    // No points; the running length 0.0 is kept for the first point.
    explicit Polyline(PointVector& points);
    Polyline(const Polyline& other) = default;
    Polyline& operator=(const Polyline&) = delete;
    ~Polyline() override = default;

    // Appends the id and its running length: the previous running length
    // plus the distance from the previous last point.
    void appendPoint(std::size_t id);

    std::size_t pointCount() const { return ids_.size(); }
    std::size_t pointIdAt(std::size_t i) const;
    const Point* pointAt(std::size_t i) const;
    double lengthAt(std::size_t i) const;
    // First id equals the last (false for an empty polyline).
    bool isLoop() const;

    PointVector& pointVector() const { return points_; }
    const std::vector<std::size_t>& pointIds() const { return ids_; }

protected:
    PointVector& points_;  // not owned
    std::vector<std::size_t> ids_;
    // Entry k: length along the polyline from its first point to point k.
    std::vector<double> lengths_;
};
}  // namespace GEOLIB
