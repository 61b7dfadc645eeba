// Songs: opening by content, the playing state and the stream.

#include <algorithm>
#include <cstring>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

using namespace tonary;

struct TonarySong_
{
	// Held by every call on the song: FillStream runs on the stream thread.
	std::mutex lock;
	std::unique_ptr<SongPlayer> player;
	bool started = false;
	bool looping = false;
	bool paused = false;
	// The player gave less than asked: the next fill finds the end.
	bool drained = false;
	bool ended = false;
};

namespace
{

// Songs larger than this are refused rather than read into memory.
constexpr size_t LargestSong = size_t(1) << 30;

bool ReadAll(TonaryCustomReader_* reader, std::vector<uint8_t>& data)
{
	if (reader->read == nullptr) return false;
	uint8_t block[65536];
	while (true)
	{
		const long read = reader->read(reader, block, int(sizeof(block)));
		if (read < 0) return false;
		if (read == 0) return true;
		if (data.size() + size_t(read) > LargestSong) return false;
		data.insert(data.end(), block, block + std::min<long>(read, long(sizeof(block))));
	}
}

std::unique_ptr<SongPlayer> OpenPlayer(const std::vector<uint8_t>& data, int device, const std::string& arguments)
{
	const int kind = Tonary_IdentifyMIDIType(data.data(), int(std::min<size_t>(data.size(), 32)));
	if (kind != TONARY_MIDI_NONE) return OpenMidiPlayer(data, kind, device, arguments);
	if (IsChiptune(data)) return OpenChiptunePlayer(data);
	if (IsModule(data)) return OpenModulePlayer(data);
	return OpenSamplePlayer(data);
}

}

namespace tonary
{

bool NotifySong(TonarySong song, int id)
{
	if (song == nullptr) return false;
	const Settings settings = SettingsSnapshot();
	std::lock_guard<std::mutex> guard(song->lock);
	return song->player->SettingChanged(id, settings);
}

}

extern "C" TonarySong Tonary_OpenSong(TonaryCustomReader_* reader, int device, const char* deviceArguments)
{
	CallScope scope;
	ClearError();
	if (reader == nullptr)
	{
		SetError("No song to open");
		return nullptr;
	}
	std::vector<uint8_t> data;
	const bool read = ReadAll(reader, data);
	if (reader->close != nullptr) reader->close(reader);
	if (!read)
	{
		SetError("The song could not be read");
		return nullptr;
	}
	if (data.empty())
	{
		SetError("The song is empty");
		return nullptr;
	}
	std::unique_ptr<SongPlayer> player = OpenPlayer(data, device, deviceArguments != nullptr ? deviceArguments : "");
	if (player == nullptr) return nullptr;
	auto song = new TonarySong_;
	song->player = std::move(player);
	return song;
}

extern "C" int Tonary_Start(TonarySong song, int subsong, int loop)
{
	CallScope scope;
	if (song == nullptr) return 0;
	std::lock_guard<std::mutex> guard(song->lock);
	if (!song->player->Start(subsong, loop != 0)) return 0;
	song->started = true;
	song->looping = loop != 0;
	song->paused = false;
	song->drained = false;
	song->ended = false;
	return 1;
}

extern "C" int Tonary_SetSubsong(TonarySong song, int subsong)
{
	CallScope scope;
	if (song == nullptr) return 0;
	std::lock_guard<std::mutex> guard(song->lock);
	if (!song->player->Start(subsong, song->looping)) return 0;
	song->started = true;
	song->drained = false;
	song->ended = false;
	return 1;
}

extern "C" void Tonary_Stop(TonarySong song)
{
	if (song == nullptr) return;
	std::lock_guard<std::mutex> guard(song->lock);
	song->started = false;
}

extern "C" void Tonary_Close(TonarySong song)
{
	CallScope scope;
	delete song;
}

extern "C" void Tonary_Pause(TonarySong song)
{
	if (song == nullptr) return;
	std::lock_guard<std::mutex> guard(song->lock);
	song->paused = true;
}

extern "C" void Tonary_Resume(TonarySong song)
{
	if (song == nullptr) return;
	std::lock_guard<std::mutex> guard(song->lock);
	song->paused = false;
}

extern "C" void Tonary_Update(TonarySong song)
{
	// Delivers what the stream thread had to say; the song needs nothing.
	CallScope scope;
}

extern "C" void Tonary_VolumeChanged(TonarySong)
{
}

extern "C" int Tonary_IsPlaying(TonarySong song)
{
	if (song == nullptr) return 0;
	std::lock_guard<std::mutex> guard(song->lock);
	return song->started && !song->ended;
}

extern "C" int Tonary_IsLooping(TonarySong song)
{
	if (song == nullptr) return 0;
	std::lock_guard<std::mutex> guard(song->lock);
	return song->looping;
}

extern "C" int Tonary_IsMIDI(TonarySong song)
{
	if (song == nullptr) return 0;
	std::lock_guard<std::mutex> guard(song->lock);
	return song->player->IsMIDI();
}

extern "C" const char* Tonary_GetStats(TonarySong song)
{
	thread_local std::string stats;
	if (song == nullptr)
	{
		stats.clear();
		return stats.c_str();
	}
	std::lock_guard<std::mutex> guard(song->lock);
	stats = song->player->Stats();
	if (song->paused) stats += ", paused";
	return stats.c_str();
}

extern "C" void Tonary_GetStreamInfo(TonarySong song, int* bufferBytes, int* sampleRate, int* channels)
{
	int bytes = 0, rate = 0, count = 0;
	if (song != nullptr)
	{
		bytes = SettingsSnapshot().Int(StreamBufferSize) * 1024;
		std::lock_guard<std::mutex> guard(song->lock);
		rate = song->player->SampleRate();
		count = 2;
	}
	if (bufferBytes != nullptr) *bufferBytes = bytes;
	if (sampleRate != nullptr) *sampleRate = rate;
	if (channels != nullptr) *channels = count;
}

extern "C" int Tonary_FillStream(TonarySong song, void* buffer, int bytes)
{
	CallScope scope(true);
	if (buffer == nullptr || bytes <= 0) return 0;
	memset(buffer, 0, size_t(bytes));
	if (song == nullptr) return 0;
	std::lock_guard<std::mutex> guard(song->lock);
	if (!song->started || song->ended) return 0;
	if (song->paused) return 1;
	if (song->drained)
	{
		song->ended = true;
		return 0;
	}
	const int frames = bytes / int(2 * sizeof(float));
	const int produced = song->player->Render(static_cast<float*>(buffer), frames);
	// What the player leaves of the buffer stays silent (zeroed above).
	if (produced < frames) song->drained = true;
	if (produced <= 0)
	{
		song->ended = true;
		return 0;
	}
	return 1;
}
