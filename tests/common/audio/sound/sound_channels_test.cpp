// Starting sounds and the channels that play them.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/audio/sound/recording_renderer.h"

using namespace soundtest;

namespace
{

struct StartCase
{
	const char* what;
	float entryVolume;
	float volume;
	bool loop;
	float startTime;
	float fixedPitch;
	float fixedPitchMax;
	float expectedVolume;
	float expectedStartTime;
	float pitchLow;
	float pitchHigh;
};

TEST(SoundStart, VolumeStartTimeAndPitch)
{
	const StartCase cases[] = {
		{ "volume capped at 1", 3.f, 0.5f, false, 0.f, 0.f, 0.f, 1.f, 0.f, 1.f, 1.f },
		{ "looping start wraps", 1.f, 1.f, true, 2.5f, 0.f, 0.f, 1.f, 0.5f, 1.f, 1.f },
		{ "one-shot start clamps to the end", 1.f, 1.f, false, 2.5f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f },
		{ "fixed pitch", 1.f, 1.f, false, 0.f, 0.8f, 0.8f, 1.f, 0.f, 0.8f, 0.8f },
		{ "pitch range", 1.f, 1.f, false, 0.f, 0.8f, 1.2f, 1.f, 0.f, 0.8f, 1.2f },
	};
	for (const StartCase& test : cases)
	{
		SCOPED_TRACE(test.what);
		SoundFixture fixture;
		const FSoundID id = fixture.Define("s", 1);
		sfxinfo_t* sfx = fixture.engine.GetSfx(id);
		sfx->Volume = test.entryVolume;
		sfx->FixedPitch = test.fixedPitch;
		sfx->FixedPitchMax = test.fixedPitchMax;
		fixture.renderer.lengthMs = 1000;
		FSoundChan* channel = fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, test.loop ? ChanLoop : decltype(ChanLoop) {}, id,
			test.volume, 1.f, nullptr, 0.f, test.startTime);
		ASSERT_NE(channel, nullptr);
		ASSERT_EQ(fixture.renderer.starts.size(), 1u);
		const StartRecord& start = fixture.renderer.starts[0];
		EXPECT_EQ(start.volume, test.expectedVolume);
		EXPECT_FLOAT_EQ(start.startTime, test.expectedStartTime);
		EXPECT_GE(start.pitch, test.pitchLow);
		EXPECT_LE(start.pitch, test.pitchHigh);
		EXPECT_EQ(channel->Pitch, start.pitch);
	}
}

TEST(SoundStart, InterfaceSoundsAndEvictedLoops)
{
	SoundFixture fixture;
	const FSoundID id = fixture.Define("s", 1);
	ASSERT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, ChanUI, id, 1, 0), nullptr);
	EXPECT_EQ(fixture.renderer.starts.back().startFlags, SNDF_NOPAUSE | SNDF_NOREVERB);

	fixture.renderer.giveVoices = false;
	EXPECT_EQ(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, id, 1, 0), nullptr);
	FSoundChan* loop = fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, ChanLoop, id, 1, 0);
	ASSERT_NE(loop, nullptr);
	EXPECT_TRUE(loop->ChanFlags & ChanEvicted);
	EXPECT_EQ(loop->VoiceHandle, nullptr);
	EXPECT_EQ(fixture.renderer.calls.back(), "MarkStartTime");
	// It starts once a voice is free again.
	fixture.renderer.giveVoices = true;
	fixture.engine.UpdateSounds(0);
	EXPECT_FALSE(loop->ChanFlags & ChanEvicted);
	EXPECT_NE(loop->VoiceHandle, nullptr);
}

TEST(SoundStart, NearLimitCountsCloseInstancesOnly)
{
	SoundFixture fixture;
	const FSoundID id = fixture.Define("limited", 1, 2);
	TestSource sources[4] = { { { 0, 0, 0 } }, { { 10, 0, 0 } }, { { 20, 0, 0 } }, { { 1000, 0, 0 } } };
	for (int i = 0; i < 2; i++)
		ASSERT_NE(fixture.engine.StartSound(SourceActor, &sources[i], nullptr, 1, 0, id, 1, 1), nullptr);
	EXPECT_EQ(fixture.engine.StartSound(SourceActor, &sources[2], nullptr, 1, 0, id, 1, 1), nullptr);
	EXPECT_NE(fixture.engine.StartSound(SourceActor, &sources[3], nullptr, 1, 0, id, 1, 1), nullptr);
	// The same actor on the same channel replaces its own sound.
	EXPECT_NE(fixture.engine.StartSound(SourceActor, &sources[0], nullptr, 1, 0, id, 1, 1), nullptr);
	EXPECT_EQ(fixture.engine.GetSoundPlayingInfo(-1, nullptr, id, -1), 3);
}

int ChannelsOf(SoundEngine& engine, const TestSource& source)
{
	int count = 0;
	for (FSoundChan* channel = engine.GetChannels(); channel != nullptr; channel = channel->NextChannel)
		if (channel->Source == &source) count++;
	return count;
}

TEST(SoundChannels, StoppingByChannel)
{
	SoundFixture fixture;
	const FSoundID id = fixture.Define("s", 1);
	TestSource actor { { 5, 5, 5 } };
	for (int channel = 1; channel <= 7; channel++)
		ASSERT_NE(fixture.engine.StartSound(SourceActor, &actor, nullptr, channel, 0, id, 1, 1), nullptr);
	fixture.engine.StopActorSounds(SourceActor, &actor, 5, 3);
	std::set<int> left;
	for (FSoundChan* channel = fixture.engine.GetChannels(); channel != nullptr; channel = channel->NextChannel)
		left.insert(channel->EntChannel);
	EXPECT_EQ(left, std::set<int>({ 1, 2, 6, 7 }));

	// Channel 0 never replaces; a second sound on channel 5 does.
	fixture.engine.StopActorSounds(SourceActor, &actor, 0, 0);
	EXPECT_EQ(ChannelsOf(fixture.engine, actor), 0);
	fixture.engine.StartSound(SourceActor, &actor, nullptr, 5, 0, id, 1, 1);
	fixture.engine.StartSound(SourceActor, &actor, nullptr, 0, 0, id, 1, 1);
	fixture.engine.StartSound(SourceActor, &actor, nullptr, 0, 0, id, 1, 1);
	EXPECT_EQ(ChannelsOf(fixture.engine, actor), 3);
	fixture.engine.StartSound(SourceActor, &actor, nullptr, 5, 0, id, 1, 1);
	EXPECT_EQ(ChannelsOf(fixture.engine, actor), 3);
	EXPECT_EQ(fixture.engine.GetSoundPlayingInfo(SourceActor, &actor, FSoundID(-1), 5), 1);
}

TEST(SoundChannels, RecordsAreReused)
{
	SoundFixture fixture;
	const FSoundID id = fixture.Define("s", 1);
	TestSource actor { { 0, 0, 0 } };
	std::set<FSoundChan*> records;
	for (int i = 0; i < 1010; i++)
	{
		FSoundChan* channel = fixture.engine.StartSound(SourceActor, &actor, nullptr, 1, 0, id, 1, 1);
		ASSERT_NE(channel, nullptr);
		if (i >= 10)
		{
			EXPECT_TRUE(records.count(channel)) << "new record at cycle " << i;
		}
		records.insert(channel);
		fixture.engine.StopChannel(channel);
	}
	EXPECT_LE(records.size(), 2u);
}

TEST(SoundChannels, RelinkingToNoSource)
{
	SoundFixture fixture;
	const FSoundID id = fixture.Define("s", 1);
	TestSource actor { { 1, 2, 3 } };
	FSoundChan* oneShot = fixture.engine.StartSound(SourceActor, &actor, nullptr, 1, 0, id, 1, 1);
	fixture.engine.StartSound(SourceActor, &actor, nullptr, 2, ChanLoop, id, 1, 1);
	const TVector3<float> where(1, 2, 3);
	fixture.engine.RelinkSound(SourceActor, &actor, nullptr, &where);
	ASSERT_EQ(fixture.engine.GetChannels(), oneShot);
	EXPECT_EQ(oneShot->NextChannel, nullptr) << "the looping sound stopped";
	EXPECT_EQ(oneShot->SourceType, SourceUnattached);
	EXPECT_EQ(oneShot->Point[2], 3.f);
}

struct RolloffCase
{
	const char* what;
	FRolloffInfo rolloff;
	float distance;
	float expected;
};

TEST(SoundRolloff, VolumeByDistance)
{
	SoundFixture fixture;
	const RolloffCase cases[] = {
		{ "log", { RolloffLog, 100, 2 }, 200, 1.f / 3 },
		{ "linear", { RolloffLinear, 100, 300 }, 200, 0.5f },
		{ "doom", { RolloffDoom, 100, 300 }, 200, float((std::pow(10.0, 0.5) - 1) / 9) },
		{ "custom without a curve", { RolloffCustom, 100, 300 }, 200, float((std::pow(10.0, 0.5) - 1) / 9) },
		{ "inside the minimum", { RolloffLinear, 100, 300 }, 100, 1.f },
		{ "beyond the maximum", { RolloffLinear, 100, 300 }, 300, 0.f },
	};
	for (const RolloffCase& test : cases)
	{
		SCOPED_TRACE(test.what);
		EXPECT_NEAR(fixture.engine.GetRolloff(&test.rolloff, test.distance), test.expected, 1e-6);
	}
	TArray<uint8_t> curve;
	for (int i = 0; i < 10; i++) curve.Push(uint8_t(127 - i * 10));
	fixture.engine.Init(curve);
	const FRolloffInfo custom { RolloffCustom, 100, 300 };
	EXPECT_NEAR(fixture.engine.GetRolloff(&custom, 200), 77 / 127.f, 1e-6); // index int(10 * 0.5)
	// A level above 127 is full volume, never more.
	TArray<uint8_t> loud;
	loud.Push(255);
	fixture.engine.Init(loud);
	EXPECT_EQ(fixture.engine.GetRolloff(&custom, 200), 1.f);
}

TEST(SoundChannels, EvictedOnOutputLossAndRestored)
{
	SoundFixture fixture;
	const FSoundID id = fixture.Define("s", 1);
	TestSource actor { { 0, 0, 0 } };
	FSoundChan* loop = fixture.engine.StartSound(SourceActor, &actor, nullptr, 1, ChanLoop, id, 1, 1);
	fixture.renderer.position = 1234;
	fixture.engine.EvictAllChannels();
	EXPECT_TRUE(loop->ChanFlags & ChanEvicted);
	EXPECT_TRUE(loop->ChanFlags & ChanAbsTime);
	EXPECT_EQ(loop->StartTime, 1234);
	fixture.engine.SetRestoreTime(10);
	fixture.engine.UpdateSounds(9);
	EXPECT_TRUE(loop->ChanFlags & ChanEvicted) << "waits for the restore time";
	fixture.engine.UpdateSounds(10);
	EXPECT_FALSE(loop->ChanFlags & ChanEvicted);
	EXPECT_EQ(fixture.renderer.starts.back().startFlags, SNDF_LOOP | SNDF_ABSTIME);
	EXPECT_EQ(fixture.renderer.starts.back().reuse, loop);
}

}
