// Vector and geometry arithmetic on plain arrays of doubles, shared by every
// subsystem.
//
// A point or 3-vector is three consecutive doubles x, y, z. A vector of length
// n is n consecutive doubles with n passed beside it. A dense matrix of m rows
// and n columns is m*n doubles stored row by row (entry i, j at i*n + j).
// The functions keep no state and allocate nothing.
//
// Degenerate lines and planes end the run (exit code 1) after a message on
// standard output; size mismatches and null vectors are only reported through
// MsgError, and the arrays are then left untouched.
#pragma once

#include <cmath>

// Tolerance of the degenerate-geometry tests and of the shortcuts of
// MLinearCombination: the machine epsilon of doubles.
constexpr double kGeometryEpsilon = 2.220446049250313e-16;

// A factor that MLinearCombination and the solvers' fused updates replace by
// a plain sum: 1 within the machine epsilon.
inline bool IsOneWithinEpsilon(double f) { return std::fabs(f - 1.0) < kGeometryEpsilon; }

// --- Geometry on 3-D points -------------------------------------------------

// Distance of p from the infinite line through a and b.
double CalcDistancePointToLine(const double* p, const double* a, const double* b);
// Writes the foot q of the perpendicular from p on the line through a and b;
// returns the distance from q to p.
double MCalcProjectionOfPointOnLine(const double* p, const double* a, const double* b, double* q);
// Signed distance of p from the plane through a, b, c; positive on the side
// into which (b - a) x (c - a) points.
double CalcDistancePointToPlane(const double* p, const double* a, const double* b, const double* c);
double MTriangleArea(const double* p0, const double* p1, const double* p2);
double MTetrahedronVolume(const double* p0, const double* p1, const double* p2, const double* p3);
double MPointDistance(const double* a, const double* b);
// c = a x b (c may be a or b).
void MCrossProduct(const double* a, const double* b, double* c);
// c = a x b; returns 1.
int GEOCrossProduct(const double* a, const double* b, double* c);
double MDotProduct3(const double* a, const double* b);
// Determinant of a 3x3 matrix given as nine doubles row by row.
double MDeterminant3(const double* m);

// --- Vectors of length n ----------------------------------------------------

double MVectorNorm(const double* v, int n);
// Divides v by its Euclidean norm in place and returns the norm; a zero
// vector (or n <= 0) is left as it is and 0 is returned.
double MNormalizeVector(double* v, int n);
double MInnerProduct(const double* x, const double* y, int n);
// Nothing happens when n <= 0 (rows * cols <= 0).
void MZeroVector(double* v, int n);
void MZeroMatrix(double* m, int rows, int cols);
// y := y + a x
void MAddScaledVector(double* y, double a, const double* x, int n);
// destination := source; a null pointer is reported and nothing is copied.
void MCopyVector(const double* source, double* destination, int n);
// destination := source, no checks (note the argument order).
void MAssignVector(double* destination, const double* source, int n);
// z := a x + b y, without multiplying by a coefficient equal to 1; returns 1.
int MLinearCombination(const double* x, double a, const double* y, double b, double* z, int n);
// y := x^T M (y[j] = sum_i x[i] M[i,j]); returns 1, also after reporting a
// size mismatch (then y is left untouched).
int MMultVecMat(const double* x, int x_length, const double* M, int rows, int cols, double* y,
                int y_length);
// y := M x (y[i] = sum_j M[i,j] x[j]); returns 1, also after reporting a size
// mismatch (then y is left untouched).
int MMultMatVec(const double* M, int rows, int cols, const double* x, int x_length, double* y,
                int y_length);

// --- Scalars ----------------------------------------------------------------

double MMinOfTwo(double a, double b);
double MMaxOfTwo(double a, double b);
// lower when value < lower, else upper when value > upper, else value.
double MClampToRange(double lower, double value, double upper);
// coth(x) - 1/x; a series below 0.01, exactly 1 from 20 on, 0 for NaN.
double MLangevinFunction(double x);
double MMinmodLimiter(double a, double b);
double MSuperbeeLimiter(double a, double b);
// min(0, -a, -b)
double MNegativeMinLimiter(double a, double b);
