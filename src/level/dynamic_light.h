#pragma once
// Dynamic lights: plain records (not collected objects) that the level owns
// in a list and that follow one actor each.

#include "utility/vectors.h"

struct FLevelLocals;
class AActor;

class FDynamicLight
{
public:
	// Links a new light at the head of the level's list, following target,
	// and notes the change in the level's flags.
	static FDynamicLight* Create(FLevelLocals* level, AActor* target);

	// One tic of the light. A light without a target (or whose target is
	// being destroyed) releases itself, so callers take nextLight first.
	void Tick();
	// Leaves the level's list and frees the record.
	void ReleaseLight();

	FDynamicLight* nextLight = nullptr;
	FDynamicLight* prevLight = nullptr;
	FLevelLocals* Level = nullptr;
	// Cleared when the actor is destroyed; the level's root marking clears
	// it before the collector frees the actor.
	AActor* targetActor = nullptr;
	// Tics the light has run.
	int TickCount = 0;
	// Where the light is and how far it reaches this tic.
	TVector3<double> Pos = {0, 0, 0};
	double currentRadius = 0;
	bool active = true;
	// The light casts shadows through the shadow map.
	bool shadowmapped = false;
	// The light's slot in the shadow map's light table; 1024 for none.
	int shadowmapIndex = 1024;
};

// One link of a surface's list of the dynamic lights touching it.
struct FLightNode
{
	FDynamicLight* lightsource = nullptr;
	FLightNode* nextLight = nullptr;
};
