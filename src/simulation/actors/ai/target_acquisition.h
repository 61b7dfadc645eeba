#pragma once
// How monsters find targets: the noise that floods through connected
// sectors, the visibility test and the searches of the look actions.

#include "utility/tarray.h"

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

// The sight flags the look searches pass to the sight check.
enum : int
{
	SF_IGNOREVISIBILITY = 0x2,
	SF_IGNOREWATERBOUNDARY = 0x4,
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
bool P_LookForMonsters(AActor* actor);
