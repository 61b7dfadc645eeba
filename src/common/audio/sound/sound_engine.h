#pragma once
// The sound engine: the table of sound definitions and the channels that
// play them. The game's subclass supplies positions and lump bytes.

#include <cstdint>

#include "common/audio/sound/sound_renderer.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

// A sound's handle: its index in the sound table. 0 is the entry
// "{ no sound }" and means no sound; -1 means any sound in channel queries.
struct FSoundID
{
	int ID = 0;

	constexpr FSoundID() = default;
	constexpr explicit FSoundID(int id) : ID(id) {}
	static constexpr FSoundID fromInt(int id) { return FSoundID(id); }
	constexpr int index() const { return ID; }
	// Whether the id lies above 0; whether it may play is SoundEngine::isValidSoundId.
	constexpr bool isvalid() const { return ID > 0; }
	constexpr bool operator==(const FSoundID& other) const { return ID == other.ID; }
};

// One sound definition.
struct sfxinfo_t
{
	SoundHandle SampleHandle;     // the loaded sample, owned by the output
	FName Name = NAME_None;
	int32_t LumpNum = -1;         // -1: none (the empty sound)
	float Volume = 1.f;
	int32_t ResId = -1;
	float LimitRange = 256 * 256; // squared distance inside which NearLimit counts
	float FixedPitch = 0.f;
	float FixedPitchMax = 0.f;
	int16_t NearLimit = 4;        // 0 unlimited; -1 that of what an alias resolves to
	uint8_t PitchMask = 0;
	bool IsRandom = false;        // LinkId indexes the random lists
	bool LoadRaw = false;         // headerless 8-bit mono at RawSampleRate
	bool MarkedUsed = false;
	bool Singular = false;
	bool Provisional = true;      // made by a forward reference, not defined yet
	int32_t RawSampleRate = 0;
	int32_t LoopStartSample = -1;
	int32_t LoopEndSample = -1;
	float Attenuation = 1.f;
	int32_t LinkId = -1;          // alias: the id; random header: the list; template: its index
	TArray<int32_t> GameWords;
	FRolloffInfo Rolloff {};
};

struct FRandomChoiceList
{
	TArray<FSoundID> Entries;
	int32_t HeaderId = 0;
};

// What a channel's position comes from.
enum ESoundSourceType : uint8_t
{
	SourceUnattached = 0, // a fixed point kept in the channel
	SourceNone = 1,       // no position: plays at the listener
	SourceActor = 2,
	SourceSector = 3,
	SourcePolyobj = 4,
};

class FSoundChan : public FISoundChannel
{
public:
	FSoundChan* NextChannel;
	FSoundChan** PrevLink;
	FSoundID SoundID; // what plays
	FSoundID OrgID;   // what was asked for
	float Volume;
	int32_t EntChannel;
	int32_t CallerData;
	float Pitch;
	int16_t NearLimit;
	int8_t Priority;
	uint8_t SourceType;
	float LimitRange;
	const void* Source;
	float Point[3];
};

class AActor;
class FSerializer;
class FString;
struct FLevelLocals;

class SoundEngine
{
public:
	SoundEngine() = default;
	virtual ~SoundEngine();
	SoundEngine(const SoundEngine&) = delete;
	SoundEngine& operator=(const SoundEngine&) = delete;

	// ---- The game's part ----
	virtual void CalcPosVel(int type, const void* source, const float point[3], int channel, EChanFlags flags,
		FSoundID soundId, TVector3<float>* position, TVector3<float>* velocity, FSoundChan* channelRecord) = 0;
	virtual bool ValidatePosVel(int type, const void* source, const TVector3<float>& position,
		const TVector3<float>& velocity);
	virtual TArray<uint8_t> ReadSound(int lump) = 0;
	virtual bool CheckSoundLimit(sfxinfo_t* sfx, const TVector3<float>& position, int nearLimit, float limitRange,
		int sourceType, const void* source, int channel, float attenuation);
	virtual FSoundID ResolveSound(const void* source, int type, FSoundID soundId, float& attenuation);
	virtual void StopChannel(FSoundChan* channel);
	virtual void CacheSound(sfxinfo_t* sfx);
	virtual float GetRolloff(const FRolloffInfo* rolloff, float distance);
	// Called by the output when a voice stops, and when it lets the voice go.
	virtual void ChannelEnded(FISoundChannel* channel);
	virtual void SoundDone(FISoundChannel* channel);
	virtual int AddSoundLump(const char* logicalName, int lump, int pitchMask, int resourceId, int nearLimit);

	// ---- What only the world knows ----
	// The world's sound engine (common/audio/world_sound) answers these from
	// the running game; the answers here are those of a sound system with no
	// world: the Doom family, no genders, every source may play and stays
	// where it is heard, and no level with sounds of its own.
	// The running game's family for SNDINFO's $ifdoom and its kin: 1 Doom
	// (Chex Quest too), 2 Heretic, 4 Hexen, 8 Strife.
	virtual int GameFamily();
	// A gender word ("male", "female", ...) as its number.
	virtual int GenderOf(const char* word);
	// Whether the actor may start a sound with these flags: it is not being
	// destroyed, belongs to the current level, and is not a pickup sound
	// others must not hear.
	virtual bool ActorMayPlay(AActor* actor, EChanFlags flags);
	// Whether the compatibility switch that puts every actor sound on one
	// channel is on.
	virtual bool SoundSlotsCompat();
	// Whether a sector or polyobject (by source type) belongs to the current
	// level.
	virtual bool SourceInCurrentLevel(int type, const void* source);
	// A savegame channel's source reference by its type ("actor", "sector"
	// or "poly"), written or read.
	virtual void SerializeSource(FSerializer& arc, int type, const void*& source);
	// The current level's own SNDINFO and SNDSEQ lump names (empty for
	// none); false when the level has no MAPINFO record.
	virtual bool LevelSoundDefinitions(FString& sndinfo, FString& sndseq);
	// Marks for caching (MarkUsed) the sounds the level will use: those its
	// actors name and the game's and the level's precache lists. False,
	// marking nothing, when the level is not the current one.
	virtual bool MarkLevelSounds(FLevelLocals* level);
	// The concrete sound of a player-sound template for the actor's sound
	// class and gender (no actor: the player class's default).
	virtual FSoundID FindSkinnedSound(const void* actor, FSoundID templateSound);

	// ---- The table ----
	int NumSounds() const { return int(SoundTable.Size()); }
	// Null for an id outside the table.
	sfxinfo_t* GetSfx(FSoundID id);
	FName GetSoundName(FSoundID id) const;
	// Whether the id may play: inside the table above 0, defined, and with a
	// lump, a random list or a link.
	bool isValidSoundId(FSoundID id) const;
	FSoundID FindSound(const char* name) const;
	FSoundID FindSoundNoHash(const char* name) const;
	FSoundID FindSoundByResID(int resourceId) const;
	FSoundID FindSoundByResIDNoHash(int resourceId) const;
	FSoundID FindSoundByLump(int lump) const;
	FSoundID FindSoundTentative(const char* name, int nearLimit);
	void AddRandomSound(FSoundID owner, TArray<FSoundID> list);
	const FRandomChoiceList* GetRandomList(int index) const;
	void HashSounds();
	FSoundID PickReplacement(FSoundID id);

	sfxinfo_t* LoadSound(sfxinfo_t* sfx);
	void CacheRandomSound(sfxinfo_t* sfx);
	void MarkUsed(FSoundID id);
	void CacheMarkedSounds();
	void UnloadSound(sfxinfo_t* sfx);
	void UnloadAllSounds();
	int GetMSLength(FSoundID id);
	void Clear();
	void Shutdown();

	FRolloffInfo& GlobalRolloffInfo() { return GlobalRolloff; }
	SoundListener& Listener() { return ListenerRecord; }
	bool AreEffectsPaused() const { return EffectsPaused; }
	void SetEffectsPaused(bool paused) { EffectsPaused = paused; }
	void SetRestoreTime(int time) { RestoreTime = time; }

	// ---- Channels ----
	FSoundChan* StartSound(int type, const void* source, const TVector3<float>* point, int channel, EChanFlags flags,
		FSoundID soundId, float volume, float attenuation, FRolloffInfo* forcedRolloff = nullptr, float pitch = 0.f,
		float startTime = 0.f);
	void StopSound(int channel, FSoundID soundId);
	void StopSound(int type, const void* source, int channel, FSoundID soundId);
	void StopActorSounds(int type, const void* source, int lowestChannel, int highestChannel);
	void StopSoundID(FSoundID soundId);
	void RelinkSound(int type, const void* from, const void* to, const TVector3<float>* point);
	void ChangeSoundVolume(int type, const void* source, int channel, double volume);
	void SetVolume(FSoundChan* channel, float volume);
	void ChangeSoundPitch(int type, const void* source, int channel, double pitch, FSoundID soundId);
	void SetPitch(FSoundChan* channel, float pitch);
	int GetSoundPlayingInfo(int type, const void* source, FSoundID soundId, int channel);
	bool IsSourcePlayingSomething(int type, const void* source, int channel, FSoundID soundId);
	FSoundChan* GetChannel(void* voice);
	void ReturnChannel(FSoundChan* channel);
	void LinkChannel(FSoundChan* channel, FSoundChan** head);
	void UnlinkChannel(FSoundChan* channel);
	bool CheckSingular(FSoundID soundId);
	bool IsChannelUsed(int type, const void* source, int channel, int* seen);
	TArray<FSoundChan*> AllActiveChannels();
	FString ListSoundChannels();
	void CalcPosVel(FSoundChan* channel, TVector3<float>* position, TVector3<float>* velocity);
	bool ValidatePosVel(FSoundChan* channel, const TVector3<float>& position, const TVector3<float>& velocity);
	void ChannelVirtualChanged(FISoundChannel* channel, bool isVirtual);
	void StopAllChannels();
	void EvictAllChannels();
	void RestartChannel(FSoundChan* channel);
	void RestoreEvictedChannels();
	void UpdateSounds(int time);
	void Reset();
	void Init(const TArray<uint8_t>& curve);
	FSoundChan* GetChannels() { return ActiveChannels; }

protected:
	void RestoreEvictedChannel(FSoundChan* channel);
	float ChoosePitch(const sfxinfo_t* sfx, float fixedPitch, float fixedPitchMax);
	int StartFlagsOf(EChanFlags flags, bool restart) const;

	bool EffectsPaused = false;
	int RestoreTime = 0;
	SoundListener ListenerRecord {};
	FSoundChan* ActiveChannels = nullptr;
	FSoundChan* SpareChannels = nullptr;
	TArray<sfxinfo_t> SoundTable;
	FRolloffInfo GlobalRolloff {};
	TArray<uint8_t> RolloffCurve;
	TMap<FName, int> SoundNameMap;
	// The first entry of each name, kept as entries are added, for the
	// lookups made before the table is hashed: SNDINFO looks up every name
	// it reads, and walking the table for each made a file of 100,000
	// sounds take minutes.
	TMap<FName, int> FirstOfName;
	TMap<int, int> ResourceIdMap;
	TArray<FRandomChoiceList> RandomChoiceLists;
};

// The one sound engine: the sound code's own, put in at start-up
// (InstallSoundHooks), until the world's sound engine is put in over it
// (InstallWorldSoundHooks).
extern SoundEngine* GlobalSoundEngine;

// Whether sound effects may start: snd_enabled, and neither -nosound nor
// -nosfx.
bool SoundEnabled();

// Told of every sound that passed the engine's checks and is handed to the
// output (the null output included), with the sound asked for (before
// random and alias choices) and its source type. Test programs set it to
// see that the game asks for its sounds where no device plays them; null
// otherwise.
extern void (*SoundStartedHook)(FSoundID requested, int sourceType);

// ---- (least) The game's sound functions ----

// Entity channels and flags of S_Sound.
enum : int
{
	CHAN_AUTO = 0,
	CHAN_WEAPON = 1,
	CHAN_VOICE = 2,
	CHAN_ITEM = 3,
	CHAN_BODY = 4,
	CHANF_UI = ChanUI,
};
// Attenuation of a sound heard everywhere, of most actor sounds, and of
// the quieter idle sounds.
constexpr float ATTN_NONE = 0.f;
constexpr float ATTN_NORM = 1.f;
constexpr float ATTN_IDLE = 1.001f;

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
void S_SoundPitchActor(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation,
	float pitch, float startTime = 0.f);
// The start behind A_StartSound: local sounds for the local view only, and
// no restart of a sound with ChanNoStop.
void S_PlaySoundPitch(AActor* actor, int channel, int flags, FSoundID sound, float volume, float attenuation,
	float pitch, float startTime);
void S_StopSound(AActor* actor, int channel);
void S_StopActorSounds(AActor* actor, int lowestChannel, int highestChannel);
bool S_IsActorPlayingSomething(AActor* actor, int channel, FSoundID sound);
void S_ChangeActorSoundVolume(AActor* actor, int channel, double volume);
void S_ChangeActorSoundPitch(AActor* actor, int channel, double pitch);
// Sounds of a sector (heard from its sound centre, or with ChanArea from
// the nearest point of its area) and of a polyobject (from its nearest
// point); only those of the current level play.
struct sector_t;
struct FPolyObj;
void S_Sound(const sector_t* sector, int channel, int flags, FSoundID sound, float volume, float attenuation);
void S_Sound(const FPolyObj* poly, int channel, int flags, FSoundID sound, float volume, float attenuation);
void S_StopSound(const sector_t* sector, int channel);
void S_StopSound(const FPolyObj* poly, int channel);
// Whether the source plays the sound on any channel.
bool S_GetSoundPlayingInfo(const AActor* actor, FSoundID sound);
bool S_GetSoundPlayingInfo(const sector_t* sector, FSoundID sound);
bool S_GetSoundPlayingInfo(const FPolyObj* poly, FSoundID sound);
// Plays a sound at a fixed point of the level.
void S_Sound(FLevelLocals* level, const TVector3<double>& pos, int channel, int flags, FSoundID sound, float volume,
	float attenuation);
// How long the sound plays in milliseconds, as the sound output has it: a
// template is taken for the plain player class, a random list by its
// longest choice, an alias by the sound it names; 0 outside the table.
int S_GetMSLength(FSoundID sound);
// Plays the sound of that name on the actor; an unknown name plays nothing.
void S_ActorSoundByName(AActor* actor, int channel, int flags, const char* name, float volume, float attenuation);
// Told of every sound started on an actor or at a point (the other one is
// null) or heard everywhere (both null), before playback; tools and tests
// watch the game's sounds through it.
using SoundStartObserver = void (*)(AActor* actor, const TVector3<double>* pos, int channel, FSoundID sound,
	float volume, float attenuation);
extern SoundStartObserver SoundStarted;

