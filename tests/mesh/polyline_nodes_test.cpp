// Mesh nodes and elements along GEOLIB polylines, and the per-polyline
// cache of the mesh.
#include <gtest/gtest.h>

#include "geometry/geo_objects.h"
#include "mesh_test_support.h"

using mesh_test::BuildMesh;
using Ids = std::vector<std::size_t>;

namespace
{
// Every polyline of a test is stored in the container with its own points
// and its name, as the geometry reader stores them; the mesh is told the
// container so that messages name the polylines.
class PolylineNodes : public testing::Test
{
protected:
    // A polyline through the points, stored under its name; one of fewer
    // than two points stays outside the container.
    const GEOLIB::Polyline& Polyline(const std::string& name,
                                     const std::vector<std::array<double, 3>>& points)
    {
        auto vector = std::make_unique<GEOLIB::PointVector>();
        for (const auto& p : points)
            vector->push_back(std::make_unique<GEOLIB::Point>(p[0], p[1], p[2]));
        std::string vector_name = "m.gli";
        geo_.storePointVec(std::move(vector), vector_name);
        const GEOLIB::NamedPointVector& stored = *geo_.findPointVec(vector_name);
        auto line = std::make_unique<GEOLIB::Polyline>(*geo_.getPointVec(vector_name));
        for (std::size_t i = 0; i < points.size(); ++i) line->appendPoint(stored.getIDMap()[i]);
        const GEOLIB::Polyline& result = *line;
        if (points.size() < 2)
        {
            loose_.push_back(std::move(line));
            return result;
        }
        GEOLIB::PolylineVec::Objects lines;
        lines.push_back(std::move(line));
        geo_.storePolylineVec(std::move(lines), vector_name,
                              std::make_unique<GEOLIB::NameIdMap>(GEOLIB::NameIdMap{{name, 0}}));
        return result;
    }

    std::unique_ptr<CFEMesh> Mesh(const std::vector<std::array<double, 3>>& nodes,
                                  const std::vector<std::string>& elements)
    {
        auto mesh = BuildMesh(nodes, elements);
        mesh->geo_objects = &geo_;
        return mesh;
    }

    GEOLIB::GEOObjects geo_;
    std::vector<std::unique_ptr<GEOLIB::Polyline>> loose_;
};

// Nodes at x = 0 ... 10 on y = 0, stored in a shuffled order, joined by line
// elements in x order.
std::vector<std::array<double, 3>> ShuffledLine(std::vector<std::string>& elements)
{
    const int order[11] = {5, 3, 10, 0, 1, 2, 4, 6, 7, 8, 9};
    std::vector<std::array<double, 3>> nodes;
    int position[11];
    for (int i = 0; i < 11; ++i)
    {
        nodes.push_back({static_cast<double>(order[i]), 0, 0});
        position[order[i]] = i;
    }
    for (int x = 0; x < 10; ++x)
        elements.push_back("0 line " + std::to_string(position[x]) + " " +
                           std::to_string(position[x + 1]));
    return nodes;
}

TEST_F(PolylineNodes, SortedByDistanceFromTheStart)
{
    std::vector<std::string> elements;
    std::vector<std::array<double, 3>> nodes = ShuffledLine(elements);
    nodes.push_back({10.5, 0, 0});   // beyond the end: never taken
    nodes.push_back({-1e-9, 0, 0});  // before the start: never taken
    auto mesh = Mesh(nodes, elements);
    const GEOLIB::Polyline& line = Polyline("L", {{0, 0, 0}, {10, 0, 0}});
    Ids ids = {99};
    mesh->NodeIdsOnPolyline(line, ids);
    EXPECT_EQ(ids, (Ids{3, 4, 5, 1, 6, 0, 7, 8, 9, 10, 2}));
    std::vector<double> distances = {-1};
    mesh->NodeDistancesOnPolyline(line, distances);
    ASSERT_EQ(distances.size(), 12u);
    for (int x = 0; x <= 10; ++x) EXPECT_NEAR(distances[x + 1], x, 1e-12);
    std::vector<long> collected = {-5};
    mesh->CollectNodesOnPolyline(line, collected);
    EXPECT_EQ(collected, (std::vector<long>{-5, 3, 4, 5, 1, 6, 0, 7, 8, 9, 10, 2}));
}

TEST_F(PolylineNodes, JointNodeOnceWithTheEarlierSegment)
{
    auto mesh = Mesh({{10, 0, 0}, {10, 5, 0}, {0, 0, 0}, {12, 5, 0}}, {});
    const GEOLIB::Polyline& bent = Polyline("B", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    Ids ids;
    mesh->NodeIdsOnPolyline(bent, ids);
    EXPECT_EQ(ids, (Ids{2, 0, 1}));
    std::vector<double> distances;
    mesh->NodeDistancesOnPolyline(bent, distances);
    EXPECT_EQ(distances, (std::vector<double>{0, 10, 15}));

    // A segment without length is passed over.
    testing::internal::CaptureStderr();  // the double point is merged
    const GEOLIB::Polyline& doubled = Polyline("D", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: there are 1 double points\n");
    EXPECT_EQ(doubled.pointIds(), (Ids{0, 0, 1}));
    mesh->NodeIdsOnPolyline(doubled, ids);
    EXPECT_EQ(ids, (Ids{2, 0}));
}

TEST_F(PolylineNodes, ToleranceDoublesAndTheFirstAnswerIsKept)
{
    auto mesh = Mesh({{5, 0.003, 0}, {7, 0.005, 0}, {3, 0, 0.0075}}, {});
    const GEOLIB::Polyline& line = Polyline("L", {{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(mesh->GetGeometricTolerance(), 0.001);
    Ids ids;
    // 0.001 and 0.002 find nothing, 0.004 the first node only.
    mesh->NodeIdsOnPolyline(line, ids);
    EXPECT_EQ(ids, (Ids{0}));
    EXPECT_EQ(mesh->GetGeometricTolerance(), 0.001);

    // The cache answers, whatever the tolerance is now.
    mesh->geometric_tolerance = 0.01;
    mesh->NodeIdsOnPolyline(line, ids);
    EXPECT_EQ(ids, (Ids{0}));
    EXPECT_EQ(mesh->polyline_node_cache.size(), 1u);
    // Another polyline gets its own entry, with the new tolerance.
    const GEOLIB::Polyline& same_place = Polyline("M", {{0, 0, 0}, {10, 0, 0}});
    mesh->NodeIdsOnPolyline(same_place, ids);
    EXPECT_EQ(ids, (Ids{2, 0, 1}));
    EXPECT_EQ(mesh->polyline_node_cache.size(), 2u);
    EXPECT_EQ(mesh->polyline_node_cache[1].GetPolyline(), &same_place);
}

TEST_F(PolylineNodes, QuadraticModeAddsTheMiddleNodes)
{
    // Two quadrilaterals side by side; the bottom edge runs along y = 0.
    auto mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                     {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    mesh->CreateQuadraticNodes();
    const GEOLIB::Polyline& bottom = Polyline("BOTTOM", {{0, 0, 0}, {2, 0, 0}});
    Ids corners, all;
    mesh->NodeIdsOnPolyline(bottom, corners);
    EXPECT_EQ(corners, (Ids{0, 1, 2}));
    mesh->quadratic_mode = true;
    mesh->NodeIdsOnPolyline(bottom, all);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(Ids(all.begin(), all.begin() + 3), corners);
    for (std::size_t i = 3; i < 5; ++i)
    {
        EXPECT_GE(all[i], 6u);
        EXPECT_EQ(mesh->node_list[all[i]]->y, 0.0);
    }
    std::vector<double> distances;
    mesh->NodeDistancesOnPolyline(bottom, distances);
    EXPECT_EQ(distances, (std::vector<double>{0, 1, 2}));
}

TEST_F(PolylineNodes, ElementsWithAnEdgeOnThePolyline)
{
    // 2 x 2 quadrilaterals on [0, 2] x [0, 2].
    std::vector<std::array<double, 3>> nodes;
    for (int y = 0; y <= 2; ++y)
        for (int x = 0; x <= 2; ++x) nodes.push_back({double(x), double(y), 0});
    auto mesh =
        Mesh(nodes, {"0 quad 0 1 4 3", "0 quad 1 2 5 4", "0 quad 3 4 7 6", "0 quad 4 5 8 7"});
    std::vector<long> elements = {99};
    mesh->CollectElementsOnPolyline(Polyline("BOTTOM", {{0, 0, 0}, {2, 0, 0}}), elements);
    EXPECT_EQ(elements, (std::vector<long>{0, 1}));
    mesh->CollectElementsOnPolyline(Polyline("MIDDLE", {{1, 0, 0}, {1, 2, 0}}), elements);
    EXPECT_EQ(elements, (std::vector<long>{0, 1, 2, 3}));
    // Around the corner of element 0: two of its edges, so it comes twice.
    mesh->CollectElementsOnPolyline(Polyline("CORNER", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}}),
                                    elements);
    EXPECT_EQ(elements, (std::vector<long>{0, 0, 1, 2}));

    auto triangles = BuildMesh(mesh_test::TwoTriangles());
    triangles->CollectElementsOnPolyline(Polyline("DIAGONAL", {{0, 0, 0}, {1, 1, 0}}), elements);
    EXPECT_EQ(elements, (std::vector<long>{0, 1}));
}

TEST_F(PolylineNodes, SearchesThatCannotSucceed)
{
    auto mesh = Mesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    const GEOLIB::Polyline& single = Polyline("WELL", {{0, 0, 0}});
    Ids ids;
    PMX_EXPECT_FATAL(mesh->NodeIdsOnPolyline(single, ids),
                     "Error in CFEMesh::NodeIdsOnPolyline: polyline \"(unnamed)\" has 1 point; a "
                     "node search needs two at least");

    // No node projects onto the polyline: 30 doublings, then no nodes.
    const GEOLIB::Polyline& beside = Polyline("BESIDE", {{5, 0, 0}, {6, 0, 0}});
    testing::internal::CaptureStderr();
    mesh->NodeIdsOnPolyline(beside, ids);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning in CFEMesh::NodeIdsOnPolyline: no mesh node lies near polyline \"BESIDE\", "
              "not even within 1.07374e+06; it gets no nodes\n");
    EXPECT_TRUE(ids.empty());
    std::vector<double> distances;
    mesh->NodeDistancesOnPolyline(beside, distances);
    EXPECT_TRUE(distances.empty());
    std::vector<long> elements = {1};
    mesh->CollectElementsOnPolyline(beside, elements);
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ(mesh->PolylineName(beside), "BESIDE");
}
}  // namespace
