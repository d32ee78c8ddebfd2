/*
 * Answers questions about points, segments and polygons by signs of products of differences and by
 * 2 x 2 linear systems given to GaussAlgorithm. The orientation and triangle tests read only x and
 * y, so a polygon lying in space has to be turned first by projectToXYPlane, which combines
 * newellPlane and rotatePointsToXY. Nothing is kept between calls.
 */
#include "geometry/geometric_predicates.h"

#include <algorithm>
#include <cmath>

#include "geometry/gauss_algorithm.h"

namespace GEOLIB
{
Orientation orientationOf(const double& x0, const double& y0, const double& x1, const double& y1,
                          const double& x2, const double& y2)
{
    const double h = (y2 - y0) * (x1 - x0);
    const double l = (x2 - x0) * (y1 - y0);
    // The bound scales with the products, and the "or equal" matters: coinciding points give h = l
    // = 0 and must be COLLINEAR. For (0,0), (1,0), (0,1), h = 1 and l = 0, hence CCW.
    if (std::abs(h - l) <= kPointTolerance * std::max(std::abs(h), std::abs(l))) return COLLINEAR;
    return h - l > 0.0 ? CCW : CW;
}

Orientation orientationOf(const Point& p0, const Point& p1, const Point& p2)
{
    return orientationOf(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1]);
}

bool segmentIntersection(const Point& a, const Point& b, const Point& c, const Point& d, Point& s)
{
    // The unknowns t and u satisfy a + t(b - a) = c + u(d - c), so the columns are b - a and c -
    // d. For a = (0,0), b = (2,2), c = (0,2), d = (2,0) both are 0.5 and s is (1,1).
    MATHLIB::Matrix M(2, 2);
    M(0, 0) = b[0] - a[0];
    M(0, 1) = c[0] - d[0];
    M(1, 0) = b[1] - a[1];
    M(1, 1) = c[1] - d[1];
    const double tol = kPointTolerance;
    const bool small01 = std::abs(M(0, 1)) < tol;
    const bool small11 = std::abs(M(1, 1)) < tol;
    if (small11 && small01) return false;
    // The ratios need both divisors to be nonzero. Parallel cases that skip or pass this test,
    // such as two horizontal segments, meet a zero pivot in the solver.
    if (!small11 && !small01)
    {
        const double r0 = M(0, 0) / M(0, 1);
        if (std::abs(r0 - M(1, 0) / M(1, 1)) < tol * std::abs(r0)) return false;  // parallel
    }
    // M (t, u) = c - a
    double rhs[2] = {c[0] - a[0], c[1] - a[1]};
    // The decomposition overwrites M, so its entries are no longer the differences from here on.
    MATHLIB::GaussAlgorithm gauss(M);
    if (!gauss.solveInPlace(rhs)) return false;
    const double t = rhs[0];
    const double u = rhs[1];
    if (!(0.0 <= t && t <= 1.0 && 0.0 <= u && u <= 1.0)) return false;
    s = Point(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]));
    // The solution covers x and y only; here the heights of both segments at the crossing are
    // compared. By then s is written, so it can change even when the answer is false.
    return std::abs(a[2] + t * (b[2] - a[2]) - (c[2] + u * (d[2] - c[2]))) < tol;
}

bool polygonSelfIntersection(const Polyline& polyline, std::size_t& i, std::size_t& j, Point& s)
{
    const std::size_t n = polyline.pointCount();
    if (n < 4) return false;
    // Segment l starts two after k because neighbours share a point. With 5 points, closing point
    // included, the pairs tested are (0,2) and (1,3). The bounds are written as sums to avoid
    // unsigned wrap-around.
    for (std::size_t k = 0; k + 4 <= n; ++k)
        for (std::size_t l = k + 2; l + 2 <= n; ++l)
        {
            if (k == 0 && l == n - 2) continue;  // first and last share the closing point
            if (segmentIntersection(*polyline.pointAt(k), *polyline.pointAt(k + 1),
                                    *polyline.pointAt(l), *polyline.pointAt(l + 1), s))
            {
                i = k;
                j = l;
                return true;
            }
        }
    return false;
}

bool isPointInTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    // Solves p - b = sigma (a - b) + tau (c - b). For a = (1,0), b = (0,0), c = (0,1) and p =
    // (0.25,0.5) the sum is 0.75, so p is inside.
    MATHLIB::Matrix M(2, 2);
    M(0, 0) = a[0] - b[0];
    M(0, 1) = c[0] - b[0];
    M(1, 0) = a[1] - b[1];
    M(1, 1) = c[1] - b[1];
    double y[2] = {p[0] - b[0], p[1] - b[1]};
    MATHLIB::GaussAlgorithm gauss(M);
    if (!gauss.solveInPlace(y)) return false;
    const double sigma = y[0];
    const double tau = y[1];
    return 0.0 <= sigma && sigma <= 1.0 && 0.0 <= tau && tau <= 1.0 && sigma + tau <= 1.0;
}

void newellPlane(const std::vector<Point>& points, MATHLIB::Vector& normal, double& offset)
{
    normal = MATHLIB::Vector(0.0, 0.0, 0.0);
    offset = 0.0;
    const std::size_t n = points.size();
    if (n == 0) return;
    double nx = 0.0, ny = 0.0, nz = 0.0;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const Point& q = points[i];
        // The first point is paired with the last, which closes the polygon. The counter-clockwise
        // unit square gives nz = 2, twice its area, so the sign carries the orientation.
        const Point& r = points[i == 0 ? n - 1 : i - 1];
        nx += (q[2] + r[2]) * (r[1] - q[1]);
        ny += (q[0] + r[0]) * (r[2] - q[2]);
        nz += (q[1] + r[1]) * (r[0] - q[0]);
        sx += q[0];
        sy += q[1];
        sz += q[2];
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0.0) return;  // no plane: points on a line
    normal = MATHLIB::Vector(nx / length, ny / length, nz / length);
    offset = (sx * normal[0] + sy * normal[1] + sz * normal[2]) / static_cast<double>(n);
}

void rotatePointsToXY(MATHLIB::Vector& normal, std::vector<Point>& points)
{
    const double nx = normal[0], ny = normal[1], nz = normal[2];
    // A zero normal and one pointing down the z axis return here as well. This also keeps the
    // divisor d nonzero below.
    if (std::abs(nx) < kPointTolerance && std::abs(ny) < kPointTolerance) return;
    const double d = std::sqrt(nx * nx + ny * ny);
    const double L = std::sqrt(nx * nx + ny * ny + nz * nz);
    MATHLIB::Matrix R(3, 3);
    R(0, 0) = nx * nz / (L * d);
    R(0, 1) = ny * nz / (L * d);
    R(0, 2) = -d / L;
    R(1, 0) = -ny / d;
    R(1, 1) = nx / d;
    R(1, 2) = 0.0;
    // The third row is the unit normal, so the new z is the distance along it. For the normal
    // (1,0,0) the point (5,2,3) becomes (-3,2,5).
    R(2, 0) = nx / L;
    R(2, 1) = ny / L;
    R(2, 2) = nz / L;
    for (Point& p : points)
    {
        const std::vector<double> q = R.multiplyVector(p.getData());
        p = Point(q[0], q[1], q[2]);
    }
    const std::vector<double> m = R.multiplyVector(normal.getData());
    normal = MATHLIB::Vector(m[0], m[1], m[2]);
}

void projectToXYPlane(std::vector<Point>& points)
{
    MATHLIB::Vector normal;
    double offset = 0.0;
    newellPlane(points, normal, offset);
    if (std::abs(normal[0]) > kPointTolerance || std::abs(normal[1]) > kPointTolerance)
        rotatePointsToXY(normal, points);
    // After the rotation the points of a plane polygon share one z, so this drops only the plane's
    // distance from the origin.
    for (Point& p : points) p[2] = 0.0;
}

Orientation orientationAtExtremeVertex(const std::vector<Point>& points)
{
    const std::size_t m = points.size();
    if (m < 3) return COLLINEAR;
    std::size_t c = 0;
    for (std::size_t k = 1; k < m; ++k)
    {
        const Point& p = points[k];
        const Point& e = points[c];
        // The strict comparisons keep the first of equal points. At this extreme corner a simple
        // polygon cannot be reflex, so the turn there is that of the whole polygon.
        if (p[0] < e[0] || (p[0] == e[0] && p[1] > e[1])) c = k;
    }
    // A repeated closing point could become the neighbour of its own copy and give COLLINEAR, so
    // the input must leave it out.
    const std::size_t before = c == 0 ? m - 1 : c - 1;
    const std::size_t after = c == m - 1 ? 0 : c + 1;
    return orientationOf(points[before], points[c], points[after]);
}
}  // namespace GEOLIB
