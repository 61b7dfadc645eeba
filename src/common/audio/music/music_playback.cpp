// Playing the background music: selecting, starting, stopping and pausing
// the song, the stream that carries it to the sound output, streams of other
// producers, and the music's console commands.

#include <algorithm>
#include <cstring>
#include <vector>

#include <tonary.h>

#include "common/audio/music/cvar_callback.h"
#include "common/audio/music/music.h"
#include "common/audio/music/music_reader.h"
#include "common/audio/music/music_settings.h"
#include "common/audio/music/playlist.h"
#include "common/audio/music/replay_gain.h"
#include "common/audio/music/sound_pausing.h"
#include "common/audio/sound/music_tables.h"
#include "common/audio/sound/sound_renderer.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

CVAR(Int, mod_preferred_player, 0, Archived | GlobalSection)

MusPlayingInfo mus_playing;
int nomusic = 0;

namespace
{

MusicCallbacks GameMusicCallbacks {};
SoundStream* MusicStream = nullptr;
bool MusicPaused = false;
TArray<SoundStream*> CustomStreams;
bool CustomStreamsPaused = false;
// The stream thread's own: 16-bit songs are converted through it.
std::vector<int16_t> ConversionBuffer;


FName LumpKey(int lump)
{
	return lump >= 0 ? FName(fileSystem.GetFileFullName(lump)) : NAME_None;
}

// Applies what the library reads once per start, then starts the song.
bool StartSong(TonarySong song, int order, bool looping)
{
	if (!mus_usereplaygain) I_SetRelativeVolume(I_GetRelativeVolume());
	Tonary_Stop(song);
	RunMusicCVarCallback(fluid_gain.get());
	RunMusicCVarCallback(mod_dumb_mastervolume.get());
	if (!Tonary_Start(song, order, looping)) return false;
	RunMusicCVarCallback(snd_musicvolume.get());
	return true;
}

}

void S_SetMusicCallbacks(MusicCallbacks* callbacks)
{
	GameMusicCallbacks = callbacks != nullptr ? *callbacks : MusicCallbacks {};
}

int S_FindMusicLump(const char* name)
{
	int lump = fileSystem.CheckNumForFullName(name);
	if (lump < 0) lump = fileSystem.CheckNumForName(name, FileSys::ns_music);
	return lump;
}

bool MusicEnabled()
{
	return mus_enabled && nomusic == 0;
}

bool MusicExists(const char* name)
{
	if (name == nullptr) return false;
	if (FileExists(name)) return true;
	const int lump = S_FindMusicLump(name);
	return lump >= 0 && fileSystem.FileLength(lump) != 0;
}

bool S_StartMusic(const char* musicName)
{
	return S_ChangeMusic(musicName, 0, false, false);
}

bool S_ChangeMusic(const char* musicName, int order, bool looping, bool force)
{
	if (!MusicEnabled()) return false;
	if (!force && PlayList.GetNumSongs() > 0) return true;
	FString name = musicName != nullptr ? musicName : "";
	if (GameMusicCallbacks.OpenMusic != nullptr) name = GameMusicCallbacks.OpenMusic(name.GetChars(), order);
	if (name.IsEmpty())
	{
		S_StopMusic(true);
		mus_playing.name = "";
		mus_playing.LastSong = "";
		return true;
	}

	TonarySong current = mus_playing.handle;
	if (current != nullptr && mus_playing.name.CompareNoCase(name) == 0 && (Tonary_IsLooping(current) != 0) == looping)
	{
		if (order == mus_playing.baseorder)
		{
			if (!Tonary_IsPlaying(current))
			{
				if (!StartSong(current, order, looping))
					Printf("Unable to start %s: %s\n", name.GetChars(), Tonary_GetLastError());
				S_CreateStream();
			}
		}
		else if (Tonary_SetSubsong(current, order))
		{
			mus_playing.baseorder = order;
		}
		return true;
	}

	int lump = -1;
	FileSys::FileReader reader = OpenMusicReader(name, lump, true);
	if (!reader.isOpen()) return false;

	S_StopMusic(true);
	if (*snd_musicvolume <= 0.f || !MusicEnabled())
	{
		mus_playing.loop = looping;
		mus_playing.name = name;
		mus_playing.baseorder = order;
		mus_playing.LastSong = name;
		return true;
	}

	const FName key = LumpKey(lump);
	const MidiDeviceSetting* device = key != NAME_None ? MidiDeviceMap.CheckKey(key) : nullptr;
	const int deviceNumber = device != nullptr ? device->device : -1;
	const char* deviceArguments = device != nullptr ? device->args.GetChars() : "";
	const float* volume = key != NAME_None ? MusicVolumeMap.CheckKey(key) : nullptr;
	if (volume != nullptr)
		mus_playing.replayGain = *volume;
	else
		ApplyReplayGain(name.GetChars(), deviceNumber, deviceArguments);

	const int* modulePlayer = key != NAME_None ? ModPlayerMap.CheckKey(key) : nullptr;
	ChangeMusicSettingInt(53, nullptr, modulePlayer != nullptr ? *modulePlayer : *mod_preferred_player, nullptr);
	TonarySong song = Tonary_OpenSong(GetMusicReader(reader), deviceNumber, deviceArguments);
	if (song == nullptr) Printf("Unable to load %s: %s\n", name.GetChars(), Tonary_GetLastError());

	mus_playing.handle = song;
	mus_playing.loop = looping;
	mus_playing.name = name;
	mus_playing.baseorder = 0;
	mus_playing.LastSong = "";
	if (song == nullptr) return false;
	if (!StartSong(song, order, looping))
	{
		Printf("Unable to start %s: %s\n", name.GetChars(), Tonary_GetLastError());
		return false;
	}
	S_CreateStream();
	mus_playing.baseorder = order;
	return true;
}

void S_StopMusic(bool force)
{
	if (!force && PlayList.GetNumSongs() > 0) return;
	if (mus_playing.name.IsEmpty()) return;
	try
	{
		TonarySong song = mus_playing.handle;
		if (song != nullptr)
		{
			if (MusicPaused)
			{
				Tonary_Resume(song);
				S_PauseStream(false);
				MusicPaused = false;
			}
			S_StopStream();
			Tonary_Stop(song);
			Tonary_Close(song);
			mus_playing.handle = nullptr;
		}
		mus_playing.LastSong = std::move(mus_playing.name);
		mus_playing.name = "";
	}
	catch (const CRecoverableError&)
	{
		S_StopStream();
		if (TonarySong song = mus_playing.handle; song != nullptr) Tonary_Close(song);
		mus_playing.handle = nullptr;
		mus_playing.name = "";
	}
}

void S_PauseMusic()
{
	TonarySong song = mus_playing.handle;
	if (song == nullptr || MusicPaused) return;
	Tonary_Pause(song);
	S_PauseStream(true);
	MusicPaused = true;
}

void S_ResumeMusic()
{
	TonarySong song = mus_playing.handle;
	if (song == nullptr || !MusicPaused) return;
	Tonary_Resume(song);
	S_PauseStream(false);
	MusicPaused = false;
}

void S_ResetMusic()
{
	if (MusicPaused) S_StopMusic(true);
	MusicPaused = false;
}

void S_UpdateMusic()
{
	// The output found its device gone in the last sound update; the whole
	// sound system starts again on the device now present.
	if (soundRenderer != nullptr && soundRenderer->IsDeviceLost()) S_SoundReset();
	TonarySong song = mus_playing.handle;
	if (song == nullptr) return;
	Tonary_Update(song);
	if (Tonary_IsPlaying(song)) return;
	if (PlayList.GetNumSongs() > 0)
	{
		PlayList.Advance();
		ActivatePlaylist(false);
	}
	else
	{
		S_StopMusic(true);
	}
}

void S_RestartMusic()
{
	if (*snd_musicvolume <= 0.f) return;
	if (mus_playing.LastSong.IsNotEmpty() && mus_enabled)
	{
		FString song = std::move(mus_playing.LastSong);
		mus_playing.LastSong = "";
		S_ChangeMusic(song.GetChars(), mus_playing.baseorder, mus_playing.loop, true);
	}
	else
	{
		S_StopMusic(true);
	}
}

void S_MIDIDeviceChanged(int)
{
	TonarySong song = mus_playing.handle;
	if (song == nullptr || !Tonary_IsMIDI(song) || !Tonary_IsPlaying(song)) return;
	const FString name = mus_playing.name;
	const int order = mus_playing.baseorder;
	const bool looping = mus_playing.loop;
	S_StopMusic(true);
	S_ChangeMusic(name.GetChars(), order, looping, false);
}

int S_GetMusic(const char** name)
{
	if (mus_playing.name.IsNotEmpty())
	{
		*name = mus_playing.name.GetChars();
		return mus_playing.baseorder;
	}
	*name = nullptr;
	return 0;
}

// ---- The music stream ----

bool S_FillMusicStream(SoundStream*, void* buffer, int length, void*)
{
	TonarySong song = mus_playing.handle;
	const float gain = mus_playing.replayGain;
	auto* out = static_cast<float*>(buffer);
	const int floats = length / 4;
	bool written;
	if (mus_playing.isfloat)
	{
		written = Tonary_FillStream(song, buffer, length) != 0;
		if (written && gain != 1.f)
		{
			for (int i = 0; i < floats; i++) out[i] *= gain;
		}
	}
	else
	{
		ConversionBuffer.resize(size_t(length / 2));
		written = Tonary_FillStream(song, ConversionBuffer.data(), length / 2) != 0;
		if (written)
		{
			const float scale = gain / 32768.f;
			for (int i = 0; i < floats; i++) out[i] = float(ConversionBuffer[size_t(i)]) * scale;
		}
	}
	if (!written)
	{
		memset(buffer, 0, size_t(length));
		return false;
	}
	return true;
}

void S_CreateStream()
{
	TonarySong song = mus_playing.handle;
	if (song == nullptr) return;
	// The old stream goes first: two streams must never pull the one song,
	// and the stream thread reads the sample format set below.
	S_StopStream();
	int bytes = 0, rate = 0, channels = 0;
	Tonary_GetStreamInfo(song, &bytes, &rate, &channels);
	mus_playing.isfloat = channels > 0;
	if (channels <= 0) bytes *= 2;
	if (bytes <= 0 || soundRenderer == nullptr) return;
	int flags = SoundStream::Float;
	if (std::abs(channels) < 2) flags |= SoundStream::Mono;
	MusicStream = soundRenderer->CreateStream(S_FillMusicStream, bytes, flags, rate, nullptr);
	if (MusicStream != nullptr) MusicStream->Play(true, 1.f);
}

void S_PauseStream(bool paused)
{
	if (MusicStream != nullptr) MusicStream->SetPaused(paused);
}

void S_StopStream()
{
	if (MusicStream == nullptr) return;
	MusicStream->Stop();
	delete MusicStream;
	MusicStream = nullptr;
}

FString S_GetMusicStreamStats()
{
	return MusicStream != nullptr ? MusicStream->GetStats() : FString();
}

SoundStream* S_CreateCustomStream(int size, int sampleRate, int channels, MusicCustomStreamType type,
	bool (*callback)(SoundStream* stream, void* buffer, int length, void* userdata), void* userdata)
{
	if (soundRenderer == nullptr) return nullptr;
	int flags = type != MusicSamples16bit ? SoundStream::Float : 0;
	if (channels < 2) flags |= SoundStream::Mono;
	SoundStream* stream = soundRenderer->CreateStream(callback, size, flags, sampleRate, userdata);
	if (stream != nullptr)
	{
		stream->Play(true, 1.f);
		CustomStreams.Push(stream);
	}
	return stream;
}

void S_StopCustomStream(SoundStream* stream)
{
	if (stream == nullptr) return;
	stream->Stop();
	const unsigned index = CustomStreams.Find(stream);
	if (index < CustomStreams.Size()) CustomStreams.Delete(index);
	delete stream;
}

void S_PauseAllCustomStreams(bool paused)
{
	if (paused == CustomStreamsPaused) return;
	CustomStreamsPaused = paused;
	for (SoundStream* stream : CustomStreams) stream->SetPaused(paused);
}

FString S_GetCustomStreamStats()
{
	FString stats;
	for (SoundStream* stream : CustomStreams)
	{
		stats += stream->GetStats();
		stats += "\n";
	}
	return stats;
}

// ---- Console commands ----

CCMD(changemus)
{
	if (!MusicEnabled())
	{
		Printf("Music is disabled\n");
		return;
	}
	if (argv.argc() < 2)
	{
		if (mus_playing.name.IsNotEmpty())
			Printf("currently playing %s\n", mus_playing.name.GetChars());
		else
			Printf("no music playing\n");
		return;
	}
	PlayList.Clear();
	S_ChangeMusic(argv[1], argv.argc() > 2 ? int(strtol(argv[2], nullptr, 10)) : 0, true, false);
}

CCMD(stopmus)
{
	PlayList.Clear();
	S_StopMusic(false);
	mus_playing.LastSong = "";
}

CCMD(currentmusic)
{
	if (mus_playing.name.IsNotEmpty())
		Printf("Currently playing music '%s'\n", mus_playing.name.GetChars());
	else
		Printf("Currently no music playing\n");
}
