// Whether this processor runs the four-lane element kernels.
#include "fem/lane_quad.h"

namespace FiniteElement
{
bool ProcessorHasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

bool element_kernels_use_avx = ProcessorHasAvx();
}  // namespace FiniteElement
