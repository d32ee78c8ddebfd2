// Checks shared by the routines of the storage models: the current record of
// a model family, index bounds, null vectors and checked allocation.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "solvers/pool_array.h"
#include "solvers/storage_models.h"

// The current matrix as the record type of a model family; no current matrix
// is code 1, a record of another family code 4 (both under the routine name).
template <class Record>
Record& CurrentRecordOf(const char* name, bool (*in_family)(int model))
{
    if (!current_matrix) MatrixStorageError(name, 1);
    if (!in_family(current_matrix->model)) MatrixStorageError(name, 4);
    return static_cast<Record&>(*current_matrix);
}

// 0 <= i < n and 0 <= j < n, else code 2.
inline void CheckEntryIndices(long i, long j, long n, const char* name)
{
    if (i < 0 || j < 0 || i >= n || j >= n) MatrixStorageError(name, 2);
}

inline void CheckVectors(const void* a, const void* b, const char* name)
{
    if (!a || !b) MatrixStorageError(name, 3);
}

// A negative dimension is code 0, one beyond 32-bit indices code 2.
inline int32_t CheckedDimension(long dimension, const char* name)
{
    if (dimension < 0) MatrixStorageError(name, 0);
    if (dimension > 2147483647L) MatrixStorageError(name, 2);
    return static_cast<int32_t>(dimension);
}

// v.resize(size, fill) that ends the run with code 6 when memory runs out.
template <class T>
void ResizeChecked(std::vector<T>& v, std::size_t size, const char* name, T fill = T())
{
    try
    {
        v.resize(size, fill);
    }
    catch (const std::bad_alloc&)
    {
        MatrixStorageError(name, 6);
    }
    catch (const std::length_error&)
    {
        MatrixStorageError(name, 6);
    }
}

template <class T>
void ResizeChecked(PoolArray<T>& v, std::size_t size, const char* name, T fill = T())
{
    try
    {
        v.resize(size, fill);
    }
    catch (const std::bad_alloc&)
    {
        MatrixStorageError(name, 6);
    }
}

// An allocation of a new record that ends the run with code 6 when memory
// runs out.
template <class Record>
Record* NewRecordChecked(const char* name)
{
    Record* record = new (std::nothrow) Record();
    if (!record) MatrixStorageError(name, 6);
    return record;
}
