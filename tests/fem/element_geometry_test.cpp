// The element object's geometry: integration factors against exact lengths,
// areas, volumes and centroids; global derivatives against linear and
// quadratic fields; the coordinates of lower-dimensional and axis-aligned
// elements; the Gauss rule of each type; and the fatal geometry errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "element_test_support.h"
#include "fem/element.h"
#include "fem/gauss_quadrature.h"
#include "processes/process.h"
#include "test_support.h"

namespace
{
using namespace element_test;
using FiniteElement::CElement;

const MshElemType kAllTypes[] = {MshElemType::LINE, MshElemType::QUAD, MshElemType::HEX,
                                 MshElemType::TRI,  MshElemType::TET,  MshElemType::PRIS,
                                 MshElemType::PYRA};

// Relative agreement; the rules' literals carry 13 to 15 digits.
void ExpectClose(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::fmax(1.0, std::fabs(expected))) << what;
}

int DimensionOf(MshElemType type)
{
    return ElementTypeTable(type)->dimension;
}

// An affine map of full rank in the element's own dimension (the unused
// directions left as they are), orientation-reversing when flip is set.
Mat3 ElementMap(int dimension, bool flip)
{
    Mat3 A;
    if (dimension == 1)
        A = {{{1.7, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    else if (dimension == 2)
        A = {{{1.3, 0.4, 0}, {-0.5, 0.9, 0}, {0, 0, 1}}};
    else
        A = Multiply(Rotation({1, 2, 3}, 0.7), {{{1.2, 0.3, 0.1}, {0, 0.8, -0.2}, {0.1, 0, 1.5}}});
    if (flip)
        for (int i = 0; i < 3; ++i) A[i][0] = -A[i][0];
    return A;
}

int CodeFor(int dimension)
{
    return dimension == 1 ? 10 : (dimension == 2 ? 21 : 32);
}

// Sums of the Gauss factors and of the factors times the point's coordinates.
struct Integrals
{
    double measure = 0.0;
    Vec3 moment{};
};

Integrals Integrate(CElement& fem, int order)
{
    Integrals sums;
    for (int g = 0; g < fem.gauss_point_count; ++g)
    {
        const double w = fem.GetGaussData(g);
        fem.EvaluateShapeFunctions(order);
        double x, y, z;
        fem.GaussPointRealCoordinates(x, y, z);
        sums.measure += w;
        sums.moment[0] += w * x;
        sums.moment[1] += w * y;
        sums.moment[2] += w * z;
    }
    return sums;
}

// The derivative along mesh axis j of the field interpolated from the node
// values, at the current point.
double FieldDerivative(const CElement& fem, const std::vector<double>& values, int j)
{
    const double* dN =
        fem.interpolation_order == 2 ? fem.grad_quadratic.data() : fem.grad_linear.data();
    double sum = 0.0;
    for (int i = 0; i < fem.node_count; ++i) sum += dN[j * fem.node_count + i] * values[i];
    return sum;
}

TEST(ElementGeometry, GaussFactorsGiveMeasureAndCentroidOfAffineElements)
{
    for (MshElemType type : kAllTypes)
        for (int order : {1, 2})
            for (bool flip : {false, true})
            {
                const int dim = DimensionOf(type);
                const Mat3 A = ElementMap(dim, flip);
                const Vec3 b = {0.3, -1.1, 2.0};
                auto e = AffineElement(type, A, b, order == 2);
                CElement fem(CodeFor(dim), order);
                fem.LoadElementGeometry(e->element);
                const Integrals sums = Integrate(fem, order);

                const std::string what = MshElemTypeName(type) + " order " + std::to_string(order) +
                                         (flip ? " flipped" : "");
                const double volume = ReferenceMeasure(type) * std::fabs(Determinant(A));
                ExpectClose(sums.measure, volume, what + " measure");
                const Vec3 centroid = Apply(A, b, ReferenceCentroid(type));
                for (int k = 0; k < dim; ++k)
                    ExpectClose(sums.moment[k] / sums.measure, centroid[k],
                                what + " centroid " + std::to_string(k));
            }
}

TEST(ElementGeometry, DistortedQuadrilateralAndHexahedronIntegrateExactly)
{
    // A convex quadrilateral, counter-clockwise; its area and centroid by the
    // polygon formulas.
    const std::vector<Vec3> quad = {{2.0, 1.5, 0}, {0.2, 1.0, 0}, {0.0, 0.0, 0}, {1.6, 0.1, 0}};
    double area = 0.0, cx = 0.0, cy = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        const Vec3& p = quad[i];
        const Vec3& q = quad[(i + 1) % 4];
        const double cross = p[0] * q[1] - q[0] * p[1];
        area += 0.5 * cross;
        cx += (p[0] + q[0]) * cross;
        cy += (p[1] + q[1]) * cross;
    }
    cx /= 6.0 * area;
    cy /= 6.0 * area;

    // A frustum of a square pyramid: base side 2 at z = 0, top side 1 at
    // z = 1; V = (4 + 1 + 2) / 3, centroid height 11/28. Turned in space.
    const Mat3 R = Rotation({0.3, -1, 0.5}, 1.1);
    const Vec3 shift = {4, 5, 6};
    std::vector<Vec3> frustum;
    for (const Vec3& u : ReferenceNodes(MshElemType::HEX))
    {
        if (frustum.size() == 8) break;
        const double half = u[2] > 0 ? 0.5 : 1.0;
        frustum.push_back(Apply(R, shift, {u[0] * half, u[1] * half, u[2] > 0 ? 1.0 : 0.0}));
    }
    const Vec3 frustum_centroid = Apply(R, shift, {0, 0, 11.0 / 28.0});

    for (int n : {2, 3, 4})
    {
        OwnedElement q(MshElemType::QUAD, quad);
        CElement plane(21);
        plane.SetGaussPointsPerDirection(n);
        plane.LoadElementGeometry(q.element);
        Integrals s = Integrate(plane, 1);
        ExpectClose(s.measure, area, "quadrilateral area");
        ExpectClose(s.moment[0] / s.measure, cx, "quadrilateral centroid x");
        ExpectClose(s.moment[1] / s.measure, cy, "quadrilateral centroid y");

        OwnedElement h(MshElemType::HEX, frustum);
        CElement space(32);
        space.SetGaussPointsPerDirection(n);
        space.LoadElementGeometry(h.element);
        s = Integrate(space, 1);
        ExpectClose(s.measure, 7.0 / 3.0, "frustum volume");
        for (int k = 0; k < 3; ++k)
            ExpectClose(s.moment[k] / s.measure, frustum_centroid[k], "frustum centroid");
    }
}

TEST(ElementGeometry, GlobalDerivativesReproduceLinearAndQuadraticFields)
{
    const Vec3 g = {0.7, -1.3, 2.1};
    // f = x^2 - y z + 3 x z, grad f = (2x + 3z, -z, 3x - y)
    auto f2 = [](const Vec3& x) { return x[0] * x[0] - x[1] * x[2] + 3 * x[0] * x[2]; };
    auto grad2 = [](const Vec3& x) -> Vec3 {
        return {2 * x[0] + 3 * x[2], -x[2], 3 * x[0] - x[1]};
    };
    for (MshElemType type : kAllTypes)
        for (int order : {1, 2})
            for (bool flip : {false, true})
            {
                const int dim = DimensionOf(type);
                const Mat3 A = ElementMap(dim, flip);
                auto e = AffineElement(type, A, {0.5, 0.25, -1}, order == 2);
                CElement fem(CodeFor(dim), order);
                fem.LoadElementGeometry(e->element);
                std::vector<double> linear, quadratic;
                for (const auto& node : e->nodes)
                {
                    const Vec3 x = {node->x, node->y, node->z};
                    linear.push_back(Dot(g, x));
                    quadratic.push_back(f2(x));
                }
                // The quadratic families that hold every quadratic polynomial.
                const bool complete = order == 2 && type != MshElemType::PYRA;
                const std::string what = MshElemTypeName(type) + " order " + std::to_string(order);
                for (int p = 0; p < fem.gauss_point_count; ++p)
                {
                    fem.GetGaussData(p);
                    fem.EvaluateShapeGradients(order);
                    fem.EvaluateShapeFunctions(order);
                    Vec3 x{};
                    fem.GaussPointRealCoordinates(x[0], x[1], x[2]);
                    // f restricted to the element's axes: the other coordinates
                    // are constant there.
                    for (int j = 0; j < dim; ++j)
                    {
                        ExpectClose(FieldDerivative(fem, linear, j), g[j], what + " linear");
                        if (complete)
                            ExpectClose(FieldDerivative(fem, quadratic, j), grad2(x)[j],
                                        what + " quadratic");
                    }
                }
            }
}

// A line, a triangle and a quadrilateral lying in space work in their own
// axes: length or area, the height moment and the derivatives (the tangential
// part of a linear field's gradient) come out in the mesh axes.
TEST(ElementGeometry, LowerDimensionalElementsInSpace)
{
    const Mat3 R = Rotation({1, -2, 0.5}, 0.9);
    const Vec3 b = {1, 2, 3};
    const Vec3 g = {0.4, 1.5, -0.8};
    struct Case
    {
        MshElemType type;
        std::vector<Vec3> local;  // coordinates in the element's plane (z = 0)
        double measure;
        Vec3 centroid;
    };
    const std::vector<Case> cases = {
        {MshElemType::LINE, {{0, 0, 0}, {2.5, 0, 0}}, 2.5, {1.25, 0, 0}},
        {MshElemType::TRI, {{0, 0, 0}, {3, 0, 0}, {1, 2, 0}}, 3.0, {4.0 / 3.0, 2.0 / 3.0, 0}},
        {MshElemType::QUAD, {{2, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}}, 2.0, {1, 0.5, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<Vec3> xyz;
        for (const Vec3& u : c.local) xyz.push_back(Apply(R, b, u));
        OwnedElement e(c.type, xyz);
        CElement fem(32);
        fem.LoadElementGeometry(e.element);
        const std::string what = MshElemTypeName(c.type);

        // The element's normal, and its tangent for the line.
        const Vec3 normal = {R[0][2], R[1][2], R[2][2]};
        const Vec3 tangent = {R[0][0], R[1][0], R[2][0]};
        Vec3 expected_gradient{};
        for (int j = 0; j < 3; ++j)
            expected_gradient[j] = c.type == MshElemType::LINE ? Dot(g, tangent) * tangent[j]
                                                               : g[j] - Dot(g, normal) * normal[j];
        std::vector<double> values;
        for (const Vec3& x : xyz) values.push_back(Dot(g, x));

        double measure = 0.0, height = 0.0;
        for (int p = 0; p < fem.gauss_point_count; ++p)
        {
            const double w = fem.GetGaussData(p);
            fem.EvaluateShapeFunctions(1);
            double x, y, z;
            fem.GaussPointRealCoordinates(x, y, z);
            measure += w;
            height += w * z;  // the third coordinate stays the global z
            fem.EvaluateShapeGradients(1);
            for (int j = 0; j < 3; ++j)
                ExpectClose(FieldDerivative(fem, values, j), expected_gradient[j],
                            what + " gradient " + std::to_string(j));
        }
        ExpectClose(measure, c.measure, what + " measure");
        ExpectClose(height / measure, Apply(R, b, c.centroid)[2], what + " centroid z");
    }
}

// Lines in a plane take the plane's axes: in an x-z plane the second axis of
// the derivatives is z.
TEST(ElementGeometry, LinesInPlanesUseThePlaneAxes)
{
    struct Case
    {
        int code;
        Vec3 end;
        int axes[2];
    };
    const Case cases[] = {{21, {1.2, -0.9, 0}, {0, 1}}, {22, {1.2, 0, -0.9}, {0, 2}}};
    const Vec3 g = {0.5, 2.0, -3.0};
    for (const Case& c : cases)
    {
        OwnedElement e(MshElemType::LINE, {{0.4, 0, 0}, {0.4 + c.end[0], c.end[1], c.end[2]}});
        CElement fem(c.code);
        fem.LoadElementGeometry(e.element);
        const double length = std::sqrt(Dot(c.end, c.end));
        const Vec3 t = {c.end[0] / length, c.end[1] / length, c.end[2] / length};
        const std::vector<double> values = {Dot(g, {0.4, 0, 0}),
                                            Dot(g, {0.4 + c.end[0], c.end[1], c.end[2]})};
        double sum = 0.0;
        for (int p = 0; p < fem.gauss_point_count; ++p)
        {
            sum += fem.GetGaussData(p);
            fem.EvaluateShapeGradients(1);
            for (int j = 0; j < 2; ++j)
                ExpectClose(FieldDerivative(fem, values, j), Dot(g, t) * t[c.axes[j]],
                            "code " + std::to_string(c.code));
        }
        ExpectClose(sum, length, "length");
    }
}

// Elements along one axis or in the x-z plane work in those axes.
TEST(ElementGeometry, AxisCodesRenameTheCoordinates)
{
    {
        OwnedElement line(MshElemType::LINE, {{0, 1, 0}, {0, 4, 0}});
        CElement fem(11);
        fem.LoadElementGeometry(line.element);
        EXPECT_EQ(fem.X[1], 4.0);
        EXPECT_EQ(fem.Y[1], 0.0);
        ExpectClose(fem.GetGaussData(0) + fem.GetGaussData(1), 3.0, "line along y");
        fem.EvaluateShapeGradients(1);
        ExpectClose(fem.grad_linear[0], -1.0 / 3.0, "d/dy");
    }
    {
        OwnedElement line(MshElemType::LINE, {{5, 0, 2}, {5, 0, -2}});
        CElement fem(12);
        fem.LoadElementGeometry(line.element);
        EXPECT_EQ(fem.X[1], -2.0);
        EXPECT_EQ(fem.Z[1], 5.0);
        ExpectClose(fem.GetGaussData(0) + fem.GetGaussData(1), 4.0, "line along z");
        fem.EvaluateShapeGradients(1);
        ExpectClose(fem.grad_linear[1], -0.25, "d/dz");
    }
    {
        // f = 2x + 5z on a triangle in the x-z plane
        OwnedElement tri(MshElemType::TRI, {{0, 7, 0}, {2, 7, 0}, {0, 7, 1}});
        CElement fem(22);
        fem.LoadElementGeometry(tri.element);
        EXPECT_EQ(fem.Y[2], 1.0);
        EXPECT_EQ(fem.Z[2], 7.0);
        double area = 0.0;
        const std::vector<double> values = {0.0, 4.0, 5.0};
        for (int p = 0; p < fem.gauss_point_count; ++p)
        {
            area += fem.GetGaussData(p);
            fem.EvaluateShapeGradients(1);
            ExpectClose(FieldDerivative(fem, values, 0), 2.0, "d/dx");
            ExpectClose(FieldDerivative(fem, values, 1), 5.0, "d/dz");
        }
        ExpectClose(area, 1.0, "x-z triangle area");
    }
}

// With the keep-global flag a surface element in space works in x and y as
// they are: the factors sum to the area projected onto the x-y plane and the
// derivatives are those along x and y, not turned by the element's axes.
TEST(ElementGeometry, KeepGlobalFlagUsesTheMeshAxes)
{
    // A tilted triangle whose first edge runs diagonally in x-y.
    OwnedElement tri(MshElemType::TRI, {{0, 0, 0}, {2, 2, 1}, {-1, 1, 3}});
    CElement fem(32);
    fem.LoadElementGeometry(tri.element, true);
    EXPECT_EQ(fem.X[1], 2.0);
    EXPECT_EQ(fem.Y[2], 1.0);
    EXPECT_EQ(fem.Z[2], 3.0);
    // f = 3x - y at the nodes
    const std::vector<double> values = {0.0, 4.0, -4.0};
    double projected = 0.0;
    for (int p = 0; p < fem.gauss_point_count; ++p)
    {
        projected += fem.GetGaussData(p);
        fem.EvaluateShapeGradients(1);
        ExpectClose(FieldDerivative(fem, values, 0), 3.0, "d/dx");
        ExpectClose(FieldDerivative(fem, values, 1), -1.0, "d/dy");
        EXPECT_EQ(FieldDerivative(fem, values, 2), 0.0);
    }
    ExpectClose(projected, 2.0, "projected area");  // |2 * 1 - 2 * (-1)| / 2
}

TEST(ElementGeometry, AxisymmetricFactorsCarryTheRadius)
{
    struct Case
    {
        int code;
        MshElemType type;
        std::vector<Vec3> xyz;
        double expected;
    };
    const std::vector<Case> cases = {
        // integral of x over [1, 3] x [0, 1] in the x-y and in the x-z plane
        {-21, MshElemType::QUAD, {{3, 1, 0}, {1, 1, 0}, {1, 0, 0}, {3, 0, 0}}, 4.0},
        {-22, MshElemType::QUAD, {{3, 0, 1}, {1, 0, 1}, {1, 0, 0}, {3, 0, 0}}, 4.0},
        // integral of x over the line from 1 to 3
        {-10, MshElemType::LINE, {{1, 0, 0}, {3, 0, 0}}, 4.0},
        // integral of x over the triangle (1,0), (3,0), (1,2): area 2, centroid x 5/3
        {-21, MshElemType::TRI, {{1, 0, 0}, {3, 0, 0}, {1, 2, 0}}, 10.0 / 3.0},
        // three-dimensional elements take no radius: the volume
        {-32,
         MshElemType::HEX,
         {{3, 1, 1}, {1, 1, 1}, {1, 0, 1}, {3, 0, 1}, {3, 1, 0}, {1, 1, 0}, {1, 0, 0}, {3, 0, 0}},
         2.0},
    };
    for (const Case& c : cases)
    {
        OwnedElement e(c.type, c.xyz);
        CElement fem(c.code);
        EXPECT_TRUE(fem.axisymmetric);
        EXPECT_EQ(fem.coordinate_dimension, std::abs(c.code) / 10);
        fem.LoadElementGeometry(e.element);
        double sum = 0.0;
        for (int p = 0; p < fem.gauss_point_count; ++p) sum += fem.GetGaussData(p);
        ExpectClose(sum, c.expected, "code " + std::to_string(c.code));
    }
}

TEST(ElementGeometry, LineJacobianComesFromTheEndNodes)
{
    for (bool quadratic : {false, true})
    {
        OwnedElement line(MshElemType::LINE, {{1, 0, 0}, {3, 0, 0}, {2, 0, 0}}, quadratic);
        CElement fem(10, quadratic ? 2 : 1);
        fem.LoadElementGeometry(line.element);
        EXPECT_EQ(fem.EvaluateJacobian(quadratic ? 2 : 1), 1.0);
        EXPECT_EQ(fem.jacobian[0], 1.0);
        EXPECT_EQ(fem.inverse_jacobian[0], 1.0);
        EXPECT_EQ(fem.GetGaussData(0), 1.0);
    }
    // The area factor multiplies the factor of a line.
    OwnedElement line(MshElemType::LINE, {{1, 0, 0}, {3, 0, 0}});
    line.element.area = 0.25;
    CElement fem(10);
    fem.LoadElementGeometry(line.element);
    EXPECT_EQ(fem.EvaluateJacobian(1), 0.25);
}

// A quadratic element serves linear interpolation too (its corner nodes), and
// the order can change while it is current.
TEST(ElementGeometry, QuadraticElementsServeBothOrders)
{
    const Mat3 A = ElementMap(2, false);
    auto quad = AffineElement(MshElemType::QUAD, A, {1, 1, 0}, true);
    CElement fem(21, 1);
    fem.LoadElementGeometry(quad->element);
    EXPECT_EQ(fem.node_count, 9);
    const Vec3 centroid = Apply(A, {1, 1, 0}, {0, 0, 0});
    for (int order : {1, 2, 1})
    {
        fem.SetInterpolationOrder(order);
        EXPECT_EQ(fem.node_count, order == 2 ? 9 : 4);
        const Integrals sums = Integrate(fem, order);
        ExpectClose(sums.measure, 4.0 * std::fabs(Determinant(A)), "area");
        ExpectClose(sums.moment[0] / sums.measure, centroid[0], "centroid x");
        fem.EvaluateShapeGradients(order);
        EXPECT_EQ(fem.interpolation_order, order);
    }
}

TEST(ElementGeometry, ElementTypesSetTheirRules)
{
    struct Row
    {
        MshElemType type;
        int order;
        int dimension, points, per_direction, extrapolation;
    };
    const Row rows[] = {
        {MshElemType::LINE, 1, 1, 2, 2, 0}, {MshElemType::QUAD, 1, 2, 9, 3, 0},
        {MshElemType::HEX, 1, 3, 27, 3, 0}, {MshElemType::TRI, 1, 2, 3, 3, 0},
        {MshElemType::TET, 1, 3, 5, 5, 0},  {MshElemType::PRIS, 1, 3, 6, 3, 2},
        {MshElemType::PYRA, 1, 3, 5, 5, 2}, {MshElemType::PYRA, 2, 3, 8, 8, 2},
    };
    for (const Row& row : rows)
    {
        CElement fem(32, row.order);
        fem.SetupElementType(row.type);
        const std::string what = MshElemTypeName(row.type);
        EXPECT_EQ(fem.element_dimension, row.dimension) << what;
        EXPECT_EQ(fem.gauss_point_count, row.points) << what;
        EXPECT_EQ(fem.gauss_points_per_direction, row.per_direction) << what;
        EXPECT_EQ(fem.extrapolation_method, row.extrapolation) << what;
    }

    // An invalid type changes nothing.
    CElement fem(32);
    fem.SetupElementType(MshElemType::TET);
    fem.SetupElementType(static_cast<MshElemType>(9));
    EXPECT_EQ(fem.gauss_point_count, 5);
    EXPECT_EQ(fem.element_dimension, 3);
}

// Each quadrilateral and hexahedron takes the numerics' points per direction,
// whatever element came before it.
TEST(ElementGeometry, NoTypeLeaksItsRuleIntoTheNext)
{
    const MshElemType before[] = {MshElemType::LINE, MshElemType::TRI, MshElemType::TET,
                                  MshElemType::PRIS, MshElemType::PYRA};
    for (int n : {2, 3})
        for (MshElemType type : before)
        {
            CElement fem(32, 2);
            if (n != 3) fem.SetGaussPointsPerDirection(n);
            fem.SetupElementType(type);
            fem.SetupElementType(MshElemType::QUAD);
            EXPECT_EQ(fem.gauss_points_per_direction, n);
            EXPECT_EQ(fem.gauss_point_count, n * n) << MshElemTypeName(type);
            fem.SetupElementType(type);
            fem.SetupElementType(MshElemType::HEX);
            EXPECT_EQ(fem.gauss_point_count, n * n * n) << MshElemTypeName(type);
        }

    // A quadrilateral loaded after a line.
    OwnedElement line(MshElemType::LINE, {{0, 0, 0}, {1, 0, 0}});
    OwnedElement quad(MshElemType::QUAD, {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    CElement fem(21);
    fem.SetGaussPointsPerDirection(2);
    fem.LoadElementGeometry(line.element);
    fem.LoadElementGeometry(quad.element);
    EXPECT_EQ(fem.gauss_point_count, 4);
    EXPECT_EQ(fem.GaussPointsPerDirectionSetting(), 2);
    // A setting given while a quadrilateral is current applies at once.
    fem.SetGaussPointsPerDirection(4);
    EXPECT_EQ(fem.gauss_point_count, 16);
}

TEST(ElementGeometry, GaussPointNumbersPerDirection)
{
    CElement fem(32);
    fem.SetupElementType(MshElemType::HEX);
    for (int i = 0; i < fem.gauss_point_count; ++i)
    {
        int r, s, t;
        const double w = fem.SetGaussPoint(i, r, s, t);
        EXPECT_EQ(fem.local_point[0], GaussLegendrePoint(3, r));
        EXPECT_EQ(fem.local_point[1], GaussLegendrePoint(3, s));
        EXPECT_EQ(fem.local_point[2], GaussLegendrePoint(3, t));
        EXPECT_EQ(
            w, GaussLegendreWeight(3, r) * GaussLegendreWeight(3, s) * GaussLegendreWeight(3, t));
        EXPECT_EQ(9 * r + 3 * s + t, i);
    }
    fem.SetupElementType(MshElemType::PRIS);
    int r, s, t;
    fem.SetGaussPoint(4, r, s, t);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(fem.local_point[2], -0.577350269189626);
}

TEST(ElementGeometry, CentrePoints)
{
    struct Row
    {
        MshElemType type;
        Vec3 centre;
    };
    const Row rows[] = {
        {MshElemType::LINE, {0, 0, 0}},         {MshElemType::QUAD, {0, 0, 0}},
        {MshElemType::HEX, {0, 0, 0}},          {MshElemType::TRI, {1.0 / 3.0, 1.0 / 3.0, 0}},
        {MshElemType::TET, {0.25, 0.25, 0.25}}, {MshElemType::PRIS, {1.0 / 3.0, 1.0 / 3.0, 0}},
        {MshElemType::PYRA, {0, 0, 0}}};
    for (const Row& row : rows)
    {
        CElement fem(32);
        fem.SetupElementType(row.type);
        fem.local_point = {9, 9, 9, 9};
        fem.SetCenterPoint();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(fem.local_point[k], row.centre[k]);
    }

    // The centre of a prism is its centroid.
    const Mat3 A = ElementMap(3, false);
    const Vec3 b = {1, 2, 3};
    auto prism = AffineElement(MshElemType::PRIS, A, b);
    CElement fem(32);
    fem.LoadElementGeometry(prism->element);
    fem.SetCenterPoint();
    fem.EvaluateShapeFunctions(1);
    Vec3 x{};
    fem.GaussPointRealCoordinates(x[0], x[1], x[2]);
    const Vec3 centroid = Apply(A, b, ReferenceCentroid(MshElemType::PRIS));
    for (int k = 0; k < 3; ++k) ExpectClose(x[k], centroid[k], "prism centre");
}

TEST(ElementGeometry, ConstructionCopiesTheProcessFlags)
{
    struct Row
    {
        bool deformation, dynamic;
        int code;
    };
    for (const Row& row :
         {Row{false, false, 0}, Row{true, false, 4}, Row{true, true, 41}, Row{false, true, 41}})
    {
        ::deformation_present = row.deformation;
        ::dynamic_deformation_present = row.dynamic;
        ::heat_transport_present = ::richards_two_continua = true;
        CElement fem(-21);
        EXPECT_EQ(fem.deformation_code, row.code);
        EXPECT_TRUE(fem.heat_transport_present);
        EXPECT_TRUE(fem.two_continua);
        EXPECT_FALSE(fem.mass_transport_present);
        EXPECT_EQ(fem.coordinate_code, 21);
        EXPECT_EQ(fem.time_unit_factor, 1.0);
        EXPECT_EQ(fem.gauss_points_per_direction, 3);
    }
    ::deformation_present = ::dynamic_deformation_present = false;
    ::heat_transport_present = ::richards_two_continua = false;
}

// The points of SolidLinearPoints against the point-by-point path, bit for
// bit, for the points from first rounded down to a multiple of lanes.
void ExpectPointByPointResults(CElement& element, int first, int lanes, const double* J,
                               const double* inv, const double* dN, const double* local,
                               const double* shape, const double* weight, const bool* written)
{
    for (int g = first - first % lanes; g < element.gauss_point_count; ++g)
    {
        SCOPED_TRACE(g);
        if (!written[g]) continue;
        const double w = element.GetGaussData(g);
        element.EvaluateShapeGradients(1);
        element.GaussPointShapeFunctions(g);
        EXPECT_EQ(weight[g], w);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(J[9 * g + k], element.jacobian[k]);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(inv[9 * g + k], element.inverse_jacobian[k]);
        for (int k = 0; k < 24; ++k) EXPECT_EQ(dN[24 * g + k], element.grad_linear[k]);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(local[4 * g + k], element.local_point[k]);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(shape[8 * g + k], element.shape_linear[k]);
    }
}

// The Gauss points of a solid element computed two at a time side by side
// are those of the point-by-point path bit for bit (Jacobian, inverse,
// global derivatives, local point, shape functions, weight), from the first
// point or from an odd one, for every solid type and the rules of the
// hexahedron; the element is distorted so that no two points share a
// Jacobian.
TEST(ElementGeometry, SolidPointsTwoAtATimeEqualThePointByPointPath)
{
    const Mat3 A = Multiply(Rotation({0.3, -1, 0.5}, 0.7), Mat3{{{1.3, 0.2, 0.1}, {0, 0.8, 0.3}, {0.1, 0, 1.1}}});
    for (MshElemType type : {MshElemType::HEX, MshElemType::TET, MshElemType::PRIS, MshElemType::PYRA})
        for (int rule : {1, 2, 3, 4})
            for (int first : {0, 3})
            {
                SCOPED_TRACE(std::to_string(static_cast<int>(type)) + " rule " + std::to_string(rule) +
                             " from " + std::to_string(first));
                std::unique_ptr<OwnedElement> e = AffineElement(type, A, {1, 2, 3});
                for (std::size_t i = 0; i < e->nodes.size(); ++i)
                {
                    // Node i moved by a few percent.
                    e->nodes[i]->x += 0.03 * std::sin(1.0 + 2.3 * i);
                    e->nodes[i]->y += 0.02 * std::cos(0.5 + 1.7 * i);
                    e->nodes[i]->z -= 0.025 * std::sin(0.2 + 3.1 * i);
                }
                CElement element(32);
                element.SetGaussPointsPerDirection(rule);
                element.LoadElementGeometry(e->element);
                ASSERT_TRUE(element.HasSolidLinearPoints());
                const int count = element.gauss_point_count;
                if (first >= count) continue;
                std::vector<double> J(9 * count), inv(9 * count), dN(24 * count), local(4 * count),
                    shape(8 * count), weight(count);
                bool flags[64] = {};
                element.SolidLinearPoints(first, {J.data(), inv.data(), dN.data(), local.data(),
                                                  shape.data(), weight.data(), flags});
                for (int g = first - first % 2; g < count; ++g) ASSERT_TRUE(flags[g]) << g;
                ExpectPointByPointResults(element, first, 2, J.data(), inv.data(), dN.data(),
                                          local.data(), shape.data(), weight.data(), flags);
            }
}

// The widths the processor can run: two lanes (SSE2) always, four with AVX.
std::vector<int> SolidPointWidths()
{
    if (CElement::WidestSolidPointLanes() == 4) return {2, 4};
    return {2};
}

// Two and four points side by side give the point-by-point results bit for
// bit, for every solid type, the rules of the hexahedron (8 and 64 points
// fill whole groups of four, 1 and 27 do not) and a first point inside a
// group; every point from the group of first on is written.
TEST(ElementGeometry, SolidPointsTwoAndFourAtATimeEqualThePointByPointPath)
{
    const Mat3 A = Multiply(Rotation({-0.4, 1, 0.2}, 1.1), Mat3{{{0.9, 0.1, 0.2}, {0.1, 1.2, 0}, {0.3, 0.1, 1.4}}});
    for (int lanes : SolidPointWidths())
        for (MshElemType type : {MshElemType::HEX, MshElemType::TET, MshElemType::PRIS, MshElemType::PYRA})
            for (int rule : {1, 2, 3, 4})
                for (int first : {0, 5})
                {
                    SCOPED_TRACE(std::to_string(lanes) + " lanes, type " +
                                 std::to_string(static_cast<int>(type)) + " rule " +
                                 std::to_string(rule) + " from " + std::to_string(first));
                    std::unique_ptr<OwnedElement> e = AffineElement(type, A, {-1, 0.5, 2});
                    for (std::size_t i = 0; i < e->nodes.size(); ++i)
                    {
                        e->nodes[i]->x -= 0.02 * std::cos(0.3 + 1.9 * i);
                        e->nodes[i]->y += 0.03 * std::sin(0.7 + 2.9 * i);
                        e->nodes[i]->z += 0.015 * std::cos(1.3 + 0.7 * i);
                    }
                    CElement element(32);
                    element.solid_point_lanes = lanes;
                    element.SetGaussPointsPerDirection(rule);
                    element.LoadElementGeometry(e->element);
                    const int count = element.gauss_point_count;
                    if (first >= count) continue;
                    std::vector<double> J(9 * count), inv(9 * count), dN(24 * count),
                        local(4 * count), shape(8 * count), weight(count);
                    bool written[64] = {};
                    element.SolidLinearPoints(first, {J.data(), inv.data(), dN.data(), local.data(),
                                                      shape.data(), weight.data(), written});
                    for (int g = 0; g < count; ++g) EXPECT_EQ(written[g], g >= first - first % lanes) << g;
                    ExpectPointByPointResults(element, first, lanes, J.data(), inv.data(), dN.data(),
                                              local.data(), shape.data(), weight.data(), written);
                }
}


using ElementGeometryDeathTest = ::testing::Test;

// A hexahedron whose Jacobian is singular at two of its eight points (the
// two that share the s and t of point 7): x = 1e-3 xi ((eta - s7) + (zeta -
// t7)), y = eta, z = zeta, so det J = 1e-3 ((eta - s7) + (zeta - t7)). Asked
// from point 0, the regular points are written and the singular ones left
// for the point-by-point path to report; asked from a singular point, the
// run ends.
TEST_F(ElementGeometryDeathTest, SolidPointsLeaveSingularPointsUnwrittenUnlessAskedFor)
{
    CElement probe(32);
    probe.SetGaussPointsPerDirection(2);
    probe.SetupElementType(MshElemType::HEX);
    int r, s, t;
    probe.SetGaussPoint(7, r, s, t);
    const double s7 = probe.local_point[1], t7 = probe.local_point[2];
    std::vector<Vec3> xyz;
    const std::vector<Vec3> reference = ReferenceNodes(MshElemType::HEX);
    for (int i = 0; i < 8; ++i)
    {
        const Vec3& n = reference[i];
        xyz.push_back({1e-3 * n[0] * ((n[1] - s7) + (n[2] - t7)), n[1], n[2]});
    }
    OwnedElement hex(MshElemType::HEX, xyz);
    hex.element.index = 7;
    for (int lanes : SolidPointWidths())
    {
        SCOPED_TRACE(std::to_string(lanes) + " lanes");
        CElement element(32);
        element.solid_point_lanes = lanes;
        element.SetGaussPointsPerDirection(2);
        element.LoadElementGeometry(hex.element);
        double J[9 * 8], inv[9 * 8], dN[24 * 8], local[4 * 8], shape[8 * 8], weight[8];
        bool written[8] = {};
        element.SolidLinearPoints(0, {J, inv, dN, local, shape, weight, written});
        std::vector<int> singular;
        for (int g = 0; g < 8; ++g)
            if (!written[g]) singular.push_back(g);
        ASSERT_EQ(singular.size(), 2u);
        EXPECT_EQ(singular[1], 7);
        ExpectPointByPointResults(element, 0, lanes, J, inv, dN, local, shape, weight, written);
        const char* degenerate =
            "\nError in CElement::ComputeJacobian: element 7 of the mesh is degenerate (its "
            "Jacobian determinant vanishes)\n";
        PMX_EXPECT_FATAL(element.GetGaussData(singular[0]), degenerate);
        PMX_EXPECT_FATAL(element.SolidLinearPoints(singular[0],
                                                   {J, inv, dN, local, shape, weight, written}),
                         degenerate);
    }
}


TEST_F(ElementGeometryDeathTest, SingularJacobiansEndTheRun)
{
    // All four nodes on one line.
    OwnedElement flat_quad(MshElemType::QUAD, {{3, 3, 0}, {2, 2, 0}, {0, 0, 0}, {1, 1, 0}});
    CElement plane(21);
    plane.LoadElementGeometry(flat_quad.element);
    PMX_EXPECT_FATAL(plane.GetGaussData(0), "\n*** Jacobian: Det == 0 0\n");

    // All eight nodes in the plane z = 0.
    OwnedElement flat_hex(
        MshElemType::HEX,
        {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    CElement space(32);
    space.LoadElementGeometry(flat_hex.element);
    PMX_EXPECT_FATAL(space.GetGaussData(0), "\n*** Jacobian: DetJac == 0 0\n");
    // The same when the points are computed two at a time.
    double J[9 * 8], inv[9 * 8], dN[24 * 8], local[4 * 8], shape[8 * 8], weight[8];
    bool written[8];
    PMX_EXPECT_FATAL(space.SolidLinearPoints(0, {J, inv, dN, local, shape, weight, written}),
                     "\n*** Jacobian: DetJac == 0 0\n");

    OwnedElement point_line(MshElemType::LINE, {{2, 0, 0}, {2, 0, 0}});
    point_line.element.index = 17;
    CElement line(10);
    line.LoadElementGeometry(point_line.element);
    PMX_EXPECT_FATAL(line.GetGaussData(0),
                     "Error in CElement::ComputeJacobian: line element 17 has zero length\n");
}

TEST_F(ElementGeometryDeathTest, ElementsThatCannotBeMadeCurrent)
{
    OwnedElement hex(
        MshElemType::HEX,
        {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    hex.element.index = 4;
    CElement plane(21);
    PMX_EXPECT_FATAL(plane.LoadElementGeometry(hex.element),
                     "Error in CElement::LoadElementGeometry: element 4 of dimension 3 does not "
                     "fit the coordinate dimension 2 of the mesh\n");
    CElement unset(1);
    OwnedElement line(MshElemType::LINE, {{0, 0, 0}, {1, 1, 0}});
    PMX_EXPECT_FATAL(unset.LoadElementGeometry(line.element),
                     "Error in CElement::LoadElementGeometry: element 0 of dimension 1 does not "
                     "fit the coordinate dimension 0 of the mesh\n");

    line.element.DropTransform();
    CElement space(32);
    PMX_EXPECT_FATAL(space.LoadElementGeometry(line.element),
                     "Error in CElement::LoadElementGeometry: element 0 has no transform matrix "
                     "for its own axes\n");

    // A quadratic element without its middle nodes.
    line.element.quadratic = true;
    CElement along_x(21);
    PMX_EXPECT_FATAL(along_x.LoadElementGeometry(line.element),
                     "Error in CElement::LoadElementGeometry: element 0 holds fewer than its 3 "
                     "nodes\n");

    // Quadratic interpolation on an element loaded with its corners only.
    OwnedElement quad(MshElemType::QUAD, {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    CElement fem(21, 2);
    fem.LoadElementGeometry(quad.element);
    PMX_EXPECT_FATAL(fem.GetGaussData(0),
                     "Error in CElement::EvaluateJacobian: element 0 was loaded with 4 nodes, 9 "
                     "are needed\n");

    // The 8-node quadrilateral of a quadratic face has no derivatives.
    OwnedElement face(MshElemType::QUAD,
                      {{1, 1, 0},
                       {0, 1, 0},
                       {0, 0, 0},
                       {1, 0, 0},
                       {0.5, 1, 0},
                       {0, 0.5, 0},
                       {0.5, 0, 0},
                       {1, 0.5, 0}},
                      true, true);
    CElement face_fem(21, 2);
    face_fem.LoadElementGeometry(face.element);
    PMX_EXPECT_FATAL(face_fem.GetGaussData(0),
                     "Error in CElement::EvaluateJacobian: element 0 is an 8-node quadrilateral "
                     "face, which has no quadratic derivatives\n");

    CElement fresh(21);
    PMX_EXPECT_FATAL(fresh.EvaluateShapeFunctions(1),
                     "Error in CElement::EvaluateShapeFunctions: no element is current\n");
    PMX_EXPECT_FATAL(fresh.SetGaussPointsPerDirection(5),
                     "Error in CElement::SetGaussPointsPerDirection: 5 Gauss points per direction "
                     "are not available (1 to 4)\n");
}

TEST(ElementGeometry, InvalidTypeMessagesWithoutAnElement)
{
    CElement fem(32);
    int r, s, t;
    testing::internal::CaptureStderr();
    EXPECT_EQ(fem.SetGaussPoint(0, r, s, t), 0.0);
    EXPECT_EQ(fem.GetGaussData(0), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CElement::SetGaussPoint invalid mesh element type given\n"
              "CElement::GetGaussData invalid mesh element type given\n");
}
}  // namespace
