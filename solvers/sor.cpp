// Successive over-relaxation: row by row,
// x[j] -= omega (sum_k A(j, k) x[k] - b[j]) / A(j, j), with the x values as
// updated so far in the sweep.
#include <vector>

#include "geometry/vector_arithmetic.h"
#include "solvers/linear_solvers.h"
#include "solvers/solver_frame.h"
#include "solvers/solver_settings.h"
#include "solvers/storage_models.h"

int32_t SolveSOR(double* b, double* x, long n)
{
    SolverFrame frame("SolveSOR", b, x, n, 2);
    const int size = frame.Size();
    double* r = frame.Vector(0);
    double* diagonal = frame.Vector(1);
    int32_t result = 0;
    if (frame.Begin(r, result)) return result;
    // The rows of the (transformed) matrix, taken once: it does not change
    // during the solve.
    CompressedRowExport rows;
    CurrentMatrixExportCSR(rows, nullptr, nullptr, nullptr, nullptr);
    const int32_t* start = rows.row_starts.data();
    const int32_t* column = rows.columns.data();
    const double* value = rows.values.data();
    for (int j = 0; j < size; ++j)
    {
        double row_max = 0.0;
        diagonal[j] = 0.0;
        for (int32_t p = start[j] - 1; p < start[j + 1] - 1; ++p)
        {
            row_max = MMaxOfTwo(row_max, std::fabs(value[p]));
            if (column[p] == j + 1) diagonal[j] += value[p];
        }
        if (!UsableDiagonal(diagonal[j], row_max)) return frame.Fail(0, VanishingDiagonal(j));
    }
    const double omega = solver_relaxation;
    for (int32_t count = 1;; ++count)
    {
        for (int j = 0; j < size; ++j)
        {
            double s = 0.0;
            for (int32_t p = start[j] - 1; p < start[j + 1] - 1; ++p)
                s += value[p] * x[column[p] - 1];
            x[j] -= omega * (s - b[j]) / diagonal[j];
        }
        frame.Residual(r);
        if (frame.Stop(MVectorNorm(r, size), count, result)) return result;
    }
}
