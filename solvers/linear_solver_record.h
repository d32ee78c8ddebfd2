// One linear equation system A x = b: the storage-model matrix, the vectors,
// the bound solver routine and the bookkeeping of a process with several
// unknowns per node (the vectors hold the unknowns' blocks one after the
// other).
//
// Before any work on its matrix a record is activated: its matrix becomes
// the current matrix and the operation table is bound for its storage model.
// Every function here that touches the matrix activates the record first, so
// callers may interleave work on several records. The functions that take a
// record do nothing when it is null (and give null back).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/linear_solvers.h"
#include "solvers/storage_models.h"

class CNumericalSettings;

struct LinearSolverRecord
{
    LinearSolverRecord() = default;
    LinearSolverRecord(const LinearSolverRecord&) = delete;
    LinearSolverRecord& operator=(const LinearSolverRecord&) = delete;
    // Destroys the matrix (which makes it current first).
    ~LinearSolverRecord();

    StorageMatrix* matrix = nullptr;  // owned; null until allocated
    std::vector<double> b;            // right-hand side
    std::vector<double> x;            // start vector of a solve and its result
    int32_t dimension = 0;            // number of equations
    int32_t storage_model = 0;        // StorageModel
    // Work vectors of dimension doubles; none of the solvers uses them, so
    // each is made at its first use (LinearSolverWorkVector).
    std::array<std::vector<double>, 3> work;
    // The per-unknown vectors, dimension doubles each.
    std::vector<std::vector<double>> unknown_vectors;
    LinearSolverRoutine solver = nullptr;
    int32_t iterations = 0;  // the result of the last solve, stored by the process
    int32_t unknowns_per_node = 1;
    // One entry per unknown, filled by the process: the value column of the
    // unknown's new time level plus one, the block length (the nodes the
    // unknown covers) and a code (2; 0 for the pressure of the combined
    // deformation-and-pressure kind).
    std::vector<int32_t> unknown_columns;
    std::vector<int32_t> unknown_block_lengths;
    std::vector<int32_t> unknown_codes;
    // The room of each row given before the matrix was made
    // (ReserveLinearSolverRows); the next allocation makes the rows so.
    std::vector<int32_t> row_room;
};

// A new record of one unknown per node; the matrix and vectors come with
// AllocateLinearSolverRecord.
std::unique_ptr<LinearSolverRecord> NewLinearSolverRecord(int storage_model, long dimension);
// The same with the given number of unknowns per node (at least 1).
std::unique_ptr<LinearSolverRecord> NewLinearSolverRecordBlocks(int storage_model,
                                                                int unknowns_per_node,
                                                                long dimension);
// Frees the record (its vectors and matrix); the pointer becomes null.
// Returns 0.
int DeleteLinearSolverRecord(std::unique_ptr<LinearSolverRecord>& record);

// Makes the record's matrix current when it has one.
LinearSolverRecord* ActivateLinearSolverRecord(LinearSolverRecord* record);
// Unknowns per node; -1 for a null record.
int LinearSolverUnknownCount(const LinearSolverRecord* record);
// A new zeroed matrix of the record's dimension and storage model, left
// current (an old matrix is destroyed first); when the dimension is not 0,
// new right-hand side and solution vectors (the work vectors are made anew
// at their next use).
LinearSolverRecord* AllocateLinearSolverRecord(LinearSolverRecord* record);
// Work vector k (0 to 2) of the record: dimension doubles, all 0 when it is
// made (at its first use after each allocation of the record).
std::vector<double>& LinearSolverWorkVector(LinearSolverRecord& record, int k);
// Room for room[i] entries in row i of the record's matrix when its storage
// model keeps entry lists per row (2, 5, 6; the other models are left as
// they are): a process that knows its matrix pattern gives every row its
// length before the first assembly. Given before the matrix exists, the
// room is kept for the matrix AllocateLinearSolverRecord makes, which then
// makes its rows so at once.
void ReserveLinearSolverRows(LinearSolverRecord* record, const std::vector<int32_t>& room);
// Replaces the per-unknown vectors by count new ones of the dimension; null
// when count or the dimension is not positive (nothing changes then).
LinearSolverRecord* AllocateSolverUnknownArrays(LinearSolverRecord* record, int count);
LinearSolverRecord* FreeSolverUnknownArrays(LinearSolverRecord* record);
// Every stored matrix entry, the right-hand side and the solution set to 0.
LinearSolverRecord* ZeroLinearSolver(LinearSolverRecord* record);
// The Euclidean norm of the right-hand side over the blocks of the unknowns,
// which follow one another. A null record ends the run.
double LinearSolverRHSNorm(const LinearSolverRecord* record);
// Takes the storage model of the numerics and binds the routine of its
// linear solver method; a method outside 1 to 12 ends the run.
LinearSolverRecord* SetLinearSolverType(LinearSolverRecord* record,
                                        const CNumericalSettings* numerics);
// SetLinearSolverType, AllocateLinearSolverRecord, the per-unknown vectors
// of the current count and activation: what process creation does once for
// each record.
LinearSolverRecord* SetupProcessLinearSolver(LinearSolverRecord* record,
                                             const CNumericalSettings* numerics);
