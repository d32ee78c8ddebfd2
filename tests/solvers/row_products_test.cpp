// The row products of storage model 2 against the plain loop over each
// row's entries: every sum added in entry order from 0, bit for bit, for
// rows of any length next to each other, an odd or even row count, and the
// vector preparation of the fused passes (each column readied once, in
// ascending order, before a row reads it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "solvers/storage_rows.h"
#include "storage_test_support.h"

using namespace storage_test;

namespace
{
class RowProducts : public StorageTest
{
};

// A model-2 matrix of n rows whose lengths run from 1 to 9 in an irregular
// order (short rows next to long ones on either side), the columns of each
// row inserted out of order and the values spread over many magnitudes of
// both signs, so that adding a row's terms in any other order changes the
// bits of most sums. Row 5 holds only terms of -0 with x (its sum is +0).
void AssembleIrregularRows(long n)
{
    MakeMatrix(STORAGE_ROWS, n);
    for (long i = 0; i < n; ++i)
    {
        const long length = 1 + (i * 7 + i / 3) % 9;
        for (long e = 0; e < length; ++e)
        {
            const long j = e == 0 ? i : (i + 5 * e * e + 3) % n;
            const double sign = (i + e) % 2 == 0 ? 1.0 : -1.0;
            const double a =
                i == 5 ? -1.0 : sign * std::ldexp(1.0 + 0.37 * e, (13 * e + i) % 61 - 30);
            matrix_add_entry(i, j, a);
        }
    }
}

// y[i] = 0 + the terms a x[j] of row i, entry by entry.
std::vector<double> EntryOrderProduct(long n, const std::vector<double>& x)
{
    std::vector<double> y(n);
    for (long i = 0; i < n; ++i)
    {
        double sum = 0.0;
        auto add = [&](long j, double a) { sum += a * x[j]; };
        CurrentMatrixVisitRow(i, add);
        y[i] = sum;
    }
    return y;
}

// x with x[j] = 0 at the columns of row 5, else values of varied magnitude.
std::vector<double> TestVector(long n, double scale)
{
    std::vector<double> x(n);
    for (long j = 0; j < n; ++j) x[j] = scale * (1.0 + std::ldexp(1.0, -static_cast<int>(j % 40)));
    auto clear = [&](long j, double) { x[j] = 0.0; };
    if (n > 5) CurrentMatrixVisitRow(5, clear);
    return x;
}

void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(double)))
            << "row " << i << ": " << a[i] << " against " << b[i];
}
}  // namespace

TEST_F(RowProducts, SumEveryRowInEntryOrderBitForBit)
{
    for (long n : {1L, 2L, 23L, 24L})
    {
        SCOPED_TRACE(n);
        AssembleIrregularRows(n);
        const std::vector<double> x = TestVector(n, 1.0);
        const std::vector<double> y = Product(x);
        ExpectSameBits(y, EntryOrderProduct(n, x));
        if (n > 5)
        {
            EXPECT_FALSE(std::signbit(y[5]));
        }
        CurrentMatrixDestroy();
    }
}

TEST_F(RowProducts, TwoVectorsPreparedColumnByColumnBeforeTheRowsReadThem)
{
    const long n = 23;
    AssembleIrregularRows(n);
    const std::vector<double> x0 = TestVector(n, 1.0), x1 = TestVector(n, -3.0);
    // The vectors are not a number until prepared: a row that reads a
    // column before its preparation gives a sum that is not a number.
    std::vector<double> v0(n, std::numeric_limits<double>::quiet_NaN()), v1 = v0;
    std::vector<std::pair<int32_t, int32_t>> prepared;
    auto prepare = [&](int32_t first, int32_t last)
    {
        prepared.emplace_back(first, last);
        for (int32_t j = first; j < last; ++j)
        {
            v0[j] = x0[j];
            v1[j] = x1[j];
        }
    };
    std::vector<double> y0(n, -1.0), y1(n, -1.0);
    std::vector<int32_t> taken;
    auto take = [&](int32_t i, const double* sums)
    {
        taken.push_back(i);
        y0[i] = sums[0];
        y1[i] = sums[1];
    };
    const double* const vectors[2] = {v0.data(), v1.data()};
    M2RowProductsOf<2>(CurrentM2("test"), vectors, take, prepare);

    ExpectSameBits(y0, EntryOrderProduct(n, x0));
    ExpectSameBits(y1, EntryOrderProduct(n, x1));
    std::vector<int32_t> rows(n);
    for (int32_t i = 0; i < n; ++i) rows[i] = i;
    EXPECT_EQ(taken, rows);
    ASSERT_FALSE(prepared.empty());
    EXPECT_EQ(prepared.front().first, 0);
    EXPECT_EQ(prepared.back().second, n);
    for (std::size_t k = 0; k < prepared.size(); ++k)
    {
        EXPECT_LT(prepared[k].first, prepared[k].second);
        if (k > 0)
        {
            EXPECT_EQ(prepared[k].first, prepared[k - 1].second);
        }
    }
}
