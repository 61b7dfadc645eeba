#pragma once
// What the parts of the layer share: errors and messages, settings, and the
// players behind a song.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tonary/tonary.h"

namespace tonary
{

// Errors and messages (messages.cpp).
void SetError(const std::string& text);
void ClearError();
// Queued on the calling thread and delivered by the CallScope that is open
// on it when it closes, so that no message reaches the engine while a song's
// lock is held.
void QueueMessage(int severity, const std::string& text);
// Opened first in every public call, before any lock: its end delivers the
// queued messages.
class CallScope
{
public:
	// The stream thread's messages wait for the next call of another thread.
	explicit CallScope(bool streamThread = false);
	~CallScope();
	CallScope(const CallScope&) = delete;
	CallScope& operator=(const CallScope&) = delete;

private:
	bool streamThread;
};
const TonaryCallbacks& Callbacks();

// Severities of our messages.
constexpr int SeverityError = 100;
constexpr int SeverityWarning = 50;
constexpr int SeverityDeveloper = 10;

// Settings (settings.cpp): a copy taken under the settings lock.
// Ids 0..63 are integers, 1000..1031 floats, 2000..2015 strings; other ids
// are stored apart and never read.
struct Settings
{
	static constexpr int IntCount = 64, FloatBase = 1000, FloatCount = 32, StringBase = 2000, StringCount = 16;
	std::array<int, IntCount> ints {};
	std::array<float, FloatCount> floats {};
	std::array<std::string, StringCount> strings {};
	int Int(int id) const { return id >= 0 && id < IntCount ? ints[size_t(id)] : 0; }
	float Float(int id) const
	{
		return id >= FloatBase && id < FloatBase + FloatCount ? floats[size_t(id - FloatBase)] : 0.f;
	}
	const std::string& String(int id) const;
};
Settings SettingsSnapshot();

enum SettingId
{
	FluidReverb = 7,
	FluidChorus = 8,
	FluidVoices = 9,
	FluidInterpolation = 10,
	FluidSampleRate = 11,
	FluidThreads = 12,
	FluidChorusVoices = 13,
	FluidChorusType = 14,
	ModuleSampleRate = 43,
	ModuleInterpolation = 45,
	StreamBufferSize = 50,
	MidiDevice = 51,
	ModulePlayerChoice = 53,
	FluidGain = 1000,
	FluidReverbRoomSize = 1001,
	FluidReverbDamping = 1002,
	FluidReverbWidth = 1003,
	FluidReverbLevel = 1004,
	FluidChorusLevel = 1005,
	FluidChorusSpeed = 1006,
	FluidChorusDepth = 1007,
	ChiptuneStereoDepth = 1011,
	ModuleMasterVolume = 1012,
	FluidSoundFont = 2002,
};

// The rate a song renders at when a rate setting says 0.
constexpr int DefaultSampleRate = 44100;

// Everything a song plays through. Players run under their song's lock.
class SongPlayer
{
public:
	virtual ~SongPlayer() = default;
	virtual bool IsMIDI() const { return false; }
	virtual int SampleRate() const = 0;
	// Rewinds to the subsong's start; false (with an error) when there is none.
	virtual bool Start(int subsong, bool looping) = 0;
	// Renders up to `frames` stereo float frames; fewer when a song that does
	// not loop ended.
	virtual int Render(float* out, int frames) = 0;
	virtual std::string Stats() const = 0;
	// A setting changed: applied to the playing song where the synthesizer
	// can take it. Returns whether the song must be opened anew for it.
	virtual bool SettingChanged(int id, const Settings& settings) { return false; }
};

// Players, each from the song's bytes; null with an error when they do not
// take them.
std::unique_ptr<SongPlayer> OpenMidiPlayer(const std::vector<uint8_t>& data, int kind, int device,
	const std::string& deviceArguments);
std::unique_ptr<SongPlayer> OpenChiptunePlayer(const std::vector<uint8_t>& data);
std::unique_ptr<SongPlayer> OpenModulePlayer(const std::vector<uint8_t>& data);
std::unique_ptr<SongPlayer> OpenSamplePlayer(const std::vector<uint8_t>& data);
bool IsChiptune(const std::vector<uint8_t>& data);
bool IsModule(const std::vector<uint8_t>& data);

// Tells an open song that a setting changed (song.cpp); returns whether
// it must be opened anew.
bool NotifySong(TonarySong song, int id);

// Converts 16-bit samples to floats in -1..1.
void ShortsToFloats(const int16_t* in, float* out, size_t count);

}
