// Console commands that ask the sound output.

#include "common/audio/sound/sound_engine.h"
#include "console/dispatch.h"

CCMD(snd_status)
{
	if (soundRenderer != nullptr) soundRenderer->PrintStatus();
}

CCMD(snd_listdrivers)
{
	if (soundRenderer != nullptr) soundRenderer->PrintDriversList();
}

CCMD(snd_reset)
{
	S_SoundReset();
}
