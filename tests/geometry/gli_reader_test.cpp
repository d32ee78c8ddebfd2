// Reading the geometry file into the GEOLIB store.
#include "geometry/gli_reader.h"

#include <gtest/gtest.h>

#include "geometry/geo_type_reader.h"
#include "geometry/gli_store.h"
#include "geometry_test_support.h"

using geometry_test::Capture;
using geometry_test::Output;

namespace
{
// Filled in place by ReadGli. The reader writes into geo by reference, and the tests go on using
// pointers looked up in it, so a ReadResult has to stay in scope until the last check on them.
struct ReadResult
{
    GEOLIB::GEOObjects geo;
    Output output;
    std::string name;  // the name the file was stored under
};

// Writes m.gli (and the extra files) into a fresh folder and reads it.
void ReadGli(ReadResult& result, const pmx_test::TempDir& dir, const std::string& text)
{
    // The path is kept before the read because it serves twice: readGLIFile opens it, and the
    // store files the points, polylines and surfaces under the same string, so each lookup in the
    // tests passes result.name.
    result.name = dir.Write("m.gli", text);
    result.output = Capture([&] { GEOLIB::readGLIFile(result.name, result.geo); });
}

// These are positions in the stored point vector after merging, not the numbers written in the
// file. A file that lists 1, 2, 3 can come back as 0, 1, 0.
std::vector<std::size_t> Ids(const GEOLIB::Polyline& line)
{
    return line.pointIds();
}

// The point ids of every triangle of a surface.
std::vector<std::array<std::size_t, 3>> Triangles(const GEOLIB::Surface& s)
{
    // The order of the triangles and of the corners within each is kept, so a comparison with this
    // list fixes the chosen diagonal and the winding as well as the set of corners.
    std::vector<std::array<std::size_t, 3>> t;
    for (std::size_t i = 0; i < s.triangleCount(); ++i)
        t.push_back({s.triangleAt(i)[0], s.triangleAt(i)[1], s.triangleAt(i)[2]});
    return t;
}

// Pins the full console text of a good read. Standard output and standard error are captured
// apart, so their order relative to each other is not checked. The type-3 message on standard
// error does not stop the surface from being triangulated.
TEST(GliReader, SquareSurfaceIsTriangulated)
{
    pmx_test::TempDir dir;
    ReadResult r;
    ReadGli(r, dir, geometry_test::SquareGli());
    EXPECT_EQ(r.output.out, "GEOLIB::readGLIFile open stream from file " + r.name +
                                " ... done\n"
                                "read points from stream ...  ok, 4 points read\n"
                                "read polylines from stream ...  ok, 1 polylines read\n"
                                "read surfaces from stream ... triangulation of surface: ... "
                                "done - 2 triangles \n"
                                "readSurfaces: number of read polygons  1\n"
                                " ok, 1 surfaces read\n");
    EXPECT_EQ(
        r.output.err,
        "surface type 3: flat surface with any normal direction - - reading not implemented\n");
    ASSERT_NE(r.geo.getPointVec(r.name), nullptr);
    EXPECT_EQ(r.geo.getPointVec(r.name)->size(), 4u);
    const GEOLIB::Polyline* sq = r.geo.findPolylineVec(r.name)->FindElementByName("SQ");
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(Ids(*sq), (std::vector<std::size_t>{0, 1, 2, 3, 0}));
    // lengthAt(4) is the length along the line up to its fifth point: four sides of length 1 give
    // 4.0. Sums of ones are exact in floating point, so plain equality is enough.
    EXPECT_EQ(sq->lengthAt(4), 4.0);
    const GEOLIB::Surface* s1 = r.geo.findSurfaceVec(r.name)->FindElementByName("S1");
    ASSERT_NE(s1, nullptr);
    // The triangles share the diagonal from 1 to 3, and the repeated closing point 0 adds no
    // triangle. Seen from above, 1-0-3 runs clockwise and 3-1-2 counterclockwise, so code that
    // uses these triangles cannot count on one winding.
    EXPECT_EQ(Triangles(*s1), (std::vector<std::array<std::size_t, 3>>{{1, 0, 3}, {3, 1, 2}}));
}

// A geometry file that cannot be opened does not end the run. The reader reports it, goes through
// its sections with nothing to read and returns.
TEST(GliReader, MissingFile)
{
    pmx_test::TempDir dir;
    GEOLIB::GEOObjects geo;
    const std::string name = dir / "m.gli";
    Output o = Capture([&] { GEOLIB::readGLIFile(name, geo); });
    EXPECT_EQ(o.out, "GEOLIB::readGLIFile open stream from file " + name +
                         " ... done\nread points from stream ...  ok, 0 points read\n");
    EXPECT_EQ(o.err, "error opening stream from " + name +
                         "\ntag #POLYLINE not found or input stream error in GEOObjects\n"
                         "tag #SURFACE not found or input stream error in GEOObjects\n");
    // Nothing is stored under the name, not even an empty vector, although the output speaks of 0
    // points read.
    EXPECT_TRUE(geo.pointVectors().empty());
}

// The text before #POINTS is skipped. The id of the first point decides how later ids are counted:
// here it is 1, so file id n leads to the point at position n - 1, before merging.
TEST(GliReader, OneBasedIdsAndMergedPoints)
{
    pmx_test::TempDir dir;
    ReadResult r;
    // One-based: ids 1, 2, 3 name the first three points read. Point 3
    // equals point 1 and merges with it.
    ReadGli(r, dir,
            "header\n#POINTS\n1 0 0 0\n2 1 0 0\n3 0 0 0\n"
            "#POLYLINE\n$NAME\nA\n$POINTS\n1\n2\n3\n"
            "#POLYLINE\n$NAME\nB\n$POINTS\n1 3 2\n"
            "#STOP\n");
    EXPECT_EQ(r.output.err,
              "WARNING: there are 1 double points\n"
              "tag #SURFACE not found or input stream error in GEOObjects\n");
    const GEOLIB::PolylineVec* lines = r.geo.findPolylineVec(r.name);
    ASSERT_NE(lines, nullptr);
    // A lists 1, 2, 3, which are positions 0, 1, 2; position 2 merges into 0 and the line becomes
    // 0, 1, 0. Equal ids that are not neighbours stay, so an open line can become closed by
    // merging. B has its ids on one line, which reads the same as one id per line.
    EXPECT_EQ(Ids(*lines->FindElementByName("A")), (std::vector<std::size_t>{0, 1, 0}));
    // 1, 3 name the same point: the repeat is dropped.
    EXPECT_EQ(Ids(*lines->FindElementByName("B")), (std::vector<std::size_t>{0, 1}));
}

// Order inside a polyline block matters: the list after $POINTS ends what is read of the block, so
// the name, type and other keywords have to stand before it.
TEST(GliReader, PointNamesAndKeywordsInBlocks)
{
    pmx_test::TempDir dir;
    ReadResult r;
    ReadGli(r, dir,
            "#POINTS\n"
            "0 0 0 0 $NAME well $MD 0.5\n"
            "1 4 0 0\n"
            "2 0 0 0 $NAME spring\n"
            "3 4 4 0 $ID old\n"
            "#POLYLINE\n$POINTS\n0\n1\n$NAME\nlost\n"  // a name after the list is lost
            "#POLYLINE\n$TYPE\n0x64\n$NAME\nARC\n$POINTS\n0\n1\n"
            "#POLYLINE\n$ID\n7\n$EPSILON\n0.5\n$MAT_GROUP\n2\n$NAME\nC\n$POINTS 1 3\n"
            "#POLYLINE\n$NAME\nC\n$POINTS\n3\n0\n"
            "#STOP");  // no line end at the end
    // $ID on a point line only draws this message. The word behind it is not taken as a name,
    // which the failed lookup of "old" further down confirms.
    EXPECT_NE(r.output.out.find("WARNING / ERROR: found tag $ID - please use tag $NAME for "
                                "reading point names3\n"),
              std::string::npos);
    // Four blocks are in the file, but the one with type 0x64 is reported as an arc and dropped,
    // which leaves three.
    EXPECT_NE(r.output.out.find(" ok, 3 polylines read"), std::string::npos);
    EXPECT_EQ(r.output.err,
              "WARNING: there are 1 double points\n"
              "*** polyline is an arc *** reading not implemented\n"
              "tag #SURFACE not found or input stream error in GEOObjects\n");
    const GEOLIB::NamedPointVector* points = r.geo.findPointVec(r.name);
    // Starts at a value that no lookup here should return, so a lookup that reports success
    // without setting the index would be noticed.
    std::size_t index = 9;
    ASSERT_TRUE(points->FindElementIndexByName("well", index));
    EXPECT_EQ(index, 0u);
    // Points 0 and 2 have the same coordinates. The point is merged but its name is kept, so
    // "well" and "spring" both lead to position 0.
    ASSERT_TRUE(points->FindElementIndexByName("spring", index));
    EXPECT_EQ(index, 0u);  // merged into point 0
    EXPECT_FALSE(points->FindElementIndexByName("old", index));

    // Merging closes the gap in the numbering: with point 2 folded into 0, file id 3 moves to
    // position 2. The first C, ids 1 and 3, is therefore stored as 1, 2, while the second C, ids 3
    // and 0, would read 2, 0. That difference shows which of them a lookup returns.
    const GEOLIB::PolylineVec* lines = r.geo.findPolylineVec(r.name);
    ASSERT_NE(lines, nullptr);
    // The unnamed line and both lines called C. Equal names are not collapsed when stored; the
    // second C still takes up an entry although a lookup by name does not reach it.
    EXPECT_EQ(lines->objectCount(), 3u);
    // The first block has no name: it is stored under the empty name.
    ASSERT_NE(lines->FindElementByName(""), nullptr);
    EXPECT_EQ(Ids(*lines->FindElementByName("")), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(lines->FindElementByName("lost"), nullptr);
    EXPECT_EQ(lines->FindElementByName("ARC"), nullptr);
    // The first of two equal names wins.
    EXPECT_EQ(Ids(*lines->FindElementByName("C")), (std::vector<std::size_t>{1, 2}));
}

// The text stops in the middle of a line and has no #STOP. A read loop that tests for the end of
// the file before using the line just read would lose the second point and report 1.
TEST(GliReader, LastLineWithoutLineEndIsRead)
{
    pmx_test::TempDir dir;
    ReadResult r;
    ReadGli(r, dir, "#POINTS\n0 0 0 0\n1 2 0 0");
    EXPECT_NE(r.output.out.find(" ok, 2 points read\n"), std::string::npos);
    EXPECT_EQ(r.geo.getPointVec(r.name)->size(), 2u);
}

// B names no polyline at all, and C is of type 2 on a polyline that does not close. Neither is an
// error: the run goes on and both are left out.
TEST(GliReader, SurfacesThatYieldNothing)
{
    pmx_test::TempDir dir;
    ReadResult r;
    ReadGli(r, dir,
            "#POINTS\n0 0 0 0\n1 1 0 0\n2 1 1 0\n"
            "#POLYLINE\n$NAME\nOPEN\n$POINTS\n0\n1\n2\n"
            "#SURFACE\n$NAME\nB\n"
            "#SURFACE\n$NAME\nC\n$TYPE\n2\n$POLYLINES\nOPEN\n"
            "#STOP\n");
    EXPECT_EQ(r.output.err, "vertical surface - reading not implemented\n");
    // The open polyline is not counted as a polygon, so both numbers are 0.
    EXPECT_NE(r.output.out.find("readSurfaces: number of read polygons  0\n ok, 0 surfaces read\n"),
              std::string::npos);
    // With no surface left, no surface vector is stored and the lookup gives null rather than an
    // empty vector. Callers have to test for null before they search by name.
    EXPECT_EQ(r.geo.findSurfaceVec(r.name), nullptr);
    // A surface on a polyline that is not there would have no boundary.
    const std::string path = dir.Write("missing.gli",
                                       "#POINTS\n0 0 0 0\n#SURFACE\n$NAME\nA\n$POLYLINES\nMISSING\n");
    GEOLIB::GEOObjects geo;
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(path, geo),
                     "polyline for surface not found!\nError in GEOLIB::readGLIFile: " + path +
                         ":7: $POLYLINES: surface \"A\": \"MISSING\" names no polyline of the "
                         "geometry file\n");
}

// The points of FLAT, (0,0), (1,0) and (2,0), lie on one line, so too few corners remain once the
// collinear ones are dropped. TRI is a proper triangle. One bad polygon costs only its own surface
// and a warning, unlike a missing polyline, which ends the run.
TEST(GliReader, PolygonThatCannotBeTriangulatedIsLeftOut)
{
    pmx_test::TempDir dir;
    ReadResult r;
    ReadGli(r, dir,
            "#POINTS\n0 0 0 0\n1 1 0 0\n2 2 0 0\n3 0 1 0\n"
            "#POLYLINE\n$NAME\nFLAT\n$POINTS\n0\n1\n2\n0\n"
            "#POLYLINE\n$NAME\nTRI\n$POINTS\n0\n2\n3\n0\n"
            "#SURFACE\n$NAME\nF\n$POLYLINES\nFLAT\n"
            "#SURFACE\n$NAME\nT\n$POLYLINES\nTRI\n"
            "#STOP\n");
    // Polygons are counted whether or not their triangulation succeeds, so 2 polygons can stand
    // beside 1 surface.
    EXPECT_NE(r.output.out.find("read surfaces from stream ... triangulation of surface: ... "
                                "failed\ntriangulation of surface: ... done - 1 triangles \n"
                                "readSurfaces: number of read polygons  2\n ok, 1 surfaces read\n"),
              std::string::npos);
    EXPECT_EQ(r.output.err,
              "Warning in GEOLIB::readGLIFile: " + r.name +
                  ": a polygon of surface \"F\" cannot be triangulated (fewer than "
                  "three vertices remain after dropping collinear ones); that surface "
                  "is left out\n");
    const GEOLIB::SurfaceVec* surfaces = r.geo.findSurfaceVec(r.name);
    ASSERT_NE(surfaces, nullptr);
    // F leaves no empty placeholder behind, so positions in this vector do not follow the order of
    // the #SURFACE blocks when one is dropped.
    EXPECT_EQ(surfaces->objectCount(), 1u);
    EXPECT_EQ(surfaces->FindElementByName("T")->triangleCount(), 1u);
}

// The file names in $TIN and $POINT_VECTOR are given without a folder and are looked up next to
// the geometry file, here in sub, not in the working directory.
TEST(GliReader, TinAndPointVectorFilesBesideTheGeometryFile)
{
    pmx_test::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    // Each line holds a number and the x, y, z of three corners. The second triangle is (1,0,0),
    // (1,1,0), (0,1,0) and shares two corners with the first.
    dir.Write("sub/terrain.tin", "0 0 0 0 1 0 0 0 1 0\n1 1 0 0 1 1 0 0 1 0\n");
    dir.Write("sub/line.txt", "0 0 5\n3 4 5\n");
    GEOLIB::GEOObjects geo;
    // The single point (9,9,9) matches no point of the other two files. It keeps position 0, and
    // the imported points are numbered from 1.
    const std::string name = dir.Write("sub/m.gli",
                                       "#POINTS\n0 9 9 9\n"
                                       "#POLYLINE\n$NAME\nPV\n$POINT_VECTOR\nline.txt\n"
                                       "#SURFACE\n$NAME\nT\n$TIN\nterrain.tin\n"
                                       "#STOP\n");
    Output o = Capture([&] { GEOLIB::readGLIFile(name, geo); });
    EXPECT_EQ(o.err, "");
    const GEOLIB::Polyline* pv = geo.findPolylineVec(name)->FindElementByName("PV");
    ASSERT_NE(pv, nullptr);
    // The points of line.txt are appended to the same point vector behind the one from #POINTS,
    // hence 1 and 2.
    EXPECT_EQ(Ids(*pv), (std::vector<std::size_t>{1, 2}));
    // From (0,0,5) to (3,4,5) is the 3-4-5 triangle, so the length is exactly 5.
    EXPECT_EQ(pv->lengthAt(1), 5.0);
    const GEOLIB::Surface* t = geo.findSurfaceVec(name)->FindElementByName("T");
    ASSERT_NE(t, nullptr);
    // Six more points follow the three already stored. The two corners that the triangles share
    // are not merged, so 4 and 6 are both (1,0,0), and triangles of a TIN cannot be matched by
    // comparing ids.
    EXPECT_EQ(Triangles(*t), (std::vector<std::array<std::size_t, 3>>{{3, 4, 5}, {6, 7, 8}}));
    EXPECT_EQ((*t->triangleAt(1).pointAt(1))[1], 1.0);
    // A file that is not there would leave its polyline or surface empty.
    const std::string absent = dir.Write("sub/absent.gli",
                                         "#POINTS\n0 9 9 9\n"
                                         "#POLYLINE\n$NAME\nNONE\n$POINT_VECTOR\nabsent.txt\n#STOP\n");
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(absent, geo),
                     "error opening stream from " + (dir / "sub/absent.txt") +
                         "\nError in GEOLIB::readGLIFile: the point file " + (dir / "sub/absent.txt") +
                         " of a polyline cannot be opened\n");
    // Overwrites the same file, so the path in absent stays valid while the fault is now the
    // missing TIN file.
    dir.Write("sub/absent.gli", "#POINTS\n0 9 9 9\n#SURFACE\n$NAME\nU\n$TIN\nabsent.tin\n#STOP\n");
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(absent, geo),
                     "readTINFile error opening stream from " + (dir / "sub/absent.tin") +
                         "\nError in GEOLIB::readGLIFile: the TIN file " + (dir / "sub/absent.tin") +
                         " of a surface cannot be opened\n");
}

// The polyline brings its own points from a file, so an empty #POINTS section must not make the
// reader skip the polylines. The unnumbered #POINTS of b.gli in UnknownPointIdsEndTheRun is the
// opposite case, where ids are needed and fail.
TEST(GliReader, PolylinesUnderAnEmptyPointSection)
{
    pmx_test::TempDir dir;
    dir.Write("line.txt", "0 0 0\n1 0 0\n");
    ReadResult r;
    ReadGli(r, dir, "#POINTS\n#POLYLINE\n$NAME\nPV\n$POINT_VECTOR\nline.txt\n#STOP\n");
    EXPECT_NE(r.output.out.find(" ok, 0 points read\n"), std::string::npos);
    const GEOLIB::PolylineVec* lines = r.geo.findPolylineVec(r.name);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->FindElementByName("PV")->pointCount(), 2u);
}

// One polygon can give several surfaces: it is split at points it passes twice and at crossings of
// its own segments, and each simple piece is stored as a surface.
TEST(GliReader, FiguresAndDoublePointsGiveSeveralSurfaces)
{
    pmx_test::TempDir dir;
    ReadResult r;
    // Two squares that share point 0 (a double point of the boundary), and
    // a figure eight whose segments cross at (1, 1).
    ReadGli(r, dir,
            "#POINTS\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n4 -1 0 0\n5 -1 -1 0\n6 0 -1 0\n"
            "7 2 2 0\n8 2 0 0\n9 0 2 0\n"
            "#POLYLINE\n$NAME\nTWO\n$POINTS\n0\n1\n2\n3\n0\n4\n5\n6\n0\n"
            "#POLYLINE\n$NAME\nEIGHT\n$POINTS\n0\n7\n8\n9\n0\n"
            "#SURFACE\n$NAME\nS2\n$POLYLINES\nTWO\n"
            "#SURFACE\n$NAME\nS8\n$POLYLINES\nEIGHT\n"
            "#STOP\n");
    EXPECT_NE(r.output.out.find("readSurfaces: number of read polygons  2\n ok, 4 surfaces read"),
              std::string::npos);
    // Points 0 to 9 come from the file and none of them coincide, so the new point takes position
    // 10. Reading surfaces can therefore lengthen the point vector.
    EXPECT_EQ(r.geo.getPointVec(r.name)->size(), 11u);  // the crossing point was added
    const GEOLIB::PointVector& points = *r.geo.getPointVec(r.name);
    // The segment from (0,0) to (2,2) meets the one from (2,0) to (0,2). The point is computed, so
    // the check allows for rounding.
    EXPECT_DOUBLE_EQ((*points[10])[0], 1.0);
    EXPECT_DOUBLE_EQ((*points[10])[1], 1.0);
    const GEOLIB::SurfaceVec* surfaces = r.geo.findSurfaceVec(r.name);
    std::size_t index = 0;
    // S2 has taken positions 0 and 1 with its two squares, so the first piece of S8 is at 2. The
    // lookup gives that first piece only.
    ASSERT_TRUE(surfaces->FindElementIndexByName("S8", index));
    EXPECT_EQ(index, 2u);
    // The two squares, then the two triangles of the eight.
    std::vector<std::size_t> counts;
    for (const auto& s : surfaces->getVector()) counts.push_back(s->triangleCount());
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 2, 1, 1}));
    // Points 0, 10 and 9 are (0,0), (1,1) and (0,2), the left half of the eight.
    EXPECT_EQ(Triangles(*surfaces->getVector()[2]),
              (std::vector<std::array<std::size_t, 3>>{{0, 10, 9}}));
}

// An id that leads to no point would silently change the shape of a line, so each such case has to
// stop the run with a message that names the id and the object.
TEST(GliReader, UnknownPointIdsEndTheRun)
{
    pmx_test::TempDir dir;
    const std::string name = dir.Write("m.gli",
                                       "#POINTS\n0 0 0 0\n1 1 0 0\n"
                                       "#POLYLINE\n$NAME\nP\n$POINTS\n0\n5\n#STOP\n");
    GEOLIB::GEOObjects geo;
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(name, geo),
                     "Error in GEOLIB::readGLIFile: " + name +
                         ":9: point id 5 of polyline \"P\" names no point of the point section");
    const std::string word = dir.Write("w.gli",
                                       "#POINTS\n0 0 0 0\n1 1 0 0\n"
                                       "#POLYLINE\n$NAME\nP\n$POINTS\n0\nx1\n#STOP\n");
    // A word among the ids does not end the list quietly; it is an error like an unknown number.
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(word, geo),
                     "\"x1\" in the $POINTS list of polyline \"P\" is no point id");
    // One-based file: id 0 names nothing.
    const std::string zero = dir.Write("z.gli",
                                       "#POINTS\n1 0 0 0\n2 1 0 0\n"
                                       "#POLYLINE\n$NAME\nP\n$POINTS\n0\n1\n#STOP\n");
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(zero, geo), "point id 0 of polyline \"P\" names no point");
    const std::string bare =
        dir.Write("b.gli", "#POINTS\n#POLYLINE\n$NAME\nP\n$POINTS\n0\n1\n#STOP\n");
    // Without any point there is no first id to count from, and even 0 is refused.
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(bare, geo), "point id 0 of polyline \"P\" names no point");
    const std::string named = dir.Write("n.gli", "#POINTS\n0 0 0 0\n4 1 0 0 $NAME far\n#STOP\n");
    // A name is tied to its point through the id. With two points read, the id 4 is out of range
    // and the name would have nothing to refer to.
    PMX_EXPECT_FATAL(GEOLIB::readGLIFile(named, geo),
                     "point \"far\" has the id 4, which names no point of the point section");
}

// Blank lines and lines starting with a semicolon are skipped within the section. Id 2 on the
// second point is accepted here, where neither a name nor a polyline refers to it.
TEST(GliReader, UnreadablePointLinesEndTheRun)
{
    pmx_test::TempDir dir;
    ReadResult r;
    ReadGli(r, dir, "#POINTS\n0 0 0 0\n\n; a comment\n2 2 0 0\n#STOP\n");
    EXPECT_EQ(r.geo.getPointVec(r.name)->size(), 2u);
    // A point line that does not read would drop the point.
    for (const char* line : {"1 1 zero 0", "1 1 inf 0", "1 1 0"})
    {
        // One file is rewritten in each pass and the faulty line is always the third, which is why
        // the expected message can have a fixed line number. The cases are a word, an infinite
        // value and a missing coordinate.
        const std::string path = dir.Write("bad.gli", std::string("#POINTS\n0 0 0 0\n") + line + "\n");
        // A new store for each pass keeps a failed read from affecting the next one.
        GEOLIB::GEOObjects geo;
        PMX_EXPECT_FATAL(GEOLIB::readGLIFile(path, geo),
                         "Error in GEOLIB::readGLIFile: " + path +
                             ":3: #POINTS: the line is no point \"id x y z\" of finite numbers\n");
    }
}

// readGeoTypeAndObject on one line of a model file.
void ReadGeoLine(const std::string& line, GEOLIB::GEOObjects& geo, const std::string& geo_name,
                 GeoInfo& info, std::string& name)
{
    // The folder lives until the function returns, so the file exists for the whole read. The
    // comment line in front has to be skipped by the reader. Results go into info and name, which
    // the caller may reuse from one line to the next.
    pmx_test::TempDir dir;
    KeywordFile file(dir.Write("x.out", "; comment\n" + line + "\n"));
    readGeoTypeAndObject(info, file, name, geo, geo_name);
}

// Two stores take part: points and polylines are resolved in the GEOObjects passed in, under
// geo_name, while surfaces are checked against the global store. Only points and polylines put an
// object pointer into the GeoInfo.
TEST(GeoTypeAndObject, ResolvesPointsAndPolylinesOnly)
{
    pmx_test::TempDir dir;
    ReadResult r;
    // This m.gli is read twice, here by its full path into r.geo and afterwards by its base path
    // without the ending into the global store.
    ReadGli(r, dir,
            "#POINTS\n0 0 0 0 $NAME P0\n1 1 0 0\n2 1 1 0\n"
            "#POLYLINE\n$NAME\nL\n$POINTS\n0\n1\n"
            "#POLYLINE\n$NAME\nRING\n$POINTS\n0\n1\n2\n0\n"
            "#SURFACE\n$NAME\nTOP\n$POLYLINES\nRING\n#STOP\n");
    // Surfaces are looked up in the global store.
    Capture([&] { GEOReadGliFile(dir / "m"); });
    GeoInfo info;
    std::string name;
    // Leading blanks and the comment behind the semicolon must not become part of the name.
    ReadGeoLine("  POINT P0 ; the well", r.geo, r.name, info, name);
    EXPECT_EQ(info.GetGeomType(), GEO_POINT);
    EXPECT_EQ(name, "P0");
    EXPECT_EQ(info.GetGeomObject(), r.geo.getPointVec(r.name)->front().get());

    // Reuses the info of the POINT line, so both its type and its object have to be overwritten.
    ReadGeoLine("POLYLINE L", r.geo, r.name, info, name);
    EXPECT_EQ(info.GetGeomType(), GEO_POLYLINE);
    EXPECT_EQ(info.GetGeomObject(), r.geo.findPolylineVec(r.name)->FindElementByName("L"));

    // A fresh GeoInfo, so that the null object expected below cannot be mixed up with the pointer
    // the POLYLINE line left.
    GeoInfo surface;
    ReadGeoLine("SURFACE TOP", r.geo, r.name, surface, name);
    EXPECT_EQ(surface.GetGeomType(), GEO_SURFACE);
    EXPECT_EQ(name, "TOP");
    // TOP was found, yet the object stays null. Code that needs the surface has to look it up by
    // name.
    EXPECT_EQ(surface.GetGeomObject(), nullptr);
    // No volume is in either store and the line is still accepted: volumes are not checked,
    // whereas the unknown surface BOTTOM below ends the run.
    ReadGeoLine("VOLUME V1", r.geo, r.name, surface, name);
    EXPECT_EQ(surface.GetGeomType(), GEO_VOLUME);
    EXPECT_EQ(name, "V1");
    // DOMAIN takes no name, and the V1 of the previous call must be cleared rather than left in
    // place.
    ReadGeoLine("DOMAIN", r.geo, r.name, surface, name);
    EXPECT_EQ(surface.GetGeomType(), GEO_DOMAIN);
    EXPECT_EQ(name, "");

    PMX_EXPECT_FATAL(ReadGeoLine("SURFACE BOTTOM", r.geo, r.name, info, name),
                     ": $GEO_TYPE: SURFACE \"BOTTOM\" is not in the geometry\n");
    PMX_EXPECT_FATAL(ReadGeoLine("PLANE P", r.geo, r.name, info, name),
                     ": $GEO_TYPE: \"PLANE\" is no geometry type (POINT, POLYLINE, SURFACE, VOLUME, "
                     "DOMAIN)\n");
    PMX_EXPECT_FATAL(ReadGeoLine("POLYLINE NOPE", r.geo, r.name, info, name),
                     "error in COutput::Read: polyline name \"NOPE\" not found!");
    PMX_EXPECT_FATAL(ReadGeoLine("POINT P9", r.geo, r.name, info, name),
                     "ERROR in GeoIO::GeoIO : point name \"P9\" not found!");
    // P0 exists, but only under r.name. A wrong geometry name first reports the missing entry and
    // then fails like an unknown point.
    PMX_EXPECT_FATAL(ReadGeoLine("POINT P0", r.geo, "other.gli", info, name),
                     "GEOObjects::getPointVec() - No entry found with name \"other.gli\".\n"
                     "ERROR in GeoIO::GeoIO : point name \"P0\" not found!");
    // The global store outlives this test, and there is no fixture here to empty it for the tests
    // that run afterwards.
    GEOClearAll();
}
}  // namespace
