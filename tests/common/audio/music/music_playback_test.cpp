// Playing music: selecting and starting songs from Freedoom's music lumps and
// from files, the music stream and its fill callback, stopping, pausing and
// the console commands.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <tonary.h>

#include "common/audio/music/music_test_support.h"
#include "platform-shims/tonary/tonary_fixtures.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "filesystem/decompress.h"
#include "support/compressors.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "common/audio/music/music.h"

using namespace musictest;

namespace
{

class MusicPlayback : public MusicFixture
{
protected:
	void SetUp() override
	{
		MusicFixture::SetUp();
		std::vector<uint8_t> truncated = MidiFile();
		truncated.resize(30);
		// A chiptune whose SN76489 runs at 262 Hz.
		std::vector<uint8_t> slowChip = tonarytest::ToneVgm();
		slowChip[0x0c] = 262 & 0xFF;
		slowChip[0x0d] = 262 >> 8;
		slowChip[0x0e] = slowChip[0x0f] = 0;
		if (!LoadGameData({ { "D_BAD", truncated }, { "D_SLOW", slowChip } }, true))
			GTEST_SKIP() << "needs freedoom2.wad in " VELMOR_FREEDOOM_DIR;
	}
};

}

TEST_F(MusicPlayback, ALevelSongStartsStopsAndWaitsForTheVolume)
{
	snd_musicvolume = 0.f;
	EXPECT_TRUE(S_ChangeMusic("D_RUNNIN", 0, true, false));
	EXPECT_EQ(mus_playing.handle.load(), nullptr) << "nothing opens at volume 0";
	EXPECT_STREQ(mus_playing.name.GetChars(), "D_RUNNIN");
	EXPECT_TRUE(renderer.streams.empty());

	snd_musicvolume = 0.5f;
	TonarySong song = mus_playing.handle;
	ASSERT_NE(song, nullptr) << "raising the volume starts the remembered song";
	EXPECT_TRUE(Tonary_IsPlaying(song));
	EXPECT_TRUE(Tonary_IsMIDI(song));
	ASSERT_EQ(renderer.streams.size(), 1u);
	EXPECT_EQ(renderer.streams[0].rate, 44100);
	EXPECT_EQ(renderer.streams[0].flags, SoundStream::Float);
	EXPECT_EQ(renderer.streamLog, std::vector<std::string>({ "play looping 1.000000" }));
	EXPECT_TRUE(mus_playing.isfloat);

	// The same song again changes nothing.
	EXPECT_TRUE(S_ChangeMusic("d_runnin", 0, true, false));
	EXPECT_EQ(mus_playing.handle.load(), song);
	EXPECT_EQ(renderer.streams.size(), 1u);

	// Pausing goes to the library and the stream, once.
	S_PauseMusic();
	S_PauseMusic();
	S_ResumeMusic();
	EXPECT_EQ(renderer.streamLog, std::vector<std::string>({ "play looping 1.000000", "pause", "resume" }));

	// An empty name stops the music and forgets it: toggling mus_enabled
	// brings back nothing.
	EXPECT_TRUE(S_ChangeMusic("", 0, true, false));
	EXPECT_EQ(mus_playing.handle.load(), nullptr);
	EXPECT_TRUE(mus_playing.LastSong.IsEmpty());
	mus_enabled = false;
	mus_enabled = true;
	EXPECT_EQ(mus_playing.handle.load(), nullptr);
	EXPECT_TRUE(mus_playing.name.IsEmpty());

	// Disabling music stops it; enabling it again restarts the song.
	ASSERT_TRUE(S_ChangeMusic("D_RUNNIN", 0, true, false));
	mus_enabled = false;
	EXPECT_EQ(mus_playing.handle.load(), nullptr);
	EXPECT_FALSE(S_ChangeMusic("D_RUNNIN", 0, true, false)) << "disabled music starts nothing";
	mus_enabled = true;
	EXPECT_NE(mus_playing.handle.load(), nullptr);
	EXPECT_STREQ(mus_playing.name.GetChars(), "D_RUNNIN");
}

TEST_F(MusicPlayback, SongsThatCannotPlay)
{
	PrintCapture capture;
	EXPECT_FALSE(S_ChangeMusic("D_NOPE", 0, true, false));
	EXPECT_EQ(capture.Take(), "Music \"D_NOPE\" not found\n");

	EXPECT_FALSE(S_ChangeMusic("D_BAD", 0, true, false));
	const std::string text = capture.Take();
	EXPECT_EQ(text.rfind("Unable to load D_BAD: ", 0), 0u) << text;
	EXPECT_GT(text.size(), strlen("Unable to load D_BAD: \n")) << "with the library's error";
	EXPECT_EQ(mus_playing.handle.load(), nullptr);
	EXPECT_STREQ(mus_playing.name.GetChars(), "D_BAD") << "the name stays recorded";
	EXPECT_TRUE(renderer.streams.empty());

	EXPECT_FALSE(S_ChangeMusic("D_SLOW", 0, true, false));
	EXPECT_EQ(capture.Take(),
		"Unable to load D_SLOW: Damaged chiptune: the SN76489 clock of 262 Hz is outside 100000 to 10485760 Hz\n");
	EXPECT_TRUE(renderer.streams.empty());

	nomusic = 1;
	EXPECT_FALSE(S_ChangeMusic("D_RUNNIN", 0, true, false));
	EXPECT_FALSE(MusicEnabled());
	nomusic = 0;
}

TEST_F(MusicPlayback, ASongByItsFullPathInAResourceFolder)
{
	// A folder resource's file is found by its full path as well as by its
	// short name in the music namespace.
	dir.write("pack/music/theme.mid", MidiFile());
	std::vector<std::string> files = {
		(std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad").string(), (dir.path() / "pack").string() + "/" };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	EXPECT_TRUE(MusicExists("music/theme.mid"));
	EXPECT_TRUE(MusicExists("theme"));
	EXPECT_FALSE(MusicExists("music/other.mid"));
	ASSERT_TRUE(S_ChangeMusic("music/theme.mid", 0, false, false));
	EXPECT_NE(mus_playing.handle.load(), nullptr);
	EXPECT_STREQ(mus_playing.name.GetChars(), "music/theme.mid");
}

// Songs stored packed as mods store them: deflated, bzip2, LZMA and XZ
// members of a PK3 start as they do stored.
TEST_F(MusicPlayback, SongsInPackedMembersStart)
{
	std::vector<const testsupport::Packing*> packings = { nullptr };
	for (const testsupport::Packing& packing : testsupport::ZipPackings) packings.push_back(&packing);
	const std::pair<const char*, std::vector<uint8_t>> songs[] = {
		{ "music/theme.mid", MidiFile() },
		{ "music/chip.vgm", tonarytest::ToneVgm() },
	};
	for (const testsupport::Packing* packing : packings)
	{
		const std::string method = packing != nullptr ? packing->name : "stored";
		SCOPED_TRACE(method);
		testsupport::ZipBuilder zip;
		for (const auto& [name, data] : songs) zip.raw(testsupport::PackedMember(name, data, packing));
		std::vector<std::string> files = { (std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad").string(),
			dir.write(method + ".pk3", zip.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		for (const auto& [name, data] : songs)
		{
			ASSERT_TRUE(S_ChangeMusic(name, 0, false, false)) << name;
			EXPECT_NE(mus_playing.handle.load(), nullptr) << name;
			S_StopMusic(true);
		}
	}
}

TEST_F(MusicPlayback, AFileNamedWithItsScheme)
{
	const std::filesystem::path file = dir.write("tune.mid", MidiFile());
	const std::string name = "file://" + file.string();
	ASSERT_TRUE(S_ChangeMusic(name.c_str(), 0, false, false));
	EXPECT_NE(mus_playing.handle.load(), nullptr);
	EXPECT_STREQ(mus_playing.name.GetChars(), file.string().c_str());
	EXPECT_TRUE(MusicExists(file.string().c_str()));
	EXPECT_TRUE(MusicExists("D_RUNNIN"));
	EXPECT_FALSE(MusicExists("D_NOPE"));
	EXPECT_FALSE(MusicExists(nullptr));

	// A song that does not loop ends, and the frame update then stops it.
	std::vector<float> buffer(8192);
	for (int i = 0; i < 200 && S_FillMusicStream(nullptr, buffer.data(), int(buffer.size() * 4), nullptr); i++)
	{
	}
	S_UpdateMusic();
	EXPECT_EQ(mus_playing.handle.load(), nullptr);
	EXPECT_STREQ(mus_playing.LastSong.GetChars(), file.string().c_str());
}

TEST_F(MusicPlayback, TheFillCallbackScalesByTheReplayGain)
{
	ASSERT_TRUE(S_ChangeMusic("D_RUNNIN", 0, true, false));
	// A 16-bit song from the library stand-in: each sample becomes
	// factor x sample / 32768.
	const int16_t samples[] = { 16384, -32768, 100, 0 };
	Calls.scriptFill = true;
	Calls.fillBytes.assign(reinterpret_cast<const uint8_t*>(samples), reinterpret_cast<const uint8_t*>(samples) + 8);
	mus_playing.isfloat = false;
	mus_playing.replayGain = 0.5f;
	float out[4];
	EXPECT_TRUE(S_FillMusicStream(nullptr, out, sizeof(out), nullptr));
	for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(out[i], 0.5f * samples[i] / 32768.f) << i;

	// Floats are scaled as they are.
	const float floats[] = { 0.5f, -1.f, 0.25f, 0.f };
	Calls.fillBytes.assign(reinterpret_cast<const uint8_t*>(floats), reinterpret_cast<const uint8_t*>(floats) + 16);
	mus_playing.isfloat = true;
	EXPECT_TRUE(S_FillMusicStream(nullptr, out, sizeof(out), nullptr));
	for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(out[i], 0.5f * floats[i]) << i;

	// The end of the song: the buffer is zeroed and the stream told to end.
	Calls.fillBytes.clear();
	for (float& value : out) value = 7.f;
	EXPECT_FALSE(S_FillMusicStream(nullptr, out, sizeof(out), nullptr));
	for (float value : out) EXPECT_EQ(value, 0.f);
	Calls.scriptFill = false;
}

TEST_F(MusicPlayback, TheConsoleCommands)
{
	struct Step
	{
		const char* command;
		const char* printed;
	};
	const Step steps[] = {
		{ "changemus", "no music playing\n" },
		{ "currentmusic", "Currently no music playing\n" },
		{ "changemus D_RUNNIN", "" },
		{ "changemus", "currently playing D_RUNNIN\n" },
		{ "currentmusic", "Currently playing music 'D_RUNNIN'\n" },
		{ "stopmus", "" },
		{ "currentmusic", "Currently no music playing\n" },
	};
	for (const Step& step : steps)
	{
		PrintCapture capture;
		testsupport::RunCommand(step.command);
		EXPECT_EQ(capture.Take(), step.printed) << step.command;
	}
	EXPECT_TRUE(mus_playing.LastSong.IsEmpty()) << "stopmus forgets the song";
	mus_enabled = false;
	mus_enabled = true;
	EXPECT_EQ(mus_playing.handle.load(), nullptr) << "stopped music stays silent";
	mus_enabled = false;
	PrintCapture capture;
	testsupport::RunCommand("changemus D_RUNNIN");
	EXPECT_EQ(capture.Take(), "Music is disabled\n");
}

TEST_F(MusicPlayback, CustomStreamsPauseTogether)
{
	auto fill = [](SoundStream*, void*, int, void*) { return true; };
	SoundStream* first = S_CreateCustomStream(4096, 22050, 1, MusicSamples16bit, fill, nullptr);
	SoundStream* second = S_CreateCustomStream(4096, 22050, 2, MusicSamplesFloat, fill, nullptr);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(renderer.streams[0].flags, SoundStream::Mono);
	EXPECT_EQ(renderer.streams[1].flags, SoundStream::Float);
	S_PauseAllCustomStreams(true);
	S_PauseAllCustomStreams(true);
	S_StopCustomStream(first);
	S_PauseAllCustomStreams(false);
	S_StopCustomStream(second);
	S_StopCustomStream(nullptr);
	EXPECT_EQ(renderer.streamLog, std::vector<std::string>({ "play looping 1.000000", "play looping 1.000000", "pause",
									  "pause", "stop", "delete", "resume", "stop", "delete" }));
}

TEST_F(MusicPlayback, ThroughOpenALsStreamThread)
{
	// The real output on OpenAL Soft's null device: its stream thread pulls
	// the song while the main thread keeps it going.
	soundRenderer = nullptr;
	I_InitSound();
	ASSERT_NE(soundRenderer, nullptr);
	if (soundRenderer->IsNull())
	{
		I_CloseSound();
		soundRenderer = &renderer;
		GTEST_SKIP() << "OpenAL Soft's null device did not open";
	}
	ASSERT_TRUE(S_ChangeMusic("D_RUNNIN", 0, true, false));
	TonarySong song = mus_playing.handle;
	ASSERT_NE(song, nullptr);
	for (int frame = 0; frame < 30; frame++)
	{
		S_UpdateMusic();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_EQ(mus_playing.handle.load(), song) << "a looping song goes on";
	EXPECT_TRUE(Tonary_IsPlaying(song));
	S_PauseMusic();
	S_ResumeMusic();
	S_StopMusic(true);
	EXPECT_EQ(mus_playing.handle.load(), nullptr);
	I_CloseSound();
	soundRenderer = &renderer;
}
