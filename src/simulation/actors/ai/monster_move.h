#pragma once
// Monster walking on the eight-direction grid: the direction tables, one
// step of a monster's walk and the direction choosers of chasing and
// wandering.

#include <cstdint>

#include "common/audio/sound/sound_engine.h"
#include "utility/name.h"
#include "simulation/movement/position_check.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class AActor;
struct FLevelLocals;
struct player_t;
class PClass;
struct line_t;
struct sector_t;

enum dirtype_t : uint8_t
{
	DIR_EAST,
	DIR_NORTHEAST,
	DIR_NORTH,
	DIR_NORTHWEST,
	DIR_WEST,
	DIR_SOUTHWEST,
	DIR_SOUTH,
	DIR_SOUTHEAST,
	DIR_NONE,
	NUMDIRS
};

// The fixed-point square root of one half that stored games walk with.
constexpr double DIAGONAL_STEP = 46341 / 65536.;
extern const double xspeed[8];
extern const double yspeed[8];
extern const dirtype_t opposite[9];
// Indexed by (2 if dy < 0) + (1 if dx > 0).
extern const dirtype_t diags[4];

// Attenuations of monster sounds (the channels are the sound engine's).
constexpr float ATTN_NORM = 1.f;
constexpr float ATTN_IDLE = 1.001f;

// The chase flags; wandering reads three of them too.
enum : int
{
	CHASE_FASTCHASE = 0x1,
	CHASE_NOPLAYACTIVE = 0x2,
	CHASE_NIGHTMAREFAST = 0x4,
	CHASE_RESURRECT = 0x8,
	CHASE_DONTMOVE = 0x10,
	CHASE_NORANDOMTURN = 0x20,
	CHASE_NODIRECTIONTURN = 0x40,
	CHASE_NOPOSTATTACKTURN = 0x80,
	CHASE_STOPIFBLOCKED = 0x100,
	CHASE_DONTIDLE = 0x200,
	CHASE_DONTLOOKALLAROUND = 0x400,
};

// Level compatibility bits that monster walking reads.
enum : uint32_t
{
	COMPATF_DROPOFF = 0x4000,
	COMPATF_MBFMONSTERMOVE = 0x1000000,
	COMPATF2_AVOID_HAZARDS = 0x1000,
	COMPATF2_STAYONLIFT = 0x2000,
	LEVEL3_AVOIDMELEE = 0x20000,
	LEVEL3_NOJUMPDOWN = 0x40000,
};

// The collision, sight and activation services monster walking calls. The
// movement and specials code fills them at start-up; tests put fakes in.
struct FMonsterMoveServices
{
	// Moves the actor to pos when nothing blocks it.
	bool (*TryMove)(AActor* actor, const TVector2<double>& pos, int dropoff, FCheckPosition& tm);
	// The move factor of the actor's floor; friction receives its friction.
	double (*GetMoveFactor)(AActor* actor, double* friction);
	// Whether the actor fits at its z among the other actors.
	bool (*TestMobjZ)(AActor* actor);
	// Activation types: 2 use, 0x10 push.
	bool (*ActivateLine)(line_t* line, AActor* activator, int side, int activationType);
	// Whether the sector's floor mover is a platform and its ceiling mover
	// a crusher (its crush value, below 1 for none).
	bool (*IsPlatform)(sector_t* sector);
	int (*CeilingCrush)(sector_t* sector);
	// The level's sectors that the actor touches, in list order.
	void (*TouchedSectors)(AActor* actor, TArray<sector_t*>& sectors);
	bool (*CheckSight)(AActor* looker, AActor* target, int flags);
	// The first SHADOWBLOCK actor on the way from self, starting at height
	// z, to other; null for none.
	AActor* (*FindShadowBlocker)(AActor* self, AActor* other, double z);
	// Whether the actor fits at its own position among walls and actors.
	bool (*CheckPosition)(AActor* actor);
	void (*StartSound)(AActor* actor, int channel, FSoundID sound, float volume, float attenuation);
	// The sound a player's actor plays for a logical name such as
	// "*pain50"; 0 when it has none.
	FSoundID (*FindSkinnedSound)(AActor* actor, FName name);
	// Start movers on the sectors tagged tag; false when none started.
	bool (*DoFloor)(FLevelLocals* level, int floorKind, int tag, double speed);
	bool (*DoDoor)(FLevelLocals* level, int doorKind, int tag, double speed);
};
extern FMonsterMoveServices MonsterMoveServices;
// The services as a level without the movement code has them.
FMonsterMoveServices DefaultMonsterMoveServices();

bool P_CheckTags(sector_t* sector1, sector_t* sector2);
// -1 dangerous ground, 0 none, else the directions of crushers overhead.
int P_SectorDamageThreat(AActor* actor);
bool P_SmartMove(AActor* actor);
bool P_TryWalk(AActor* actor);
void P_DoNewChaseDir(AActor* actor, double deltax, double deltay);
void P_NewChaseDir(AActor* actor);
void P_RandomChaseDir(AActor* actor);
void A_Wander(AActor* actor, int flags = 0);
