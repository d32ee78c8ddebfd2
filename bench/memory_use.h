// What the benchmark program allocates: the heap allocations (every
// operator new of the program goes through a counting replacement) and the
// peak resident memory.
#pragma once

// Allocations made so far.
long AllocationCount();
// The process's peak resident memory so far, in megabytes.
double PeakResidentMegabytes();
