#include "common/audio/world_sound/hook_fills.h"

#include "common/audio/world_sound/world_sound_engine.h"

namespace
{
WorldSoundEngine WorldEngine;
}

void InstallWorldSoundHooks()
{
	GlobalSoundEngine = &WorldEngine;
	FillLockSound();
}
