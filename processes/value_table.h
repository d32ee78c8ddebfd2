// The node and element value tables of a process: one row per node (per
// element), one column per value name and time level.
//
// The table is kept column by column, and a column takes its memory with
// the first value stored in it that is not +0: until then it reads 0 in
// every row. A process defines many columns that a given model never fills
// (the fluxes, couplings and velocities a steady flow run does not ask for,
// the old level of an element value nobody sets); they cost nothing. A
// column once allocated stays so until the table is reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ValueTable
{
public:
    // rows x columns, every value 0, no column allocated.
    void Reset(std::size_t rows, std::size_t columns);
    // The table of the given width from its values row after row (the last
    // row may be incomplete: its missing cells read 0).
    void AssignRowMajor(std::size_t columns, const std::vector<double>& values);
    // Every value row after row.
    std::vector<double> RowMajor() const;

    std::size_t Rows() const { return rows_; }
    std::size_t Columns() const { return columns_.size(); }
    // Rows x columns, the cells the table describes (allocated or not).
    std::size_t Size() const { return rows_ * columns_.size(); }

    // Whether the table has the cell.
    bool Holds(long row, int column) const
    {
        return row >= 0 && column >= 0 && static_cast<std::size_t>(column) < columns_.size() &&
               static_cast<std::size_t>(row) < rows_;
    }
    // Unchecked cell access; the process checks row and column.
    double Get(std::size_t row, std::size_t column) const
    {
        const std::vector<double>& c = columns_[column];
        return c.empty() ? 0.0 : c[row];
    }
    void Set(std::size_t row, std::size_t column, double value)
    {
        std::vector<double>& c = columns_[column];
        if (c.empty())
        {
            if (IsPositiveZero(value)) return;
            c.assign(rows_, 0.0);
        }
        c[row] = value;
    }
    // The values of a column, null while it reads 0 in every row.
    const double* Values(std::size_t column) const
    {
        const std::vector<double>& c = columns_[column];
        return c.empty() ? nullptr : c.data();
    }
    // The values of a column to write, allocated now when they were not.
    double* MutableValues(std::size_t column);
    // Rows 0 .. rows - 1 of column `to` take the values of column `from`.
    void CopyColumn(std::size_t from, std::size_t to, std::size_t rows);
    // Every value 0 again, the columns keeping their memory.
    void Zero();
    // The bytes of the allocated columns.
    std::size_t AllocatedBytes() const;

private:
    static bool IsPositiveZero(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits == 0;
    }

    std::size_t rows_ = 0;
    std::vector<std::vector<double>> columns_;
};
