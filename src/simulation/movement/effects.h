#pragma once
// Particle effects of actors: trails and fountains, run once per tic.

class AActor;

// Bits of AActor::effects.
enum : int
{
	FX_ROCKET = 0x01,
	FX_GRENADE = 0x02,
	FX_RESPAWNINVUL = 0x20,
};

void P_RunEffect(AActor* actor, int effects);

struct FLevelLocals;

// Start-up of the particle and effect tables, and the level's particles
// going with the level.
void P_InitEffects();
void P_ClearParticles(FLevelLocals* level);
// Rebuilds the level's particle pool for the current r_maxparticles.
void P_InitParticles(FLevelLocals* level);
