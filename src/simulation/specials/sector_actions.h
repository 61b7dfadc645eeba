#pragma once
// The actions a sector runs when actors enter, leave or hit its planes.

#include "level/level_locals.h"

// Activations of a sector action.
enum
{
	SECSPAC_HitFloor = 4,
	SECSPAC_HitCeiling = 8,
};

// Runs one sector's action chain: each SectorAction actor from the sector's
// SecActTarget along its tracer is asked through its script virtual
// "TriggerAction"; true when one fired. Tests of the actors that trigger
// actions put recorders in its place.
using SectorActionRunner = bool (*)(sector_t* sector, AActor* thing, int activation);
extern SectorActionRunner RunSectorActions;

struct F3DFloor;

// What code below the actors does to actors with the actors' own code: a
// sector's special applied to an actor inside it for this tic (damage,
// secrets, exits; floor is the 3D floor the actor is in, or null) and a
// terrain's per-tic damage to an actor standing on it, both for actors in
// the 3D floors of the movement code; and damage the specials deal
// themselves (earthquakes, the price of a refused exit). Filled by the
// actors at start-up (simulation/actors/sector_damage.cpp), whose own tick
// calls those functions directly; until then these do nothing. Tests
// install recorders.
struct FSectorSpecialHooks
{
	void (*ActorInSpecialSector)(AActor* actor, sector_t* sector, F3DFloor* floor);
	void (*ActorOnSpecialFlat)(AActor* actor, int terrain);
	void (*DamageActor)(AActor* target, AActor* source, int damage, FName type);
};
extern FSectorSpecialHooks SectorSpecialHooks;

void P_ActorInSpecialSector(AActor* actor, sector_t* sector, F3DFloor* floor);
void P_ActorOnSpecialFlat(AActor* actor, int terrain);
