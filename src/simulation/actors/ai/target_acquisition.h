#pragma once
// How monsters find targets: the noise that floods through connected
// sectors, the visibility test and the searches of the look actions.

#include "utility/tarray.h"
#include "world/sight_flags.h"

class AActor;
struct FState;
struct sector_t;

struct FLookExParams
{
	double Fov = 0;         // degrees; 0 all around
	double MinSeeDist = 0;  // 0 no limit
	double MaxSeeDist = 0;
	double MaxHearDist = 0;
	int Flags = 0;
	FState* JumpState = nullptr;
};

enum : int
{
	LOOK_NOSIGHTCHECK = 0x1,
	LOOK_NOSOUNDCHECK = 0x2,
	LOOK_DONTCHASEGOAL = 0x4,
	LOOK_NOSEESOUND = 0x8,
	LOOK_FULLVOLSEESOUND = 0x10,
	LOOK_NOJUMP = 0x20,
};

// A player that monsters never target.
constexpr uint32_t CF_NOTARGET = 0x8;

struct FNoiseEntry
{
	sector_t* sector;
	int soundblocks;
};
// The sectors the last noise reached, in the order it reached them.
extern TArray<FNoiseEntry> NoiseList;

void P_NoiseAlert(AActor* emitter, AActor* target, bool splash = false, double maxdist = 0);
bool P_IsVisible(AActor* lookee, AActor* other, bool allaround, const FLookExParams* params = nullptr);

// The per-candidate tests of the searches.
bool isTargetablePlayer(AActor* actor, AActor* playerActor, bool allaround, const FLookExParams* params);
bool ValidEnemyInBlock(AActor* lookee, AActor* other, const FLookExParams* params);
// Blockmap ring-search callbacks; params is a const FLookExParams* or null.
AActor* LookForTIDInBlock(AActor* lookee, int cellIndex, void* params);
AActor* LookForEnemiesInBlock(AActor* lookee, int cellIndex, void* params);

// Each is true when a target was set or kept.
bool P_LookForMonsters(AActor* actor);
bool P_LookForTID(AActor* actor, bool allaround, const FLookExParams* params);
bool P_LookForEnemies(AActor* actor, bool allaround, const FLookExParams* params);
bool P_LookForPlayers(AActor* actor, bool allaround, const FLookExParams* params);
// Appends every enemy within range (-1: friendlyseeblocks cells) of self
// to targets; returns the array's count.
int LookForEnemiesEx(AActor* self, TArray<AActor*>& targets, double range, bool noplayers, bool allaround,
	const FLookExParams* params);
