#pragma once
// Particle effects of actors: trails and fountains, run once per tic, and
// the splashes attacks leave.

#include <cstdint>

#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
struct F3DFloor;
struct side_t;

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

// Until the particle pool and the wall decals exist, the splashes and the
// impact decals that attacks leave are handed to this observer (null: they
// are dropped); tests record them through it.
struct FEffectRequest
{
	enum Kind
	{
		Splash,
		ImpactDecal,
	};
	Kind kind = Splash;
	TVector3<double> pos;
	int count = 0;
	double angle = 0;
	int updown = 0;
	// The splash's colour kind: 1 a puff's, 2 blood.
	int colorKind = 0;
	uint32_t color = 0;
	FName decal = NAME_None;
	side_t* wall = nullptr;
	F3DFloor* ffloor = nullptr;
	uint32_t translation = 0;
};
extern void (*EffectRequestObserver)(const FEffectRequest& request);

// A spray of count particles at pos along angle; updown 0 sideways, 1 up,
// 2 either way.
void P_DrawSplash2(FLevelLocals* level, int count, const TVector3<double>& pos, DAngle angle, int updown, int colorKind,
	uint32_t color = 0);
