// Measures what the sound output wrote to a wave file (OpenAL Soft's file
// output), for the sound and music tests:
//   wave_probe level <wave>
//     prints "level seconds S rms R peak P loud L": the length, the root
//     mean square and peak of the samples (full scale 1), and the share of
//     50 ms windows whose level is above 1/100 of full scale
//   wave_probe find <wave> <wad> <lump> <log> <sound name>
//     finds the sound lump of the WAD (the game's 8-bit sound format) in the
//     wave by its waveform, and matches what it finds with the "soundstart"
//     lines of the engine's log for that sound (milliseconds since the
//     engine started): the output writes in real time from some moment after
//     the start, so one offset, fitted here, turns the log's times into the
//     wave's. Prints a "match" line per place the waveform was found, a
//     "start" line per logged start with the match it met (or "missed"), and
//     "found F starts N met M distinct D offset O": M of the N logged starts
//     met a match within 80 ms after the fitted offset, D different matches
//     among them (starts closer than a match's length meet the same one).
// Exit status 0 when it measured, 2 on bad input (named on stderr).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Samples
{
	int rate = 0;
	std::vector<float> mono;
};

[[noreturn]] void Fail(const std::string& message)
{
	std::fprintf(stderr, "wave_probe: %s\n", message.c_str());
	std::exit(2);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in) Fail("cannot open " + path);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Word32(const std::vector<uint8_t>& data, size_t at)
{
	return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
}

uint16_t Word16(const std::vector<uint8_t>& data, size_t at)
{
	return uint16_t(data[at] | data[at + 1] << 8);
}

// 16-bit integer or 32-bit float samples, any number of channels, mixed to
// one. A file whose writer was stopped before it closed the file still
// says 0 (or too much) for the length of its data: the data then runs to
// the end of the file.
Samples ReadWave(const std::string& path)
{
	const std::vector<uint8_t> data = ReadFile(path);
	if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
		Fail(path + " is not a RIFF wave file");
	int format = 0, channels = 0, bits = 0;
	Samples samples;
	size_t at = 12;
	while (at + 8 <= data.size())
	{
		const uint32_t size = Word32(data, at + 4);
		const size_t body = at + 8;
		if (std::memcmp(data.data() + at, "fmt ", 4) == 0)
		{
			if (size < 16 || body + 16 > data.size()) Fail(path + ": short format chunk");
			format = Word16(data, body);
			channels = Word16(data, body + 2);
			samples.rate = int(Word32(data, body + 4));
			bits = Word16(data, body + 14);
			// The extensible form names its sample type in its sub-format.
			if (format == 0xFFFE && size >= 40 && body + 26 <= data.size()) format = Word16(data, body + 24);
		}
		else if (std::memcmp(data.data() + at, "data", 4) == 0)
		{
			if (channels <= 0 || samples.rate <= 0) Fail(path + ": data before the format");
			const size_t bytes = (size == 0 || body + size > data.size()) ? data.size() - body : size;
			const bool pcm16 = format == 1 && bits == 16;
			const bool float32 = format == 3 && bits == 32;
			if (!pcm16 && !float32) Fail(path + ": neither 16-bit integer nor 32-bit float samples");
			const size_t frameBytes = size_t(channels) * size_t(bits / 8);
			const size_t frames = bytes / frameBytes;
			samples.mono.resize(frames);
			for (size_t frame = 0; frame < frames; frame++)
			{
				float sum = 0;
				for (int channel = 0; channel < channels; channel++)
				{
					const size_t offset = body + frame * frameBytes + size_t(channel) * size_t(bits / 8);
					if (pcm16)
					{
						sum += float(int16_t(Word16(data, offset))) / 32768.f;
					}
					else
					{
						const uint32_t word = Word32(data, offset);
						float value;
						std::memcpy(&value, &word, sizeof(value));
						sum += value;
					}
				}
				samples.mono[frame] = sum / float(channels);
			}
			return samples;
		}
		at = body + size + (size & 1);
	}
	Fail(path + ": no data chunk");
}

// The game's sound lump: format 3, its rate, its length, then the 8-bit
// unsigned samples between 16 padding bytes on each side.
Samples ReadSoundLump(const std::string& wadPath, const std::string& name)
{
	const std::vector<uint8_t> wad = ReadFile(wadPath);
	if (wad.size() < 12 || (std::memcmp(wad.data(), "IWAD", 4) != 0 && std::memcmp(wad.data(), "PWAD", 4) != 0))
		Fail(wadPath + " is not a WAD");
	const uint32_t count = Word32(wad, 4);
	const uint32_t directory = Word32(wad, 8);
	if (directory > wad.size() || count > (wad.size() - directory) / 16) Fail(wadPath + ": directory out of the file");
	for (uint32_t i = 0; i < count; i++)
	{
		const size_t entry = directory + size_t(i) * 16;
		char lumpName[9] = {};
		std::memcpy(lumpName, wad.data() + entry + 8, 8);
		if (name != lumpName) continue;
		const uint32_t position = Word32(wad, entry);
		const uint32_t size = Word32(wad, entry + 4);
		if (position > wad.size() || size > wad.size() - position || size < 8 + 32) Fail(name + ": lump out of the file");
		if (Word16(wad, position) != 3) Fail(name + " is not a sound lump");
		Samples sound;
		sound.rate = Word16(wad, position + 2);
		const uint32_t length = std::min<uint32_t>(Word32(wad, position + 4), size - 8);
		if (length <= 32 || sound.rate <= 0) Fail(name + ": no samples");
		for (uint32_t k = 16; k < length - 16; k++) sound.mono.push_back((float(wad[position + 8 + k]) - 128.f) / 128.f);
		return sound;
	}
	Fail(wadPath + " has no lump " + name);
}

// Linear interpolation to the other rate: good enough to compare waveforms
// whose energy lies well below both rates' limits.
std::vector<float> Resample(const Samples& from, int rate)
{
	if (from.rate == rate) return from.mono;
	const size_t frames = size_t(double(from.mono.size()) * rate / from.rate);
	std::vector<float> out(frames);
	for (size_t i = 0; i < frames; i++)
	{
		const double position = double(i) * from.rate / rate;
		const size_t left = size_t(position);
		const double fraction = position - double(left);
		const float a = from.mono[std::min(left, from.mono.size() - 1)];
		const float b = from.mono[std::min(left + 1, from.mono.size() - 1)];
		out[i] = float(a + (b - a) * fraction);
	}
	return out;
}

int Level(const std::string& path)
{
	const Samples wave = ReadWave(path);
	double squares = 0;
	float peak = 0;
	for (const float sample : wave.mono)
	{
		squares += double(sample) * sample;
		peak = std::max(peak, std::fabs(sample));
	}
	const size_t window = size_t(wave.rate / 20);
	size_t windows = 0, loud = 0;
	for (size_t start = 0; start + window <= wave.mono.size(); start += window)
	{
		double sum = 0;
		for (size_t i = start; i < start + window; i++) sum += double(wave.mono[i]) * wave.mono[i];
		windows++;
		loud += std::sqrt(sum / double(window)) > 0.01;
	}
	std::printf("level seconds %.2f rms %.5f peak %.5f loud %.3f\n", double(wave.mono.size()) / wave.rate,
		wave.mono.empty() ? 0.0 : std::sqrt(squares / double(wave.mono.size())), double(peak),
		windows > 0 ? double(loud) / double(windows) : 0.0);
	return 0;
}

struct Match
{
	double seconds;
	double correlation;
};

// The places where the wave's waveform follows the template's first 30 ms
// (normalised correlation of at least 0.6, the best of its neighbourhood).
// The start of a sound is its most distinct part, and the part that the next
// start of the same sound on the same channel cuts off last.
std::vector<Match> FindTemplate(const std::vector<float>& wave, const std::vector<float>& sound, int rate)
{
	const size_t length = std::min(sound.size(), size_t(rate * 3 / 100));
	std::vector<float> pattern(sound.begin(), sound.begin() + std::ptrdiff_t(length));
	double mean = 0;
	for (const float v : pattern) mean += v;
	mean /= double(length);
	double norm = 0;
	for (float& v : pattern)
	{
		v = float(v - mean);
		norm += double(v) * v;
	}
	norm = std::sqrt(norm);
	std::vector<Match> found;
	if (wave.size() < length || norm <= 0) return found;
	const size_t lags = wave.size() - length + 1;
	std::vector<float> correlation(lags, 0.f);
	double windowSum = 0, windowSquares = 0;
	for (size_t k = 0; k < length; k++)
	{
		windowSum += wave[k];
		windowSquares += double(wave[k]) * wave[k];
	}
	for (size_t lag = 0; lag < lags; lag++)
	{
		if (lag > 0)
		{
			const double out = wave[lag - 1], in = wave[lag + length - 1];
			windowSum += in - out;
			windowSquares += in * in - out * out;
		}
		const double variance = windowSquares - windowSum * windowSum / double(length);
		// Near-silence correlates with anything: below 1/1000 of full scale
		// there is nothing to match.
		if (variance <= double(length) * 1e-6) continue;
		double dot = 0;
		for (size_t k = 0; k < length; k++) dot += double(wave[lag + k]) * pattern[k];
		correlation[lag] = float(dot / (std::sqrt(variance) * norm));
	}
	for (size_t lag = 0; lag < lags; lag++)
	{
		if (correlation[lag] < 0.6f) continue;
		const size_t from = lag >= length ? lag - length : 0;
		const size_t to = std::min(lags, lag + length + 1);
		if (*std::max_element(correlation.begin() + std::ptrdiff_t(from), correlation.begin() + std::ptrdiff_t(to)) > correlation[lag])
			continue;
		if (!found.empty() && double(lag) / rate - found.back().seconds < double(length) / rate) continue;
		found.push_back({double(lag) / rate, correlation[lag]});
	}
	return found;
}

int Find(const std::string& wavePath, const std::string& wadPath, const std::string& lump, const std::string& logPath,
	const std::string& soundName)
{
	const Samples wave = ReadWave(wavePath);
	const Samples sound = ReadSoundLump(wadPath, lump);
	// Compared at the lower of the two rates.
	const int rate = std::min(wave.rate, sound.rate);
	const std::vector<Match> matches = FindTemplate(Resample(wave, rate), Resample(sound, rate), rate);
	for (const Match& match : matches) std::printf("match %.3f correlation %.3f\n", match.seconds, match.correlation);

	std::vector<double> starts;
	std::ifstream log(logPath);
	std::string line;
	while (std::getline(log, line))
	{
		std::istringstream words(line);
		std::string first, name, timeWord, msWord;
		int time = 0;
		long long ms = 0;
		if (words >> first >> name >> timeWord >> time >> msWord >> ms && first == "soundstart" && name == soundName)
			starts.push_back(double(ms) / 1000.0);
	}

	// The output mixes in periods: a sound reaches the file up to a period
	// and the wait for the mixer's thread after it was started, never
	// before. The offset is the one under which most starts meet a match.
	constexpr double Early = 0.02, Late = 0.08;
	auto meets = [&](double start, double offset) -> const Match* {
		for (const Match& match : matches)
			if (match.seconds >= start + offset - Early && match.seconds <= start + offset + Late) return &match;
		return nullptr;
	};
	double bestOffset = 0;
	size_t best = 0;
	for (const Match& match : matches)
	{
		for (const double start : starts)
		{
			const double offset = match.seconds - start;
			size_t met = 0;
			for (const double other : starts) met += meets(other, offset) != nullptr;
			if (met > best)
			{
				best = met;
				bestOffset = offset;
			}
		}
	}
	std::vector<const Match*> distinct;
	for (const double start : starts)
	{
		const Match* match = meets(start, bestOffset);
		if (match != nullptr)
			std::printf("start %.3f met %.3f\n", start, match->seconds);
		else
			std::printf("start %.3f missed\n", start);
		if (match != nullptr && std::find(distinct.begin(), distinct.end(), match) == distinct.end()) distinct.push_back(match);
	}
	std::printf("found %zu starts %zu met %zu distinct %zu offset %.3f\n", matches.size(), starts.size(), best,
		distinct.size(), bestOffset);
	return 0;
}

}

int main(int argc, char** argv)
{
	if (argc == 3 && std::strcmp(argv[1], "level") == 0) return Level(argv[2]);
	if (argc == 7 && std::strcmp(argv[1], "find") == 0) return Find(argv[2], argv[3], argv[4], argv[5], argv[6]);
	std::fprintf(stderr, "usage: wave_probe level <wave> | wave_probe find <wave> <wad> <lump> <log> <sound name>\n");
	return 2;
}
