#pragma once
// The engine's millisecond clock.

#include <cstdint>

// Milliseconds since the time base was set (the first call), scaled by the
// game-clock speed.
uint64_t I_msTime();
// The same clock with the fraction of a millisecond kept.
double I_msTimeF();

// Takes the current time as the start of the frame about to be drawn.
void I_SetFrameTime();
// The fraction, 0 to 1, of the current tic that had passed when the frame
// started, with ticRate tics per second. A rate that is not positive has no
// tics to interpolate between: the frame shows the latest one whole (1).
double I_GetTimeFrac(int ticRate);
