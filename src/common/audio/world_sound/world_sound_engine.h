#pragma once
// The world's sound engine: the game's sound engine answering from the
// running game what the sound code cannot know on its own (where actors,
// sectors, polyobjects and points are heard from, which actors may start
// sounds, the sounds a level uses, the player sounds of a player's class and
// gender), and the listener at the console player's camera. It is the engine
// the program plays with (GlobalSoundEngine).

#include "common/audio/sound/doom_sound_engine.h"

class AActor;

class WorldSoundEngine : public DoomSoundEngine
{
public:
	// Sources beyond linked portals are heard through them; anything the
	// world cannot place is heard at the listener or its point.
	void CalcPosVel(int type, const void* source, const float point[3], int channel, EChanFlags flags,
		FSoundID soundId, TVector3<float>* position, TVector3<float>* velocity, FSoundChan* channelRecord) override;
	// An actor's sound from beyond the map's range, or moving faster than
	// anything in a map can, is refused with a message naming its class.
	bool ValidatePosVel(int type, const void* source, const TVector3<float>& position,
		const TVector3<float>& velocity) override;

	int GameFamily() override;
	int GenderOf(const char* word) override;
	bool ActorMayPlay(AActor* actor, EChanFlags flags) override;
	bool SoundSlotsCompat() override;
	bool SourceInCurrentLevel(int type, const void* source) override;
	void SerializeSource(FSerializer& arc, int type, const void*& source) override;
	bool LevelSoundDefinitions(FString& sndinfo, FString& sndseq) override;
	bool MarkLevelSounds(FLevelLocals* level) override;
	FSoundID FindSkinnedSound(const void* actor, FSoundID templateSound) override;
};

// Moves the listener to the actor (none: no valid listener) and updates
// every channel with the level's time.
void S_UpdateSounds(AActor* listener);
// The same from the console player's camera: what the main loop runs after
// each batch of tics.
void S_UpdateCameraSounds();
