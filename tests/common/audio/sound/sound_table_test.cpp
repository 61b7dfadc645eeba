// The sound table: lookups, links between entries on one lump, loading.

#include <gtest/gtest.h>

#include "common/audio/sound/recording_renderer.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

using namespace soundtest;

namespace
{

TEST(SoundTable, EntriesOnOneLumpShareOneLoad)
{
	SoundFixture fixture;
	const FSoundID a = fixture.Define("a", 7);
	const FSoundID b = fixture.Define("b", 7);
	ASSERT_EQ(a.index(), 1);
	ASSERT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, a, 1, 0), nullptr);
	EXPECT_EQ(fixture.engine.reads[7], 1);
	testsupport::Developer developer;
	PrintCapture capture;
	ASSERT_NE(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, b, 1, 0), nullptr);
	EXPECT_EQ(capture.Take(), "Linked b to a (1)\n");
	EXPECT_EQ(fixture.engine.reads[7], 1);
	EXPECT_EQ(fixture.renderer.loads, 1);
	EXPECT_EQ(fixture.engine.GetSfx(b)->LinkId, 1);
}

TEST(SoundTable, RawEntriesLinkOnlyAtTheSameRate)
{
	SoundFixture fixture;
	const FSoundID first = fixture.Define("raw/first", 3);
	const FSoundID other = fixture.Define("raw/other", 3);
	const FSoundID same = fixture.Define("raw/same", 3);
	for (const auto& [id, rate] : { std::pair { first, 11025 }, std::pair { other, 22050 }, std::pair { same, 11025 } })
	{
		fixture.engine.GetSfx(id)->LoadRaw = true;
		fixture.engine.GetSfx(id)->RawSampleRate = rate;
		fixture.engine.MarkUsed(id);
	}
	fixture.engine.CacheMarkedSounds();
	EXPECT_EQ(fixture.engine.GetSfx(other)->LinkId, -1);
	EXPECT_EQ(fixture.engine.GetSfx(same)->LinkId, first.index());
	EXPECT_EQ(fixture.renderer.loads, 2);
	ASSERT_EQ(fixture.renderer.rawLoads.size(), 2u);
	EXPECT_EQ(fixture.renderer.rawLoads[1].frequency, 22050);
	// A raw entry plays the whole lump as 8-bit samples, header and all.
	EXPECT_EQ(fixture.renderer.rawLoads[0].data.size(), DmxSound().size());
}

TEST(SoundTable, Lookups)
{
	SoundFixture fixture;
	fixture.Define("twice", 1);
	const FSoundID later = fixture.Define("twice", 2);
	EXPECT_EQ(fixture.engine.FindSound("nope").index(), 0);
	EXPECT_EQ(fixture.engine.FindSound(nullptr).index(), 0);
	EXPECT_EQ(fixture.engine.FindSoundByLump(-1).index(), 0);
	EXPECT_EQ(fixture.engine.FindSound("TWICE"), later);
	EXPECT_EQ(fixture.engine.FindSoundByLump(1).index(), 1);
	fixture.engine.GetSfx(later)->ResId = 44;
	EXPECT_EQ(fixture.engine.FindSoundByResID(44).index(), 0) << "not hashed yet";
	EXPECT_EQ(fixture.engine.FindSoundByResIDNoHash(44), later);
	fixture.engine.HashSounds();
	EXPECT_EQ(fixture.engine.FindSoundByResID(44), later);
}

TEST(SoundTable, TentativeEntriesAreFoundButDoNotPlay)
{
	SoundFixture fixture;
	const FSoundID tentative = fixture.engine.FindSoundTentative("later/defined", 2);
	EXPECT_EQ(fixture.engine.FindSoundTentative("later/defined", 2), tentative);
	fixture.engine.HashSounds();
	EXPECT_EQ(fixture.engine.FindSound("later/defined"), tentative);
	EXPECT_FALSE(fixture.engine.isValidSoundId(tentative));
	EXPECT_EQ(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, tentative, 1, 0), nullptr);
}

TEST(SoundTable, UnplayableDataBecomesTheEmptySoundAndIsNotReadAgain)
{
	SoundFixture fixture;
	fixture.engine.lumps[5] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	const FSoundID id = fixture.Define("short", 5);
	EXPECT_EQ(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, id, 1, 0), nullptr);
	EXPECT_EQ(fixture.engine.GetSfx(id)->LumpNum, -1);
	EXPECT_EQ(fixture.engine.StartSound(SourceNone, nullptr, nullptr, 0, 0, id, 1, 0), nullptr);
	EXPECT_EQ(fixture.engine.reads[5], 1);
}

TEST(SoundTable, DataIsDecodedByItsKind)
{
	SoundFixture fixture;
	std::vector<uint8_t> voc(26, 0);
	memcpy(voc.data(), "Creative Voice File\x1a", 20);
	// One sound block at 1000000 / (256 - 165) = 10989 Hz, 8-bit, 4 samples.
	voc.insert(voc.end(), { 1, 6, 0, 0, 165, 0, 10, 20, 30, 40, 0 });
	fixture.engine.lumps[1] = voc;
	std::vector<uint8_t> overlong = DmxSound(10);
	overlong[4] = 200; // more samples than the lump holds: not a DMX sound
	fixture.engine.lumps[2] = overlong;
	fixture.engine.lumps[3] = DmxSound(10);
	fixture.engine.lumps[3][2] = 0;
	fixture.engine.lumps[3][3] = 0; // rate 0 means 11025
	const FSoundID vocSound = fixture.Define("voc", 1);
	const FSoundID overlongSound = fixture.Define("overlong", 2);
	const FSoundID dmxSound = fixture.Define("dmx", 3);
	for (FSoundID id : { vocSound, overlongSound, dmxSound }) fixture.engine.MarkUsed(id);
	fixture.engine.CacheMarkedSounds();
	ASSERT_EQ(fixture.renderer.rawLoads.size(), 2u);
	EXPECT_EQ(fixture.renderer.rawLoads[0].data, std::vector<uint8_t>({ 10, 20, 30, 40 }));
	EXPECT_EQ(fixture.renderer.rawLoads[0].frequency, 10989);
	EXPECT_EQ(fixture.renderer.rawLoads[1].frequency, 11025);
	EXPECT_EQ(fixture.renderer.rawLoads[1].data.size(), 10u);
	EXPECT_EQ(std::count(fixture.renderer.calls.begin(), fixture.renderer.calls.end(), "LoadSound"), 1);
}

TEST(SoundTable, RandomListsAndLengths)
{
	SoundFixture fixture;
	const FSoundID a = fixture.Define("a", 1);
	const FSoundID b = fixture.Define("b", 2);
	const FSoundID header = FSoundID(fixture.engine.AddSoundLump("r", -1, 0, -1, 2));
	TArray<FSoundID> choices;
	choices.Push(a);
	choices.Push(b);
	fixture.engine.AddRandomSound(header, choices);
	fixture.engine.HashSounds();
	EXPECT_TRUE(fixture.engine.isValidSoundId(header));
	EXPECT_EQ(fixture.engine.GetSfx(header)->NearLimit, -1);
	for (int i = 0; i < 20; i++)
	{
		const FSoundID picked = fixture.engine.PickReplacement(header);
		EXPECT_TRUE(picked == a || picked == b);
	}
	fixture.renderer.lengthMs = 700;
	EXPECT_EQ(fixture.engine.GetMSLength(header), 700);
	EXPECT_EQ(fixture.engine.GetMSLength(FSoundID(0)), 0);
}

}
