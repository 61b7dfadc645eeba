// The level document's sounds: the playing sounds and the level's music
// with its order and volume (FLevelLocals::SerializeSounds).
#include <algorithm>

#include "common/audio/music/music.h"
#include "common/audio/sound/sound_serializer.h"
#include "level/level_locals.h"
#include "objects/serializer.h"

void FLevelLocals::SerializeSounds(FSerializer& arc)
{
	S_SerializeSounds(arc, time);
	FString musicName = mus_playing.name;
	int musicOrder = mus_playing.baseorder;
	float musicVolume = MusicVolume;
	::Serialize(arc, "musicname", musicName, (FString*)nullptr);
	::Serialize(arc, "musicorder", musicOrder, (int*)nullptr);
	::Serialize(arc, "musicvolume", musicVolume, (float*)nullptr);
	if (arc.isReading())
	{
		if (!S_ChangeMusic(musicName.GetChars(), std::clamp(musicOrder, 0, 255), true))
			SetMusic();
		SetMusicVolume(musicVolume);
	}
}
