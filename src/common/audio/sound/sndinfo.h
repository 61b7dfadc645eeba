#pragma once
// SNDINFO: the sound definitions of the game data, read into the sound
// table, and the music settings it carries for the music player.

#include "common/audio/sound/sound_engine.h"

class FScanner;

// The player-sound flags of a table entry (its one game word).
enum : int32_t
{
	SND_PlayerTemplate = 1, // a player-sound name; LinkId is its template index
	SND_PlayerCompat = 2,   // an ordinary sound standing for a class's template
	SND_PlayerSilent = 4,   // plays the empty sound and counts as available
};

// (Re)builds every sound definition: "{ no sound }", the voices namespace
// as "svox/<name>", then every SNDINFO lump in load order. With redefine it
// does nothing while local SNDINFO is locked.
void S_ParseSndInfo(bool redefine);
// Reads a level's own SNDINFO lump on top of the loaded definitions.
void S_AddLocalSndInfo(int lump);
// DeHackEd patches that add sounds fix the ids; a level's own SNDINFO must
// not move them afterwards.
void S_LockLocalSndinfo();
// Reads one SNDINFO text (the loading sequence calls it for each lump).
void S_ReadSndInfo(FScanner& sc);
// Defines a sound from a lump name (full name in the sounds namespace).
FSoundID S_AddSound(const char* logicalName, const char* lumpName, FScanner* sc = nullptr);
// Empties the table, the music settings and the player sounds.
void S_ClearSoundData();
// Disables (as aliases of no sound) every entry whose aliases or random
// choices lead back to it, saying so.
void S_CheckSoundIntegrity();
// Every entry's flags word; 0 for an id outside the table.
int32_t S_PlayerSoundFlags(FSoundID id);
// The number of player-sound templates defined.
int S_PlayerSoundTemplateCount();
