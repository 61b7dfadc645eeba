// How long a sound plays, as the game's scripts and subtitles ask it.

#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sound_engine.h"

int S_GetMSLength(FSoundID sound)
{
	if (GlobalSoundEngine == nullptr || GlobalSoundEngine->GetSfx(sound) == nullptr)
	{
		return 0;
	}
	// A player-sound template has no data of its own: it lasts as long as
	// the sound a player of the plain class makes with it.
	if (S_PlayerSoundFlags(sound) & SND_PlayerTemplate)
	{
		sound = GlobalSoundEngine->FindSkinnedSound(nullptr, sound);
	}
	return GlobalSoundEngine->GetMSLength(sound);
}
