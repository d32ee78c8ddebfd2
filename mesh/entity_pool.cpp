#include "mesh/entity_pool.h"

#include <new>

EntityPool::EntityPool(std::size_t size, std::size_t per_chunk)
    : size_((size + kEntityAlignment - 1) / kEntityAlignment * kEntityAlignment),
      per_chunk_(per_chunk)
{
}

EntityPool::~EntityPool() = default;

void* EntityPool::Allocate()
{
    ++live_;
    if (free_)
    {
        FreeSlot* slot = free_;
        free_ = slot->next;
        return slot;
    }
    if (chunks_.empty() || used_in_last_ == per_chunk_)
    {
        // std::byte[] from new is aligned for every fundamental type.
        chunks_.emplace_back(new std::byte[size_ * per_chunk_]);
        used_in_last_ = 0;
    }
    return chunks_.back().get() + size_ * used_in_last_++;
}

void EntityPool::Release(void* p) noexcept
{
    if (!p) return;
    --live_;
    if (live_ == 0)
    {
        // The last object: every chunk goes back at once.
        chunks_.clear();
        chunks_.shrink_to_fit();
        used_in_last_ = 0;
        free_ = nullptr;
        return;
    }
    FreeSlot* slot = static_cast<FreeSlot*>(p);
    slot->next = free_;
    free_ = slot;
}

namespace EntityMemory
{
namespace
{
constexpr std::size_t kPerChunk = 4096;

// One pool per entity size (nodes, edges and elements differ), made on first
// use and kept to the end of the program, found by size in one step (every
// entity is far smaller than the table's limit; a larger one would be found
// in the list). The pools are reached through a function so that they exist
// before any static mesh is made.
constexpr std::size_t kTableSizes = 256;  // sizes up to 2 KB, in steps of 8 bytes

EntityPool& PoolOf(std::size_t size)
{
    static std::vector<std::unique_ptr<EntityPool>>* pools =
        new std::vector<std::unique_ptr<EntityPool>>();
    static EntityPool* by_size[kTableSizes] = {};
    const std::size_t slot = size / kEntityAlignment;
    if (slot < kTableSizes && by_size[slot]) return *by_size[slot];
    for (const auto& pool : *pools)
        if (pool->Size() == size) return *pool;
    pools->push_back(std::make_unique<EntityPool>(size, kPerChunk));
    if (slot < kTableSizes) by_size[slot] = pools->back().get();
    return *pools->back();
}

// Entities are aligned to 8 bytes (entity_pool.h).
std::size_t Rounded(std::size_t size)
{
    return (size + kEntityAlignment - 1) / kEntityAlignment * kEntityAlignment;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
}  // namespace

void* Allocate(std::size_t size)
{
    if (!kPooled) return ::operator new(size);
    return PoolOf(Rounded(size)).Allocate();
}

void Release(void* p, std::size_t size) noexcept
{
    if (!kPooled)
    {
        ::operator delete(p);
        return;
    }
    PoolOf(Rounded(size)).Release(p);
}
}  // namespace EntityMemory
