#include "common/audio/sound/hook_fills.h"

#include "common/audio/sound/doom_sound_engine.h"
#include "scripting/vm/resource_hooks.h"

namespace
{
// The table exists before the sound definitions are read.
DoomSoundEngine StartEngine;
}

void InstallSoundHooks()
{
	if (GlobalSoundEngine == nullptr) GlobalSoundEngine = &StartEngine;
	// Sound values are ids into the sound table, which scripts and savegames
	// turn into names and back.
	ScriptResourceHooks.SoundName = [](int id) { return GlobalSoundEngine->GetSoundName(FSoundID(id)); };
	ScriptResourceHooks.FindSound = [](const char* name) { return GlobalSoundEngine->FindSound(name).index(); };
	ScriptResourceHooks.NumSounds = [] { return GlobalSoundEngine->NumSounds(); };
}
