// The lines (rows or columns) of a sparse matrix, each a segment of one
// shared pool, so that products stream through contiguous memory.
//
// Line l holds count[l] entries at pool positions offset[l] ..
// offset[l] + count[l] - 1 and has room for capacity[l]. An entry is an index
// (index[p]) and `slots` doubles (value[p * slots] ..). A full line grows by
// the growth step; it is moved to the end of the pool unless it lies there
// already. Pack() gathers the lines in order without gaps, which is done
// before a product once entries were added, so that after the first assembly
// the pool is as compact as a compressed-row array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SparseLines
{
public:
    explicit SparseLines(int32_t slots_per_entry = 1) : slots(slots_per_entry) {}

    // Appends `lines` empty lines with room for `initial_capacity` entries.
    void AppendLines(int32_t lines, int32_t initial_capacity, const char* routine);
    // Room for one more entry in line l (growing it by `step` when full).
    // Invalidates pointers into the pool. Inline: the assembly makes room
    // for every new entry, and a line mostly has it.
    void MakeRoom(int32_t l, int32_t step, const char* routine)
    {
        grown_ = true;
        if (count[l] >= capacity[l]) Grow(l, step, routine);
    }
    // The lines gathered without gaps, capacity = count, when entries were
    // added since the last call and the pool has unused room.
    void PackIfGrown(const char* routine);

    int32_t Lines() const { return static_cast<int32_t>(count.size()); }
    int32_t* Index(int32_t l) { return index.data() + offset[l]; }
    const int32_t* Index(int32_t l) const { return index.data() + offset[l]; }
    double* Value(int32_t l) { return value.data() + offset[l] * slots; }
    const double* Value(int32_t l) const { return value.data() + offset[l] * slots; }

    int32_t slots;
    std::vector<std::size_t> offset;
    std::vector<int32_t> capacity;
    std::vector<int32_t> count;
    std::vector<int32_t> index;  // pool of entry indices
    std::vector<double> value;   // pool of entry values, `slots` per entry

private:
    // Line l, full, with `step` more room.
    void Grow(int32_t l, int32_t step, const char* routine);

    bool grown_ = false;  // an entry was made room for since the last pack
};
