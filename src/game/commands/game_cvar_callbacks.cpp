// Game settings whose changes reach into the running level: dynamic lights,
// the particle limit and the team-damage factor.

#include "console/cvars.h"
#include "console/game_state.h"
#include "level/level_locals.h"
#include "objects/thinker_iterator.h"
#include "simulation/movement/dynamic_lights.h"
#include "simulation/movement/effects.h"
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
	TThinkerIterator<AActor> iterator(Level);
	while (AActor* actor = iterator.Next())
	{
		actor->DeleteAttachedLights();
	}
}

CUSTOM_CVAR(Int, r_maxparticles, 4000, Archived | NoInitialCallback)
{
	// Each change sets the variable again and calls back once more with the
	// value in range, which then rebuilds the pool.
	if (self == 0)
	{
		self = 4000;
		return;
	}
	if (self >= 65536)
	{
		self = 65535;
		return;
	}
	if (self < 100)
	{
		self = 100;
		return;
	}
	if (gamestate != GS_STARTUP && Level != nullptr)
	{
		P_InitParticles(Level);
	}
}

CUSTOM_CVAR(Float, teamdamage, 0.f, ServerInfo | NoInitialCallback)
{
	if (Level != nullptr)
	{
		Level->teamdamage = self;
	}
}
