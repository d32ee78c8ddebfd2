// Fixed-size arrays of the mesh entities.
#include "solvers/small_vector.h"

#include <gtest/gtest.h>

#include <sstream>

using Math_Group::vec;

namespace
{
TEST(SmallVector, StartsZeroedAndResizesToFreshZeros)
{
    vec<long> v(3);
    EXPECT_EQ(v.Size(), 3);
    for (long x : v) EXPECT_EQ(x, 0);
    // Non-zero entries are needed before the resize, so that the zeros found afterwards prove that
    // 7, 2, 7 was discarded and not kept.
    v.Fill(7);
    *v.At(1) = 2;
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[1], 2);
    v.Reallocate(5);
    EXPECT_EQ(v.Size(), 5);
    for (long x : v) EXPECT_EQ(x, 0);

    vec<int*> pointers(2);
    EXPECT_EQ(pointers[0], nullptr);
    EXPECT_EQ(pointers[1], nullptr);
    // A negative length is reported as std::bad_alloc.
    EXPECT_THROW(v.Reallocate(-1), std::bad_alloc);
}

TEST(SmallVector, CopyFromTakesTheEntriesOfAnother)
{
    vec<int> a(3), b(3);
    a[0] = 1;
    a[1] = 2;
    a[2] = 3;
    b.CopyFrom(a);
    EXPECT_EQ(b[2], 3);
    a[2] = 9;
    EXPECT_EQ(b[2], 3);  // its own storage
    vec<int> copy = a;
    // Writing to the copy must leave a alone: copy construction duplicates the storage just as
    // CopyFrom does.
    copy[0] = -1;
    EXPECT_EQ(a[0], 1);
}

TEST(SmallVector, PrintWritesEntriesFollowedByTwoBlanks)
{
    vec<int> v(3);
    v[0] = 4;
    v[1] = -5;
    v[2] = 6;
    std::ostringstream os;
    v.Print(os);
    EXPECT_EQ(os.str(), "4  -5  6  \n");
    std::ostringstream empty;
    // Without entries only the line end remains.
    vec<long>().Print(empty);
    EXPECT_EQ(empty.str(), "\n");
}

}  // namespace
