#pragma once
// Natives that act on an actor's surroundings: handing items to the actors
// around it, earthquakes centred on it and the effects of the floor it
// stands on.

#include "utility/name.h"

class AActor;
class PClass;

// Flags of A_RadiusGive.
enum : int
{
	RGF_GIVESELF = 0x1,
	RGF_PLAYERS = 0x2,
	RGF_MONSTERS = 0x4,
	RGF_OBJECTS = 0x8,
	RGF_VOODOO = 0x10,
	RGF_CORPSES = 0x20,
	RGF_NOTARGET = 0x40,
	RGF_NOTRACER = 0x80,
	RGF_NOMASTER = 0x100,
	RGF_CUBE = 0x200,
	RGF_NOSIGHT = 0x400,
	RGF_MISSILES = 0x800,
	RGF_INCLUSIVE = 0x1000,
	RGF_ITEMS = 0x2000,
	RGF_KILLED = 0x4000,
	RGF_EXFILTER = 0x8000,
	RGF_EXSPECIES = 0x10000,
	RGF_EITHER = 0x20000,
};

struct FRadiusGive
{
	PClass* item = nullptr;
	double distance = 0;
	int flags = 0;
	int amount = 0;
	PClass* filter = nullptr;
	FName species = NAME_None;
	double mindist = 0;
	int limit = 0;
};

// The number of actors that took the item.
int A_RadiusGive(AActor* self, const FRadiusGive& give);
void A_CheckTerrain(AActor* self);
