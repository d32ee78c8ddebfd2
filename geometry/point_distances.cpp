/*
 * Point distances built on one kernel of three doubles; only the projection takes square roots, so
 * the squared forms suit comparisons.
 */
#include "geometry/point_distances.h"

#include <cmath>

double squaredPointDistance(const GEOLIB::Point& a, const GEOLIB::Point& b)
{
    return squaredDistance(a.getData(), b.getData());
}

double squaredDistance(const double* a, const double* b)
{
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

double projectionDistances(const double* p, const double* a, const double* b, double& lambda,
                           double& d0)
{
    const double v[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    // lambda = v.(p - a) / v.v
    lambda = (v[0] * w[0] + v[1] * w[1] + v[2] * w[2]) / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double f[3] = {a[0] + lambda * v[0], a[1] + lambda * v[1], a[2] + lambda * v[2]};
    // lambda is not clamped and d0 drops its sign: a = (0,0,0), b = (2,0,0), p = (-1,3,0) give
    // lambda -0.5, d0 1 and distance 3.
    d0 = std::sqrt(squaredDistance(a, f));
    return std::sqrt(squaredDistance(f, p));
}
