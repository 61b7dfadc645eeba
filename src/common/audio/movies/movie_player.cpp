#include "common/audio/movies/movie_player.h"

#include <cctype>
#include <cstring>

#include "common/audio/movies/movie_players.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_renderer.h"
#include "filesystem/filesystem.h"
#include "utility/cmdlib.h"

void MoviePlayer::PlayCues(int frame, int extraChannelFlags)
{
	if (GlobalSoundEngine == nullptr)
	{
		return;
	}
	for (unsigned i = 0; i + 1 < soundCues.Size(); i += 2)
	{
		if (soundCues[i] != frame)
		{
			continue;
		}
		const int sound = soundCues[i + 1];
		if (sound == -1)
		{
			GlobalSoundEngine->StopAllChannels();
			continue;
		}
		const EChanFlags channelFlags = ((flags & NOSOUNDCUTOFF) ? EChanFlags(ChanUI) : EChanFlags(0)) | EChanFlags(extraChannelFlags);
		GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, 0, channelFlags, FSoundID(sound), 1.f, 0.f);
	}
}

bool MovieSound::Create(int rate, int channels, bool floatSamples, Callback callback, void* userdata)
{
	const int bytesPerFrame = (floatSamples ? 4 : 2) * channels;
	stream = S_CreateCustomStream(bytesPerFrame * (rate / 25), rate, channels,
		floatSamples ? MusicSamplesFloat : MusicSamples16bit, callback, userdata);
	sampleRate = rate;
	return stream != nullptr;
}

void MovieSound::Stop()
{
	if (stream != nullptr)
	{
		S_StopCustomStream(stream);
		stream = nullptr;
	}
}

void MovieSound::SetPaused(bool paused)
{
	if (stream != nullptr)
	{
		stream->SetPaused(paused);
	}
}

uint64_t MovieSound::Time(uint64_t clock)
{
	if (stream == nullptr || audioOffset != 0 || sampleRate <= 0)
	{
		return clock + audioOffset;
	}
	const SoundStream::Position position = stream->GetPlayPosition();
	const double played = double(position.samplesplayed) / sampleRate * 1e9 - double(position.latency);
	const uint64_t time = played > 0 ? uint64_t(played) : 0;
	if (stream->IsEnded())
	{
		audioOffset = time - clock;
	}
	return time;
}

namespace
{

FileSys::FileReader OpenMovieFile(const char* filename, bool tryIvfFirst)
{
	FileSys::FileReader reader;
	if (tryIvfFirst)
	{
		FString ivf = StripExtension(filename) + ".ivf";
		reader = fileSystem.ReopenFileReader(ivf.GetChars());
	}
	if (!reader.isOpen())
	{
		reader = fileSystem.ReopenFileReader(filename);
	}
	// Names written for a drive ("c:/movies/intro.smk") are looked up without
	// the drive.
	if (!reader.isOpen() && strlen(filename) >= 3 && isalpha(uint8_t(filename[0])) && filename[1] == ':' &&
		filename[2] == '/')
	{
		reader = fileSystem.ReopenFileReader(filename + 3);
	}
	return reader;
}

}

MoviePlayer* OpenMovie(const char* filename, TArray<int>& soundCues, const int* frameTicks, int flags, FString& error)
{
	FileSys::FileReader reader = OpenMovieFile(filename, soundCues.Size() > 0);
	if (!reader.isOpen())
	{
		error.Format("%s: Unable to open video\n", filename);
		return nullptr;
	}
	uint8_t id[20] = {};
	const int64_t got = reader.Read(id, 20);
	reader.Seek(-got, SEEK_CUR);

	if (memcmp(id, "LPF ", 4) == 0)
	{
		auto player = std::make_unique<AnmPlayer>(reader, soundCues, frameTicks, flags);
		if (player->NumFrames() < 1)
		{
			error.Format("%s: invalid ANM file.\n", filename);
			return nullptr;
		}
		return player.release();
	}
	if (memcmp(id, "SMK2", 4) == 0)
	{
		reader.Close();
		auto player = std::make_unique<SmkPlayer>(filename, soundCues, flags);
		if (!player->IsValid())
		{
			error.Format("%s: invalid SMK file.\n", filename);
			return nullptr;
		}
		return player.release();
	}
	if (memcmp(id, "Interplay MVE File", 18) == 0)
	{
		// The decoder has said what is wrong.
		auto player = std::make_unique<MvePlayer>(reader, soundCues, flags);
		return player->failed ? nullptr : player.release();
	}
	if (memcmp(id, "DKIF\0\0 \0", 8) == 0 && (memcmp(id + 8, "VP80", 4) == 0 || memcmp(id + 8, "VP90", 4) == 0))
	{
		auto player = std::make_unique<VpxPlayer>(reader, soundCues, frameTicks != nullptr ? frameTicks[1] : 0, flags,
			error);
		if (player->failed)
		{
			return nullptr;
		}
		static const char* const soundtrackExtensions[] = { "OGG", "FLAC", "MP3", "OPUS", "WAV" };
		player->soundtrack = fileSystem.FindFileWithExtensions(StripExtension(filename).GetChars(),
			soundtrackExtensions, 5);
		return player.release();
	}
	error.Format("%s: Unknown video format\n", filename);
	return nullptr;
}
