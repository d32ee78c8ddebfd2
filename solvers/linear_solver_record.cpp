/*
 * Builds, sizes, clears and destroys the linear equation systems of the processes. A new record
 * has no matrix; the storage model and routine are chosen first, then allocation makes the matrix
 * and vectors from that model and the dimension. Matrix operations act on one current matrix
 * shared by all records, so a function here makes its record's matrix current before it works on
 * it and leaves it so. Row lengths given too early wait in the record until allocation.
 */
#include "solvers/linear_solver_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "control/base/messages.h"
#include "solvers/numerics.h"
#include "solvers/storage_checks.h"
#include "solvers/storage_rows.h"

namespace
{
// Destroys the record's matrix through the table of its model.
void DestroyMatrix(LinearSolverRecord& record)
{
    if (!record.matrix) return;
    MakeMatrixCurrent(record.matrix);
    // Destruction acts on the current matrix, hence the switch just before; without it another
    // record's matrix would be destroyed. The assignment also keeps the record from holding the
    // old address.
    record.matrix = CurrentMatrixDestroy();
}

void Reallocate(std::vector<double>& v, int32_t n)
{
    // Swapping with a fresh vector gives back the old storage even when the new size is smaller.
    // Pointers into the old vector are invalid afterwards. n must not be negative, as the cast
    // would make it a huge size.
    std::vector<double>(static_cast<std::size_t>(n), 0.0).swap(v);
}
}  // namespace

LinearSolverRecord::~LinearSolverRecord()
{
    DestroyMatrix(*this);
}

std::unique_ptr<LinearSolverRecord> NewLinearSolverRecord(int storage_model, long dimension)
{
    return NewLinearSolverRecordBlocks(storage_model, 1, dimension);
}

std::unique_ptr<LinearSolverRecord> NewLinearSolverRecordBlocks(int storage_model,
                                                                int unknowns_per_node,
                                                                long dimension)
{
    // LinearSolverRHSNorm casts this count to an unsigned size and relies on it being positive.
    if (unknowns_per_node < 1)
        ExitWithError("Error in NewLinearSolverRecordBlocks: " + std::to_string(unknowns_per_node) +
                      " unknowns per node");
    auto record = std::make_unique<LinearSolverRecord>();
    record->dimension = CheckedDimension(dimension, "NewLinearSolverRecord");
    record->storage_model = storage_model;
    record->unknowns_per_node = unknowns_per_node;
    return record;
}

int DeleteLinearSolverRecord(std::unique_ptr<LinearSolverRecord>& record)
{
    // The destructor makes this record's matrix current before destroying it, so another record
    // has to be activated again before its matrix is used.
    record.reset();
    return 0;
}

LinearSolverRecord* ActivateLinearSolverRecord(LinearSolverRecord* record)
{
    // A record without a matrix leaves the previous current matrix in place, so callers must not
    // take a returned record as proof that its own matrix is current.
    if (record && record->matrix) MakeMatrixCurrent(record->matrix);
    return record;
}

void ReserveLinearSolverRows(LinearSolverRecord* record, const std::vector<int32_t>& room)
{
    if (!record) return;
    if (!record->matrix)
    {
        // A later call before allocation replaces the lengths given earlier.
        record->row_room = room;
        return;
    }
    const int model = record->storage_model;
    // Tested before activation, so for the other models the current matrix stays what it was.
    if (model != STORAGE_ROWS && model != STORAGE_JAGGED_DIAGONAL && model != STORAGE_ELLPACK)
        return;
    ActivateLinearSolverRecord(record);
    M2ReserveRows(room, "ReserveLinearSolverRows");
}

int LinearSolverUnknownCount(const LinearSolverRecord* record)
{
    return record ? record->unknowns_per_node : -1;
}

LinearSolverRecord* AllocateLinearSolverRecord(LinearSolverRecord* record)
{
    if (!record) return nullptr;
    DestroyMatrix(*record);
    // The rows' room given before the matrix existed goes to this matrix
    // alone (the row models take it, the others have no rows to size).
    SetRoomOfNextRowMatrix(std::move(record->row_room));
    // A moved-from vector has unspecified contents; clearing it makes sure that the next
    // allocation does not take up old row lengths.
    record->row_room.clear();
    record->matrix = CreateZeroedMatrix(record->dimension, record->storage_model);
    // A model without row lists does not take the room. Left in place, it would size the next row
    // matrix, possibly that of another record.
    SetRoomOfNextRowMatrix({});
    if (record->dimension != 0)
    {
        Reallocate(record->b, record->dimension);
        Reallocate(record->x, record->dimension);
    }
    // Size 0 makes LinearSolverWorkVector build the vector anew. Otherwise a second allocation of
    // the same dimension would hand out the old values instead of zeros.
    for (std::vector<double>& w : record->work) std::vector<double>().swap(w);
    return record;
}

std::vector<double>& LinearSolverWorkVector(LinearSolverRecord& record, int k)
{
    if (k < 0 || k >= static_cast<int>(record.work.size()))
        ExitWithError("Error in LinearSolverWorkVector: no work vector " + std::to_string(k));
    std::vector<double>& w = record.work[static_cast<std::size_t>(k)];
    // The size alone tells whether the vector has to be made. Later calls return it with the
    // values of its last use, so a caller that needs zeros again must set them.
    if (w.size() != static_cast<std::size_t>(std::max<int32_t>(record.dimension, 0)))
        Reallocate(w, std::max<int32_t>(record.dimension, 0));
    return w;
}

LinearSolverRecord* AllocateSolverUnknownArrays(LinearSolverRecord* record, int count)
{
    if (!record || count <= 0 || record->dimension <= 0) return nullptr;
    ActivateLinearSolverRecord(record);
    record->unknown_vectors.assign(
        static_cast<std::size_t>(count),
        std::vector<double>(static_cast<std::size_t>(record->dimension), 0.0));
    return record;
}

LinearSolverRecord* FreeSolverUnknownArrays(LinearSolverRecord* record)
{
    if (!record) return nullptr;
    ActivateLinearSolverRecord(record);
    // The swap releases the storage, which clear() need not do. The count is then 0, so a later
    // SetupProcessLinearSolver makes no per-unknown vectors.
    std::vector<std::vector<double>>().swap(record->unknown_vectors);
    return record;
}

LinearSolverRecord* ZeroLinearSolver(LinearSolverRecord* record)
{
    if (!record) return nullptr;
    ActivateLinearSolverRecord(record);
    // Without this test a record not yet allocated would zero the matrix of whichever record was
    // activated last.
    if (record->matrix) CurrentMatrixZero();
    std::fill(record->b.begin(), record->b.end(), 0.0);
    std::fill(record->x.begin(), record->x.end(), 0.0);
    return record;
}

// sqrt(sum over the unknowns i of the squares of the L_i values of block i),
// block i beginning where block i - 1 ends
double LinearSolverRHSNorm(const LinearSolverRecord* record)
{
    if (!record)
    {
        std::printf(" \n Warning: solver not defined, exit from loop_qj");
        ExitFatal();
    }
    const std::size_t unknowns = static_cast<std::size_t>(record->unknowns_per_node);
    if (record->unknown_block_lengths.size() < unknowns)
        ExitWithError("Error in LinearSolverRHSNorm: the block lengths of the " +
                      std::to_string(unknowns) + " unknowns of the equation system are not set");
    std::size_t offset = 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < unknowns; ++i)
    {
        const int32_t length = record->unknown_block_lengths[i];
        // The sign is tested first because the cast would wrap a negative length. With 6 values in
        // b and lengths 4 and 3, block 1 begins at 4 and would end at 7, beyond 6, so the run ends
        // before anything is read outside b.
        if (length < 0 || offset + static_cast<std::size_t>(length) > record->b.size())
            ExitWithError("Error in LinearSolverRHSNorm: block " + std::to_string(i) + " of " +
                          std::to_string(length) + " values, beginning at " +
                          std::to_string(offset) + ", lies outside the right-hand side of " +
                          std::to_string(record->b.size()) + " values");
        for (std::size_t k = offset; k < offset + static_cast<std::size_t>(length); ++k)
            sum += record->b[k] * record->b[k];
        offset += static_cast<std::size_t>(length);
    }
    return std::sqrt(sum);
}

LinearSolverRecord* SetLinearSolverType(LinearSolverRecord* record,
                                        const CNumericalSettings* numerics)
{
    if (!record) return nullptr;
    if (!numerics)
        ExitWithError(
            "Error in SetLinearSolverType(): the equation system has no numerics settings");
    // This changes the number only: an existing matrix keeps its form until
    // AllocateLinearSolverRecord replaces it.
    record->storage_model = numerics->storage_model;
    const LinearSolverRoutine routine = LinearSolverRoutineOf(numerics->linear_method);
    if (!routine)
    {
        std::printf(
            "***ERROR in SetLinearSolverType(): Specified linear solver type (%d) is not "
            "supported. \n",
            numerics->linear_method);
        ExitFatal();
    }
    record->solver = routine;
    return record;
}

LinearSolverRecord* SetupProcessLinearSolver(LinearSolverRecord* record,
                                             const CNumericalSettings* numerics)
{
    if (!record) return nullptr;
    // The type has to come first, since allocation creates the matrix from the storage model set
    // here.
    SetLinearSolverType(record, numerics);
    AllocateLinearSolverRecord(record);
    // The current count is passed back in, so the vectors are renewed as zeros in the record's
    // dimension. With no vectors the call gets 0, changes nothing and returns null, which is
    // ignored here.
    AllocateSolverUnknownArrays(record, static_cast<int>(record->unknown_vectors.size()));
    ActivateLinearSolverRecord(record);
    return record;
}
