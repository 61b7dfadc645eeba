// MIDI kinds, sources, the SMF writer and the wave dump of the music library
// layer.

#include <gtest/gtest.h>

#include <thread>

#include "support/tempdir.h"
#include "support/wad_directory.h"
#include "test_soundfont.h"
#include "tonary_fixtures.h"
#include "tonary/src/internal.h"

using namespace tonarytest;

namespace
{

const std::filesystem::path Freedoom2 = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";

std::vector<uint8_t> FreedoomLump(const std::string& name)
{
	const auto entries = testsupport::ReadWadDirectory(Freedoom2);
	const int index = testsupport::FindWadEntry(entries, name);
	if (index < 0) return {};
	const std::string bytes = testsupport::ReadWadEntry(Freedoom2, entries[size_t(index)]);
	return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Little-endian fields of a wave file's header.
uint32_t Field(const std::vector<uint8_t>& file, size_t at, int bytes)
{
	uint32_t value = 0;
	for (int i = 0; i < bytes; i++) value |= uint32_t(file[at + i]) << (8 * i);
	return value;
}

TEST(TonaryMidiKind, FreedoomLumpsAndMusHeaders)
{
	const std::vector<uint8_t> music = FreedoomLump("D_RUNNIN");
	const std::vector<uint8_t> sound = FreedoomLump("DSPISTOL");
	if (music.size() < 32 || sound.size() < 32) GTEST_SKIP() << "no " << Freedoom2 << " with D_RUNNIN and DSPISTOL";
	EXPECT_EQ(Tonary_IdentifyMIDIType(music.data(), 32), TONARY_MIDI_SMF);
	EXPECT_EQ(Tonary_IdentifyMIDIType(sound.data(), 32), TONARY_MIDI_NONE);
	const std::vector<uint8_t> mus = OneNoteMus();
	EXPECT_EQ(Tonary_IdentifyMIDIType(mus.data(), 32), TONARY_MIDI_MUS);
	EXPECT_EQ(Tonary_IdentifyMIDIType(mus.data(), 3), TONARY_MIDI_NONE);
}

TEST(TonaryMidiTools, MusDumpsToAWaveAtLeastAsLongAsTheScore)
{
	testsupport::TempDir folder;
	const std::vector<uint8_t> mus = OneNoteMus(70); // half a second
	TonaryMIDISource source = Tonary_CreateMIDISource(mus.data(), long(mus.size()), TONARY_MIDI_MUS);
	ASSERT_NE(source, nullptr) << Tonary_GetLastError();
	const std::string out = (folder.path() / "out.wav").string();
	ASSERT_TRUE(Tonary_MIDIDumpWave(source, 4, TonaryTestSoundfont, out.c_str(), 0, 44100)) << Tonary_GetLastError();
	Tonary_FreeMIDISource(source);

	const std::vector<uint8_t> wave = ReadBytes(out);
	ASSERT_GE(wave.size(), 44u);
	EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
	EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 12), "WAVE");
	EXPECT_EQ(Field(wave, 24, 4), 44100u);
	EXPECT_EQ(Field(wave, 22, 2), 2u);
	const uint32_t dataBytes = Field(wave, 40, 4);
	EXPECT_EQ(dataBytes + 44, wave.size());
	EXPECT_GE(dataBytes / 4, 22050u);
	// The note sounds.
	int loudest = 0;
	for (size_t at = 44; at + 1 < wave.size(); at += 2) loudest = std::max(loudest, std::abs(int16_t(Field(wave, at, 2))));
	EXPECT_GT(loudest, 100);
}

TEST(TonaryMidiTools, DumpRefusesSubsongsAndUnwritableFiles)
{
	const std::vector<uint8_t> mus = OneNoteMus();
	TonaryMIDISource source = Tonary_CreateMIDISource(mus.data(), long(mus.size()), TONARY_MIDI_MUS);
	ASSERT_NE(source, nullptr);
	EXPECT_FALSE(Tonary_MIDIDumpWave(source, 4, TonaryTestSoundfont, "/nonexistent/folder/out.wav", 0, 0));
	EXPECT_STRNE(Tonary_GetLastError(), "");
	EXPECT_FALSE(Tonary_MIDIDumpWave(source, 4, TonaryTestSoundfont, "/tmp/unused.wav", 1, 0));
	Tonary_FreeMIDISource(source);
}

TEST(TonaryMidiTools, WrittenMidiFilesReadBackWithTheSameEvents)
{
	testsupport::TempDir folder;
	const std::vector<uint8_t> mus = OneNoteMus(140);
	TonaryMIDISource source = Tonary_CreateMIDISource(mus.data(), long(mus.size()), TONARY_MIDI_MUS);
	ASSERT_NE(source, nullptr);
	const std::string out = (folder.path() / "out.mid").string();
	ASSERT_TRUE(Tonary_WriteSMF(source, out.c_str(), 1)) << Tonary_GetLastError();
	Tonary_FreeMIDISource(source);
	const std::vector<uint8_t> smf = ReadBytes(out);
	ASSERT_GE(smf.size(), 22u);
	EXPECT_EQ(std::string(smf.begin(), smf.begin() + 4), "MThd");
	EXPECT_EQ(smf[13], 70); // the division of MUS's 140 Hz
	// Tempo, note on at 0, note off after 140 ticks (0x81 0x0c), end.
	const std::vector<uint8_t> track(smf.begin() + 22, smf.end());
	const std::vector<uint8_t> expected = { 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0x90, 60, 100, 0x81, 0x0c,
		0x80, 60, 64, 0x00, 0xff, 0x2f, 0x00 };
	EXPECT_EQ(track, expected);
	TonaryMIDISource again = Tonary_CreateMIDISource(smf.data(), long(smf.size()), TONARY_MIDI_SMF);
	EXPECT_NE(again, nullptr) << Tonary_GetLastError();
	Tonary_FreeMIDISource(again);
}

// Damaged MIDI data: no source and no song, an error text, nothing read past
// the data (the sanitizer build watches), and no fatal message.
struct DamagedMidi
{
	const char* what;
	std::vector<uint8_t> bytes;
	int kind;
};

std::vector<DamagedMidi> DamagedMidiCases()
{
	return {
		{ "SMF track longer than the file", StandardMidi({ 0x00, 0x90, 60, 100, 0x00, 0xff, 0x2f, 0x00 }, 5000), 1 },
		{ "SMF event cut off", StandardMidi({ 0x00, 0x90, 60 }), 1 },
		{ "SMF running status without status", StandardMidi({ 0x00, 60, 100 }), 1 },
		{ "SMF meta length past the track", StandardMidi({ 0x00, 0xff, 0x01, 0x7f, 'x' }), 1 },
		{ "MUS score longer than the file", Mus({ 0x90, 60, 10, 0x60 }, 4000), 2 },
		{ "MUS event cut off", Mus({ 0x10 }), 2 },
		{ "MUS delay cut off", Mus({ 0x90, 60, 0x80 }), 2 },
		{ "MUS header only", std::vector<uint8_t>({ 'M', 'U', 'S', 0x1a, 1, 0 }), 2 },
	};
}

int WorstSeverity = 0;

TEST(TonaryMidiDamaged, GivesNoSourceNoSongAndNoFatalMessage)
{
	TonaryCallbacks callbacks {};
	callbacks.Message = [](int severity, const char*) { WorstSeverity = std::max(WorstSeverity, severity); };
	Tonary_SetCallbacks(&callbacks);
	for (const DamagedMidi& damaged : DamagedMidiCases())
	{
		SCOPED_TRACE(damaged.what);
		TonaryMIDISource source = Tonary_CreateMIDISource(damaged.bytes.data(), long(damaged.bytes.size()), damaged.kind);
		EXPECT_EQ(source, nullptr);
		EXPECT_STRNE(Tonary_GetLastError(), "");
		Tonary_FreeMIDISource(source);
		TonarySong song = Tonary_OpenSong(MemoryReader(damaged.bytes), -1, "");
		EXPECT_EQ(song, nullptr);
		EXPECT_STRNE(Tonary_GetLastError(), "");
		Tonary_Close(song);
	}
	Tonary_SetCallbacks(nullptr);
	EXPECT_LT(WorstSeverity, 666);
}

// A format-1 file of as many tracks as the header can count, each a note-on
// at time 0: one burst asks the synthesizer for tens of thousands of voices,
// and it complains of each one it cannot take.
std::vector<uint8_t> NoteOnEveryTrack(int tracks)
{
	std::vector<uint8_t> out = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, uint8_t(tracks >> 8), uint8_t(tracks), 0, 96 };
	const std::vector<uint8_t> track = { 'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, 0x90, 60, 100, 0x60, 0xff, 0x2f, 0x00 };
	for (int i = 0; i < tracks; i++) out.insert(out.end(), track.begin(), track.end());
	return out;
}

// What the music library delivered to the callback, in order.
std::vector<std::string> Delivered;

}

TEST(TonaryMidiBurst, AFloodOfNotesKeepsFewMessagesAndVoices)
{
	const std::vector<uint8_t> bytes = NoteOnEveryTrack(65535);
	Delivered.clear();
	TonaryCallbacks callbacks {};
	callbacks.Message = [](int, const char* text) { Delivered.push_back(text); };
	Tonary_SetCallbacks(&callbacks);
	TonaryMIDISource source = Tonary_CreateMIDISource(bytes.data(), long(bytes.size()), TONARY_MIDI_SMF);
	ASSERT_NE(source, nullptr) << Tonary_GetLastError();
	testsupport::TempDir folder;
	const std::string out = (folder.path() / "burst.wav").string();
	EXPECT_TRUE(Tonary_MIDIDumpWave(source, 4, TonaryTestSoundfont, out.c_str(), 0, 11025)) << Tonary_GetLastError();
	Tonary_FreeMIDISource(source);
	Tonary_SetCallbacks(nullptr);
	// Neither a failure report per note nor one per voice set-up the
	// synthesizer's queue could not take.
	EXPECT_TRUE(Delivered.empty()) << Delivered.size() << " messages, the first: " << Delivered.front();
	EXPECT_GT(testsupport::readFile(out).size(), 44u) << "the burst still sounds";
}

// What the stream thread reports waits for the main thread, however much
// of it comes: repeats are counted, and past a bound only counted.
TEST(TonaryMessages, RepeatsAreCountedAndTheQueueIsBounded)
{
	Delivered.clear();
	TonaryCallbacks callbacks {};
	callbacks.Message = [](int, const char* text) { Delivered.push_back(text); };
	Tonary_SetCallbacks(&callbacks);
	std::thread stream([] {
		tonary::CallScope scope(true);
		for (int i = 0; i < 100000; i++) tonary::QueueMessage(tonary::SeverityWarning, "Ringbuffer full");
		for (int i = 0; i < 1000; i++) tonary::QueueMessage(tonary::SeverityWarning, "voice " + std::to_string(i));
	});
	stream.join();
	EXPECT_TRUE(Delivered.empty()) << "delivered on the stream thread";
	{
		tonary::CallScope scope;
		tonary::QueueMessage(tonary::SeverityWarning, "Ringbuffer full");
	}
	Tonary_SetCallbacks(nullptr);
	ASSERT_EQ(Delivered.size(), 65u);
	EXPECT_EQ(Delivered.front(), "Ringbuffer full (100001 times)");
	EXPECT_EQ(Delivered[1], "voice 0");
	EXPECT_EQ(Delivered.back(), "937 more messages of the music library left out");
}
