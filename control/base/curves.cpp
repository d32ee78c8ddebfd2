#include "control/base/curves.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "control/base/messages.h"
#include "control/base/numeric_tools.h"

std::vector<CurveEntry> curve_table{CurveEntry{{1.0, 1.0}}};
int curve_count = 1;

namespace
{
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
// 2^1022: the slope given for an interval of zero length.
constexpr double kSteepSlope = 4.49423283715579e307;

// The curve with number k; ends the run when there is none.
const CurveEntry& DefinedCurve(int k)
{
    if (k < 0 || k >= curve_count || k >= static_cast<int>(curve_table.size()) ||
        curve_table[static_cast<std::size_t>(k)].PointCount() == 0)
    {
        MsgLine("");
        MsgText("PANIC! Curve ");
        MsgLong(k);
        MsgLine(" is requested but not defined!");
        ExitFatal();
    }
    return curve_table[static_cast<std::size_t>(k)];
}

// The first i >= 1 with x <= x_i, for a curve of two or more points whose x
// never decreases; the last point when there is none (x is NaN).
int FirstPointNotBelow(const CurveEntry& curve, double x)
{
    int low = 1;
    int high = curve.PointCount() - 1;
    while (low < high)
    {
        int middle = low + (high - low) / 2;
        if (x <= curve.X(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

// Where x lies against the range of the curve: -1 below its first x, 1 above
// its last x (valid then 0), 0 within it (valid 1).
int RangeSide(const CurveEntry& curve, double x, int& valid)
{
    valid = 0;
    if (x < curve.X(0))
        return -1;
    if (x > curve.X(curve.PointCount() - 1))
        return 1;
    valid = 1;
    return 0;
}

// x and y from the first two words of a curve line.
bool ReadPoint(const std::string& line, double& x, double& y)
{
    LineValues values(line);
    std::string first, second;
    return values.Read(first) && values.Read(second) && ParseDouble(first, x) &&
           ParseDouble(second, y) && std::isfinite(x) && std::isfinite(y);
}
}  // namespace

namespace
{
// A curve being read: its points, and the number it gets once it has any.
struct CurveBlock
{
    CurveEntry curve;
    int number = 0;
};

// Every line of a curve block is a point "x y".
void ReadCurvePoint(CurveBlock& block, BlockScan& scan)
{
    double x, y;
    if (!ReadPoint(scan.line, x, y))
        scan.file.Fail("#CURVE", "\"" + scan.line +
                                     "\" does not begin with two finite numbers x and y");
    CurveEntry& curve = block.curve;
    if (curve.PointCount() > 0 && x < curve.X(curve.PointCount() - 1))
        scan.file.Fail("#CURVE", "x values of curve " + std::to_string(block.number) + " decrease");
    curve.points.push_back(x);
    curve.points.push_back(y);
}

// A curve block has no keywords, only point lines.
const KeywordTable<CurveBlock> kCurveTable{
    {}, BlockEnd::DataMark, KeywordText::Stripped, KeywordTests::FirstMatch, '\0', ReadCurvePoint};
}  // namespace

void CURRead(const std::string& base_path)
{
    curve_table.assign(1, CurveEntry{{1.0, 1.0}});
    curve_count = 1;

    KeywordFile file(base_path + ".nqd", "CURRead");
    if (!file.IsOpen())
        return;
    std::cout << "CURRead" << std::endl;
    ReadBlocks(file, {"#CURVE"}, [&file] { return ReadCurveBlock(file); });
}

KeywordFile::Position ReadCurveBlock(KeywordFile& file)
{
    CurveBlock block;
    block.number = curve_count;  // the number of this curve when it has points
    const KeywordFile::Position end = ScanBlock(block, file, kCurveTable);
    if (block.curve.PointCount() > 0)
    {
        block.curve.points.shrink_to_fit();
        curve_table.push_back(std::move(block.curve));
        curve_count = static_cast<int>(curve_table.size());
    }
    return end;
}

double CurveValue(int k, int method, double x, int& valid)
{
    if (k == 0)
    {
        valid = 1;
        return 1.0;
    }
    const CurveEntry& curve = DefinedCurve(k);
    const int n = curve.PointCount();
    const int side = RangeSide(curve, x, valid);
    if (side != 0)
        return side < 0 ? curve.Y(0) : curve.Y(n - 1);
    if (n == 1)
        return curve.Y(0);

    const int i = FirstPointNotBelow(curve, x);
    if (method == 1)
        return curve.Y(i);
    const double dx = curve.X(i) - curve.X(i - 1);
    if (dx == 0.0)  // x at a jump on the first point: the value before the jump
        return curve.Y(i - 1);
    // y = y_{i-1} + (y_i - y_{i-1}) / (x_i - x_{i-1}) * (x - x_{i-1})
    return curve.Y(i - 1) + (curve.Y(i) - curve.Y(i - 1)) / dx * (x - curve.X(i - 1));
}

double CurveValueInverse(int k, int, double y, int& valid)
{
    const CurveEntry& curve = DefinedCurve(k);
    const int n = curve.PointCount();
    valid = 1;
    const bool increasing = curve.Y(n - 1) > curve.Y(0);
    int i = n - 1;
    if (increasing)
    {
        if (y < curve.Y(0))
        {
            valid = 0;
            return curve.X(0);
        }
        if (y > curve.Y(n - 1))
        {
            valid = 0;
            return curve.X(n - 1);
        }
        for (int j = 1; j < n; ++j)
            if (y <= curve.Y(j))
            {
                i = j;
                break;
            }
    }
    else
    {
        if (y > curve.Y(0))
        {
            valid = 0;
            return curve.X(0);
        }
        if (y < curve.Y(n - 1))
        {
            valid = 0;
            return curve.X(n - 1);
        }
        for (int j = 1; j < n; ++j)
            if (y >= curve.Y(j))
            {
                i = j;
                break;
            }
    }
    if (n == 1)
        return curve.X(0);
    const double dy = curve.Y(i) - curve.Y(i - 1);
    if (dy == 0.0)  // y on a flat start: its first x
        return curve.X(i - 1);
    // x = x_{i-1} + (x_i - x_{i-1}) / (y_i - y_{i-1}) * (y - y_{i-1})
    return curve.X(i - 1) + (curve.X(i) - curve.X(i - 1)) / dy * (y - curve.Y(i - 1));
}

double CurveDerivative(int k, int method, double x, int& valid)
{
    if (k == 0)
    {
        valid = 1;
        return 1.0;
    }
    const CurveEntry& curve = DefinedCurve(k);
    const int n = curve.PointCount();
    const int side = RangeSide(curve, x, valid);
    if (n == 1)  // a constant
        return 0.0;
    int i;
    if (side < 0)
    {
        x = curve.X(0);
        i = 1;
    }
    else if (side > 0)
    {
        x = curve.X(n - 1);
        i = n - 1;
    }
    else
        i = FirstPointNotBelow(curve, x);

    if (method == 1 && 1 < i && i < n - 2)
    {
        // Central slopes at points i-1 and i, from halved values so that large
        // values do not overflow, blended linearly across the interval.
        const double slope_a = (0.5 * curve.Y(i) - 0.5 * curve.Y(i - 2)) /
                               (0.5 * curve.X(i) - 0.5 * curve.X(i - 2));
        const double slope_b = (0.5 * curve.Y(i + 1) - 0.5 * curve.Y(i - 1)) /
                               (0.5 * curve.X(i + 1) - 0.5 * curve.X(i - 1));
        const double g = (x - curve.X(i - 1)) / (curve.X(i) - curve.X(i - 1));
        return (1.0 - g) * slope_a + g * slope_b;
    }
    const double dx = curve.X(i) - curve.X(i - 1);
    if (std::fabs(dx) > kSmallestNormal)
        return (curve.Y(i) - curve.Y(i - 1)) / dx;
    // A jump: steep in the direction of the next interval; a jump on the last
    // point has none after it and takes its own direction.
    const double rise = i + 1 < n ? curve.Y(i + 1) - curve.Y(i) : curve.Y(i) - curve.Y(i - 1);
    return SignWithTolerance(rise) * kSteepSlope;
}
