#pragma once
// Dynamic lights named by state lines. A state keeps in its Light field the
// start of its run of names in StateLights, ended by None; the scene
// renderer binds the names to light definitions once those are read.

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FState;

// Entry 0 is unused, so that a Light of 0 means no lights.
extern TArray<FName> StateLights;

void AddStateLight(FState* state, const char* lname);
// The names attached to a state, in the order they were written.
TArray<FName> GetStateLightNames(const FState* state);

// One line of a light definition lump binding a light to an actor class,
// for all its frames or for one sprite frame ("BOSSA" or "BOSSA0").
struct FLightAssociation
{
	FName ActorName;
	FString FrameName;
	FName Light;
};

// An association as an actor class carries it. The light stays a name until
// the light definitions bind it.
struct FInternalLightAssociation
{
	explicit FInternalLightAssociation(const FLightAssociation& source);

	FName Light;
	int Sprite; // -1: no sprite of that name
	int Frame;  // -1: every frame
};

// Appends each association to its actor class's own list (subclasses do not
// inherit it); names that are no actor class are skipped.
void InitializeActorLights(const TArray<FLightAssociation>& list);
