// Shape functions of every element family: the Kronecker property at the
// nodes, partition of unity, derivatives against central differences and
// values at given points.
#include "fem/shape_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using Point = std::vector<double>;

// Checks shape functions and their derivatives against properties that hold for a whole element
// family, then against fixed numbers. The property tests loop over the table built by Families(),
// which pairs a function with its reference nodes and domain. SamplePoints() turns the domain into
// reproducible interior points, and Evaluate() calls the function through a buffer filled with
// NaN, so a missing value fails the comparison. The node count doubles as the number of shape
// functions, so a new family needs only a table row with its nodes in the order the function
// numbers them.
enum class Domain
{
    cube,     // [-1, 1] per direction (line, quadrilateral, hexahedron, pyramid)
    simplex,  // r, s (, t) >= 0, sum <= 1
    prism,    // triangle times t in [-1, 1]
};

// One row of the table that drives the property tests. The dimension gives both the number of
// derivative directions and the number of sample coordinates that may be non-zero.
struct Family
{
    std::string name;
    int dim;
    Domain domain;
    ShapeFunction shape;
    ShapeFunction grad;  // null: the family has no derivative function
    // Node i must be the one at which shape function i equals one. The length of the list is also
    // the number of values requested from the shape function, so a missing node would make the
    // buffer in Evaluate() too small.
    std::vector<Point> nodes;
};

// Takes the first list by value and appends to that copy, so the corner lists stay unchanged and
// can be reused by the linear and the quadratic rows.
std::vector<Point> Join(std::vector<Point> a, const std::vector<Point>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Family> Families()
{
    const std::vector<Point> line2 = {{-1}, {1}};
    const std::vector<Point> tri3 = {{0, 0}, {1, 0}, {0, 1}};
    // Corners run counter-clockwise from (1, 1). The eight-node quadrilateral and the pyramid base
    // start at (-1, -1) instead, which is why they have their own lists.
    const std::vector<Point> quad4 = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const std::vector<Point> tet4 = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<Point> hex8 = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                                     {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    const std::vector<Point> prism6 = {{0, 0, -1}, {1, 0, -1}, {0, 1, -1},
                                       {0, 0, 1},  {1, 0, 1},  {0, 1, 1}};
    const std::vector<Point> pyramid5 = {
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {0, 0, 1}};
    // In the rows built with Join the corners come first and the additional nodes follow, so the
    // quadratic functions must number their corners as the linear ones do. For the three-node line
    // this puts the midpoint at index 2, not between the ends.
    return {
        {"line 2", 1, Domain::cube, LineShapeLinear, LineGradLinear, line2},
        {"line 3", 1, Domain::cube, LineShapeQuadratic, LineGradQuadratic, Join(line2, {{0}})},
        {"triangle 3", 2, Domain::simplex, TriShapeLinear, TriGradLinear, tri3},
        {"triangle 6", 2, Domain::simplex, TriShapeQuadratic, TriGradQuadratic,
         Join(tri3, {{0.5, 0}, {0.5, 0.5}, {0, 0.5}})},
        {"quadrilateral 4", 2, Domain::cube, QuadShapeLinear, QuadGradLinear, quad4},
        {"quadrilateral 9", 2, Domain::cube, QuadShapeQuadratic, QuadGradQuadratic,
         Join(quad4, {{0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 0}})},
        {"quadrilateral 8",
         2,
         Domain::cube,
         QuadShapeSerendipity8,
         nullptr,
         {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
        {"tetrahedron 4", 3, Domain::simplex, TetShapeLinear, TetGradLinear, tet4},
        {"tetrahedron 10", 3, Domain::simplex, TetShapeQuadratic, TetGradQuadratic,
         Join(
             tet4,
             {{0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0, 0, 0.5}})},
        {"hexahedron 8", 3, Domain::cube, HexShapeLinear, HexGradLinear, hex8},
        {"hexahedron 20", 3, Domain::cube, HexShapeQuadratic, HexGradQuadratic,
         Join(hex8, {{0, 1, 1},
                     {-1, 0, 1},
                     {0, -1, 1},
                     {1, 0, 1},
                     {0, 1, -1},
                     {-1, 0, -1},
                     {0, -1, -1},
                     {1, 0, -1},
                     {1, 1, 0},
                     {-1, 1, 0},
                     {-1, -1, 0},
                     {1, -1, 0}})},
        {"prism 6", 3, Domain::prism, PrismShapeLinear, PrismGradLinear, prism6},
        {"prism 15", 3, Domain::prism, PrismShapeQuadratic, PrismGradQuadratic,
         Join(prism6, {{0.5, 0, -1},
                       {0.5, 0.5, -1},
                       {0, 0.5, -1},
                       {0.5, 0, 1},
                       {0.5, 0.5, 1},
                       {0, 0.5, 1},
                       {0, 0, 0},
                       {1, 0, 0},
                       {0, 1, 0}})},
        {"pyramid 5", 3, Domain::cube, PyramidShapeLinear, PyramidGradLinear, pyramid5},
        {"pyramid 13", 3, Domain::cube, PyramidShapeQuadratic, PyramidGradQuadratic,
         Join(pyramid5, {{0, -1, -1},
                         {1, 0, -1},
                         {0, 1, -1},
                         {-1, 0, -1},
                         {-1, -1, 0},
                         {1, -1, 0},
                         {1, 1, 0},
                         {-1, 1, 0}})},
    };
}

// Points inside the reference element, the same in every run.
std::vector<Point> SamplePoints(const Family& f)
{
    // The fixed seed, together with the left-to-right evaluation of the braced list below, gives
    // the same coordinates in each run, so a failure can be repeated.
    std::mt19937 generator(20240611);
    // The generator yields 32-bit integers, and dividing by 2^32 maps them to [0, 1), with 1
    // excluded.
    auto unit = [&] { return generator() / 4294967296.0; };
    std::vector<Point> points;
    // Rejected draws add nothing, so the loop runs until 25 points have been accepted, whatever
    // the domain.
    while (points.size() < 25)
    {
        Point u = {unit(), unit(), unit()};
        switch (f.domain)
        {
            case Domain::cube:
                // Stretches [0, 1) to [-1, 1): a draw of 0.75 becomes 0.5.
                for (double& x : u) x = 2.0 * x - 1.0;
                break;
            case Domain::simplex:
                // Cleared before the sum is tested, so that the unused third draw cannot reject a
                // triangle point: (0.4, 0.5, 0.6) is kept with sum 0.9 instead of being dropped
                // with 1.5.
                if (f.dim == 2) u[2] = 0.0;
                // Inside the switch, continue acts on the while loop: the point is discarded and a
                // new one drawn. Rejection keeps the points uniformly spread over the simplex.
                if (u[0] + u[1] + u[2] > 1.0) continue;
                break;
            case Domain::prism:
                // Only the triangle coordinates are restricted; the third is independent of them
                // and is stretched to [-1, 1) afterwards.
                if (u[0] + u[1] > 1.0) continue;
                u[2] = 2.0 * u[2] - 1.0;
                break;
        }
        // Points keep three entries in any dimension because the failure messages print three; the
        // unused ones are zero.
        for (int d = f.dim; d < 3; ++d) u[d] = 0.0;
        points.push_back(u);
    }
    return points;
}

// The caller must pass the full number of doubles the function writes: n for shape functions, n
// times the dimension for derivatives.
std::vector<double> Evaluate(ShapeFunction function, int values, const Point& u)
{
    // Filled with NaN first so that an entry left unwritten shows.
    std::vector<double> out(values, std::numeric_limits<double>::quiet_NaN());
    // Node lists hold only as many coordinates as the element has dimensions, so the missing ones
    // are padded with zero.
    const double local[3] = {u.size() > 0 ? u[0] : 0.0, u.size() > 1 ? u[1] : 0.0,
                             u.size() > 2 ? u[2] : 0.0};
    function(out.data(), local);
    return out;
}

TEST(ShapeFunctions, EachIsOneAtItsOwnNodeAndZeroAtTheOthers)
{
    for (const Family& f : Families())
    {
        const int n = static_cast<int>(f.nodes.size());
        for (int i = 0; i < n; ++i)
        {
            // One call gives the whole row of values at node i, so two functions in swapped order
            // fail here even though their sum is still one.
            const std::vector<double> N = Evaluate(f.shape, n, f.nodes[i]);
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(N[j], i == j ? 1.0 : 0.0, 1e-14)
                    << f.name << ": N" << j << " at node " << i;
        }
    }
}

TEST(ShapeFunctions, SumToOneEverywhere)
{
    for (const Family& f : Families())
    {
        const int n = static_cast<int>(f.nodes.size());
        for (const Point& u : SamplePoints(f))
        {
            double sum = 0.0;
            // An unwritten entry makes the sum NaN, which fails the comparison as well.
            for (double v : Evaluate(f.shape, n, u)) sum += v;
            EXPECT_NEAR(sum, 1.0, 1e-14)
                << f.name << " at (" << u[0] << ", " << u[1] << ", " << u[2] << ")";
        }
    }
}

TEST(ShapeFunctions, DerivativesAgreeWithCentralDifferences)
{
    // h = 1e-6: truncation error h^2 times third derivatives of order 1,
    // rounding error 1e-16 / h; 1e-8 is well above both.
    const double h = 1e-6;
    for (const Family& f : Families())
    {
        if (!f.grad) continue;
        const int n = static_cast<int>(f.nodes.size());
        for (const Point& u : SamplePoints(f))
        {
            // Derivatives are grouped by direction, then by node. For the six-node triangle, entry
            // 8 = 1 * 6 + 2 is the derivative of function 2 in the second direction.
            const std::vector<double> dN = Evaluate(f.grad, n * f.dim, u);
            for (int d = 0; d < f.dim; ++d)
            {
                Point up = u, down = u;
                up[d] += h;
                down[d] -= h;
                const std::vector<double> Nup = Evaluate(f.shape, n, up);
                const std::vector<double> Ndown = Evaluate(f.shape, n, down);
                for (int i = 0; i < n; ++i)
                    EXPECT_NEAR(dN[d * n + i], (Nup[i] - Ndown[i]) / (2.0 * h), 1e-8)
                        << f.name << ": dN" << i << "/du" << d << " at (" << u[0] << ", " << u[1]
                        << ", " << u[2] << ")";
            }
        }
    }
}

// The helper's value must equal the derivative of the first 20-node hexahedron function, the one
// belonging to corner (1, 1, 1), in each of the three directions.
TEST(ShapeFunctions, HexCornerDerivativeTermIsThatOfNodeZero)
{
    const double h = 1e-6;
    for (const Point& u : {Point{0.3, -0.2, 0.7}, Point{-0.9, 0.5, -0.4}})
        for (int d = 0; d < 3; ++d)
        {
            Point up = u, down = u;
            up[d] += h;
            down[d] -= h;
            const double difference = (Evaluate(HexShapeQuadratic, 20, up)[0] -
                                       Evaluate(HexShapeQuadratic, 20, down)[0]) /
                                      (2.0 * h);
            EXPECT_NEAR(HexQuadraticEdgeTerm(u[0], u[1], u[2], d), difference, 1e-8);
        }
}

// Pins values away from the nodes, where the nodal conditions and the unit sum alone do not fix a
// function. For the linear quadrilateral at (0.5, 0.25), the first value is 1.5 * 1.25 / 4 =
// 0.46875 and its first derivative is 1.25 / 4 = 0.3125.
TEST(ShapeFunctions, ValuesAtGivenPoints)
{
    struct Case
    {
        const char* name;
        ShapeFunction function;
        Point u;
        // Must list every value the function writes, since its length sizes the output buffer.
        // Derivatives follow the grouping by direction, so the linear quadrilateral has eight
        // entries, the second direction starting at index 4.
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"QuadShapeLinear", QuadShapeLinear, {0.5, 0.25}, {0.46875, 0.15625, 0.09375, 0.28125}},
        {"QuadGradLinear",
         QuadGradLinear,
         {0.5, 0.25},
         {0.3125, -0.3125, -0.1875, 0.1875, 0.375, 0.125, -0.125, -0.375}},
        {"QuadShapeQuadratic",
         QuadShapeQuadratic,
         {0.5, 0.25},
         {0.05859375, -0.01953125, 0.01171875, -0.03515625, 0.1171875, -0.1171875, -0.0703125,
          0.3515625, 0.703125}},
        {"TriShapeQuadratic", TriShapeQuadratic, {0.2, 0.3}, {0, -0.12, -0.12, 0.4, 0.24, 0.6}},
        {"TetShapeQuadratic",
         TetShapeQuadratic,
         {0.1, 0.2, 0.3},
         {-0.08, -0.08, -0.12, -0.12, 0.16, 0.08, 0.32, 0.12, 0.24, 0.48}},
        {"HexShapeQuadratic",
         HexShapeQuadratic,
         {0.5, 0.25, -0.5},
         {-0.205078125, -0.107421875, -0.076171875, -0.158203125, -0.263671875,
          -0.205078125, -0.158203125, -0.263671875, 0.1171875,    0.05859375,
          0.0703125,    0.17578125,   0.3515625,    0.17578125,   0.2109375,
          0.52734375,   0.3515625,    0.1171875,    0.0703125,    0.2109375}},
        {"PrismShapeLinear",
         PrismShapeLinear,
         {0.2, 0.3, 0.5},
         {0.125, 0.05, 0.075, 0.375, 0.15, 0.225}},
        {"PrismShapeQuadratic",
         PrismShapeQuadratic,
         {0.2, 0.3, 0.5},
         {-0.1875, -0.105, -0.1425, -0.1875, -0.165, -0.2025, 0.1, 0.06, 0.15, 0.3, 0.18, 0.45,
          0.375, 0.15, 0.225}},
        {"PyramidShapeLinear",
         PyramidShapeLinear,
         {0.5, 0.25, -0.5},
         {0.0703125, 0.2109375, 0.3515625, 0.1171875, 0.25}},
        {"PyramidShapeQuadratic",
         PyramidShapeQuadratic,
         {0.5, 0.25, -0.5},
         {-0.17578125, -0.2373046875, -0.2197265625, -0.205078125, -0.125, 0.22412109375,
          0.46142578125, 0.32958984375, 0.19775390625, 0.0703125, 0.2109375, 0.3515625, 0.1171875}},
        // the linear derivatives are constants
        {"LineGradLinear", LineGradLinear, {0.3}, {-0.5, 0.5}},
        {"TriGradLinear", TriGradLinear, {0.2, 0.3}, {-1, 1, 0, -1, 0, 1}},
        {"TetGradLinear", TetGradLinear, {0.1, 0.2, 0.3}, {-1, 1, 0, 0, -1, 0, 1, 0, -1, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const int n = static_cast<int>(c.expected.size());
        const std::vector<double> values = Evaluate(c.function, n, c.u);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-14) << c.name << " entry " << i;
    }
}

}  // namespace
