// The entity pools: objects carved out of chunks, freed ones reused, every
// chunk given back with the last object.
#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "mesh/entity_pool.h"

namespace
{
TEST(EntityPool, CarvesChunksReusesFreedRoomAndGivesAllBackWithTheLast)
{
    EntityPool pool(36, 1000);  // rounded up to 40 bytes
    EXPECT_EQ(pool.Size(), 40u);
    // Objects for three chunks and some of a fourth.
    const std::size_t count = 3 * 1000 + 7;
    std::vector<void*> objects;
    std::unordered_set<std::uintptr_t> distinct;
    for (std::size_t k = 0; k < count; ++k)
    {
        void* p = pool.Allocate();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % kEntityAlignment, 0u);
        distinct.insert(reinterpret_cast<std::uintptr_t>(p));
        objects.push_back(p);
    }
    EXPECT_EQ(distinct.size(), count);
    EXPECT_EQ(pool.Chunks(), 4u);
    EXPECT_EQ(pool.Live(), count);
    // No two objects overlap: consecutive ones of a chunk lie 40 bytes apart.
    EXPECT_EQ(static_cast<char*>(objects[1]) - static_cast<char*>(objects[0]), 40);

    // A freed object's room is the next one handed out.
    pool.Release(objects[5]);
    EXPECT_EQ(pool.Allocate(), objects[5]);
    EXPECT_EQ(pool.Chunks(), 4u);

    for (void* p : objects) pool.Release(p);
    EXPECT_EQ(pool.Live(), 0u);
    EXPECT_EQ(pool.Chunks(), 0u);
    // And the pool starts again from nothing.
    void* again = pool.Allocate();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(pool.Chunks(), 1u);
    pool.Release(again);
    EXPECT_EQ(pool.Chunks(), 0u);
}
}  // namespace
