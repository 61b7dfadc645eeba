// The volume and output variables.

#include "common/audio/sound/sound_renderer.h"
#include "common/audio/sound/sound_volume.h"
#include "console/cvars.h"

#include <tonary.h>

namespace
{
// Runs a variable's change callback as a change would.
void RunCallback(FBaseCVar* variable)
{
	if (variable != nullptr && variable->GetCallback() != nullptr && !variable->InCallback())
	{
		variable->GetCallback()(*variable);
	}
}
}

CUSTOM_CVAR(Float, snd_mastervolume, 1.f, Archived | GlobalSection | NoInitialCallback)
{
	if (self < 0.f)
		self = 0.f;
	else if (self > 1.f)
		self = 1.f;
	else
	{
		ChangeMusicSettingFloat(1015, nullptr, self, nullptr);
		RunCallback(snd_sfxvolume.get());
		// The music's volume variable belongs to the music set-up, which may
		// not be linked (the sound engine's own tests).
		RunCallback(FindCVar("snd_musicvolume", nullptr));
	}
}

CUSTOM_CVAR(Float, snd_sfxvolume, 1.f, Archived | GlobalSection | NoInitialCallback)
{
	if (self < 0.f)
		self = 0.f;
	else if (self > 1.f)
		self = 1.f;
	else if (soundRenderer != nullptr)
		soundRenderer->SetSfxVolume(self * snd_mastervolume);
}

CUSTOM_CVAR(Int, snd_samplerate, 0, Archived | GlobalSection)
{
	switch (self)
	{
	case 0:
	case 8000:
	case 11025:
	case 22050:
	case 32000:
	case 44100:
	case 48000:
		break;
	default:
		self = 0;
		break;
	}
}

CVAR(Int, snd_buffersize, 0, Archived | GlobalSection)
CVAR(Int, snd_hrtf, -1, Archived | GlobalSection)
CVAR(String, snd_backend, "openal", Archived | GlobalSection)
