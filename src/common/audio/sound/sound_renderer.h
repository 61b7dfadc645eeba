#pragma once
// The sound output: the interface every output implements (OpenAL, or the
// null output that plays nothing), the records it shares with the sound
// engine, and choosing one at start-up.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

// A loaded sample of the output; null means no sound. The OpenAL output keeps
// its buffer name in it.
struct SoundHandle
{
	void* data = nullptr;
	bool isValid() const { return data != nullptr; }
	void Clear() { data = nullptr; }
};

// How a sound grows quieter with distance (see SoundEngine::GetRolloff).
enum ERolloffType : int32_t
{
	RolloffDoom = 0,
	RolloffLinear = 1,
	RolloffLog = 2,
	RolloffCustom = 3,
};

struct FRolloffInfo
{
	int32_t RolloffType;
	float RolloffMin; // 0: the sound sets no rolloff of its own
	float RolloffMax; // for RolloffLog: the rolloff factor
};

// The channel flag word of every sound start; the bits marked internal are
// the engine's own.
enum EChanFlag : uint32_t
{
	ChanIs3D = 0x1,           // internal: started positioned in 3D
	ChanEvicted = 0x2,        // internal: no voice, waits to be restarted
	ChanForgettable = 0x4,    // internal: forgotten when its voice stops
	ChanListenerZ = 0x8,      // unpositioned: positions use the listener's height
	ChanMaybeLocal = 0x10,    // a pickup sound only the listener's own actor hears with compat_silentpickup
	ChanUI = 0x20,            // interface sound: never paused, no reverb, not saved
	ChanNoPause = 0x40,       // not paused with the game
	ChanArea = 0x80,          // the source is an area
	ChanLoop = 0x100,         // looping
	ChanJustStarted = 0x200,  // internal: started since the last update
	ChanAbsTime = 0x400,      // internal: StartTime is an absolute sample position
	ChanVirtual = 0x800,      // internal: the output reports the voice inaudible
	ChanNoStop = 0x1000,      // not started if the source plays the sound on that channel already
	ChanOverlap = 0x2000,     // does not stop what the source plays on the channel
	ChanLocal = 0x4000,       // only for the local view, unpositioned
	ChanTransient = 0x8000,   // not written to savegames
	ChanForce = 0x10000,      // starts even while sound is paused
	ChanSingular = 0x20000,   // starts only when no channel plays the sound
};
using EChanFlags = uint32_t;

// The output's part of a playing channel; the engine's FSoundChan derives
// from it.
struct FISoundChannel
{
	void* VoiceHandle;     // the output's voice; null when none
	int64_t StartTime;     // steady-clock nanoseconds, or a sample position with ChanAbsTime
	FRolloffInfo Rolloff;  // copied in by the output at a 3D start
	float DistanceScale;   // the attenuation
	float DistanceSqr;     // squared distance to the listener at the last update
	bool ManualRolloff;    // the output computes the distance gain itself
	EChanFlags ChanFlags;
};

struct ReverbContainer;

struct SoundListener
{
	TVector3<float> position;
	TVector3<float> velocity;
	float angle; // radians
	bool underwater;
	bool valid;
	ReverbContainer* Environment;
	const void* ListenerObject; // filled by the sound engine, never read by the output
};

// Start flags of StartSound and StartSound3D.
enum ESoundStartFlags : int
{
	SNDF_LOOP = 1,
	SNDF_NOPAUSE = 2,   // keeps playing while effects are paused
	SNDF_AREA = 4,
	SNDF_ABSTIME = 8,   // the reused channel's StartTime is a sample position
	SNDF_NOREVERB = 16, // no reverb send, no underwater filter or pitch
};

class SoundStream
{
public:
	// Flags of CreateStream: none of Bits8, Bits32, Float means signed 16-bit.
	enum EStreamFlags : int
	{
		Mono = 1,
		Bits8 = 2,
		Bits32 = 4,
		Float = 8,
	};
	struct Position
	{
		uint64_t samplesplayed;
		uint64_t latency; // nanoseconds
	};

	virtual ~SoundStream() = default;
	virtual bool Play(bool looping, float volume) = 0;
	virtual void Stop() = 0;
	virtual void SetVolume(float volume) = 0;
	virtual bool SetPaused(bool paused) = 0;
	virtual bool IsEnded() = 0;
	virtual Position GetPlayPosition() = 0;
	virtual FString GetStats();
};

// Fills the buffer; false when there is nothing more.
using SoundStreamCallback = bool (*)(SoundStream* stream, void* buffer, int length, void* userdata);

class SoundRenderer
{
public:
	enum EInactiveState : int
	{
		INACTIVE_Active = 0,
		INACTIVE_Complete = 1, // the device is paused and the output muted
		INACTIVE_Mute = 2,
	};

	virtual ~SoundRenderer() = default;
	virtual bool IsNull() { return false; }
	virtual void SetSfxVolume(float volume) = 0;
	virtual void SetMusicVolume(float volume) = 0;
	// A whole sound file; a negative loop start asks for the file's loop tags.
	virtual SoundHandle LoadSound(uint8_t* data, int length, int loopStart = -1, int loopEnd = -1) = 0;
	// Raw PCM; bits 8, 16, or -8 for signed 8-bit.
	virtual SoundHandle LoadSoundRaw(uint8_t* data, int length, int frequency, int channels, int bits,
		int loopStart, int loopEnd = -1) = 0;
	// Stops every channel playing it, then frees it.
	virtual void UnloadSound(SoundHandle sfx) = 0;
	virtual unsigned int GetMSLength(SoundHandle sfx) = 0;
	virtual unsigned int GetSampleLength(SoundHandle sfx) = 0;
	virtual float GetOutputRate() = 0;
	virtual SoundStream* CreateStream(SoundStreamCallback callback, int bufferBytes, int flags, int sampleRate,
		void* userdata) = 0;
	virtual FISoundChannel* StartSound(SoundHandle sfx, float volume, float pitch, int startFlags,
		FISoundChannel* reuse, float startTime = 0.f) = 0;
	virtual FISoundChannel* StartSound3D(SoundHandle sfx, SoundListener* listener, float volume,
		FRolloffInfo* rolloff, float distanceScale, float pitch, int priority, const TVector3<float>& position,
		const TVector3<float>& velocity, int channel, int startFlags, FISoundChannel* reuse,
		float startTime = 0.f) = 0;
	virtual void StopChannel(FISoundChannel* channel) = 0;
	virtual void ChannelVolume(FISoundChannel* channel, float volume) = 0;
	virtual void ChannelPitch(FISoundChannel* channel, float pitch) = 0;
	// The channel started that many seconds ago.
	virtual void MarkStartTime(FISoundChannel* channel, float seconds = 0.f) = 0;
	virtual unsigned int GetPosition(FISoundChannel* channel) = 0;
	virtual float GetAudibility(FISoundChannel* channel) = 0;
	// True pauses every effect channel for a synchronised restart.
	virtual void Sync(bool sync) = 0;
	// Pause reasons are bits of a mask; effects play only while none is set.
	virtual void SetSfxPaused(bool paused, int slot) = 0;
	virtual void SetInactive(EInactiveState inactive) = 0;
	virtual void UpdateSoundParams3D(SoundListener* listener, FISoundChannel* channel, bool areaSound,
		const TVector3<float>& position, const TVector3<float>& velocity) = 0;
	virtual void UpdateListener(SoundListener* listener) = 0;
	virtual void UpdateSounds() = 0;
	// False when the output could not start.
	virtual bool IsValid() = 0;
	// True once the output found its device gone; whoever runs the sound
	// system then resets it (S_SoundReset), which replaces this output.
	virtual bool IsDeviceLost() { return false; }
	virtual void PrintStatus() = 0;
	virtual void PrintDriversList() = 0;
	virtual FString GatherStats();
	virtual void DrawWaveDebug(int mode) {}

	// Creative Voice files, walked and turned into raw PCM for LoadSoundRaw.
	SoundHandle LoadSoundVoc(uint8_t* data, int length);
};

// The output in use: null before I_InitSound and after I_CloseSound.
extern SoundRenderer* soundRenderer;
// The -nosound and -nosfx start-up options; a batch run (-errorlog) sets
// nosound too.
extern bool nosound;
extern bool nosfx;

// Opens the output (falling back to the null output); I_CloseSound closes it.
void I_InitSound();
void I_CloseSound();
// OpenAL is linked with the program.
bool IsOpenALPresent();
// The running output has a device: false before I_InitSound, with sound off
// (-nosound, a batch run, snd_backend "null") and when no device opened.
bool I_SoundDeviceOpen();

// The output that plays nothing.
SoundRenderer* CreateNullSoundRenderer();
// The output on OpenAL, on the device snd_aldevice names; IsValid is false
// when no device could be opened.
SoundRenderer* CreateOpenALSoundRenderer();
// The OpenAL devices, and the resamplers of the current context, by name
// (the sound options' lists); none while no device is open, when the sound
// library is not asked at all.
TArray<FString> I_ListALDevices();
TArray<FString> I_ListALResamplers();
