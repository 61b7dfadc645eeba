#pragma once
// The sound table for tests of code that names sounds: empty as the sound
// definitions start it, and sounds defined by name.

#include "common/audio/sound/sound_engine.h"

namespace testsupport
{

// Only the "{ no sound }" entry, as the sound definitions begin.
inline void ResetSoundTable()
{
	GlobalSoundEngine->Clear();
	GlobalSoundEngine->AddSoundLump("{ no sound }", -1, 0, -1, 0);
	GlobalSoundEngine->HashSounds();
}

// The id of the named sound, defined (on the lump, or none) when the table
// does not hold it yet; findable by name at once.
inline int DefineSound(const char* name, int lump = -1)
{
	if (GlobalSoundEngine->NumSounds() == 0) ResetSoundTable();
	const FSoundID existing = GlobalSoundEngine->FindSound(name);
	if (existing.index() > 0) return existing.index();
	const int id = GlobalSoundEngine->AddSoundLump(name, lump, 0, -1, 2);
	GlobalSoundEngine->HashSounds();
	return id;
}

}
