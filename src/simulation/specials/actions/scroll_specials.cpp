// The scroller, wind, current and earthquake specials: run-time changes to
// the scrollers and pushers that map set-up made, new ones where none exist,
// and earthquakes around things.

#include <cstdint>
#include <cstdlib>

#include "common/audio/sound/sound_engine.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/effects/earthquakes.h"
#include "simulation/specials/effects/pushers.h"
#include "simulation/specials/effects/scrollers.h"

int LS_Scroll_Wall(FLevelLocals* level, line_t*, AActor*, bool, int id, int x, int y, int side, int parts)
{
	if (id == 0) return 0;
	SetWallScroller(level, id, side != 0 ? 1 : 0, x / 65536., y / 65536., EScrollPos(parts & scw_all));
	return 1;
}

int LS_Scroll_Texture_Both(FLevelLocals* level, line_t*, AActor*, bool, int id, int left, int right, int up, int down)
{
	if (id == 0) return 0;
	// A negative id picks the back sides. Its magnitude in 64 bits: the
	// most negative id has none in an int, and names no line.
	const int64_t magnitude = std::llabs(int64_t(id));
	const int lineId = magnitude > INT32_MAX ? 0 : int(magnitude);
	if (lineId == 0) return 1;
	SetWallScroller(level, lineId, id < 0 ? 1 : 0, (int64_t(left) - right) / 64., (int64_t(down) - up) / 64., scw_all);
	return 1;
}

int LS_Scroll_Floor(FLevelLocals* level, line_t*, AActor*, bool, int tag, int x, int y, int type, int)
{
	const double dx = x / 32., dy = y / 32.;
	if (type == 0 || type == 2) SetScroller(level, tag, EScroll::sc_floor, -dx, dy);
	else SetScroller(level, tag, EScroll::sc_floor, 0, 0);
	if (type > 0) SetScroller(level, tag, EScroll::sc_carry, dx, dy);
	else SetScroller(level, tag, EScroll::sc_carry, 0, 0);
	return 1;
}

int LS_Scroll_Ceiling(FLevelLocals* level, line_t*, AActor*, bool, int tag, int x, int y, int, int)
{
	SetScroller(level, tag, EScroll::sc_ceiling, -(x / 32.), y / 32.);
	return 1;
}

int LS_Sector_SetWind(FLevelLocals* level, line_t*, AActor*, bool, int tag, int amount, int angle, int useLine, int)
{
	if (useLine != 0) return 0;
	AdjustPusher(level, tag, amount, angle, true);
	return 1;
}

int LS_Sector_SetCurrent(FLevelLocals* level, line_t*, AActor*, bool, int tag, int amount, int angle, int useLine,
	int)
{
	if (useLine != 0) return 0;
	AdjustPusher(level, tag, amount, angle, false);
	return 1;
}

int LS_Radius_Quake(FLevelLocals* level, line_t*, AActor* activator, bool, int intensity, int duration,
	int damageRadius, int tremorRadius, int tid)
{
	// Radii in 64-unit steps; a script's value beyond the int range stays a
	// long way, not a negative one.
	const FSoundID sound = GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound("world/quake") : FSoundID();
	return P_StartQuake(level, activator, tid, intensity, duration, int64_t(damageRadius) * 64.,
		int64_t(tremorRadius) * 64., sound);
}
