// MIDI sources: the MIDI kind of a file, and parsed songs for the tools.

#include <cstring>

#include "tonary/src/internal.h"
#include "tonary/src/midi_song.h"

using namespace tonary;

extern "C" int Tonary_IdentifyMIDIType(const uint8_t* header, int size)
{
	if (header == nullptr || size < 4) return TONARY_MIDI_NONE;
	if (memcmp(header, "MThd", 4) == 0) return TONARY_MIDI_SMF;
	if (memcmp(header, "MUS\x1a", 4) == 0) return TONARY_MIDI_MUS;
	if (size >= 12 && memcmp(header, "RIFF", 4) == 0 && memcmp(header + 8, "RMID", 4) == 0) return TONARY_MIDI_SMF;
	return TONARY_MIDI_NONE;
}

extern "C" TonaryMIDISource Tonary_CreateMIDISource(const uint8_t* data, long size, int kind)
{
	CallScope scope;
	ClearError();
	if (data == nullptr || size <= 0)
	{
		SetError("No MIDI data");
		return nullptr;
	}
	std::shared_ptr<const MidiSong> song;
	if (kind == TONARY_MIDI_SMF)
		song = ReadStandardMidi(data, size_t(size));
	else if (kind == TONARY_MIDI_MUS)
		song = ReadMus(data, size_t(size));
	else
		SetError("Unknown MIDI kind " + std::to_string(kind));
	if (song == nullptr) return nullptr;
	return new TonaryMIDISource_ { std::move(song) };
}

extern "C" void Tonary_FreeMIDISource(TonaryMIDISource source)
{
	delete source;
}
