#include "common/audio/music/music.h"

#include <strings.h>

MusPlayingInfo mus_playing;
double MusicVolumeFactor = 1.0;

void I_SetMusicVolume(double factor)
{
	MusicVolumeFactor = factor;
}

bool MusicEnabled()
{
	// The music backends are not part of this build: no device ever opens.
	return false;
}

bool S_ChangeMusic(const char* musicName, int order, bool looping, bool force)
{
	if (musicName == nullptr || *musicName == '\0')
	{
		S_StopMusic(true);
		return true;
	}
	if (!force && mus_playing.playing && strcasecmp(mus_playing.name.GetChars(), musicName) == 0)
	{
		return true;
	}
	// Remembered even when it cannot play, so the level's music is known
	// to savegames and to a device that opens later.
	mus_playing.name = musicName;
	mus_playing.baseorder = order;
	mus_playing.loop = looping;
	mus_playing.playing = MusicEnabled();
	return mus_playing.playing;
}

void S_StopMusic(bool)
{
	mus_playing.playing = false;
	mus_playing.name = "";
	mus_playing.baseorder = 0;
}

void S_RestartMusic()
{
}

void S_PauseMusic()
{
}

void S_ResumeMusic()
{
}
