#pragma once
// Dynamic lights: plain records (not collected objects) that the level owns
// in a list and that follow one actor each.

#include <cstdint>

#include "utility/vectors.h"

struct FLevelLocals;
class AActor;
struct sector_t;

// Bits of FDynamicLight::lightFlags.
enum : uint32_t
{
	LF_SUBTRACTIVE = 0x01,
	LF_ADDITIVE = 0x02,
	LF_DONTLIGHTSELF = 0x04,
	LF_ATTENUATE = 0x08,
	LF_DONTLIGHTACTORS = 0x20,
	LF_SPOT = 0x40,
	LF_LIGHTONLYTARGET = 0x80,
};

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
	// What the renderers read of the light's look: the sector holding it
	// (for its portal group), its colour (0..255 per channel), LF_ flags,
	// the spot cone and pitch, and whether the console player may see it.
	sector_t* Sector = nullptr;
	int colorArgs[3] = { 255, 255, 255 };
	uint32_t lightFlags = 0;
	DAngle SpotInnerAngle = DAngle::fromDeg(10);
	DAngle SpotOuterAngle = DAngle::fromDeg(25);
	DAngle pitch = DAngle::fromDeg(0);
	bool visibleToPlayer = true;

	bool IsSubtractive() const { return (lightFlags & LF_SUBTRACTIVE) != 0; }
	bool IsAdditive() const { return (lightFlags & LF_ADDITIVE) != 0; }
	bool IsSpot() const { return (lightFlags & LF_SPOT) != 0; }
	bool IsAttenuated() const { return (lightFlags & LF_ATTENUATE) != 0; }
};

// One link of a surface's list of the dynamic lights touching it.
struct FLightNode
{
	FDynamicLight* lightsource = nullptr;
	FLightNode* nextLight = nullptr;
};
