#pragma once
// (least) The game's sound engine: lump bytes from the lump directory; the
// positions of actors, sectors and polyobjects come with the game's sound
// code, until then every sound is heard at the listener or its point.

#include "common/audio/sound/sound_engine.h"

class DoomSoundEngine : public SoundEngine
{
public:
	void CalcPosVel(int type, const void* source, const float point[3], int channel, EChanFlags flags,
		FSoundID soundId, TVector3<float>* position, TVector3<float>* velocity, FSoundChan* channelRecord) override;
	TArray<uint8_t> ReadSound(int lump) override;
	// Every entry carries one word for the game (the player-sound flags).
	int AddSoundLump(const char* logicalName, int lump, int pitchMask, int resourceId, int nearLimit) override;
};
