// Two doubles side by side (one SSE2 register on x86-64): the element
// kernels compute two independent results at once with it, each lane taking
// exactly the operations of one result in the same order, so that the
// results are those of the scalar code bit for bit.
#pragma once

#include <cstring>

namespace FiniteElement
{
using Pair = double __attribute__((vector_size(16)));

inline Pair LoadPair(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, Pair v)
{
    std::memcpy(p, &v, sizeof v);
}

inline Pair Broadcast(double x)
{
    return Pair{x, x};
}
}  // namespace FiniteElement
