#pragma once
// Dynamic lights named by state lines and light associations of actor
// classes. While actors are compiled a state collects the names of its
// lights; once the light definitions are read the names are bound to them
// and every class gets the lights its frames carry.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FState;
class FLightDefaults;

// The names states asked for, in runs: None, then the state's names. A
// state's Light field holds the index of its first name (0: no lights).
extern TArray<FName> StateLightNameList;
// The same runs bound to definitions: null ends a run, a name no definition
// carries became UnresolvedStateLight(), which readers skip. One null
// closes the list.
extern TArray<FLightDefaults*> StateLightList;
FLightDefaults* UnresolvedStateLight();

// Records one light name for the state under construction. A state's names
// must come one after another. An index past the state's 16-bit field is the
// recoverable error "Too many state lights".
void AddStateLight(FState* state, const char* lname);
// The names recorded for a state, in the order they were written, while
// they are not yet bound.
TArray<FName> GetStateLightNames(const FState* state);

// One line of a light definition lump binding a light to an actor class,
// for all its frames or for one sprite frame ("BOSSA" or "BOSSA0").
struct FLightAssociation
{
	FName ActorName;
	FString FrameName;
	FName Light;
};

// An association as an actor class carries it.
struct FInternalLightAssociation
{
	explicit FInternalLightAssociation(const FLightAssociation& source);

	int Sprite; // -1: no sprite of that name
	int Frame;  // -1: every frame
	const FLightDefaults* Light; // null: no definition has the name
};

// Appends each association whose light exists to its actor class's own list
// (subclasses do not inherit it); names that are no actor class are
// skipped. Then binds the state lights' names and empties the name list.
void InitializeActorLights(const TArray<FLightAssociation>& list);
