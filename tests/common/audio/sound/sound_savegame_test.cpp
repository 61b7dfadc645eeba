// The playing channels in savegames: the "sounds" array written oldest first
// at each voice's position, read back as evicted records that start again
// two tics later, and the savegames whose channels cannot be restored.
#include <gtest/gtest.h>

#include <string>

#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sound_serializer.h"
#include "objects/serializer.h"
#include "session/session_state.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

using namespace soundtest;

namespace
{

class SoundSavegame : public testing::Test
{
protected:
	void SetUp() override
	{
		savedVersion = SaveVersion;
		SaveVersion = CurrentFormat;
		first = fixture.Define("first", 1);
		second = fixture.Define("second", 2);
	}
	void TearDown() override
	{
		SaveVersion = savedVersion;
	}

	std::string Save()
	{
		FSerializer writer;
		writer.OpenWriter();
		S_SerializeSounds(writer, LevelTime);
		std::string json = writer.GetOutput();
		writer.Close();
		return json;
	}
	void Load(const std::string& json)
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		S_SerializeSounds(reader, LevelTime);
		reader.Close();
	}
	static std::string Replace(std::string json, const std::string& from, const std::string& to)
	{
		const size_t at = json.find(from);
		if (at != std::string::npos) json.replace(at, from.size(), to);
		return json;
	}

	SoundFixture fixture;
	// The first savegame version that keeps pitches as factors.
	static constexpr int CurrentFormat = 4560;
	static constexpr int LevelTime = 100;
	int savedVersion = 0;
	FSoundID first, second;
};

}

TEST_F(SoundSavegame, ChannelsComeBackTwoTicsAfterTheLoad)
{
	const TVector3<float> point(1, 2, 3);
	ASSERT_NE(fixture.engine.StartSound(SourceUnattached, nullptr, &point, 3, ChanLoop, first, 0.5f, 1.f), nullptr);
	ASSERT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 2, 0, second, 1.f, 0.f), nullptr);
	fixture.renderer.position = 777;
	const std::string json = Save();
	EXPECT_LT(json.find("\"sourcetype\":0"), json.find("\"sourcetype\":1")) << "the older channel first: " << json;
	EXPECT_NE(json.find("\"point\":[1"), std::string::npos) << json;

	Load(json);
	TArray<FSoundChan*> channels = fixture.engine.AllActiveChannels();
	ASSERT_EQ(channels.Size(), 2u);
	for (FSoundChan* channel : channels)
	{
		EXPECT_TRUE(channel->ChanFlags & ChanEvicted);
		EXPECT_TRUE(channel->ChanFlags & ChanAbsTime);
		EXPECT_EQ(channel->StartTime, 777) << "the voice's position when saved";
		EXPECT_EQ(channel->VoiceHandle, nullptr);
	}
	FSoundChan* looping = channels[0]->SoundID == first ? channels[0] : channels[1];
	EXPECT_EQ(looping->EntChannel, 3);
	EXPECT_FLOAT_EQ(looping->Volume, 0.5f);
	EXPECT_FLOAT_EQ(looping->Point[2], 3.f);
	EXPECT_TRUE(looping->ChanFlags & ChanLoop);

	fixture.engine.UpdateSounds(101);
	EXPECT_EQ(looping->VoiceHandle, nullptr);
	fixture.engine.UpdateSounds(102);
	EXPECT_NE(looping->VoiceHandle, nullptr) << "restarted two tics after the load";
}

TEST_F(SoundSavegame, OlderSavegamesKeepThePitchInSteps)
{
	FSoundChan* playing = fixture.engine.StartSound(SourceNone, nullptr, nullptr, 2, 0, first, 1.f, 0.f);
	ASSERT_NE(playing, nullptr);
	const float pitch = playing->Pitch;
	ASSERT_GT(pitch, 0.f);
	const std::string json = Save();
	Load(json);
	ASSERT_EQ(fixture.engine.AllActiveChannels().Size(), 1u);
	EXPECT_FLOAT_EQ(fixture.engine.AllActiveChannels()[0]->Pitch, pitch);
	SaveVersion = CurrentFormat - 1;
	Load(json);
	ASSERT_EQ(fixture.engine.AllActiveChannels().Size(), 1u);
	EXPECT_FLOAT_EQ(fixture.engine.AllActiveChannels()[0]->Pitch, pitch / 128.f);
}

TEST_F(SoundSavegame, NoChannelsWriteNoArrayAndLoadingStopsEverything)
{
	const std::string json = Save();
	EXPECT_EQ(json.find("sounds"), std::string::npos) << json;
	ASSERT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 2, 0, second, 1.f, 0.f), nullptr);
	Load(json);
	EXPECT_EQ(fixture.engine.AllActiveChannels().Size(), 0u);
}

TEST_F(SoundSavegame, ChannelsThatCannotComeBack)
{
	ASSERT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 2, 0, first, 1.f, 0.f), nullptr);
	ASSERT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 1, 0, second, 1.f, 0.f), nullptr);
	const std::string json = Save();

	// A sound id outside the table drops that channel; the rest loads.
	const std::string foreign = Replace(json, "\"soundid\":" + std::to_string(first.index()), "\"soundid\":9999");
	ASSERT_NE(foreign, json);
	Load(foreign);
	TArray<FSoundChan*> channels = fixture.engine.AllActiveChannels();
	ASSERT_EQ(channels.Size(), 1u);
	EXPECT_EQ(channels[0]->SoundID, second);
	const std::string negative = Replace(json, "\"orgid\":" + std::to_string(second.index()), "\"orgid\":-4");
	Load(negative);
	ASSERT_EQ(fixture.engine.AllActiveChannels().Size(), 1u);
	EXPECT_EQ(fixture.engine.AllActiveChannels()[0]->SoundID, first);

	// A source type outside 0..4 ends the load.
	FSerializer reader;
	const std::string broken = Replace(json, "\"sourcetype\":1", "\"sourcetype\":7");
	ASSERT_TRUE(reader.OpenReader(broken.data(), broken.size()));
	try
	{
		S_SerializeSounds(reader, LevelTime);
		ADD_FAILURE() << "the load went on";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Unknown sound source type 7\n");
	}
	reader.Close();
}
