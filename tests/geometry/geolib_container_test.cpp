// The GEOLIB objects and their container: double points, polylines, named
// vectors and the lookups by name.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "geometry/geo_objects.h"

using GEOLIB::NameIdMap;
using GEOLIB::Point;
using GEOLIB::PointVector;

namespace
{
// Builds a vector that owns a fresh heap copy of the points in the list. Order is kept and doubles
// are not removed here, so position i in the list is position i in the result, which the expected
// ids below rely on.
std::unique_ptr<PointVector> Points(const std::vector<Point>& given)
{
    auto points = std::make_unique<PointVector>();
    for (const Point& p : given) points->push_back(std::make_unique<Point>(p));
    return points;
}

// Runs the callback with one of the two streams redirected and returns what was written to it.
// gtest allows one open capture per stream, so the callback must not capture the same stream
// again.
std::string Captured(bool stdout_stream, const std::function<void()>& run)
{
    if (stdout_stream)
        testing::internal::CaptureStdout();
    else
        testing::internal::CaptureStderr();
    run();
    // Pushes text still held in the C stdio buffer to the redirected stream before the capture
    // ends.
    std::fflush(stdout);
    return stdout_stream ? testing::internal::GetCapturedStdout()
                         : testing::internal::GetCapturedStderr();
}

// Construction merges equal points and leaves an id map with one entry per given point, holding
// its index among the kept points. The number in the warning is the points dropped, given minus
// kept: 5 given and 2 kept in the third case warns of 3.
TEST(NamedPointVector, DoublePointsMergeAndTheIdMapFollows)
{
    struct Case
    {
        std::vector<Point> given;
        std::vector<std::size_t> id_map;
        std::size_t kept;
        std::string warning;
    };
    // Points 1e-12 apart still count as different: the fourth case keeps all three and prints no
    // warning.
    const double tiny = 1e-12;
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 1, 0}, 2, "WARNING: there are 1 double points\n"},
        // A, A', B, B'
        {{{2, 2, 2}, {2, 2, 2}, {-1, 5, 0}, {-1, 5, 0}},
         {0, 0, 1, 1},
         2,
         "WARNING: there are 2 double points\n"},
        // B first, then A, then B again, then A again: representatives keep
        // the given order.
        {{{3, 0, 0}, {0, 0, 0}, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {0, 1, 0, 1, 1},
         2,
         "WARNING: there are 3 double points\n"},
        {{{0, 0, 0}, {tiny, 0, 0}, {0, 0, tiny}}, {0, 1, 2}, 3, ""},
        {{}, {}, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Declared outside the callback so that the vector outlives the capture and can be
        // examined afterwards.
        std::unique_ptr<GEOLIB::NamedPointVector> vec;
        const std::string err =
            Captured(false,
                     [&]
                     {
                         vec = std::make_unique<GEOLIB::NamedPointVector>(
                             "v", Points(c.given), nullptr, GEOLIB::NamedPointVector::PLAIN_POINTS);
                     });
        // The whole stderr text is compared, so a case with an empty warning also demands that
        // nothing else is printed.
        EXPECT_EQ(err, c.warning);
        EXPECT_EQ(vec->getIDMap(), c.id_map);
        // A fatal check, because the loop below indexes the kept points through the id map.
        ASSERT_EQ(vec->getVector().size(), c.kept);
        // Every given point is found where the id map says.
        for (std::size_t p = 0; p < c.given.size(); ++p)
            EXPECT_TRUE(GEOLIB::pointsEqual(*vec->getVector()[c.id_map[p]], c.given[p]));
    }
}

TEST(NamedPointVector, PushUniquePointAndNames)
{
    // The name map leads from a name to an index into the point vector, here to (1,1,1).
    auto names = std::make_unique<NameIdMap>();
    (*names)["well"] = 1;
    GEOLIB::NamedPointVector vec("v", Points({{0, 0, 0}, {1, 1, 1}}), std::move(names),
                                 GEOLIB::NamedPointVector::PLAIN_POINTS);
    // An equal point is already stored at index 1, so that index is returned and the size stays 2.
    // The next call finds no equal point and returns the index of the new one, 2.
    EXPECT_EQ(vec.pushUniquePoint(std::make_unique<Point>(1, 1, 1)), 1u);
    EXPECT_EQ(vec.getVector().size(), 2u);
    EXPECT_EQ(vec.pushUniquePoint(std::make_unique<Point>(2, 1, 1)), 2u);
    vec.appendPoint(std::make_unique<Point>(0, 0, 0));
    // Two entries come from construction and one from appendPoint, whose double of point 0 maps to
    // 0. The pushUniquePoint calls add no entry, even though the second one stored a point.
    EXPECT_EQ(vec.getIDMap(), (std::vector<std::size_t>{0, 1, 0}));
    EXPECT_EQ(vec.FindElementByName("well"), vec.getVector()[1].get());
    // The start value 9 shows that a failed lookup leaves the output argument untouched.
    std::size_t index = 9;
    EXPECT_FALSE(vec.FindElementIndexByName("spring", index));
    EXPECT_EQ(index, 9u);
    EXPECT_EQ(vec.FindElementByName("spring"), nullptr);

    GEOLIB::NamedPointVector unnamed("u", Points({{0, 0, 0}}), nullptr,
                                     GEOLIB::NamedPointVector::PLAIN_POINTS);
    EXPECT_EQ(unnamed.FindElementByName("well"), nullptr);
}

TEST(Polyline, RunningLengthsLoopsAndCopies)
{
    // The segments have whole lengths: 5 from point 0 to 1 (3-4-5 triangle) and 12 from 1 to 2, so
    // the running lengths are 0, 5 and 17. Closing the loop adds sqrt(169) = 13, which gives 30.
    auto points = Points({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}});
    GEOLIB::Polyline line(*points);
    EXPECT_EQ(line.pointCount(), 0u);
    EXPECT_FALSE(line.isLoop());
    line.appendPoint(0);
    EXPECT_EQ(line.lengthAt(0), 0.0);
    EXPECT_TRUE(line.isLoop());  // one point: first and last id are equal
    line.appendPoint(1);
    line.appendPoint(2);
    EXPECT_EQ(line.lengthAt(1), 5.0);
    EXPECT_EQ(line.lengthAt(2), 17.0);
    EXPECT_FALSE(line.isLoop());
    line.appendPoint(0);
    EXPECT_TRUE(line.isLoop());
    EXPECT_EQ(line.lengthAt(3), 17.0 + std::sqrt(9.0 + 16.0 + 144.0));
    EXPECT_EQ(line.pointAt(1), (*points)[1].get());
    EXPECT_EQ(line.pointIdAt(2), 2u);

    const GEOLIB::Polyline copy(line);
    EXPECT_EQ(copy.pointCount(), 4u);
    EXPECT_EQ(copy.lengthAt(2), 17.0);
    // The copy refers to the same point vector instead of duplicating it, so the points must
    // outlive both polylines.
    EXPECT_EQ(&copy.pointVector(), points.get());
    // A copy of an empty polyline still has the first running length.
    GEOLIB::Polyline empty(*points);
    GEOLIB::Polyline empty_copy(empty);
    empty_copy.appendPoint(2);
    empty_copy.appendPoint(1);
    EXPECT_EQ(empty_copy.lengthAt(0), 0.0);
    EXPECT_EQ(empty_copy.lengthAt(1), 12.0);
}

TEST(GEOObjects, PointVectorNamesAreMadeUnique)
{
    GEOLIB::GEOObjects geo;
    std::string names[3] = {"m", "m", "m"};
    // The name is passed by reference and rewritten when it is already taken, so the caller learns
    // the name actually used for storage.
    for (std::string& name : names) geo.storePointVec(Points({{0, 0, 0}}), name);
    EXPECT_EQ(names[0], "m");
    EXPECT_EQ(names[1], "m-2");
    EXPECT_EQ(names[2], "m-3");
    EXPECT_NE(geo.getPointVec("m-3"), nullptr);
    std::string free_name = "x";
    EXPECT_TRUE(geo.makeUniquePointVecName(free_name));
    std::string taken = "m";
    // False means the name was taken and has been changed: m, m-2 and m-3 exist, so the next free
    // one is m-4.
    EXPECT_FALSE(geo.makeUniquePointVecName(taken));
    EXPECT_EQ(taken, "m-4");

    std::vector<std::unique_ptr<Point>> more;
    more.push_back(std::make_unique<Point>(0, 0, 0));
    more.push_back(std::make_unique<Point>(5, 0, 0));
    EXPECT_TRUE(geo.extendPointVec(std::move(more), "m-2"));
    // The vector already held (0,0,0), so the first added point maps back to 0 and (5,0,0) becomes
    // point 1.
    EXPECT_EQ(geo.findPointVec("m-2")->getIDMap(), (std::vector<std::size_t>{0, 0, 1}));
    EXPECT_FALSE(geo.extendPointVec({}, "nothing"));

    // The earlier uniqueness check on "x" did not reserve the name, so the lookup returns null and
    // reports it on standard output.
    EXPECT_EQ(Captured(true, [&] { EXPECT_EQ(geo.getPointVec("x"), nullptr); }),
              "GEOObjects::getPointVec() - No entry found with name \"x\".\n");
    EXPECT_EQ(Captured(true, [&] { EXPECT_EQ(geo.findPointVec("x"), nullptr); }),
              "GEOObjects::getPointVec() - No entry found with name \"x\".\n");
}

TEST(GEOObjects, PolylineVectorsDropShortPolylinesAndKeepTheirNames)
{
    GEOLIB::GEOObjects geo;
    std::string name = "g";
    geo.storePointVec(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), name);
    GEOLIB::PointVector& points = *geo.getPointVec("g");

    auto make = [&points](std::vector<std::size_t> ids)
    {
        auto line = std::make_unique<GEOLIB::Polyline>(points);
        for (std::size_t id : ids) line->appendPoint(id);
        return line;
    };
    GEOLIB::PolylineVec::Objects lines;
    lines.push_back(make({0}));
    lines.push_back(make({0, 1, 2}));
    lines.push_back(make({2, 1}));
    // Raw pointers are taken before ownership moves into the container; moving a unique_ptr keeps
    // the object's address, so they can identify the stored polylines later.
    GEOLIB::Polyline* b = lines[1].get();
    GEOLIB::Polyline* c = lines[2].get();
    auto names = std::make_unique<NameIdMap>(NameIdMap{{"a", 0}, {"b", 1}, {"c", 2}});
    geo.storePolylineVec(std::move(lines), "g", std::move(names));
    const GEOLIB::PolylineVec* vec = geo.findPolylineVec("g");
    ASSERT_NE(vec, nullptr);
    // The one-point polyline "a" is dropped together with its name, and the later ids move down: b
    // from 1 to 0, c from 2 to 1.
    EXPECT_EQ(vec->objectCount(), 2u);
    EXPECT_EQ(vec->FindElementByName("b"), b);
    EXPECT_EQ(vec->FindElementByName("c"), c);
    EXPECT_EQ(vec->FindElementByName("a"), nullptr);
    std::size_t index = 0;
    EXPECT_TRUE(vec->FindElementIndexByName("c", index));
    EXPECT_EQ(index, 1u);
    std::string found;
    EXPECT_TRUE(geo.findPolylineName(c, found));
    EXPECT_EQ(found, "c");
    EXPECT_EQ(geo.findPolylines("g"), &vec->getVector());
    EXPECT_EQ(geo.findPolylines("h"), nullptr);

    // Only short polylines: nothing is stored.
    GEOLIB::PolylineVec::Objects short_ones;
    short_ones.push_back(make({1}));
    geo.storePolylineVec(std::move(short_ones), "short");
    EXPECT_EQ(geo.findPolylineVec("short"), nullptr);

    GEOLIB::PolylineVec::Objects extra;
    extra.push_back(make({0, 2}));
    EXPECT_TRUE(geo.extendPolylineVec(std::move(extra), "g"));
    // The vector is extended in place: the pointer fetched before the call now sees 2 + 1
    // polylines.
    EXPECT_EQ(vec->objectCount(), 3u);
    EXPECT_FALSE(geo.extendPolylineVec({}, "h"));

    // Points in use cannot go; the messages name the reason.
    EXPECT_EQ(Captured(true, [&] { EXPECT_FALSE(geo.removePointVec("g")); }),
              "GEOObjects::removePointVec() - There are still Polylines or Surfaces depending on "
              "these points.\n");
    EXPECT_NE(geo.getPointVec("g"), nullptr);
    // Order matters: the polylines refer to the points, so they have to be dropped before
    // removePointVec succeeds. A second drop finds no entry and returns false.
    EXPECT_TRUE(geo.dropPolylineVec("g"));
    EXPECT_FALSE(geo.dropPolylineVec("g"));
    EXPECT_TRUE(geo.removePointVec("g"));
    EXPECT_EQ(Captured(true, [&] { EXPECT_FALSE(geo.removePointVec("g")); }),
              "GEOObjects::removePointVec() - No entry found with name \"g.\n");
}

TEST(GEOObjects, SurfacesAndColouredPoints)
{
    GEOLIB::GEOObjects geo;
    std::string name = "s";
    geo.storePointVec(Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), name);
    GEOLIB::SurfaceVec::Objects surfaces;
    surfaces.push_back(std::make_unique<GEOLIB::Surface>(*geo.getPointVec("s")));
    surfaces.back()->appendTriangle(0, 1, 2);
    geo.storeSurfaceVec(std::move(surfaces), "s", std::make_unique<NameIdMap>(NameIdMap{{"T", 0}}));
    const GEOLIB::SurfaceVec* vec = geo.findSurfaceVec("s");
    ASSERT_NE(vec, nullptr);
    const GEOLIB::Surface* t = vec->FindElementByName("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->triangleCount(), 1u);
    EXPECT_EQ(t->triangleAt(0)[2], 2u);
    // Corner 1 of the triangle is point id 1, (1,0,0), so its x is 1.
    EXPECT_EQ((*t->triangleAt(0).pointAt(1))[0], 1.0);
    // Surfaces hold their points in use just as polylines do, until the surface vector is dropped.
    EXPECT_TRUE(geo.pointVecInUse("s"));
    // Adding an empty list succeeds because "s" has a surface vector; the result tells whether the
    // name was found, not whether anything was added.
    EXPECT_TRUE(geo.extendSurfaceVec({}, "s"));
    EXPECT_TRUE(geo.dropSurfaceVec("s"));
    EXPECT_FALSE(geo.pointVecInUse("s"));

    std::vector<std::unique_ptr<GEOLIB::ColouredPoint>> coloured;
    coloured.push_back(std::make_unique<GEOLIB::ColouredPoint>(1, 2, 3));
    std::string cname = "s";
    geo.storeColouredPointVec(std::move(coloured), cname, {10, 20, 30});
    // Coloured points share one set of names with plain points, so the taken "s" becomes "s-2".
    EXPECT_EQ(cname, "s-2");
    const GEOLIB::NamedPointVector* cvec = geo.findPointVec("s-2");
    EXPECT_EQ(cvec->kind(), GEOLIB::NamedPointVector::COLOURED_POINTS);
    // The container stores elements as Point, so the colour can be reached only through a checked
    // downcast.
    const auto* point = dynamic_cast<const GEOLIB::ColouredPoint*>(cvec->getVector()[0].get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->colour[1], 20);
    EXPECT_TRUE(geo.removeColouredPointVec("s-2"));
    EXPECT_EQ(intToString(-42), "-42");
}

TEST(Point, TextForm)
{
    const Point p(1.5, -2, 1234567.0);
    // Numbers have six significant digits, the stream default, so 1234567 becomes 1.23457e+06 and
    // writing then reading a point can lose precision.
    EXPECT_EQ(p.formatText(), "1.5 -2 1.23457e+06");
    std::ostringstream os;
    p.writeTo(os);
    EXPECT_EQ(os.str(), "1.5 -2 1.23457e+06");
    Point q;
    std::istringstream is("4 5 6");
    q.readFrom(is);
    EXPECT_EQ(q[2], 6.0);
}
}  // namespace
