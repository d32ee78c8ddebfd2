// Vectors and matrices whose valid indices are a closed range chosen by the
// caller (the stiff integrator counts from 1 to n).
//
// Each object holds its storage and its lower bounds: v[i] is the
// (i - lower)-th stored entry, m(i, j) the entry of row i and column j of one
// contiguous row-by-row block. No pointer is ever moved outside its array. A
// range nl..nh holds nh - nl + 1 entries (none for nh = nl - 1); a range that
// would hold fewer, or storage that cannot be had, ends the run through the
// integrator's error exit with the message of the allocation routine
// ("allocation failure in dvector()", "allocation failure in ivector()",
// "allocation failure 1 in matrix()" for the rows, "... 2 ..." for the block).
//
// Resizing to the range the object already has keeps its storage and values,
// so work arrays can live from one call to the next without allocating.
#pragma once

#include <cassert>
#include <new>
#include <stdexcept>
#include <vector>

#include "solvers/ode_runtime_error.h"

template <typename T>
struct IndexRangeAllocation;
template <>
struct IndexRangeAllocation<double>
{
    static constexpr const char* failure = "allocation failure in dvector()";
};
template <>
struct IndexRangeAllocation<int>
{
    static constexpr const char* failure = "allocation failure in ivector()";
};

template <typename T>
class IndexRangeVector
{
public:
    IndexRangeVector() = default;
    IndexRangeVector(int nl, int nh) { Resize(nl, nh); }

    // Indices nl..nh; new entries are 0. Storage and values are kept when the
    // range does not change.
    void Resize(int nl, int nh)
    {
        const long count = static_cast<long>(nh) - nl + 1;
        if (count < 0) ode_runtime_error(IndexRangeAllocation<T>::failure);
        lower_ = nl;
        if (static_cast<long>(items_.size()) == count) return;
        try
        {
            items_.assign(static_cast<std::size_t>(count), T());
        }
        catch (const std::bad_alloc&)
        {
            ode_runtime_error(IndexRangeAllocation<T>::failure);
        }
        catch (const std::length_error&)
        {
            ode_runtime_error(IndexRangeAllocation<T>::failure);
        }
    }

    T& operator[](int i)
    {
        assert(i >= lower_ && i - lower_ < Size());
        return items_[static_cast<std::size_t>(i - lower_)];
    }
    const T& operator[](int i) const
    {
        assert(i >= lower_ && i - lower_ < Size());
        return items_[static_cast<std::size_t>(i - lower_)];
    }

    // The entry of the lower bound, for loops over the whole range.
    T* Data() { return items_.data(); }
    const T* Data() const { return items_.data(); }

    int Lower() const { return lower_; }
    int Upper() const { return lower_ + Size() - 1; }
    int Size() const { return static_cast<int>(items_.size()); }

private:
    std::vector<T> items_;
    int lower_ = 1;
};

using OdeVector = IndexRangeVector<double>;
using OdeIntVector = IndexRangeVector<int>;

class OdeMatrix
{
public:
    OdeMatrix() = default;
    OdeMatrix(int nrl, int nrh, int ncl, int nch) { Resize(nrl, nrh, ncl, nch); }

    // Rows nrl..nrh, columns ncl..nch; new entries are 0. Storage and values
    // are kept when the shape does not change.
    void Resize(int nrl, int nrh, int ncl, int nch)
    {
        const long rows = static_cast<long>(nrh) - nrl + 1;
        const long columns = static_cast<long>(nch) - ncl + 1;
        if (rows < 0) ode_runtime_error("allocation failure 1 in matrix()");
        if (columns < 0) ode_runtime_error("allocation failure 2 in matrix()");
        row_lower_ = nrl;
        column_lower_ = ncl;
        if (rows == rows_ && columns == columns_) return;
        try
        {
            entries_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
        }
        catch (const std::exception&)
        {
            ode_runtime_error("allocation failure 2 in matrix()");
        }
        rows_ = rows;
        columns_ = columns;
    }

    double& operator()(int i, int j) { return entries_[Offset(i, j)]; }
    double operator()(int i, int j) const { return entries_[Offset(i, j)]; }

    // The block from (RowLower(), ColumnLower()) on, row by row.
    double* Data() { return entries_.data(); }
    const double* Data() const { return entries_.data(); }

    int RowLower() const { return row_lower_; }
    int ColumnLower() const { return column_lower_; }
    int Rows() const { return static_cast<int>(rows_); }
    int Columns() const { return static_cast<int>(columns_); }

private:
    std::size_t Offset(int i, int j) const
    {
        assert(i >= row_lower_ && i - row_lower_ < rows_);
        assert(j >= column_lower_ && j - column_lower_ < columns_);
        return static_cast<std::size_t>(i - row_lower_) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(j - column_lower_);
    }

    std::vector<double> entries_;
    long rows_ = 0;
    long columns_ = 0;
    int row_lower_ = 1;
    int column_lower_ = 1;
};

// The allocation routines of the integrator: a fresh range of zeros.
inline OdeVector dvector(int nl, int nh) { return OdeVector(nl, nh); }
inline OdeIntVector ivector(int nl, int nh) { return OdeIntVector(nl, nh); }
inline OdeMatrix matrix(int nrl, int nrh, int ncl, int nch) { return OdeMatrix(nrl, nrh, ncl, nch); }
