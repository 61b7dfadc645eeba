// A minute of Smacker and of Interplay MVE movie sound through OpenAL Soft's
// null device (VELMOR_MOVIE_AUDIO_SECONDS to change it), the picture advanced
// every 16 ms as the display loop does: how often the movie's stream is seen
// run dry (target: never), and whether the picture kept up with the sound.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/audio/movies/interplay_decoder.h"
#include "common/audio/movies/movie_player.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_renderer.h"
#include "filesystem/filesystem.h"
#include "support/null_sound_device.h"
#include "support/mve_writer.h"
#include "support/smk_writer.h"
#include "support/tempdir.h"

namespace
{

constexpr int SampleRate = 22050;
constexpr int FramesPerSecond = 15;
constexpr int SamplesPerFrame = SampleRate / FramesPerSecond;

double Seconds()
{
	const char* seconds = getenv("VELMOR_MOVIE_AUDIO_SECONDS");
	return seconds != nullptr ? atof(seconds) : 60.0;
}

// A 441 Hz square wave: few distinct steps, so that the Smacker trees stay
// small, and never silence.
std::vector<int16_t> Tone(int frame)
{
	std::vector<int16_t> samples(SamplesPerFrame);
	for (int i = 0; i < SamplesPerFrame; i++)
	{
		const int position = frame * SamplesPerFrame + i;
		samples[size_t(i)] = (position / 25) % 2 == 0 ? 4000 : -4000;
	}
	return samples;
}

std::vector<uint8_t> SmkWithSound(int frames)
{
	testsupport::SmkFile file;
	file.width = 16;
	file.height = 8;
	// A negative rate is in 1/100000 s per frame.
	file.rate = -100000 / FramesPerSecond;
	const uint32_t present = 0x40000000u, sixteenBit = 0x20000000u;
	file.audioRates[0] = present | sixteenBit | SampleRate;
	for (int frame = 0; frame < frames; frame++)
	{
		testsupport::SmkFrame smkFrame;
		smkFrame.audio[0] = testsupport::SmkAudioBlock(Tone(frame), false);
		file.frames.push_back(smkFrame);
	}
	return testsupport::MakeSmk(file);
}

std::vector<uint8_t> MveWithSound(int frames)
{
	testsupport::MveWriter writer;
	writer.Timer(1000000 / FramesPerSecond, 1).VideoBuffers(2, 1).EndChunk(InterplayDecoder::CHUNK_INIT_VIDEO);
	writer.AudioBuffers(2, SampleRate, 4 * SamplesPerFrame).EndChunk(InterplayDecoder::CHUNK_INIT_AUDIO);
	for (int frame = 0; frame < frames; frame++)
	{
		std::vector<uint8_t> samples;
		for (int16_t sample : Tone(frame))
		{
			testsupport::MveWriter::Put16(samples, uint16_t(sample));
		}
		writer.Audio(1, samples).Map({ 0 }).Video({}).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	}
	writer.EndChunk(InterplayDecoder::CHUNK_END);
	return writer.file;
}

void PlayOnTheNullDevice(benchmark::State& state, const char* name, std::vector<uint8_t> (*make)(int))
{
	const double duration = Seconds();
	// The movie as game data, which is where cutscenes find their movies.
	testsupport::TempDir dir;
	dir.write(name, make(int(duration * FramesPerSecond)));
	std::vector<std::string> files = { dir.path().string() };
	if (!fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("the movie's folder did not load");
		return;
	}
	if (const char* failure = testsupport::OpenNullSoundDevice())
	{
		state.SkipWithError(failure);
		return;
	}
	int64_t underruns = 0, draws = 0, lateFrames = 0;
	double played = 0;
	for (auto _ : state)
	{
		TArray<int> cues;
		FString error;
		std::unique_ptr<MoviePlayer> player(OpenMovie(name, cues, nullptr, 0, error));
		if (player == nullptr)
		{
			state.SkipWithError(error.GetChars());
			break;
		}
		player->Start();
		const auto start = std::chrono::steady_clock::now();
		// A little past the movie's length: its sound may start a frame late.
		const auto end = start + std::chrono::duration<double>(duration + 2);
		bool running = true;
		while (running && std::chrono::steady_clock::now() < end)
		{
			const auto now = std::chrono::steady_clock::now();
			const uint64_t clock = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count());
			running = player->Frame(clock);
			// The movie's stream is the only one; once its sound has all
			// played it stops, which the output reports the same way.
			if (clock < uint64_t(duration * 1e9) && S_GetCustomStreamStats().IndexOf("Underrun") >= 0)
			{
				underruns++;
			}
			draws++;
			const auto spent = std::chrono::steady_clock::now() - now;
			if (spent > std::chrono::milliseconds(16))
			{
				lateFrames++;
			}
			std::this_thread::sleep_until(now + std::chrono::milliseconds(16));
		}
		played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		if (running)
		{
			state.SkipWithError("the movie had not ended by its length plus two seconds");
		}
		player->Stop();
	}
	I_CloseSound();
	state.counters["underrun_frames"] = double(underruns);
	state.counters["frames"] = double(draws);
	state.counters["frames_over_16ms"] = double(lateFrames);
	state.counters["seconds_played"] = played;
}

void SmkSoundOnTheNullDevice(benchmark::State& state)
{
	PlayOnTheNullDevice(state, "sound.smk", &SmkWithSound);
}

void MveSoundOnTheNullDevice(benchmark::State& state)
{
	PlayOnTheNullDevice(state, "sound.mve", &MveWithSound);
}

} // namespace

BENCHMARK(SmkSoundOnTheNullDevice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(MveSoundOnTheNullDevice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
