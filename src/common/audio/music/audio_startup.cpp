#include "common/audio/music/audio_startup.h"

#include <cstring>

#include "common/audio/music/music.h"
#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sndseq.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "utility/arguments.h"

void S_Init()
{
	// The output outlives a restart of the game.
	if (soundRenderer == nullptr) I_InitSound();
	const bool noMusic = Args != nullptr && (Args->CheckParm("-nomusic") != 0 || Args->CheckParm("-nosound") != 0);
	I_InitMusic(noMusic ? 1 : 0);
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

void S_Shutdown()
{
	S_StopMusic(true);
	GlobalSoundEngine->Shutdown();
	if (soundRenderer != nullptr) I_CloseSound();
	S_UnloadReverbDef();
	S_ClearSndSeq();
}
