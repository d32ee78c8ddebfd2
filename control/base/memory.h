// Memory wrappers of the procedural layer (plain arrays with explicit lengths).
#pragma once

#include <cstddef>

void* MemAlloc(std::size_t size);                 // size 0 gives null
void* MemFree(void* block);                       // always null
void* MemRealloc(void* block, std::size_t size);  // null block: MemAlloc; size 0: free
