#pragma once
// The engine's clock. Time is read from a monotonic nanosecond source,
// scaled by the time-scale factor, and measured from the time base that
// I_InitTime sets. Game tics are counted from the start of the first frame,
// so the tic count and the fraction of the current tic depend only on the
// first and the current frame start, which the main loop sets once a frame.

#include <cstdint>

// The clock's source: monotonic nanoseconds, and a sleep of whole
// milliseconds. The real one reads std::chrono::steady_clock; a test puts in
// a fake whose sleep moves its time on, so nothing really waits.
struct ClockSource
{
	int64_t (*NowNS)();
	void (*SleepMS)(uint64_t milliseconds);
};

// Puts in a source; null restores the real one. Returns the one replaced.
ClockSource I_SetClockSource(const ClockSource* source);
// Forgets the time base, the marks and the freeze, and sets the scale back
// to 1, as at process start. For tests that begin a clock afresh.
void I_ResetClock();

void I_InitTime();
// Takes the current time as the start of the frame about to be drawn.
void I_SetFrameTime();
// Sleeps count seventieths of a second (none for counts below 1), then
// refreshes the frame start.
void I_WaitVBL(int count);
// Waits until tic prevtic + 1 or a later one has begun; returns that tic.
int I_WaitForTic(int prevtic, double ticrate = 35);
// Whole tics between the first and the current frame start.
int I_GetTime(double ticrate = 35);
// The fraction, 0 up to 1, of the current tic that had passed at the frame
// start. A rate that is not positive has no tics to interpolate between: the
// frame shows the latest one whole (1).
double I_GetTimeFrac(double ticrate = 35);
// Nanoseconds between the first and the current frame start.
uint64_t I_GetTimeNS();

// The scaled time now.
uint64_t I_nsTime();
uint64_t I_msTime();
double I_msTimeF();
// Milliseconds since the first frame start; 0 before there was one.
uint64_t I_msTimeFS();

// Freezing keeps the time that passes until the matching unfreeze out of the
// game's time. Calls do not nest.
void I_FreezeTime(bool frozen);
// Re-reads the clock for the frame start without letting game time advance.
void I_ResetFrameTime();
// Tics (at GameTicRate) since the previous call, for input smoothing.
double I_GetInputFrac();
void I_ResetInputTime();

// The factor applied to elapsed time (1 is real time). The i_timescale
// setting freezes the clock around a change so that game time stays
// continuous.
void I_SetTimeScale(double scale);
double I_GetTimeScale();

// Game tics per second; 35 for every supported game.
extern int GameTicRate;
