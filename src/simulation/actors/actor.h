#pragma once
// Actors: the thinkers that occupy a map. Registered as "Actor", the base
// every actor class descends from.

#include "objects/thinker.h"

// Bits of AActor::flags8.
enum : uint32_t
{
	// The actor's dynamic lights must be attached again; the thinker run
	// does it once per tic.
	MF8_RECREATELIGHTS = 0x100,
};

class AActor : public DThinker
{
	DECLARE_CLASS(AActor, DThinker)
public:
	// No initialisers: creation copies the class defaults into these before
	// the constructor runs.
	uint32_t flags8;        // saved as "flags8"
	uint8_t effects;        // particle effects (FX_*), saved as "effects"
	int fountaincolor;      // particle fountain colour, 0 for none
	bool LocalRenderOff;    // not drawn for the console player
	// Degrees.
	struct
	{
		double Yaw;
		double Pitch;
		double Roll;
	} Angles;

	bool ShouldRenderLocally() const { return !LocalRenderOff; }
	// Attaches, keeps or removes the dynamic lights that the actor's class
	// defines for its current sprite and frame.
	void SetDynamicLights();
};
