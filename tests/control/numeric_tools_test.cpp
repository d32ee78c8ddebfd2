// Sign, vector extremes and the real roots of a cubic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control/base/numeric_tools.h"

namespace
{
// The tolerance applies to the negative side only: 1e-300 already counts as positive, while -1e-17
// counts as zero and -1e-15 as negative. NaN gives 0.
TEST(NumericTools, SignWithTolerance)
{
    EXPECT_EQ(SignWithTolerance(1e-300), 1);
    EXPECT_EQ(SignWithTolerance(3.0), 1);
    EXPECT_EQ(SignWithTolerance(0.0), 0);
    EXPECT_EQ(SignWithTolerance(-1e-17), 0);
    EXPECT_EQ(SignWithTolerance(-1e-15), -1);
    EXPECT_EQ(SignWithTolerance(std::nan("")), 0);
}

TEST(NumericTools, VectorExtremes)
{
    // These limits are the results when no entry qualifies: no positive one for the maximum, no
    // non-negative one for the minimum. Zero qualifies for the minimum; NaN and -1 are passed
    // over.
    const double smallest_normal = 2.2250738585072014e-308;
    const double largest = 1.7976931348623157e308;
    EXPECT_EQ(MaxOfVector({-3, -1}), smallest_normal);
    EXPECT_EQ(MaxOfVector({}), smallest_normal);
    EXPECT_EQ(MaxOfVector({-3, 4, 2}), 4);
    EXPECT_EQ(MinNonNegative({-3, -1}), largest);
    EXPECT_EQ(MinNonNegative({}), largest);
    EXPECT_EQ(MinNonNegative({0, 2}), 0);
    EXPECT_EQ(MinNonNegative({std::nan(""), 3, -1, 1.5}), 1.5);
}

TEST(NumericTools, CubicRootsInEveryCase)
{
    struct Case
    {
        // Coefficients of x^3 + a x^2 + b x + c; the leading one is fixed at 1.
        double a, b, c;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {-6, 11, -6, {3, 2, 1}},  // (x-1)(x-2)(x-3): three real roots
        {-4, 5, -2, {2, 1, 1}},   // (x-1)^2 (x-2): a double root
        {0, 0, -8, {2}},          // x^3 = 8
        {1, 1, 1, {-1}},          // (x+1)(x^2+1): one real root, P > 0
        {0, -3, -4, {std::cbrt(2 + std::sqrt(3.0)) + std::cbrt(2 - std::sqrt(3.0))}},  // P < 0
    };
    for (const Case& c : cases)
    {
        // The 7 shows that CubicRoots appends and keeps earlier entries, hence the offset of 1
        // below.
        std::vector<double> roots{7};
        CubicRoots(c.a, c.b, c.c, roots);
        // A fatal check, since the loop would otherwise index past a short result.
        ASSERT_EQ(roots.size(), c.roots.size() + 1) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(roots[0], 7);
        for (std::size_t i = 0; i < c.roots.size(); ++i)
        {
            EXPECT_NEAR(roots[i + 1], c.roots[i], 1e-12) << c.a << " " << c.b << " " << c.c;
            // Each root solves the cubic, to rounding of the terms.
            const double x = roots[i + 1];
            EXPECT_NEAR(((x + c.a) * x + c.b) * x + c.c, 0.0, 1e-11);
        }
    }
}
}  // namespace
