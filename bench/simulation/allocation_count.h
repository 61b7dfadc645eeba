#pragma once
// Counts calls of the global operator new in the benchmark program, so a
// benchmark can report the allocations of its timed loop.

#include <cstddef>

size_t OperatorNewCalls();
