// Curves: piecewise linear tables y(x) of the curve file (base path + ".nqd").
//
// Conditions, source terms and material models refer to a curve by its number.
// Curve 0 is the constant 1 (the single point (1, 1)), so that a reference to
// curve 0 multiplies by one; the curves of the file are numbered 1, 2, ... in
// file order, a block without points getting no number.
//
// The lookups take an interpolation method (1: step, that is the value at the
// right end of the interval; any other value: linear) and report through their
// valid flag whether the argument lay within the curve (1) or was clamped to an
// end point (0). A curve number that is not in the table ends the run.
#pragma once

#include <string>
#include <vector>

#include "control/base/keyword_file.h"

// One curve: its points x0, y0, x1, y1, ... in file order; x never decreases
// (jumps, two points with one x, are allowed).
struct CurveEntry
{
    std::vector<double> points;

    int PointCount() const { return static_cast<int>(points.size() / 2); }
    double X(int i) const { return points[2 * static_cast<std::size_t>(i)]; }
    double Y(int i) const { return points[2 * static_cast<std::size_t>(i) + 1]; }
};

// The curves of the run, entry 0 being the constant curve; curve_count is the
// number of entries. Filled once by CURRead, read for the rest of the run.
extern std::vector<CurveEntry> curve_table;
extern int curve_count;

// Makes a new table holding curve 0 and appends the "#CURVE" blocks of the
// curve file. A missing file leaves curve 0 alone, silently.
void CURRead(const std::string& base_path);

// Reads the points of one block, after its "#CURVE" line, up to the next line
// that holds '#' (or the end of the file), and appends the curve when it has
// points. Returns the position of the line that ended the block.
KeywordFile::Position ReadCurveBlock(KeywordFile& file);

double CurveValue(int curve, int method, double x, int& valid);
// The x at which the curve takes the value y (for curves monotonic in y); the
// second argument is not used.
double CurveValueInverse(int curve, int unused, double y, int& valid);
// The slope dy/dx at x. Method 1 blends the central slopes of the two ends of
// an inner interval; otherwise the slope of the interval. A jump gives a
// steep slope (2^1022) in the direction in which the curve goes on.
double CurveDerivative(int curve, int method, double x, int& valid);
