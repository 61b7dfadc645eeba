// writewave and writemidi on Freedoom's music lumps.

#include <gtest/gtest.h>

#include <fstream>
#include <tonary.h>

#include "common/audio/music/music_test_support.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

using namespace musictest;

namespace
{

class MidiTools : public MusicFixture
{
protected:
	void SetUp() override
	{
		MusicFixture::SetUp();
		if (!LoadGameData({ { "D_TEXT", std::vector<uint8_t>(64, 'x') }, { "D_SHORT", MidiFile(48) } }, true))
			GTEST_SKIP() << "needs freedoom2.wad in " VELMOR_FREEDOOM_DIR;
	}
	std::string Head(const std::filesystem::path& path, size_t count) const
	{
		std::ifstream file(path, std::ios::binary);
		std::string text(count, '\0');
		file.read(text.data(), std::streamsize(count));
		return text.substr(0, size_t(file.gcount()));
	}
};

}

TEST_F(MidiTools, Messages)
{
	struct Case
	{
		std::string command;
		std::string printed;
	};
	const std::string out = (dir.path() / "o.wav").string();
	const Case cases[] = {
		{ "writewave a", "Usage: writewave <midi> <filename> [subsong] [sample rate] [synth] [soundfont]\n"
						 " - use '*' as song name to dump the currently playing song\n"
						 " - use 0 for subsong and sample rate to play the default\n" },
		{ "writewave * " + out, "Cannot find MIDI lump .\n" },
		{ "writewave D_NOPE " + out, "Cannot find MIDI lump D_NOPE.\n" },
		{ "writewave D_TEXT " + out, "D_TEXT is not MIDI-based.\n" },
		{ "writemidi D_RUNNIN", "Usage: writemidi <midisong> <filename> - use '*' as song name to dump the currently "
								"playing song\n" },
		{ "writemidi D_NOPE " + out, "Cannot find MIDI lump D_NOPE.\nUnable to open D_NOPE: " },
	};
	for (const Case& test : cases)
	{
		PrintCapture capture;
		testsupport::RunCommand(test.command.c_str());
		EXPECT_EQ(capture.Take().substr(0, test.printed.size()), test.printed) << test.command;
	}
	EXPECT_FALSE(std::filesystem::exists(out));
	EXPECT_EQ(mus_playing.handle.load(), nullptr) << "nothing was playing and nothing plays";

	// An unknown synth leaves the playing music alone.
	ASSERT_TRUE(S_ChangeMusic("D_RUNNIN", 0, true, false));
	TonarySong song = mus_playing.handle;
	PrintCapture capture;
	testsupport::RunCommand(("writewave D_RUNNIN " + out + " 0 0 Foo").c_str());
	EXPECT_EQ(capture.Take(), "Foo: Unknown MIDI device\n");
	EXPECT_EQ(mus_playing.handle.load(), song);
	EXPECT_TRUE(renderer.streamLog.size() == 1) << "the stream was not touched";
}

TEST_F(MidiTools, WritingFiles)
{
	const std::filesystem::path midi = dir.path() / "r.mid";
	testsupport::RunCommand(("writemidi D_RUNNIN " + midi.string()).c_str());
	EXPECT_EQ(Head(midi, 4), "MThd");

	// The playing song is dumped and then plays again.
	ASSERT_TRUE(S_ChangeMusic("D_SHORT", 0, true, false));
	const std::filesystem::path wave = dir.path() / "o.wav";
	PrintCapture capture;
	testsupport::RunCommand(("writewave * " + wave.string() + " 0 22050 FluidSynth " MUSIC_TEST_SOUNDFONT).c_str());
	EXPECT_EQ(capture.Take(), "");
	EXPECT_EQ(Head(wave, 4), "RIFF");
	EXPECT_STREQ(mus_playing.name.GetChars(), "D_SHORT") << "the song plays again afterwards";
	// A file is no lump: only lumps are dumped.
	const std::filesystem::path song = dir.write("short.mid", MidiFile(48));
	ASSERT_TRUE(S_ChangeMusic(song.c_str(), 0, true, false));
	testsupport::RunCommand(("writewave * " + wave.string()).c_str());
	EXPECT_EQ(capture.Take(), "Cannot find MIDI lump " + song.string() + ".\n");
	EXPECT_STREQ(mus_playing.name.GetChars(), song.c_str());
	EXPECT_NE(mus_playing.handle.load(), nullptr);
}
