#pragma once
// DeHackEd and BEX patches: the text patches that change the base game's
// things, frames, code pointers, weapons, ammunition, sprites, sounds, texts
// and a few global values. Start-up applies them after the actor classes are
// compiled: D_LoadDehLumps (base game), ConsiderPatches ("-deh", "-bex"),
// D_LoadDehLumps (add-ons), then FinishDehPatch once.

#include <cstdint>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "world/deh_info.h"

struct FState;
class PClass;
using PClassActor = PClass;


enum DehLumpSource
{
	DehFromBaseGame = 0,
	DehFromAddons = 1,
};

// Bit of the patch flags: the [STRINGS] sections are read and dropped.
constexpr int DEH_SKIP_BEX_STRINGS_IF_LANGUAGE = 1;

// Applies every DEHACKED lump of the chosen files; the number applied.
int D_LoadDehLumps(DehLumpSource source, int flags);
// 1 when the lump's patch was applied.
int D_LoadDehLump(int lump, int flags);
// A patch file on disk, or a lump of that name.
bool D_LoadDehFile(const char* path, int flags);
// Applies the ".deh" or ".bex" files that follow the option on the command
// line.
void ConsiderPatches(const char* option);
// Parses the patch text the reader holds; 1 when applied, 0 when refused.
int ApplyDehPatchText(int flags);
// 0 at the end, 1 for a "key = value" line, 2 for a block header.
int ReadDehLine();
// Loads the DEHSUPP tables; false (after the messages) when they cannot be.
bool ReadDehSupport();
// Builds the parameter functions of the code pointers, then empties the
// support tables.
void CloseDehSupport();

FState* DehStateForFrame(int frame, bool noCreate);
PClassActor* DehClassForThing(int index, bool noCreate);
int DehSoundForNumber(int index, bool noCreate);
// The legacy render style of a DEHSUPP style name; -1 when unknown.
int FindStyle(const char* name);

// Resolves what the patches recorded, makes the pickup classes, builds the
// parameter functions and works out the weapons' ammunition use.
void FinishDehPatch();
void RemapAllSprites();

class AActor;
// The MBF flag natives: bits of flags are the base game's thing flags, bits
// of flags2 the MBF21 thing flags.
void MBF21_AddFlags(AActor* self, int flags, int flags2);
void MBF21_RemoveFlags(AActor* self, int flags, int flags2);
// Enters target when every named flag is set.
void MBF21_JumpIfFlagsSet(AActor* self, FState* target, int flags, int flags2);

// The pickup class that an actor's current sprite stands for; null when none.
PClassActor* DehackedPickupType(AActor* self);

// Forgets everything the patches of a start-up left behind, extended
// numbering included, as a restart of the engine must.
void D_ClearDehacked();

EXTERN_CVAR(Int, dehload)
