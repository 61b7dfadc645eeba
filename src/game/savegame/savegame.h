#pragma once
// Savegames: one ZIP archive (".qvs") holding the save picture, the
// information document "info.json", the global game state "globals.json" and
// one level snapshot per level kept in the current hub. The save and load
// requests, their refusals, the version and engine gates and the rotating
// autosave and quicksave slots.

#include <cstdint>

#include "console/cvars.h"
#include "filesystem/decompress.h"
#include "simulation/actors/level_serialization.h"
#include "utility/fstring.h"
#include "utility/tarray.h"
#include "world/save_requests.h"

class FSerializer;
struct FLevelLocals;
namespace FileSys { class FResourceFile; }

// The version written into new savegames and the oldest one still read:
// level documents older than that lack fields the loader cannot rebuild.
// SaveVersion, the version being written or read, lives with the level
// document, whose readers test it.
constexpr int SAVEVER = CurrentSaveVersion;
constexpr int MINSAVEVER = 4556;
// The savegame picture: 4:3 at a size the load menu shows unscaled.
constexpr int SAVEPICWIDTH = 216;
constexpr int SAVEPICHEIGHT = 162;

// Set while G_DoSaveGame runs; the error clean-up clears it.
extern bool insave;
// The slot the next autosave writes, -1 before the first one picks it.
extern int nextautosave;


void G_DoSaveGame(bool okForQuicksave, bool forceQuicksave, FString filename, const char* description);
// False when the savegame was refused; the reason is printed and, when asked
// for, handed back.
bool G_DoLoadGame(FString* failure = nullptr);
void G_DoAutoSave();
void G_DoQuickSave();

// The server-info variables as one object of strings keyed by name; reading
// sets those that are present.
void C_SerializeCVars(FSerializer& arc, const char* label, uint32_t filter);

// The stored snapshots as archive entries ("<map>.map.json", lower case),
// appended to the list; the buffers stay owned by the level records.
void G_WriteSnapshots(TArray<FString>& filenames, TArray<FileSys::FCompressedBuffer>& buffers);
// Hands every snapshot entry of the archive to its level record.
void G_ReadSnapshots(FileSys::FResourceFile* resf);
void G_WriteVisited(FSerializer& arc);
void G_ReadVisited(FSerializer& arc);
void P_WriteACSDefereds(FSerializer& arc);
void P_ReadACSDefereds(FSerializer& arc);

EXTERN_CVAR(Bool, save_formatted)
EXTERN_CVAR(Bool, storesavepic)

// The savegame messages' setting: the full path instead of the name.
EXTERN_CVAR(Bool, longsavemessages)
EXTERN_CVAR(Bool, cl_waitforsave)
EXTERN_CVAR(Int, autosavenum)
EXTERN_CVAR(Int, quicksavenum)
EXTERN_CVAR(Int, quicksaverotationcount)
