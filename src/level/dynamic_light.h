#pragma once
// Dynamic lights: plain records (not collected objects) that the level owns
// in a list and that follow one actor each. The records come from one
// process-wide arena and free list; what a light does each tic is the
// simulation's (simulation/movement/dynamic_lights.cpp).

#include <cstdint>

#include "utility/cycler.h"
#include "utility/vectors.h"

struct FLevelLocals;
class AActor;
struct sector_t;
struct side_t;
struct FSection;
struct vertex_t;

// Bits of a light's flags.
enum : uint32_t
{
	LF_SUBTRACTIVE = 0x01,
	LF_ADDITIVE = 0x02,
	LF_DONTLIGHTSELF = 0x04,
	LF_ATTENUATE = 0x08,
	LF_NOSHADOWMAP = 0x10,
	LF_DONTLIGHTACTORS = 0x20,
	LF_SPOT = 0x40,
	LF_LIGHTONLYTARGET = 0x80,
	// Left out of baked light maps.
	LF_DONTLIGHTMAP = 0x100,
};

// The light's arguments: colour and the two intensities.
enum : int
{
	LIGHT_RED = 0,
	LIGHT_GREEN = 1,
	LIGHT_BLUE = 2,
	LIGHT_INTENSITY = 3,
	LIGHT_SECONDARY_INTENSITY = 4,
};

class FDynamicLight;

// One link between a light and a wall side or render section it touches;
// it sits in the light's list and in the element's list at once. The prev
// fields hold the address of the pointer that points at the node, so that
// unlinking needs no walk.
struct FLightNode
{
	FLightNode** prevTarget = nullptr;
	FLightNode* nextTarget = nullptr;
	FLightNode** prevLight = nullptr;
	FLightNode* nextLight = nullptr;
	FDynamicLight* lightsource = nullptr;
	void* targ = nullptr;
};

// Links a node of light for element into both lists (an existing node of the
// light for that element is only marked used again) and gives the light's
// list head.
FLightNode* AddLightNode(FLightNode** elementHead, void* element, FDynamicLight* light, FLightNode*& lightHead);
// Takes the node out of both lists and keeps it for the next AddLightNode.
void RemoveLightNode(FLightNode* node);

class FDynamicLight
{
public:
	// A cleared record off the free list (or the arena) at the head of the
	// level's list, following target; notes the change in the level's flags.
	static FDynamicLight* Create(FLevelLocals* level, AActor* target);

	void Activate();
	// One tic of the light. A light without a target (or whose target is
	// being destroyed) releases itself, so callers take nextLight first.
	void Tick();
	void UpdateLocation();
	void LinkLight();
	// Frees every node of the light.
	void UnlinkLight();
	// Leaves the level's list and goes on the free list.
	void ReleaseLight();
	void CollectWithinRadius(const TVector3<double>& pos, FSection* section, float radiusSquared);
	// Squared horizontal distance of pos from the segment.
	static double DistToSeg(const TVector3<double>& pos, const vertex_t* start, const vertex_t* end);

	FCycler cycler;
	TVector3<double> Pos = { 0, 0, 0 };
	// From the target: x forward, y to the right, z up.
	TVector3<double> Offset = { 0, 0, 0 };
	// What the light takes its look from: its definition's values or the
	// light actor's own fields.
	double* spotInner = nullptr;
	double* spotOuter = nullptr;
	double* pitchRef = nullptr;
	int* argsRef = nullptr;
	uint32_t* flagsRef = nullptr;
	double typeParam = 0;

	FDynamicLight* nextLight = nullptr;
	FDynamicLight* prevLight = nullptr;
	sector_t* lightSector = nullptr;
	FLevelLocals* Level = nullptr;
	// Cleared when the actor is destroyed; the level's root marking clears
	// it before the collector frees the actor.
	AActor* targetActor = nullptr;
	FLightNode* touchingSides = nullptr;
	FLightNode* touchingSections = nullptr;
	float linkRadius = 0;
	float intensity = 0;
	int flickerTics = 0;
	int lastPulseTime = 0;
	// The light's slot in the shadow map's light table; 1024 for none.
	int shadowIndex = 1024;
	bool active = false;
	bool shownToPlayer = true;
	bool castsShadows = false;
	uint8_t lighttype = 0;
	bool fromDefinition = false;
	bool pulseReversed = false;
	// The pitch of a spot light is the definition's own, not the target's.
	bool explicitPitch = false;
	// Attenuation asked for by a definition: -1 leaves it to the flags.
	int8_t attenuate = -1;

	// What the renderers read of the light's look, refreshed from the
	// references on each tic, so that a frame sees one consistent light
	// whatever a script changes between tics: colour (0..255 per channel),
	// LF_ flags, the spot cone and pitch.
	int colorArgs[3] = { 255, 255, 255 };
	uint32_t lightFlags = 0;
	DAngle SpotInnerAngle = DAngle::fromDeg(10);
	DAngle SpotOuterAngle = DAngle::fromDeg(25);
	DAngle pitch = DAngle::fromDeg(0);

	int GetIntensity() const { return argsRef != nullptr ? argsRef[LIGHT_INTENSITY] : 0; }
	int GetSecondaryIntensity() const { return argsRef != nullptr ? argsRef[LIGHT_SECONDARY_INTENSITY] : 0; }
	bool IsSubtractive() const { return (lightFlags & LF_SUBTRACTIVE) != 0; }
	bool IsAdditive() const { return (lightFlags & LF_ADDITIVE) != 0; }
	bool IsSpot() const { return (lightFlags & LF_SPOT) != 0; }
	bool IsAttenuated() const { return (lightFlags & LF_ATTENUATE) != 0; }
	// Copies the look from the references.
	void RefreshLook();
};

// Light records on the free list and in all, for the tests and statistics.
int FreeLightCount();
int ArenaLightCount();
