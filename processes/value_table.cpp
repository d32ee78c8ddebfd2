/*
 * Keeps a table as one vector per column, where an empty vector stands for a column of zeros, and
 * converts it to and from a row-major list. Reset fixes the row count and width that the other
 * methods rely on, so it comes before a write.
 */
#include "processes/value_table.h"

#include <algorithm>

void ValueTable::Reset(std::size_t rows, std::size_t columns)
{
    rows_ = rows;
    // Without the clear, resize would keep surviving columns with their old values and length.
    columns_.clear();
    columns_.resize(columns);
}

void ValueTable::AssignRowMajor(std::size_t columns, const std::vector<double>& values)
{
    // The division rounds up: 5 values in 2 columns give (5 + 1) / 2 = 3 rows, and cell (2, 1)
    // stays 0.
    Reset(columns > 0 ? (values.size() + columns - 1) / columns : 0, columns);
    for (std::size_t k = 0; k < values.size(); ++k) Set(k / columns, k % columns, values[k]);
}

std::vector<double> ValueTable::RowMajor() const
{
    std::vector<double> values(Size(), 0.0);
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (const double* v = Values(c))
            for (std::size_t r = 0; r < rows_; ++r) values[r * columns_.size() + c] = v[r];
    return values;
}

double* ValueTable::MutableValues(std::size_t column)
{
    std::vector<double>& c = columns_[column];
    if (c.empty()) c.assign(rows_, 0.0);
    return c.data();
}

void ValueTable::CopyColumn(std::size_t from, std::size_t to, std::size_t rows)
{
    if (from == to) return;
    rows = std::min(rows, rows_);
    const double* source = Values(from);
    if (!source)
    {
        // Zeros into a column that reads 0 already change nothing.
        if (double* target = columns_[to].empty() ? nullptr : columns_[to].data())
            std::fill(target, target + rows, 0.0);
        return;
    }
    // Allocating `to` leaves source valid, since each column owns its own storage.
    double* target = MutableValues(to);
    std::copy(source, source + rows, target);
}

void ValueTable::Zero()
{
    for (std::vector<double>& c : columns_) std::fill(c.begin(), c.end(), 0.0);
}

std::size_t ValueTable::AllocatedBytes() const
{
    std::size_t bytes = 0;
    for (const std::vector<double>& c : columns_) bytes += c.size() * sizeof(double);
    return bytes;
}
