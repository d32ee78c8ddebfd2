/*
 * Keeps the whole matrix in one row-major array and works on whichever record is current. Entry
 * operations and products fetch that record through CurrentM1 and check their indices or vectors
 * before touching the data. Sets and increments also widen a recorded band, which the Dirichlet
 * elimination relies on to visit only positions that can hold non-zeros. Resizing and zeroing
 * reset values and band together, so the two stay consistent.
 */
#include "solvers/storage_dense.h"

#include <algorithm>
#include <cstdlib>

#include "solvers/storage_checks.h"

namespace
{
bool IsDenseModel(int model)
{
    return model == STORAGE_DENSE;
}

std::size_t At(const M1Matrix& m, long i, long j)
{
    // Both factors are widened before the product, since 50000 * 50000 = 2.5e9 exceeds int32_t.
    // With dimension 4, entry (2, 1) lies at 2 * 4 + 1 = 9.
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(m.dimension) +
           static_cast<std::size_t>(j);
}

void RaiseBandWidth(M1Matrix& m, long i, long j)
{
    // The band only grows here; overwriting an entry with 0 does not narrow it.
    m.band_width = std::max(m.band_width, static_cast<int32_t>(std::labs(i - j)));
}
}  // namespace

M1Matrix& CurrentM1(const char* name)
{
    return CurrentRecordOf<M1Matrix>(name, IsDenseModel);
}

StorageMatrix* M1CreateMatrix(long dimension, int model, int)
{
    const int32_t n = CheckedDimension(dimension, "M1CreateMatrix");
    M1Matrix* m = NewRecordChecked<M1Matrix>("M1CreateMatrix");
    m->dimension = n;
    m->model = model;
    m->allocated_dimension = n;
    ResizeChecked(m->data, static_cast<std::size_t>(n) * static_cast<std::size_t>(n),
                  "M1CreateMatrix", 0.0);
    current_matrix = m;
    return m;
}

StorageMatrix* M1DeleteMatrix()
{
    delete &CurrentM1("M1DeleteMatrix");
    current_matrix = nullptr;
    return nullptr;
}

// The contents are not kept: the layout depends on the dimension.
void M1ResizeMatrix(long dimension)
{
    M1Matrix& m = CurrentM1("M1ResizeMatrix");
    const int32_t n = CheckedDimension(dimension, "M1ResizeMatrix");
    m.dimension = n;
    // Shrinking keeps the larger array, so growing back up to allocated_dimension needs no new
    // storage.
    if (n > m.allocated_dimension)
    {
        ResizeChecked(m.data, static_cast<std::size_t>(n) * static_cast<std::size_t>(n),
                      "M1ResizeMatrix", 0.0);
        m.allocated_dimension = n;
    }
    std::fill(m.data.begin(), m.data.end(), 0.0);
    m.band_width = 0;
}

void M1ZeroMatrix()
{
    M1Matrix& m = CurrentM1("M1ZeroMatrix");
    std::fill(m.data.begin(), m.data.end(), 0.0);
    m.band_width = 0;
}

void M1Set(long i, long j, double x)
{
    M1Matrix& m = CurrentM1("M1Set");
    CheckEntryIndices(i, j, m.dimension, "M1Set");
    m.data[At(m, i, j)] = x;
    RaiseBandWidth(m, i, j);
}

void M1Inc(long i, long j, double x)
{
    M1Matrix& m = CurrentM1("M1Inc");
    CheckEntryIndices(i, j, m.dimension, "M1Inc");
    m.data[At(m, i, j)] += x;
    RaiseBandWidth(m, i, j);
}

void M1Mul(long i, long j, double x)
{
    M1Matrix& m = CurrentM1("M1Mul");
    CheckEntryIndices(i, j, m.dimension, "M1Mul");
    // The band needs no update, because a position outside it holds 0 and scaling does not fill
    // it.
    m.data[At(m, i, j)] *= x;
}

double M1Get(long i, long j)
{
    M1Matrix& m = CurrentM1("M1Get");
    CheckEntryIndices(i, j, m.dimension, "M1Get");
    return m.data[At(m, i, j)];
}

// y[i] = sum_j A(i,j) x[j]
void M1MatVek(const double* x, double* y)
{
    M1Matrix& m = CurrentM1("M1MatVek");
    CheckVectors(x, y, "M1MatVek");
    const int32_t n = m.dimension;
    for (int32_t i = 0; i < n; ++i)
    {
        const double* row = m.data.data() + At(m, i, 0);
        double sum = 0.0;
        for (int32_t j = 0; j < n; ++j) sum += row[j] * x[j];
        y[i] = sum;
    }
}

// y[j] = sum_i A(i,j) x[i]
void M1MatTVek(const double* x, double* y)
{
    M1Matrix& m = CurrentM1("M1MatTVek");
    CheckVectors(x, y, "M1MatTVek");
    const int32_t n = m.dimension;
    // The rows are accumulated into y, so it must start at 0 and must not be the same array as x.
    std::fill(y, y + n, 0.0);
    for (int32_t i = 0; i < n; ++i)
    {
        const double* row = m.data.data() + At(m, i, 0);
        for (int32_t j = 0; j < n; ++j) y[j] += row[j] * x[i];
    }
}

void M1VisitRow(long i, RowEntryVisitor visit, void* context)
{
    M1Matrix& m = CurrentM1("M1VisitRow");
    CheckEntryIndices(i, i, m.dimension, "M1VisitRow");
    const int32_t n = m.dimension;
    for (int32_t j = 0; j < n; ++j)
        visit(context, j, m.data[At(m, static_cast<int32_t>(i), j)]);
}

void M1EliminateDirichlet(long row, double value, double* b, double d)
{
    M1Matrix& m = CurrentM1("MXRandbed");
    const long n = m.dimension;
    // For n = 7, row 5 and band width 2 the loop covers i = 3 to 6; beyond that, row and column
    // hold only zeros.
    const long first = std::max(row - m.band_width, 0L);
    const long last = std::min(row + m.band_width + 1, n);
    for (long i = first; i < last; ++i)
    {
        b[i] -= m.data[At(m, i, row)] * value;
        m.data[At(m, row, i)] = 0.0;
        m.data[At(m, i, row)] = 0.0;
    }
    // The loop has also altered b[row] and cleared the diagonal, so both are written after it. The
    // caller therefore has to pick d before the call.
    b[row] = d * value;
    CurrentMatrixSet(row, row, d);
}
