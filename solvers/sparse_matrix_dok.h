// Dictionary-of-keys sparse matrix: per row the stored entries as
// (column, value) pairs in ascending column order, held in one contiguous
// list per row. Only entries that have been addressed are stored. Used by
// the flux-corrected transport of a process.
#pragma once

#include <utility>
#include <vector>

namespace Math_Group
{
class SparseMatrixDOK
{
public:
    // A row's entries, (column, value), ascending by column.
    using Row = std::vector<std::pair<long, double>>;

    SparseMatrixDOK(long row_count, long column_count);

    long Rows() const { return rows; }
    long Cols() const { return cols; }

    // The stored entry (row, column), inserted with value 0 when absent (the
    // insertion moves the later entries of that row: references into the
    // row are good until the next insertion into it); a row outside the
    // matrix ends the run.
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
    std::vector<Row> row_lists;
};

}  // namespace Math_Group
