/*
 * Interpolates by searching the intervals from the left for each point; the constructor evaluates
 * its points through valueAt, which stays usable afterwards.
 */
#include "geometry/linear_interpolation.h"

#include <algorithm>
#include <limits>

namespace MATHLIB
{
LinearInterpolation::LinearInterpolation(const std::vector<double>& supports,
                                         const std::vector<double>& values,
                                         const std::vector<double>& points,
                                         std::vector<double>& values_at_points)
    : supports_(supports), values_(values)
{
    // The result must be a different vector from the three inputs, which clearing would otherwise
    // empty.
    values_at_points.clear();
    values_at_points.reserve(points.size());
    for (double x : points) values_at_points.push_back(valueAt(x));
}

double LinearInterpolation::valueAt(double x) const
{
    // The shorter list sets how many pairs count.
    const std::size_t m = std::min(supports_.size(), values_.size());
    if (m == 0) return 0.0;
    const std::vector<double>& s = supports_;
    const std::vector<double>& f = values_;
    for (std::size_t k = 0; k + 1 < m; ++k)
    {
        if (!(s[k] <= x && x <= s[k + 1]) || s[k + 1] == s[k]) continue;
        const double slope = (f[k + 1] - f[k]) / (s[k + 1] - s[k]);
        // Supports 0, 2 with values 10, 20 give slope 5 and, at x = 1, 15.
        return f[k] - s[k] * slope + slope * x;
    }
    if (x <= s[0]) return f[0];
    if (x >= s[m - 1]) return f[m - 1];
    return std::numeric_limits<double>::quiet_NaN();  // x is NaN, or the supports descend
}
}  // namespace MATHLIB
