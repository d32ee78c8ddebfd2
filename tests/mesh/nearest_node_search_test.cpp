// The binned nearest-node search gives the full search's answer for every
// point: clouds in space, layered grids with coincident and equally near
// nodes, nodes along a line or on one spot, points far outside.
#include "mesh/nearest_node_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "mesh/mesh.h"

namespace
{
using Point = std::array<double, 3>;

// A mesh of bare nodes (no elements), all in use.
std::unique_ptr<CFEMesh> Nodes(const std::vector<Point>& points)
{
    auto mesh = std::make_unique<CFEMesh>();
    for (std::size_t i = 0; i < points.size(); ++i)
        mesh->node_list.push_back(std::make_unique<Mesh_Group::CNode>(
            static_cast<long>(i), points[i][0], points[i][1], points[i][2]));
    mesh->corner_node_count = mesh->total_node_count = static_cast<long>(points.size());
    return mesh;
}

// Numbers in [0, 1) from a fixed linear congruential sequence.
struct Sequence
{
    std::uint64_t state = 12345;
    double Next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

void ExpectSameAsFullSearch(const CFEMesh& mesh, const std::vector<Point>& queries)
{
    const NearestNodeSearch search(mesh);
    for (const Point& q : queries)
        EXPECT_EQ(search.Find(q), mesh.FindNearestNode(q)) << q[0] << " " << q[1] << " " << q[2];
}

TEST(NearestNodeSearch, SameAnswerAsTheFullSearch)
{
    Sequence random;
    auto scaled = [&random](double a, double b) { return a + (b - a) * random.Next(); };

    // A cloud in a flat box, points inside and around it.
    std::vector<Point> cloud, queries;
    for (int i = 0; i < 500; ++i) cloud.push_back({scaled(0, 100), scaled(-5, 5), scaled(0, 3)});
    for (int i = 0; i < 300; ++i)
        queries.push_back({scaled(-50, 150), scaled(-20, 20), scaled(-5, 8)});
    // Far away, and on nodes.
    queries.push_back({1e9, -1e9, 0});
    queries.push_back(cloud[17]);
    ExpectSameAsFullSearch(*Nodes(cloud), queries);

    // Three layers of a unit grid (nodes straight above each other), each
    // twice: cell corners, centres and edges are equally near to several
    // nodes, and the lower position wins.
    std::vector<Point> layers;
    for (int copy = 0; copy < 2; ++copy)
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) layers.push_back({double(x), double(y), -0.5 * z});
    std::vector<Point> between;
    for (int y = -2; y < 14; ++y)
        for (int x = -2; x < 14; ++x) between.push_back({0.5 * x, 0.5 * y, 0.25 * ((x + y) % 3)});
    ExpectSameAsFullSearch(*Nodes(layers), between);

    // Nodes along one line (no extent in y), and all on one spot.
    std::vector<Point> line;
    for (int i = 0; i < 40; ++i) line.push_back({0.25 * i, 2.0, 0.0});
    ExpectSameAsFullSearch(*Nodes(line), between);
    ExpectSameAsFullSearch(*Nodes(std::vector<Point>(5, Point{1, 1, 1})), between);
}

TEST(NearestNodeSearch, NodesInUseOnly)
{
    // The middle nodes count only in quadratic mode.
    auto mesh = Nodes({{0, 0, 0}, {4, 0, 0}, {2, 0, 0}});
    mesh->corner_node_count = 2;
    const Point middle = {2.1, 0, 0};
    EXPECT_EQ(NearestNodeSearch(*mesh).Find(middle), 1);
    mesh->quadratic_mode = true;
    EXPECT_EQ(NearestNodeSearch(*mesh).Find(middle), 2);
    CFEMesh empty;
    EXPECT_EQ(NearestNodeSearch(empty).Find(middle), -1);
}
}  // namespace
