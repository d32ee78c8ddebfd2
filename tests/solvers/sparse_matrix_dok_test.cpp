// Dictionary-of-keys sparse matrix of the flux-corrected transport.
#include "solvers/sparse_matrix_dok.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

using Math_Group::SparseMatrixDOK;

namespace
{
TEST(SparseMatrixDOK, StoresOnlyAddressedEntriesInColumnOrder)
{
    SparseMatrixDOK m(3, 3);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m.Cols(), 3);
    // RowEntries only looks, whereas At inserts a missing entry; row sizes are therefore checked
    // through RowEntries.
    EXPECT_TRUE(m.RowEntries(1).empty());
    // The entry is absent, so At creates it as 0 before 4 is added. Column 2 goes in ahead of
    // column 0 to show that the order is by column, not by insertion.
    m.At(1, 2) += 4.0;
    m.At(1, 0) = 1.5;
    EXPECT_EQ(m.At(2, 1), 0.0);  // inserted with 0
    std::vector<long> columns;
    for (const auto& entry : m.RowEntries(1)) columns.push_back(entry.first);
    EXPECT_EQ(columns, (std::vector<long>{0, 2}));
    EXPECT_EQ(m.At(1, 2), 4.0);

    // Only stored entries are overwritten, including (2, 1), which merely reading had created.
    m.SetAllStored(-1.0);
    EXPECT_EQ(m.RowEntries(0).size(), 0u);
    EXPECT_EQ(m.RowEntries(1).size(), 2u);
    EXPECT_EQ(m.At(1, 0), -1.0);
    EXPECT_EQ(m.At(2, 1), -1.0);
    EXPECT_EQ(m.RowEntries(2).size(), 1u);
}

TEST(SparseMatrixDOK, RowOutsideTheMatrixEndsTheRun)
{
    SparseMatrixDOK m(2, 2);
    // Valid rows are 0 and 1, so 2 is the first one beyond the end.
    PMX_EXPECT_FATAL(m.At(2, 0),
                     "Math_Group::SparseMatrixDOK::At: row 2 is outside the matrix of 2 rows");
    PMX_EXPECT_FATAL(m.At(-1, 0),
                     "Math_Group::SparseMatrixDOK::At: row -1 is outside the matrix of 2 rows");
}

}  // namespace
