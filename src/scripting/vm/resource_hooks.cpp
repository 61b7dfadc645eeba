#include "scripting/vm/resource_hooks.h"

ScriptResourceCallbacks ScriptResourceHooks;

FName ScriptSoundName(int id)
{
	return ScriptResourceHooks.SoundName != nullptr ? ScriptResourceHooks.SoundName(id) : FName(NAME_None);
}

int ScriptFindSound(const char* name)
{
	return ScriptResourceHooks.FindSound != nullptr ? ScriptResourceHooks.FindSound(name) : 0;
}

int ScriptNumSounds()
{
	return ScriptResourceHooks.NumSounds != nullptr ? ScriptResourceHooks.NumSounds() : 0;
}
