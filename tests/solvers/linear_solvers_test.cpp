// The linear solver methods: each solves systems with exact solutions under
// every stopping criterion, in every storage model and with every
// preconditioner code; the limits, the fresh starts of BiCGSTAB, the
// breakdowns and the fatal paths.
#include "solvers/linear_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "solver_test_support.h"
#include "test_support.h"

using namespace solver_test;
using storage_test::all_models;
using storage_test::general_models;

namespace
{
// The iterative systems: 4 x 4 and 64 x 64, symmetric and not.
std::vector<TestSystem> Systems()
{
    return {SystemS(), SystemN(), GridSystem(8, true), GridSystem(8, false)};
}

// CG needs a symmetric matrix.
bool Applicable(int method, const TestSystem& s)
{
    return method != static_cast<int>(LinearSolverMethod::CG) || s.symmetric;
}

// The preconditioner code of a case: diagonal scaling, except for CG on a
// matrix of unequal diagonals, whose scaled rows are no longer symmetric,
// and for Richardson in model 3, which is never scaled (the factorisation
// makes the iteration converge).
Settings SettingsFor(int method, const TestSystem& s, int model)
{
    Settings settings;
    if (method == static_cast<int>(LinearSolverMethod::CG) && s.grid_side > 0)
        settings.precond_code = 0;
    if (method == static_cast<int>(LinearSolverMethod::RICHARDSON) &&
        model == STORAGE_SYMMETRIC_COLUMNS)
        settings.precond_code = 100;
    return settings;
}

// The message of a breakdown names the routine.
std::string RoutineOf(int method)
{
    const char* names[] = {
        "",          "SolveGauss", "SpBICGSTAB",      "SolveBiCG", "SolveQMRCGStab", "SolveCG",
        "SolveCGNR", "SolveCGS",   "SolveRichardson", "SolveJOR",  "SolveSOR"};
    return names[method];
}

class LinearSolvers : public SolverTest, public ::testing::WithParamInterface<int>
{
};

// Every criterion 0 to 6 with the tolerance 1e-11 on every system (storage
// models 2 and 4): the solution is exact up to the conditioning of the
// systems (below 100), and the count lies between 1 and the limit.
TEST_P(LinearSolvers, SolveEverySystemUnderEveryCriterion)
{
    const int method = GetParam();
    for (int model : {STORAGE_ROWS, STORAGE_COLUMNS})
        for (const TestSystem& s : Systems())
            for (int criterion = 0; criterion <= 6; ++criterion)
            {
                if (!Applicable(method, s)) continue;
                SCOPED_TRACE(s.name + ", model " + std::to_string(model) + ", criterion " +
                             std::to_string(criterion));
                Settings settings = SettingsFor(method, s, model);
                settings.criterion = criterion;
                std::vector<double> x(s.x.size(), 0.0);
                const int32_t count = Solve(LinearSolverRoutineOf(method), s, model, x, settings);
                EXPECT_GE(count, 1);
                EXPECT_LT(count, settings.max_iterations);
                EXPECT_LT(MaxError(x, s.x), 1e-8);
            }
}

// Every storage model, from a start vector that is not zero.
TEST_P(LinearSolvers, SolveInEveryStorageModel)
{
    const int method = GetParam();
    for (int model : all_models)
        for (const TestSystem& s : {GridSystem(8, true), GridSystem(8, false), SystemN()})
        {
            if (!Applicable(method, s) || (model == STORAGE_SYMMETRIC_COLUMNS && !s.symmetric))
                continue;
            SCOPED_TRACE(s.name + ", model " + std::to_string(model));
            std::vector<double> x(s.x.size(), 0.5);
            const int32_t count =
                Solve(LinearSolverRoutineOf(method), s, model, x, SettingsFor(method, s, model));
            EXPECT_GE(count, 1);
            EXPECT_LT(MaxError(x, s.x), 1e-8);
        }
}

// The preconditioner codes that the method converges with on model 4: the
// residual form (tens digit) restores x0 + correction, the incomplete
// factorisation (hundreds digit) preconditions every product. Richardson
// needs scaling or the factorisation, JOR with the factorisation also
// scaling; SOR ignores the factorisation; CG needs symmetric rows, which
// scaling alone does not keep.
std::vector<int> CodesFor(int method)
{
    switch (static_cast<LinearSolverMethod>(method))
    {
        case LinearSolverMethod::CG:
            return {0, 10, 100, 101, 110, 111};
        case LinearSolverMethod::RICHARDSON:
            return {1, 11, 100, 101, 110, 111};
        case LinearSolverMethod::JOR:
            return {0, 1, 10, 11, 101, 111};
        default:
            return {0, 1, 10, 11, 100, 101, 110, 111};
    }
}

TEST_P(LinearSolvers, EveryPreconditionerCode)
{
    const int method = GetParam();
    for (const TestSystem& s : {GridSystem(8, true), GridSystem(8, false)})
        for (int code : CodesFor(method))
        {
            if (!Applicable(method, s)) continue;
            SCOPED_TRACE(s.name + ", code " + std::to_string(code));
            Settings settings;
            settings.precond_code = code;
            std::vector<double> x(s.x.size(), 0.5);
            const int32_t count =
                Solve(LinearSolverRoutineOf(method), s, STORAGE_COLUMNS, x, settings);
            EXPECT_GE(count, 1);
            EXPECT_LT(MaxError(x, s.x), 1e-8);
        }
}

// A start vector that already meets the criterion gives 0 and stays as it
// is, also for the methods that otherwise do at least one iteration, and
// also with the limit 0.
TEST_P(LinearSolvers, ConvergedStartVectorReturnsZero)
{
    const int method = GetParam();
    for (int limit : {100, 0})
    {
        const TestSystem s = SystemN();
        std::vector<double> x = s.x;
        Settings settings;
        settings.max_iterations = limit;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Solve(LinearSolverRoutineOf(method), s, STORAGE_ROWS, x, settings), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(x, s.x);
    }
}

// With the limit 0 or below, methods 3 to 10 do exactly one iteration
// (BiCGSTAB none, see below).
TEST_P(LinearSolvers, LimitBelowOneMeansOneIteration)
{
    const int method = GetParam();
    if (method == static_cast<int>(LinearSolverMethod::BICGSTAB)) return;
    for (int limit : {0, -1})
    {
        const TestSystem s = GridSystem(8, true);
        std::vector<double> x(s.x.size(), 0.0);
        Settings settings;
        settings.max_iterations = limit;
        EXPECT_EQ(Solve(LinearSolverRoutineOf(method), s, STORAGE_ROWS, x, settings), 1);
        EXPECT_GT(MaxError(x, s.x), 1e-3);
    }
}

// A NaN in the right-hand side: -1, the start vector kept, a message
// naming the routine.
TEST_P(LinearSolvers, NonFiniteResidualIsABreakdown)
{
    const int method = GetParam();
    const TestSystem s = SystemS();
    Assemble(s, STORAGE_ROWS);
    Apply(Settings());
    std::vector<double> b = s.b, x = {0.25, 0.5, 0.75, 1.0};
    b[2] = std::numeric_limits<double>::quiet_NaN();
    testing::internal::CaptureStdout();
    EXPECT_EQ(LinearSolverRoutineOf(method)(b.data(), x.data(), 4), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("!!! " + RoutineOf(method) + ": "), std::string::npos) << out;
    EXPECT_NE(out.find("breakdown in iteration 0 (a residual that is not finite); the solution "
                       "is left at the start vector"),
              std::string::npos)
        << out;
    EXPECT_EQ(x, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

INSTANTIATE_TEST_SUITE_P(Methods, LinearSolvers, ::testing::ValuesIn(iterative_methods),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(LinearSolverMethodName(info.param)); });

class SolverBreakdown : public SolverTest
{
protected:
    // Solves the 2 x 2 system without preconditioning from x = 0; returns
    // the result and checks that x stayed 0 and the message names the routine.
    int32_t SolveFromZero(int method, const Table& a, std::vector<double> b)
    {
        FreshMatrix(STORAGE_ROWS, 2);
        storage_test::AddTable(a, STORAGE_ROWS);
        Settings settings;
        settings.precond_code = 0;
        Apply(settings);
        std::vector<double> x(2, 0.0);
        testing::internal::CaptureStdout();
        const int32_t result = LinearSolverRoutineOf(method)(b.data(), x.data(), 2);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(x, std::vector<double>(2, 0.0));
        EXPECT_NE(out.find("!!! " + RoutineOf(method) + ": breakdown"), std::string::npos) << out;
        return result;
    }
};

// Zero divisors: [[0, 1], [1, 0]] with b = (1, 0) gives (r, A r) = 0 at once;
// CGNR meets A^T r = 0 on the singular [[1, 1], [1, 1]] with b = (1, -1);
// JOR and SOR meet the zero diagonal before they change x.
TEST_F(SolverBreakdown, ZeroDivisorsAndVanishingDiagonals)
{
    const Table swap = {{0, 1}, {1, 0}};
    const Table singular = {{1, 1}, {1, 1}};
    for (int method : {2, 3, 4, 5, 7, 9, 10})
    {
        SCOPED_TRACE(method);
        EXPECT_EQ(SolveFromZero(method, swap, {1, 0}), -1);
    }
    EXPECT_EQ(SolveFromZero(static_cast<int>(LinearSolverMethod::CGNR), singular, {1, -1}), -1);
}

// The diagonal test is relative to the row: a matrix of tiny entries is
// solved, a diagonal tiny against its row is refused.
TEST_F(SolverBreakdown, DiagonalTestIsRelativeToTheRow)
{
    for (int method : {9, 10})
    {
        SCOPED_TRACE(method);
        Table tiny = storage_test::system_s;
        for (auto& row : tiny)
            for (double& a : row) a *= 1e-20;
        TestSystem s{"tiny S", tiny, storage_test::x_s, Multiply(tiny, storage_test::x_s), true, 0};
        Settings settings;
        settings.precond_code = 0;
        std::vector<double> x(4, 0.0);
        EXPECT_GE(Solve(LinearSolverRoutineOf(method), s, STORAGE_ROWS, x, settings), 1);
        EXPECT_LT(MaxError(x, s.x), 1e-8);
        EXPECT_EQ(SolveFromZero(method, {{1e-17, 1}, {1, 2}}, {1, 1}), -1);
    }
}

// A diverging iteration (Richardson on [[3]], JOR on [[1, 2], [2, 1]])
// overflows; the solve fails with the start vector restored instead of
// reporting an infinite solution.
TEST_F(SolverBreakdown, DivergenceRestoresTheStartVector)
{
    struct Case
    {
        int method;
        Table a;
    };
    for (const Case& c : {Case{8, {{3}}}, Case{9, {{1, 2}, {2, 1}}}})
    {
        SCOPED_TRACE(c.method);
        const long n = static_cast<long>(c.a.size());
        FreshMatrix(STORAGE_ROWS, n);
        storage_test::AddTable(c.a, STORAGE_ROWS);
        Settings settings;
        settings.precond_code = 0;
        Apply(settings);
        std::vector<double> b(n, 1.0), x(n, 0.5);
        testing::internal::CaptureStdout();
        EXPECT_EQ(LinearSolverRoutineOf(c.method)(b.data(), x.data(), n), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("!!! " + RoutineOf(c.method) + ": breakdown in iteration"),
                  std::string::npos)
            << out;
        EXPECT_EQ(x, std::vector<double>(n, 0.5));
    }
}

class BiCGStab : public SolverTest
{
};

// One finishing line per solve, however many fresh starts it made.
TEST_F(BiCGStab, PrintsOneFinishingLine)
{
    const TestSystem s = GridSystem(8, false);
    std::vector<double> x(s.x.size(), 0.0);
    Settings settings;
    settings.max_iterations = 300;
    testing::internal::CaptureStdout();
    const int32_t count = Solve(SpBICGSTAB, s, STORAGE_ROWS, x, settings);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\t  SpBICGSTAB iteration: " + std::to_string(count) + "/300 \n");
    EXPECT_LT(MaxError(x, s.x), 1e-8);
}

// With the limit 0 or below: no iteration, the line with 0/0.
TEST_F(BiCGStab, NoIterationBelowLimitOne)
{
    for (int limit : {0, -5})
    {
        const TestSystem s = SystemN();
        std::vector<double> x(4, 0.0);
        Settings settings;
        settings.max_iterations = limit;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Solve(SpBICGSTAB, s, STORAGE_ROWS, x, settings), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\t  SpBICGSTAB iteration: 0/0 \n");
        EXPECT_EQ(x, std::vector<double>(4, 0.0));
    }
}

// The fresh start after convergence verifies the result: against b it adds
// nothing; against r0 the new residual becomes r0 and the method iterates
// on until it converges a second time; without a restart limit it iterates
// to the limit, the solution staying exact.
TEST_F(BiCGStab, FreshStartsAfterConvergence)
{
    const TestSystem s = GridSystem(8, false);
    auto count_of = [&s](int criterion, int restarts, int limit = 5000)
    {
        bicgstab_restart_limit = restarts;
        Settings settings;
        settings.criterion = criterion;
        settings.tolerance = 1e-6;
        settings.max_iterations = limit;
        std::vector<double> x(s.x.size(), 0.0);
        testing::internal::CaptureStdout();
        const int32_t count = Solve(SpBICGSTAB, s, STORAGE_ROWS, x, settings);
        testing::internal::GetCapturedStdout();
        EXPECT_LT(MaxError(x, s.x), 1e-4);
        return count;
    };
    const int32_t once = count_of(1, 0);
    EXPECT_EQ(count_of(1, 1), once);
    EXPECT_GT(count_of(2, 1), count_of(2, 0));
    EXPECT_EQ(count_of(2, -1, 200), 200);
}

// ILU(0) of a tridiagonal matrix is exact: with code 100 on model 4 BiCGSTAB
// converges in one or two iterations.
TEST_F(BiCGStab, ExactFactorisationConvergesAtOnce)
{
    for (const TestSystem& s : {SystemS(), SystemN()})
    {
        std::vector<double> x(4, 0.0);
        Settings settings;
        settings.precond_code = 100;
        settings.tolerance = 1e-14;
        testing::internal::CaptureStdout();
        const int32_t count = Solve(SpBICGSTAB, s, STORAGE_COLUMNS, x, settings);
        testing::internal::GetCapturedStdout();
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
        EXPECT_LT(MaxError(x, s.x), 1e-12);
    }
}

// CG on system S converges in at most 4 iterations (the order of the
// system), CGNR, BiCG, QMRCGStab and CGS solve S and N to 1e-10 with
// criterion 1 and tolerance 1e-14.
TEST_F(SolverTest, KrylovMethodsOnTheSmallSystems)
{
    Settings settings;
    settings.tolerance = 1e-14;
    settings.max_iterations = 100;
    std::vector<double> x(4, 0.0);
    EXPECT_LE(Solve(SolveCG, SystemS(), STORAGE_ROWS, x, settings), 4);
    EXPECT_LT(MaxError(x, storage_test::x_s), 1e-10);
    for (LinearSolverRoutine routine : {SpBICGSTAB, SolveBiCG, SolveQMRCGStab, SolveCGNR, SolveCGS})
        for (const TestSystem& s : {SystemS(), SystemN()})
        {
            std::vector<double> y(4, 0.0);
            testing::internal::CaptureStdout();
            Solve(routine, s, STORAGE_ROWS, y, settings);
            testing::internal::GetCapturedStdout();
            EXPECT_LT(MaxError(y, s.x), 1e-10) << s.name;
        }
}

// An unknown criterion is refused by the solver (the numerics reader
// refuses it first).
TEST_F(SolverTest, UnknownCriterionEndsTheRun)
{
    Settings settings;
    settings.criterion = 7;
    std::vector<double> x(4, 0.0);
    PMX_EXPECT_FATAL(Solve(SolveCG, SystemS(), STORAGE_ROWS, x, settings),
                     "Error in SolveCG: stopping criterion 7 is not one of 0 to 6");
}

// A call whose dimension differs from the current matrix is refused.
TEST_F(SolverTest, DimensionMustMatchTheCurrentMatrix)
{
    Assemble(SystemS(), STORAGE_ROWS);
    std::vector<double> b(3, 1.0), x(3, 0.0);
    PMX_EXPECT_FATAL(SolveCGS(b.data(), x.data(), 3),
                     "Error in SolveCGS: the system has 3 equations, the current matrix 4");
    PMX_EXPECT_FATAL(SolveGauss(b.data(), x.data(), 3),
                     "Error in SolveGauss: the system has 3 equations, the current matrix 4");
}

class Gauss : public SolverTest
{
};

// Exact on S, N, a system that needs row exchanges and the 64 x 64 grids,
// in every model that keeps a general matrix; b holds the solution
// afterwards and the matrix its factors.
TEST_F(Gauss, SolvesExactlyAndLeavesTheFactors)
{
    const Table exchange = {{1, 2, 0}, {3, 4, 1}, {0, 5, 6}};
    const std::vector<double> exchange_x = {1, 2, 3};
    const std::vector<TestSystem> systems = {
        SystemS(),
        SystemN(),
        {"exchange", exchange, exchange_x, Multiply(exchange, exchange_x), false, 0},
        GridSystem(8, false)};
    for (int model : general_models)
        for (const TestSystem& s : systems)
        {
            SCOPED_TRACE(s.name + ", model " + std::to_string(model));
            std::vector<double> x(s.x.size(), -1.0);
            Assemble(s, model);
            std::vector<double> b = s.b;
            EXPECT_EQ(SolveGauss(b.data(), x.data(), static_cast<long>(b.size())), 0);
            const double tolerance = s.grid_side ? 1e-12 : 1e-14;
            EXPECT_LT(MaxError(x, s.x), tolerance);
            EXPECT_EQ(b, x);
            if (s.name == "S")
            {
                // l(1, 0) = -1/2, u(1, 1) = 2 - 1/2, l(2, 1) = -2/3, u(3, 3) = 5/4
                EXPECT_DOUBLE_EQ(CurrentMatrixGet(1, 0), -0.5);
                EXPECT_DOUBLE_EQ(CurrentMatrixGet(1, 1), 1.5);
                EXPECT_DOUBLE_EQ(CurrentMatrixGet(2, 1), -2.0 / 3.0);
                EXPECT_DOUBLE_EQ(CurrentMatrixGet(3, 3), 1.25);
            }
            if (s.name == "exchange")
            {
                // Rows 0 and 1 exchanged, then rows 1 and 2 (with their
                // multipliers): u(0, *) = (3, 4, 1), u(1, *) = (5, 6),
                // l(2, *) = (1/3, 2/15), u(2, 2) = -1/3 - 6 (2/15)
                EXPECT_EQ(CurrentMatrixGet(0, 0), 3.0);
                EXPECT_EQ(CurrentMatrixGet(0, 1), 4.0);
                EXPECT_EQ(CurrentMatrixGet(1, 0), 0.0);
                EXPECT_EQ(CurrentMatrixGet(1, 1), 5.0);
                EXPECT_DOUBLE_EQ(CurrentMatrixGet(2, 0), 1.0 / 3.0);
                EXPECT_DOUBLE_EQ(CurrentMatrixGet(2, 1), 2.0 / 15.0);
                EXPECT_DOUBLE_EQ(CurrentMatrixGet(2, 2), -17.0 / 15.0);
            }
        }
}

TEST_F(Gauss, SingularSystemEndsTheRun)
{
    FreshMatrix(STORAGE_DENSE, 3);
    storage_test::AddTable({{1, 2, 3}, {0, 0, 4}, {0, 0, 5}}, STORAGE_DENSE);
    std::vector<double> b = {1, 2, 3}, x(3, 0.0);
    PMX_EXPECT_FATAL(SolveGauss(b.data(), x.data(), 3),
                     "Error in SolveGauss: the equation system is singular (column 1 has no "
                     "non-zero pivot)");
    // The last pivot is zero.
    FreshMatrix(STORAGE_ROWS, 2);
    storage_test::AddTable({{1, 2}, {2, 4}}, STORAGE_ROWS);
    PMX_EXPECT_FATAL(SolveGauss(b.data(), x.data(), 2),
                     "Error in SolveGauss: the equation system is singular (column 1 has no "
                     "non-zero pivot)");
}

TEST_F(Gauss, SymmetricStorageCannotHoldTheFactors)
{
    Assemble(SystemS(), STORAGE_SYMMETRIC_COLUMNS);
    std::vector<double> b = storage_test::b_s, x(4, 0.0);
    PMX_EXPECT_FATAL(SolveGauss(b.data(), x.data(), 4),
                     "Error in SolveGauss: storage model 3 keeps only the upper triangle of a "
                     "symmetric matrix and cannot hold the factors; choose another storage model");
}

TEST(MissingSolvers, EndTheRunWithTheirTexts)
{
    double b = 0.0, x = 0.0;
    PMX_EXPECT_FATAL(SolveAMG1R5Missing(&b, &x, 1),
                     "!!!! Error: AMG1R5-Solver not included in this version! \n");
    PMX_EXPECT_FATAL(SolveUMFMissing(&b, &x, 1),
                     "!!!! Error: UMF-Solver not included in this version! \n");
}

TEST(LinearSolverMethods, TableOfRoutines)
{
    const LinearSolverRoutine routines[] = {
        SolveGauss, SpBICGSTAB, SolveBiCG,          SolveQMRCGStab,
        SolveCG,    SolveCGNR,  SolveCGS,           SolveRichardson,
        SolveJOR,   SolveSOR,   SolveAMG1R5Missing, SolveUMFMissing};
    const char* names[] = {"GAUSS", "BICGSTAB",   "BICG", "QMRCGSTAB", "CG",     "CGNR",
                           "CGS",   "RICHARDSON", "JOR",  "SOR",       "AMG1R5", "UMF"};
    for (int method = 1; method <= 12; ++method)
    {
        EXPECT_EQ(LinearSolverRoutineOf(method), routines[method - 1]);
        EXPECT_STREQ(LinearSolverMethodName(method), names[method - 1]);
    }
    for (int method : {0, 13, -1}) EXPECT_EQ(LinearSolverRoutineOf(method), nullptr);
}
}  // namespace
