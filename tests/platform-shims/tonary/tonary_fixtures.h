#pragma once
// Song and sound bytes the music library's tests make for themselves.

#include <tonary.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tonarytest
{

inline void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

// A RIFF WAVE file around the sample bytes given.
inline std::vector<uint8_t> Wave(int rate, int channels, int bits, bool isFloat, const std::vector<uint8_t>& samples)
{
	std::vector<uint8_t> out = { 'R', 'I', 'F', 'F' };
	PutLittle(out, uint32_t(36 + samples.size()), 4);
	out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
	PutLittle(out, 16, 4);
	PutLittle(out, isFloat ? 3 : 1, 2);
	PutLittle(out, uint32_t(channels), 2);
	PutLittle(out, uint32_t(rate), 4);
	PutLittle(out, uint32_t(rate * channels * bits / 8), 4);
	PutLittle(out, uint32_t(channels * bits / 8), 2);
	PutLittle(out, uint32_t(bits), 2);
	out.insert(out.end(), { 'd', 'a', 't', 'a' });
	PutLittle(out, uint32_t(samples.size()), 4);
	out.insert(out.end(), samples.begin(), samples.end());
	return out;
}

inline double Sine(int frame, int rate, double frequency = 440)
{
	return 0.5 * std::sin(2 * M_PI * frequency * frame / rate);
}

// 16-bit mono sine, as sox's "synth sine" makes it.
inline std::vector<uint8_t> SineWave16(int rate, double seconds)
{
	std::vector<uint8_t> samples;
	for (int i = 0; i < int(rate * seconds); i++) PutLittle(samples, uint32_t(int16_t(std::lround(Sine(i, rate) * 32767))), 2);
	return Wave(rate, 1, 16, false, samples);
}

// A MUS score: the header with no instruments, then the score bytes.
inline std::vector<uint8_t> Mus(const std::vector<uint8_t>& score, int declaredLength = -1)
{
	std::vector<uint8_t> out = { 'M', 'U', 'S', 0x1a };
	PutLittle(out, uint32_t(declaredLength >= 0 ? declaredLength : int(score.size())), 2);
	PutLittle(out, 16, 2); // score start
	PutLittle(out, 1, 2);  // primary channels
	PutLittle(out, 0, 2);
	PutLittle(out, 0, 2); // instruments
	PutLittle(out, 0, 2);
	out.insert(out.end(), score.begin(), score.end());
	return out;
}

// One note on channel 0 for `ticks` 140ths of a second (below 16384), then
// the score's end.
inline std::vector<uint8_t> OneNoteMus(int ticks = 70)
{
	std::vector<uint8_t> score = { 0x90, 0x80 | 60, 100 };
	if (ticks >= 128) score.push_back(uint8_t(0x80 | ticks >> 7));
	score.push_back(uint8_t(ticks & 0x7f));
	score.insert(score.end(), { 0x00, 60, 0x60 });
	return Mus(score);
}

// A standard MIDI file of one track with the bytes given.
inline std::vector<uint8_t> StandardMidi(const std::vector<uint8_t>& track, int declaredLength = -1)
{
	std::vector<uint8_t> out = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
	const uint32_t length = declaredLength >= 0 ? uint32_t(declaredLength) : uint32_t(track.size());
	for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
	out.insert(out.end(), track.begin(), track.end());
	return out;
}

// A four-channel "M.K." module of one pattern: a looped square wave sample
// played on the first row.
inline std::vector<uint8_t> ProTrackerModule()
{
	std::vector<uint8_t> out(20, 0);
	memcpy(out.data(), "velmor test", 11);
	constexpr int SampleWords = 32;
	for (int sample = 0; sample < 31; sample++)
	{
		std::vector<uint8_t> record(30, 0);
		if (sample == 0)
		{
			memcpy(record.data(), "square", 6);
			record[22] = 0;
			record[23] = SampleWords; // length in words, big-endian
			record[25] = 64;          // volume
			record[26] = 0;
			record[27] = 0; // loop start
			record[28] = 0;
			record[29] = SampleWords; // loop length
		}
		out.insert(out.end(), record.begin(), record.end());
	}
	out.push_back(1);   // song length
	out.push_back(127); // restart
	std::vector<uint8_t> orders(128, 0);
	out.insert(out.end(), orders.begin(), orders.end());
	out.insert(out.end(), { 'M', '.', 'K', '.' });
	std::vector<uint8_t> pattern(64 * 4 * 4, 0);
	// Row 0, channels 0 (left) and 1 (right): sample 1 at period 428.
	for (int channel = 0; channel < 2; channel++)
	{
		pattern[size_t(channel) * 4] = 0x01;
		pattern[size_t(channel) * 4 + 1] = 0xac;
		pattern[size_t(channel) * 4 + 2] = 0x10;
	}
	out.insert(out.end(), pattern.begin(), pattern.end());
	for (int i = 0; i < SampleWords * 2; i++) out.push_back(i < SampleWords ? 0x60 : 0xa0);
	return out;
}

// A VGM of one second of a square tone on the SN76489.
inline std::vector<uint8_t> ToneVgm()
{
	std::vector<uint8_t> out(0x40, 0);
	memcpy(out.data(), "Vgm ", 4);
	auto put32 = [&](size_t at, uint32_t value) {
		for (int i = 0; i < 4; i++) out[at + i] = uint8_t(value >> (8 * i));
	};
	put32(0x08, 0x150);
	put32(0x0c, 3579545);
	put32(0x18, 44100); // total samples
	put32(0x34, 0x0c);  // data at 0x40
	out[0x28] = 0x09;   // noise feedback
	out[0x2a] = 16;     // shift register width
	// Tone 0 at period 254 (about 440 Hz), loudest.
	out.insert(out.end(), { 0x50, 0x80 | 0x0e, 0x50, 0x0f, 0x50, 0x90, 0x61, 0x44, 0xac, 0x66 });
	put32(0x04, uint32_t(out.size() - 4));
	return out;
}

// A reader over a copy of the bytes, as the engine hands one over.
inline TonaryCustomReader_* MemoryReader(const std::vector<uint8_t>& bytes)
{
	struct Memory
	{
		std::vector<uint8_t> bytes;
		size_t position = 0;
	};
	auto* reader = new TonaryCustomReader_ {};
	reader->handle = new Memory { bytes };
	reader->read = [](TonaryCustomReader_* self, void* buffer, int count) -> long {
		auto* memory = static_cast<Memory*>(self->handle);
		const size_t taken = std::min(size_t(count), memory->bytes.size() - memory->position);
		// An empty song has no storage to copy from.
		if (taken == 0) return 0;
		memcpy(buffer, memory->bytes.data() + memory->position, taken);
		memory->position += taken;
		return long(taken);
	};
	reader->close = [](TonaryCustomReader_* self) {
		delete static_cast<Memory*>(self->handle);
		delete self;
	};
	return reader;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
	std::vector<uint8_t> bytes;
	if (FILE* file = fopen(path.c_str(), "rb"))
	{
		uint8_t block[4096];
		size_t read;
		while ((read = fread(block, 1, sizeof(block), file)) > 0) bytes.insert(bytes.end(), block, block + read);
		fclose(file);
	}
	return bytes;
}

}
