/*
 * Works on caller-owned arrays through a few small kernels. The geometry functions form difference
 * vectors and pass them to the cross product, inner product and norm; lines and planes are first
 * tested for degeneracy, since a direction or normal is divided by its length. The matrix products
 * check their sizes before writing. The scalar functions at the end choose a branch by range or
 * sign.
 */
#include "geometry/vector_arithmetic.h"

#include <cmath>
#include <string>

#include "control/base/messages.h"

namespace
{
// d = b - a
void Difference(const double* b, const double* a, double* d)
{
    for (int i = 0; i < 3; ++i) d[i] = b[i] - a[i];
}

// Unit direction of the line through a and b, u = (b - a) / (L + eps); ends
// the run with the caller's message when L < eps.
void LineDirection(const double* a, const double* b, double* u, const char* message)
{
    Difference(b, a, u);
    const double length = MVectorNorm(u, 3);
    if (length < kGeometryEpsilon) ExitWithError(message);
    // The added epsilon leaves u a trace shorter than 1 for short lines; from length 4 upward it
    // vanishes in rounding.
    for (int i = 0; i < 3; ++i) u[i] /= length + kGeometryEpsilon;
}
// Reports the size mismatches of a matrix-vector product; true when there is
// none.
bool ProductSizesMatch(const char* product, bool operand_matches, bool result_matches)
{
    // Both tests run before returning, so a call with two wrong sizes reports both.
    if (!operand_matches)
        MsgError(std::string(product) + ": Groesse von Matrix und Vektor passen nicht");
    if (!result_matches)
        MsgError(std::string(product) + ": Groesse von Ergebnis-Vektor stimmt nicht");
    return operand_matches && result_matches;
}
}  // namespace

// With a unit direction u the cross product has length |p - a| sin(angle), which is the distance.
// For a = (0,0,0), b = (2,0,0), p = (5,3,0) it is (0,0,-3), giving 3, though the foot lies beyond
// b.
double CalcDistancePointToLine(const double* p, const double* a, const double* b)
{
    double u[3];
    LineDirection(a, b, u, "\n FEHLER IN CalcDistancePointToLine: Laenge ist Null !!!");
    double pa[3], c[3];
    Difference(p, a, pa);
    // |(p - a) x u|
    MCrossProduct(pa, u, c);
    return MVectorNorm(c, 3);
}

double MCalcProjectionOfPointOnLine(const double* p, const double* a, const double* b, double* q)
{
    double u[3];
    LineDirection(a, b, u, "\n Fehler in MCalcProjectionOfPointOnLine: Laenge ist Null !!!");
    double pa[3];
    Difference(p, a, pa);
    // q = a + ((p - a) . u) u
    const double t = MInnerProduct(pa, u, 3);
    // t is not limited to the segment. q must not share storage with p, which is read again for
    // the returned distance.
    for (int i = 0; i < 3; ++i) q[i] = a[i] + t * u[i];
    return MPointDistance(q, p);
}

double CalcDistancePointToPlane(const double* p, const double* a, const double* b, const double* c)
{
    double ba[3], ca[3], n[3], pa[3];
    Difference(b, a, ba);
    Difference(c, a, ca);
    MCrossProduct(ba, ca, n);
    const double norm = MVectorNorm(n, 3);
    // The tested value is twice the triangle's area, so it shrinks with the square of the size:
    // perpendicular sides of 1e-8 give 1e-16 and end the run.
    if (norm < kGeometryEpsilon)
        ExitWithError("\n FEHLER IN CalcDistancePointToPlane: Flaeche ist Null !!!");
    Difference(p, a, pa);
    // ((p - a) . n) / (|n| + eps)
    return MDotProduct3(pa, n) / (norm + kGeometryEpsilon);
}

// Half the parallelogram spanned at p0; legs of 3 and 4 at a right angle give 12 / 2 = 6.
// Collinear points give 0 rather than an error.
double MTriangleArea(const double* p0, const double* p1, const double* p2)
{
    double u[3], v[3], c[3];
    Difference(p2, p0, u);
    Difference(p1, p0, v);
    // |(p2 - p0) x (p1 - p0)| / 2
    MCrossProduct(u, v, c);
    return 0.5 * MVectorNorm(c, 3);
}

double MTetrahedronVolume(const double* p0, const double* p1, const double* p2, const double* p3)
{
    // The edges from p3 form the rows; swapping two vertices flips only the determinant's sign,
    // which the absolute value removes.
    double m[9];
    Difference(p0, p3, m);
    Difference(p1, p3, m + 3);
    Difference(p2, p3, m + 6);
    // |det(p0 - p3, p1 - p3, p2 - p3)| / 6
    return std::fabs(MDeterminant3(m)) / 6.0;
}

double MPointDistance(const double* a, const double* b)
{
    double d[3];
    Difference(b, a, d);
    return MVectorNorm(d, 3);
}

void MCrossProduct(const double* a, const double* b, double* c)
{
    // All three components are computed before the first write: with c equal to a, storing c[0]
    // early would spoil the a[0] that the other two need.
    const double c0 = a[1] * b[2] - a[2] * b[1];
    const double c1 = a[2] * b[0] - a[0] * b[2];
    const double c2 = a[0] * b[1] - a[1] * b[0];
    c[0] = c0;
    c[1] = c1;
    c[2] = c2;
}

int GEOCrossProduct(const double* a, const double* b, double* c)
{
    MCrossProduct(a, b, c);
    return 1;
}

double MDotProduct3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double MDeterminant3(const double* m)
{
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] -
           m[0] * m[5] * m[7] - m[1] * m[3] * m[8];
}

double MVectorNorm(const double* v, int n)
{
    // The squares overflow for entries beyond about 1e154, although the norm itself would still
    // fit.
    return std::sqrt(MInnerProduct(v, v, n));
}

double MNormalizeVector(double* v, int n)
{
    if (n <= 0) return 0.0;
    const double norm = MVectorNorm(v, n);
    // Only an exact zero is caught; a tiny nonzero norm still divides.
    if (norm == 0.0) return 0.0;
    for (int i = 0; i < n; ++i) v[i] /= norm;
    return norm;
}

double MInnerProduct(const double* x, const double* y, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i] * y[i];
    return sum;
}

void MZeroVector(double* v, int n)
{
    for (int i = 0; i < n; ++i) v[i] = 0.0;
}

void MZeroMatrix(double* m, int rows, int cols)
{
    // Each size is tested alone, because two negative ones would have a positive product.
    if (rows <= 0 || cols <= 0) return;
    const long count = static_cast<long>(rows) * cols;
    for (long i = 0; i < count; ++i) m[i] = 0.0;
}

void MAddScaledVector(double* y, double a, const double* x, int n)
{
    for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

void MCopyVector(const double* source, double* destination, int n)
{
    if (!source || !destination)
    {
        MsgError("Fehler in MLoeschVec");
        return;
    }
    MAssignVector(destination, source, n);
}

void MAssignVector(double* destination, const double* source, int n)
{
    // Copying runs from the front, so overlapping arrays come out right only when destination does
    // not start inside source after its first element.
    for (int i = 0; i < n; ++i) destination[i] = source[i];
}

int MLinearCombination(const double* x, double a, const double* y, double b, double* z, int n)
{
    // Only 1 and the double just below it pass this test. z may be x or y, since each entry is
    // read before it is written.
    const bool a_is_one = IsOneWithinEpsilon(a);
    const bool b_is_one = IsOneWithinEpsilon(b);
    if (a_is_one && b_is_one)
        for (int i = 0; i < n; ++i) z[i] = x[i] + y[i];
    else if (a_is_one)
        for (int i = 0; i < n; ++i) z[i] = x[i] + b * y[i];
    else if (b_is_one)
        for (int i = 0; i < n; ++i) z[i] = a * x[i] + y[i];
    else
        for (int i = 0; i < n; ++i) z[i] = a * x[i] + b * y[i];
    return 1;
}

int MMultVecMat(const double* x, int x_length, const double* M, int rows, int cols, double* y,
                int y_length)
{
    if (!ProductSizesMatch("MMultVecMat", x_length == rows, y_length == cols)) return 1;
    // The rows are added up into y, so it must start at zero and must not overlap x. With M = [1
    // 2; 3 4] and x = (1, 10), y becomes (31, 42).
    MZeroVector(y, cols);
    for (int i = 0; i < rows; ++i)
    {
        const double* row = M + static_cast<long>(i) * cols;
        for (int j = 0; j < cols; ++j) y[j] += x[i] * row[j];
    }
    return 1;
}

int MMultMatVec(const double* M, int rows, int cols, const double* x, int x_length, double* y,
                int y_length)
{
    if (!ProductSizesMatch("MMultMatVec", cols == x_length, rows == y_length)) return 1;
    // y must not overlap x, which every row reads again. M = [1 2; 3 4] and x = (1, 10) give (21,
    // 43).
    for (int i = 0; i < rows; ++i) y[i] = MInnerProduct(M + static_cast<long>(i) * cols, x, cols);
    return 1;
}

double MMinOfTwo(double a, double b)
{
    // A comparison with NaN is false, so b is returned then.
    return a < b ? a : b;
}

double MMaxOfTwo(double a, double b)
{
    return a > b ? a : b;
}

double MClampToRange(double lower, double value, double upper)
{
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

double MLangevinFunction(double x)
{
    // NaN fails both range tests below and would otherwise come out as 1.
    if (std::isnan(x)) return 0.0;
    if (x < 0.01)
    {
        // x/3 - x^3/45 + 2x^5/945
        const double x2 = x * x;
        // For small positive x, coth(x) and 1/x nearly cancel: at 0.01 both are about 100 and
        // differ by 0.0033, so subtracting would lose digits.
        return x * ((0.0021164021164021165 * x2 - 0.022222222222222223) * x2 + 0.3333333333333333);
    }
    if (x < 20.0)
    {
        // coth(x) - 1/x
        const double ep = std::exp(x);
        const double em = std::exp(-x);
        return (ep + em) / (ep - em) - 1.0 / x;
    }
    return 1.0;
}

double MMinmodLimiter(double a, double b)
{
    if (a * b < 0.0) return 0.0;
    // With equal signs the argument of smaller magnitude wins: (2, 3) gives 2 and (-2, -3) gives
    // -2.
    return std::fabs(b) > std::fabs(a) ? a : b;
}

double MSuperbeeLimiter(double a, double b)
{
    if (a * b < 0.0) return 0.0;
    // max(min(|b|, 2|a|), min(|a|, 2|b|)) with the sign of a
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    // For a = 1, b = 3 the minima are 2 and 1, so the result is 2; for -1 and -3 it is -2.
    const double m = MMaxOfTwo(MMinOfTwo(fb, 2.0 * fa), MMinOfTwo(fa, 2.0 * fb));
    return a > 0.0 ? m : -m;
}

double MNegativeMinLimiter(double a, double b)
{
    // The running minimum starts at 0, so the result is never positive: a = 2, b = 5 gives -5,
    // while two negative arguments give 0.
    const double m = -a < 0.0 ? -a : 0.0;
    return -b < m ? -b : m;
}
