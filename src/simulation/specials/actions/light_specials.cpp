// The light specials: each hands its arguments to a light starter of the
// level and counts as done whatever the starter found.

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "simulation/specials/actions/special_handlers.h"

int LS_Light_ForceLightning(FLevelLocals* level, line_t*, AActor*, bool, int mode, int, int, int, int)
{
	level->ForceLightning(mode, FSoundID());
	return 1;
}

int LS_Light_RaiseByValue(FLevelLocals* level, line_t*, AActor*, bool, int tag, int value, int, int, int)
{
	level->EV_LightChange(tag, value);
	return 1;
}

int LS_Light_LowerByValue(FLevelLocals* level, line_t*, AActor*, bool, int tag, int value, int, int, int)
{
	level->EV_LightChange(tag, Negated(value));
	return 1;
}

int LS_Light_ChangeToValue(FLevelLocals* level, line_t*, AActor*, bool, int tag, int value, int, int, int)
{
	level->EV_LightTurnOn(tag, value);
	return 1;
}

int LS_Light_MaxNeighbor(FLevelLocals* level, line_t*, AActor*, bool, int tag, int, int, int, int)
{
	level->EV_LightTurnOn(tag, -1);
	return 1;
}

int LS_Light_MinNeighbor(FLevelLocals* level, line_t*, AActor*, bool, int tag, int, int, int, int)
{
	level->EV_TurnTagLightsOff(tag);
	return 1;
}

int LS_Light_Fade(FLevelLocals* level, line_t*, AActor*, bool, int tag, int value, int tics, int, int)
{
	level->EV_StartLightFading(tag, value, tics);
	return 1;
}

int LS_Light_Glow(FLevelLocals* level, line_t*, AActor*, bool, int tag, int upper, int lower, int tics, int)
{
	level->EV_StartLightGlowing(tag, upper, lower, tics);
	return 1;
}

int LS_Light_Flicker(FLevelLocals* level, line_t*, AActor*, bool, int tag, int upper, int lower, int, int)
{
	level->EV_StartLightFlickering(tag, upper, lower);
	return 1;
}

int LS_Light_Strobe(FLevelLocals* level, line_t*, AActor*, bool, int tag, int upper, int lower, int upperTics,
	int lowerTics)
{
	level->EV_StartLightStrobing(tag, upper, lower, upperTics, lowerTics);
	return 1;
}

int LS_Light_StrobeDoom(FLevelLocals* level, line_t*, AActor*, bool, int tag, int upperTics, int lowerTics, int, int)
{
	level->EV_StartLightStrobing(tag, upperTics, lowerTics);
	return 1;
}

int LS_Light_Stop(FLevelLocals* level, line_t*, AActor*, bool, int tag, int, int, int, int)
{
	level->EV_StopLightEffect(tag);
	return 1;
}
