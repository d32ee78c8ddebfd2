/*
 * Looks up points and weights of fixed numerical integration rules and joins them into one rule
 * per element shape. ElementGaussPoint takes a flat point index, checks it against
 * ElementGaussPointCount, then either splits it into one index per direction and multiplies
 * one-dimensional weights, or passes it to a table routine. The value-returning lookups give 0 for
 * a bad index, while the routines with an out pointer leave the buffer untouched, so callers must
 * initialise it. The only data not fixed at compile time are the 8-point pyramid constants.
 */
#include "fem/gauss_quadrature.h"

#include <cmath>

namespace
{
// Gauss-Legendre points and weights of the 1- to 4-point rules, row n - 1.
constexpr double kLegendrePoints[4][4] = {
    {0.0},
    {0.577350269189626, -0.577350269189626},
    {0.774596669241483, 0.0, -0.774596669241483},
    {0.861136311594053, 0.339981043584856, -0.339981043584856, -0.861136311594053},
};
// Columns follow the order of kLegendrePoints, so both tables must be reordered together. Each row
// sums to 2, the length of [-1, 1]; unused columns are zero.
constexpr double kLegendreWeights[4][4] = {
    {2.0},
    {1.0, 1.0},
    {0.555555555555556, 0.888888888888889, 0.555555555555556},
    {0.347854845137454, 0.652145154862546, 0.652145154862546, 0.347854845137454},
};

bool IsLegendrePoint(int n, int i)
{
    return n >= 1 && n <= 4 && i >= 0 && i < n;
}

// Area coordinates (k = 0, 1, 2) and weights of the prism's triangle rules.
// The 3-point literals end after fourteen decimals; the 4-point rule gives no
// third coordinate.
constexpr double kTriangle3Coordinates[3][3] = {
    {0.66666666666666, 0.16666666666666, 0.16666666666666},
    {0.16666666666666, 0.66666666666666, 0.16666666666666},
    {0.16666666666666, 0.16666666666666, 0.66666666666666},
};
constexpr double kTriangle3Weight = 0.166666666666666;
constexpr double kTriangle4Coordinates[4][3] = {
    {0.333333333333333, 0.333333333333333, 0.0},
    {0.6, 0.2, 0.0},
    {0.2, 0.6, 0.0},
    {0.2, 0.2, 0.0},
};
// The centroid's weight is negative, yet the sum is the reference triangle's area: -0.28125 + 3 *
// 0.260416666666667 = 0.5.
constexpr double kTriangle4Weights[4] = {-0.28125, 0.260416666666667, 0.260416666666667,
                                         0.260416666666667};

enum ElementType
{
    kLine = 1,
    kQuadrilateral = 2,
    kHexahedron = 3,
    kTriangle = 4,
    kTetrahedron = 5,
    kPrism = 6,
    kPyramid = 7,
};
}  // namespace

double GaussLegendrePoint(int n, int i)
{
    return IsLegendrePoint(n, i) ? kLegendrePoints[n - 1][i] : 0.0;
}

double GaussLegendreWeight(int n, int i)
{
    return IsLegendrePoint(n, i) ? kLegendreWeights[n - 1][i] : 0.0;
}

void TrianglePoint3(int i, double* out)
{
    // The point order differs from kTriangle3Coordinates: point 0 is (1/6, 1/6) here but (2/3,
    // 1/6) there, so an index of one table does not fit the other.
    constexpr double kPoints[3][2] = {{0.166666666666667, 0.166666666666667},
                                      {0.666666666666667, 0.166666666666667},
                                      {0.166666666666667, 0.666666666666667}};
    if (i < 0 || i > 2) return;
    out[0] = kPoints[i][0];
    out[1] = kPoints[i][1];
    // This literal has fewer digits than kTriangle3Weight; sharing one constant would change the
    // last digits of results.
    out[2] = 0.1666666666667;
}

void TetrahedronPoint5(int i, double* out)
{
    constexpr double a = 0.166666666666667;
    // The centroid comes first; the weights sum to -0.133333333333333 + 4 * 0.075 = 1/6, the
    // volume of the reference tetrahedron.
    constexpr double kPoints[5][4] = {{0.25, 0.25, 0.25, -0.133333333333333},
                                      {a, a, a, 0.075},
                                      {0.5, a, a, 0.075},
                                      {a, 0.5, a, 0.075},
                                      {a, a, 0.5, 0.075}};
    if (i < 0 || i > 4) return;
    for (int k = 0; k < 4; ++k) out[k] = kPoints[i][k];
}

void PyramidPoint5(int i, double* out)
{
    constexpr double a = 0.5842373946721772;
    constexpr double t = -0.6666666666666666;
    // The weights need the factor ((1 - t) / 2)^2 to give a volume: 4 * 0.81 * 0.6944 + 4.6296 *
    // 0.09 = 8/3, that of a pyramid with base 2 x 2 and height 2.
    constexpr double kPoints[5][4] = {{-a, -a, t, 0.81},
                                      {a, -a, t, 0.81},
                                      {a, a, t, 0.81},
                                      {-a, a, t, 0.81},
                                      {0.0, 0.0, 0.4, 4.62962962962963}};
    if (i < 0 || i > 4) return;
    for (int k = 0; k < 4; ++k) out[k] = kPoints[i][k];
}

void PyramidPoint8(int i, double* out)
{
    // Computed once, at the first call.
    struct Constants
    {
        double a, b, c, wb, wc;
    };
    static const Constants k = []
    {
        Constants v;
        v.a = std::sqrt(0.3333333333333333);
        // b = (2 sqrt(10) - 5) / 15, c = -2/3 - b
        v.b = (2.0 * std::sqrt(10.0) - 5.0) / 15.0;
        // Needs v.b already set, as v.wc below needs v.wb.
        v.c = -0.6666666666666666 - v.b;
        // wb = (5 sqrt(10) + 68) 5 / 432, wc = 85/54 - wb
        v.wb = (5.0 * std::sqrt(10.0) + 68.0) * 5.0 / 432.0;
        v.wc = 1.5740740740740742 - v.wb;
        return v;
    }();
    constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (i < 0 || i > 7) return;
    // Points 0 to 3 lie in the upper layer and 4 to 7 in the lower, with the same corner order: i
    // = 6 gives corner 2, so (+a, +a, c) with weight wc.
    const int corner = i % 4;
    const bool upper = i < 4;
    out[0] = kSigns[corner][0] * k.a;
    out[1] = kSigns[corner][1] * k.a;
    out[2] = upper ? k.b : k.c;
    out[3] = upper ? k.wb : k.wc;
}

double TriangleGaussCoordinate(int n, int i, int k)
{
    if (k < 0 || k > 2) return 0.0;
    switch (n)
    {
        case 1:
            return 0.3333333333333333;
        case 3:
            return (i >= 0 && i < 3) ? kTriangle3Coordinates[i][k] : 0.0;
        case 4:
            return (i >= 0 && i < 4) ? kTriangle4Coordinates[i][k] : 0.0;
        default:
            return 0.0;
    }
}

double TriangleGaussWeight(int n, int i)
{
    switch (n)
    {
        case 1:
            return 0.5;
        case 3:
            return (i >= 0 && i < 3) ? kTriangle3Weight : 0.0;
        case 4:
            return (i >= 0 && i < 4) ? kTriangle4Weights[i] : 0.0;
        default:
            return 0.0;
    }
}

int ElementGaussPointCount(int element_type, int points_per_direction, int interpolation_order)
{
    const int n = points_per_direction;
    switch (element_type)
    {
        case kLine:
            return 2;
        case kQuadrilateral:
            return n * n;
        case kHexahedron:
            return n * n * n;
        case kTriangle:
            return 3;
        case kTetrahedron:
            return 5;
        case kPrism:
            return 6;
        case kPyramid:
            // ElementGaussPoint picks the pyramid routine by the same test; the two must change
            // together, or indices 5 to 7 would reach the 5-point table.
            return interpolation_order == 2 ? 8 : 5;
        default:
            return 0;
    }
}

double ElementGaussPoint(int element_type, int points_per_direction, int interpolation_order, int i,
                         double* local)
{
    local[0] = local[1] = local[2] = 0.0;
    // Also guards the divisions below: n = 0 makes the count 0, so every i is rejected before i /
    // n.
    if (i < 0 ||
        i >= ElementGaussPointCount(element_type, points_per_direction, interpolation_order))
        return 0.0;
    const int n = points_per_direction;
    double point[4] = {0.0, 0.0, 0.0, 0.0};
    switch (element_type)
    {
        case kLine:
            local[0] = GaussLegendrePoint(2, i);
            return GaussLegendreWeight(2, i);
        case kQuadrilateral:
            // The second direction runs fastest: n = 3, i = 5 gives indices 1 and 2, the point (0,
            // -0.7746) with weight 0.8889 * 0.5556.
            local[0] = GaussLegendrePoint(n, i / n);
            local[1] = GaussLegendrePoint(n, i % n);
            return GaussLegendreWeight(n, i / n) * GaussLegendreWeight(n, i % n);
        case kHexahedron:
        {
            // The third direction runs fastest: n = 2, i = 5 gives ir = 1, is = 0, it = 1.
            const int ir = i / (n * n), is = (i % (n * n)) / n, it = i % n;
            local[0] = GaussLegendrePoint(n, ir);
            local[1] = GaussLegendrePoint(n, is);
            local[2] = GaussLegendrePoint(n, it);
            return GaussLegendreWeight(n, ir) * GaussLegendreWeight(n, is) *
                   GaussLegendreWeight(n, it);
        }
        case kTriangle:
            TrianglePoint3(i, point);
            local[0] = point[0];
            local[1] = point[1];
            // The triangle routine puts its weight in slot 2, not 3, so it must not be copied to
            // local[2].
            return point[2];
        case kPrism:
            // The triangle point runs fastest: i = 4 is triangle point 1 on line point 1. The six
            // weights sum to 1, the prism's volume.
            local[0] = TriangleGaussCoordinate(3, i % 3, 0);
            local[1] = TriangleGaussCoordinate(3, i % 3, 1);
            local[2] = GaussLegendrePoint(2, i / 3);
            return TriangleGaussWeight(3, i % 3) * GaussLegendreWeight(2, i / 3);
        case kTetrahedron:
        case kPyramid:
            if (element_type == kTetrahedron)
                TetrahedronPoint5(i, point);
            else if (interpolation_order == 2)
                PyramidPoint8(i, point);
            else
                PyramidPoint5(i, point);
            local[0] = point[0];
            local[1] = point[1];
            local[2] = point[2];
            return point[3];
        default:
            return 0.0;
    }
}
