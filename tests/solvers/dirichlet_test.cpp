// MXRandbed: Dirichlet values eliminated into the right-hand side, in every
// storage model.
#include <gtest/gtest.h>

#include <cfloat>

#include "storage_test_support.h"

using namespace storage_test;

namespace
{
const Table tridiagonal4 = {{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}};
}  // namespace

class Dirichlet : public StorageTest
{
};

// System S with b = 0: x0 = 1, then x3 = 0. The remaining equations give
// x = (1, 2/3, 1/3, 0).
TEST_F(Dirichlet, ValuesAreEliminatedIntoTheRightHandSide)
{
    const Table expected = {{2, 0, 0, 0}, {0, 2, -1, 0}, {0, -1, 2, 0}, {0, 0, 0, 2}};
    for (int model : all_models)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 4);
        AddTable(tridiagonal4, model);
        std::vector<double> b(4, 0.0);
        MXRandbed(0, 1.0, b.data());
        MXRandbed(3, 0.0, b.data());
        EXPECT_EQ(b, (std::vector<double>{2, 1, 0, 0}));
        EXPECT_EQ(ReadBack(4), expected);
        ExpectClose(Product({1.0, 2.0 / 3.0, 1.0 / 3.0, 0.0}), b);
        CurrentMatrixDestroy();
    }
}

// A non-symmetric system: the column is moved to b with its own values,
// the row is cleared, the diagonal kept.
TEST_F(Dirichlet, NonSymmetricColumnGoesToTheRightHandSide)
{
    const Table a = {{4, -1, 0, 0.5}, {-2, 4, -1, 0}, {0, -3, 4, -1}, {0.25, 0, -2, 4}};
    const Table expected = {{4, 0, 0, 0.5}, {0, 4, 0, 0}, {0, 0, 4, -1}, {0.25, 0, -2, 4}};
    for (int model : general_models)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 4);
        AddTable(a, model);
        std::vector<double> b = {1, 1, 1, 1};
        MXRandbed(1, 2.0, b.data());
        EXPECT_EQ(b, (std::vector<double>{3, 8, 7, 1}));
        EXPECT_EQ(ReadBack(4), expected);
        CurrentMatrixDestroy();
    }
}

// A zero diagonal takes the nearest usable one, row + k before row - k, and
// the machine epsilon when there is none.
TEST_F(Dirichlet, ZeroDiagonalTakesTheNearestUsableOne)
{
    const struct
    {
        std::vector<double> diagonal;
        double d;
    } cases[] = {
        {{1, 5, 0, 7, 0}, 7.0},
        {{1, 5, 0, 0, 0}, 5.0},
        {{3, 0, 0, 0, DBL_MIN / 2}, 3.0},
        {{0, 0, 0, 0, 0}, DBL_EPSILON},
    };
    for (int model : all_models)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(model);
            SCOPED_TRACE(c.d);
            MakeMatrix(model, 5);
            for (long i = 0; i < 5; ++i) CurrentMatrixSet(i, i, c.diagonal[i]);
            CurrentMatrixSet(1, 2, -1.0);
            CurrentMatrixSet(2, 3, -1.0);
            std::vector<double> b(5, 0.0);
            MXRandbed(2, 3.0, b.data());
            EXPECT_EQ(CurrentMatrixGet(2, 2), c.d);
            EXPECT_EQ(b[2], c.d * 3.0);
            EXPECT_EQ(b[1], 3.0);
            EXPECT_EQ(CurrentMatrixGet(2, 3), 0.0);
            EXPECT_EQ(CurrentMatrixGet(1, 2), 0.0);
            CurrentMatrixDestroy();
        }
}
