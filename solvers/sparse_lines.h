// The lines (rows or columns) of a sparse matrix, each a segment of one
// shared pool, so that products stream through contiguous memory.
//
// Line l holds count[l] entries at pool positions offset[l] ..
// offset[l] + count[l] - 1 and has room for capacity[l]. An entry is an index
// (index[p]) and `slots` doubles (value[p * slots] ..). A full line grows by
// the growth step; it is moved to the end of the pool unless it lies there
// already. PackIfChanged() gathers the lines in order without gaps, which is
// done before a product once the lines changed, so that after the first
// assembly the pool is as compact as a compressed-row array: then line l + 1
// begins where line l ends, and a product may run through the pool without
// the offsets.
//
// Every change of a count goes through MakeRoom, SetCount or ClearCounts,
// which note that the lines changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solvers/pool_array.h"

class SparseLines
{
public:
    explicit SparseLines(int32_t slots_per_entry = 1) : slots(slots_per_entry) {}

    // Appends `lines` empty lines with room for `initial_capacity` entries;
    // with a room list, new line k takes room[k] instead where that is above
    // 0 (the list may be shorter than the lines).
    void AppendLines(int32_t lines, int32_t initial_capacity, const char* routine,
                     const std::vector<int32_t>* room = nullptr);
    // Room for one more entry in line l (growing it by `step` when full);
    // the caller then raises count[l]. Invalidates pointers into the pool.
    // Inline: the assembly makes room for every new entry, and a line mostly
    // has it.
    void MakeRoom(int32_t l, int32_t step, const char* routine)
    {
        changed_ = true;
        if (count[l] >= capacity[l]) Grow(l, step, routine);
    }
    // count[l] = c for c up to the line's room.
    void SetCount(int32_t l, int32_t c)
    {
        changed_ = true;
        count[l] = c;
    }
    // Every line empty.
    void ClearCounts();
    // Gathers the lines in order without gaps (capacity = count) when they
    // changed since the last call, and gives the room left over back to the
    // memory system. Lines that lie in order are moved down in place; lines
    // out of order (grown and moved to the end) are gathered into new pools.
    void PackIfChanged(const char* routine);
    // Room for room[l] entries in line l (at least its count) for the lines
    // the list covers, the others (and those of room 0) keeping theirs; the lines are laid out in
    // order without gaps, in place where they only move down. Reserving a
    // line's final length before it is filled keeps it from growing.
    void SetRoom(const std::vector<int32_t>& room, const char* routine);

    int32_t Lines() const { return static_cast<int32_t>(count.size()); }
    int32_t* Index(int32_t l) { return index.data() + offset[l]; }
    const int32_t* Index(int32_t l) const { return index.data() + offset[l]; }
    double* Value(int32_t l) { return value.data() + offset[l] * slots; }
    const double* Value(int32_t l) const { return value.data() + offset[l] * slots; }

    int32_t slots;
    std::vector<std::size_t> offset;
    std::vector<int32_t> capacity;
    std::vector<int32_t> count;
    PoolArray<int32_t> index;  // pool of entry indices
    PoolArray<double> value;   // pool of entry values, `slots` per entry

private:
    // Line l, full, with `step` more room.
    void Grow(int32_t l, int32_t step, const char* routine);
    // True when every line begins at or after the end of the room of the
    // line before it.
    bool InOrder() const;
    // Lays the lines out in order without gaps, line l with room for room[l]
    // (at least count[l]) entries, and gives the room left over back.
    void Relayout(const int32_t* room, const char* routine);

    bool changed_ = false;  // a count or the room changed since the last pack
};
