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
	// The pulse runs from the second intensity down to the first.
	bool Swapped = false;
	bool ExplicitPitch = false;
	// Degrees; a light made from the definition points into these.
	double SpotInnerAngle = 10;
	double SpotOuterAngle = 25;
	double Pitch = 0;

	// Gives the light this definition's look and activates it
	// (simulation/movement/dynamic_lights.cpp). The light keeps pointing
	// into the definition.
	void ApplyProperties(FDynamicLight* light) const;

	// The level's "attenuatelights" setting, for definitions that leave the
	// choice open; the scene sets it for each view.
	static void SetAttenuationForLevel(bool attenuate) { levelAttenuates = attenuate; }
	bool Attenuates() const { return Attenuate < 0 ? levelAttenuates : Attenuate != 0; }
	static inline bool levelAttenuates = false;
};

// Every light definition read, in the order read; the light definition
// lumps' reader fills it and owns them.
extern TArray<FLightDefaults*> LightDefaults;
// The first definition of that name, or null.
FLightDefaults* FindLightDefaults(FName name);

class FSerializer;
// The savegame form of the lights scripts gave an actor ("userlights"): an
// array of objects, one per definition. Reading replaces the array's
// definitions; a missing key leaves it as it is.
FSerializer& Serialize(FSerializer& arc, const char* key, FLightDefaults& light, FLightDefaults* defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, TArray<FLightDefaults*>& lights, TArray<FLightDefaults*>* defaultValue);
