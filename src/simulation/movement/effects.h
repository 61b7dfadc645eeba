#pragma once
// Particle effects of actors: trails and fountains, run once per tic, and
// the splashes attacks leave.

#include <cstdint>

#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class AActor;
class PClass;
using PClassActor = PClass;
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
		RailTrail,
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
	// A rail trail's shooter, its second colour, flags, pitch, spiral start
	// and particle lifetime; count holds its number of points.
	AActor* source = nullptr;
	uint32_t color2 = 0;
	int flags = 0;
	double pitch = 0;
	int spiralOffset = 0;
	int duration = 0;
};
extern void (*EffectRequestObserver)(const FEffectRequest& request);

// A point of a rail's path: where the beam arrives, where it goes on from
// (the two differ after a portal) and its direction from there.
struct SPortalHit
{
	TVector3<double> HitPos;
	TVector3<double> ContPos;
	TVector3<double> OutDir;
};

// A spray of count particles at pos along angle; updown 0 sideways, 1 up,
// 2 either way.
void P_DrawSplash2(FLevelLocals* level, int count, const TVector3<double>& pos, DAngle angle, int updown, int colorKind,
	uint32_t color = 0);
// The beam of a rail along its points: particles in a spiral and a core, or
// actors of spawnclass along it.
void P_DrawRailTrail(AActor* source, const TArray<SPortalHit>& portalhits, int color1, int color2, double maxdiff,
	int flags, PClassActor* spawnclass, DAngle angle, int duration, double sparsity, double drift, int SpiralOffset,
	DAngle pitch);
