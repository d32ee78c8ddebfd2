// The global geometry store: its reader, lookups, surface set-up and point
// predicates.
#include "geometry/gli_store.h"

#include <gtest/gtest.h>

#include "geometry/gli_reader.h"
#include "geometry_test_support.h"

using geometry_test::Capture;
using geometry_test::Output;

namespace
{
// The store consists of globals shared by every test in the program. It is emptied before each
// test, because others may have filled it, and again afterwards, so that nothing is left for the
// next one.
class GliStore : public testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // The counters are set here as well because ids come from them. From -1 for polylines and
        // 0 for surfaces, the first of each kind gets the id 0, which the tests rely on.
        GEOClearAll();
        polyline_counter = -1;
        surface_counter = 0;
    }

    // Writes m.gli (the base path is dir/m) and reads it into the store.
    Output Read(const std::string& text)
    {
        // Overwrites the previous m.gli. The store is not emptied here, so a test that reads again
        // and needs a clean start calls Reset or one of the clear functions itself.
        dir_.Write("m.gli", text);
        return Capture([&] { GEOReadGliFile(dir_ / "m"); });
    }

    // The ids of a surface's polygon points.
    static std::vector<long> PolygonIds(const Surface& s)
    {
        // These are the numbers given in the file, not positions in gli_points. A closing point
        // shows up as a repeated id.
        std::vector<long> ids;
        for (const CGLVertex* v : s.polygon_points) ids.push_back(v->id);
        return ids;
    }

    // Each test gets its own fixture object and so its own folder. Files written here stay
    // available to every later read of the same test.
    pmx_test::TempDir dir_;
};

// Unlike the GEOLIB reader, this one prints nothing on a good read, not even for a surface of type
// 3. The checks below also fix the defaults of values that the file leaves out.
TEST_F(GliStore, SmallFile)
{
    Output o = Read(
        "#POINTS\n0 0 0 0\n1 10 0 0\n2 10 10 0\n3 0 10 0\n"
        "#POLYLINE\n$NAME\nLEFT\n$POINTS\n0\n3\n"
        "#SURFACE\n$NAME\nTOP\n$TYPE\n3\n$POLYLINES\nLEFT\n"
        "#STOP\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    ASSERT_EQ(gli_points.size(), 4u);
    EXPECT_EQ(gli_points[2]->x, 10.0);
    EXPECT_EQ(gli_points[2]->y, 10.0);
    // A point without a name is called POINT followed by its number.
    EXPECT_EQ(gli_points[3]->name, "POINT3");
    CGLPolyline* left = GEOPolylineByName("LEFT");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->id, 0);
    EXPECT_EQ(left->point_vector.size(), 2u);
    EXPECT_EQ(left->epsilon, 0.01);
    // 0 means that the points came from a $POINTS list; a line read from a point file has 1.
    EXPECT_EQ(left->data_type, 0);
    Surface* top = GEOSurfaceByName("TOP");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id, 0);
    EXPECT_EQ(top->type, 3);
    // Surfaces have a default epsilon of their own, a thousand times smaller than the 0.01 of a
    // polyline.
    EXPECT_EQ(top->epsilon, 1e-5);
    ASSERT_EQ(top->polylines.size(), 1u);
    // The surface points at the polyline in the store instead of holding a copy, so it depends on
    // that polyline staying there.
    EXPECT_EQ(top->polylines[0], left);
    // LEFT runs from 0 to 3 and is open. The set-up closes the polygon by adding its first point
    // again.
    EXPECT_EQ(PolygonIds(*top), (std::vector<long>{0, 3, 0}));
    EXPECT_EQ(GEOPolylineByName("RIGHT"), nullptr);
    // An unknown number gives null, negative ones included, and so does an unknown name. Callers
    // have to check the result.
    EXPECT_EQ(GEOVertexById(-1), nullptr);
    EXPECT_EQ(GEOVertexById(7), nullptr);
    EXPECT_EQ(GEOVertexById(2), gli_points[2].get());
    // Only the range 0 to 255 of the colour parts is fixed, not their values.
    for (int c : top->colour)
    {
        EXPECT_GE(c, 0);
        EXPECT_LT(c, 256);
    }
}

TEST_F(GliStore, SquareOfBothReaders)
{
    Read(geometry_test::SquareGli());
    CGLPolyline* sq = GEOPolylineByName("SQ");
    ASSERT_NE(sq, nullptr);
    // The closing 0 is kept as a fifth entry, so the square has five points but four segments.
    EXPECT_EQ(sq->point_vector.size(), 5u);
    ASSERT_EQ(sq->segments.size(), 4u);
    // Segment indices count from 1 while positions in the vector count from 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sq->segments[i]->index, i + 1);
    EXPECT_EQ(gli_segments.size(), 4u);
    Surface* s1 = GEOSurfaceByName("S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->orientations, (std::vector<int>{1}));
    // The polyline already ends at its first point, and closing the polygon adds that point once
    // more. Code that walks the polygon has to cope with a last edge of zero length.
    EXPECT_EQ(PolygonIds(*s1), (std::vector<long>{0, 1, 2, 3, 0, 0}));
}

// This reader is stricter about comments than the GEOLIB one: a blank line is skipped, but a
// comment line ends the point section. Numbers need not start at 0 or 1 and are kept as written.
TEST_F(GliStore, PointSectionRules)
{
    Output o = Read(
        "#POINTS\n"
        "3 10.0 0.5 -2 $MD 0.25 $ID well\n"
        "\n"
        "4 1 2 3\n"
        "#POINTS\n"
        "9 9 9 9\n"
        "#STOP\n");
    EXPECT_EQ(o.err, "");
    ASSERT_EQ(gli_points.size(), 2u);  // the second section is left out
    // Number 3 is at position 0, so a point has to be looked up by its number with GEOVertexById
    // and not by indexing gli_points.
    const CGLVertex& well = *gli_points[0];
    EXPECT_EQ(well.id, 3);
    EXPECT_EQ(well.x, 10.0);
    EXPECT_EQ(well.y, 0.5);
    EXPECT_EQ(well.z, -2.0);
    EXPECT_EQ(well.mesh_density, 0.25);
    EXPECT_EQ(well.name, "well");
    EXPECT_EQ(gli_points[1]->name, "POINT4");
    // Without $MD the density is 100.
    EXPECT_EQ(gli_points[1]->mesh_density, 100.0);
    EXPECT_EQ(gli_points[1]->point_value, 0.0);

    // The points are (10, 0.5, -2) and (1, 2, 3), which gives 1 to 10 in x and -2 to 3 in z.
    GEOVertexBoundingBox();
    EXPECT_EQ(gli_bbox_min_x, 1.0);
    EXPECT_EQ(gli_bbox_max_x, 10.0);
    EXPECT_EQ(gli_bbox_min_z, -2.0);
    EXPECT_EQ(gli_bbox_max_z, 3.0);
    GEOClearVertices();
    // With no points the limits stay at their starting values, and the minimum 1e19 lies above the
    // maximum -1e19. Anything that uses the box has to allow for this empty state.
    GEOVertexBoundingBox();
    EXPECT_EQ(gli_bbox_min_y, 1e19);
    EXPECT_EQ(gli_bbox_max_y, -1e19);

    // A line that does not begin with a point number ends the section, with
    // a warning.
    o = Read("#POINTS\n0 0 0 0\n; a comment\n1 1 1 1\n#STOP\n");
    // The point 1 behind the comment line is lost, though the run goes on.
    EXPECT_EQ(gli_points.size(), 1u);
    EXPECT_EQ(o.err, "Warning in GEOReadGliFile: " + (dir_ / "m.gli") +
                         ":3: the point section ends at a line that is no point \"id x y z\"\n");
    // A point line whose values do not read, or a negative number, ends the
    // run.
    const std::pair<const char*, const char*> bad[] = {
        {"2 1 abc 1", "#POINTS: \"abc\" is not a number"},
        {"2 1 1", "#POINTS: a point needs its number and three coordinates"},
        {"-1 5 5 5", "#POINTS: the point number -1 is negative"},
        {"2 1 1 1 $MD x", "$MD: the mesh density is not a finite number"},
    };
    // The faulty line is the third of the file in each case, so only the message differs. A line
    // that starts with a number is taken as a point and has to be complete; that separates these
    // cases from the comment line above.
    for (const auto& [line, message] : bad)
    {
        dir_.Write("m.gli", std::string("#POINTS\n0 0 0 0\n") + line + "\n#STOP\n");
        PMX_EXPECT_FATAL(GEOReadGliFile(dir_ / "m"),
                         "Error in GEOReadGliFile: " + (dir_ / "m.gli") + ":3: " + message + "\n");
    }
    // The default name of a point after the largest number does not overflow.
    Read("#POINTS\n9223372036854775807 0 0 0\n#STOP\n");
    // After the read has shown that the largest number is accepted, one vertex is placed by hand.
    // A new vertex takes its default name from the number of the last stored point plus one, and
    // 9223372036854775808 no longer fits a signed 64-bit integer.
    GEOClearVertices();
    gli_points.push_back(std::make_unique<CGLVertex>());
    gli_points.back()->id = 9223372036854775807L;
    EXPECT_EQ(CGLVertex().name, "POINT9223372036854775808");
}

// Keywords count only up to the point list of a block. The first A has its $EPSILON after the list
// and keeps the default, the second has it before and gets 0.25.
TEST_F(GliStore, PolylineBlocks)
{
    // The blank line is skipped, so four lines give three points.
    dir_.Write("pv.txt", "0 0 1\n2 0 1\n\n2 2 1\n");
    Output o = Read(
        "#POINTS\n0 0 0 0\n1 1 0 0\n2 1 1 0\n"
        "#POLYLINE\n$ID\n7\n$NAME\nA\n$POINTS\n0\n1\n$EPSILON\n0.5\n"
        "#POLYLINE\n$NAME\nA\n$EPSILON\n 0.25\n$TYPE\n0x3\n$MAT_GROUP\n4\n$POINTS\n2\n"
        "#POLYLINE\n$NAME\nPV\n$POINT_VECTOR\npv.txt\n"
        "#STOP\n");
    EXPECT_EQ(o.out, "");
    ASSERT_EQ(gli_polylines.size(), 3u);
    const CGLPolyline& a = *gli_polylines[0];
    EXPECT_EQ(GEOPolylineByName("A"), &a);  // the first of two equal names
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.epsilon, 0.01);  // after the point list: not read
    const CGLPolyline& a2 = *gli_polylines[1];
    // The first block used up 0 from the counter even though $ID then made it 7, so the second
    // gets 1. An explicit id does not move the counter, and ids can therefore repeat.
    EXPECT_EQ(a2.id, 1);  // from the counter, whatever "$ID" the first had
    EXPECT_EQ(a2.epsilon, 0.25);
    // The type may be written in hexadecimal: 0x3 is read as 3.
    EXPECT_EQ(a2.type, 3);
    EXPECT_EQ(a2.material_group, 4);
    const CGLPolyline& pv = *gli_polylines[2];
    EXPECT_EQ(pv.data_type, 1);
    ASSERT_EQ(pv.point_vector.size(), 3u);
    EXPECT_EQ(pv.point_vector[2]->y, 2.0);
    EXPECT_EQ(pv.point_vector[2]->z, 1.0);

    // A point that is not there, or a point file that is not, ends the run.
    GEOClearAll();
    dir_.Write("bad.gli", "#POINTS\n0 0 0 0\n#POLYLINE\n$NAME\nBAD\n$POINTS\n0\n8\n#STOP\n");
    PMX_EXPECT_FATAL(GEOReadGliFile(dir_ / "bad"),
                     "Error: point 8 not found\nError in GEOReadGliFile: " + (dir_ / "bad.gli") +
                         ":8: $POINTS: point 8 of polyline \"BAD\" names no point of the point "
                         "section\n");
    // The point file is sought in the folder of the geometry file, as the full path in the message
    // shows.
    dir_.Write("bad.gli", "#POINTS\n0 0 0 0\n#POLYLINE\n$NAME\nGONE\n$POINT_VECTOR\nmissing.txt\n");
    PMX_EXPECT_FATAL(GEOReadGliFile(dir_ / "bad"),
                     "*** Warning in CGLPolyline::ReadPointVector: File " + (dir_ / "missing.txt") +
                         " not found\nError in CGLPolyline::ReadPointVector: the point file " +
                         (dir_ / "missing.txt") + " of polyline \"GONE\" cannot be opened\n");

    // A missing file.
    GEOClearAll();
    // A geometry file that is not there only gives one message on standard error, and the run
    // continues. The store is cleared beforehand so that the check for empty lists says something
    // about this read.
    o = Capture([&] { GEOReadGliFile(dir_ / "absent"); });
    EXPECT_EQ(o.err, "stream error GEOReadPolylines \n");
    EXPECT_TRUE(gli_points.empty() && gli_polylines.empty() && gli_surfaces.empty());
}

// Covers three ways to describe a surface: a cylinder by two axis points, a TIN file and a list of
// polylines.
TEST_F(GliStore, SurfaceBlocks)
{
    dir_.Write("terrain.tin.txt", "0 0 0 0 1 0 0 0 1 0\n1 1 0 0 1 1 0 0 1 0\n");
    Output o = Read(
        "#POINTS\n4 0 0 0\n7 0 0 10\n"
        "#POLYLINE\n$NAME\nAXIS\n$POINTS\n4\n7\n"
        "#SURFACE\n$ID\n5\n$NAME\nCYL\n$TYPE\n100\n4 7 2.5 0.01 rest\n$MAT_GROUP\n3\n"
        "#SURFACE\n$NAME\nGROUND\n$EPSILON\n0.5\n$TIN\nterrain.tin.txt\n"
        "#SURFACE\n$NAME\nLINES\n$POLYLINES\nAXIS\n$TYPE\n4\n"
        "#STOP\n");
    EXPECT_EQ(o.out, "");
    ASSERT_EQ(gli_surfaces.size(), 3u);
    const Surface& cyl = *gli_surfaces[0];
    EXPECT_EQ(cyl.id, 5);
    EXPECT_EQ(cyl.type, 100);
    // The line after type 100 holds the numbers of the two axis points, the radius and the
    // epsilon: 4, 7, 2.5 and 0.01. Further words on it are ignored.
    EXPECT_EQ(cyl.cylinder_radius, 2.5);
    EXPECT_EQ(cyl.epsilon, 0.01);
    EXPECT_EQ(cyl.material_group, 3);
    // CYL lists no polylines, so a set-up that rebuilt the polygon from them would lose the axis
    // points stored here.
    EXPECT_EQ(PolygonIds(cyl), (std::vector<long>{4, 7}));  // kept by the set-up

    const Surface& ground = *gli_surfaces[1];
    EXPECT_EQ(ground.id, 1);
    // $TIN sets the type to 1 by itself; the block has no $TYPE.
    EXPECT_EQ(ground.type, 1);
    EXPECT_EQ(ground.type_name, "TIN");
    EXPECT_EQ(ground.data_name, "terrain.tin.txt");
    EXPECT_EQ(ground.epsilon, 0.5);
    ASSERT_NE(ground.tin, nullptr);
    // The name of the TIN drops everything from ".tin" on, while data_name keeps the file name as
    // written.
    EXPECT_EQ(ground.tin->name, "terrain");
    ASSERT_EQ(ground.tin->triangles.size(), 2u);
    EXPECT_EQ(ground.tin->triangles[1].id, 1);
    // The second corner of the second triangle is (1,1,0). Coordinates are held per axis, so y[1]
    // is the y of that corner.
    EXPECT_EQ(ground.tin->triangles[1].y[1], 1.0);
    // A TIN surface has no polygon. Code that works on polygon_points must treat it separately.
    EXPECT_TRUE(ground.polygon_points.empty());

    const Surface& lines = *gli_surfaces[2];
    // $TYPE follows the polyline list and is still read, which is not so in a #POLYLINE block.
    EXPECT_EQ(lines.type, 4);
    EXPECT_EQ(lines.polylines.size(), 1u);

    // A polyline or a TIN file that is not there would leave the surface
    // without its nodes.
    dir_.Write("bad.gli", "#POINTS\n4 0 0 0\n#SURFACE\n$NAME\nS\n$POLYLINES\nNOPE\n#STOP\n");
    PMX_EXPECT_FATAL(GEOReadGliFile(dir_ / "bad"),
                     "Warning in Surface::Read, polyline not found: NOPE\nError in GEOReadGliFile: " +
                         (dir_ / "bad.gli") +
                         ":7: $POLYLINES: surface \"S\": \"NOPE\" names no polyline of the geometry "
                         "file\n");
    dir_.Write("bad.gli", "#POINTS\n4 0 0 0\n#SURFACE\n$NAME\nT\n$TIN\nnone.tin\n#STOP\n");
    PMX_EXPECT_FATAL(GEOReadGliFile(dir_ / "bad"), "Error in Surface::ReadTIN: the TIN file " +
                                                       (dir_ / "none.tin") +
                                                       " of surface \"T\" cannot be opened\n");

    // Axis points that name no point are refused.
    dir_.Write("bad.gli", "#POINTS\n4 0 0 0\n#SURFACE\n$NAME\nC\n$TYPE\n100\n4 9 1 0.1\n#STOP\n");
    PMX_EXPECT_FATAL(GEOReadGliFile(dir_ / "bad"),
                     "Error in Surface::Read: " + (dir_ / "bad.gli") +
                         ":8: the cylinder axis point \"9\" of surface \"C\" names no point");
}

// A comment may follow a surface name or stand on a line of its own within the list without ending
// it.
TEST_F(GliStore, VolumeBlocks)
{
    Read(
        "#POINTS\n0 0 0 0\n"
        "#SURFACE\n$NAME\nS1\n#SURFACE\n$NAME\nS2\n"
        "#VOLUME\n$NAME\nV\n$TYPE\n7\n$SURFACES\nS1 ; first\n; a "
        "comment\nS9\nS2\n$MAT_GROUP\nrock\n"
        "$LAYER\n2\n"
        "#VOLUME\n$NAME\nW\n$SURFACES\nS2\n#STOP\n");
    ASSERT_EQ(gli_bodies.size(), 2u);
    CGLBody* v = GEOBodyByName("V");
    ASSERT_NE(v, nullptr);
    // $TYPE and $LAYER are kept side by side: the type stays 7 while the type name is LAYER and
    // the layer is 2.
    EXPECT_EQ(v->type, 7);
    EXPECT_EQ(v->type_name, "LAYER");
    EXPECT_EQ(v->layer, 2);
    // $MAT_GROUP takes a word here and keeps it as the name of the group.
    EXPECT_EQ(v->material_group_name, "rock");
    // S9 names no surface and is left out without ending the run, unlike an unknown polyline in a
    // surface. The entries close up, so S2 is at position 1.
    ASSERT_EQ(v->surfaces.size(), 2u);
    EXPECT_EQ(v->surfaces[1], GEOSurfaceByName("S2"));
    CGLBody* w = GEOBodyByName("W");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->surfaces.size(), 1u);
    // -1 stands for a volume whose block gives no type. S2 belongs to V and W at the same time.
    EXPECT_EQ(w->type, -1);
    EXPECT_EQ(GEOBodyByName("X"), nullptr);
}

// The polylines of a surface are joined end to end. An orientation of 1 means that a line is
// walked as written, -1 that it is walked backwards.
TEST_F(GliStore, SurfacePolygonsFromChainedPolylines)
{
    // The point list of B as file text, and the orientations expected in the order of the chain.
    // The same pair holds whichever of the two lines comes first.
    struct Case
    {
        const char* b_points;
        std::vector<int> orientations;
    };
    // A: 1, 2, 3 and B: 1, 4, 3, or B the other way round.
    const Case cases[] = {{"1\n4\n3\n", {1, -1}}, {"3\n4\n1\n", {1, 1}}};
    for (const Case& c : cases)
    {
        // B listed first and running 1, 4, 3 ends at 3, so A has to be walked back from 3 to 1: 1,
        // -1. With B as 3, 4, 1 it ends at 1, where A begins: 1, 1.
        Read(std::string("#POINTS\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n"
                         "#POLYLINE\n$NAME\nA\n$POINTS\n1\n2\n3\n"
                         "#POLYLINE\n$NAME\nB\n$POINTS\n") +
             c.b_points + "#SURFACE\n$NAME\nAB\n$TYPE\n0\n$POLYLINES\nB\nA\n#STOP\n");
        Surface* ab = GEOSurfaceByName("AB");
        ASSERT_NE(ab, nullptr);
        // B is listed first: the chain starts with it.
        ASSERT_EQ(ab->polylines.size(), 2u);
        EXPECT_EQ(ab->polylines[0]->name, "B");
        EXPECT_EQ(ab->orientations, c.orientations);
        // Without this the second read would add the same points and names to those of the first,
        // and lookups by name would return the old objects.
        Reset();
        Read(std::string("#POINTS\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n"
                         "#POLYLINE\n$NAME\nA\n$POINTS\n1\n2\n3\n"
                         "#POLYLINE\n$NAME\nB\n$POINTS\n") +
             c.b_points + "#SURFACE\n$NAME\nAB\n$TYPE\n0\n$POLYLINES\nA\nB\n#STOP\n");
        ab = GEOSurfaceByName("AB");
        EXPECT_EQ(ab->orientations, c.orientations);
        // Each line leaves out the point it starts from, since the line before it ends there: A
        // gives 2, 3 and B gives 4, 1 in either direction. The polygon of a chain thus has each
        // corner once and no repeated closing point.
        EXPECT_EQ(PolygonIds(*ab), (std::vector<long>{2, 3, 4, 1}));
        Reset();
    }
}

// Segments are kept in one list for the whole store. A polyline that needs a segment between the
// same points in the same direction uses the existing one.
TEST_F(GliStore, SegmentsAreSharedInOneDirection)
{
    Read(
        "#POINTS\n5 0 0 0\n6 1 0 0\n7 1 1 0\n"
        "#POLYLINE\n$NAME\nP\n$POINTS\n5\n6\n7\n"
        "#POLYLINE\n$NAME\nQ\n$POINTS\n5\n6\n"
        "#POLYLINE\n$NAME\nR\n$POINTS\n6\n5\n"
        "#SURFACE\n$NAME\nX\n$POLYLINES\nP\nQ\nR\n#STOP\n");
    const CGLPolyline* p = GEOPolylineByName("P");
    const CGLPolyline* q = GEOPolylineByName("Q");
    const CGLPolyline* r = GEOPolylineByName("R");
    EXPECT_EQ(q->segments[0], p->segments[0]);  // 5 to 6 in both
    EXPECT_NE(r->segments[0], p->segments[0]);  // 6 to 5 is another segment
    // The index counts over the whole store: P made 1 and 2, Q added none, and R gets 3 for its
    // only segment.
    EXPECT_EQ(r->segments[0]->index, 3);
    // The three lines have 2, 1 and 1 edges, four in all, and one is shared.
    EXPECT_EQ(gli_segments.size(), 3u);
    // Building again changes nothing.
    GEOPolylineByName("P")->buildSegments();
    EXPECT_EQ(gli_segments.size(), 3u);
}

// Two special cases of the polygon set-up: a single line whose points come from a file, and lines
// that do not touch.
TEST_F(GliStore, PointVectorPolylineAndUnjoinedChains)
{
    dir_.Write("ring.txt", "0 0 0\n1 0 0\n1 1 0\n");
    Output o = Read(
        "#POINTS\n1 0 0 0\n2 1 0 0\n3 5 5 0\n4 6 6 0\n"
        "#POLYLINE\n$NAME\nRING\n$POINT_VECTOR\nring.txt\n"
        "#POLYLINE\n$NAME\nA\n$POINTS\n1\n2\n"
        "#POLYLINE\n$NAME\nFAR\n$POINTS\n3\n4\n"
        "#SURFACE\n$NAME\nR\n$POLYLINES\nRING\n"
        "#SURFACE\n$NAME\nU\n$POLYLINES\nA\nFAR\n"
        "#STOP\n");
    const Surface* r = GEOSurfaceByName("R");
    EXPECT_TRUE(r->orientations.empty());
    // The three points of the file and the first one again. The last entry is the same vertex, not
    // a copy with equal coordinates, so closure can be tested by comparing pointers.
    ASSERT_EQ(r->polygon_points.size(), 4u);
    EXPECT_EQ(r->polygon_points[3], r->polygon_points[0]);
    EXPECT_EQ(r->polygon_points[2]->x, 1.0);

    // FAR shares no point with A: the chain cannot be closed.
    EXPECT_EQ(o.out,
              "Warning in Surface::OrderPolylines: the polylines of surface \"U\" do not "
              "join into one chain; left at its end: FAR\n");
    const Surface* u = GEOSurfaceByName("U");
    // The line that does not fit is kept at the end and not removed, and it has an orientation
    // too, so both lists can be walked with one index.
    ASSERT_EQ(u->polylines.size(), 2u);
    EXPECT_EQ(u->polylines[1]->name, "FAR");
    EXPECT_EQ(u->orientations.size(), 2u);
}

// The long side is the line x + y = 4: (3.9, 0.05) gives 3.95 and is just inside, (3, 3) gives 6
// and is outside. No point lies on an edge, so the result there is left open.
TEST(GliPredicates, PointInPlanarTriangle)
{
    const double xs[3] = {0, 4, 0}, ys[3] = {0, 0, 4};
    CGLVertex v;
    struct Case
    {
        double x, y;
        bool inside;
    };
    for (const Case& c :
         {Case{1, 1, true}, Case{3.9, 0.05, true}, Case{3, 3, false}, Case{-0.1, 1, false}})
    {
        v.x = c.x;
        v.y = c.y;
        EXPECT_EQ(v.IsInTrianglePlanar(xs, ys), c.inside) << c.x << " " << c.y;
    }
}

// From a point within the triangle or on its edge, the three angles between the directions to the
// corners add up to 360 degrees. From elsewhere the sum is smaller, which also holds for a point
// above the plane.
TEST(GliPredicates, TriangleAngleSum)
{
    const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0}, C[3] = {0, 4, 0};
    const double inside[3] = {1, 1, 0}, outside[3] = {5, 5, 0}, on_edge[3] = {2, 0, 0};
    const double above[3] = {1, 1, 3};
    EXPECT_NEAR(CalcTriangleAngleSum(inside, A, B, C, 0.0), 360.0, 1e-10);
    // From (5,5) the sum is only about 135 degrees, far below the limit.
    EXPECT_LT(CalcTriangleAngleSum(outside, A, B, C, 0.0), 359.0);
    // On the side AB the angle between A and B is 180, and the other two add up to another 180.
    EXPECT_NEAR(CalcTriangleAngleSum(on_edge, A, B, C, 0.0), 360.0, 1e-10);
    EXPECT_LT(CalcTriangleAngleSum(above, A, B, C, 0.0), 359.0);
    // At a corner one of the directions has no length and no angle can be formed, so the function
    // returns exactly 360.
    EXPECT_EQ(CalcTriangleAngleSum(A, A, B, C, 0.0), 360.0);
    // Nearer than eps to a corner.
    const double near_b[3] = {4.05, 0.01, 0};
    // The distance to B is about 0.051, which is less than 0.1. The point counts as a corner
    // although its x of 4.05 lies beyond the triangle.
    EXPECT_EQ(CalcTriangleAngleSum(near_b, A, B, C, 0.1), 360.0);
    // On the extension of a side (collinear, outside): 180.
    const double beyond[3] = {-2, 0, 0};
    // The angles themselves would add up to about 127 degrees here. The exact 180 is a value of
    // its own for this case, still well below the 360 of a point that belongs to the triangle.
    EXPECT_EQ(CalcTriangleAngleSum(beyond, A, B, C, 0.0), 180.0);
}
}  // namespace

namespace
{
// A base path without the ending: GEOReadGliFile adds ".gli" itself, while readGLIFile needs the
// full file name.
const std::string kFixture = std::string(PMX_TEST_DATA) + "/geometry/surfaces";

// One file read by both readers, as the model input reads it.
TEST_F(GliStore, BothReadersOnTheFixture)
{
    Output global = Capture([] { GEOReadGliFile(kFixture); });
    EXPECT_EQ(global.out, "");
    EXPECT_EQ(global.err, "");
    EXPECT_EQ(gli_points.size(), 8u);
    EXPECT_EQ(gli_polylines.size(), 3u);
    ASSERT_EQ(gli_surfaces.size(), 6u);
    ASSERT_EQ(gli_bodies.size(), 1u);
    std::vector<int> types;
    for (const auto& s : gli_surfaces) types.push_back(s->type);
    // One surface of each kind, in the order of the file.
    EXPECT_EQ(types, (std::vector<int>{0, 3, 1, 2, 4, 100}));
    EXPECT_EQ(GEOPolylineByName("HALF")->epsilon, 0.5);
    EXPECT_EQ(PolygonIds(*GEOSurfaceByName("AREA")), (std::vector<long>{0, 1, 2, 3, 0, 0}));
    // Two ids without a closing repeat, like the axis points of the cylinder in SurfaceBlocks.
    EXPECT_EQ(PolygonIds(*GEOSurfaceByName("RING")), (std::vector<long>{4, 5}));
    EXPECT_EQ(GEOSurfaceByName("TERRAIN")->tin->triangles.size(), 1u);
    EXPECT_EQ(GEOBodyByName("BOX")->surfaces,
              (std::vector<Surface*>{GEOSurfaceByName("AREA"), GEOSurfaceByName("RING")}));

    GEOLIB::GEOObjects geo;
    const std::string file = kFixture + ".gli";
    Output geolib = Capture([&] { GEOLIB::readGLIFile(file, geo); });
    // Three polygons but four surfaces: the fourth is the TIN surface TERRAIN, which is not
    // counted as a polygon. The global store has six surfaces from the same file, so positions
    // must not be carried from one store to the other.
    EXPECT_EQ(geolib.out, "GEOLIB::readGLIFile open stream from file " + file +
                              " ... done\n"
                              "read points from stream ...  ok, 8 points read\n"
                              "read polylines from stream ...  ok, 3 polylines read\n"
                              "read surfaces from stream ... "
                              "triangulation of surface: ... done - 2 triangles \n"
                              "triangulation of surface: ... done - 2 triangles \n"
                              "triangulation of surface: ... done - 2 triangles \n"
                              "readSurfaces: number of read polygons  3\n"
                              " ok, 4 surfaces read\n");
    EXPECT_EQ(geolib.err,
              "surface type 3: flat surface with any normal direction - - reading not implemented\n"
              "vertical surface - reading not implemented\n");
    // The lookup by name and the plain point vector lead to the same object, here the fourth
    // point.
    EXPECT_EQ(geo.findPointVec(file)->FindElementByName("corner"),
              geo.getPointVec(file)->at(3).get());
    const GEOLIB::SurfaceVec* surfaces = geo.findSurfaceVec(file);
    ASSERT_NE(surfaces, nullptr);
    EXPECT_EQ(surfaces->FindElementByName("TERRAIN")->triangleCount(), 1u);
    EXPECT_EQ(surfaces->FindElementByName("WALL")->triangleCount(), 2u);
    EXPECT_EQ(geo.findPolylineVec(file)->FindElementByName("BOTTOM")->pointCount(), 2u);
}
}  // namespace
