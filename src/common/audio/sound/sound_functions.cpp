// (least) The game's sound functions: they tell the observer what started;
// the game's sound code plays them through the engine.

#include "common/audio/sound/sound_engine.h"

SoundStartObserver SoundStarted = nullptr;

// Playback comes with the backends; until then these have no channel to
// act on.
void S_Sound(int channel, int, FSoundID sound, float volume, float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid())
	{
		SoundStarted(nullptr, nullptr, channel, sound, volume, attenuation);
	}
}

void S_Sound(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid())
	{
		SoundStarted(actor, nullptr, channel, sound, volume, attenuation);
	}
}

void S_Sound(FLevelLocals*, const TVector3<double>& pos, int channel, int flags, FSoundID sound, float volume,
	float attenuation)
{
	if (SoundStarted != nullptr && sound.isvalid())
	{
		SoundStarted(nullptr, &pos, channel, sound, volume, attenuation);
	}
}

void S_ActorSoundByName(AActor* actor, int channel, int flags, const char* name, float volume, float attenuation)
{
	S_Sound(actor, channel, flags, GlobalSoundEngine->FindSound(name), volume, attenuation);
}

void S_RelinkSound(DObject*, DObject*)
{
	// No channel follows an actor until playback arrives, so no sound has to
	// move or be let go.
}

