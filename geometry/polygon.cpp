/*
 * Orients closed id rings clockwise and cuts them into simple ones. Splitting starts with a list
 * holding the polygon itself, cuts it at repeated ids, then at segment crossings, and replaces
 * each cut entry by its two parts. The list holds plain pointers; the parts belong to the polygon
 * whose method made them. All work on one shared point vector, so ids mean the same in each part,
 * and crossings lengthen that vector.
 */
#include "geometry/polygon.h"

#include <algorithm>
#include <iostream>
#include <numeric>

#include "control/base/messages.h"
#include "geometry/geometric_predicates.h"
#include "geometry/quicksort.h"

namespace GEOLIB
{
namespace
{
void ReportOpenPolygon()
{
    std::cerr << "ERROR in Polygon::initialise() - base polyline is not closed" << std::endl;
}
}  // namespace

Polygon::Polygon(const Polyline& polyline, bool initialise_now) : Polyline(polyline)
{
    if (initialise_now) initialise();
}

bool Polygon::initialise()
{
    if (!isLoop())
    {
        ReportOpenPolygon();
        return false;
    }
    ensureClockwise();
    return true;
}

void Polygon::ensureClockwise()
{
    // A closed triangle has four ids, such as 0 1 2 0, because the first is repeated at the end.
    if (ids_.size() < 4) return;  // fewer than three distinct points: no orientation
    const std::size_t m = ids_.size() - 1;
    std::vector<Point> copies;
    copies.reserve(m);
    // The projection changes coordinates, so it works on copies without the closing point; the
    // shared points stay as they are.
    for (std::size_t i = 0; i < m; ++i) copies.push_back(*points_[ids_[i]]);
    projectToXYPlane(copies);
    if (orientationAtExtremeVertex(copies) == CCW) std::reverse(ids_.begin(), ids_.end());
}

Polygon* Polygon::makePart(const std::vector<std::size_t>& ids)
{
    // The part is built without initialise, so it is neither checked nor oriented here; the
    // callers do both.
    Polyline line(points_);
    for (std::size_t id : ids) line.appendPoint(id);
    parts_.push_back(std::make_unique<Polygon>(line));
    return parts_.back().get();
}

void Polygon::splitIntoSimplePolygons()
{
    simple_polygons_.clear();
    simple_polygons_.push_back(this);
    // Entries are overwritten in place and new ones inserted behind them, so begin() still names
    // the first part when the second pass starts.
    splitPolygonAtDoublePoint(simple_polygons_.begin());
    splitPolygonAtIntersection(simple_polygons_.begin());
    // A polygon that was never cut has not been oriented yet; for the parts this repeats a check
    // that changes nothing once they are clockwise.
    for (Polygon* polygon : simple_polygons_)
    {
        if (polygon->isLoop())
            polygon->ensureClockwise();
        else
            ReportOpenPolygon();
    }
}

const std::list<Polygon*>& Polygon::simplePolygons()
{
    if (simple_polygons_.empty()) simple_polygons_.push_back(this);
    return simple_polygons_;
}

void Polygon::splitPolygonAtDoublePoint(Entry entry)
{
    // The reference stays with the old polygon's ids even after the entry is overwritten.
    const std::vector<std::size_t>& d = (*entry)->ids_;
    const std::size_t n = d.size();
    if (n < 3) return;

    // The ids without the closing one, sorted, with their positions.
    std::vector<std::size_t> sorted(d.begin(), d.begin() + (n - 1));
    std::vector<std::size_t> positions(n - 1);
    std::iota(positions.begin(), positions.end(), 0);
    // Sorting brings equal ids together while positions remember where they stood. For 0 1 2 3 1 4
    // 0 the sorted ids are 0 1 1 2 3 4, so k = 1, p = 1, q = 4, and the parts are 0 1 4 0 and 1 2
    // 3 1.
    quicksortWithPermutation(sorted, 0, n - 1, positions);
    std::size_t k = 0;
    while (k + 2 < n && sorted[k] != sorted[k + 1]) ++k;
    if (k + 2 >= n) return;  // no repeated point
    // The sort is not stable, so the two positions can come in either order.
    const std::size_t p = std::min(positions[k], positions[k + 1]);
    const std::size_t q = std::max(positions[k], positions[k + 1]);

    // First part: d0 ... dp, d(q+1) ... d(n-1); second part: dp ... dq.
    std::vector<std::size_t> ids0(d.begin(), d.begin() + (p + 1));
    ids0.insert(ids0.end(), d.begin() + (q + 1), d.end());
    std::vector<std::size_t> ids1(d.begin() + p, d.begin() + (q + 1));
    Polygon* parts[2] = {makePart(ids0), makePart(ids1)};
    for (Polygon* part : parts)
    {
        if (part->isLoop())
            part->ensureClockwise();
        else
            ReportOpenPolygon();
    }

    *entry = parts[0];
    Entry second = simple_polygons_.insert(std::next(entry), parts[1]);
    // Either part may hold further repeats. List insertion leaves entry valid, and each part is
    // shorter than its source, so the recursion ends.
    splitPolygonAtDoublePoint(entry);
    splitPolygonAtDoublePoint(second);
}

void Polygon::splitPolygonAtIntersection(Entry entry)
{
    while (entry != simple_polygons_.end())
    {
        std::size_t i = 0, j = 0;
        Point s;
        if (!polygonSelfIntersection(**entry, i, j, s))
        {
            ++entry;
            continue;
        }
        // The crossing gets a new id at the end, so existing ids keep their meaning.
        points_.push_back(std::make_unique<Point>(s));
        const std::size_t k = points_.size() - 1;

        // First part: d0 ... di, k, d(j+1) ... d(n-1); second part: k, d(i+1) ... dj, k.
        const std::vector<std::size_t>& d = (*entry)->ids_;
        std::vector<std::size_t> ids0(d.begin(), d.begin() + (i + 1));
        ids0.push_back(k);
        ids0.insert(ids0.end(), d.begin() + (j + 1), d.end());
        std::vector<std::size_t> ids1{k};
        ids1.insert(ids1.end(), d.begin() + (i + 1), d.begin() + (j + 1));
        ids1.push_back(k);
        Polygon* parts[2] = {makePart(ids0), makePart(ids1)};
        for (int part = 0; part < 2; ++part)
        {
            // An open part ends the run here, whereas the split at repeated points only reports
            // it.
            if (!parts[part]->isLoop())
            {
                ReportOpenPolygon();
                std::cerr << "ERROR in Polygon::splitPolygonAtIntersection polygon" << part
                          << std::endl;
                ExitFatal();
            }
            parts[part]->ensureClockwise();
        }
        *entry = parts[0];
        // entry is not advanced: the first part is tested again until it has no crossing, then the
        // loop moves on to the inserted part.
        simple_polygons_.insert(std::next(entry), parts[1]);
    }
}
}  // namespace GEOLIB
