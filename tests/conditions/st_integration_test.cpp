// Line and area densities of source terms integrated into nodal shares
// along edges, over elements and over element faces, against the exact
// integrals of the interpolated density times each node's shape function.
#include <gtest/gtest.h>

#include <numeric>

#include "conditions/source_term.h"
#include "mesh/mesh.h"
#include "mesh/mesh_test_support.h"

namespace
{
using mesh_test::BuildMesh;

// Tolerance of sums of a few products of exact binary fractions and of the
// Gauss rules, which integrate the polynomials here exactly.
constexpr double kTol = 1e-12;

std::unique_ptr<CSourceTerm> TermOf(DistributionTypeId type)
{
    auto term = std::make_unique<CSourceTerm>();
    term->SetDisType(type);
    return term;
}

double Sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], kTol) << "entry " << i;
}

// The rectangle 0 <= x <= w, 0 <= y <= 1 as one quadrilateral.
std::unique_ptr<CFEMesh> Rectangle(double w)
{
    return BuildMesh({{0, 0, 0}, {w, 0, 0}, {w, 1, 0}, {0, 1, 0}}, {"0 quad 0 1 2 3"});
}

// The lower edge of length 2 of a rectangle: a constant density q gives q
// (= q L / 2) at each end, a linear one from 0 to 1 gives 1/3 and 2/3.
TEST(DistributeAlongEdges, LinearEdge)
{
    std::unique_ptr<CFEMesh> mesh = Rectangle(2.0);
    struct Case
    {
        DistributionTypeId type;
        std::vector<double> values;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {CONSTANT_NEUMANN, {3.0, 3.0}, {3.0, 3.0}},
        {CONSTANT, {3.0, 3.0}, {3.0, 3.0}},
        {LINEAR_NEUMANN, {0.0, 1.0}, {1.0 / 3.0, 2.0 / 3.0}},
        {GREEN_AMPT, {2.0, 2.0}, {2.0, 2.0}},
    };
    for (const Case& c : cases)
    {
        std::vector<double> values = c.values;
        TermOf(c.type)->DistributeAlongEdges(*mesh, {0, 1}, values);
        SCOPED_TRACE(DistributionTypeName(c.type));
        ExpectValues(values, c.expected);
    }
    // The nodes of a diagonal share no edge: nothing is integrated.
    std::vector<double> diagonal = {1.0, 1.0};
    TermOf(CONSTANT_NEUMANN)->DistributeAlongEdges(*mesh, {0, 2}, diagonal);
    ExpectValues(diagonal, {0.0, 0.0});
    std::vector<double> none;
    TermOf(CONSTANT_NEUMANN)->DistributeAlongEdges(*mesh, {}, none);
    EXPECT_TRUE(none.empty());
}

// Two edges of length 1 in a row: q/2, q, q/2 in the order of the list.
TEST(DistributeAlongEdges, PolylineOfTwoEdges)
{
    std::unique_ptr<CFEMesh> mesh =
        BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                  {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    std::vector<double> values(3, 4.0);
    TermOf(CONSTANT_NEUMANN)->DistributeAlongEdges(*mesh, {2, 1, 0}, values);
    ExpectValues(values, {2.0, 4.0, 2.0});
}

// With the middle nodes, a constant q on an edge of length L gives q L / 6
// at the ends and 2 q L / 3 in the middle; a linear density is integrated
// with the quadratic shape functions (exact: v = x/2 on 0 <= x <= 2 gives
// 0, 1/3 and 2/3).
TEST(DistributeAlongEdges, QuadraticEdge)
{
    std::unique_ptr<CFEMesh> mesh = Rectangle(2.0);
    mesh->CreateQuadraticNodes();
    mesh->quadratic_mode = true;
    const long middle = mesh->FindNearestNode(std::array<double, 3>{1.0, 0.0, 0.0});
    ASSERT_GE(middle, 4);
    std::vector<double> constant(3, 3.0);
    TermOf(CONSTANT_NEUMANN)->DistributeAlongEdges(*mesh, {0, 1, middle}, constant);
    ExpectValues(constant, {3.0 * 2.0 / 6.0, 3.0 * 2.0 / 6.0, 2.0 * 3.0 * 2.0 / 3.0});
    std::vector<double> linear = {0.0, 1.0, 0.5};
    TermOf(LINEAR_NEUMANN)->DistributeAlongEdges(*mesh, {0, 1, middle}, linear);
    ExpectValues(linear, {0.0, 1.0 / 3.0, 2.0 / 3.0});
}

// Axisymmetric: weighted by the radius. For the edge from x = 0 to x = 1
// and q = 1: the integrals of (1 - x) x and x x, 1/6 and 1/3.
TEST(DistributeAlongEdges, AxisymmetricEdge)
{
    std::unique_ptr<CFEMesh> mesh = Rectangle(1.0);
    mesh->axisymmetric = true;
    std::vector<double> values(2, 1.0);
    TermOf(CONSTANT_NEUMANN)->DistributeAlongEdges(*mesh, {0, 1}, values);
    ExpectValues(values, {1.0 / 6.0, 1.0 / 3.0});
    // A linear density 0 to 1: the integrals of (1 - x) x x and x x x.
    std::vector<double> linear = {0.0, 1.0};
    TermOf(LINEAR_NEUMANN)->DistributeAlongEdges(*mesh, {0, 1}, linear);
    ExpectValues(linear, {1.0 / 12.0, 1.0 / 4.0});
}

// The marks that element deactivation uses are left as they were.
TEST(DistributeAlongEdges, MeshMarksStayAsTheyWere)
{
    std::unique_ptr<CFEMesh> mesh = Rectangle(2.0);
    mesh->node_list[3]->mark = false;
    mesh->EdgeList()[1]->mark = false;
    std::vector<double> values(2, 1.0);
    TermOf(CONSTANT_NEUMANN)->DistributeAlongEdges(*mesh, {0, 1}, values);
    TermOf(CONSTANT_NEUMANN)->DistributeOverVolume(*mesh, {0, 1}, values);
    EXPECT_FALSE(mesh->node_list[3]->mark);
    EXPECT_FALSE(mesh->EdgeList()[1]->mark);
    EXPECT_TRUE(mesh->node_list[0]->mark);
    EXPECT_TRUE(mesh->EdgeList()[0]->mark);
}

// Over triangles and quadrilaterals of known area the shares of a constant
// density sum to the density times the area; each triangle gives a third
// of its part to each corner, each quadrilateral a quarter.
TEST(DistributeOverVolume, TrianglesAndQuadrilaterals)
{
    // 0 <= x <= 3, 0 <= y <= 2: a quadrilateral of area 4 on the left, two
    // triangles of area 1 on the right.
    std::unique_ptr<CFEMesh> mesh =
        BuildMesh({{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 2, 0}, {2, 2, 0}, {3, 2, 0}},
                  {"0 quad 0 1 4 3", "0 tri 1 2 5", "0 tri 1 5 4"});
    const std::vector<long> nodes = {0, 1, 2, 3, 4, 5};
    for (bool axisymmetric : {false, true})
    {
        // The element integral carries no radius weight.
        mesh->axisymmetric = axisymmetric;
        std::vector<double> values(6, 0.5);
        TermOf(CONSTANT_NEUMANN)->DistributeOverVolume(*mesh, nodes, values);
        EXPECT_NEAR(Sum(values), 0.5 * 6.0, kTol);
        ExpectValues(values, {0.5, 0.5 + 1.0 / 3.0, 1.0 / 6.0, 0.5, 0.5 + 1.0 / 6.0, 1.0 / 3.0});
    }
    mesh->axisymmetric = false;
    // A linear density v = x over the quadrilateral: its integral 8 splits
    // by the exact shape-function moments (2/3 and 4/3 per corner).
    std::vector<double> linear = {0.0, 2.0, 0.0, 2.0};
    TermOf(LINEAR_NEUMANN)->DistributeOverVolume(*mesh, {0, 1, 3, 4}, linear);
    ExpectValues(linear, {2.0 / 3.0, 4.0 / 3.0, 2.0 / 3.0, 4.0 / 3.0});
    EXPECT_NEAR(Sum(linear), 4.0, kTol);
    // Only elements with all nodes in the set count.
    std::vector<double> part(3, 1.0);
    TermOf(CONSTANT_NEUMANN)->DistributeOverVolume(*mesh, {1, 2, 5}, part);
    ExpectValues(part, {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0});
}

// A polyline on a 1-D mesh: the line elements are integrated.
TEST(DistributeOverVolume, LineElements)
{
    std::unique_ptr<CFEMesh> mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
                                              {"0 line 0 1", "0 line 1 2"});
    std::vector<double> values(3, 2.0);
    TermOf(CONSTANT_NEUMANN)->DistributeOverVolume(*mesh, {0, 1, 2}, values);
    ExpectValues(values, {1.0, 3.0, 2.0});
}

// Two unit cubes side by side along x.
std::unique_ptr<CFEMesh> TwoCubes()
{
    return BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0},
                      {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}},
                     {"0 hex 0 1 4 3 6 7 10 9", "0 hex 1 2 5 4 7 8 11 10"});
}

// The top of both cubes (area 2): a quarter of each face to its corners.
// The face between them is reached from both cubes and counts half from
// each side; a face on the boundary counts fully.
TEST(FaceIntegration, FacesOfHexahedra)
{
    std::unique_ptr<CFEMesh> mesh = TwoCubes();
    std::vector<double> top(6, 2.0);
    TermOf(CONSTANT_NEUMANN)->FaceIntegration(mesh.get(), {6, 7, 8, 9, 10, 11}, top);
    ExpectValues(top, {0.5, 1.0, 0.5, 0.5, 1.0, 0.5});
    EXPECT_NEAR(Sum(top), 2.0 * 2.0, kTol);

    std::vector<double> inner(4, 2.0);
    TermOf(CONSTANT_NEUMANN)->FaceIntegration(mesh.get(), {1, 4, 7, 10}, inner);
    ExpectValues(inner, {0.5, 0.5, 0.5, 0.5});

    std::vector<double> end(4, 2.0);
    TermOf(CONSTANT_NEUMANN)->FaceIntegration(mesh.get(), {0, 3, 6, 9}, end);
    ExpectValues(end, {0.5, 0.5, 0.5, 0.5});
}

// The triangular faces of a tetrahedron, and the warning without a mesh.
TEST(FaceIntegration, TriangleFaceAndNoMesh)
{
    std::unique_ptr<CFEMesh> mesh =
        BuildMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}}, {"0 tet 0 1 2 3"});
    std::vector<double> base(3, 3.0);
    TermOf(CONSTANT_NEUMANN)->FaceIntegration(mesh.get(), {0, 1, 2}, base);
    ExpectValues(base, {2.0, 2.0, 2.0});  // area 2, a third each

    std::vector<double> values = {1.0, 2.0};
    testing::internal::CaptureStdout();
    TermOf(CONSTANT_NEUMANN)->FaceIntegration(nullptr, {0, 1}, values);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in CSourceTerm::FaceIntegration: no MSH data, function doesn't function");
    ExpectValues(values, {1.0, 2.0});
}
}  // namespace
