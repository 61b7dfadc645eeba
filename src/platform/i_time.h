#pragma once
// The engine's millisecond clock.

#include <cstdint>

// Milliseconds since the time base was set (the first call), scaled by the
// game-clock speed.
uint64_t I_msTime();
// The same clock with the fraction of a millisecond kept.
double I_msTimeF();
