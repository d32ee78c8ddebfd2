/*
 * Keeps each matrix row as a vector sorted by column, so lookups can use binary search. At creates
 * missing entries, while RowEntries and SetAllStored work only on those already present. Row
 * access first passes through RequireRow.
 */
#include "solvers/sparse_matrix_dok.h"

#include <algorithm>
#include <new>
#include <string>

#include "control/base/messages.h"

namespace Math_Group
{
namespace
{
void RequireRow(long row, long rows, const char* caller)
{
    if (row < 0 || row >= rows)
        ExitWithError(std::string("Math_Group::SparseMatrixDOK::") + caller + ": row " +
                      std::to_string(row) + " is outside the matrix of " + std::to_string(rows) +
                      " rows");
}
}  // namespace

SparseMatrixDOK::SparseMatrixDOK(long row_count, long column_count)
    : rows(row_count), cols(column_count)
{
    // Tested before the cast below, which would turn a negative row count into a huge unsigned
    // size.
    if (rows < 0 || cols < 0) throw std::bad_alloc();
    row_lists.resize(static_cast<std::size_t>(rows));
}

double& SparseMatrixDOK::At(long row, long column)
{
    RequireRow(row, rows, "At");
    Row& entries = row_lists[static_cast<std::size_t>(row)];
    // Finds the first entry whose column is not below the requested one: with columns 2, 5, 9 and
    // column 7 it stops at 9, so inserting there keeps the order.
    auto at = std::lower_bound(entries.begin(), entries.end(), column,
                               [](const std::pair<long, double>& e, long c) { return e.first < c; });
    if (at == entries.end() || at->first != column)
        at = entries.insert(at, {column, 0.0});
    return at->second;
}

const SparseMatrixDOK::Row& SparseMatrixDOK::RowEntries(long row) const
{
    RequireRow(row, rows, "RowEntries");
    return row_lists[static_cast<std::size_t>(row)];
}

SparseMatrixDOK::Row& SparseMatrixDOK::RowEntries(long row)
{
    RequireRow(row, rows, "RowEntries");
    return row_lists[static_cast<std::size_t>(row)];
}

void SparseMatrixDOK::SetAllStored(double value)
{
    for (Row& row : row_lists)
        for (auto& entry : row) entry.second = value;
}

}  // namespace Math_Group
