// The sound engine's answers to what only the world knows, for a sound
// system running without one (tools, tests, the start before the game's
// engine is installed): the world's sound engine replaces every one.

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sound_engine.h"

int SoundEngine::GameFamily()
{
	return 1;
}

int SoundEngine::GenderOf(const char*)
{
	return 0;
}

bool SoundEngine::ActorMayPlay(AActor*, EChanFlags)
{
	return true;
}

bool SoundEngine::SoundSlotsCompat()
{
	return false;
}

bool SoundEngine::SourceInCurrentLevel(int, const void*)
{
	return true;
}

void SoundEngine::SerializeSource(FSerializer&, int, const void*&)
{
}

bool SoundEngine::LevelSoundDefinitions(FString&, FString&)
{
	return false;
}

bool SoundEngine::MarkLevelSounds(FLevelLocals*)
{
	return false;
}

FSoundID SoundEngine::FindSkinnedSound(const void*, FSoundID templateSound)
{
	return S_LookupPlayerSound("player", 0, templateSound);
}
