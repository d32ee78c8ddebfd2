// Linear solver records: creation, allocation, activation, zeroing, the
// right-hand-side norm over unequal blocks, the bound solver and the path
// numerics -> record -> solve that a process takes.
#include "solvers/linear_solver_record.h"

#include <gtest/gtest.h>

#include <cmath>

#include "solver_test_support.h"
#include "solvers/numerics.h"
#include "solvers/storage_columns.h"
#include "solvers/storage_rows.h"
#include "test_support.h"

using namespace solver_test;

namespace
{
// The records destroy their own matrices.
class Records : public SolverTest
{
};

// Creation only stores the dimension and the storage model. The matrix and vectors come with
// AllocateLinearSolverRecord and the routine with SetLinearSolverType, so a record cannot be
// solved before both steps have run.
TEST_F(Records, NewRecordsHoldNothingYet)
{
    auto record = NewLinearSolverRecord(STORAGE_COLUMNS, 7);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->matrix, nullptr);
    EXPECT_TRUE(record->b.empty());
    EXPECT_TRUE(record->x.empty());
    EXPECT_EQ(record->dimension, 7);
    EXPECT_EQ(record->storage_model, STORAGE_COLUMNS);
    EXPECT_TRUE(record->unknown_vectors.empty());
    EXPECT_EQ(record->solver, nullptr);
    // The unknown count is fixed at creation while the block lengths stay empty until a caller
    // fills them.
    EXPECT_EQ(LinearSolverUnknownCount(record.get()), 1);
    EXPECT_TRUE(record->unknown_block_lengths.empty());

    auto blocks = NewLinearSolverRecordBlocks(STORAGE_ROWS, 3, 12);
    EXPECT_EQ(LinearSolverUnknownCount(blocks.get()), 3);
    // Creating a record with 0 unknowns ends the run, so -1 for null cannot be mistaken for a real
    // count.
    EXPECT_EQ(LinearSolverUnknownCount(nullptr), -1);
    // Deletion takes the owning pointer itself and resets it, so the caller keeps no dangling
    // record.
    EXPECT_EQ(DeleteLinearSolverRecord(blocks), 0);
    EXPECT_EQ(blocks, nullptr);
    PMX_EXPECT_FATAL(NewLinearSolverRecordBlocks(STORAGE_ROWS, 0, 12),
                     "Error in NewLinearSolverRecordBlocks: 0 unknowns per node");
}

// Functions that return the record pass a null straight through, so nested calls such as
// ZeroLinearSolver(SetLinearSolverType(...)) need no check in between. LinearSolverRHSNorm
// differs: it ends the run on null.
TEST_F(Records, NullRecordChangesNothing)
{
    CNumericalSettings numerics("default");
    EXPECT_EQ(ActivateLinearSolverRecord(nullptr), nullptr);
    EXPECT_EQ(AllocateLinearSolverRecord(nullptr), nullptr);
    EXPECT_EQ(AllocateSolverUnknownArrays(nullptr, 2), nullptr);
    EXPECT_EQ(FreeSolverUnknownArrays(nullptr), nullptr);
    EXPECT_EQ(ZeroLinearSolver(nullptr), nullptr);
    EXPECT_EQ(SetLinearSolverType(nullptr, &numerics), nullptr);
    EXPECT_EQ(SetupProcessLinearSolver(nullptr, &numerics), nullptr);
    std::unique_ptr<LinearSolverRecord> none;
    EXPECT_EQ(DeleteLinearSolverRecord(none), 0);
    EXPECT_EQ(current_matrix, nullptr);
}

// Dimension 0: a zeroed matrix, current, and no vectors. Allocating again
// replaces the matrix by a new zeroed one and the vectors by new ones.
TEST_F(Records, AllocateMakesMatrixAndVectors)
{
    auto empty = NewLinearSolverRecord(STORAGE_ROWS, 0);
    AllocateLinearSolverRecord(empty.get());
    ASSERT_NE(empty->matrix, nullptr);
    EXPECT_EQ(current_matrix, empty->matrix);
    EXPECT_EQ(empty->matrix->dimension, 0);
    EXPECT_TRUE(empty->b.empty());
    EXPECT_TRUE(LinearSolverWorkVector(*empty, 0).empty());

    for (int model : {STORAGE_ROWS, STORAGE_COLUMNS})
    {
        SCOPED_TRACE(model);
        auto record = NewLinearSolverRecord(model, 5);
        AllocateLinearSolverRecord(record.get());
        EXPECT_EQ(current_matrix, record->matrix);
        EXPECT_EQ(record->matrix->model, model);
        // Allocation has already made the record's matrix current, so entries can be set without
        // activating. This entry and b[4] give the second allocation something to discard.
        CurrentMatrixSet(1, 2, 3.0);
        record->b[4] = 7.0;
        AllocateLinearSolverRecord(record.get());
        EXPECT_EQ(current_matrix, record->matrix);
        EXPECT_EQ(CurrentMatrixGet(1, 2), 0.0);
        // Dirtied between the second and third allocation, so the zero check below also covers a
        // work vector and not just b.
        LinearSolverWorkVector(*record, 1)[3] = 2.0;
        AllocateLinearSolverRecord(record.get());
        for (const std::vector<double>* v :
             {&record->b, &record->x, &LinearSolverWorkVector(*record, 0),
              &LinearSolverWorkVector(*record, 1), &LinearSolverWorkVector(*record, 2)})
            EXPECT_EQ(*v, std::vector<double>(5, 0.0));
        // Deleting the record that owns the current matrix also clears current_matrix, which would
        // otherwise point at freed memory.
        EXPECT_EQ(DeleteLinearSolverRecord(record), 0);
        EXPECT_EQ(current_matrix, nullptr);
    }
}

// Every operation activates its record first, so work on two records can
// be interleaved.
TEST_F(Records, ActivationSwitchesTheCurrentMatrix)
{
    auto rows = NewLinearSolverRecord(STORAGE_ROWS, 3);
    auto columns = NewLinearSolverRecord(STORAGE_COLUMNS, 3);
    AllocateLinearSolverRecord(rows.get());
    AllocateLinearSolverRecord(columns.get());
    // The columns matrix was allocated last and is therefore current; without this call the 2.0
    // would land there.
    ActivateLinearSolverRecord(rows.get());
    CurrentMatrixSet(0, 1, 2.0);
    ActivateLinearSolverRecord(columns.get());
    EXPECT_EQ(current_matrix->model, STORAGE_COLUMNS);
    CurrentMatrixSet(0, 1, 5.0);
    CurrentMatrixSet(2, 2, 6.0);
    ActivateLinearSolverRecord(rows.get());
    EXPECT_EQ(CurrentMatrixGet(0, 1), 2.0);
    // Entry (2, 2) was written only while the columns matrix was current, so a zero here shows
    // that the two matrices share no storage.
    EXPECT_EQ(CurrentMatrixGet(2, 2), 0.0);
    // Zeroing works on its own record whatever is current.
    columns->b.assign(3, 1.0);
    columns->x.assign(3, 1.0);
    // The rows matrix is current at this point. Zeroing switches to the columns record and leaves
    // it current, so further work on rows has to activate rows again.
    ZeroLinearSolver(columns.get());
    EXPECT_EQ(current_matrix, columns->matrix);
    EXPECT_EQ(CurrentMatrixGet(0, 1), 0.0);
    EXPECT_EQ(CurrentMatrixGet(2, 2), 0.0);
    EXPECT_EQ(columns->b, std::vector<double>(3, 0.0));
    EXPECT_EQ(columns->x, std::vector<double>(3, 0.0));
    ActivateLinearSolverRecord(rows.get());
    EXPECT_EQ(CurrentMatrixGet(0, 1), 2.0);
}

TEST_F(Records, PerUnknownVectors)
{
    // The number of vectors is the argument of the allocation and need not equal the record's 2
    // unknowns. Each vector has the full dimension of 6, not 6 / 2 = 3.
    auto record = NewLinearSolverRecordBlocks(STORAGE_ROWS, 2, 6);
    AllocateLinearSolverRecord(record.get());
    EXPECT_EQ(AllocateSolverUnknownArrays(record.get(), 0), nullptr);
    EXPECT_EQ(AllocateSolverUnknownArrays(record.get(), -1), nullptr);
    EXPECT_TRUE(record->unknown_vectors.empty());
    EXPECT_EQ(AllocateSolverUnknownArrays(record.get(), 2), record.get());
    ASSERT_EQ(record->unknown_vectors.size(), 2u);
    EXPECT_EQ(record->unknown_vectors[1], std::vector<double>(6, 0.0));
    // A second allocation replaces them.
    record->unknown_vectors[0][0] = 1.0;
    AllocateSolverUnknownArrays(record.get(), 3);
    ASSERT_EQ(record->unknown_vectors.size(), 3u);
    EXPECT_EQ(record->unknown_vectors[0][0], 0.0);
    FreeSolverUnknownArrays(record.get());
    EXPECT_TRUE(record->unknown_vectors.empty());
    auto empty = NewLinearSolverRecord(STORAGE_ROWS, 0);
    // A null result does not imply a null record: dimension 0 is refused in the same way as a
    // count below 1.
    EXPECT_EQ(AllocateSolverUnknownArrays(empty.get(), 2), nullptr);
}

// One unknown: the norm of the first L0 values. Two displacement blocks over
// all 9 nodes and the pressure over the 4 corner nodes: every value once.
TEST_F(Records, RightHandSideNormOverBlocks)
{
    // sqrt(9 + 16 + 144) = 13; the two values of 100 lie beyond the block length of 3 and would
    // show at once if they were counted.
    auto one = NewLinearSolverRecord(STORAGE_ROWS, 5);
    AllocateLinearSolverRecord(one.get());
    one->b = {3, 4, 12, 100, 100};
    one->unknown_block_lengths = {3};
    EXPECT_DOUBLE_EQ(LinearSolverRHSNorm(one.get()), 13.0);

    auto coupled = NewLinearSolverRecordBlocks(STORAGE_ROWS, 3, 22);
    // Each block begins where the lengths before it end: 0, 9 and 18. Taking index times own
    // length would start the third block at 2 * 4 = 8 and count values twice.
    AllocateLinearSolverRecord(coupled.get());
    coupled->unknown_block_lengths = {9, 9, 4};
    double sum = 0.0;
    for (int i = 0; i < 22; ++i)
    {
        coupled->b[i] = i + 1.0;
        sum += (i + 1.0) * (i + 1.0);
    }
    EXPECT_DOUBLE_EQ(LinearSolverRHSNorm(coupled.get()), std::sqrt(sum));

    // 18 + 5 = 23 exceeds the 22 values, so the block is refused before anything past the end of b
    // is read.
    coupled->unknown_block_lengths = {9, 9, 5};
    PMX_EXPECT_FATAL(LinearSolverRHSNorm(coupled.get()),
                     "Error in LinearSolverRHSNorm: block 2 of 5 values, beginning at 18, lies "
                     "outside the right-hand side of 22 values");
    coupled->unknown_block_lengths = {9, 9};
    PMX_EXPECT_FATAL(LinearSolverRHSNorm(coupled.get()),
                     "Error in LinearSolverRHSNorm: the block lengths of the 3 unknowns of the "
                     "equation system are not set");
    PMX_EXPECT_FATAL(LinearSolverRHSNorm(nullptr),
                     " \n Warning: solver not defined, exit from loop_qj");
}

TEST_F(Records, SolverTypeFromTheNumerics)
{
    // No matrix is allocated here: binding a routine only needs the record and the numerics.
    auto record = NewLinearSolverRecord(STORAGE_ROWS, 4);
    CNumericalSettings numerics("default");
    numerics.storage_model = STORAGE_ELLPACK;
    for (int method = 1; method <= 12; ++method)
    {
        numerics.linear_method = method;
        EXPECT_EQ(SetLinearSolverType(record.get(), &numerics), record.get());
        // Methods 11 and 12 bind like the others; their routines end the run only when they are
        // called.
        EXPECT_EQ(record->solver, LinearSolverRoutineOf(method));
        EXPECT_EQ(record->storage_model, STORAGE_ELLPACK);
    }
    numerics.linear_method = 13;
    PMX_EXPECT_FATAL(SetLinearSolverType(record.get(), &numerics),
                     "***ERROR in SetLinearSolverType(): Specified linear solver type (13) is not "
                     "supported. \n");
    PMX_EXPECT_FATAL(
        SetLinearSolverType(record.get(), nullptr),
        "Error in SetLinearSolverType(): the equation system has no numerics settings");
}

// The road of a process: numerics, record, bound method, zeroing, assembly,
// settings from the numerics, solve. The numerics' storage model replaces
// the record's.
TEST_F(Records, ProcessSolvesThroughItsRecord)
{
    struct Case
    {
        int method;
        int storage_model;
        int unknowns;
    };
    for (const Case& c : {Case{5, STORAGE_COLUMNS, 1}, Case{2, STORAGE_ROWS, 2},
                          Case{1, STORAGE_DENSE, 1}, Case{3, STORAGE_COLUMNS, 2}})
    {
        SCOPED_TRACE(c.method);
        CNumericalSettings numerics("default");
        numerics.linear_method = c.method;
        numerics.storage_model = c.storage_model;
        numerics.linear_tolerance = 1e-14;
        // No case uses the ELLPACK model given here, so the model checks below can only pass if
        // the numerics' model was taken over before the matrix was allocated.
        auto record = c.unknowns == 1 ? NewLinearSolverRecord(STORAGE_ELLPACK, 4)
                                      : NewLinearSolverRecordBlocks(STORAGE_ELLPACK, 2, 4);
        SetupProcessLinearSolver(record.get(), &numerics);
        EXPECT_EQ(record->storage_model, c.storage_model);
        EXPECT_EQ(record->matrix->model, c.storage_model);
        EXPECT_EQ(LinearSolverWorkVector(*record, 0), std::vector<double>(4, 0.0));
        // One nonlinear iteration.
        ZeroLinearSolver(SetLinearSolverType(record.get(), &numerics));
        // Method 5 is CG, which needs the symmetric system S; the other methods get N.
        const TestSystem s = c.method == 5 ? SystemS() : SystemN();
        // AddTable names no matrix and writes to the current one, which ZeroLinearSolver has just
        // made this record's.
        storage_test::AddTable(s.a, c.storage_model);
        record->b = s.b;
        // The routine receives only b, x and the dimension. It takes the matrix and the settings
        // from globals, so the activation and the four assignments must come before the call.
        ActivateLinearSolverRecord(record.get());
        solver_max_iterations = numerics.linear_max_iterations;
        solver_tolerance = numerics.linear_tolerance;
        solver_precond_code = numerics.linear_precond_code;
        solver_stop_criterion = numerics.linear_stop_criterion;
        testing::internal::CaptureStdout();
        record->iterations = record->solver(record->b.data(), record->x.data(), record->dimension);
        testing::internal::GetCapturedStdout();
        // A breakdown returns -1, while the direct method 1 returns 0, so zero has to be accepted.
        EXPECT_GE(record->iterations, 0);
        EXPECT_LT(record->iterations, numerics.linear_max_iterations);
        EXPECT_LT(MaxError(record->x, s.x), 1e-10);
        // One block of 4 or two of 2 cover b exactly. Gauss has overwritten b with the solution by
        // now, so only the sign of the norm is checked.
        record->unknown_block_lengths.assign(c.unknowns, 4 / c.unknowns);
        EXPECT_GE(LinearSolverRHSNorm(record.get()), 0.0);
    }
}
}  // namespace
