#include "utility/clock.h"

#include <chrono>
#include <thread>

int GameTicRate = 35;


namespace
{

int64_t SteadyNowNS()
{
	return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

void SteadySleepMS(uint64_t milliseconds)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

constexpr ClockSource RealSource = { &SteadyNowNS, &SteadySleepMS };

ClockSource Source = RealSource;

int64_t TimeBase = 0;
// Scaled time at the freeze; 0 is "not frozen".
uint64_t FreezeMark = 0;
uint64_t CurrentFrameStart = 0;
// 0 is "no frame yet".
uint64_t FirstFrameStart = 0;
double InputMark = 0;
double TimeScale = 1.0;

uint64_t ScaledTime()
{
	const int64_t elapsed = Source.NowNS() - TimeBase;
	if (TimeScale == 1.0)
	{
		return uint64_t(elapsed);
	}
	// Cut to microseconds first, so that a scaled clock keeps a steady
	// one-microsecond grain rather than rounding differently from read to read.
	return uint64_t(double(elapsed / 1000) * TimeScale * 1000.0);
}

void RefreshFrameStart()
{
	if (FreezeMark != 0)
	{
		return;
	}
	CurrentFrameStart = ScaledTime();
	if (FirstFrameStart == 0)
	{
		FirstFrameStart = CurrentFrameStart;
	}
}

int TicAt(uint64_t frameStart, double ticrate)
{
	return int(double(frameStart - FirstFrameStart) * ticrate / 1e9);
}

uint64_t TicOffset(double tic, double ticrate)
{
	return uint64_t(tic * 1e9 / ticrate);
}

}

ClockSource I_SetClockSource(const ClockSource* source)
{
	const ClockSource previous = Source;
	Source = source != nullptr ? *source : RealSource;
	return previous;
}

void I_ResetClock()
{
	TimeBase = 0;
	FreezeMark = 0;
	CurrentFrameStart = 0;
	FirstFrameStart = 0;
	InputMark = 0;
	TimeScale = 1.0;
}

void I_InitTime()
{
	TimeBase = Source.NowNS();
}

void I_SetFrameTime()
{
	RefreshFrameStart();
}

void I_WaitVBL(int count)
{
	if (count >= 1)
	{
		// A seventieth of a second in whole milliseconds, as the old vertical
		// blank wait measured it: 1 gives 14 ms.
		Source.SleepMS(uint64_t(count) * 500 / 35);
	}
	RefreshFrameStart();
}

int I_WaitForTic(int prevtic, double ticrate)
{
	if (ticrate <= 0)
	{
		return prevtic + 1;
	}
	const uint64_t offset = TicOffset(double(prevtic) + 1, ticrate);
	for (;;)
	{
		const int time = TicAt(CurrentFrameStart, ticrate);
		if (time > prevtic)
		{
			return time;
		}
		const uint64_t target = FirstFrameStart + offset;
		const uint64_t now = ScaledTime();
		// Sleeps overshoot by up to a couple of milliseconds; the last stretch
		// is spun so the tic starts on time.
		if (target > now && target - now >= 3000000)
		{
			Source.SleepMS((target - now) / 1000000 - 2);
		}
		RefreshFrameStart();
	}
}

int I_GetTime(double ticrate)
{
	if (ticrate <= 0)
	{
		return 0;
	}
	return TicAt(CurrentFrameStart, ticrate);
}

double I_GetTimeFrac(double ticrate)
{
	if (ticrate <= 0)
	{
		return 1;
	}
	const int tic = TicAt(CurrentFrameStart, ticrate);
	const uint64_t ticStart = FirstFrameStart + TicOffset(tic, ticrate);
	const uint64_t ticNext = FirstFrameStart + TicOffset(double(tic) + 1, ticrate);
	return double(CurrentFrameStart - ticStart) / double(ticNext - ticStart);
}

uint64_t I_GetTimeNS()
{
	return CurrentFrameStart - FirstFrameStart;
}

uint64_t I_nsTime()
{
	return ScaledTime();
}

uint64_t I_msTime()
{
	return ScaledTime() / 1000000;
}

double I_msTimeF()
{
	return double(ScaledTime()) / 1e6;
}

uint64_t I_msTimeFS()
{
	if (FirstFrameStart == 0)
	{
		return 0;
	}
	return (ScaledTime() - FirstFrameStart) / 1000000;
}

void I_FreezeTime(bool frozen)
{
	if (frozen)
	{
		FreezeMark = ScaledTime();
		return;
	}
	// An unfreeze without a freeze has no frozen span to leave out; taking
	// the mark's 0 as its start would throw all past game time away.
	if (FirstFrameStart != 0 && FreezeMark != 0)
	{
		FirstFrameStart += ScaledTime() - FreezeMark;
	}
	FreezeMark = 0;
	RefreshFrameStart();
}

void I_ResetFrameTime()
{
	const uint64_t previous = CurrentFrameStart;
	if (FirstFrameStart == 0)
	{
		// No game time has been counted yet, so there is none to keep.
		RefreshFrameStart();
		return;
	}
	RefreshFrameStart();
	FirstFrameStart += CurrentFrameStart - previous;
}

double I_GetInputFrac()
{
	const double now = double(ScaledTime()) / 1e6;
	const double result = (now - InputMark) * GameTicRate * 0.001;
	InputMark = now;
	return result;
}

void I_ResetInputTime()
{
	InputMark = double(ScaledTime()) / 1e6;
}

void I_SetTimeScale(double scale)
{
	TimeScale = scale;
}

double I_GetTimeScale()
{
	return TimeScale;
}
