#pragma once
// Particles and the built-in effects made of them: the level's pool (its
// record is level/particles.h), the generic spawner, actor trails and
// fountains, splashes and sparks, and rail trails. All their randomness is
// client-side: effects never touch the game's synchronisation.

#include <cstdint>

#include "console/cvars.h"
#include "level/particles.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class AActor;
class PClass;
using PClassActor = PClass;
struct F3DFloor;
struct FLevelLocals;
struct side_t;

// Bits of AActor::effects.
enum : int
{
	FX_ROCKET = 0x01,
	FX_GRENADE = 0x02,
	FX_RESPAWNINVUL = 0x20,
};

// The particle colour of an RGB value: the value with the nearest palette
// index in the top byte.
int32_t MakeParticleColor(uint32_t color);

// Start-up of the effect colours, once the palette exists.
void P_InitEffects();
// Once per tic: moves, fades and expires the particles.
void P_ThinkParticles(FLevelLocals* level);
// Once per frame: the per-subsector lists of particles and visual thinkers
// the renderers draw from.
void P_FindParticleSubsectors(FLevelLocals* level);

// A particle off the free list at the head of the active list, zeroed; with
// replace the oldest makes room when none is free. Null when none is left.
particle_t* NewParticle(FLevelLocals* level, bool replace);
// A particle with a random drift, opaque, fading out over its lifetime.
particle_t* JitterParticle(FLevelLocals* level, int lifetime, double drift = 1.0);
void P_SpawnParticle(FLevelLocals* level, const TVector3<double>& pos, const TVector3<double>& vel,
	const TVector3<double>& accel, uint32_t color, double startalpha, int lifetime, double size, double fadestep,
	double sizestep, int flags = 0, FTextureID texture = FTextureID(), int style = 0, double startroll = 0,
	double rollvel = 0, double rollacc = 0);

// The actor's trails, fountain and respawn sparkle, once per tic.
void P_RunEffect(AActor* actor, int effects);
// Sparks: only kind 1 draws.
void P_DrawSplash(FLevelLocals* level, int count, const TVector3<double>& pos, DAngle angle, int kind);
// A spray of count particles at pos along angle; updown 0 sideways, 1 up,
// 2 either way. kind 0 is the game's blood colour, 1 grey, 2 smoke, any
// other an RGB colour.
void P_DrawSplash2(FLevelLocals* level, int count, const TVector3<double>& pos, DAngle angle, int updown, int kind);
// The splash kind of an actor's blood: its blood colour, or 0 (the game's
// blood colour) when it has none.
int BloodSplashKind(const AActor* bleeder);
// The cloud a leaving player leaves.
void P_DisconnectEffect(AActor* actor);

// Tests watch the splashes, impact decals and rail trails attacks ask for
// through this observer (null: nobody watches); the effects are made
// whether or not one is installed.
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
	// The splash's colour kind (P_DrawSplash2).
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

// The beam of a rail along its points: particles in a spiral and a core, or
// actors of spawnclass along it. A colour of -1 is none, 0 a random one.
void P_DrawRailTrail(AActor* source, const TArray<SPortalHit>& portalhits, int color1, int color2, double maxdiff,
	int flags, PClassActor* spawnclass, DAngle angle, int duration, double sparsity, double drift, int SpiralOffset,
	DAngle pitch);

EXTERN_CVAR(Int, cl_rockettrails)
EXTERN_CVAR(Int, cl_bloodtype)
EXTERN_CVAR(Bool, r_particles)
