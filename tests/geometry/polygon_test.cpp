// Polygons: orientation, splitting into simple polygons, and ear clipping.
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ear_clipping.h"
#include "geometry_test_support.h"

using GEOLIB::Point;
using GEOLIB::PointVector;
using Ids = std::vector<std::size_t>;
using TriangleIds = std::vector<std::array<std::size_t, 3>>;

namespace
{
PointVector Points(const std::vector<Point>& given)
{
    PointVector points;
    for (const Point& p : given) points.push_back(std::make_unique<Point>(p));
    return points;
}

GEOLIB::Polyline Line(PointVector& points, const Ids& ids)
{
    GEOLIB::Polyline line(points);
    for (std::size_t id : ids) line.appendPoint(id);
    return line;
}

TriangleIds Triangulate(const GEOLIB::Polygon& polygon, bool* ok = nullptr)
{
    std::list<GEOLIB::Triangle> triangles;
    MATHLIB::EarClippingTriangulation triangulation(polygon, triangles, true);
    if (ok) *ok = triangulation.succeeded();
    TriangleIds ids;
    for (const GEOLIB::Triangle& t : triangles) ids.push_back({t[0], t[1], t[2]});
    return ids;
}

// The area of the triangles (in the x-y plane).
double Area(const PointVector& points, const TriangleIds& triangles)
{
    double area = 0.0;
    for (const auto& t : triangles)
    {
        const Point& a = *points[t[0]];
        const Point& b = *points[t[1]];
        const Point& c = *points[t[2]];
        area += 0.5 * std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    }
    return area;
}

const std::vector<Point> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(Polygon, ClockwiseOrder)
{
    PointVector points = Points(kSquare);
    GEOLIB::Polygon ccw(Line(points, {0, 1, 2, 3, 0}), true);
    EXPECT_EQ(ccw.pointIds(), (Ids{0, 3, 2, 1, 0}));
    ccw.ensureClockwise();  // once clockwise, it stays
    EXPECT_EQ(ccw.pointIds(), (Ids{0, 3, 2, 1, 0}));
    GEOLIB::Polygon cw(Line(points, {0, 3, 2, 1, 0}), true);
    EXPECT_EQ(cw.pointIds(), (Ids{0, 3, 2, 1, 0}));

    // The leftmost, topmost vertex is the second to last distinct point.
    PointVector kite = Points({{2, 0, 0}, {3, 2, 0}, {0, 3, 0}, {1, 1, 0}});
    GEOLIB::Polygon k(Line(kite, {0, 1, 2, 3, 0}), true);
    EXPECT_EQ(k.pointIds(), (Ids{0, 3, 2, 1, 0}));

    // In the plane x = 5 the polygon is seen from its own normal: it is
    // reversed every time.
    PointVector wall = Points({{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}});
    GEOLIB::Polygon w(Line(wall, {0, 1, 2, 3, 0}), true);
    EXPECT_EQ(w.pointIds(), (Ids{0, 3, 2, 1, 0}));
    w.ensureClockwise();
    EXPECT_EQ(w.pointIds(), (Ids{0, 1, 2, 3, 0}));
}

TEST(Polygon, OpenPolylineIsReported)
{
    PointVector points = Points(kSquare);
    geometry_test::Output o = geometry_test::Capture(
        [&]
        {
            GEOLIB::Polygon open(Line(points, {0, 1, 2}), false);
            EXPECT_FALSE(open.initialise());
            EXPECT_EQ(open.pointIds(), (Ids{0, 1, 2}));
        });
    EXPECT_EQ(o.err, "ERROR in Polygon::initialise() - base polyline is not closed\n");
}

TEST(Polygon, SplitAtADoublePoint)
{
    // Point 0 is visited twice inside: 0-1-2-3-0-4-5-0.
    PointVector points =
        Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {-1, -1, 0}});
    GEOLIB::Polygon polygon(Line(points, {0, 1, 2, 3, 0, 4, 5, 0}), false);
    polygon.splitIntoSimplePolygons();
    const std::list<GEOLIB::Polygon*>& parts = polygon.simplePolygons();
    ASSERT_EQ(parts.size(), 2u);
    // 0-4-5-0 first, then 0-1-2-3-0, each clockwise.
    EXPECT_EQ(parts.front()->pointIds(), (Ids{0, 5, 4, 0}));
    EXPECT_EQ(parts.back()->pointIds(), (Ids{0, 3, 2, 1, 0}));
    EXPECT_EQ(points.size(), 6u);
    EXPECT_EQ(Triangulate(*parts.front()).size(), 1u);
    EXPECT_EQ(Triangulate(*parts.back()).size(), 2u);

    // An unsplit polygon is its own simple polygon.
    GEOLIB::Polygon square(Line(points, {0, 1, 2, 3, 0}), true);
    EXPECT_EQ(square.simplePolygons().front(), &square);
    square.splitIntoSimplePolygons();
    EXPECT_EQ(square.simplePolygons().size(), 1u);
    EXPECT_EQ(square.simplePolygons().front(), &square);
}

TEST(Polygon, SplitAtACrossing)
{
    // A figure eight: 0 (0,0) - 1 (2,2) - 2 (2,0) - 3 (0,2) - 0.
    PointVector points = Points({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
    GEOLIB::Polygon eight(Line(points, {0, 1, 2, 3, 0}), true);
    eight.splitIntoSimplePolygons();
    ASSERT_EQ(points.size(), 5u);  // the crossing point
    EXPECT_DOUBLE_EQ((*points[4])[0], 1.0);
    EXPECT_DOUBLE_EQ((*points[4])[1], 1.0);
    const std::list<GEOLIB::Polygon*>& parts = eight.simplePolygons();
    ASSERT_EQ(parts.size(), 2u);
    double area = 0.0;
    for (const GEOLIB::Polygon* part : parts)
    {
        EXPECT_TRUE(part->isLoop());
        EXPECT_EQ(part->pointCount(), 4u);
        area += Area(points, Triangulate(*part));
    }
    EXPECT_DOUBLE_EQ(area, 2.0);  // two triangles of area 1
}

TEST(EarClipping, ConvexCollinearConcaveAndClockwise)
{
    PointVector points = Points(kSquare);
    // A convex quadrilateral: the first ear, then the rest counter-clockwise.
    GEOLIB::Polygon square(Line(points, {0, 1, 2, 3, 0}), true);
    EXPECT_EQ(Triangulate(square), (TriangleIds{{1, 0, 3}, {3, 1, 2}}));
    // Without the polygon's own orientation step the clockwise input is the
    // same.
    GEOLIB::Polygon given_cw(Line(points, {0, 3, 2, 1, 0}), false);
    EXPECT_EQ(Triangulate(given_cw), (TriangleIds{{1, 0, 3}, {3, 1, 2}}));

    // A point in the middle of an edge is part of no triangle.
    PointVector mid = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    GEOLIB::Polygon with_mid(Line(mid, {0, 1, 2, 3, 4, 0}), true);
    const TriangleIds t = Triangulate(with_mid);
    ASSERT_EQ(t.size(), 2u);
    for (const auto& tri : t)
        for (std::size_t id : tri) EXPECT_NE(id, 1u);
    EXPECT_DOUBLE_EQ(Area(mid, t), 4.0);

    // A concave L shape: four triangles that cover its area exactly.
    PointVector ell = Points({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    GEOLIB::Polygon l_shape(Line(ell, {0, 1, 2, 3, 4, 5, 0}), true);
    const TriangleIds lt = Triangulate(l_shape);
    EXPECT_EQ(lt.size(), 4u);
    EXPECT_DOUBLE_EQ(Area(ell, lt), 3.0);

    // A polygon in a tilted plane is triangulated in its own plane.
    PointVector tilted = Points({{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}});
    GEOLIB::Polygon t_square(Line(tilted, {0, 1, 2, 3, 0}), true);
    EXPECT_EQ(Triangulate(t_square).size(), 2u);
}

TEST(EarClipping, VertexOnADiagonalBlocksThatEar)
{
    // Clockwise the polygon runs 0, 5, 4, 3, 2, 1. The ear at vertex 0 would
    // be the triangle (1, 0, 5), whose diagonal 1-5 passes through vertex 4
    // at (1, 1): it is passed over, and the first cut is at vertex 5. Once
    // 0, 4, 2 are neighbours on one line, 4 leaves the vertex list.
    PointVector points = Points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}, {1, 1, 0}, {0, 2, 0}});
    GEOLIB::Polygon polygon(Line(points, {0, 1, 2, 3, 4, 5, 0}), true);
    EXPECT_EQ(polygon.pointIds(), (Ids{0, 5, 4, 3, 2, 1, 0}));
    const TriangleIds t = Triangulate(polygon);
    EXPECT_EQ(t, (TriangleIds{{0, 5, 4}, {4, 3, 2}, {0, 1, 2}}));
    EXPECT_DOUBLE_EQ(Area(points, t), 4.0);
}

TEST(EarClipping, RefusesWhatItCannotTriangulate)
{
    PointVector points = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}});
    bool ok = true;
    GEOLIB::Polygon two(Line(points, {0, 1, 0}), false);
    EXPECT_TRUE(Triangulate(two, &ok).empty());
    EXPECT_FALSE(ok);
    // Same coordinates under two ids count once.
    GEOLIB::Polygon repeated(Line(points, {0, 1, 4, 0}), false);
    EXPECT_TRUE(Triangulate(repeated, &ok).empty());
    EXPECT_FALSE(ok);
    // All on one line: nothing is left after the collinear vertices go.
    GEOLIB::Polygon line(Line(points, {0, 1, 2, 3, 0}), false);
    std::list<GEOLIB::Triangle> triangles;
    MATHLIB::EarClippingTriangulation flat(line, triangles, true);
    EXPECT_FALSE(flat.succeeded());
    EXPECT_EQ(flat.failure(), "fewer than three vertices remain after dropping collinear ones");

    // A counter-clockwise pentagram without the orientation step: every
    // vertex is reflex, so there is no ear to cut.
    PointVector star;
    for (int k = 0; k < 5; ++k)
        star.push_back(
            std::make_unique<Point>(std::cos(0.4 * M_PI * k), std::sin(0.4 * M_PI * k), 0));
    GEOLIB::Polygon pentagram(Line(star, {0, 2, 4, 1, 3, 0}), false);
    MATHLIB::EarClippingTriangulation crossed(pentagram, triangles, false);
    EXPECT_FALSE(crossed.succeeded());
    EXPECT_EQ(crossed.failure(),
              "no ear is left to cut with 5 vertices remaining (the polygon is not simple in its "
              "plane)");
    EXPECT_TRUE(triangles.empty());
}
}  // namespace
