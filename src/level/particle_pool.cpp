// The level's particle pool as a record: its size and its reset to one
// free list. Taking, moving and freeing particles is the simulation's
// (simulation/movement/particles.cpp).

#include <algorithm>
#include <cstdlib>

#include "console/cvars.h"
#include "console/game_state.h"
#include "level/level_locals.h"
#include "level/particles.h"
#include "utility/arguments.h"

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

void P_InitParticles(FLevelLocals* level)
{
	int count = *r_maxparticles;
	if (Args != nullptr)
	{
		if (const char* value = Args->CheckValue("-numparticles")) count = atoi(value);
	}
	count = std::clamp(count, 100, 65535);
	level->ParticlePool.Resize(unsigned(count));
	P_ClearParticles(level);
}

void P_ClearParticles(FLevelLocals* level)
{
	TArray<particle_t>& pool = level->ParticlePool;
	level->ParticleActiveHead = PARTICLE_NONE;
	level->ParticleActiveTail = PARTICLE_NONE;
	level->ParticleFreeHead = pool.Size() > 0 ? 0 : PARTICLE_NONE;
	for (unsigned i = 0; i < pool.Size(); i++)
	{
		pool[i] = particle_t();
		pool[i].nextActive = uint16_t(i + 1);
		pool[i].prevActive = uint16_t(i - 1);
	}
	if (pool.Size() > 0)
	{
		pool.Last().nextActive = PARTICLE_NONE;
		pool[0].prevActive = PARTICLE_NONE;
	}
}
