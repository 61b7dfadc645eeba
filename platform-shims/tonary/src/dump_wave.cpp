// Rendering a MIDI song once to a wave file.

#include <cmath>
#include <cstdio>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

namespace
{

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

int16_t ToShort(float sample)
{
	const float scaled = std::round(sample * 32767.f);
	return int16_t(scaled > 32767.f ? 32767 : scaled < -32768.f ? -32768 : scaled);
}

}

using namespace tonary;

extern "C" int Tonary_MIDIDumpWave(TonaryMIDISource source, int device, const char* soundFont, const char* fileName,
	int subsong, int sampleRate)
{
	CallScope scope;
	if (source == nullptr || fileName == nullptr)
	{
		SetError("No MIDI source or file name");
		return 0;
	}
	std::unique_ptr<SongPlayer> player =
		MakeMidiPlayer(source->song, device, soundFont != nullptr ? soundFont : "", sampleRate > 0 ? sampleRate : DefaultSampleRate);
	if (player == nullptr || !player->Start(subsong, false)) return 0;

	FILE* out = fopen(fileName, "wb");
	if (out == nullptr)
	{
		SetError(std::string("Cannot write ") + fileName);
		return 0;
	}
	// The header's sizes are written once the length is known.
	std::vector<uint8_t> header;
	header.resize(44);
	bool written = fwrite(header.data(), 1, header.size(), out) == header.size();
	constexpr int Frames = 4096;
	std::vector<float> buffer(Frames * 2);
	std::vector<int16_t> samples(Frames * 2);
	uint64_t dataBytes = 0;
	// A wave file's sizes are 32-bit.
	constexpr uint64_t Limit = 0xffffffffu - 44;
	while (written)
	{
		const int frames = player->Render(buffer.data(), Frames);
		if (frames <= 0) break;
		for (int i = 0; i < frames * 2; i++) samples[i] = ToShort(buffer[i]);
		const size_t bytes = size_t(frames) * 4;
		if (dataBytes + bytes > Limit) break;
		written = fwrite(samples.data(), 1, bytes, out) == bytes;
		dataBytes += bytes;
	}
	const int rate = player->SampleRate();
	header.clear();
	header.insert(header.end(), { 'R', 'I', 'F', 'F' });
	PutLittle(header, uint32_t(36 + dataBytes), 4);
	header.insert(header.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
	PutLittle(header, 16, 4);
	PutLittle(header, 1, 2); // PCM
	PutLittle(header, 2, 2);
	PutLittle(header, uint32_t(rate), 4);
	PutLittle(header, uint32_t(rate) * 4, 4);
	PutLittle(header, 4, 2);
	PutLittle(header, 16, 2);
	header.insert(header.end(), { 'd', 'a', 't', 'a' });
	PutLittle(header, uint32_t(dataBytes), 4);
	if (written) written = fseek(out, 0, SEEK_SET) == 0 && fwrite(header.data(), 1, header.size(), out) == header.size();
	if (fclose(out) != 0 || !written)
	{
		SetError(std::string("Cannot write ") + fileName);
		return 0;
	}
	return 1;
}
