// The script-side system functions: sound, music and frame timing.

#include "utility/clock.h"
#include "utility/fstring.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "scripting/vm/natives.h"

VELMOR_NATIVE_GLOBAL(GameTicRate, GameTicRate)

namespace
{
void System_StopAllSounds()
{
	GlobalSoundEngine->StopAllChannels();
}

int System_PlayMusic(const FString& name, int order, int looping)
{
	return S_ChangeMusic(name.GetChars(), order, looping != 0, true);
}

void System_StopMusic()
{
	S_StopMusic(true);
}

int System_SoundEnabled()
{
	return SoundEnabled();
}

int System_MusicEnabled()
{
	return MusicEnabled();
}

double System_GetTimeFrac()
{
	return I_GetTimeFrac(GameTicRate);
}
}

VELMOR_NATIVE_DIRECT(_System, StopAllSounds, System_StopAllSounds)
{
	System_StopAllSounds();
	return 0;
}

VELMOR_NATIVE_DIRECT(_System, PlayMusic, System_PlayMusic)
{
	return NativeReturnInt(ret, returnCount, System_PlayMusic(NativeStringParam(param, 0), param[1].i, param[2].i));
}

VELMOR_NATIVE_DIRECT(_System, StopMusic, System_StopMusic)
{
	System_StopMusic();
	return 0;
}

VELMOR_NATIVE_DIRECT(_System, SoundEnabled, System_SoundEnabled)
{
	return NativeReturnInt(ret, returnCount, System_SoundEnabled());
}

VELMOR_NATIVE_DIRECT(_System, MusicEnabled, System_MusicEnabled)
{
	return NativeReturnInt(ret, returnCount, System_MusicEnabled());
}

VELMOR_NATIVE_DIRECT(_System, GetTimeFrac, System_GetTimeFrac)
{
	return NativeReturnFloat(ret, returnCount, System_GetTimeFrac());
}
