// Replay gain: the loudness analysis of 480 s of stereo at 44100 Hz (target:
// at least 100 times real time), and the whole measurement of a generated
// 480 s MIDI song on FluidSynth with TimGM6mb, rendering and analysis
// together (target: at most 5 s).

#include <benchmark/benchmark.h>
#include <tonary.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/audio/music/gain_analyzer.h"
#include "common/audio/music/music.h"
#include "common/audio/music/music_settings.h"
#include "common/audio/music/replay_gain.h"
#include "console/cvars.h"

namespace
{

constexpr int Rate = 44100;
constexpr double Seconds = 480;

void GainAnalysis480s(benchmark::State& state)
{
	const size_t count = size_t(Rate * Seconds);
	std::vector<float> left(count), right(count);
	for (size_t i = 0; i < count; i++)
	{
		left[i] = float(8000 * sin(2 * M_PI * 440.0 * double(i) / Rate) + (rand() % 2000 - 1000));
		right[i] = float(6000 * sin(2 * M_PI * 660.0 * double(i) / Rate));
	}
	double total = 0;
	int64_t runs = 0;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		GainAnalyzer analyzer;
		analyzer.InitGainAnalysis(Rate);
		analyzer.AnalyzeSamples(left.data(), right.data(), count, 2);
		benchmark::DoNotOptimize(analyzer.GetTitleGain());
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		runs++;
	}
	state.counters["times_real_time"] = Seconds * double(runs) / total;
}

// A format-0 MIDI file: a chord every half second for 480 s on piano.
std::vector<uint8_t> LongMidi()
{
	std::vector<uint8_t> track;
	for (int beat = 0; beat < int(Seconds * 2); beat++)
	{
		const uint8_t note = uint8_t(48 + (beat * 7) % 24);
		track.insert(track.end(), { 0x00, 0x90, note, 90, 0x00, 0x90, uint8_t(note + 4), 80 });
		// 96 ticks a quarter note at 120 beats a minute: 96 ticks are 0.5 s.
		track.insert(track.end(), { 0x60, 0x80, note, 0, 0x00, 0x80, uint8_t(note + 4), 0 });
	}
	track.insert(track.end(), { 0x00, 0xff, 0x2f, 0x00 });
	std::vector<uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
	const uint32_t length = uint32_t(track.size());
	file.insert(file.end(), { uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length) });
	file.insert(file.end(), track.begin(), track.end());
	return file;
}

void MeasureReplayGainOfMidi(benchmark::State& state)
{
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmor_replay_gain_bench";
	std::filesystem::create_directories(folder);
	setenv("VELMOR_HOME", folder.c_str(), 1);
	const std::filesystem::path song = folder / "long.mid";
	const std::vector<uint8_t> bytes = LongMidi();
	std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	fluid_patchset = "/usr/share/sounds/sf2/TimGM6mb.sf2";
	ChangeMusicSettingString(2002, nullptr, "/usr/share/sounds/sf2/TimGM6mb.sf2");
	mus_usereplaygain = true;
	mus_calcgain = true;
	double total = 0;
	int64_t runs = 0;
	for (auto _ : state)
	{
		ResetReplayGainTable();
		std::filesystem::remove(ReplayGainFile().GetChars());
		const auto start = std::chrono::steady_clock::now();
		ApplyReplayGain(song.c_str(), 4, "/usr/share/sounds/sf2/TimGM6mb.sf2");
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		runs++;
	}
	state.counters["seconds"] = total / double(runs);
	state.counters["factor"] = mus_playing.replayGain.load();
	std::filesystem::remove_all(folder);
}

}

BENCHMARK(GainAnalysis480s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MeasureReplayGainOfMidi)->Unit(benchmark::kMillisecond)->Iterations(2);
