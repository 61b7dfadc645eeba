#pragma once
// A MIDI song read from a standard MIDI file or a DMX MUS score: its events
// in playing order with their times.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tonary
{

struct MidiEvent
{
	uint64_t tick = 0;
	double microseconds = 0; // from the song's start
	// A channel message (0x80..0xEF), a system-exclusive message (0xF0) or a
	// tempo change (0xFF, tempo in microseconds per quarter note).
	uint8_t status = 0;
	uint8_t data1 = 0;
	uint8_t data2 = 0;
	uint32_t tempo = 0;
	uint32_t sysexOffset = 0; // into MidiSong::sysex; the bytes after 0xF0
	uint32_t sysexLength = 0;
};

struct MidiSong
{
	// The file's division word: ticks per quarter note, or SMPTE frames and
	// ticks per frame with the top bit set.
	uint16_t division = 0;
	std::vector<MidiEvent> events;
	std::vector<uint8_t> sysex;
	uint64_t lengthTicks = 0;
	double lengthMicroseconds = 0;
};

constexpr uint32_t DefaultTempo = 500000;

// Null with the error set when the bytes do not hold a song of that kind.
std::shared_ptr<const MidiSong> ReadStandardMidi(const uint8_t* data, size_t size);
std::shared_ptr<const MidiSong> ReadMus(const uint8_t* data, size_t size);
// Orders the events by tick (events of one tick keep their order) and gives
// each its time; false with the error set when the division is unusable.
bool TimeEvents(MidiSong& song);

// Where Debian's packages put their soundfonts.
constexpr const char* DebianSoundFontFolder = "/usr/share/sounds/sf2";
// The General MIDI soundfont of a folder to use when none is named, best
// first; empty when the folder holds none.
std::string FindGeneralMidiSoundFont(const std::string& folder);
// The file a soundfont name stands for: the name itself when it is a
// readable file, else what the engine's lookup gives, else the best of
// Debian's soundfont folder. Empty (with the error set) when none exists.
std::string ResolveSoundFont(const std::string& name);

class SongPlayer;
// A FluidSynth player of the song; rate 0 takes setting 11.
std::unique_ptr<SongPlayer> MakeMidiPlayer(std::shared_ptr<const MidiSong> song, int device,
	const std::string& deviceArguments, int sampleRate);

}

struct TonaryMIDISource_
{
	std::shared_ptr<const tonary::MidiSong> song;
};
