#pragma once
// Music settings that the sound definitions (SNDINFO) give and the music
// player reads: aliases, volumes, devices and players per song, and songs
// per map number.

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct MidiDeviceSetting
{
	int device = -1; // -1 the default device
	FString args;
};

// Song name to song name; the target "None" means no music.
extern TMap<FName, FName> MusicAliasMap;
// Music lump name to volume factor.
extern TMap<FName, float> MusicVolumeMap;
extern TMap<FName, MidiDeviceSetting> MidiDeviceMap;
// Music lump name to module player: 0 XMP, 1 DUMB.
extern TMap<FName, int> ModPlayerMap;
// Map number to song name.
extern TMap<int, FString> MapMusicTable;

void ClearMusicTables();
