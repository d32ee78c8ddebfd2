#include "geometry/named_point_vector.h"

#include <algorithm>
#include <iostream>
#include <numeric>

#include "geometry/quicksort.h"

namespace GEOLIB
{
NamedPointVector::NamedPointVector(std::string name, std::unique_ptr<PointVector> points,
                                   std::unique_ptr<NameIdMap> names, Kind kind)
    : points_(points ? std::move(points) : std::make_unique<PointVector>()),
      names_(std::move(names)),
      kind_(kind),
      name_(std::move(name))
{
    removeDoublePoints();
}

void NamedPointVector::removeDoublePoints()
{
    PointVector& points = *points_;
    const std::size_t n = points.size();
    std::vector<std::size_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    id_map_.insert(id_map_.end(), perm.begin(), perm.end());
    if (n == 0) return;

    // Sort lexicographically; perm[k] is the given position of the point now
    // at sorted position k.
    quicksortPointsWithPermutation(points, 0, n, perm);

    // Within each run of equal neighbours the points are interchangeable:
    // order their given positions so that the smallest comes first.
    for (std::size_t first = 0; first < n;)
    {
        std::size_t last = first + 1;
        while (last < n && pointsEqual(*points[last - 1], *points[last])) ++last;
        std::sort(perm.begin() + first, perm.begin() + last);
        first = last;
    }
    // Every member of a run maps to the smallest given position of its run.
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (pointsEqual(*points[k], *points[k + 1])) id_map_[perm[k + 1]] = id_map_[perm[k]];

    // Back to the given order (up to interchange within runs).
    quicksortIdsWithPoints(perm, 0, n, points);

    // Keep the representatives only, in order.
    std::size_t removed = 0;
    PointVector kept;
    kept.reserve(n);
    for (std::size_t p = 0; p < n; ++p)
    {
        if (id_map_[p] < p)
            ++removed;  // destroyed with the old vector
        else
            kept.push_back(std::move(points[p]));
    }
    points.swap(kept);

    // Renumber to positions in the compacted vector.
    std::vector<std::size_t> new_index(n);
    std::size_t next = 0;
    for (std::size_t p = 0; p < n; ++p)
        new_index[p] = id_map_[p] == p ? next++ : new_index[id_map_[p]];
    id_map_.swap(new_index);

    if (removed > 0) std::cerr << "WARNING: there are " << removed << " double points" << std::endl;
}

bool NamedPointVector::FindElementIndexByName(const std::string& name, std::size_t& index) const
{
    if (!names_) return false;
    auto it = names_->find(name);
    if (it == names_->end()) return false;
    index = it->second;
    return true;
}

Point* NamedPointVector::FindElementByName(const std::string& name) const
{
    std::size_t index = 0;
    if (!FindElementIndexByName(name, index) || index >= points_->size()) return nullptr;
    return (*points_)[index].get();
}

std::size_t NamedPointVector::pushUniquePoint(std::unique_ptr<Point> point)
{
    PointVector& points = *points_;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (pointsEqual(*points[i], *point)) return i;  // the given point is destroyed
    points.push_back(std::move(point));
    return points.size() - 1;
}

void NamedPointVector::appendPoint(std::unique_ptr<Point> point)
{
    id_map_.push_back(pushUniquePoint(std::move(point)));
}
}  // namespace GEOLIB
