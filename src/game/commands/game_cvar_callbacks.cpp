// Game settings whose changes reach into the running level: dynamic lights
// and the team-damage factor.

#include "console/cvars.h"
#include "game/commands/game_cvar_callbacks.h"
#include "level/level_locals.h"
#include "simulation/movement/dynamic_lights.h"
#include "world/actor.h"

CUSTOM_CVAR(Bool, gl_lights, true, Archived | GlobalSection | NoInitialCallback)
{
	if (Level == nullptr)
	{
		return;
	}
	if (self)
	{
		Level->RecreateAllAttachedLights();
		return;
	}
	Level->DeleteAllAttachedLights();
}

CUSTOM_CVAR(Float, teamdamage, 0.f, ServerInfo | NoInitialCallback)
{
	if (Level != nullptr)
	{
		Level->teamdamage = self;
	}
}
