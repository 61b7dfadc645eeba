#pragma once
// Every allocation of the benchmark program through operator new, counted:
// the update benchmarks report the allocations of their measured calls.

#include <atomic>

extern std::atomic<long> BenchAllocations;
