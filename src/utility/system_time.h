#pragma once
// Wall-clock time for the console and for scripts. "setdate" (a console
// command) never touches the device clock: it stores an offset that "getdate"
// and SystemTime.Now() add to the real time, so a user or a mod can pretend
// another date.

#include <cstdint>

// Seconds added to the real time; replaced by every successful "setdate".
extern int64_t systemTimeOffset;

// SystemTime.Now(): the current time plus the offset, truncated to 32 bits;
// -1 when the clock fails.
int SystemTime_Now();
