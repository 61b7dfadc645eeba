#pragma once
// The sound engine's table of sounds: ids, names and lookups. Playback comes
// with the backends; this is the part that scripts and savegames reach.

#include <unordered_map>

#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

// A sound's handle: its id in the sound engine's table, 0 for no sound.
struct FSoundID
{
	int ID = 0;

	constexpr FSoundID() = default;
	constexpr explicit FSoundID(int id) : ID(id) {}
	static constexpr FSoundID fromInt(int id) { return FSoundID(id); }
	constexpr int index() const { return ID; }
	constexpr bool isvalid() const { return ID > 0; }
	constexpr bool operator==(const FSoundID& other) const { return ID == other.ID; }
};

// What the sound table keeps of each sound's data beside its name.
struct sfxinfo_t
{
	// The lump the sound plays; -1 until one is bound.
	int lumpnum = -1;
	// Set once the lump's data has been read; clearing it makes the data
	// load anew, for instance after a patch gave the sound another lump.
	bool bLoaded = false;
	// An entry made for a name nothing defines yet; it gets its lump later.
	bool bTentative = false;
};

class SoundEngine
{
public:
	SoundEngine();

	// Adds a sound under the name, or returns the id it already has. Ids
	// start at 1; 0 is "no sound".
	int AddSound(const char* name);
	// 0 for a null name, a name the name table does not hold, or a name
	// without a sound.
	int FindSound(const char* name) const;
	// The id of the name, adding a placeholder entry (marked tentative) when
	// the table does not hold it yet; 0 for an empty name. The type is the
	// kind of placeholder callers ask for; only placeholders without data (2)
	// exist so far.
	int FindSoundTentative(const char* name, int type = 2);
	// FindSound by walking the table instead of the name map, for callers
	// that run while the map is stale (sounds added without HashSounds).
	int FindSoundNoHash(const char* name) const;
	// Rebuilds the name map from the table.
	void HashSounds();
	// Null for ids below 1 or beyond the table.
	sfxinfo_t* GetSfx(int id);
	// NAME_None for ids below 1 or beyond the table.
	FName GetSoundName(int id) const;
	int NumSounds() const { return int(soundNames.Size()); }
	// Back to the table with only the "no sound" entry.
	void Clear();
	// Stops every playing channel.
	void StopAllChannels();

private:
	TArray<FName> soundNames;               // by id; entry 0 is the empty sound
	TArray<sfxinfo_t> soundInfo;            // by id, beside soundNames
	std::unordered_map<int, int> idsByName; // name index to id
};

extern SoundEngine soundEngine;

// Whether the sound system has a device to play sound effects on.
bool SoundEnabled();

// Sound channels and channel flags of S_Sound.
enum : int
{
	CHAN_VOICE = 2,
	CHANF_UI = 0x20,
};
// Attenuation of a sound heard everywhere.
constexpr float ATTN_NONE = 0.f;

class DObject;
// Moves the sounds playing on from to to; with to null they stay where they
// are, positioned sounds without an actor.
void S_RelinkSound(DObject* from, DObject* to);

// Plays a sound not tied to an actor.
void S_Sound(int channel, int flags, FSoundID sound, float volume, float attenuation);
class AActor;
struct FLevelLocals;
// Plays a sound on an actor, which it then follows.
void S_Sound(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation);
// Plays a sound at a fixed point of the level.
void S_Sound(FLevelLocals* level, const TVector3<double>& pos, int channel, int flags, FSoundID sound, float volume,
	float attenuation);
// How long the sound plays in milliseconds; 0 for no sound, one without a
// lump or one whose format gives no length.
int S_GetMSLength(FSoundID sound);
// Plays the sound of that name on the actor; an unknown name plays nothing.
void S_ActorSoundByName(AActor* actor, int channel, int flags, const char* name, float volume, float attenuation);

// Told of every sound started on an actor or at a point (the other one is
// null) or heard everywhere (both null), before playback; tools and tests
// watch the game's sounds through it.
using SoundStartObserver = void (*)(AActor* actor, const TVector3<double>* pos, int channel, FSoundID sound, float volume,
	float attenuation);
extern SoundStartObserver SoundStarted;
// Pauses the music unless keepMusic, and the sound effects unless keepEffects.
void S_PauseSound(bool keepMusic, bool keepEffects);
// Resumes the music, and the sound effects unless keepEffectsPaused.
void S_ResumeSound(bool keepEffectsPaused);
// The window's focus: 1 when it came back (sound resumes), 0 when it went
// (sound pauses).
void S_SetSoundPaused(int state);
