// Quadrature rules: the point and weight literals, and the polynomial degree
// each rule integrates exactly on its reference element.
#include "fem/gauss_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Mesh element type numbers.
enum : int
{
    kLine = 1,
    kQuad = 2,
    kHex = 3,
    kTri = 4,
    kTet = 5,
    kPrism = 6,
    kPyramid = 7,
};

// The expected values are compared with EXPECT_EQ, so a table entry that gains or loses a decimal
// fails here even though the polynomial test further down would still accept it.
TEST(GaussQuadrature, GaussLegendreLiteralsFromThePositiveEnd)
{
    // Both vectors need n entries, because the loop below indexes them up to n - 1 without a
    // bounds check.
    struct Row
    {
        int n;
        std::vector<double> points, weights;
    };
    const std::vector<Row> rows = {
        {1, {0.0}, {2.0}},
        {2, {0.577350269189626, -0.577350269189626}, {1.0, 1.0}},
        {3,
         {0.774596669241483, 0.0, -0.774596669241483},
         {0.555555555555556, 0.888888888888889, 0.555555555555556}},
        {4,
         {0.861136311594053, 0.339981043584856, -0.339981043584856, -0.861136311594053},
         {0.347854845137454, 0.652145154862546, 0.652145154862546, 0.347854845137454}},
    };
    for (const Row& row : rows)
    {
        for (int i = 0; i < row.n; ++i)
        {
            EXPECT_EQ(GaussLegendrePoint(row.n, i), row.points[i]) << row.n << " " << i;
            EXPECT_EQ(GaussLegendreWeight(row.n, i), row.weights[i]) << row.n << " " << i;
        }
        // Index n is the first one past the rule. Point and weight are both 0 there, so such an
        // index adds nothing to a sum.
        EXPECT_EQ(GaussLegendrePoint(row.n, row.n), 0.0);
        EXPECT_EQ(GaussLegendreWeight(row.n, row.n), 0.0);
        EXPECT_EQ(GaussLegendreWeight(row.n, -1), 0.0);
    }
    // The tables end at four points. A larger rule, or one of zero points, also gives 0 and no
    // error, so a caller gets a vanishing integral and not a failure.
    EXPECT_EQ(GaussLegendrePoint(5, 0), 0.0);
    EXPECT_EQ(GaussLegendreWeight(5, 0), 0.0);
    EXPECT_EQ(GaussLegendreWeight(0, 0), 0.0);
}

TEST(GaussQuadrature, TriangleAndTetrahedronLiterals)
{
    // Each row holds the two local coordinates and then the weight. The three weights add up to
    // the area 1/2 of the reference triangle, to within their 13 decimals.
    const double p3[3][3] = {{0.166666666666667, 0.166666666666667, 0.1666666666667},
                             {0.666666666666667, 0.166666666666667, 0.1666666666667},
                             {0.166666666666667, 0.666666666666667, 0.1666666666667}};
    for (int i = 0; i < 3; ++i)
    {
        double out[3];
        TrianglePoint3(i, out);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], p3[i][k]);
    }

    const double a = 0.166666666666667;
    // Three coordinates, then the weight. The centroid has a negative weight: -2/15 + 4 * 0.075 =
    // 1/6, the volume of the reference tetrahedron, which the sum below checks.
    const double p5[5][4] = {{0.25, 0.25, 0.25, -0.133333333333333},
                             {a, a, a, 0.075},
                             {0.5, a, a, 0.075},
                             {a, 0.5, a, 0.075},
                             {a, a, 0.5, 0.075}};
    double weight_sum = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        double out[4];
        TetrahedronPoint5(i, out);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], p5[i][k]);
        weight_sum += out[3];
    }
    EXPECT_NEAR(weight_sum, 1.0 / 6.0, 1e-15);  // the literal -2/15 has 15 decimals

    // The prism's triangle rules: the 3-point literals end after fourteen
    // decimals and run in another order than the 3-point rule above.
    const double c3[3][3] = {{0.66666666666666, 0.16666666666666, 0.16666666666666},
                             {0.16666666666666, 0.66666666666666, 0.16666666666666},
                             {0.16666666666666, 0.16666666666666, 0.66666666666666}};
    // The third column is 0 in the 4-point rule, whereas in the 3-point rule it completes the
    // other two to 1. Code that reads k = 2 can't treat it as the third area coordinate for both
    // rules.
    const double c4[4][3] = {{0.333333333333333, 0.333333333333333, 0.0},
                             {0.6, 0.2, 0.0},
                             {0.2, 0.6, 0.0},
                             {0.2, 0.2, 0.0}};
    const double w4[4] = {-0.28125, 0.260416666666667, 0.260416666666667, 0.260416666666667};
    // The single point is the centroid, and it carries the whole area 1/2 as its weight.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(TriangleGaussCoordinate(1, 0, k), 0.3333333333333333);
    EXPECT_EQ(TriangleGaussWeight(1, 0), 0.5);
    for (int i = 0; i < 3; ++i)
    {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(TriangleGaussCoordinate(3, i, k), c3[i][k]);
        EXPECT_EQ(TriangleGaussWeight(3, i), 0.166666666666666);
    }
    double w4_sum = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(TriangleGaussCoordinate(4, i, k), c4[i][k]);
        EXPECT_EQ(TriangleGaussWeight(4, i), w4[i]);
        w4_sum += w4[i];
    }
    EXPECT_NEAR(w4_sum, 0.5, 2e-15);  // 0.260416666666667 is 25/96 rounded up
    // A rule size without a table (2), a coordinate index of 3 and a point index past the rule
    // each give 0.
    EXPECT_EQ(TriangleGaussCoordinate(2, 0, 0), 0.0);
    EXPECT_EQ(TriangleGaussCoordinate(3, 0, 3), 0.0);
    EXPECT_EQ(TriangleGaussCoordinate(3, 3, 0), 0.0);
    EXPECT_EQ(TriangleGaussWeight(2, 0), 0.0);
    EXPECT_EQ(TriangleGaussWeight(4, 4), 0.0);
}

TEST(GaussQuadrature, PyramidRules)
{
    // The points lie in the local cube and the weights leave out the Jacobian ((1 - t)/2)^2. With
    // it they give the volume: 4 * 0.81 * (5/6)^2 + 4.6296 * 0.3^2 = 2.25 + 0.4167 = 8/3.
    const double a = 0.5842373946721772, t = -0.6666666666666666;
    const double p5[5][4] = {{-a, -a, t, 0.81},
                             {a, -a, t, 0.81},
                             {a, a, t, 0.81},
                             {-a, a, t, 0.81},
                             {0.0, 0.0, 0.4, 4.62962962962963}};
    for (int i = 0; i < 5; ++i)
    {
        double out[4];
        PyramidPoint5(i, out);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], p5[i][k]);
    }

    // Derived from the closed forms; 1e-15 covers their rounding.
    const double a8 = std::sqrt(1.0 / 3.0), b = 0.0883036880224506, c = -0.7549703546891172;
    const double wb = 0.9700392164449293, wc = 0.6040348576291449;
    // Corner signs of one layer, running round the square. Points 0 to 3 use them at height b and
    // points 4 to 7 repeat them at height c, hence i % 4 below.
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        double out[4];
        PyramidPoint8(i, out);
        EXPECT_NEAR(out[0], signs[i % 4][0] * a8, 1e-15);
        EXPECT_NEAR(out[1], signs[i % 4][1] * a8, 1e-15);
        EXPECT_NEAR(out[2], i < 4 ? b : c, 1e-15);
        EXPECT_NEAR(out[3], i < 4 ? wb : wc, 1e-15);
    }
}

TEST(GaussQuadrature, PointsOutsideARuleWriteNothing)
{
    // These functions share one signature and report no error, so the caller's array is the only
    // place where a bad index shows. Each rule is tried just below and just above its range.
    const std::pair<void (*)(int, double*), int> rules[] = {
        {TrianglePoint3, 3}, {TetrahedronPoint5, 5}, {PyramidPoint5, 5}, {PyramidPoint8, 8}};
    for (const auto& [rule, count] : rules)
        for (int i : {-1, count})
        {
            // The fill value occurs in none of the rules, so a single written entry is noticed.
            // Four entries are enough for the largest output, three coordinates and a weight.
            double out[4] = {-99.0, -99.0, -99.0, -99.0};
            rule(i, out);
            for (double v : out)
                EXPECT_EQ(v, -99.0) << "point " << i << " of a " << count << "-point rule";
        }
}

TEST(GaussQuadrature, ElementRulesNumberTheirPoints)
{
    // A line has two points whatever n is asked for; here n = 3 still gives 2.
    EXPECT_EQ(ElementGaussPointCount(kLine, 3, 1), 2);
    EXPECT_EQ(ElementGaussPointCount(kQuad, 3, 1), 9);
    EXPECT_EQ(ElementGaussPointCount(kHex, 2, 1), 8);
    EXPECT_EQ(ElementGaussPointCount(kTri, 3, 1), 3);
    EXPECT_EQ(ElementGaussPointCount(kTet, 3, 1), 5);
    // Three triangle points on each of two layers.
    EXPECT_EQ(ElementGaussPointCount(kPrism, 2, 1), 6);
    // The last argument, the element order, picks between the 5-point and the 8-point pyramid
    // rule, while n is 3 in both calls.
    EXPECT_EQ(ElementGaussPointCount(kPyramid, 3, 1), 5);
    EXPECT_EQ(ElementGaussPointCount(kPyramid, 3, 2), 8);
    // An element type without a rule has no points, so a loop over its count does not run.
    EXPECT_EQ(ElementGaussPointCount(8, 3, 1), 0);

    double u[3];
    // quadrilateral point i: r from i div n, s from i mod n
    EXPECT_DOUBLE_EQ(ElementGaussPoint(kQuad, 3, 1, 1, u), 0.555555555555556 * 0.888888888888889);
    // Point 1 with n = 3: 1 div 3 = 0 takes the outermost positive point for r, and 1 mod 3 = 1
    // takes the middle one for s. The weight above is the product of these two.
    EXPECT_EQ(u[0], 0.774596669241483);
    EXPECT_EQ(u[1], 0.0);
    // hexahedron point i: r from i div n^2, s from (i mod n^2) div n, t from i mod n
    ElementGaussPoint(kHex, 2, 1, 1, u);
    // Point 1 with n = 2: 1 div 4 = 0, (1 mod 4) div 2 = 0 and 1 mod 2 = 1, so only t moves to the
    // negative point.
    EXPECT_EQ(u[0], 0.577350269189626);
    EXPECT_EQ(u[1], 0.577350269189626);
    EXPECT_EQ(u[2], -0.577350269189626);
    // Point 13 of 27 is the centre: 13 div 9 = 1, (13 mod 9) div 3 = 1 and 13 mod 3 = 1.
    ElementGaussPoint(kHex, 3, 1, 13, u);
    EXPECT_EQ(u[0], 0.0);
    EXPECT_EQ(u[1], 0.0);
    EXPECT_EQ(u[2], 0.0);
    // prism: the first three points on the layer t = +0.577..., weight 1/6
    for (int i = 0; i < 6; ++i)
    {
        // The triangle weight times the layer's Gauss-Legendre weight, which is 1.0, so the
        // product keeps the triangle literal exactly.
        EXPECT_EQ(ElementGaussPoint(kPrism, 3, 1, i, u), 0.166666666666666);
        EXPECT_EQ(u[0], TriangleGaussCoordinate(3, i % 3, 0));
        EXPECT_EQ(u[2], i < 3 ? 0.577350269189626 : -0.577350269189626);
    }
    EXPECT_EQ(ElementGaussPoint(kTri, 3, 1, 2, u), 0.1666666666667);
    EXPECT_EQ(u[1], 0.666666666666667);
    // outside the rule
    EXPECT_EQ(ElementGaussPoint(kQuad, 2, 1, 4, u), 0.0);
    EXPECT_EQ(ElementGaussPoint(kQuad, 0, 1, 0, u), 0.0);
    EXPECT_EQ(ElementGaussPoint(9, 2, 1, 0, u), 0.0);
}

// ------------------------------------------------------ polynomial exactness

enum class Reference
{
    line,
    quad,
    hex,
    triangle,
    tetrahedron,
    prism,
    pyramid,
};

// The exactness test uses this to decide which exponents vary; the default covers the solid
// elements.
int Dimension(Reference e)
{
    switch (e)
    {
        case Reference::line:
            return 1;
        case Reference::quad:
        case Reference::triangle:
            return 2;
        default:
            return 3;
    }
}

// Returned as a double so that the quotients in ExactMoment are not integer divisions.
double Factorial(int n)
{
    return n <= 1 ? 1.0 : n * Factorial(n - 1);
}

// Integral of x^a over [-1, 1].
double LineMoment(int a)
{
    // Odd powers cancel by symmetry; for a = 2 the result is 2/3.
    return a % 2 ? 0.0 : 2.0 / (a + 1);
}

// Integral of x^a y^b z^c over the reference element.
double ExactMoment(Reference e, int a, int b, int c)
{
    switch (e)
    {
        case Reference::line:
            return LineMoment(a);
        case Reference::quad:
            return LineMoment(a) * LineMoment(b);
        case Reference::hex:
            return LineMoment(a) * LineMoment(b) * LineMoment(c);
        case Reference::triangle:
            // For x y this gives 1 * 1 / 4! = 1/24; for the constant, 1/2, the area.
            return Factorial(a) * Factorial(b) / Factorial(a + b + 2);
        case Reference::tetrahedron:
            return Factorial(a) * Factorial(b) * Factorial(c) / Factorial(a + b + c + 3);
        case Reference::prism:
            return Factorial(a) * Factorial(b) / Factorial(a + b + 2) * LineMoment(c);
        case Reference::pyramid:
        {
            // square cross-section of half-width h = (1 - z)/2; with u = h:
            // 8/((a+1)(b+1)) int_0^1 u^(a+b+2) (1 - 2u)^c du
            if (a % 2 || b % 2) return 0.0;
            // Expands (1 - 2u)^c by the binomial theorem and integrates term by term, u^(a+b+2+m)
            // giving 1/(a+b+3+m). For the constant the sum is 1/3 and the result 8/3; for z it is
            // 1/3 - 2/4 = -1/6 and the result -4/3.
            double sum = 0.0;
            for (int m = 0; m <= c; ++m)
                sum += Factorial(c) / (Factorial(m) * Factorial(c - m)) * std::pow(-2.0, m) /
                       (a + b + 3 + m);
            return 8.0 / ((a + 1) * (b + 1)) * sum;
        }
    }
    return 0.0;
}

// One quadrature rule in a form that the exactness test can run without knowing which function
// supplies the points.
struct Rule
{
    std::string name;
    Reference element;
    int degree;  // every polynomial of this total degree is integrated exactly
    // why the result is not exact to the last bit
    double tolerance;
    int count;
    // local coordinates of point i into u[0..2]; returns the weight
    std::function<double(int, double*)> point;
};

// Takes count and points from the same type, n and order, so the two can't disagree. The lambda
// must capture by value, since it outlives this call inside the returned Rule.
Rule ElementRule(const std::string& name, Reference e, int type, int n, int order, int degree,
                 double tolerance = 1e-13)
{
    return {
        name, e, degree, tolerance, ElementGaussPointCount(type, n, order), [=](int i, double* u) {
            return ElementGaussPoint(type, n, order, i, u);
        }};
}

std::vector<Rule> Rules()
{
    // Literals with 15 decimals: 1e-13 absolute on moments of size <= 8.
    std::vector<Rule> rules;
    // n Gauss-Legendre points integrate degree 2n - 1 exactly: two points manage cubics, four
    // manage degree 7.
    for (int n = 1; n <= 4; ++n)
        rules.push_back({"Gauss-Legendre " + std::to_string(n), Reference::line, 2 * n - 1, 1e-13,
                         n,
                         [n](int i, double* u)
                         {
                             u[0] = GaussLegendrePoint(n, i);
                             return GaussLegendreWeight(n, i);
                         }});
    // There is no 2-point triangle table, so 2 is left out. The degrees are 1, 2 and 3 for 1, 3
    // and 4 points.
    for (int n : {1, 3, 4})
        rules.push_back({"prism triangle " + std::to_string(n), Reference::triangle,
                         n == 1 ? 1 : n - 1, 1e-13, n,
                         [n](int i, double* u)
                         {
                             u[0] = TriangleGaussCoordinate(n, i, 0);
                             u[1] = TriangleGaussCoordinate(n, i, 1);
                             return TriangleGaussWeight(n, i);
                         }});
    // n = 4 is passed on purpose: the line keeps its two points, so the degree is 3 and not 7.
    rules.push_back(ElementRule("line (any n)", Reference::line, kLine, 4, 1, 3));
    for (int n = 1; n <= 4; ++n)
    {
        rules.push_back(ElementRule("quadrilateral " + std::to_string(n), Reference::quad, kQuad, n,
                                    1, 2 * n - 1));
        rules.push_back(
            ElementRule("hexahedron " + std::to_string(n), Reference::hex, kHex, n, 1, 2 * n - 1));
    }
    // Weights of 13 decimals: their sum is 0.5000000000001.
    rules.push_back(ElementRule("triangle", Reference::triangle, kTri, 3, 1, 2, 2e-13));
    rules.push_back(ElementRule("tetrahedron", Reference::tetrahedron, kTet, 3, 1, 3));
    // The triangle part limits the prism to degree 2; its two layers alone would reach degree 3 in
    // t.
    rules.push_back(ElementRule("prism", Reference::prism, kPrism, 3, 1, 2));
    rules.push_back(ElementRule("pyramid order 1", Reference::pyramid, kPyramid, 3, 1, 2));
    rules.push_back(ElementRule("pyramid order 2", Reference::pyramid, kPyramid, 3, 2, 3));
    return rules;
}

// Integration is linear, so checking each monomial with a + b + c up to the degree covers every
// polynomial of that degree. Exponents of directions the element lacks stay at 0.
TEST(GaussQuadrature, EachRuleIntegratesPolynomialsOfItsDegreeExactly)
{
    for (const Rule& rule : Rules())
    {
        const int dim = Dimension(rule.element);
        for (int a = 0; a <= rule.degree; ++a)
            for (int b = 0; b <= (dim > 1 ? rule.degree - a : 0); ++b)
                for (int c = 0; c <= (dim > 2 ? rule.degree - a - b : 0); ++c)
                {
                    double sum = 0.0;
                    for (int i = 0; i < rule.count; ++i)
                    {
                        // Line and triangle rules fill only part of u. The zeros keep the rest
                        // defined, and since pow(0, 0) is 1 an unused coordinate leaves the
                        // product unchanged.
                        double u[3] = {0.0, 0.0, 0.0};
                        double w = rule.point(i, u);
                        double x = u[0], y = u[1], z = u[2];
                        if (rule.element == Reference::pyramid)
                        {
                            // the pyramid's local cube maps onto it with
                            // x = r(1 - t)/2, y = s(1 - t)/2, z = t, det J = ((1 - t)/2)^2
                            const double h = 0.5 * (1.0 - u[2]);
                            // Both the coordinates and the weight must be mapped, because the
                            // exact moments refer to the pyramid and not to the cube. At t = 1 the
                            // factor h is 0, which is the apex.
                            x = u[0] * h;
                            y = u[1] * h;
                            w *= h * h;
                        }
                        sum += w * std::pow(x, a) * std::pow(y, b) * std::pow(z, c);
                    }
                    // The tolerance is absolute because many exact moments are 0, where a relative
                    // one would have no meaning.
                    EXPECT_NEAR(sum, ExactMoment(rule.element, a, b, c), rule.tolerance)
                        << rule.name << ": x^" << a << " y^" << b << " z^" << c;
                }
    }
}

}  // namespace
