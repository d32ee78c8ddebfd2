/*
 * Counts heap allocations by replacing the program's global operator new and delete with versions
 * over malloc and free, and reads peak memory from getrusage.
 */
#include "memory_use.h"

#include <sys/resource.h>

#include <cstdlib>
#include <new>

namespace
{
// Deletes never lower it, so callers subtract two readings.
long allocation_count = 0;
}

long AllocationCount()
{
    return allocation_count;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// The replacements pair malloc with free, which the compiler cannot see
// through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++allocation_count;
    // malloc(0) may return null, which would throw here, so size 0 asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // The scalar form does the counting, so an array counts once.
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
