/*
 * Manages where each line lies in the shared pools. Filling a line may move it to the end and
 * leave a hole behind; Relayout later closes the holes, called with the counts by PackIfChanged or
 * with wanted room by SetRoom. The changed_ flag links the two phases, so repeated products on an
 * unchanged matrix skip the packing.
 */
#include "solvers/sparse_lines.h"

#include <algorithm>
#include <cstring>

#include "solvers/storage_checks.h"

// New lines go behind the present pool. With an initial capacity of 4 and room {6, 0}, three new
// lines get room 6, 4 and 4, start at end, end + 6 and end + 10, and lengthen the pool by 14.
void SparseLines::AppendLines(int32_t lines, int32_t initial_capacity, const char* routine,
                              const std::vector<int32_t>* room)
{
    changed_ = true;
    const std::size_t first = count.size();
    const std::size_t total = first + static_cast<std::size_t>(lines);
    std::size_t end = index.size();
    ResizeChecked(offset, total, routine);
    ResizeChecked(capacity, total, routine, initial_capacity);
    ResizeChecked(count, total, routine, int32_t{0});
    const std::size_t listed = room ? std::min(room->size(), total - first) : 0;
    for (std::size_t k = 0; k < listed; ++k)
        if ((*room)[k] > 0) capacity[first + k] = (*room)[k];
    for (std::size_t l = first; l < total; ++l)
    {
        offset[l] = end;
        end += static_cast<std::size_t>(capacity[l]);
    }
    ResizeChecked(index, end, routine, int32_t{0});
    ResizeChecked(value, end * slots, routine, 0.0);
}

// Offsets and room stay, so the lines can be refilled without growing; a pack before the refill
// would cut their room to 0.
void SparseLines::ClearCounts()
{
    changed_ = true;
    std::fill(count.begin(), count.end(), 0);
}

void SparseLines::Grow(int32_t l, int32_t step, const char* routine)
{
    const std::size_t old_offset = offset[l];
    const std::size_t used = static_cast<std::size_t>(count[l]);
    const std::size_t grown = static_cast<std::size_t>(capacity[l]) + step;
    const bool at_end = old_offset + capacity[l] == index.size();
    const std::size_t new_offset = at_end ? old_offset : index.size();
    ResizeChecked(index, new_offset + grown, routine, int32_t{0});
    ResizeChecked(value, (new_offset + grown) * slots, routine, 0.0);
    if (!at_end)
    {
        std::copy_n(index.begin() + old_offset, used, index.begin() + new_offset);
        std::copy_n(value.begin() + old_offset * slots, used * slots,
                    value.begin() + new_offset * slots);
    }
    offset[l] = new_offset;
    capacity[l] = static_cast<int32_t>(grown);
}

// Gaps between lines are allowed; only the sequence counts, measured by room and not by entries.
bool SparseLines::InOrder() const
{
    std::size_t end = 0;
    for (std::size_t l = 0; l < count.size(); ++l)
    {
        if (offset[l] < end) return false;
        end = offset[l] + static_cast<std::size_t>(capacity[l]);
    }
    return true;
}

void SparseLines::PackIfChanged(const char* routine)
{
    if (!changed_) return;
    changed_ = false;
    Relayout(count.data(), routine);
}

void SparseLines::SetRoom(const std::vector<int32_t>& room, const char* routine)
{
    changed_ = true;
    std::vector<int32_t> wanted(capacity);
    const std::size_t lines = std::min(room.size(), wanted.size());
    // The count is the lower bound: room 3 for a line holding 5 entries becomes 5, so none are
    // lost.
    for (std::size_t l = 0; l < lines; ++l)
        if (room[l] > 0) wanted[l] = std::max(room[l], count[l]);
    Relayout(wanted.data(), routine);
}

void SparseLines::Relayout(const int32_t* room, const char* routine)
{
    std::size_t entries = 0;
    for (std::size_t l = 0; l < count.size(); ++l) entries += static_cast<std::size_t>(room[l]);
    const std::size_t n = slots;
    // In place when every line moves down (or stays): then its new place
    // ends before the old place of the next.
    bool down = InOrder();
    std::size_t end = 0;
    for (std::size_t l = 0; l < count.size() && down; ++l)
    {
        down = end <= offset[l];
        end += static_cast<std::size_t>(room[l]);
    }
    if (down)
    {
        end = 0;
        for (std::size_t l = 0; l < count.size(); ++l)
        {
            const std::size_t used = static_cast<std::size_t>(count[l]);
            if (offset[l] != end && used > 0)
            {
                // A line may overlap its own old place, as when 5 entries move from 4 to 2, hence
                // memmove and not memcpy.
                std::memmove(index.data() + end, index.data() + offset[l], used * sizeof(int32_t));
                std::memmove(value.data() + end * n, value.data() + offset[l] * n,
                             used * n * sizeof(double));
            }
            offset[l] = end;
            capacity[l] = room[l];
            end += static_cast<std::size_t>(room[l]);
        }
        // Resized only after the moves, since shrinking first would cut off entries still at their
        // old places.
        ResizeChecked(index, entries, routine, int32_t{0});
        ResizeChecked(value, entries * n, routine, 0.0);
    }
    else
    {
        PoolArray<int32_t> packed_index;
        PoolArray<double> packed_value;
        ResizeChecked(packed_index, entries, routine, int32_t{0});
        ResizeChecked(packed_value, entries * n, routine, 0.0);
        end = 0;
        for (std::size_t l = 0; l < count.size(); ++l)
        {
            const std::size_t used = static_cast<std::size_t>(count[l]);
            std::copy_n(index.begin() + offset[l], used, packed_index.begin() + end);
            std::copy_n(value.begin() + offset[l] * n, used * n, packed_value.begin() + end * n);
            offset[l] = end;
            capacity[l] = room[l];
            end += static_cast<std::size_t>(room[l]);
        }
        index = std::move(packed_index);
        value = std::move(packed_value);
    }
    // Pointers taken earlier through Index or Value must be fetched again after a relayout.
    index.ShrinkToFit();
    value.ShrinkToFit();
}
