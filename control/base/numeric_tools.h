// Small numeric tools shared by the material models and the linear solvers.
#pragma once

#include <vector>

// 1 for any positive value, however small; 0 for a value that is not positive
// but closer to zero than the machine epsilon, and for NaN; -1 otherwise.
int SignWithTolerance(double value);

// The smallest entry that is >= 0; the largest double when there is none
// (also for an empty vector). NaN entries are passed over.
double MinNonNegative(const std::vector<double>& values);

// The largest entry when it exceeds the smallest positive normal double,
// otherwise that smallest normal double (also for an empty vector).
double MaxOfVector(const std::vector<double>& values);

// Appends the real roots of x^3 + a x^2 + b x + c = 0 to roots (entries already
// there stay in front): three roots when the discriminant is negative, a
// double root as the last two of three, or the one real root.
void CubicRoots(double a, double b, double c, std::vector<double>& roots);
