/*
 * Triangulates a polygon by working on indices into points_, kept in three lists: the remaining
 * vertices, the convex ones among them and the ears. The constructor prepares the points,
 * initialLists fills the lists in one walk, and clipEars cuts ears while updateVertex repairs the
 * entries of the two neighbours. Triangles collect in cut_ and reach the caller's list only after
 * clipEars succeeds, so a failure leaves that list untouched.
 */
#include "geometry/ear_clipping.h"

#include <algorithm>

namespace MATHLIB
{
using GEOLIB::orientationOf;

namespace
{
template <typename List>
bool Contains(const List& list, std::size_t v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Cyclic neighbours in the vertex list.
std::list<std::size_t>::const_iterator Previous(const std::list<std::size_t>& list,
                                                std::list<std::size_t>::const_iterator it)
{
    // The predecessor of the first vertex is the last one. The list must not be empty, or
    // std::prev would step outside it.
    return it == list.begin() ? std::prev(list.end()) : std::prev(it);
}
std::list<std::size_t>::const_iterator Next(const std::list<std::size_t>& list,
                                            std::list<std::size_t>::const_iterator it)
{
    auto next = std::next(it);
    return next == list.end() ? list.begin() : next;
}
}  // namespace

EarClippingTriangulation::EarClippingTriangulation(const GEOLIB::Polygon& polygon,
                                                   std::list<GEOLIB::Triangle>& triangles,
                                                   bool rotate)
{
    const std::size_t n = polygon.pointCount();
    // The last point repeats the first and is left out: a square stored as 5 points gives c = 4.
    // The test for zero keeps the unsigned subtraction from wrapping.
    const std::size_t c = n > 0 ? n - 1 : 0;
    for (std::size_t i = 0; i < c; ++i) points_.push_back(*polygon.pointAt(i));

    // Three distinct points at least.
    std::size_t distinct = 0;
    // A point counts when no earlier one equals it, so A, B, A, B gives two. The loop stops at
    // three, as more would not change the result.
    for (std::size_t i = 0; i < c && distinct < 3; ++i)
    {
        bool seen = false;
        for (std::size_t k = 0; k < i && !seen; ++k)
            seen = GEOLIB::pointsEqual(points_[k], points_[i]);
        if (!seen) ++distinct;
    }
    if (distinct < 3)
    {
        failure_ = "the polygon has fewer than three distinct points";
        return;
    }

    bool reversed = false;
    if (rotate)
    {
        GEOLIB::projectToXYPlane(points_);
        orientation_ = GEOLIB::orientationAtExtremeVertex(points_);
        // The tests below take a clockwise turn as convex, so a counter-clockwise polygon is
        // turned round. Without rotate this step is skipped and the caller must supply points that
        // already run clockwise.
        if (orientation_ == GEOLIB::CCW)
        {
            std::reverse(points_.begin(), points_.end());
            reversed = true;
        }
    }

    for (std::size_t i = 0; i < c; ++i) vertices_.push_back(i);
    initialLists();
    if (vertices_.size() < 3)
    {
        failure_ = "fewer than three vertices remain after dropping collinear ones";
        return;
    }
    if (!clipEars()) return;

    // Map the copies back to the polygon's ids.
    for (const auto& t : cut_)
    {
        std::size_t id[3];
        // After a reversal, copy i is the polygon's point c - 1 - i: with c = 4, copy 0 is point 3
        // and copy 3 is point 0.
        for (int k = 0; k < 3; ++k) id[k] = polygon.pointIdAt(reversed ? c - 1 - t[k] : t[k]);
        triangles.emplace_back(polygon.pointVector(), id[0], id[1], id[2]);
    }
}

bool EarClippingTriangulation::isEar(std::size_t a, std::size_t b, std::size_t c) const
{
    for (std::size_t v : vertices_)
    {
        // Corners are skipped by index, not by position, so a different vertex at the same
        // coordinates is still tested.
        if (v == a || v == b || v == c) continue;
        if (GEOLIB::isPointInTriangle(points_[v], points_[a], points_[b], points_[c])) return false;
    }
    return true;
}

void EarClippingTriangulation::initialLists()
{
    // One walk over the vertex list: prev starts at the last vertex.
    std::size_t prev = vertices_.back();
    auto cur = vertices_.begin();
    while (cur != vertices_.end())
    {
        auto next_it = std::next(cur);
        const std::size_t next = next_it == vertices_.end() ? vertices_.front() : *next_it;
        const GEOLIB::Orientation o = orientationOf(points_[prev], points_[*cur], points_[next]);
        if (o == GEOLIB::COLLINEAR)
        {
            // prev stays as it is, so the next vertex is judged against the last one kept. With
            // (0,0), (0,1), (0,2) in a row, (0,1) goes and (0,2) is then tested with (0,0) before
            // it.
            cur = vertices_.erase(cur);
            if (vertices_.empty()) return;
            continue;
        }
        if (o == GEOLIB::CW)
        {
            convex_.push_back(*cur);
            if (isEar(prev, *cur, next)) ears_.push_back(*cur);
        }
        prev = *cur;
        ++cur;
    }
}

bool EarClippingTriangulation::updateVertex(std::size_t before, std::size_t v, std::size_t after)
{
    const GEOLIB::Orientation o = orientationOf(points_[before], points_[v], points_[after]);
    if (o == GEOLIB::CW)
    {
        // The lists must stay free of duplicates: a second entry in ears_ would outlive the cut of
        // its vertex.
        if (!Contains(convex_, v)) convex_.push_back(v);
        if (isEar(before, v, after))
        {
            if (!Contains(ears_, v)) ears_.push_back(v);
        }
        else
            ears_.remove(v);
        return false;
    }
    // A reflex or collinear vertex cannot be an ear; remove does nothing when v is not listed.
    convex_.remove(v);
    ears_.remove(v);
    if (o != GEOLIB::COLLINEAR) return false;
    vertices_.remove(v);
    return true;
}

bool EarClippingTriangulation::clipEars()
{
    while (vertices_.size() > 3)
    {
        if (ears_.empty())
        {
            failure_ = "no ear is left to cut with " + std::to_string(vertices_.size()) +
                       " vertices remaining (the polygon is not simple in its plane)";
            return false;
        }
        const std::size_t e = ears_.front();
        ears_.pop_front();
        convex_.remove(e);

        auto it = std::find(vertices_.cbegin(), vertices_.cend(), e);
        if (it == vertices_.cend()) continue;
        std::size_t p = *Previous(vertices_, it);
        // The predecessor is read first because erase invalidates the iterator. What erase returns
        // is the successor, wrapped to the front after the last vertex.
        it = vertices_.erase(it);
        const std::size_t q = it == vertices_.cend() ? vertices_.front() : *it;
        cut_.push_back({p, e, q});

        const std::size_t pp =
            *Previous(vertices_, std::find(vertices_.cbegin(), vertices_.cend(), p));
        // When p drops out as collinear, its predecessor becomes the neighbour of q. Cutting 1
        // from 0..4 gives p = 0, q = 2 and pp = 4; if 4, 0 and 2 lie on a line, 0 leaves and q is
        // judged after 4.
        if (updateVertex(pp, p, q)) p = pp;
        // Cutting one of four vertices and dropping p leaves two, too few for a turn at q.
        if (vertices_.size() < 3) break;
        const std::size_t qq = *Next(vertices_, std::find(vertices_.cbegin(), vertices_.cend(), q));
        updateVertex(p, q, qq);
    }
    if (vertices_.size() == 3)
    {
        auto it = vertices_.begin();
        const std::size_t a = *it++;
        const std::size_t b = *it++;
        const std::size_t c = *it;
        // The remaining vertices normally run clockwise, so the last two are swapped: 2, 3, 4 is
        // stored as {2, 4, 3}.
        if (orientationOf(points_[a], points_[b], points_[c]) == GEOLIB::CCW)
            cut_.push_back({a, b, c});
        else
            cut_.push_back({a, c, b});
    }
    // Fewer than three left: the rest collapsed onto a line and adds no area.
    return true;
}
}  // namespace MATHLIB
