#pragma once
// Dynamic lights: plain records (not collected objects) that the level owns
// in a list and that follow one actor each.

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
};

// One link of a surface's list of the dynamic lights touching it.
struct FLightNode
{
	FDynamicLight* lightsource = nullptr;
	FLightNode* nextLight = nullptr;
};
