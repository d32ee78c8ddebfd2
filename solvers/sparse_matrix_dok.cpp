#include "solvers/sparse_matrix_dok.h"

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
    if (rows < 0 || cols < 0) throw std::bad_alloc();
    row_maps.resize(static_cast<std::size_t>(rows));
}

double& SparseMatrixDOK::At(long row, long column)
{
    RequireRow(row, rows, "At");
    return row_maps[row][column];
}

const SparseMatrixDOK::Row& SparseMatrixDOK::RowEntries(long row) const
{
    RequireRow(row, rows, "RowEntries");
    return row_maps[row];
}

SparseMatrixDOK::Row& SparseMatrixDOK::RowEntries(long row)
{
    RequireRow(row, rows, "RowEntries");
    return row_maps[row];
}

void SparseMatrixDOK::SetAllStored(double value)
{
    for (Row& row : row_maps)
        for (auto& entry : row) entry.second = value;
}

}  // namespace Math_Group
