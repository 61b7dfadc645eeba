// Choosing the sound output at start-up, and what every output shares.

#include <strings.h>

#include "common/audio/sound/sample_names.h"
#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_volume.h"
#include "console/cvars.h"
#include "utility/arguments.h"
#include "utility/printf.h"

SoundRenderer* soundRenderer = nullptr;
bool nosound = false;
bool nosfx = false;

FString SoundStream::GetStats()
{
	return "No stream stats available.";
}

FString SoundRenderer::GatherStats()
{
	return "No stats for this sound renderer.";
}

void I_InitSound()
{
	// OpenAL is linked with the program here, so no module is loaded from
	// the program's folder and the module directory is left alone.
	// A batch run (-errorlog) has set it already.
	nosound = nosound || (Args != nullptr && Args->CheckParm("-nosound") != 0);
	nosfx = Args != nullptr && Args->CheckParm("-nosfx") != 0;
	soundRenderer = nullptr;
	if (nosound)
	{
		soundRenderer = CreateNullSoundRenderer();
		return;
	}
	SoundRenderer* renderer =
		strcasecmp(*snd_backend, "null") == 0 ? CreateNullSoundRenderer() : CreateOpenALSoundRenderer();
	if (renderer == nullptr || !renderer->IsValid())
	{
		if (GlobalSoundEngine != nullptr) GlobalSoundEngine->UnloadAllSounds();
		delete renderer;
		renderer = CreateNullSoundRenderer();
		Printf("\x1cGSound init failed. Using nosound.\n");
	}
	soundRenderer = renderer;
	if (snd_sfxvolume->GetCallback() != nullptr) snd_sfxvolume->GetCallback()(*snd_sfxvolume.get());
}

void I_CloseSound()
{
	if (GlobalSoundEngine != nullptr) GlobalSoundEngine->UnloadAllSounds();
	delete soundRenderer;
	soundRenderer = nullptr;
}

bool IsOpenALPresent()
{
	return true;
}

bool I_SoundDeviceOpen()
{
	return soundRenderer != nullptr && !soundRenderer->IsNull();
}

const char* GetSampleTypeName(SampleType_ type)
{
	switch (type)
	{
	case SampleType_UInt8: return "Unsigned 8-bit";
	case SampleType_Int16: return "Signed 16-bit";
	default: return "(invalid sample type)";
	}
}

const char* GetChannelConfigName(ChannelConfig_ config)
{
	switch (config)
	{
	case ChannelConfig_Mono: return "Mono";
	case ChannelConfig_Stereo: return "Stereo";
	default: return "(invalid channel config)";
	}
}
