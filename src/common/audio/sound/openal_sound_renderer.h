#pragma once
// The sound output on OpenAL (OpenAL Soft): one device and context, a fixed
// pool of sources shared by effects and streams, the buffers of loaded
// sounds, EFX reverb, and the thread that refills the streams.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/audio/sound/sound_renderer.h"
#include "console/cvars.h"
#include "utility/tarray.h"

struct ReverbContainer;
class FSoundChan;
class OpenALSoundRenderer;

// Under water every sound but the interface's plays a third lower.
constexpr float UnderwaterPitch = 0.7937005f;

// A channel's voice is its source's name.
inline ALuint SourceOf(const FISoundChannel* channel)
{
	return ALuint(reinterpret_cast<uintptr_t>(channel->VoiceHandle));
}

// Opens the device the output plays on. The default opens a real device;
// tests hand in a loopback device, or report a disconnect or a smaller
// number of sources.
class OpenALDeviceFactory
{
public:
	virtual ~OpenALDeviceFactory() = default;
	// Null name: the system default.
	virtual ALCdevice* Open(const char* name) { return alcOpenDevice(name); }
	// Attributes the device needs beyond the output's own (a loopback
	// device's sample format), appended before the closing 0.
	virtual void AddContextAttributes(std::vector<ALCint>&) {}
	// The mono and stereo source counts the device reports.
	virtual void SourceCounts(ALCdevice* device, ALCint& mono, ALCint& stereo)
	{
		alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
		alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
	}
	// Whether the device is still there; asked once a frame when the device
	// can tell.
	virtual bool IsConnected(ALCdevice* device)
	{
		ALCint connected = ALC_TRUE;
		alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
		return connected != 0;
	}
};

class OpenALSoundStream : public SoundStream
{
public:
	OpenALSoundStream(OpenALSoundRenderer* renderer);
	~OpenALSoundStream() override;
	bool Init(SoundStreamCallback callback, int bufferBytes, int flags, int sampleRate, void* userdata);

	bool Play(bool looping, float volume) override;
	void Stop() override;
	void SetVolume(float volume) override;
	bool SetPaused(bool paused) override;
	bool IsEnded() override;
	Position GetPlayPosition() override;
	FString GetStats() override;

	// On the stream thread, with the renderer's stream mutex held.
	bool Process();

	size_t DataBufferSize() const { return Data.size(); }
	// How long one buffer plays.
	std::chrono::microseconds BufferDuration() const;
	ALuint Source = 0;

private:
	friend class OpenALSoundRenderer;
	static constexpr int BufferCount = 4;

	OpenALSoundRenderer* Renderer;
	SoundStreamCallback Callback = nullptr;
	void* UserData = nullptr;
	std::vector<uint8_t> Data;
	int SampleRate = 0;
	ALenum Format = 0;
	int FrameSize = 0;
	ALuint Buffers[BufferCount] = {};
	std::atomic<bool> Playing { false };
	float Volume = 1.f;
	uint64_t SamplesPlayed = 0;
	std::mutex Mutex;
};

class OpenALSoundRenderer : public SoundRenderer
{
public:
	explicit OpenALSoundRenderer(OpenALDeviceFactory* factory = nullptr);
	~OpenALSoundRenderer() override;

	void SetSfxVolume(float volume) override;
	void SetMusicVolume(float volume) override;
	SoundHandle LoadSound(uint8_t* data, int length, int loopStart = -1, int loopEnd = -1) override;
	SoundHandle LoadSoundRaw(uint8_t* data, int length, int frequency, int channels, int bits, int loopStart,
		int loopEnd = -1) override;
	void UnloadSound(SoundHandle sfx) override;
	unsigned int GetMSLength(SoundHandle sfx) override;
	unsigned int GetSampleLength(SoundHandle sfx) override;
	float GetOutputRate() override;
	SoundStream* CreateStream(SoundStreamCallback callback, int bufferBytes, int flags, int sampleRate,
		void* userdata) override;
	FISoundChannel* StartSound(SoundHandle sfx, float volume, float pitch, int startFlags, FISoundChannel* reuse,
		float startTime = 0.f) override;
	FISoundChannel* StartSound3D(SoundHandle sfx, SoundListener* listener, float volume, FRolloffInfo* rolloff,
		float distanceScale, float pitch, int priority, const TVector3<float>& position,
		const TVector3<float>& velocity, int channel, int startFlags, FISoundChannel* reuse,
		float startTime = 0.f) override;
	void StopChannel(FISoundChannel* channel) override;
	void ChannelVolume(FISoundChannel* channel, float volume) override;
	void ChannelPitch(FISoundChannel* channel, float pitch) override;
	void MarkStartTime(FISoundChannel* channel, float seconds = 0.f) override;
	unsigned int GetPosition(FISoundChannel* channel) override;
	float GetAudibility(FISoundChannel* channel) override;
	void Sync(bool sync) override;
	void SetSfxPaused(bool paused, int slot) override;
	void SetInactive(EInactiveState inactive) override;
	void UpdateSoundParams3D(SoundListener* listener, FISoundChannel* channel, bool areaSound,
		const TVector3<float>& position, const TVector3<float>& velocity) override;
	void UpdateListener(SoundListener* listener) override;
	void UpdateSounds() override;
	bool IsValid() override { return Device != nullptr; }
	bool IsDeviceLost() override { return DeviceLost; }
	void PrintStatus() override;
	void PrintDriversList() override;
	FString GatherStats() override;

	void AddStream(OpenALSoundStream* stream);
	void RemoveStream(OpenALSoundStream* stream);
	FSoundChan* FindLowestChannel();
	void PurgeStoppedSources();
	void LoadReverb(ReverbContainer* environment);
	void BackgroundProc();

	// For tests and the stream: what the output holds.
	ALCdevice* GetDevice() const { return Device; }
	size_t SourceCount() const { return Sources.Size(); }
	size_t FreeSourceCount() const { return FreeSources.Size(); }
	bool HasEFX() const { return EnvSlot != 0; }
	ALuint EnvironmentFilter(int index) const { return EnvFilters[index]; }
	// The EFX effect made for an environment; 0 when none was.
	ALuint EffectFor(uint16_t id) const
	{
		const auto found = EnvEffects.find(id);
		return found != EnvEffects.end() ? found->second : 0;
	}
	const ReverbContainer* PreviousEnvironment() const { return PrevEnvironment; }
	int ReverbLoads() const { return ReverbLoadCount; }

	// Takes a free source, stealing the lowest effect channel when none is
	// free; 0 when none can be had.
	ALuint TakeSource();
	void ReturnSource(ALuint source);
	float MusicVolume() const { return MusicVolumeValue; }
	bool HasSourceRadius() const { return SourceRadiusExt; }
	bool HasSourceSpatialize() const { return SourceSpatializeExt; }
	bool HasSourceLatency() const { return SourceLatencyExt; }
	bool EFXActive() const { return EnvSlot != 0; }
	std::mutex StreamMutex;
	LPALGETSOURCEI64VSOFT alGetSourcei64vSOFT = nullptr;

	// The EFX entry points, fetched by name.
	LPALGENEFFECTS alGenEffects = nullptr;
	LPALDELETEEFFECTS alDeleteEffects = nullptr;
	LPALISEFFECT alIsEffect = nullptr;
	LPALEFFECTI alEffecti = nullptr;
	LPALEFFECTIV alEffectiv = nullptr;
	LPALEFFECTF alEffectf = nullptr;
	LPALEFFECTFV alEffectfv = nullptr;
	LPALGETEFFECTI alGetEffecti = nullptr;
	LPALGETEFFECTIV alGetEffectiv = nullptr;
	LPALGETEFFECTF alGetEffectf = nullptr;
	LPALGETEFFECTFV alGetEffectfv = nullptr;
	LPALGENFILTERS alGenFilters = nullptr;
	LPALDELETEFILTERS alDeleteFilters = nullptr;
	LPALISFILTER alIsFilter = nullptr;
	LPALFILTERI alFilteri = nullptr;
	LPALFILTERIV alFilteriv = nullptr;
	LPALFILTERF alFilterf = nullptr;
	LPALFILTERFV alFilterfv = nullptr;
	LPALGETFILTERI alGetFilteri = nullptr;
	LPALGETFILTERIV alGetFilteriv = nullptr;
	LPALGETFILTERF alGetFilterf = nullptr;
	LPALGETFILTERFV alGetFilterfv = nullptr;
	LPALGENAUXILIARYEFFECTSLOTS alGenAuxiliaryEffectSlots = nullptr;
	LPALDELETEAUXILIARYEFFECTSLOTS alDeleteAuxiliaryEffectSlots = nullptr;
	LPALISAUXILIARYEFFECTSLOT alIsAuxiliaryEffectSlot = nullptr;
	LPALAUXILIARYEFFECTSLOTI alAuxiliaryEffectSloti = nullptr;
	LPALAUXILIARYEFFECTSLOTIV alAuxiliaryEffectSlotiv = nullptr;
	LPALAUXILIARYEFFECTSLOTF alAuxiliaryEffectSlotf = nullptr;
	LPALAUXILIARYEFFECTSLOTFV alAuxiliaryEffectSlotfv = nullptr;
	LPALGETAUXILIARYEFFECTSLOTI alGetAuxiliaryEffectSloti = nullptr;
	LPALGETAUXILIARYEFFECTSLOTIV alGetAuxiliaryEffectSlotiv = nullptr;
	LPALGETAUXILIARYEFFECTSLOTF alGetAuxiliaryEffectSlotf = nullptr;
	LPALGETAUXILIARYEFFECTSLOTFV alGetAuxiliaryEffectSlotfv = nullptr;

private:
	bool OpenDevice();
	bool CreateContext();
	void SetUpEFX();
	void SetUpResampler();
	void TearDownContext();
	FISoundChannel* FinishStart(ALuint source, int startFlags, FISoundChannel* reuse, float startTime,
		SoundHandle sfx, bool looping);
	void RouteThroughEnvironment(ALuint source, bool noReverb);
	bool StealForPriority(int priority, float distanceSqr);
	void RemoveEffectSource(ALuint source);
	void SetWaterFilters(bool underwater);
	void ReattachChannels();

	// The extensions, as found when the device opened.
	bool EFXExt = false;
	bool DisconnectExt = false;
	bool DeviceLost = false;
	bool HRTFExt = false;
	bool PauseDeviceExt = false;
	bool OutputLimiterExt = false;
	bool SourceDistanceModelExt = false;
	bool SourceRadiusExt = false;
	bool DeferredUpdatesExt = false;
	bool LoopPointsExt = false;
	bool SourceLatencyExt = false;
	bool SourceResamplerExt = false;
	bool SourceSpatializeExt = false;

	void (*DeferUpdates)() = nullptr;
	void (*ProcessUpdates)() = nullptr;
	LPALGETSTRINGISOFT alGetStringiSOFT = nullptr;
	LPALCDEVICEPAUSESOFT alcDevicePauseSOFT = nullptr;
	LPALCDEVICERESUMESOFT alcDeviceResumeSOFT = nullptr;

	std::thread StreamThread;
	std::condition_variable StreamWake;
	bool QuitThread = false;

	OpenALDeviceFactory DefaultFactory;
	OpenALDeviceFactory* Factory;
	ALCdevice* Device = nullptr;
	ALCcontext* Context = nullptr;

	TArray<ALuint> Sources;
	float SfxVolume = 1.f;
	float MusicVolumeValue = 1.f;
	uint32_t SfxPausedMask = 0;
	TArray<ALuint> FreeSources;
	TArray<ALuint> PausableSources;
	TArray<ALuint> ReverbSources;
	TArray<ALuint> EffectSources;

	ReverbContainer* PrevEnvironment = nullptr;
	ALuint EnvSlot = 0;
	ALuint EnvFilters[2] = {};
	std::map<uint16_t, ALuint> EnvEffects;
	bool WasInWater = false;
	int ReverbLoadCount = 0;

	TArray<OpenALSoundStream*> Streams;
};

EXTERN_CVAR(String, snd_aldevice)
EXTERN_CVAR(Bool, snd_waterreverb)
