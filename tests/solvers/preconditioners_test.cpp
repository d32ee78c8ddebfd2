// Preconditioners: diagonal scaling, the residual form and the
// factorisations of models 1 and 3/4.
#include "solvers/preconditioners.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "solvers/storage_columns.h"
#include "storage_test_support.h"
#include "test_support.h"

using namespace storage_test;

namespace
{
// System N: A^T x = (0, 1, 2, 13) for x = (1, 2, 3, 4).
const std::vector<double> bt_n = {0, 1, 2, 13};

// Takes its vector by value and hands the same buffer over as result and as input, so the caller's
// vector stays as it was and modes 2 and 3 are exercised in place.
std::vector<double> Apply(int mode, std::vector<double> v)
{
    CurrentMatrixPrecondition(mode, v.data(), v.data());
    return v;
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
    // The size check has to be fatal: the loop below indexes b by the length of a. ASSERT_EQ
    // leaves only this helper, so the calling test still runs on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "entry " << i;
}

// ILU(0) by the textbook row algorithm on the non-zero pattern of a, as a
// dense table holding L (unit, below) and U (with diagonal, on and above).
Table ReferenceIlu0(Table a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t k = 0; k < i; ++k)
        {
            // Zero entries are skipped here and in the update below, so nothing is created outside
            // the pattern: dropping this fill is what separates ILU(0) from a full LU.
            if (a[i][k] == 0.0) continue;
            // The multiplier of L takes the place of the entry it eliminates. For {{4, -1}, {-1,
            // 4}} it is -1 / 4 = -0.25, and the next pivot becomes 4 - 0.25 = 3.75.
            a[i][k] /= a[k][k];
            for (std::size_t j = k + 1; j < n; ++j)
                if (a[i][j] != 0.0) a[i][j] -= a[i][k] * a[k][j];
        }
    return a;
}

// (L U)^-1 b with the factors of ReferenceIlu0.
std::vector<double> ReferenceIluSolve(const Table& lu, std::vector<double> b)
{
    const std::size_t n = lu.size();
    // Forward substitution with L needs no division because its diagonal is 1 and is not stored;
    // b[k] for k < i already holds the final intermediate value.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < i; ++k) b[i] -= lu[i][k] * b[k];
    // Back substitution runs from the last row up. The index is unsigned, so it is tested before
    // the decrement: the body sees n - 1 down to 0 and the loop ends without a negative value.
    for (std::size_t i = n; i-- > 0;)
    {
        for (std::size_t j = i + 1; j < n; ++j) b[i] -= lu[i][j] * b[j];
        b[i] /= lu[i][i];
    }
    return b;
}

// Tridiagonal and unsymmetric: for scale 1, row 0 begins with 3 + sin 1 = 3.84 and -1, and row 1
// with -0.5. The differing triangles make a mix-up of A and its transpose visible.
Table TridiagonalTable(long n, double scale)
{
    Table a(n, std::vector<double>(n, 0.0));
    for (long i = 0; i < n; ++i)
    {
        a[i][i] = scale * (3.0 + std::sin(1.0 + i));
        if (i + 1 < n)
        {
            a[i][i + 1] = scale * (-1.0 - 0.01 * i);
            a[i + 1][i] = scale * (-0.5 - 0.02 * i);
        }
    }
    return a;
}

std::vector<double> TableProduct(const Table& a, const std::vector<double>& x)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j) y[i] += a[i][j] * x[j];
    return y;
}
}  // namespace

class Preconditioners : public StorageTest
{
};

TEST_F(Preconditioners, IncompleteFactorOfATridiagonalMatrixIsExact)
{
    // The hundreds digit of the code switches the factorisation on; the units digit stands for
    // diagonal scaling and the tens digit for the residual form.
    solver_precond_code = 100;
    MakeMatrix(STORAGE_COLUMNS, 4);
    AddTable(system_n, STORAGE_COLUMNS);
    // Eliminating a tridiagonal matrix creates no fill, so ILU(0) is the complete LU and one
    // application of mode 2 solves the system to rounding. This first call also builds the
    // factors.
    ExpectNear(Apply(2, b_n), x_n, 1e-15);
    EXPECT_EQ(CurrentM34("test").factor_state, FACTOR_VALID);
    // Mode 3 solves with the transposed matrix, hence the right side A^T x in place of A x.
    ExpectNear(Apply(3, bt_n), x_n, 1e-15);
    CurrentMatrixDestroy();

    MakeMatrix(STORAGE_SYMMETRIC_COLUMNS, 4);
    AddTable(system_s, STORAGE_SYMMETRIC_COLUMNS);
    ExpectNear(Apply(2, {1, 0, 0, 1}), {1, 1, 1, 1}, 1e-15);
    ExpectNear(Apply(3, {1, 0, 0, 1}), {1, 1, 1, 1}, 1e-15);
    CurrentMatrixDestroy();

    // A longer one, also in the units of tight rock (coefficients ~1e-20):
    // the pivots are far below the machine epsilon and must be kept.
    for (double scale : {1.0, 1e-20})
    {
        SCOPED_TRACE(scale);
        const long n = 50;
        const Table a = TridiagonalTable(n, scale);
        std::vector<double> x(n);
        for (long i = 0; i < n; ++i) x[i] = 1.0 + 0.1 * i;
        MakeMatrix(STORAGE_COLUMNS, n);
        AddTable(a, STORAGE_COLUMNS);
        // The right side carries the same scale as the matrix, so the scale cancels in x. The
        // expected values stay between 1 and 5.9 for both scales, and one absolute tolerance
        // serves both.
        ExpectNear(Apply(2, TableProduct(a, x)), x, 1e-13);
        CurrentMatrixDestroy();
    }
}

TEST_F(Preconditioners, IncompleteFactorMatchesIluZeroOnALaplacian)
{
    // Unlike the tridiagonal case, elimination on a 5-point grid does create fill, so ILU(0) is
    // not the exact inverse here. The results are therefore compared with the reference factors
    // and not with a known solution.
    solver_precond_code = 100;
    const int nx = 4, ny = 3;
    const long n = nx * ny;
    Table a(n, std::vector<double>(n, 0.0));
    for (const Triplet& t : Laplacian5Point(nx, ny)) a[t.i][t.j] += t.a;
    // Model 4 also with a lower triangle that differs from the upper one.
    Table general = a;
    // The factors are 1.0, 1.1 or 1.2: entry (1, 0) is multiplied by 1.1, entry (2, 1) by 1.0.
    // Zeros stay zero, so the pattern remains that of the Laplacian.
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < i; ++j) general[i][j] *= 1.0 + 0.1 * ((i + j) % 3);
    std::vector<double> b(n);
    for (long i = 0; i < n; ++i) b[i] = std::cos(0.5 * i);
    for (int model : {STORAGE_SYMMETRIC_COLUMNS, STORAGE_COLUMNS})
    {
        SCOPED_TRACE(model);
        const Table& m = model == STORAGE_COLUMNS ? general : a;
        MakeMatrix(model, n);
        AddTable(m, model);
        const std::vector<double> expected = ReferenceIluSolve(ReferenceIlu0(m), b);
        ExpectNear(Apply(2, b), expected, 1e-13);
        // The transposed solve is the reference ILU of the transposed matrix.
        Table transposed(n, std::vector<double>(n));
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) transposed[i][j] = m[j][i];
        // The product L U transposed is again a unit lower times an upper factor once the pivots
        // move from one to the other, which is why factorising the transposed table gives the same
        // operator.
        ExpectNear(Apply(3, b), ReferenceIluSolve(ReferenceIlu0(transposed), b), 1e-13);
        CurrentMatrixDestroy();
    }
}

TEST_F(Preconditioners, ZeroPivotBecomesTheFloorOfItsRow)
{
    solver_precond_code = 100;
    MakeMatrix(STORAGE_COLUMNS, 2);
    // Row 1 has the multiplier 1 and the pivot 1 - 1 * 1 = 0. The floor put in its place is
    // DBL_EPSILON times 1, the largest magnitude of the row.
    AddTable({{1, 1}, {1, 1}}, STORAGE_COLUMNS);
    Apply(2, {1, 1});
    const M34Matrix& m = CurrentM34("test");
    EXPECT_EQ(m.reciprocal_pivots[0], 1.0);
    EXPECT_EQ(m.reciprocal_pivots[1], 1.0 / DBL_EPSILON);
    CurrentMatrixDestroy();

    MakeMatrix(STORAGE_SYMMETRIC_COLUMNS, 2);
    // The second pivot is -1 - 2 * 2 / -4 = 0. Its floor scales with the 2 of the row, not with
    // the diagonal -1, and is positive. Powers of two keep the comparison exact.
    AddTable({{-4, 2}, {2, -1}}, STORAGE_SYMMETRIC_COLUMNS);
    Apply(2, {1, 1});
    EXPECT_EQ(CurrentM34("test").reciprocal_pivots[1], 1.0 / (2.0 * DBL_EPSILON));
}

TEST_F(Preconditioners, FactorsAreReusedUntilTheMatrixChanges)
{
    solver_precond_code = 100;
    MakeMatrix(STORAGE_COLUMNS, 4);
    AddTable(system_n, STORAGE_COLUMNS);
    ExpectNear(Apply(2, b_n), x_n, 1e-15);
    // An unchanged matrix keeps its factors: a tampered pivot shows through.
    M34Matrix& m = CurrentM34("test");
    const double pivot = m.reciprocal_pivots[3];
    m.reciprocal_pivots[3] = 0.0;
    // Back substitution starts with the last unknown, which is just its intermediate value times
    // the reciprocal pivot. With that set to 0 the result is exactly 0, unless the factors were
    // rebuilt.
    EXPECT_EQ(Apply(2, b_n)[3], 0.0);
    m.reciprocal_pivots[3] = pivot;
    // Assembled again after the solve: refactorised at the next mode 2.
    CurrentMatrixZero();
    AddTable(system_s, STORAGE_COLUMNS);
    // Assembly only marks the factors as outdated. The reference m is still good because the
    // matrix was zeroed and refilled, not destroyed.
    EXPECT_EQ(m.factor_state, FACTOR_CHANGED);
    ExpectNear(Apply(2, {1, 0, 0, 1}), {1, 1, 1, 1}, 1e-15);
}

TEST_F(Preconditioners, DenseFactorSolvesBothWaysAndIsRebuiltPerSolve)
{
    solver_precond_code = 100;
    MakeMatrix(STORAGE_DENSE, 4);
    AddTable(system_n, STORAGE_DENSE);
    ExpectNear(Apply(2, b_n), x_n, 1e-15);
    ExpectNear(Apply(3, bt_n), x_n, 1e-15);
    std::vector<double> x(4, 0.0), b = b_n;
    CurrentMatrixPrecondition(1, x.data(), b.data());  // end of the solve frees the factor
    CurrentMatrixZero();
    AddTable(system_s, STORAGE_DENSE);
    ExpectNear(Apply(2, {1, 0, 0, 1}), {1, 1, 1, 1}, 1e-15);
    CurrentMatrixDestroy();

    MakeMatrix(STORAGE_DENSE, 2);
    // This matrix is regular and a row swap would solve it, but the dense factorisation takes its
    // pivots in the given order and stops at the 0 in row 0.
    AddTable({{0, 1}, {1, 0}}, STORAGE_DENSE);
    PMX_EXPECT_FATAL(
        Apply(2, {1, 1}),
        "\n!!!!!!!!  M1Vorkond: zero pivot in row 0 of the LU factorisation -> Abbruch!");
}

// Code 110 on model 4: the solve works on the residual form with the
// factorisation of the unscaled matrix; mode 1 gives x = x0 + correction.
TEST_F(Preconditioners, ResidualFormRestoresTheStartVector)
{
    solver_precond_code = 110;
    MakeMatrix(STORAGE_COLUMNS, 4);
    AddTable(system_n, STORAGE_COLUMNS);
    const std::vector<double> x0 = {0.5, -1.0, 2.0, 8.0};
    std::vector<double> x = x0, b = b_n;
    CurrentMatrixPrecondition(0, x.data(), b.data());
    EXPECT_EQ(x, std::vector<double>(4, 0.0));
    const std::vector<double> ax0 = Product(x0);
    // Mode 0 has left the matrix unscaled, so the product taken afterwards is the one it
    // subtracted and the comparison can be exact.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], b_n[i] - ax0[i]);
    // Solving for the residual gives x_n - x0 = (0.5, 3, 1, -4); mode 1 then adds x0 back.
    x = Apply(2, b);  // the correction
    CurrentMatrixPrecondition(1, x.data(), b.data());
    ExpectNear(x, x_n, 1e-14);
    // A second mode 1 has no start vector left to add.
    CurrentMatrixPrecondition(1, x.data(), b.data());
    ExpectNear(x, x_n, 1e-14);
}

TEST_F(Preconditioners, DiagonalScalingRewritesEveryRow)
{
    solver_precond_code = 1;
    const Table a = {{4, -1, 0, 0.5}, {-2, 5, -1, 0}, {0, -3, 8, -1}, {0.25, 0, -2, 3}};
    const std::vector<double> b = {1, 2, 3, 4};
    for (int model : all_models)
    {
        SCOPED_TRACE(model);
        // Model 3 can only hold a symmetric matrix, so it gets system_s in place of the
        // unsymmetric table.
        const Table& m = model == STORAGE_SYMMETRIC_COLUMNS ? system_s : a;
        MakeMatrix(model, 4);
        AddTable(m, model);
        std::vector<double> x(4, 0.0), scaled_b = b;
        Product(b);  // builds the product copies of models 5 and 6
        CurrentMatrixPrecondition(0, x.data(), scaled_b.data());
        Table expected = m;
        // Model 3 stays as it is: it keeps a symmetric matrix, and scaled
        // rows are not symmetric.
        const bool scaled = model != STORAGE_SYMMETRIC_COLUMNS;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(scaled_b[i], scaled ? b[i] * (1.0 / m[i][i]) : b[i]);
            // Model 5 divides by the diagonal while the others multiply by its reciprocal. The two
            // can differ in the last bit, as with 1/3 in row 3, and the comparison is exact. Row 0
            // becomes 1, -0.25, 0, 0.125 either way.
            for (int j = 0; j < 4; ++j)
                expected[i][j] = !scaled                            ? m[i][j]
                                 : model == STORAGE_JAGGED_DIAGONAL ? m[i][j] / m[i][i]
                                                                    : m[i][j] * (1.0 / m[i][i]);
        }
        EXPECT_EQ(ReadBack(4), expected);
        // The product copies of models 5 and 6 follow the scaled rows.
        ExpectClose(Product(b), TableProduct(expected, b));
        CurrentMatrixDestroy();
    }
}

TEST_F(Preconditioners, SmallDiagonalStopsScalingOrIsSkipped)
{
    solver_precond_code = 1;
    Table a = system_s;
    a[3][3] = 0.0;
    std::vector<double> x(4, 0.0), b = {1, 2, 3, 4};
    MakeMatrix(STORAGE_DENSE, 4);
    AddTable(a, STORAGE_DENSE);
    PMX_EXPECT_FATAL(CurrentMatrixPrecondition(0, x.data(), b.data()),
                     "!!! Equation system: Line: 3 Value: 0!!! Diagonal near zero! Disable "
                     "diagonal preconditioner!\n");
    CurrentMatrixDestroy();
    for (int model : {STORAGE_ROWS, STORAGE_JAGGED_DIAGONAL, STORAGE_ELLPACK})
    {
        MakeMatrix(model, 4);
        AddTable(a, model);
        PMX_EXPECT_FATAL(CurrentMatrixPrecondition(0, x.data(), b.data()),
                         "!!! Equation system: Line: 3 Value: 0\n            !!! Diagonal near "
                         "zero! Disable diagonal preconditioner!\n");
        CurrentMatrixDestroy();
    }
    // Models 3 and 4 leave such a row as it is (model 3 is never scaled).
    for (int model : {STORAGE_SYMMETRIC_COLUMNS, STORAGE_COLUMNS})
    {
        MakeMatrix(model, 4);
        AddTable(a, model);
        CurrentMatrixPrecondition(0, x.data(), b.data());
        EXPECT_EQ(b[3], 4.0);
        EXPECT_EQ(CurrentMatrixGet(3, 3), 0.0);
        EXPECT_EQ(CurrentMatrixGet(0, 0), model == STORAGE_COLUMNS ? 1.0 : 2.0);
        if (model == STORAGE_COLUMNS)
        {
            // The off-diagonal entry and b[3] have to stay unscaled together, or the equation of
            // row 3 would change.
            EXPECT_EQ(CurrentMatrixGet(3, 2), -1.0);
        }
        // Mode 0 scales b in place, so each model has to start from a fresh right side.
        b = {1, 2, 3, 4};
        CurrentMatrixDestroy();
    }
}

TEST_F(Preconditioners, RowModelsHaveNoFactorisation)
{
    solver_precond_code = 100;
    for (int model : {STORAGE_ROWS, STORAGE_JAGGED_DIAGONAL, STORAGE_ELLPACK})
    {
        MakeMatrix(model, 4);
        AddTable(system_s, model);
        // Capturing starts anew for each model, and the two calls below print one notice each
        // while leaving the vector as it is.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Apply(2, b_n), b_n);
        EXPECT_EQ(Apply(3, b_n), b_n);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Modell 2: kein ILU-Vorkonditionierer!\n            "
                  "Modell 2: kein ILU-Vorkonditionierer!\n            ");
        CurrentMatrixDestroy();
    }
}

TEST_F(Preconditioners, WithoutTheirDigitModesChangeNothing)
{
    solver_precond_code = 0;
    for (int model : all_models)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 4);
        AddTable(system_s, model);
        // The -1 entries would show through if mode 2 left its output unwritten.
        std::vector<double> x = {1, 2, 3, 4}, b = b_n, out(4, -1.0);
        for (int mode : {0, 1, 4}) CurrentMatrixPrecondition(mode, x.data(), b.data());
        EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4}));
        EXPECT_EQ(b, b_n);
        EXPECT_EQ(Apply(2, b_n), b_n);
        EXPECT_EQ(Apply(3, b_n), b_n);
        // Separate buffers are needed here: in place, as in Apply, a copy cannot be told from
        // doing nothing.
        CurrentMatrixPrecondition(2, out.data(), b.data());  // the identity
        EXPECT_EQ(out, b_n);
        EXPECT_EQ(ReadBack(4), system_s);
        CurrentMatrixDestroy();
    }
}
