/*
 * Builds a polyline point by point and keeps the running length in step with the ids.
 */
#include "geometry/geo_polyline.h"

#include <cassert>
#include <cmath>

#include "geometry/point_distances.h"

namespace GEOLIB
{
Polyline::Polyline(PointVector& points) : points_(points), lengths_{0.0} {}

void Polyline::appendPoint(std::size_t id)
{
    assert(id < points_.size());
    const std::size_t k = ids_.size();
    ids_.push_back(id);
    if (k == 0) return;  // the stored 0.0 belongs to the first point
    // From the first point on, both vectors have equal size. Points 5 and then 1 apart give the
    // lengths 0, 5, 6.
    const double previous = k == 1 ? 0.0 : lengths_[k - 1];
    lengths_.resize(k);
    lengths_.push_back(previous +
                       std::sqrt(squaredPointDistance(*points_[ids_[k - 1]], *points_[id])));
}

std::size_t Polyline::pointIdAt(std::size_t i) const
{
    assert(i < ids_.size());
    return ids_[i];
}

const Point* Polyline::pointAt(std::size_t i) const
{
    assert(i < ids_.size() && ids_[i] < points_.size());
    return points_[ids_[i]].get();
}

double Polyline::lengthAt(std::size_t i) const
{
    assert(i < lengths_.size());
    return lengths_[i];
}

bool Polyline::isLoop() const
{
    // Ids are compared, not coordinates, so a single point counts as a loop.
    return !ids_.empty() && ids_.front() == ids_.back();
}
}  // namespace GEOLIB
