// Standard MIDI files, format 0 and 1, also wrapped in a RIFF RMID file.

#include <algorithm>
#include <cstring>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

namespace
{
using tonary::MidiEvent;
using tonary::MidiSong;

uint32_t Big32(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

uint32_t Little32(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

class TrackReader
{
public:
	TrackReader(const uint8_t* data, size_t size) : data(data), size(size) {}
	bool AtEnd() const { return position >= size; }
	bool Byte(uint8_t& out)
	{
		if (position >= size) return false;
		out = data[position++];
		return true;
	}
	// Variable-length quantities have at most four bytes (28 bits).
	bool Number(uint32_t& out)
	{
		out = 0;
		for (int i = 0; i < 4; i++)
		{
			uint8_t byte;
			if (!Byte(byte)) return false;
			out = out << 7 | (byte & 0x7f);
			if (!(byte & 0x80)) return true;
		}
		return false;
	}
	bool Bytes(uint32_t count, const uint8_t*& out)
	{
		if (count > size - position) return false;
		out = data + position;
		position += count;
		return true;
	}

private:
	const uint8_t* data;
	size_t size;
	size_t position = 0;
};

bool ReadTrack(const uint8_t* data, size_t size, MidiSong& song, uint64_t& endTick)
{
	TrackReader reader(data, size);
	uint64_t tick = 0;
	uint8_t runningStatus = 0;
	while (!reader.AtEnd())
	{
		uint32_t delta;
		uint8_t status;
		if (!reader.Number(delta) || !reader.Byte(status))
		{
			tonary::SetError("MIDI track ends inside an event");
			return false;
		}
		tick += delta;
		MidiEvent event;
		event.tick = tick;
		if (status < 0x80)
		{
			if (runningStatus == 0)
			{
				tonary::SetError("MIDI data byte without a status");
				return false;
			}
			event.status = runningStatus;
			event.data1 = status;
			if ((runningStatus & 0xf0) != 0xc0 && (runningStatus & 0xf0) != 0xd0 && !reader.Byte(event.data2))
			{
				tonary::SetError("MIDI track ends inside an event");
				return false;
			}
			song.events.push_back(event);
			continue;
		}
		if (status < 0xf0)
		{
			runningStatus = status;
			event.status = status;
			const bool oneByte = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0;
			if (!reader.Byte(event.data1) || (!oneByte && !reader.Byte(event.data2)))
			{
				tonary::SetError("MIDI track ends inside an event");
				return false;
			}
			event.data1 &= 0x7f;
			event.data2 &= 0x7f;
			song.events.push_back(event);
			continue;
		}
		uint8_t metaType = 0;
		if (status == 0xff && !reader.Byte(metaType))
		{
			tonary::SetError("MIDI track ends inside an event");
			return false;
		}
		if (status != 0xf0 && status != 0xf7 && status != 0xff)
		{
			tonary::SetError("Invalid MIDI status byte");
			return false;
		}
		uint32_t length;
		const uint8_t* bytes;
		if (!reader.Number(length) || !reader.Bytes(length, bytes))
		{
			tonary::SetError("MIDI event runs past the end of its track");
			return false;
		}
		if (status == 0xf0)
		{
			// The stored message leaves out its closing 0xF7.
			const uint32_t body = length > 0 && bytes[length - 1] == 0xf7 ? length - 1 : length;
			event.status = 0xf0;
			event.sysexOffset = uint32_t(song.sysex.size());
			event.sysexLength = body;
			song.sysex.insert(song.sysex.end(), bytes, bytes + body);
			song.events.push_back(event);
		}
		else if (status == 0xff && metaType == 0x51 && length == 3)
		{
			event.status = 0xff;
			event.tempo = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
			if (event.tempo == 0) event.tempo = 1;
			song.events.push_back(event);
		}
		else if (status == 0xff && metaType == 0x2f)
		{
			break;
		}
	}
	endTick = tick;
	return true;
}

}

namespace tonary
{

bool TimeEvents(MidiSong& song)
{
	std::stable_sort(song.events.begin(), song.events.end(),
		[](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
	double ticksPerSecond = 0;
	if (song.division & 0x8000)
	{
		const int framesPerSecond = -int(int8_t(song.division >> 8));
		const int ticksPerFrame = song.division & 0xff;
		// 29 stands for 29.97 frames.
		ticksPerSecond = (framesPerSecond == 29 ? 29.97 : framesPerSecond) * ticksPerFrame;
	}
	else if (song.division == 0)
	{
		SetError("MIDI file with a division of 0");
		return false;
	}
	if ((song.division & 0x8000) && ticksPerSecond <= 0)
	{
		SetError("MIDI file with an invalid SMPTE division");
		return false;
	}
	uint32_t tempo = DefaultTempo;
	uint64_t lastTick = 0;
	double time = 0;
	auto advance = [&](uint64_t tick) {
		if (ticksPerSecond > 0)
			time = double(tick) * 1e6 / ticksPerSecond;
		else
			time += double(tick - lastTick) * tempo / song.division;
		lastTick = tick;
	};
	for (MidiEvent& event : song.events)
	{
		advance(event.tick);
		event.microseconds = time;
		if (event.status == 0xff) tempo = event.tempo;
	}
	advance(std::max(song.lengthTicks, lastTick));
	song.lengthTicks = lastTick;
	song.lengthMicroseconds = time;
	return true;
}

std::shared_ptr<const MidiSong> ReadStandardMidi(const uint8_t* data, size_t size)
{
	// RIFF RMID: the standard file is the "data" chunk.
	if (size >= 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "RMID", 4) == 0)
	{
		size_t position = 12;
		bool found = false;
		// The padding byte of an odd chunk may step past the end.
		while (position <= size && size - position >= 8)
		{
			const uint32_t length = Little32(data + position + 4);
			if (memcmp(data + position, "data", 4) == 0)
			{
				if (length > size - position - 8)
				{
					SetError("RMID data chunk runs past the end of the file");
					return nullptr;
				}
				data += position + 8;
				size = length;
				found = true;
				break;
			}
			if (length > size - position - 8) break;
			position += 8 + size_t(length) + (length & 1);
		}
		if (!found)
		{
			SetError("RMID file without MIDI data");
			return nullptr;
		}
	}
	if (size < 14 || memcmp(data, "MThd", 4) != 0)
	{
		SetError("Not a standard MIDI file");
		return nullptr;
	}
	const uint32_t headerLength = Big32(data + 4);
	if (headerLength < 6 || headerLength > size - 8)
	{
		SetError("MIDI header runs past the end of the file");
		return nullptr;
	}
	const int format = data[8] << 8 | data[9];
	const int trackCount = data[10] << 8 | data[11];
	if (format > 1)
	{
		SetError("Format 2 MIDI files are not supported");
		return nullptr;
	}
	auto song = std::make_shared<MidiSong>();
	song->division = uint16_t(data[12] << 8 | data[13]);
	size_t position = 8 + headerLength;
	int tracksRead = 0;
	uint64_t endTick = 0;
	while (tracksRead < trackCount && size - position >= 8)
	{
		const uint32_t length = Big32(data + position + 4);
		if (length > size - position - 8)
		{
			SetError("MIDI track length runs past the end of the data");
			return nullptr;
		}
		if (memcmp(data + position, "MTrk", 4) == 0)
		{
			uint64_t trackEnd = 0;
			if (!ReadTrack(data + position + 8, length, *song, trackEnd)) return nullptr;
			endTick = std::max(endTick, trackEnd);
			tracksRead++;
		}
		position += 8 + size_t(length);
	}
	if (tracksRead == 0)
	{
		SetError("MIDI file without tracks");
		return nullptr;
	}
	song->lengthTicks = endTick;
	if (!TimeEvents(*song)) return nullptr;
	return song;
}

}
