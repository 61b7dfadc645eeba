#pragma once
// The game's sound engine without the world: lump bytes from the lump
// directory and the player-sound flags of every entry; every sound is heard
// at the listener or its point. The world's sound engine
// (common/audio/world_sound) places actors, sectors and polyobjects.

#include "common/audio/sound/sound_engine.h"

class DoomSoundEngine : public SoundEngine
{
public:
	void CalcPosVel(int type, const void* source, const float point[3], int channel, EChanFlags flags,
		FSoundID soundId, TVector3<float>* position, TVector3<float>* velocity, FSoundChan* channelRecord) override;
	TArray<uint8_t> ReadSound(int lump) override;
	bool CheckSoundLimit(sfxinfo_t* sfx, const TVector3<float>& position, int nearLimit, float limitRange,
		int sourceType, const void* source, int channel, float attenuation) override;
	// A player-sound template plays the concrete sound of the source's
	// sound class and gender.
	FSoundID ResolveSound(const void* source, int type, FSoundID soundId, float& attenuation) override;
	void StopChannel(FSoundChan* channel) override;
	void CacheSound(sfxinfo_t* sfx) override;
	// Every entry carries one word for the game (the player-sound flags).
	int AddSoundLump(const char* logicalName, int lump, int pitchMask, int resourceId, int nearLimit) override;
};
