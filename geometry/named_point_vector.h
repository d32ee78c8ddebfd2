// A named vector of GEOLIB points with its name map and its id map.
//
// On construction double points are merged: points equal within
// kPointTolerance in every coordinate become one, and the id map tells for
// each point as given (position p) where its point now stands in the
// compacted vector.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geo_point.h"
#include "geometry/template_vec.h"

namespace GEOLIB
{
class NamedPointVector
{
public:
    enum Kind : int
    {
        PLAIN_POINTS = 0,
        COLOURED_POINTS = 1
    };

    // Takes the points and the name map (may be null), merges double points
    // and fills the id map; warns on standard error when points were merged.
    NamedPointVector(std::string name, std::unique_ptr<PointVector> points,
                     std::unique_ptr<NameIdMap> names, Kind kind);
    virtual ~NamedPointVector() = default;

    std::string vecName() const { return name_; }
    PointVector& getVector() { return *points_; }
    const PointVector& getVector() const { return *points_; }
    const std::vector<std::size_t>& getIDMap() const { return id_map_; }
    Kind kind() const { return kind_; }
    // The name map (null for coloured points); the reader translates its
    // values after storing.
    NameIdMap* nameMap() { return names_.get(); }

    bool FindElementIndexByName(const std::string& name, std::size_t& index) const;
    // The named point; null when the name is not mapped.
    Point* FindElementByName(const std::string& name) const;

    // Index of the first point equal to the given one, which is then
    // destroyed; otherwise the point is appended and its index returned.
    std::size_t pushUniquePoint(std::unique_ptr<Point> point);
    // pushUniquePoint, and the returned index appended to the id map.
    void appendPoint(std::unique_ptr<Point> point);

private:
    void removeDoublePoints();

    std::unique_ptr<PointVector> points_;
    std::unique_ptr<NameIdMap> names_;
    Kind kind_;
    std::string name_;
    std::vector<std::size_t> id_map_;
};
}  // namespace GEOLIB
