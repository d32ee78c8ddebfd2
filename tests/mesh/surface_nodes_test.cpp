// Mesh nodes on surfaces and polylines of the global geometry store.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry/gli_reader.h"
#include "geometry/gli_store.h"
#include "mesh_test_support.h"

using mesh_test::BuildMesh;
using Nodes = std::vector<std::array<double, 3>>;

namespace
{
std::string Stdout(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// A polyline of the global store through the given points (owned by it).
std::unique_ptr<CGLPolyline> OldPolyline(const std::string& name, const Nodes& points,
                                         double epsilon = 0.01)
{
    auto line = std::make_unique<CGLPolyline>();
    line->name = name;
    line->epsilon = epsilon;
    for (const auto& p : points)
    {
        line->own_points.push_back(std::make_unique<CGLVertex>());
        CGLVertex& v = *line->own_points.back();
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        line->point_vector.push_back(&v);
    }
    return line;
}

const Nodes kClosedSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

TEST(SurfaceNodes, PolygonAreaInSpaceAndInThePlane)
{
    auto square = OldPolyline("SQ", kClosedSquare);
    Surface surface;
    surface.polylines.push_back(square.get());
    auto mesh =
        BuildMesh({{5, 5, 7}, {10, 5, 0}, {11, 5, 0}, {5, 5, 0}, {0, 0, 0}, {5, -1e-3, 0}}, {});
    std::vector<long> nodes = {42};
    surface.type = 3;
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 3, 4}));
    surface.type = 0;
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{1, 3, 4}));
    // The epsilon is an area: 1e-3 outside an edge of length 10 adds 0.01.
    surface.epsilon = 0.0099;
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{1, 3, 4}));
    surface.epsilon = 0.0101;
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{1, 3, 4, 5}));

    // A node inside the polygons of two polylines comes twice.
    surface.epsilon = 1e-5;
    auto inner = OldPolyline("IN", {{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}, {4, 4, 0}});
    surface.polylines.push_back(inner.get());
    mesh->CollectNodesInPolygonArea(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{1, 3, 4, 3}));
}

TEST(SurfaceNodes, TypesWithoutNodes)
{
    auto square = OldPolyline("SQ", kClosedSquare);
    Surface surface;
    surface.polylines.push_back(square.get());
    auto mesh = BuildMesh({{5, 5, 0}}, {});
    std::vector<long> nodes = {42};
    for (int type : {2, -1, 5, 1})
    {
        surface.type = type;
        mesh->CollectNodesOnSurface(surface, nodes);
        EXPECT_TRUE(nodes.empty()) << type;
    }
    // A TIN whose file was missing has no triangles.
    surface.tin = std::make_unique<SurfaceTIN>();
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_TRUE(nodes.empty());
    nodes = {42};
    mesh->CollectNodesBetweenPolylines(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{42}));
}

TEST(SurfaceNodes, TriangulatedSurface)
{
    Surface surface;
    surface.type = 1;
    surface.epsilon = 0.01;
    surface.tin = std::make_unique<SurfaceTIN>();
    TINTriangle a;
    a.id = 0;
    const double ax[3] = {0, 10, 0}, ay[3] = {0, 0, 10};
    TINTriangle b;
    b.id = 1;
    const double bx[3] = {10, 10, 0}, by[3] = {0, 10, 10};
    for (int k = 0; k < 3; ++k)
    {
        a.x[k] = ax[k];
        a.y[k] = ay[k];
        b.x[k] = bx[k];
        b.y[k] = by[k];
    }
    surface.tin->triangles = {a, b};
    auto mesh = BuildMesh({{1, 1, 0},
                           {1, 1, 0.005},
                           {1, 1, 0.02},
                           {5, 5, 0},  // on the edge both triangles share
                           {9, 9, -0.01},
                           {20, 20, 0},
                           {10.005, 5, 0}},
                          {});
    std::vector<long> nodes;
    mesh->CollectNodesOnSurface(surface, nodes);
    // Node 6, just outside the last edge, sees the triangle under 359.8
    // degrees, which still passes.
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 3, 4, 6}));

    // A triangle without a plane is named.
    TINTriangle line;
    line.id = 7;
    const double lx[3] = {0, 1, 2};
    for (int k = 0; k < 3; ++k) line.x[k] = lx[k];
    surface.tin->triangles.push_back(line);
    surface.name = "GROUND";
    PMX_EXPECT_FATAL(mesh->CollectNodesOnSurface(surface, nodes),
                     "Error in CFEMesh::CollectNodesOnTIN: triangle 7 (number 3) of the TIN of "
                     "surface \"GROUND\" is degenerate: its corners lie on a line");
}

// The cylinder of radius 2 and epsilon 0.01 around the axis from (0, 0, 0)
// to (0, 0, 10).
struct Cylinder
{
    Cylinder()
    {
        p1.z = 10;
        surface.type = 100;
        surface.cylinder_radius = 2;
        surface.epsilon = 0.01;
        surface.polygon_points = {&p0, &p1};
    }
    CGLVertex p0, p1;
    Surface surface;
};

TEST(SurfaceNodes, CylinderBetweenItsEndPlanes)
{
    Cylinder cylinder;
    Surface& surface = cylinder.surface;
    CGLVertex& p1 = cylinder.p1;
    auto mesh = BuildMesh({{2, 0, 5},
                           {0, 2, 10},
                           {2, 0, 10.5},
                           {1.5, 0, 5},
                           {0, -2, 0},
                           {std::sqrt(2.0), std::sqrt(2.0), 3}},
                          {});
    std::vector<long> nodes;
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 4, 5}));

    surface.name = "SHAFT";
    p1.z = 0;
    PMX_EXPECT_FATAL(mesh->CollectNodesOnCylinder(surface, nodes),
                     "Error in CFEMesh::CollectNodesOnCylinder: the two axis points of surface "
                     "\"SHAFT\" coincide");
}

TEST(SurfaceNodes, CylinderAddsFaceMiddleNodesInQuadraticMode)
{
    // A hexahedron whose face 5 (nodes 0, 3, 7, 4) lies on the cylinder of
    // radius 2 around the z axis.
    auto mesh = BuildMesh({{2, 0, 0},
                           {3, 0, 0},
                           {0, 3, 0},
                           {0, 2, 0},
                           {2, 0, 10},
                           {3, 0, 10},
                           {0, 3, 10},
                           {0, 2, 10}},
                          {"0 hex 0 1 2 3 4 5 6 7"});
    mesh->CreateQuadraticNodes();
    Cylinder cylinder;
    Surface& surface = cylinder.surface;
    std::vector<long> nodes;
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{0, 3, 4, 7}));

    mesh->quadratic_mode = true;
    mesh->CollectNodesOnSurface(surface, nodes);
    ASSERT_EQ(nodes.size(), 8u);
    // The corners and the middles of the two axis-parallel edges lie on the
    // cylinder; the middles of the two chords come from the face.
    std::vector<std::array<double, 3>> added;
    for (std::size_t i = 6; i < nodes.size(); ++i)
        added.push_back(mesh->node_list[nodes[i]]->Coordinates());
    EXPECT_EQ(added, (std::vector<std::array<double, 3>>{{1, 1, 0}, {1, 1, 10}}));
}

TEST(OldPolylineNodes, ToleranceDoublesUntilANodeIsFound)
{
    auto line = OldPolyline("L", {{0, 0, 0}, {10, 0, 0}});
    auto near = BuildMesh({{5, 0.03, 0}, {12, 0, 0}}, {});
    std::vector<long> nodes;
    EXPECT_EQ(Stdout([&] { near->CollectNodesAlongOldPolyline(*line, nodes); }),
              "!!! Epsilon increased in sources!\n");
    EXPECT_EQ(nodes, (std::vector<long>{0}));  // 0.04 takes (5, 0.03), not yet (12, 0)
    EXPECT_EQ(line->search_distances.size(), 1u);
    EXPECT_NEAR(line->search_distances[0], 5.0, 1e-12);
    EXPECT_EQ(line->search_segments, (std::vector<int>{0}));

    // Beyond the end: a + b - 10 = 4 needs 0.01 f >= 4, f = 512.
    auto beyond = BuildMesh({{12, 0, 0}}, {});
    Stdout([&] { beyond->CollectNodesAlongOldPolyline(*line, nodes); });
    EXPECT_EQ(nodes, (std::vector<long>{0}));
    EXPECT_NEAR(line->search_distances[0], 12.0, 1e-12);
    // The pass at f = 512 (tolerance 5.12) also takes a node 3 off the
    // polyline, but not one 5.2 off.
    auto two = BuildMesh({{12, 0, 0}, {5, 3, 0}, {5, 5.2, 0}}, {});
    Stdout([&] { two->CollectNodesAlongOldPolyline(*line, nodes); });
    EXPECT_EQ(nodes, (std::vector<long>{0, 1}));

    // In the x-y plane, every node in node order, the first segment wins,
    // coinciding points are passed over; no message without a doubling.
    auto bent = OldPolyline("B", {{0, 0, 0}, {0, 0, 5}, {10, 0, 0}, {10, 10, 0}});
    auto mesh = BuildMesh({{10, 5, 100}, {3, 0, -4}, {10, 0, 0}, {4, 4, 0}}, {});
    EXPECT_EQ(Stdout([&] { mesh->CollectNodesAlongOldPolyline(*bent, nodes); }), "");
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(bent->search_segments, (std::vector<int>{2, 1, 1}));
    EXPECT_NEAR(bent->search_distances[0], 5.0, 1e-12);
    EXPECT_NEAR(bent->search_distances[2], 10.0, 1e-12);

    // A surface of type 4 searches along its first polyline.
    Surface surface;
    surface.type = 4;
    surface.polylines.push_back(bent.get());
    mesh->CollectNodesOnSurface(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{0, 1, 2}));
    surface.polylines.clear();
    nodes = {7};
    mesh->CollectNodesOnSurfacePolyline(surface, nodes);
    EXPECT_EQ(nodes, (std::vector<long>{7}));
}

TEST(OldPolylineNodes, SearchesThatCannotSucceed)
{
    auto one = OldPolyline("ONE", {{0, 0, 0}});
    auto mesh = BuildMesh({{0, 0, 0}}, {});
    std::vector<long> nodes;
    PMX_EXPECT_FATAL(
        mesh->CollectNodesAlongOldPolyline(*one, nodes),
        "Error in CFEMesh::CollectNodesAlongOldPolyline: polyline \"ONE\" has 1 point; "
        "a node search needs two at least");

    // No node comes near within 30 doublings.
    auto line = OldPolyline("SHORT", {{0, 0, 0}, {1, 0, 0}});
    auto far = BuildMesh({{1e12, 0, 0}}, {});
    testing::internal::CaptureStderr();
    const std::string out = Stdout([&] { far->CollectNodesAlongOldPolyline(*line, nodes); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(line->search_distances.empty());
    EXPECT_EQ(out, "");
    EXPECT_EQ(err,
              "Warning in CFEMesh::CollectNodesAlongOldPolyline: no mesh node lies near "
              "polyline \"SHORT\", not even within 1.07374e+07; it gets no nodes\n");
}
}  // namespace

namespace
{
// The square [0, 10] x [0, 10] in 2 x 2 cells of two triangles; node k at
// (5 (k mod 3), 5 (k div 3)).
std::unique_ptr<CFEMesh> TriangleGrid()
{
    std::vector<std::array<double, 3>> nodes;
    for (int k = 0; k < 9; ++k) nodes.push_back({5.0 * (k % 3), 5.0 * (k / 3), 0});
    std::vector<std::string> elements;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
        {
            const int a = 3 * j + i, b = a + 1, c = a + 4, d = a + 3;
            elements.push_back("0 tri " + std::to_string(a) + " " + std::to_string(b) + " " +
                               std::to_string(c));
            elements.push_back("0 tri " + std::to_string(a) + " " + std::to_string(c) + " " +
                               std::to_string(d));
        }
    return BuildMesh(nodes, elements);
}

// The geometry fixture read by both readers, then mapped onto a small
// triangle mesh the way conditions and output do it.
TEST(GeometryOnAMesh, EverySurfaceTypeAndPolylinesOfTheFixture)
{
    const std::string base = std::string(PMX_TEST_DATA) + "/geometry/surfaces";
    GEOLIB::GEOObjects geo;
    const std::string file = base + ".gli";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GEOReadGliFile(base);
    GEOLIB::readGLIFile(file, geo);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();

    auto mesh = TriangleGrid();
    mesh->geo_objects = &geo;
    const std::pair<const char*, std::vector<long>> expected[] = {
        {"AREA", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"LEFT", {0, 1, 3, 4, 6, 7}},
        {"TERRAIN", {0, 1, 2, 3, 4, 6}},
        {"WALL", {}},
        {"EDGE", {0, 1, 2}},
        {"RING", {1, 3, 5, 7}},
    };
    for (const auto& [name, nodes] : expected)
    {
        const Surface* surface = GEOSurfaceByName(name);
        ASSERT_NE(surface, nullptr) << name;
        std::vector<long> found = {-1};
        mesh->CollectNodesOnSurface(*surface, found);
        EXPECT_EQ(found, nodes) << name;
    }

    // A polyline: the GEOLIB polyline for the geometry, the tolerance of the
    // global polyline of the same name.
    const GEOLIB::PolylineVec* polylines = geo.findPolylineVec(file);
    ASSERT_NE(polylines, nullptr);
    const GEOLIB::Polyline* half = polylines->FindElementByName("HALF");
    ASSERT_NE(half, nullptr);
    const double kept = mesh->geometric_tolerance;
    mesh->geometric_tolerance = GEOPolylineByName("HALF")->epsilon;
    std::vector<std::size_t> ids;
    mesh->NodeIdsOnPolyline(*half, ids);
    std::vector<double> distances;
    mesh->NodeDistancesOnPolyline(*half, distances);
    mesh->geometric_tolerance = kept;
    EXPECT_EQ(ids, (std::vector<std::size_t>{0, 1, 4, 7, 6, 3}));
    EXPECT_EQ(distances, (std::vector<double>{0, 5, 10, 15, 20, 25}));
    std::vector<long> elements;
    mesh->CollectElementsOnPolyline(*half, elements);
    // An edge counts when both its end nodes are polyline nodes: the four
    // triangles left of x = 5 with all three edges (their diagonals too),
    // elements 3 and 7 with the edges 4-1 and 7-4.
    EXPECT_EQ(elements, (std::vector<long>{0, 0, 0, 1, 1, 1, 3, 4, 4, 4, 5, 5, 5, 7}));
    GEOClearAll();
}
}  // namespace
