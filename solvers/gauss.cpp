// Gaussian elimination with partial pivoting, entry by entry through the
// operation table so that every storage model that keeps a general matrix
// serves. A = P^-1 L U is left in the matrix (L unit lower below the
// diagonal, U on and above it).
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "control/base/messages.h"
#include "solvers/linear_solvers.h"
#include "solvers/storage_checks.h"
#include "solvers/storage_models.h"

namespace
{
[[noreturn]] void Singular(long column)
{
    ExitWithError("Error in SolveGauss: the equation system is singular (column " +
                  std::to_string(column) + " has no non-zero pivot)");
}

// The first row l >= k with the strictly largest |A(l, k)|; -1 when the
// column is zero from row k on.
long PivotRow(long k, long n)
{
    long pivot = -1;
    double largest = 0.0;
    for (long l = k; l < n; ++l)
    {
        const double a = std::fabs(CurrentMatrixGet(l, k));
        if (a > largest)
        {
            largest = a;
            pivot = l;
        }
    }
    return pivot;
}
}  // namespace

int32_t SolveGauss(double* b, double* x, long n)
{
    if (!current_matrix) MatrixStorageError("SolveGauss", 1);
    CheckVectors(b, x, "SolveGauss");
    if (n != current_matrix->dimension)
        ExitWithError("Error in SolveGauss: the system has " + std::to_string(n) +
                      " equations, the current matrix " +
                      std::to_string(current_matrix->dimension));
    if (current_matrix->model == STORAGE_SYMMETRIC_COLUMNS)
        ExitWithError(
            "Error in SolveGauss: storage model 3 keeps only the upper triangle of a "
            "symmetric matrix and cannot hold the factors; choose another storage model");
    if (n == 0) return 0;
    std::vector<long> pivots(static_cast<std::size_t>(n - 1), 0);
    for (long k = 0; k + 1 < n; ++k)
    {
        const long pivot = PivotRow(k, n);
        if (pivot < 0) Singular(k);
        pivots[k] = pivot;
        if (pivot > k)
            for (long c = 0; c < n; ++c)
            {
                const double a = CurrentMatrixGet(k, c);
                CurrentMatrixCopy(k, c, pivot, c);
                CurrentMatrixSet(pivot, c, a);
            }
        const double akk = CurrentMatrixGet(k, k);
        for (long m = k + 1; m < n; ++m)
        {
            if (CurrentMatrixGet(m, k) == 0.0) continue;
            // l(m, k) = A(m, k) / A(k, k); A(m, c) -= A(k, c) l(m, k)
            CurrentMatrixDiv(m, k, akk);
            const double l = CurrentMatrixGet(m, k);
            for (long c = k + 1; c < n; ++c)
            {
                const double a = CurrentMatrixGet(k, c);
                if (a != 0.0) CurrentMatrixDec(m, c, a * l);
            }
        }
    }
    for (long i = 0; i + 1 < n; ++i)
        if (pivots[i] > i) std::swap(b[i], b[pivots[i]]);
    // L y = P b
    for (long i = 1; i < n; ++i)
        for (long j = 0; j < i; ++j) b[i] -= CurrentMatrixGet(i, j) * b[j];
    // U x = y
    for (long j = n - 1; j >= 0; --j)
    {
        for (long c = j + 1; c < n; ++c) b[j] -= CurrentMatrixGet(j, c) * b[c];
        const double d = CurrentMatrixGet(j, j);
        if (d == 0.0) Singular(j);
        b[j] /= d;
    }
    for (long i = 0; i < n; ++i) x[i] = b[i];
    return 0;
}
