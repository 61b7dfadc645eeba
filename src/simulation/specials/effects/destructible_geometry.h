#pragma once
// Lines, sector floors and ceilings and 3D floors with hit points. Hitscans,
// missiles, splash damage and scripts damage them; a damaged or destroyed
// line runs its special, a damaged or destroyed plane its sector's actions,
// and members of one health group share one pool of health.

#include "level/level_locals.h"
#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
class FSerializer;
struct FTraceResults;

// Sector parts of destructible geometry.
enum
{
	SECPART_Floor = 0,
	SECPART_Ceiling = 1,
	SECPART_3D = 2,
};

// Sector action activations of damaged and destroyed parts.
enum
{
	SECSPAC_DamageFloor = 0x800,
	SECSPAC_DamageCeiling = 0x1000,
	SECSPAC_DeathFloor = 0x2000,
	SECSPAC_DeathCeiling = 0x4000,
	SECSPAC_Damage3D = 0x8000,
	SECSPAC_Death3D = 0x10000,
};

FHealthGroup* P_GetHealthGroup(FLevelLocals* level, int id);
// The group, made with the starting health and no members when new.
FHealthGroup* P_GetHealthGroupOrNew(FLevelLocals* level, int id, int startinghealth);
// Sets the health of the group and of all its members' parts in it.
void P_SetHealthGroupHealth(FHealthGroup* group, int health);
void P_SetHealthGroupHealth(FLevelLocals* level, int group, int health);

// groups: the event handlers may change the amount first, and the line's or
// part's health group shares the result.
void P_DamageLinedef(line_t* line, AActor* source, int damage, FName damagetype, int side,
	const TVector3<double>& position, bool isradius, bool dogroups);
void P_DamageSector(sector_t* sector, AActor* source, int damage, FName damagetype, int part,
	const TVector3<double>& position, bool isradius, bool dogroups);
// Gives the group's health to the members other than the damaged part
// (object with side and part; part -1 for a line) and runs their activations.
void P_DamageHealthGroup(FHealthGroup* group, void* object, AActor* source, int damage, FName damagetype, int side,
	int part, const TVector3<double>& position, bool isradius);

bool P_CheckLinedefVulnerable(line_t* line, int side, int part = -1);
bool P_CheckSectorVulnerable(sector_t* sector, int part);

// The geometry a hitscan's trace ended on.
void P_GeometryLineAttack(FTraceResults& trace, AActor* thing, int damage, FName damagetype);
// Splash damage to the destructible lines and planes within distance of the
// spot, each target once, where it is nearest to the spot.
void P_GeometryRadiusAttack(AActor* spot, AActor* source, int damage, double distance, FName damagetype,
	double fulldamagedistance);

// Groups the lines and sectors of the level that share health.
void P_InitHealthGroups(FLevelLocals* level);
void P_SerializeHealthGroups(FLevelLocals* level, FSerializer& arc);
FSerializer& Serialize(FSerializer& arc, const char* key, FHealthGroup& group, FHealthGroup* defaultValue);
