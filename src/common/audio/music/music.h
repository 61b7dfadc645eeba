#pragma once
// The background music: one song at a time, played by the music library
// through a stream of the sound output, and plain streams for other producers
// (movie sound tracks).

#include <atomic>

#include "console/cvars.h"
#include "utility/fstring.h"

class SoundStream;
// A song of the music library (tonary.h), kept opaque here so that the
// game code that selects music needs none of the library's headers.
struct TonarySong_;

struct MusPlayingInfo
{
	FString name;      // the music selected; empty when none
	// The open song; null when none. The stream thread's fill callback reads
	// it, and the main thread changes it only while no music stream exists.
	std::atomic<TonarySong_*> handle { nullptr };
	int baseorder = 0; // the subsong the song was started with
	// The factor every sample is scaled by. setreplaygain changes it while
	// the stream thread reads it.
	std::atomic<float> replayGain { 1.f };
	bool loop = false;
	// The song's stream gives 32-bit floats, not 16-bit integers.
	std::atomic<bool> isfloat { false };
	// What music re-enabled, or its volume raised from 0, starts again.
	FString LastSong;
	FString replayGainHash; // the song's key in the replay-gain table
};

extern MusPlayingInfo mus_playing;

// Set by I_InitMusic: while it is non-zero no music starts (-nomusic,
// -nosound).
extern int nomusic;

// What the game side gives the music player. A name means what the level
// and SNDINFO's aliases make of it ("*" is the level's own music), which this
// layer cannot see; the game flow fills it before S_Init
// (game/flow/music_callbacks.cpp). Null plays names as they are given.
struct MusicCallbacks
{
	// May replace the name (and the order) before anything else happens.
	FString (*OpenMusic)(const char* name, int& order);
};
void S_SetMusicCallbacks(MusicCallbacks* callbacks);

// mus_enabled, and music not switched off at start-up.
bool MusicEnabled();
// A file of that name, or a music lump that is not empty.
bool MusicExists(const char* name);

// Selects and starts music; an empty name stops it. True when the music is
// playing or waits for the volume to be raised; false when it cannot play.
bool S_ChangeMusic(const char* musicName, int order = 0, bool looping = true, bool force = false);
bool S_StartMusic(const char* musicName);
// Stops the song. Without force nothing happens while a playlist plays.
void S_StopMusic(bool force);
void S_PauseMusic();
void S_ResumeMusic();
// Stops paused music.
void S_ResetMusic();
// Once a frame: keeps the song going, and ends or advances it.
void S_UpdateMusic();
// Starts the last song again when music may play, else stops.
void S_RestartMusic();
// Restarts a playing MIDI song on the device now chosen.
void S_MIDIDeviceChanged(int newDevice);
// The selected music's start order; name null when none is selected.
int S_GetMusic(const char** name);

// The music stream of the open song.
void S_CreateStream();
void S_PauseStream(bool paused);
void S_StopStream();
// The music stream's state as the output reports it ("Underrun" when it ran
// dry); empty without a stream.
FString S_GetMusicStreamStats();

// Streams of other producers. Type 0 gives signed 16-bit samples, any other
// 32-bit floats.
enum MusicCustomStreamType : int
{
	MusicSamples16bit = 0,
	MusicSamplesFloat = 1,
};
SoundStream* S_CreateCustomStream(int size, int sampleRate, int channels, MusicCustomStreamType type,
	bool (*callback)(SoundStream* stream, void* buffer, int length, void* userdata), void* userdata);
void S_StopCustomStream(SoundStream* stream);
void S_PauseAllCustomStreams(bool paused);
// Their states as the output reports them, one line each (as
// S_GetMusicStreamStats).
FString S_GetCustomStreamStats();

// The music stream's fill callback (runs on the stream thread).
bool S_FillMusicStream(SoundStream* stream, void* buffer, int length, void* userdata);

// ---- Set-up and volume ----

// Once at start-up, after the sound output opened.
void I_InitMusic(int noMusic);
// The per-song factor that scripts and map data set.
void I_SetRelativeVolume(float factor);
// The same, kept within 0 .. 2.
void I_SetMusicVolume(double factor);
float I_GetRelativeVolume();

EXTERN_CVAR(Float, snd_musicvolume)
EXTERN_CVAR(Bool, mus_enabled)
