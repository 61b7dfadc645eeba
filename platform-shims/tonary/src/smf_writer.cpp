// Writing a MIDI song as a format-0 standard MIDI file.

#include <cstdio>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

namespace
{

void PutNumber(std::vector<uint8_t>& out, uint64_t value)
{
	// Variable-length quantity: seven bits a byte, most significant first.
	uint8_t bytes[10];
	int count = 0;
	do
	{
		bytes[count++] = uint8_t(value & 0x7f);
		value >>= 7;
	} while (value != 0 && count < 4);
	while (count-- > 0)
	{
		out.push_back(uint8_t(bytes[count] | (count > 0 ? 0x80 : 0)));
	}
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

}

using namespace tonary;

extern "C" int Tonary_WriteSMF(TonaryMIDISource source, const char* fileName, int repeats)
{
	CallScope scope;
	if (source == nullptr || fileName == nullptr)
	{
		SetError("No MIDI source or file name");
		return 0;
	}
	const MidiSong& song = *source->song;
	if (repeats < 1) repeats = 1;
	std::vector<uint8_t> track;
	uint64_t lastTick = 0;
	// Deltas longer than a variable-length number holds are split with
	// empty events, so every delta fits four bytes.
	constexpr uint64_t LongestDelta = 0x0fffffff;
	auto putDelta = [&](uint64_t tick) {
		uint64_t delta = tick - lastTick;
		while (delta > LongestDelta)
		{
			PutNumber(track, LongestDelta);
			// A text event with no text waits without doing anything.
			track.insert(track.end(), { 0xff, 0x01, 0x00 });
			delta -= LongestDelta;
		}
		PutNumber(track, delta);
		lastTick = tick;
	};
	for (int repeat = 0; repeat < repeats; repeat++)
	{
		const uint64_t offset = song.lengthTicks * uint64_t(repeat);
		for (const MidiEvent& event : song.events)
		{
			putDelta(offset + event.tick);
			if (event.status == 0xff)
			{
				track.insert(track.end(), { 0xff, 0x51, 0x03, uint8_t(event.tempo >> 16), uint8_t(event.tempo >> 8),
											  uint8_t(event.tempo) });
			}
			else if (event.status == 0xf0)
			{
				track.push_back(0xf0);
				PutNumber(track, event.sysexLength + 1);
				track.insert(track.end(), song.sysex.begin() + event.sysexOffset,
					song.sysex.begin() + event.sysexOffset + event.sysexLength);
				track.push_back(0xf7);
			}
			else
			{
				track.push_back(event.status);
				track.push_back(event.data1);
				const int kind = event.status & 0xf0;
				if (kind != 0xc0 && kind != 0xd0) track.push_back(event.data2);
			}
		}
	}
	putDelta(song.lengthTicks * uint64_t(repeats));
	track.insert(track.end(), { 0xff, 0x2f, 0x00 });

	std::vector<uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1 };
	file.push_back(uint8_t(song.division >> 8));
	file.push_back(uint8_t(song.division));
	file.insert(file.end(), { 'M', 'T', 'r', 'k' });
	PutBig32(file, uint32_t(track.size()));
	file.insert(file.end(), track.begin(), track.end());

	FILE* out = fopen(fileName, "wb");
	if (out == nullptr)
	{
		SetError(std::string("Cannot write ") + fileName);
		return 0;
	}
	const bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
	if (fclose(out) != 0 || !written)
	{
		SetError(std::string("Cannot write ") + fileName);
		return 0;
	}
	return 1;
}
