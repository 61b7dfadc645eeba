// The output interface: choosing the output, the null output, the volume
// variables, and Creative Voice files.

#include <gtest/gtest.h>

#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sound_volume.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "utility/arguments.h"

using namespace soundtest;

namespace
{

// Starts the output with the command line and back end given, and closes it
// again when the test ends.
class OutputStart
{
public:
	OutputStart(std::vector<const char*> arguments, const char* backend)
		: savedArgs(Args), savedBackend(*snd_backend), savedEngine(GlobalSoundEngine)
	{
		arguments.insert(arguments.begin(), "velmor");
		args = FArgs(int(arguments.size()), arguments.data());
		Args = &args;
		snd_backend = backend;
		GlobalSoundEngine = nullptr;
		I_InitSound();
	}
	~OutputStart()
	{
		I_CloseSound();
		Args = savedArgs;
		snd_backend = savedBackend.GetChars();
		GlobalSoundEngine = savedEngine;
		nosound = nosfx = false;
	}

private:
	FArgs args;
	FArgs* savedArgs;
	FString savedBackend;
	SoundEngine* savedEngine;
};

TEST(SoundOutput, NullOutputWithoutAMessage)
{
	for (const auto& [arguments, backend] : { std::pair { std::vector<const char*> { "-nosound" }, "openal" },
			 std::pair { std::vector<const char*> {}, "NULL" } })
	{
		PrintCapture capture;
		OutputStart start(arguments, backend);
		ASSERT_NE(soundRenderer, nullptr);
		EXPECT_TRUE(soundRenderer->IsNull());
		EXPECT_TRUE(soundRenderer->IsValid());
		EXPECT_EQ(capture.Take(), "");
		// The sound options' device lists ask no sound library with sound off.
		EXPECT_FALSE(I_SoundDeviceOpen());
		EXPECT_EQ(I_ListALDevices().Size(), 0u);
		EXPECT_EQ(I_ListALResamplers().Size(), 0u);
	}
	OutputStart start({ "-nosfx" }, "null");
	EXPECT_TRUE(nosfx);
	EXPECT_FALSE(SoundEnabled());
}

TEST(SoundOutput, NullOutputAnswers)
{
	OutputStart start({}, "null");
	PrintCapture capture;
	testsupport::RunCommand("snd_status");
	EXPECT_EQ(capture.Take(), "Null sound module active.\n");
	testsupport::RunCommand("snd_listdrivers");
	EXPECT_EQ(capture.Take(), "Null sound module uses no drivers.\n");
	EXPECT_EQ(soundRenderer->GatherStats(), FString("Null sound module has no stats."));
	EXPECT_EQ(soundRenderer->GetMSLength(SoundHandle {}), 250u);
	EXPECT_EQ(soundRenderer->GetOutputRate(), 11025.f);

	// Nothing loads while the null output plays.
	TestSoundEngine engine;
	GlobalSoundEngine = &engine;
	engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	engine.lumps[1] = DmxSound();
	const FSoundID id(engine.AddSoundLump("s", 1, 0, -1, 0));
	engine.MarkUsed(id);
	engine.CacheMarkedSounds();
	EXPECT_FALSE(engine.GetSfx(id)->SampleHandle.isValid());
	EXPECT_EQ(engine.reads[1], 0);
	EXPECT_EQ(engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, id, 1, 0), nullptr);
	GlobalSoundEngine = nullptr;
}

TEST(SoundVariables, RangesAndTheVolumeTheOutputGets)
{
	// As after start-up: changes run the variables' callbacks.
	FBaseCVar::EnableCallbacks();
	snd_samplerate = 44100;
	EXPECT_EQ(*snd_samplerate, 44100);
	snd_samplerate = 44000;
	EXPECT_EQ(*snd_samplerate, 0);

	SoundFixture fixture;
	snd_mastervolume = 0.5f;
	snd_sfxvolume = 1.5f;
	EXPECT_EQ(*snd_sfxvolume, 1.f);
	EXPECT_FLOAT_EQ(fixture.renderer.sfxVolume, 0.5f);
	snd_sfxvolume = 0.5f;
	EXPECT_FLOAT_EQ(fixture.renderer.sfxVolume, 0.25f);
	snd_mastervolume = 1.f;
	EXPECT_FLOAT_EQ(fixture.renderer.sfxVolume, 0.5f);
	snd_sfxvolume = 1.f;
}

// Creative Voice files: a header, then blocks of type, 24-bit size, data.
std::vector<uint8_t> Voc(const std::vector<std::vector<uint8_t>>& blocks)
{
	std::vector<uint8_t> file(26, 0);
	memcpy(file.data(), "Creative Voice File\x1a", 20);
	for (const auto& block : blocks) file.insert(file.end(), block.begin(), block.end());
	file.push_back(0);
	return file;
}

TEST(SoundVoc, DamagedFilesGiveNoSound)
{
	SoundFixture fixture;
	const std::vector<uint8_t> sound = { 1, 4, 0, 0, 165, 0, 1, 2 };
	const std::vector<uint8_t> silenceOtherRate = { 3, 3, 0, 0, 9, 0, 100 };
	const std::vector<uint8_t> silenceSameRate = { 3, 3, 0, 0, 9, 0, 165 };
	const std::pair<const char*, std::vector<uint8_t>> damaged[] = {
		{ "block 9 of size 8", Voc({ { 9, 8, 0, 0, 0x11, 0x2b, 0, 0, 8, 1, 0, 0 } }) },
		{ "only blocks 4 and 5", Voc({ { 4, 2, 0, 0, 1, 0 }, { 5, 1, 0, 0, 'x' } }) },
		{ "silence at another rate", Voc({ sound, silenceOtherRate }) },
		{ "block 1 without its format bytes", Voc({ { 1, 1, 0, 0, 165 } }) },
		{ "block 3 too short", Voc({ sound, { 3, 2, 0, 0, 9, 0 } }) },
		{ "block 8 too short", Voc({ { 8, 3, 0, 0, 1, 2, 3 } }) },
	};
	for (const auto& [what, file] : damaged)
	{
		SCOPED_TRACE(what);
		std::vector<uint8_t> copy = file;
		EXPECT_FALSE(fixture.renderer.LoadSoundVoc(copy.data(), int(copy.size())).isValid());
	}
	// A block that runs past the file ends the walk before it.
	std::vector<uint8_t> cut = Voc({ sound, { 2, 0xff, 0, 0, 7 } });
	cut.pop_back();
	EXPECT_TRUE(fixture.renderer.LoadSoundVoc(cut.data(), int(cut.size())).isValid());
	EXPECT_EQ(fixture.renderer.rawLoads.back().data, std::vector<uint8_t>({ 1, 2 }));
	std::vector<uint8_t> withSilence = Voc({ sound, silenceSameRate });
	EXPECT_TRUE(fixture.renderer.LoadSoundVoc(withSilence.data(), int(withSilence.size())).isValid());
	EXPECT_EQ(fixture.renderer.rawLoads.back().data, std::vector<uint8_t>({ 1, 2, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
														   0x80, 0x80, 0x80, 0x80 }));
}

}
