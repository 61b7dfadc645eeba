// The sound system's start-up and shut-down: the output opens, the rolloff
// curve is read, and the sound definitions (SNDINFO), the sound sequences
// (SNDSEQ) and reverb environments are loaded. Music set-up comes with its
// own code.

#include "common/audio/sound/sound_startup.h"

#include <cstring>

#include "common/audio/music/music.h"
#include "common/audio/sound/level_sounds.h"
#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sndseq.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"

void S_Init()
{
	// The output outlives a restart of the game.
	if (soundRenderer == nullptr) I_InitSound();
	TArray<uint8_t> curve;
	const int lump = fileSystem.CheckNumForName("SNDCURVE");
	if (lump >= 0)
	{
		FileSys::FileData data = fileSystem.ReadFile(lump);
		curve.Resize(unsigned(data.size()));
		if (data.size() > 0) memcpy(curve.Data(), data.bytes(), size_t(data.size()));
	}
	GlobalSoundEngine->Init(curve);
}

void S_InitData()
{
	S_ForgetLocalSoundDefinitions();
	S_ParseSndInfo(false);
	S_ParseSndSeq(-1);
	S_ParseReverbDef();
}

void S_Shutdown()
{
	S_StopMusic(true);
	GlobalSoundEngine->Shutdown();
	if (soundRenderer != nullptr) I_CloseSound();
	S_UnloadReverbDef();
	S_ClearSndSeq();
}
