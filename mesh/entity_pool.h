// The memory of the mesh entities (nodes, edges, elements and faces).
//
// A mesh of a million elements holds millions of entities. Each comes from
// one pool per object size, which carves them out of chunks of many objects
// in the order of their creation: no allocation per entity, the entities of
// a mesh lie together as they are walked, and freeing them is cheap. Freed
// entities go to a free list for the next ones; when the last entity of a
// size is freed, the pool gives all its chunks back at once.
//
// The entity classes route `new` and `delete` through EntityMemory (by
// CCore's operator new and delete), so the lists of the mesh keep owning
// their entities through std::unique_ptr. Sanitizer builds take every entity
// from the general heap, so that their checks see each one.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The alignment of every object a pool hands out: the entity classes hold
// nothing aligned more strictly (each asserts it).
constexpr std::size_t kEntityAlignment = 8;

class EntityPool
{
public:
    // Pools of objects of `size` bytes (rounded up to the entity alignment),
    // `per_chunk` objects to a chunk.
    EntityPool(std::size_t size, std::size_t per_chunk);
    ~EntityPool();
    EntityPool(const EntityPool&) = delete;
    EntityPool& operator=(const EntityPool&) = delete;

    // Room for one object; throws std::bad_alloc when memory runs out.
    void* Allocate();
    // Gives back the room of an object of this pool.
    void Release(void* p) noexcept;

    std::size_t Size() const { return size_; }
    std::size_t Live() const { return live_; }
    std::size_t Chunks() const { return chunks_.size(); }

private:
    struct FreeSlot
    {
        FreeSlot* next;
    };
    std::size_t size_;
    std::size_t per_chunk_;
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::size_t used_in_last_ = 0;  // objects handed out of the last chunk
    FreeSlot* free_ = nullptr;
    std::size_t live_ = 0;
};

namespace EntityMemory
{
// Room for an entity of `size` bytes, and its release.
void* Allocate(std::size_t size);
void Release(void* p, std::size_t size) noexcept;
}  // namespace EntityMemory
