// Whether effects may play.

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"

CVARD(Bool, snd_enabled, true, Archived | GlobalSection, "enables/disables sound effects")

bool SoundEnabled()
{
	return snd_enabled && !nosound && !nosfx;
}
