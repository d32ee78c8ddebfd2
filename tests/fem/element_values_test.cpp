// Values on the element object: interpolation of process node values, the
// pieces of the Gauss-point-to-node extrapolation, face integration and the
// stored element matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "element_test_support.h"
#include "fem/element.h"
#include "fem/element_matrix_store.h"
#include "fem/gauss_quadrature.h"
#include "processes/process.h"
#include "test_support.h"

namespace
{
using namespace element_test;
using FiniteElement::CElement;

// The tolerance is absolute up to magnitude 1 and relative above it: an expected 0 or 0.5 allows
// 1e-12, an expected 250 allows 2.5e-10. Without the floor of 1.0 an expected zero would demand an
// exact match.
void ExpectClose(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::fmax(1.0, std::fabs(expected))) << what;
}

// The corners follow the order of ReferenceNodes for a quadrilateral, starting at (1, 1), so local
// (-1, -1) is node 2 at the origin. Tests that set local coordinates by hand rely on this order.
OwnedElement UnitSquare()
{
    return OwnedElement(MshElemType::QUAD, {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
}

TEST(ElementValues, ProcessValuesAtTheCornerNodes)
{
    // Node values in column 1 of a two-column table.
    CNQProcess process;
    process.node_value_count = 2;
    // Each row is one node. Column 0 holds only zeros, so reading the wrong column gives 0 instead
    // of 1, 2, 3, 4.
    process.node_values.AssignRowMajor(2, {0, 1, 0, 2, 0, 3, 0, 4});
    OwnedElement quad = UnitSquare();
    CElement fem(21);
    fem.LoadElementGeometry(quad.element);
    // The mean is (1 + 2 + 3 + 4) / 4 = 2.5. The call also leaves the fetched node values in
    // node_value_buffer, which the next check reads at the last corner.
    EXPECT_EQ(fem.ElementMeanOfProcessVariable(1, process), 2.5);
    EXPECT_EQ(fem.node_value_buffer[3], 4.0);

    // At node 2 (local (-1, -1)) the interpolation gives its value, at the
    // centre the mean.
    fem.local_point = {-1, -1, 0, 0};
    // Shape functions have to be evaluated again after each change of the local point, because the
    // interpolation uses the stored ones and would otherwise still answer for the previous point.
    fem.EvaluateShapeFunctions(1);
    EXPECT_EQ(fem.InterpolateProcessVariable(1, process), 3.0);
    fem.SetCenterPoint();
    fem.EvaluateShapeFunctions(1);
    EXPECT_EQ(fem.InterpolateProcessVariable(1, process), 2.5);
}

TEST(ElementValuesDeathTest, ProcessValuesOutsideTheTable)
{
    CNQProcess process;
    // The type is set because the expected message names the process by it.
    process.SetPcsType(LIQUID_FLOW);
    process.node_value_count = 2;
    // Three rows cover nodes 0 to 2, while the square also asks for node 3. The element loop
    // therefore gets through three valid fetches before the fatal one.
    process.node_values.AssignRowMajor(2, {0, 1, 0, 2, 0, 3});  // three nodes only
    OwnedElement quad = UnitSquare();
    CElement fem(21);
    fem.LoadElementGeometry(quad.element);
    PMX_EXPECT_FATAL(fem.ElementMeanOfProcessVariable(1, process),
                     "Error in CNQProcess::FetchNodeValue: node 3, column 1 lies outside the node "
                     "values of the LIQUID_FLOW process\n");
}

// The Gauss factors and linear shape functions of a triangle give its
// consistent mass matrix: A/6 on the diagonal, A/12 off it.
TEST(ElementValues, TriangleMassFromGaussPoints)
{
    // The area is (2 * 1.5 - 0.5 * 0.5) / 2 = 1.375, so the diagonal entries should be about
    // 0.22917 and the others about 0.11458. All nine entries together sum to the area.
    OwnedElement tri(MshElemType::TRI, {{0, 0, 0}, {2, 0.5, 0}, {0.5, 1.5, 0}});
    const double area = tri.element.ComputeMeasure();
    CElement fem(21);
    fem.LoadElementGeometry(tri.element);
    double mass[3][3] = {};
    for (int g = 0; g < fem.gauss_point_count; ++g)
    {
        // GetGaussData selects point g as well as returning its integration factor, so it has to
        // run before the shape functions are evaluated.
        const double w = fem.GetGaussData(g);
        fem.EvaluateShapeFunctions(1);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) mass[i][j] += w * fem.shape_linear[i] * fem.shape_linear[j];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ExpectClose(mass[i][j], area / (i == j ? 6.0 : 12.0), "mass entry");
}

// The scale is the reciprocal of the outermost Gauss coordinate: 1 / 0.774597 = 1.29099 for three
// points per direction and 1 / 0.577350 = 1.73205 for two. It is 0 where there is nothing to
// stretch, as with a single point or a triangle.
TEST(ElementValues, ExtrapolationScaleAndGaussPointNodes)
{
    OwnedElement hex(
        MshElemType::HEX,
        {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    CElement fem(32);
    fem.LoadElementGeometry(hex.element);
    EXPECT_EQ(fem.GetLocalIndex(0, 0, 0), 0);   // r = s = t = 0.774596669241483
    EXPECT_EQ(fem.GetLocalIndex(1, 1, 1), -1);  // the centre
    EXPECT_EQ(fem.ExtrapolationScale(), 1.2909944487358063);
    // The returned scale is also kept in the element object, where later steps can use it without
    // another call.
    EXPECT_EQ(fem.extrapolation_scale, 1.2909944487358063);
    EXPECT_EQ(fem.gauss_point, 3);
    // Changing the rule alone is enough for the next ExtrapolationScale call; the geometry is not
    // loaded again.
    fem.SetGaussPointsPerDirection(2);
    EXPECT_EQ(fem.ExtrapolationScale(), 1.7320508075688767);
    fem.SetGaussPointsPerDirection(1);
    EXPECT_EQ(fem.ExtrapolationScale(), 0.0);  // the single point is the centre

    OwnedElement tri(MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    CElement plane(21);
    plane.LoadElementGeometry(tri.element);
    EXPECT_EQ(plane.ExtrapolationScale(), 0.0);
    // Capturing has to start before the call that writes the message, and GetCapturedStderr ends
    // it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(plane.GetLocalIndex(0, 0, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CElement::GetLocalIndex invalid mesh element type given\n");
}

// Every Gauss point of a 3-point quadrilateral and hexahedron rule stands for
// the node whose local coordinates have the signs of the point's.
TEST(ElementValues, GaussPointsStandForTheNodesOfTheirSigns)
{
    // The middle Gauss coordinate counts as zero even if it carries rounding noise; a plain sign
    // test could turn such a centre coordinate into +1 or -1 and pick a corner node.
    auto sign = [](double v) { return std::fabs(v) < 1e-15 ? 0 : (v > 0 ? 1 : -1); };
    for (MshElemType type : {MshElemType::QUAD, MshElemType::HEX})
    {
        CElement fem(32);
        fem.SetupElementType(type);
        const std::vector<Vec3> nodes = ReferenceNodes(type);
        for (int i = 0; i < fem.gauss_point_count; ++i)
        {
            int r, s, t;
            fem.SetGaussPoint(i, r, s, t);
            const int node = fem.GetLocalIndex(r, s, t);
            Vec3 signs = {0, 0, 0};
            // Only the coordinates the element type uses are copied. For a quadrilateral the third
            // sign stays 0, matching the zero third coordinate of its reference nodes.
            for (int k = 0; k < fem.element_dimension; ++k) signs[k] = sign(fem.local_point[k]);
            // The expectation stays -1 for points that match no node. The nine quadrilateral
            // points all match one, the centre being node 8, but 7 of the 27 hexahedron points,
            // the six face centres and the body centre, have no node among the 20.
            int expected = -1;
            for (std::size_t j = 0; j < nodes.size(); ++j)
            {
                bool same = true;
                // Exact comparison works here because both sides hold only -1, 0 or 1.
                for (int k = 0; k < 3; ++k) same = same && nodes[j][k] == signs[k];
                if (same) expected = static_cast<int>(j);
            }
            EXPECT_EQ(node, expected) << MshElemTypeName(type) << " point " << i;
        }
    }
}

// The linear shape functions at the extrapolation points, with the values of
// a (tri)linear field at the corner Gauss points as node values, give the
// field at the element's corners.
TEST(ElementValues, ExtrapolationReproducesMultilinearFields)
{
    // All eight trilinear terms have a nonzero coefficient, so an error in any direction or
    // product shows up. For a quadrilateral u[2] is 0 and the bilinear part remains: at node 0,
    // (1, 1, 0), it gives 1.5 + 2 - 1 + 0.75 = 3.25.
    auto field = [](const Vec3& u)
    {
        return 1.5 + 2 * u[0] - u[1] + 0.5 * u[2] + 0.75 * u[0] * u[1] - 0.25 * u[1] * u[2] +
               0.4 * u[0] * u[2] + 0.3 * u[0] * u[1] * u[2];
    };
    for (MshElemType type : {MshElemType::QUAD, MshElemType::HEX})
        for (int n : {2, 3})
        {
            const Mat3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
            auto element = AffineElement(type, identity, {0, 0, 0});
            CElement fem(type == MshElemType::QUAD ? 21 : 32);
            fem.SetGaussPointsPerDirection(n);
            fem.LoadElementGeometry(element->element);
            const int corners = fem.corner_node_count;
            const int dim = fem.element_dimension;
            std::vector<double> slots(corners, 0.0);
            for (int i = 0; i < fem.gauss_point_count; ++i)
            {
                int r, s, t;
                fem.SetGaussPoint(i, r, s, t);
                const int node = fem.GetLocalIndex(r, s, t);
                // With three points per direction, the points between the corners map to middle
                // nodes or to -1. They are skipped, as slots has room for the corners only; with
                // two points every point fills a corner slot.
                if (node < 0 || node >= corners) continue;
                Vec3 u = {fem.local_point[0], fem.local_point[1], 0};
                if (dim == 3) u[2] = fem.local_point[2];
                slots[node] = field(u);
            }
            // The result is dropped on purpose: the call stores the scale for the current rule in
            // the element object, and it must come before the extrapolation points are set.
            fem.ExtrapolationScale();
            const std::vector<Vec3> nodes = ReferenceNodes(type);
            for (int i = 0; i < corners; ++i)
            {
                fem.SetExtrapolationPoint(i);
                fem.shape_function_linear(fem.shape_linear.data(), fem.local_point.data());
                // With two points, corner (1, 1) is evaluated at local (1.732, 1.732). The slots
                // hold the field at ±0.577, and 1.732 * 0.577 = 1, so the shape functions recover
                // the field at the corner itself.
                ExpectClose(fem.InterpolateNodalValues(slots.data()), field(nodes[i]),
                            MshElemTypeName(type) + " node " + std::to_string(i));
            }
        }
}

TEST(ElementValues, TriangleAndTetrahedronExtrapolationPoints)
{
    // These decimals are compared with EXPECT_EQ, so they must be the very doubles that
    // SetExtrapolationPoint writes. Replacing them by -1.0 / 6.0 or 5.0 / 3.0 would break the
    // match in the last digits.
    const double a = -0.1666666666667, b = 1.6666666666667;
    const double c = -0.166666666666667;
    struct Row
    {
        MshElemType type;
        int corners;
        std::vector<Vec3> points;
    };
    const Row rows[] = {
        {MshElemType::TRI, 3, {{a, a, 0}, {b, a, 0}, {a, b, 0}}},
        {MshElemType::TET, 4, {{c, c, c}, {1.5, c, c}, {c, 1.5, c}, {c, c, 1.5}}},
    };
    for (const Row& row : rows)
    {
        const Mat3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        auto element = AffineElement(row.type, identity, {0, 0, 0});
        CElement fem(32);
        fem.LoadElementGeometry(element->element, true);
        const std::vector<double> constant(row.corners, 2.5);
        for (int i = 0; i < row.corners; ++i)
        {
            fem.SetExtrapolationPoint(i);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(fem.local_point[k], row.points[i][k]);
            // The shape functions there still sum to one: constants carry over.
            fem.shape_function_linear(fem.shape_linear.data(), fem.local_point.data());
            // At the first triangle point the shape functions are about 4/3, -1/6 and -1/6. They
            // add up to 1 although the point lies outside the element.
            ExpectClose(fem.InterpolateNodalValues(constant.data()), 2.5, "constant");
        }
    }
    // A line writes nothing.
    CElement fem(10);
    fem.SetupElementType(MshElemType::LINE);
    // The sevens are markers: if the call wrote a coordinate for a line, the first one would no
    // longer be 7.
    fem.local_point = {7, 7, 7, 0};
    fem.SetExtrapolationPoint(0);
    EXPECT_EQ(fem.local_point[0], 7.0);
}

TEST(ElementValues, AverageOfGaussValuesTakesTheRuleOfTheType)
{
    const double values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CElement fem(32, 1);
    fem.SetupElementType(MshElemType::PRIS);
    // The number of values averaged depends on type and order: (1 + 2 + 3) / 3 = 2 for the prism,
    // the first five values for the linear pyramid, giving 15 / 5 = 3, and all eight for the
    // quadratic one, giving 36 / 8 = 4.5.
    EXPECT_EQ(fem.AverageOfGaussValues(values), 2.0);  // points 0 to 2
    fem.SetupElementType(MshElemType::PYRA);
    EXPECT_EQ(fem.AverageOfGaussValues(values), 3.0);
    CElement quadratic(32, 2);
    quadratic.SetupElementType(MshElemType::PYRA);
    EXPECT_EQ(quadratic.AverageOfGaussValues(values), 4.5);
}

// Face integration of node values v: entry j becomes the integral of
// N_j sum_k N_k v_k over the face.
TEST(ElementValues, FaceIntegrationSharesTheFaceMeasure)
{
    struct Case
    {
        std::string name;
        MshElemType type;
        bool quadratic;
        int points_per_direction;
        std::vector<Vec3> xyz;
        std::vector<double> values;
        // Multiplied by ComputeMeasure before comparing. For unit node values the fractions of a
        // case add up to 1, so the whole face measure is shared out, even where quadratic corners
        // get zero or negative shares.
        std::vector<double> expected;  // in units of the measure
    };
    const double third = 1.0 / 3.0;
    // A parallelogram and a triangle in space, a line of length 5.
    const std::vector<Vec3> quad = {{3, 2, 1}, {1, 2, 1}, {0, 0, 0}, {2, 0, 0}};
    // The added nodes are exact edge midpoints, which keeps the mapping affine and the expected
    // fractions simple.
    const std::vector<Vec3> quad8 = {quad[0],   quad[1],       quad[2],   quad[3],
                                     {2, 2, 1}, {0.5, 1, 0.5}, {1, 0, 0}, {2.5, 1, 0.5}};
    const std::vector<Vec3> tri = {{0, 0, 1}, {3, 0, 1}, {0, 2, 1}};
    const std::vector<Vec3> tri6 = {tri[0], tri[1], tri[2], {1.5, 0, 1}, {1.5, 1, 1}, {0, 1, 1}};
    const std::vector<Vec3> line = {{0, 0, 0}, {3, 4, 0}, {1.5, 2, 0}};
    // In the "linear line" case the values 1 and 4 tell the two ends apart: 1/3 * 1 + 1/6 * 4 =
    // 1.0 and 1/6 * 1 + 1/3 * 4 = 1.5 times the length.
    const std::vector<Case> cases = {
        {"line", MshElemType::LINE, false, 3, line, {1, 1}, {0.5, 0.5}},
        {"linear line", MshElemType::LINE, false, 3, line, {1, 4}, {1.0, 1.5}},
        {"line 3", MshElemType::LINE, true, 3, line, {1, 1, 1}, {1.0 / 6, 1.0 / 6, 2 * third}},
        {"triangle", MshElemType::TRI, false, 3, tri, {1, 1, 1}, {third, third, third}},
        {"triangle 6",
         MshElemType::TRI,
         true,
         3,
         tri6,
         {1, 1, 1, 1, 1, 1},
         {0, 0, 0, third, third, third}},
        {"quadrilateral 2x2",
         MshElemType::QUAD,
         false,
         2,
         quad,
         {1, 1, 1, 1},
         {0.25, 0.25, 0.25, 0.25}},
        {"quadrilateral 3x3",
         MshElemType::QUAD,
         false,
         3,
         quad,
         {1, 1, 1, 1},
         {0.25, 0.25, 0.25, 0.25}},
        {"quadrilateral 8",
         MshElemType::QUAD,
         true,
         3,
         quad8,
         std::vector<double>(8, 1.0),
         {-1.0 / 12, -1.0 / 12, -1.0 / 12, -1.0 / 12, third, third, third, third}},
    };
    for (const Case& c : cases)
    {
        OwnedElement face(c.type, c.xyz, c.quadratic, true);
        const double measure = face.element.ComputeMeasure();
        CElement fem(32, c.quadratic ? 2 : 1);
        fem.SetGaussPointsPerDirection(c.points_per_direction);
        fem.LoadElementGeometry(face.element, true);
        // FaceIntegration overwrites its argument with the result, so it works on a copy of the
        // constant case data.
        std::vector<double> v = c.values;
        fem.FaceIntegration(v.data());
        for (std::size_t j = 0; j < v.size(); ++j)
            ExpectClose(v[j], c.expected[j] * measure, c.name + " node " + std::to_string(j));
    }
}

TEST(ElementValues, FaceIntegrationOfOtherTypesContributesNothing)
{
    OwnedElement tet(MshElemType::TET, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    CElement fem(32);
    fem.LoadElementGeometry(tet.element, true);
    double v[4] = {1, 1, 1, 1};
    testing::internal::CaptureStderr();
    fem.FaceIntegration(v);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CElement::FaceIntegration element type not handled\n");
    // The input ones have become zeros, so an unhandled type does not leave raw node values behind
    // to be taken for integrals.
    for (double x : v) EXPECT_EQ(x, 0.0);
}

TEST(ElementValues, MatrixStoreKinds)
{
    // A quadratic triangle: n = 3 corners, r = 6 nodes times 2.
    OwnedElement tri(MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Only the three corner nodes were passed to the constructor. The flag set afterwards makes
    // the displacement blocks count six nodes, 6 * 2 = 12 rows, while the mass and Laplace
    // matrices keep size 3.
    tri.element.quadratic = true;
    using Math_Group::Matrix;
    struct Row
    {
        int kind;
        bool mass, laplace, advection, stiffness, pressure, strain;
        int rhs;
    };
    // The right-hand side length follows the unknowns: 3 for the corner values, 12 for the
    // displacements, and 12 + 3 = 15 for kind 4, which holds both.
    const Row rows[] = {
        {0, true, true, false, false, false, false, 3},
        {1, true, true, false, false, false, true, 3},
        {2, false, false, false, true, false, false, 12},
        {3, false, false, false, true, true, false, 12},
        {4, true, true, false, true, true, true, 15},
        {5, true, true, true, false, false, false, 3},
    };
    auto check = [](const Matrix* m, bool present, int rows, int cols, const std::string& what)
    {
        // ASSERT_EQ leaves only this lambda, not the test. It stops a missing matrix from being
        // dereferenced below, and the next line handles one that is rightly absent.
        ASSERT_EQ(m != nullptr, present) << what;
        if (!m) return;
        EXPECT_EQ(m->Rows(), rows) << what;
        EXPECT_EQ(m->Cols(), cols) << what;
        for (int k = 0; k < m->Size(); ++k) EXPECT_EQ(m->Data()[k], 0.0) << what;
    };
    for (const Row& row : rows)
    {
        ElementMatrixStore store;
        store.Allocate(tri.element, row.kind);
        const std::string what = "kind " + std::to_string(row.kind);
        check(store.mass.get(), row.mass, 3, 3, what + " mass");
        // The guard is needed because a failed check above does not end the test, and the pointer
        // may then be null. A symmetric 3 by 3 matrix stores 3 * 4 / 2 = 6 entries.
        if (store.mass)
        {
            EXPECT_EQ(store.mass->Size(), 6);  // packed triangle
        }
        check(store.laplace.get(), row.laplace, 3, 3, what + " laplace");
        check(store.advection.get(), row.advection, 3, 3, what + " advection");
        // Storage and content have no flags of their own in the table: they are expected exactly
        // when advection is, which is for kind 5 only.
        check(store.storage.get(), row.advection, 3, 3, what + " storage");
        check(store.content.get(), row.advection, 3, 3, what + " content");
        check(store.stiffness.get(), row.stiffness, 12, 12, what + " stiffness");
        check(store.pressure_coupling.get(), row.pressure, 12, 3, what + " pressure coupling");
        check(store.strain_coupling.get(), row.strain, 3, 12, what + " strain coupling");
        check(store.rhs.get(), true, row.rhs, 1, what + " rhs");
        EXPECT_EQ(store.mass_kept, nullptr);

        store.Release();
        EXPECT_EQ(store.rhs, nullptr);
        EXPECT_EQ(store.mass, nullptr);
        EXPECT_EQ(store.stiffness, nullptr);
    }

    // A new kind replaces the matrices of the old one; an unknown kind
    // changes nothing.
    ElementMatrixStore store;
    store.Allocate(tri.element, 0);
    store.Allocate(tri.element, 2);
    EXPECT_EQ(store.mass, nullptr);
    ASSERT_NE(store.stiffness, nullptr);
    // The stiffness matrix from kind 2 must survive this call, so an unknown kind may not release
    // the old matrices first.
    store.Allocate(tri.element, 6);
    EXPECT_NE(store.stiffness, nullptr);
}
}  // namespace
