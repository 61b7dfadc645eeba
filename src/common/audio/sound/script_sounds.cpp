// The sound engine's answers to the script runtime: sound values are ids
// into the sound table, which scripts and savegames turn into names and back.

#include "common/audio/sound/sound_engine.h"
#include "scripting/vm/resource_hooks.h"

namespace
{
struct InstallScriptSounds
{
	InstallScriptSounds()
	{
		ScriptResourceHooks.SoundName = [](int id) { return GlobalSoundEngine->GetSoundName(FSoundID(id)); };
		ScriptResourceHooks.FindSound = [](const char* name) { return GlobalSoundEngine->FindSound(name).index(); };
		ScriptResourceHooks.NumSounds = [] { return GlobalSoundEngine->NumSounds(); };
	}
};

InstallScriptSounds ScriptSoundsInstaller;
}
