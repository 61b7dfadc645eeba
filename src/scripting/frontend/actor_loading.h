#pragma once
// The start-up load of every actor and script definition, and the steps the
// script compiler, the old-style definition parser and the patch loader
// share: finishing a class's states, where each state was written, the
// implicit arguments of methods and actions, and the functions made for
// state code and damage expressions.

#include <cstdint>

#include "world/states.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "utility/tarray.h"
#include "console/cvars.h"

class AActor;
class FStateDefinitions;
class FxExpression;
class PContainerType;
class PFunction;
class PNamespace;
class PType;

// Compiles every script unit and old-style definition, every queued body,
// then checks every actor class. Ends with a recoverable error when anything
// failed.
void LoadActors();
// Compiles each script unit in lump order; the first unit with errors ends
// the load.
void ParseScripts();
// Installs the states built for an actor class and checks that a weapon
// defines its four main states or none of them.
void FinalizeClass(PClass* cls, FStateDefinitions& statedef);
// Where a state was written; "unknown file", line 0, for a state made after
// loading.
FScriptPosition GetStateSource(const FState* state);
// The hidden leading arguments of a method or action function; any list may
// be null.
void SetImplicitArgs(TArray<PType*>* args, TArray<uint32_t>* argflags, TArray<FName>* argnames,
	PContainerType* cls, uint32_t funcflags, int useflags);
// An unnamed function of the class for code written inline in a state line.
PFunction* CreateAnonymousFunction(PContainerType* containingclass, PType* returntype, int useflags);
// The class's damage function from an expression; none clears it.
void CreateDamageFunction(PNamespace* ns, const VersionInfo& version, PClassActor* cls, AActor* defaults,
	FxExpression* expression, bool fromZovavivo, int lumpnum);
// The start-up entry for actor classes: sprites, LoadActors, bots, the class
// list, the alternative HUD icons, the script services and the static event
// handlers.
void StaticInitActorClasses();

EXTERN_CVAR(Bool, warningstoerrors)
