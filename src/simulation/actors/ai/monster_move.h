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
#include "console/cvars.h"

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

// The first SHADOWBLOCK actor on the way from self, starting at height z,
// to other; null for none.
AActor* FindShadowBlocker(AActor* self, AActor* other, double z);
// The sound a player's actor plays for a logical name such as "*pain50":
// the variant of the actor's sound class and gender, 0 when it has none.
// Sounds that are not player sounds come back as they are.
FSoundID PlayerSoundOf(AActor* actor, FName name);

bool P_CheckTags(sector_t* sector1, sector_t* sector2);
// -1 dangerous ground, 0 none, else the directions of crushers overhead.
int P_SectorDamageThreat(AActor* actor);
bool P_SmartMove(AActor* actor);
bool P_TryWalk(AActor* actor);
void P_DoNewChaseDir(AActor* actor, double deltax, double deltay);
void P_NewChaseDir(AActor* actor);
void P_RandomChaseDir(AActor* actor);
void A_Wander(AActor* actor, int flags = 0);

EXTERN_CVAR(Bool, nomonsterinterpolation)
