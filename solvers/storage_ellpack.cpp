/*
 * Computes the model-6 product from a slot-by-slot copy of the rows, so that the inner loop runs
 * over all rows at a fixed slot. The product refreshes the copy first, and a revision comparison
 * skips that work while the rows are unchanged.
 */
#include "solvers/storage_ellpack.h"

#include <algorithm>

#include "solvers/storage_checks.h"

void M6BuildEllpack(M6Matrix& m)
{
    // The built flag covers a new matrix, whose built_revision of 0 says nothing about a finished
    // build.
    if (m.built && m.built_revision == m.revision) return;
    const int32_t n = m.dimension;
    int32_t width = 0;
    for (int32_t i = 0; i < n; ++i) width = std::max(width, m.rows.count[i]);
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(n);
    ResizeChecked(m.ellpack_columns, size, "M6ApplyMatVek", int32_t{0});
    ResizeChecked(m.ellpack_values, size, "M6ApplyMatVek", 0.0);
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t* column = m.rows.Index(i);
        const double* value = m.rows.Value(i);
        const int32_t count = m.rows.count[i];
        for (int32_t k = 0; k < width; ++k)
        {
            // With n = 3 and row lengths 1, 3, 2 the width is 3, and slot 2 of row 1 lies at 2 * 3
            // + 1 = 7. Padding with the row's own index keeps the lookup in x within range.
            const std::size_t p = static_cast<std::size_t>(k) * n + i;
            m.ellpack_columns[p] = k < count ? column[k] : i;
            m.ellpack_values[p] = k < count ? value[k] : 0.0;
        }
    }
    m.ellpack_width = width;
    m.built_revision = m.revision;
    m.built = true;
}

// y[i] = sum over slots k < w of value[k n + i] x[column[k n + i]]
void M6ApplyMatVek(const double* x, double* y)
{
    M2Matrix& rows = CurrentM2("M6ApplyMatVek");
    // The model is checked before the cast, as CurrentM2 returns the base type.
    if (rows.model != STORAGE_ELLPACK) MatrixStorageError("M6ApplyMatVek", 4);
    CheckVectors(x, y, "M6ApplyMatVek");
    M6Matrix& m = static_cast<M6Matrix&>(rows);
    M6BuildEllpack(m);
    const int32_t n = m.dimension;
    std::fill(y, y + n, 0.0);
    for (int32_t k = 0; k < m.ellpack_width; ++k)
    {
        const int32_t* column = m.ellpack_columns.data() + static_cast<std::size_t>(k) * n;
        const double* value = m.ellpack_values.data() + static_cast<std::size_t>(k) * n;
        for (int32_t i = 0; i < n; ++i) y[i] += x[column[i]] * value[i];
    }
}
