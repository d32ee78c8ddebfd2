/*
 * Compares points coordinate by coordinate, with an absolute tolerance for equality and one
 * relative to the first point for ordering.
 */
#include "geometry/geo_point.h"

#include <cmath>

namespace GEOLIB
{
bool pointsEqual(const Point& a, const Point& b)
{
    return std::abs(a[0] - b[0]) < kPointTolerance && std::abs(a[1] - b[1]) < kPointTolerance &&
           std::abs(a[2] - b[2]) < kPointTolerance;
}

bool pointLexLess(const Point& a, const Point& b)
{
    // For a.x = 0 the bound is 0, so any difference decides.
    if (std::abs(a[0] - b[0]) > std::abs(a[0]) * kPointTolerance) return a[0] < b[0];
    if (std::abs(a[1] - b[1]) > std::abs(a[1]) * kPointTolerance) return a[1] < b[1];
    return a[2] < b[2];
}
}  // namespace GEOLIB
