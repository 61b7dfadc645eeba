#pragma once
// What the parts of the DeHackEd loader share: the patch reader's state, the
// DEHSUPP support tables, the maps the blocks fill for FinishDehPatch, and
// the small helpers every block uses. Only the dehacked files include it.

#include <cstdint>

#include "scripting/frontend/dehacked.h"
#include "world/states.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/string_table.h"
#include "utility/tarray.h"

class AActor;
class PFunction;
class PType;

// The patch being read. An include saves and restores the whole record.
struct DehPatchReader
{
	char* PatchFile = nullptr; // the text plus a terminating zero byte
	int PatchSize = 0;
	FString PatchName;
	char* PatchPt = nullptr;
	char* Line1 = nullptr; // key, or the block word
	char* Line2 = nullptr; // value, or the rest of a block header
	int dversion = -1;
	int pversion = -1;
	// The lump the patch came from, -1 for a disk file: includes resolve
	// differently for the two.
	int PatchLump = -1;
};

extern DehPatchReader Deh;
// Set by "Doom version = 2021"; never cleared during a start-up.
extern bool DehExtendedNumbering;
extern bool DehIncluding;
extern bool DehIncludeNoText;
// The resource file of the lump being read; 0 for a disk file.
extern int DehCurrentContainer;

struct DehStateRange
{
	FState* State = nullptr;
	int Count = 0;
	PClassActor* Owner = nullptr;
	bool OwnerIsPickup = false;
};

struct DehSpriteName
{
	char c[5] = {};
};

struct DehBitName
{
	char Name[20] = {};
	uint8_t Bit = 0;
	uint8_t WhichFlags = 0;
};

struct DehStyleName
{
	char Name[20] = {};
	uint8_t Num = 0;
};

struct DehAlias
{
	FName Name;   // the engine function
	FString Alias; // the name patches use
};

// The eight MBF21 arguments a Frame block gave a state.
struct DehStateArgs
{
	int64_t Args[8] = {};
	uint32_t ArgsUsed = 0;
};

struct DehParamState
{
	FState* State = nullptr;
	int Alias = 0;
	uint32_t ArgsUsed = 0;
	const DehStateArgs* Args = nullptr;
};

extern TArray<PFunction*> ActionList;
extern TArray<int> OrgHeights;
extern TArray<int> CodePConv;
extern TArray<DehSpriteName> OrgSprNames;
extern unsigned OrgSprNamesAtLoad;
extern TArray<DehStateRange> StateMap;
extern TArray<int> SoundMap;
extern TArray<PClassActor*> InfoNames;
extern TArray<DehBitName> ThingBits;
extern TArray<DehStyleName> RenderStyles;
extern TArray<PClassActor*> AmmoNames;
extern TArray<PClassActor*> WeaponNames;
extern TArray<DehAlias> Aliases;
extern TArray<uint32_t> SpriteNamesAtLoad;

extern TMap<FState*, int> PendingSpriteNumbers;
extern TMap<FState*, DehStateArgs> StateArgs;
extern TArray<PClassActor*> PickupCandidates;
extern TArray<DehParamState> ParamStates;
extern StringMap DefaultStringsCopy;
extern StringMap PatchStrings;
// Set when a patch changed the state labels or the state chains.
extern bool DehStatesChanged;

// Returned by a handler that did not reach another line: the end.
int DehSkipKeys();
void DehUnknownKey(const char* key, const char* block, int number);
// Removes trailing white space in place.
void DehTrim(char* text);
void DehAddPickupCandidate(PClassActor* cls);

// The 4 characters of a sprite name as one number, for the name searches.
uint32_t DehSpriteNameValue(const char* name);
// The engine sprite whose name is that 4-character value; -1 for none.
int DehFindSpriteAtLoad(uint32_t name);

// A function symbol of Weapon and its ancestors; null when the name is none.
PFunction* DehFindCodePointer(FName name);
// The position of the alias whose target is the function's name, or -1.
int DehAliasOfFunction(const PFunction* function);

// A script variable of the class's defaults by name when its type has the
// size asked for; null otherwise.
void* DehScriptVar(AActor* defaults, FName name, unsigned size);
template<class T>
T* DehVar(AActor* defaults, FName name)
{
	return static_cast<T*>(DehScriptVar(defaults, name, sizeof(T)));
}

// The Text block's sprite renames reach the pickup-sprite table.
void DehRenamePickupSprite(const char* oldName, const char* newName);

// The block handlers; each returns the kind of the line after its block.
int PatchThing(int number, int flags);
int PatchSound(int number, int flags);
int PatchFrame(int number, int flags);
int PatchSprite(int number, int flags);
int PatchAmmo(int number, int flags);
int PatchWeapon(int number, int flags);
int PatchPointer(int number, int flags);
int PatchCheats(int number, int flags);
int PatchMisc(int number, int flags);
int PatchText(int number, int flags);
int DoInclude(int number, int flags);
int PatchStrings_(int number, int flags);
int PatchPars(int number, int flags);
int PatchCodePtrs(int number, int flags);
int PatchMusic(int number, int flags);
int PatchSprites(int number, int flags);
int PatchSoundNames(int number, int flags);

// Builds the parameter functions of ParamStates; the first step of
// CloseDehSupport.
void DehBuildParamFunctions();
