// The thresholds of the seven stopping criteria.
#include "solvers/stopping_criteria.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace
{
struct ThresholdCase
{
    int criterion;
    std::vector<double> r;
    double threshold;
};

// b = (0.3, 0.4), |b| = 0.5; x = (0, 2), |x| = 2; eps = 0.1. Criterion 3
// switches at |r0| = 1 (strictly above: relative); criterion 6 takes
// |A x0| = |b - r0|.
TEST(StopCriteria, ThresholdOfEveryCriterion)
{
    const std::vector<double> b = {0.3, 0.4}, x = {0.0, 2.0};
    const std::vector<double> unit = {0.6, 0.8}, large = {-2.7, -3.6}, small = {0.06, 0.08};
    const ThresholdCase cases[] = {
        {0, large, 0.1},   // eps
        {1, large, 0.05},  // eps |b|
        {2, large, 0.45},  // eps |r0| = 0.1 x 4.5
        {3, large, 0.45},  // |r0| > 1: eps |r0|
        {3, unit, 0.1},    // |r0| = 1: eps
        {3, small, 0.1},   // |r0| < 1: eps, not eps |r0|
        {4, large, 0.2},   // eps |x|
        {5, large, 0.45},  // eps max(0.5, 2, 4.5)
        {5, small, 0.2},   // eps max(0.5, 2, 0.1)
        {6, large, 0.5},   // eps max(0.5, |(3, 4)| = 5, 4.5)
        {6, unit, 0.1},    // eps max(0.5, |(-0.3, -0.4)| = 0.5, 1)
    };
    for (const ThresholdCase& c : cases)
    {
        SCOPED_TRACE(c.criterion);
        EXPECT_NEAR(StopThreshold(c.criterion, 0.1, b.data(), x.data(), c.r.data(), 2), c.threshold,
                    1e-15);
    }
}

TEST(StopCriteria, OnlyZeroToSixExist)
{
    for (int c = 0; c <= 6; ++c) EXPECT_TRUE(IsStopCriterion(c));
    EXPECT_FALSE(IsStopCriterion(-1));
    EXPECT_FALSE(IsStopCriterion(7));
    const double v = 1.0;
    PMX_EXPECT_FATAL(StopThreshold(7, 0.1, &v, &v, &v, 1),
                     "Error in the linear solver: stopping criterion 7 is not one of 0 to 6");
}
}  // namespace
