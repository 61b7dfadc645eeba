// The music's start-up (instrument banks of the game data) and the volume
// chain from snd_musicvolume to the output and the library.

#include <gtest/gtest.h>

#include <cstring>

#include "common/audio/music/music.h"
#include "common/audio/music/music_test_support.h"
#include "common/audio/sound/sound_volume.h"
#include "console/cvars.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

using namespace musictest;

namespace
{

class MusicSetup : public MusicFixture
{
};

std::vector<uint8_t> Bank(const char* header, size_t size)
{
	std::vector<uint8_t> bytes(size);
	for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(i * 7);
	memcpy(bytes.data(), header, strlen(header));
	return bytes;
}

}

TEST_F(MusicSetup, TheVolumeChainStaysWithinOne)
{
	snd_musicvolume = 1.5f;
	EXPECT_EQ(*snd_musicvolume, 1.f);
	testsupport::RunCommand("testmusicvol 2");
	ASSERT_FALSE(renderer.musicVolumes.empty());
	EXPECT_LE(renderer.musicVolumes.back(), 1.f);
	EXPECT_FLOAT_EQ(renderer.musicVolumes.back(), 1.f);
	snd_musicvolume = 0.25f;
	EXPECT_FLOAT_EQ(renderer.musicVolumes.back(), 0.5f) << "0.25 x relative 2 x master 1";
	snd_musicvolume = -1.f;
	EXPECT_EQ(*snd_musicvolume, 0.f);
	{
		PrintCapture capture;
		testsupport::RunCommand("testmusicvol");
		EXPECT_EQ(capture.Take(), "Current relative volume is 2.00\n");
	}
	bool musicVolume = false, relativeVolume = false;
	for (const auto& [id, value] : Calls.floatSettings)
	{
		musicVolume |= id == 1013;
		relativeVolume |= id == 1014 && value == 2.f;
	}
	EXPECT_TRUE(musicVolume);
	EXPECT_TRUE(relativeVolume);
	// The level's volume is kept within 0 .. 2.
	I_SetMusicVolume(5.0);
	EXPECT_FLOAT_EQ(I_GetRelativeVolume(), 2.f);
	I_SetMusicVolume(0.5);
	EXPECT_FLOAT_EQ(I_GetRelativeVolume(), 0.5f);
	I_SetRelativeVolume(1.f);
	snd_musicvolume = 0.5f;
}

TEST_F(MusicSetup, InstrumentBanksOfTheGameData)
{
	struct Case
	{
		const char* what;
		std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;
		int genMidiCalls;
		const char* message;
	};
	const std::vector<uint8_t> longGenMidi = Bank("#OPL_II#", 6308);
	const Case cases[] = {
		{ "no GENMIDI", { { "OTHER", { 1 } } }, 0, "No GENMIDI lump found. OPL playback not available.\n" },
		{ "GENMIDI of 6307 bytes", { { "GENMIDI", Bank("#OPL_II#", 6307) } }, 0, "" },
		{ "GENMIDI without its header", { { "GENMIDI", Bank("#OPL_IJ#", 6308) } }, 0, "" },
		{ "GENMIDI of 6308 bytes", { { "GENMIDI", longGenMidi } }, 1, "" },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.what);
		ASSERT_TRUE(LoadGameData(test.lumps, false));
		Calls.Clear();
		PrintCapture capture;
		I_InitMusic(0);
		EXPECT_EQ(Calls.genMidiCalls, test.genMidiCalls);
		EXPECT_NE(capture.Take().find(test.message), std::string::npos);
	}
	ASSERT_EQ(Calls.genMidi.size(), 6300u);
	EXPECT_TRUE(std::equal(Calls.genMidi.begin(), Calls.genMidi.end(), longGenMidi.begin() + 8))
		<< "the instruments after the eight-byte header";

	ASSERT_TRUE(LoadGameData({ { "DMXGUS", { 1, 2 } }, { "DMXGUSC", { 3, 4, 5 } }, { "GENMIDI", longGenMidi } }, false));
	Calls.Clear();
	I_InitMusic(0);
	EXPECT_EQ(Calls.dmxGus, std::vector<uint8_t>({ 3, 4, 5 })) << "DMXGUSC wins over DMXGUS";
	ASSERT_TRUE(LoadGameData({ { "DMXGUS", { 1, 2 } } }, false));
	Calls.Clear();
	I_InitMusic(0);
	EXPECT_EQ(Calls.dmxGus, std::vector<uint8_t>({ 1, 2 }));
}
