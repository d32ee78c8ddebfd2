// Dictionary-of-keys sparse matrix: one ordered map from column to value per
// row. Only entries that have been addressed are stored; a row is visited in
// ascending column order. Used by the flux-corrected transport of a process.
#pragma once

#include <map>
#include <vector>

namespace Math_Group
{
class SparseMatrixDOK
{
public:
    using Row = std::map<long, double>;

    SparseMatrixDOK(long row_count, long column_count);

    long Rows() const { return rows; }
    long Cols() const { return cols; }

    // The stored entry (row, column), inserted with value 0 when absent; a
    // row outside the matrix ends the run.
    double& At(long row, long column);
    // The stored entries of a row, by ascending column; a row outside the
    // matrix ends the run.
    const Row& RowEntries(long row) const;
    Row& RowEntries(long row);
    // Every stored entry = value; absent entries stay absent.
    void SetAllStored(double value);

private:
    long rows;
    long cols;
    std::vector<Row> row_maps;
};

}  // namespace Math_Group
