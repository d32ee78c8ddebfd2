#include "control/base/numeric_tools.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kMachineEpsilon = std::numeric_limits<double>::epsilon();
// Below this size the discriminant and the reduced coefficient P count as zero.
constexpr double kCubicZero = 7e-15;
// pi / 3
constexpr double kThirdPi = 1.0471975511965665;
}  // namespace

int SignWithTolerance(double value)
{
    if (value > 0.0)
        return 1;
    if (std::fabs(value) < kMachineEpsilon || std::isnan(value))
        return 0;
    return -1;
}

double MinNonNegative(const std::vector<double>& values)
{
    double smallest = std::numeric_limits<double>::max();
    for (double v : values)
        if (v >= 0.0 && v < smallest)
            smallest = v;
    return smallest;
}

double MaxOfVector(const std::vector<double>& values)
{
    double largest = std::numeric_limits<double>::min();
    for (double v : values)
        if (v > largest)
            largest = v;
    return largest;
}

void CubicRoots(double a, double b, double c, std::vector<double>& roots)
{
    // With x = t - A the cubic becomes t^3 + 3 P t + 2 Q = 0.
    const double A = a / 3.0;
    const double P = b / 3.0 - A * A;
    const double Q = a * A * A / 3.0 + (c - b * A) / 2.0;
    double r = std::sqrt(std::fabs(P));
    if (Q < 0.0)
        r = -r;
    const double D = P * P * P + Q * Q;

    if (D <= -kCubicZero)
    {
        // Three distinct real roots, theta = acos(Q / r^3) / 3:
        // t = 2 r cos(pi/3 - theta), 2 r cos(theta + pi/3), -2 r cos(theta).
        const double theta = std::acos(std::clamp(Q / (r * r * r), -1.0, 1.0)) / 3.0;
        roots.push_back(2.0 * r * std::cos(kThirdPi - theta) - A);
        roots.push_back(2.0 * r * std::cos(theta + kThirdPi) - A);
        roots.push_back(-2.0 * r * std::cos(theta) - A);
    }
    else if (D < kCubicZero)
    {
        // A double root: t = -2 r, r, r.
        roots.push_back(-2.0 * r - A);
        roots.push_back(r - A);
        roots.push_back(r - A);
    }
    else if (P >= kCubicZero)
    {
        // One real root: t = -2 r sinh(asinh(K) / 3), K = Q / r^3.
        const double K = Q / (r * r * r);
        roots.push_back(-2.0 * r * std::sinh(std::log(K + std::sqrt(1.0 + K * K)) / 3.0) - A);
    }
    else if (P <= -kCubicZero)
    {
        // One real root: t = -2 r cosh(acosh(K) / 3), K = Q / r^3.
        const double K = Q / (r * r * r);
        roots.push_back(-2.0 * r * std::cosh(std::log(K + std::sqrt(K * K - 1.0)) / 3.0) - A);
    }
    else
    {
        // P = 0: t^3 = -2 Q.
        const double s = Q > 0.0 ? 1.0 : -1.0;
        roots.push_back(-s * std::cbrt(2.0 * std::fabs(Q)) - A);
    }
}
