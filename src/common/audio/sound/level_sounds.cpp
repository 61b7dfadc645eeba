#include "common/audio/sound/level_sounds.h"

#include "common/audio/sound/sound_engine.h"

// A new level starts in silence. Its own SNDINFO and SNDSEQ, and loading its
// sounds ahead of play, come with the level's sound set-up; until then
// sounds load when they first play.
void S_Start()
{
	if (soundRenderer == nullptr || GlobalSoundEngine == nullptr) return;
	GlobalSoundEngine->StopAllChannels();
}

void S_ResetMusic()
{
}

void S_PrecacheLevel(FLevelLocals*)
{
}
