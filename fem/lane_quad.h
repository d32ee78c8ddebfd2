// Four doubles side by side (one AVX register) for the element kernels that
// have a four-lane form: those run only where the processor has AVX, and
// their two-lane form (fem/lane_pair.h) everywhere else. Each lane takes
// exactly the operations of one result in the same order, so both forms
// give the results of the scalar code bit for bit. No FMA: a product and a
// sum stay two roundings.
#pragma once

#include <cstring>
#include <immintrin.h>

namespace FiniteElement
{
using Quad = __m256d;

// Loads and stores of the lanes of a Pair or a Quad (by reference, so that
// no function outside an AVX kernel passes a Quad by value).
template <class V>
[[gnu::always_inline]] inline void LoadLanes(V& v, const double* p)
{
    std::memcpy(&v, p, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline void StoreLanes(double* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

// Whether this processor has AVX (the four-lane kernels' instructions).
bool ProcessorHasAvx();

// Whether the element kernels take their four-lane form: set at start-up
// where the processor has AVX. The tests clear it to check the two-lane
// form gives the same bits.
extern bool element_kernels_use_avx;
}  // namespace FiniteElement
