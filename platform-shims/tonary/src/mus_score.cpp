// DMX MUS scores: Doom's own music format, a stream of channel events at
// 140 ticks a second, turned into MIDI events as they are read.

#include <cstring>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

namespace
{

uint16_t Little16(const uint8_t* bytes)
{
	return uint16_t(bytes[0] | bytes[1] << 8);
}

// MUS channel 15 is the percussion channel, MIDI's 10th (9); the channels
// from 9 up move one place to make room for it.
uint8_t MidiChannel(int musChannel)
{
	if (musChannel == 15) return 9;
	return uint8_t(musChannel >= 9 ? musChannel + 1 : musChannel);
}

// MUS controller numbers 1..9 and their MIDI controllers; 0 is a program
// change.
constexpr uint8_t ControllerMap[10] = { 0, 0, 1, 7, 10, 11, 91, 93, 64, 67 };
// MUS system events 10..14.
constexpr uint8_t SystemEventMap[5] = { 120, 123, 126, 127, 121 };

}

namespace tonary
{

std::shared_ptr<const MidiSong> ReadMus(const uint8_t* data, size_t size)
{
	if (size < 16 || memcmp(data, "MUS\x1a", 4) != 0)
	{
		SetError("Not a MUS file");
		return nullptr;
	}
	const size_t scoreLength = Little16(data + 4);
	const size_t scoreStart = Little16(data + 6);
	if (scoreStart < 16 || scoreStart > size || scoreLength > size - scoreStart)
	{
		SetError("MUS score runs past the end of the file");
		return nullptr;
	}
	auto song = std::make_shared<MidiSong>();
	// 70 ticks a quarter note of half a second: MUS's 140 Hz.
	song->division = 70;
	MidiEvent tempo;
	tempo.status = 0xff;
	tempo.tempo = DefaultTempo;
	song->events.push_back(tempo);

	const uint8_t* score = data + scoreStart;
	size_t position = 0;
	uint8_t velocities[16];
	memset(velocities, 127, sizeof(velocities));
	uint64_t tick = 0;
	auto next = [&](uint8_t& out) {
		if (position >= scoreLength) return false;
		out = score[position++];
		return true;
	};
	bool finished = false;
	while (!finished && position < scoreLength)
	{
		uint8_t descriptor;
		next(descriptor);
		const int type = (descriptor >> 4) & 7;
		const int channel = descriptor & 15;
		MidiEvent event;
		event.tick = tick;
		event.status = 0;
		const uint8_t midiChannel = MidiChannel(channel);
		uint8_t a = 0, b = 0;
		bool complete = true;
		switch (type)
		{
		case 0: // release note
			complete = next(a);
			event.status = uint8_t(0x80 | midiChannel);
			event.data1 = a & 0x7f;
			event.data2 = 64;
			break;
		case 1: // play note, with a new volume when the note's top bit says so
			complete = next(a);
			if (complete && (a & 0x80))
			{
				complete = next(b);
				velocities[channel] = b & 0x7f;
			}
			event.status = uint8_t(0x90 | midiChannel);
			event.data1 = a & 0x7f;
			event.data2 = velocities[channel];
			break;
		case 2: // pitch wheel, 128 the centre
		{
			complete = next(a);
			const int bend = a * 64;
			event.status = uint8_t(0xe0 | midiChannel);
			event.data1 = uint8_t(bend & 0x7f);
			event.data2 = uint8_t(bend >> 7);
			break;
		}
		case 3: // system event
			complete = next(a);
			if (complete && a >= 10 && a <= 14)
			{
				event.status = uint8_t(0xb0 | midiChannel);
				event.data1 = SystemEventMap[a - 10];
			}
			break;
		case 4: // controller change
			complete = next(a) && next(b);
			if (b > 127) b = 127;
			if (complete && a == 0)
			{
				event.status = uint8_t(0xc0 | midiChannel);
				event.data1 = b;
			}
			else if (complete && a < 10)
			{
				event.status = uint8_t(0xb0 | midiChannel);
				event.data1 = ControllerMap[a];
				event.data2 = b;
			}
			break;
		case 5: // end of a measure
			break;
		case 6: // end of the score
			finished = true;
			break;
		default:
			SetError("Unknown MUS event");
			return nullptr;
		}
		if (!complete)
		{
			SetError("MUS score ends inside an event");
			return nullptr;
		}
		if (event.status != 0) song->events.push_back(event);
		if ((descriptor & 0x80) && !finished)
		{
			uint32_t delay = 0;
			uint8_t byte;
			int bytes = 0;
			do
			{
				if (!next(byte) || ++bytes > 4)
				{
					SetError("MUS score ends inside a delay");
					return nullptr;
				}
				delay = delay << 7 | (byte & 0x7f);
			} while (byte & 0x80);
			tick += delay;
		}
	}
	song->lengthTicks = tick;
	if (!TimeEvents(*song)) return nullptr;
	return song;
}

}
