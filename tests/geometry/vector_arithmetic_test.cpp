// Vector and geometry arithmetic on plain arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "geometry/vector_arithmetic.h"
#include "test_support.h"

namespace
{
// Checks vector, geometry and limiter functions against small cases worked out by hand on plain
// arrays. The helper here redirects standard output, runs a callable and hands back what was
// printed, so that messages can be compared in full; calls that end the run go through
// PMX_EXPECT_FATAL instead. Each test builds its own arrays and shares none with the others.
// Within a test the order can matter, since several functions overwrite their input and later
// checks read the changed values.
std::string CapturedStdout(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    // Empties the C buffer while the redirection still stands, so that buffered text lands in the
    // capture.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(PointGeometry, DistancesAndProjection)
{
    const double p[3] = {0, 1, 0}, a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    EXPECT_NEAR(CalcDistancePointToLine(p, a, b), 1.0, 1e-15);
    // Off-axis line: distance of (1, 0, 0) from the line through 0 and (1, 1, 0)
    const double c[3] = {1, 1, 0}, q0[3] = {1, 0, 0};
    // The foot of the perpendicular is (0.5, 0.5, 0), so the distance is sqrt(0.25 + 0.25).
    EXPECT_NEAR(CalcDistancePointToLine(q0, a, c), std::sqrt(0.5), 1e-15);

    double q[3];
    const double r[3] = {2, 3, 4};
    // The return value is the distance, and q receives the foot: (2, 3, 4) drops to (2, 0, 0) on
    // the x axis.
    EXPECT_NEAR(MCalcProjectionOfPointOnLine(r, a, b, q), 5.0, 1e-14);  // sqrt(3^2 + 4^2)
    EXPECT_NEAR(q[0], 2.0, 1e-14);
    EXPECT_NEAR(q[1], 0.0, 1e-15);
    EXPECT_NEAR(q[2], 0.0, 1e-15);

    const double top[3] = {0, 0, 2}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    EXPECT_NEAR(CalcDistancePointToPlane(top, a, x, y), 2.0, 1e-14);
    // The distance is signed: swapping the last two points turns the plane's normal round, and +2
    // becomes -2.
    EXPECT_NEAR(CalcDistancePointToPlane(top, a, y, x), -2.0, 1e-14);

    const double d[3] = {3, 4, 0};
    EXPECT_DOUBLE_EQ(MPointDistance(a, d), 5.0);
}

TEST(PointGeometry, AreaVolumeAndProducts)
{
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0}, p3[3] = {0, 0, 1};
    EXPECT_DOUBLE_EQ(MTriangleArea(p0, p1, p2), 0.5);
    // Every corner order gives 1/6.
    const double* corners[4] = {p0, p1, p2, p3};
    int order[4] = {0, 1, 2, 3};
    // next_permutation starts from the sorted order and returns false after the last one, so all
    // 24 orders run. Half of them have a negative triple product, which the volume must not show.
    do
    {
        EXPECT_NEAR(MTetrahedronVolume(corners[order[0]], corners[order[1]], corners[order[2]],
                                       corners[order[3]]),
                    1.0 / 6.0, 1e-16);
    } while (std::next_permutation(order, order + 4));

    double c[3];
    MCrossProduct(p1, p2, c);
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 1.0);
    double in_place[3] = {1, 0, 0};
    // The output is also the first operand, so the inputs must be read before anything is written.
    // Storing c[0] = 0 early would turn c[2] = 1 * 1 - 0 * 0 into 0.
    EXPECT_EQ(GEOCrossProduct(in_place, p2, in_place), 1);
    EXPECT_EQ(in_place[2], 1.0);
    EXPECT_EQ(in_place[0], 0.0);

    const double u[3] = {1, 2, 3}, v[3] = {4, -5, 6};
    EXPECT_DOUBLE_EQ(MDotProduct3(u, v), 12.0);
    const double m[9] = {2, 0, 1, 1, 3, 2, 1, 1, 1};  // det = 2(3-2) - 0 + 1(1-3) = 0
    EXPECT_DOUBLE_EQ(MDeterminant3(m), 0.0);
    // Expanded along the first row: 1 (0 - 24) - 2 (0 - 20) + 3 (0 - 5) = -24 + 40 - 15 = 1.
    const double m2[9] = {1, 2, 3, 0, 1, 4, 5, 6, 0};  // det = 1
    EXPECT_DOUBLE_EQ(MDeterminant3(m2), 1.0);
}

TEST(PointGeometry, DegenerateLinesAndPlanesEndTheRun)
{
    const double p[3] = {0, 1, 0}, a[3] = {1, 1, 1}, b[3] = {2, 0, 0};
    double q[3];
    // Passing a twice gives a line of length zero, which has no direction; the run ends instead of
    // dividing by that length.
    PMX_EXPECT_FATAL(CalcDistancePointToLine(p, a, a),
                     "\n FEHLER IN CalcDistancePointToLine: Laenge ist Null !!!");
    PMX_EXPECT_FATAL(MCalcProjectionOfPointOnLine(p, a, a, q),
                     "\n Fehler in MCalcProjectionOfPointOnLine: Laenge ist Null !!!");
    // The edges from a are (1, -1, -1) and (2, -2, -2); their cross product is exactly zero, so
    // the case does not hinge on rounding.
    const double c[3] = {3, -1, -1};  // on the line through a and b
    PMX_EXPECT_FATAL(CalcDistancePointToPlane(p, a, b, c),
                     "\n FEHLER IN CalcDistancePointToPlane: Flaeche ist Null !!!");
}

TEST(Vectors, NormsProductsAndCombinations)
{
    double v[4] = {3, 0, 4, 0};
    EXPECT_DOUBLE_EQ(MVectorNorm(v, 4), 5.0);
    // Returns the norm from before the scaling and changes v in place, so the plain norm has to be
    // checked first.
    EXPECT_DOUBLE_EQ(MNormalizeVector(v, 4), 5.0);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);

    double zero[3] = {0, 0, 0};
    EXPECT_EQ(MNormalizeVector(zero, 3), 0.0);
    for (double z : zero)
        EXPECT_EQ(z, 0.0);  // left as it was, no NaN

    const double x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
    EXPECT_DOUBLE_EQ(MInnerProduct(x, y, 3), 32.0);

    double s[3] = {1, 1, 1};
    MAddScaledVector(s, 2.0, x, 3);
    EXPECT_DOUBLE_EQ(s[2], 7.0);

    // The four coefficient cases of z = a x + b y.
    struct Case
    {
        // z0 is the first entry only, from x[0] = 1 and y[0] = 4: for a = 2, b = -1 it is 2 - 4 =
        // -2.
        double a, b, z0;
    } cases[] = {{1.0, 1.0, 5.0}, {1.0, 2.0, 9.0}, {3.0, 1.0, 7.0}, {2.0, -1.0, -2.0}};
    for (const Case& c : cases)
    {
        double z[3];
        EXPECT_EQ(MLinearCombination(x, c.a, y, c.b, z, 3), 1);
        EXPECT_DOUBLE_EQ(z[0], c.z0) << c.a << " " << c.b;
    }
}

TEST(Vectors, ZeroingCopyingAndAssigning)
{
    double v[3] = {1, 2, 3};
    // A count of zero or less must leave the array alone, which the checks of v[0] and v[2]
    // confirm.
    MZeroVector(v, 0);
    MZeroVector(v, -2);
    MZeroMatrix(v, 0, 3);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[2], 3.0);
    MZeroMatrix(v, 1, 2);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 3.0);

    double d[3] = {0, 0, 0};
    const double src[3] = {7, 8, 9};
    MCopyVector(src, d, 3);
    EXPECT_EQ(d[2], 9.0);
    double e[3] = {0, 0, 0};
    MAssignVector(e, src, 2);
    EXPECT_EQ(e[1], 8.0);
    EXPECT_EQ(e[2], 0.0);

    // A null source and a null target each give one message. The whole output is compared,
    // trailing blanks included.
    EXPECT_EQ(CapturedStdout([] {
                  double t[2] = {5, 5};
                  MCopyVector(nullptr, t, 2);
                  MCopyVector(t, nullptr, 2);
              }),
              "\n!!!!!!!!  Fehler in MLoeschVec\n\n            "
              "\n!!!!!!!!  Fehler in MLoeschVec\n\n            ");
}

TEST(Vectors, MatrixVectorProducts)
{
    // M = [1 2 3; 4 5 6] (2 x 3)
    const double M[6] = {1, 2, 3, 4, 5, 6};
    const double x3[3] = {1, 0, -1}, x2[2] = {1, 1};
    // The 9s show that results replace the old content and are not added to it.
    double y2[2] = {9, 9}, y3[3] = {9, 9, 9};
    EXPECT_EQ(MMultMatVec(M, 2, 3, x3, 3, y2, 2), 1);
    EXPECT_DOUBLE_EQ(y2[0], -2.0);
    EXPECT_DOUBLE_EQ(y2[1], -2.0);
    // The vector stands on the left, so its length must match the rows and the result the columns:
    // 1 + 4, 2 + 5, 3 + 6.
    EXPECT_EQ(MMultVecMat(x2, 2, M, 2, 3, y3, 3), 1);
    EXPECT_DOUBLE_EQ(y3[0], 5.0);
    EXPECT_DOUBLE_EQ(y3[1], 7.0);
    EXPECT_DOUBLE_EQ(y3[2], 9.0);
}

TEST(Vectors, SizeMismatchesAreReportedAndTouchNothing)
{
    // In each case just one length is wrong for the 2 x 3 matrix, so the message expected is
    // unambiguous.
    struct Case
    {
        int which;  // 0: MMultMatVec, 1: MMultVecMat
        int x_length, y_length;
        const char* message;
    } cases[] = {
        {0, 3, 3, "\n!!!!!!!!  MMultMatVec: Groesse von Ergebnis-Vektor stimmt nicht\n\n            "},
        {0, 2, 2, "\n!!!!!!!!  MMultMatVec: Groesse von Matrix und Vektor passen nicht\n\n            "},
        {1, 3, 3, "\n!!!!!!!!  MMultVecMat: Groesse von Matrix und Vektor passen nicht\n\n            "},
        {1, 2, 2, "\n!!!!!!!!  MMultVecMat: Groesse von Ergebnis-Vektor stimmt nicht\n\n            "},
    };
    const double M[6] = {1, 2, 3, 4, 5, 6};
    const double x[4] = {1, 1, 1, 1};
    for (const Case& c : cases)
    {
        double y[4] = {42, 42, 42, 42};
        std::string out = CapturedStdout([&] {
            const int r = c.which == 0 ? MMultMatVec(M, 2, 3, x, c.x_length, y, c.y_length)
                                       : MMultVecMat(x, c.x_length, M, 2, 3, y, c.y_length);
            // The return value is 1 on a mismatch too, so a caller learns of it only from the
            // printed message.
            EXPECT_EQ(r, 1);
        });
        EXPECT_EQ(out, c.message);
        for (double v : y)
            EXPECT_EQ(v, 42.0);
    }
}

TEST(Scalars, MinMaxClampAndLimiters)
{
    EXPECT_EQ(MMinOfTwo(1, 2), 1);
    EXPECT_EQ(MMaxOfTwo(1, 2), 2);
    EXPECT_EQ(MClampToRange(0, 5, 1), 1);
    EXPECT_EQ(MClampToRange(0, -5, 1), 0);
    EXPECT_EQ(MClampToRange(0, 0.5, 1), 0.5);
    // lower above upper: below lower gives lower, anything else above upper gives upper
    EXPECT_EQ(MClampToRange(5, 3, 1), 5);
    EXPECT_EQ(MClampToRange(5, 7, 1), 1);

    struct Case
    {
        // The limiters share one signature and so fit one table. For superbee, (1, 3) gives
        // max(min(2, 3), min(1, 6)) = 2, and the MNegativeMinLimiter rows follow min(0, -a, -b).
        double (*limiter)(double, double);
        double a, b, expected;
    } cases[] = {
        {MMinmodLimiter, 2, -1, 0},      {MMinmodLimiter, 1, 1, 1},
        {MMinmodLimiter, 1, 3, 1},       {MMinmodLimiter, -3, -1, -1},
        {MSuperbeeLimiter, 2, -1, 0},    {MSuperbeeLimiter, 1, 3, 2},
        {MSuperbeeLimiter, -1, -3, -2},  {MSuperbeeLimiter, 1, 1.5, 1.5},
        {MNegativeMinLimiter, 1, -5, -1}, {MNegativeMinLimiter, -1, -5, 0},
        {MNegativeMinLimiter, 1, 3, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.limiter(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(Scalars, LangevinFunctionBranches)
{
    // The Taylor series x/3 - x^3/45 + 2x^5/945 in nested form. The comparisons below are exact,
    // so the order of operations here has to match that of the function.
    auto series = [](double x) {
        return x * ((0.0021164021164021165 * x * x - 0.022222222222222223) * x * x +
                    0.3333333333333333);
    };
    auto closed = [](double x) {
        return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x)) - 1.0 / x;
    };
    EXPECT_EQ(MLangevinFunction(0.0099), series(0.0099));
    EXPECT_EQ(MLangevinFunction(0.01), closed(0.01));
    // The choice of branch looks at x and not at |x|, so this negative argument takes the series
    // as well.
    EXPECT_EQ(MLangevinFunction(-0.5), series(-0.5));
    EXPECT_EQ(MLangevinFunction(0.0), 0.0);
    EXPECT_EQ(MLangevinFunction(20.0), 1.0);
    // e^x overflows here and the closed form would be infinity over infinity; the limit 1 is
    // returned instead.
    EXPECT_EQ(MLangevinFunction(1e6), 1.0);
    EXPECT_EQ(MLangevinFunction(std::numeric_limits<double>::quiet_NaN()), 0.0);
    // Both forms agree at the switch; the closed form loses about eps / x to
    // cancellation in e^x - e^-x there, times coth(x) = 100: ~2e-12.
    EXPECT_NEAR(MLangevinFunction(0.01), series(0.01), 3e-12);
    EXPECT_NEAR(MLangevinFunction(1.0), 1.0 / std::tanh(1.0) - 1.0, 1e-15);
}
}  // namespace
