#pragma once
// OpenAL Soft's null device as the sound output: it mixes in real time with
// no sound card, so streams run dry as they would on one.

#include <cstdlib>

#include "common/audio/sound/sound_renderer.h"
#include "common/audio/sound/sound_volume.h"
#include "console/cvars.h"

namespace testsupport
{

// Null when the output is open (I_CloseSound closes it); otherwise why not.
inline const char* OpenNullSoundDevice()
{
	setenv("ALSOFT_DRIVERS", "null", 1);
	snd_backend = "openal";
	I_InitSound();
	if (soundRenderer == nullptr || soundRenderer->IsNull())
	{
		return "OpenAL Soft's null device did not open";
	}
	return nullptr;
}

} // namespace testsupport
