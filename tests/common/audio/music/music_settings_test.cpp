// The music variables: forwarding to the library, write-back, the special
// rows, and the MIDI device with its listing.

#include <gtest/gtest.h>

#include "common/audio/music/music_settings.h"
#include "common/audio/music/music_test_support.h"
#include "common/audio/music/replay_gain.h"
#include "console/cvars.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

using namespace musictest;

namespace
{

class MusicSettings : public MusicFixture
{
};

bool IntSent(int id, int value)
{
	for (const auto& call : Calls.intSettings)
		if (call == std::make_pair(id, value)) return true;
	return false;
}

struct OptionValues
{
	struct Pair
	{
		double Value;
		FString Text;
	};
	TArray<Pair> mValues;
};

}

TEST_F(MusicSettings, ForwardingAndWritingBack)
{
	mod_samplerate = 32000;
	EXPECT_EQ(*mod_samplerate, 0);
	EXPECT_FALSE(IntSent(43, 32000));
	EXPECT_FALSE(IntSent(43, 0)) << "the library is not called for a refused rate";
	mod_samplerate = 44100;
	EXPECT_TRUE(IntSent(43, 44100));
	mod_samplerate = 0;

	// The library's accepted value comes back.
	fluid_voices = 10000;
	EXPECT_EQ(*fluid_voices, 4096);
	fluid_voices = 128;
	fluid_reverb = true;
	EXPECT_TRUE(IntSent(7, 1));
	fluid_reverb = false;

	mus_usereplaygain = true;
	Calls.Clear();
	fluid_gain = 0.8f;
	ASSERT_FALSE(Calls.floatSettings.empty());
	EXPECT_EQ(Calls.floatSettings.back(), std::make_pair(1000, 0.5f));
	EXPECT_FLOAT_EQ(*fluid_gain, 0.8f);
	mus_usereplaygain = false;
	fluid_gain = 0.5f;
	EXPECT_EQ(Calls.floatSettings.back(), std::make_pair(1000, 0.5f));
}

TEST_F(MusicSettings, TheMidiDevice)
{
	PrintCapture capture;
	snd_mididevice = 99;
	EXPECT_EQ(capture.Take(), "ID out of range. Using default device.\n");
	EXPECT_EQ(*snd_mididevice, -5);
	snd_mididevice = -1;
	EXPECT_EQ(capture.Take(), "");
	EXPECT_EQ(*snd_mididevice, -5);
	EXPECT_TRUE(IntSent(51, -5));

	testsupport::RunCommand("snd_listmididevices");
	EXPECT_EQ(capture.Take(), "\x1c+-5. FluidSynth : SWSYNTH\x1c-\n");

	OptionValues menu;
	menu.mValues.Push({ 1, "kept" });
	I_BuildMIDIMenuList(&menu);
	ASSERT_EQ(menu.mValues.Size(), 2u);
	EXPECT_EQ(menu.mValues[1].Value, -5.0);
	EXPECT_STREQ(menu.mValues[1].Text.GetChars(), "FluidSynth");
}
