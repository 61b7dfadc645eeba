// Whether effects may play, and the game's answers the sound engine asks for
// (the hook table the game fills).

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"

CVARD(Bool, snd_enabled, true, Archived | GlobalSection, "enables/disables sound effects")

SoundGameHooks SoundGameState;

bool SoundEnabled()
{
	return snd_enabled && !nosound && !nosfx;
}
