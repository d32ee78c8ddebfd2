// Piecewise linear interpolation over ascending supporting points.
#pragma once

#include <vector>

namespace MATHLIB
{
class LinearInterpolation
{
public:
    // Empties values_at_points and appends valueAt of every point, in order.
    // The supports and values are referred to, not copied: they must outlive
    // the object.
    LinearInterpolation(const std::vector<double>& supports, const std::vector<double>& values,
                        const std::vector<double>& points, std::vector<double>& values_at_points);
    virtual ~LinearInterpolation() = default;

    // In the first interval k (from 0 up) with s(k) <= x <= s(k+1), so that an
    // inner supporting point takes the interval to its left:
    // f(k) - s(k) slope + slope x. Outside the supports the value of the
    // nearer end; 0 without supports. Intervals of zero width are passed over.
    double valueAt(double x) const;

private:
    const std::vector<double>& supports_;
    const std::vector<double>& values_;
};
}  // namespace MATHLIB
