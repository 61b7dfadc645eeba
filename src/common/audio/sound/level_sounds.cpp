#include "common/audio/sound/level_sounds.h"

#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sndseq.h"
#include "common/audio/sound/sound_renderer.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"

namespace
{
// The local SNDINFO and SNDSEQ of the last level start: a level with the
// same ones keeps the loaded definitions.
FString LastLocalSndInfo;
FString LastLocalSndSeq;
}

void S_ForgetLocalSoundDefinitions()
{
	LastLocalSndInfo = "";
	LastLocalSndSeq = "";
}

// A new level starts in silence, with its own SNDINFO and SNDSEQ lumps on
// top of the game's when its MAPINFO record names them.
void S_Start()
{
	if (soundRenderer == nullptr || GlobalSoundEngine == nullptr) return;
	GlobalSoundEngine->StopAllChannels();
	FString localSndInfo, localSndSeq;
	const bool hasRecord = GlobalSoundEngine->LevelSoundDefinitions(localSndInfo, localSndSeq);
	const bool sameSndInfo = hasRecord && localSndInfo.CompareNoCase(LastLocalSndInfo) == 0;
	if (sameSndInfo && localSndSeq.CompareNoCase(LastLocalSndSeq) == 0) return;
	if (!sameSndInfo)
	{
		GlobalSoundEngine->UnloadAllSounds();
		S_ParseSndInfo(true);
		if (localSndInfo.IsNotEmpty())
		{
			const int lump = fileSystem.CheckNumForFullName(localSndInfo.GetChars(), true);
			if (lump >= 0) S_AddLocalSndInfo(lump);
		}
	}
	S_ParseSndSeq(localSndSeq.IsEmpty() ? -1 : fileSystem.CheckNumForFullName(localSndSeq.GetChars(), true));
	LastLocalSndInfo = localSndInfo;
	LastLocalSndSeq = localSndSeq;
}

// Loads ahead of play what the level will ask for, so that the first shot
// of a weapon does not wait for its sound to be read, and lets go of what
// the last level used and this one does not.
void S_PrecacheLevel(FLevelLocals* level)
{
	if (soundRenderer == nullptr || GlobalSoundEngine == nullptr) return;
	for (int i = 0; i < GlobalSoundEngine->NumSounds(); i++)
	{
		GlobalSoundEngine->GetSfx(FSoundID(i))->MarkedUsed = false;
	}
	if (!GlobalSoundEngine->MarkLevelSounds(level)) return;
	GlobalSoundEngine->CacheMarkedSounds();
}
