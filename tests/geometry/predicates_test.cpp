// The small dense solver, the geometric predicates, linear interpolation,
// the quicksorts and the point distances.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "geometry/gauss_algorithm.h"
#include "geometry/geometric_predicates.h"
#include "geometry/linear_interpolation.h"
#include "geometry/point_distances.h"
#include "geometry/quicksort.h"

using GEOLIB::Point;

namespace
{
// Each case goes through both overloads, the one taking points and the one taking six bare x and y
// values, so the two cannot drift apart. For the first case the cross product is 1 * 1 - 0 * 0 =
// 1, which is positive and hence CCW; swapping the last two points flips the sign.
TEST(Orientation, OfThreePoints)
{
    struct Case
    {
        Point p0, p1, p2;
        GEOLIB::Orientation expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, GEOLIB::CCW},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, GEOLIB::CW},
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, GEOLIB::COLLINEAR},
        // z plays no part
        {{0, 0, 5}, {1, 0, -3}, {0, 1, 9}, GEOLIB::CCW},
        // a coinciding pair is collinear
        {{1, 1, 0}, {1, 1, 0}, {4, 2, 0}, GEOLIB::COLLINEAR},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GEOLIB::orientationOf(c.p0, c.p1, c.p2), c.expected);
        EXPECT_EQ(GEOLIB::orientationOf(c.p0[0], c.p0[1], c.p1[0], c.p1[1], c.p2[0], c.p2[1]),
                  c.expected);
    }
}

TEST(SegmentIntersection, CrossingTouchingParallelAndApartInZ)
{
    // The start value lies far from every expected result, so the checks below pass only if the
    // call writes the point.
    Point s(-9, -9, -9);
    // The diagonals y = x and y = 2 - x meet at (1, 1), halfway along both.
    EXPECT_TRUE(GEOLIB::segmentIntersection({0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, s));
    EXPECT_DOUBLE_EQ(s[0], 1.0);
    EXPECT_DOUBLE_EQ(s[1], 1.0);
    EXPECT_DOUBLE_EQ(s[2], 0.0);

    // The second segment one unit higher: the two miss each other in z.
    EXPECT_FALSE(GEOLIB::segmentIntersection({0, 0, 0}, {2, 2, 0}, {0, 2, 1}, {2, 0, 1}, s));

    // A common end point counts.
    EXPECT_TRUE(GEOLIB::segmentIntersection({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, s));
    EXPECT_DOUBLE_EQ(s[0], 1.0);
    EXPECT_DOUBLE_EQ(s[1], 0.0);

    // Parallel, and parallel on one line (vertical), and segments apart.
    Point untouched(7, 7, 7);
    // One output point serves the failing calls, so a write by any of the next three shows up in
    // the check on its x value.
    EXPECT_FALSE(
        GEOLIB::segmentIntersection({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, untouched));
    EXPECT_FALSE(
        GEOLIB::segmentIntersection({0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, untouched));
    // The line x = 2 would cross y = 0 at (2, 0), but the first segment already ends at x = 1.
    EXPECT_FALSE(
        GEOLIB::segmentIntersection({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, -1, 0}, untouched));
    EXPECT_DOUBLE_EQ(untouched[0], 7.0);
    // A second segment without length.
    EXPECT_FALSE(
        GEOLIB::segmentIntersection({0, 0, 0}, {1, 1, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}, untouched));
}

TEST(PointInTriangle, BoundaryIncludedDegenerateNever)
{
    const Point a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    EXPECT_TRUE(GEOLIB::isPointInTriangle({1, 1, 0}, a, b, c));
    EXPECT_TRUE(GEOLIB::isPointInTriangle(a, a, b, c));
    EXPECT_TRUE(GEOLIB::isPointInTriangle(c, a, b, c));
    EXPECT_TRUE(GEOLIB::isPointInTriangle({2, 2, 0}, a, b, c));  // on the edge b-c
    EXPECT_TRUE(GEOLIB::isPointInTriangle({2, 0, 0}, a, b, c));
    // The edge b-c is the line x + y = 4. The point (2, 2) lies on it, while 2.01 + 2 = 4.01 is
    // just beyond.
    EXPECT_FALSE(GEOLIB::isPointInTriangle({2.01, 2, 0}, a, b, c));
    EXPECT_FALSE(GEOLIB::isPointInTriangle({-0.01, 1, 0}, a, b, c));
    // Three corners on a line have no inside.
    EXPECT_FALSE(GEOLIB::isPointInTriangle({1, 1, 0}, a, {2, 2, 0}, {4, 4, 0}));
}

TEST(GaussAlgorithm, PivotRowsAndSolution)
{
    struct Case
    {
        // The matrix is n by n, stored row after row; pivot0 is the row expected to be chosen for
        // column 0.
        unsigned n;
        std::vector<double> rows;
        std::size_t pivot0;
    };
    // In the first case column 0 holds 1 and 3, so row 1 is the pivot. In the second, -3 wins over
    // 2 because magnitudes are compared, not signed values.
    const Case cases[] = {
        {2, {1, 2, 3, 4}, 1},
        {2, {2, 1, -3, 1}, 1},
        {3, {1, 0, 2, -5, 1, 0, 3, 0, 1}, 1},  // magnitude 5 beats 3
        {2, {4, 1, 4, 3}, 0},                  // the first of equal magnitudes
    };
    for (const Case& c : cases)
    {
        MATHLIB::Matrix A(c.n, c.n);
        for (unsigned i = 0; i < c.n; ++i)
            for (unsigned j = 0; j < c.n; ++j) A(i, j) = c.rows[i * c.n + j];
        // The copy keeps the coefficients for the right-hand side, whatever the elimination does
        // to A.
        const MATHLIB::Matrix original = A;
        MATHLIB::GaussAlgorithm gauss(A);
        EXPECT_EQ(gauss.pivotRow(0), c.pivot0);
        ASSERT_FALSE(gauss.singular());
        // Solve A x = A (1, 2, 3) and get (1, 2, 3) back.
        const double x[3] = {1, 2, 3};
        // For the first case b = (1 + 2 * 2, 3 + 4 * 2) = (5, 11). With n = 2 the third entry of x
        // plays no part. The solver then overwrites b with the solution.
        std::vector<double> b = original.multiplyVector(x);
        ASSERT_TRUE(gauss.solveInPlace(b.data()));
        for (unsigned i = 0; i < c.n; ++i) EXPECT_NEAR(b[i], x[i], 1e-14);
    }

    // Row 1 is twice row 0. With 2 as the pivot, the remaining entry is 2 - 0.5 * 4 = 0, exactly.
    MATHLIB::Matrix singular(2, 2);
    singular(0, 0) = 1;
    singular(0, 1) = 2;
    singular(1, 0) = 2;
    singular(1, 1) = 4;
    MATHLIB::GaussAlgorithm gauss(singular);
    EXPECT_TRUE(gauss.singular());
    double b[2] = {1, 1};
    // A refused solve reports false, and the first entry of b keeps its value.
    EXPECT_FALSE(gauss.solveInPlace(b));
    EXPECT_EQ(b[0], 1.0);
}

TEST(DenseMatrix, RangeErrorAndProduct)
{
    MATHLIB::Matrix M(2, 3);
    // The rows are 0, 1, 2 and 10, 11, 12, so every entry tells its own row and column and a
    // mix-up of indices changes the product.
    for (unsigned i = 0; i < 2; ++i)
        for (unsigned j = 0; j < 3; ++j) M(i, j) = 10.0 * i + j;
    const double x[3] = {1, 1, 2};
    EXPECT_EQ(M.multiplyVector(x), (std::vector<double>{0 + 1 + 4, 10 + 11 + 24}));
    try
    {
        M(2, 0) = 1.0;
        FAIL() << "no range error";
    }
    catch (const std::range_error& e)
    {
        EXPECT_STREQ(e.what(), "Matrix: op() const range error");
    }
    // Reading through a const reference has to be range checked too; column 3 is one past the
    // last.
    const MATHLIB::Matrix& C = M;
    EXPECT_THROW(C(0, 3), std::range_error);
}

TEST(LinearInterpolation, LeftIntervalAtInnerSupportsAndEndValuesOutside)
{
    const std::vector<double> s = {0, 1, 2};
    const std::vector<double> f = {0, 10, 30};
    const std::vector<double> x = {1, 1.5, 2, 0, 0.25, -3, 7};
    // The old content must go: the result ends up with one value per entry of x. For example, 1.5
    // gives 10 + 0.5 * (30 - 10) = 20, and -3 and 7 take the end values 0 and 30.
    std::vector<double> result = {99};
    MATHLIB::LinearInterpolation interpolation(s, f, x, result);
    EXPECT_EQ(result, (std::vector<double>{10, 20, 30, 0, 2.5, 0, 30}));

    // A repeated supporting point is passed over.
    const std::vector<double> s2 = {0, 0, 1};
    // At 0 the later value, 6, counts; halfway to 1 it is 6 + 0.5 * (8 - 6) = 7.
    const std::vector<double> f2 = {5, 6, 8};
    MATHLIB::LinearInterpolation twice(s2, f2, {}, result);
    EXPECT_TRUE(result.empty());
    EXPECT_DOUBLE_EQ(twice.valueAt(0.0), 6.0);
    EXPECT_DOUBLE_EQ(twice.valueAt(0.5), 7.0);

    // A single supporting point has no interval, so its value holds on both sides.
    const std::vector<double> one = {3};
    const std::vector<double> v = {4};
    MATHLIB::LinearInterpolation single(one, v, {}, result);
    EXPECT_DOUBLE_EQ(single.valueAt(-1), 4.0);
    EXPECT_DOUBLE_EQ(single.valueAt(9), 4.0);
}

TEST(PlaneRotation, NormalBecomesTheZAxis)
{
    MATHLIB::Vector normal(1, 0, 0);
    std::vector<Point> points = {{5, 2, 3}};
    // Both arguments change in place. The turn is about the y axis: y stays 2, the old x of 5
    // becomes z, and the old z of 3 becomes x = -3.
    GEOLIB::rotatePointsToXY(normal, points);
    EXPECT_NEAR(points[0][0], -3.0, 1e-15);
    EXPECT_NEAR(points[0][1], 2.0, 1e-15);
    EXPECT_NEAR(points[0][2], 5.0, 1e-15);
    EXPECT_NEAR(normal[0], 0.0, 1e-15);
    EXPECT_NEAR(normal[1], 0.0, 1e-15);
    EXPECT_NEAR(normal[2], 1.0, 1e-15);

    // An oblique square: after the rotation all its points share one z.
    std::vector<Point> square = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}};
    double offset = 0.0;
    // This has to come before the rotation, since normal still holds the z axis from the call
    // above. Edges (1, 0, 1) and (0, 1, 0) have the cross product (-1, 0, 1), which has length
    // sqrt(2); the plane passes through the origin, so the offset is 0.
    GEOLIB::newellPlane(square, normal, offset);
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(normal[0], -r, 1e-15);  // counter-clockwise seen from the normal
    EXPECT_NEAR(normal[1], 0.0, 1e-15);
    EXPECT_NEAR(normal[2], r, 1e-15);
    EXPECT_NEAR(offset, 0.0, 1e-15);
    GEOLIB::rotatePointsToXY(normal, square);
    for (const Point& p : square) EXPECT_NEAR(p[2], square[0][2], 1e-15);
    EXPECT_NEAR(normal[2], 1.0, 1e-15);

    // Already along z: nothing moves.
    MATHLIB::Vector up(0, 0, 1);
    std::vector<Point> flat = {{3, 4, 5}};
    GEOLIB::rotatePointsToXY(up, flat);
    EXPECT_EQ(flat[0][0], 3.0);
    EXPECT_EQ(flat[0][2], 5.0);
}

TEST(Quicksorts, CompanionsFollowTheirValues)
{
    std::vector<std::size_t> values = {5, 3, 9, 3, 0, 7, 1};
    // Starting from 0, 1, 2, ... the companion ends up holding the original index of each sorted
    // value. The two 3s may come in either order, so the check looks values up instead of fixing
    // the permutation.
    std::vector<std::size_t> companion = {0, 1, 2, 3, 4, 5, 6};
    quicksortWithPermutation(values, 0, values.size(), companion);
    EXPECT_EQ(values, (std::vector<std::size_t>{0, 1, 3, 3, 5, 7, 9}));
    const std::vector<std::size_t> given = {5, 3, 9, 3, 0, 7, 1};
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(given[companion[k]], values[k]);

    // Only the range [begin, end) moves.
    std::vector<std::size_t> part = {9, 8, 7, 6, 5};
    std::vector<std::size_t> part_companion = {0, 1, 2, 3, 4};
    quicksortWithPermutation(part, 1, 4, part_companion);
    EXPECT_EQ(part, (std::vector<std::size_t>{9, 6, 7, 8, 5}));

    // Points lexicographically: x, then y, then z.
    GEOLIB::PointVector points;
    for (const Point& p : {Point(1, 0, 0), Point(0, 2, 0), Point(0, 1, 5), Point(0, 1, 2)})
        points.push_back(std::make_unique<Point>(p));
    std::vector<std::size_t> perm = {0, 1, 2, 3};
    quicksortPointsWithPermutation(points, 0, 4, perm);
    EXPECT_EQ(perm, (std::vector<std::size_t>{3, 2, 1, 0}));
    // Sorting by id undoes the sort above, and the points travel along: the one with x = 1 returns
    // to place 0 and the one with z = 5 to place 2.
    quicksortIdsWithPoints(perm, 0, 4, points);
    EXPECT_EQ(perm, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ((*points[0])[0], 1.0);
    EXPECT_EQ((*points[2])[2], 5.0);
}

TEST(PointDistances, SquaredAndProjection)
{
    EXPECT_DOUBLE_EQ(squaredPointDistance({1, 2, 3}, {4, 6, 3}), 25.0);
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, p[3] = {4, 3, 0}, q[3] = {-2, 0, 4};
    EXPECT_DOUBLE_EQ(squaredDistance(a, p), 25.0);
    double lambda = 0.0, d0 = 0.0;
    // The return value is the plain distance to the line, not its square. lambda is the position
    // along a-b as a fraction, 40 / 100 = 0.4, and d0 the length from a to the foot point, 0.4 *
    // 10 = 4.
    EXPECT_DOUBLE_EQ(projectionDistances(p, a, b, lambda, d0), 3.0);
    EXPECT_DOUBLE_EQ(lambda, 0.4);
    EXPECT_DOUBLE_EQ(d0, 4.0);
    // The foot point lies before a: lambda is negative while d0 stays positive. The distance is to
    // the endless line, 4, not to the end point a, which would be sqrt(20).
    EXPECT_DOUBLE_EQ(projectionDistances(q, a, b, lambda, d0), 4.0);
    EXPECT_DOUBLE_EQ(lambda, -0.2);
    EXPECT_DOUBLE_EQ(d0, 2.0);
}
}  // namespace
