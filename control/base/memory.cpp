/*
 * Hands out zero-filled blocks through calloc, but bytes that MemRealloc adds to an existing block
 * are not cleared.
 */
#include "control/base/memory.h"

#include <cstdlib>

void* MemAlloc(std::size_t size)
{
    if (size == 0)
        return nullptr;
    return std::calloc(1, size);
}

void* MemFree(void* block)
{
    std::free(block);
    return nullptr;
}

void* MemRealloc(void* block, std::size_t size)
{
    if (!block)
        return MemAlloc(size);
    if (size == 0)
        return MemFree(block);
    return std::realloc(block, size);
}
