#pragma once
// The sound engine's table of sounds: ids, names and lookups. Playback comes
// with the backends; this is the part that scripts and savegames reach.

#include <unordered_map>

#include "name.h"
#include "tarray.h"

class SoundEngine
{
public:
	SoundEngine();

	// Adds a sound under the name, or returns the id it already has. Ids
	// start at 1; 0 is "no sound".
	int AddSound(const char* name);
	// 0 for a null name, a name the name table does not hold, or a name
	// without a sound.
	int FindSound(const char* name) const;
	// NAME_None for ids below 1 or beyond the table.
	FName GetSoundName(int id) const;
	int NumSounds() const { return int(soundNames.Size()); }
	// Back to the table with only the "no sound" entry.
	void Clear();

private:
	TArray<FName> soundNames;               // by id; entry 0 is the empty sound
	std::unordered_map<int, int> idsByName; // name index to id
};

extern SoundEngine soundEngine;
