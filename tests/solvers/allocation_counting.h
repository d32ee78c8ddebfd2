// Counts the allocations through operator new of the test program (the
// replacements live in allocation_counting.cpp).
#pragma once

#include <cstddef>

namespace allocation_counting
{
std::size_t Count();
}  // namespace allocation_counting
