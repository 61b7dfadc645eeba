#pragma once
// The value and message natives of actors that reach outside the actor:
// messages, script-declared user variables, console variables, player
// input, crouching and skins, flags by name, tics, argument countdowns,
// sounds on named channels, line effects and the status bar face.

#include "common/audio/sound/sound_engine.h"
#include "utility/fstring.h"
#include "utility/name.h"

class AActor;
class PClass;
struct FState;
struct FStateParamInfo;

// Whether the console player's view shows the actor.
bool ActorIsLocalView(const AActor* actor);

void A_Print(AActor* self, const FString& text, double time, FName font);
void A_PrintBold(AActor* self, const FString& text, double time, FName font);
void A_Log(AActor* self, const FString& text, bool localOnly);
void A_LogInt(AActor* self, int value, bool localOnly);
void A_LogFloat(AActor* self, double value, bool localOnly);

void A_SetUserVar(AActor* self, FName variable, int value);
void A_SetUserVarFloat(AActor* self, FName variable, double value);
void A_SetUserArray(AActor* self, FName array, int index, int value);
void A_SetUserArrayFloat(AActor* self, FName array, int index, double value);

// The actor's "GetCVar" and "GetCVarString", read for the actor's player
// (the console's GetCVar finds the variable). A console variable flagged as
// ignored reads as missing.
double GetActorCVar(AActor* self, const char* name);
FString GetActorCVarString(AActor* self, const char* name);
int GetPlayerInput(AActor* self, int inputNumber, int selector);
double GetCrouchFactor(AActor* self, int selector);
bool PlayerSkinCheck(AActor* self);

void A_SetTics(AActor* self, const FStateParamInfo* stateinfo, int tics);
void A_CountdownArg(AActor* self, int argument, FState* state);

void A_PlaySoundEx(AActor* self, FSoundID sound, FName channel, bool looping, int attenuation);
void A_StopSoundEx(AActor* self, FName channel);
// Drops the first item of exactly that class through the actor's
// "DropInventory".
void A_DropInventory(AActor* self, PClass* itemType, int amount);
bool A_LineEffect(AActor* self, int special, int tag);
void A_SetMugshotState(AActor* self, const char* stateName);
