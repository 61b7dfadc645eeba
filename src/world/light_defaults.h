#pragma once
// A light definition of the light definition lumps: what a dynamic light
// attached to an actor or a state takes its look from. Actors own the ones
// that scripts give them.

#include <cstdint>

#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

// The light types by their definition keywords.
enum ELightType : int
{
	PointLight = 0,     // "pointlight"
	PulseLight = 1,     // "pulselight"
	FlickerLight = 2,   // "flickerlight"
	RandomFlickerLight = 3, // "flickerlight2"
	SectorLight = 4,    // "sectorlight"
};

class FDynamicLight;

class FLightDefaults
{
public:
	FName Name = NAME_None;
	// Red, green, blue, the intensity and the second intensity.
	int Args[5] = {};
	double Param = 0;
	TVector3<double> Offset { 0, 0, 0 };
	ELightType Type = PointLight;
	// -1: the global attenuation setting decides.
	int8_t Attenuate = -1;
	uint32_t LightFlags = 0;
	// The two sizes were given largest first and have been exchanged: a
	// pulse then runs from the second size down to the first.
	bool Swapped = false;
	// Kept for savegames; a light is a spot light by its flag bit.
	bool Spot = false;
	bool ExplicitPitch = false;
	// Degrees; a light made from the definition points into these.
	double SpotInnerAngle = 10;
	double SpotOuterAngle = 25;
	double Pitch = 0;

	// Gives the light this definition's look and activates it
	// (simulation/movement/dynamic_lights.cpp). The light keeps pointing
	// into the definition.
	void ApplyProperties(FDynamicLight* light) const;

	// The level's "attenuatelights" setting, given to every definition that
	// leaves the choice open (attenuate -1) as its attenuation flag; the
	// scene calls it for each view, and only a change touches them.
	static void SetAttenuationForLevel(bool attenuate);
	// -1 after the definitions were read, so that the next view applies it.
	static inline int levelAttenuation = -1;
};

// Every light definition read, in the order read; the list owns them.
extern TArray<FLightDefaults*> LightDefinitions;
// The first definition of that name, or null.
FLightDefaults* FindLightDefaults(FName name);
// Takes ownership of the definition and appends it, deleting an earlier one
// of the same name. A definition that does not switch attenuation off has
// both sizes scaled by sizeFactor (truncated).
void AddLightDefaults(FLightDefaults* definition, double sizeFactor);
// Deletes every definition and resets the level attenuation state.
void ClearLightDefinitions();

// While the definition lumps are read, each definition is looked up by name
// as it is added and each light association as it is resolved: walking the
// list for each made 100,000 lights take 14 s. While a scope lives, both
// answer from a hash, and a replaced definition leaves a hole that the end
// of the scope closes, so the list keeps the order of the plain walk.
class FLightDefinitionIndexScope
{
public:
	FLightDefinitionIndexScope();
	~FLightDefinitionIndexScope();
	FLightDefinitionIndexScope(const FLightDefinitionIndexScope&) = delete;
	FLightDefinitionIndexScope& operator=(const FLightDefinitionIndexScope&) = delete;

private:
	bool owner;
};

class FSerializer;
// The savegame form of the lights scripts gave an actor ("userlights"): an
// array of objects, one per definition, left out when empty. Reading
// replaces the array's definitions; a missing key empties it.
FSerializer& Serialize(FSerializer& arc, const char* key, FLightDefaults& light, FLightDefaults* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, TArray<FLightDefaults*>& lights, TArray<FLightDefaults*>* defaultValue);
