/*
 * Keeps three insertion-ordered lists, of points, polylines and surfaces, and searches each of
 * them linearly by name. The lists are tied together only by equal names: points are stored first,
 * under a name that may be changed on the way, and their polylines and surfaces have to be stored
 * under the changed name. While that name is borne by a polyline or surface vector, removal of the
 * points is refused, so dependents must be dropped before their points. The lists own what they
 * store through unique pointers.
 */
#include "geometry/geo_objects.h"

#include <iostream>

namespace GEOLIB
{
namespace
{
// The result is not owned by the caller. It survives growth of the list, which moves the unique
// pointers but not the vectors they own, and it dangles once the entry is dropped.
template <typename Vec>
Vec* FindByName(const std::vector<std::unique_ptr<Vec>>& list, const std::string& name)
{
    for (const auto& v : list)
        if (v->vecName() == name) return v.get();
    return nullptr;
}

template <typename Vec>
bool DropByName(std::vector<std::unique_ptr<Vec>>& list, const std::string& name)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->vecName() == name)
        {
            // Erasing destroys the named vector and invalidates the iterator, so the loop must end
            // here; a later entry of equal name stays.
            list.erase(it);
            return true;
        }
    return false;
}

template <typename Vec>
bool ExtendByName(std::vector<std::unique_ptr<Vec>>& list, typename Vec::Objects objects,
                  const std::string& name)
{
    Vec* vec = FindByName(list, name);
    if (!vec) return false;
    // No name map comes with the objects, so they get no names here.
    for (auto& object : objects) vec->getVector().push_back(std::move(object));
    return true;
}
}  // namespace

void GEOObjects::storePointVec(std::unique_ptr<PointVector> points, std::string& name,
                               std::unique_ptr<NameIdMap> names)
{
    // This must come first: the entry is built from the name as changed, and the caller needs the
    // same text for the polylines and surfaces of these points.
    makeUniquePointVecName(name);
    points_.push_back(std::make_unique<NamedPointVector>(name, std::move(points), std::move(names),
                                                         NamedPointVector::PLAIN_POINTS));
}

bool GEOObjects::extendPointVec(std::vector<std::unique_ptr<Point>> points, const std::string& name)
{
    NamedPointVector* vec = findPointVecSilently(name);
    // The points were passed by value, so on a miss they are freed on return and the caller cannot
    // try again with them.
    if (!vec) return false;
    // Going through appendPoint instead of the raw vector lets equal points merge, so the vector
    // may grow by fewer points than were given.
    for (auto& point : points) vec->appendPoint(std::move(point));
    return true;
}

bool GEOObjects::removeNamedPointVec(const std::string& name)
{
    // Tested before the search, so a name borne only by polylines or surfaces gives the refusal
    // and not the missing-entry message.
    if (pointVecInUse(name))
    {
        std::cout << "GEOObjects::removePointVec() - There are still Polylines or Surfaces "
                     "depending on these points."
                  << std::endl;
        return false;
    }
    if (DropByName(points_, name)) return true;
    std::cout << "GEOObjects::removePointVec() - No entry found with name \"" << name << "."
              << std::endl;
    return false;
}

bool GEOObjects::removePointVec(const std::string& name)
{
    return removeNamedPointVec(name);
}

void GEOObjects::storeColouredPointVec(std::vector<std::unique_ptr<ColouredPoint>> points,
                                       std::string& name, const std::array<std::uint8_t, 3>& colour)
{
    auto vector = std::make_unique<PointVector>();
    for (auto& point : points)
    {
        // The colour is set before the move, which leaves the pointer null. A colour the point
        // already had is overwritten.
        point->colour = colour;
        vector->push_back(std::move(point));
    }
    makeUniquePointVecName(name);
    points_.push_back(std::make_unique<NamedPointVector>(name, std::move(vector), nullptr,
                                                         NamedPointVector::COLOURED_POINTS));
}

bool GEOObjects::removeColouredPointVec(const std::string& name)
{
    return removeNamedPointVec(name);
}

void GEOObjects::storePolylineVec(PolylineVec::Objects polylines, const std::string& name,
                                  std::unique_ptr<NameIdMap> names)
{
    // new_position[i]: where polyline i stands after the short ones are gone.
    std::vector<long> new_position(polylines.size(), -1);
    PolylineVec::Objects kept;
    for (std::size_t i = 0; i < polylines.size(); ++i)
    {
        if (polylines[i]->pointCount() < 2) continue;
        // The count before the push is the new index: with point counts 3, 1, 2 the new positions
        // are 0, -1, 1.
        new_position[i] = static_cast<long>(kept.size());
        kept.push_back(std::move(polylines[i]));
    }
    if (kept.empty()) return;  // vector and names are freed here
    if (names)
    {
        // For point counts 3, 1, 2 a name for position 2 is changed to 1 and a name for position 1
        // is erased. Erasing returns the next entry, so the iterator is advanced by hand only when
        // an entry is kept.
        for (auto it = names->begin(); it != names->end();)
        {
            const std::size_t old = it->second;
            // Names for positions past the end of the input are erased too; the size test stands
            // first to keep the lookup in range.
            if (old >= new_position.size() || new_position[old] < 0)
                it = names->erase(it);
            else
            {
                it->second = static_cast<std::size_t>(new_position[old]);
                ++it;
            }
        }
    }
    polylines_.push_back(std::make_unique<PolylineVec>(name, std::move(kept), std::move(names)));
}

bool GEOObjects::extendPolylineVec(PolylineVec::Objects polylines, const std::string& name)
{
    return ExtendByName(polylines_, std::move(polylines), name);
}

bool GEOObjects::dropPolylineVec(const std::string& name)
{
    return DropByName(polylines_, name);
}

void GEOObjects::storeSurfaceVec(SurfaceVec::Objects surfaces, const std::string& name,
                                 std::unique_ptr<NameIdMap> names)
{
    surfaces_.push_back(std::make_unique<SurfaceVec>(name, std::move(surfaces), std::move(names)));
}

bool GEOObjects::extendSurfaceVec(SurfaceVec::Objects surfaces, const std::string& name)
{
    return ExtendByName(surfaces_, std::move(surfaces), name);
}

bool GEOObjects::dropSurfaceVec(const std::string& name)
{
    return DropByName(surfaces_, name);
}

// Serves callers for which a miss is an ordinary outcome, such as the search for a free name;
// findPointVec adds the message.
NamedPointVector* GEOObjects::findPointVecSilently(const std::string& name) const
{
    return FindByName(points_, name);
}

NamedPointVector* GEOObjects::findPointVec(const std::string& name) const
{
    NamedPointVector* vec = findPointVecSilently(name);
    if (!vec)
        std::cout << "GEOObjects::getPointVec() - No entry found with name \"" << name << "\"."
                  << std::endl;
    return vec;
}

PointVector* GEOObjects::getPointVec(const std::string& name) const
{
    NamedPointVector* vec = findPointVec(name);
    return vec ? &vec->getVector() : nullptr;
}

PolylineVec::Objects* GEOObjects::findPolylines(const std::string& name) const
{
    PolylineVec* vec = findPolylineVec(name);
    return vec ? &vec->getVector() : nullptr;
}

PolylineVec* GEOObjects::findPolylineVec(const std::string& name) const
{
    return FindByName(polylines_, name);
}

SurfaceVec* GEOObjects::findSurfaceVec(const std::string& name) const
{
    return FindByName(surfaces_, name);
}

bool GEOObjects::findPolylineName(const Polyline* polyline, std::string& name) const
{
    for (const auto& vec : polylines_)
        if (vec->FindNameOfElement(polyline, name)) return true;
    return false;
}

bool GEOObjects::makeUniquePointVecName(std::string& name) const
{
    if (!findPointVecSilently(name)) return true;
    // Each candidate is built from the unchanged original: with "net" and "net-2" taken, "net"
    // becomes "net-3", not "net-2-3". The list is finite, so a free number is found.
    for (long k = 2;; ++k)
    {
        std::string candidate = name + "-" + intToString(k);
        if (!findPointVecSilently(candidate))
        {
            name = candidate;
            return false;
        }
    }
}

bool GEOObjects::pointVecInUse(const std::string& name) const
{
    // The test goes by name alone, not by the point vector that the polylines or surfaces refer
    // to.
    return FindByName(polylines_, name) || FindByName(surfaces_, name);
}
}  // namespace GEOLIB

std::string intToString(long value)
{
    return std::to_string(value);
}
