// The announcement's TXT record: what the launcher's selection becomes, and
// what the reader makes of any bytes a device on the network sends.

#include <random>

#include <gtest/gtest.h>

#include "app/multiplayer/multiplayer_fixtures.h"
#include "multiplayer/txt_record.h"

using multiplayertest::SelectionFixture;
using multiplayertest::Text;

namespace
{

struct TXTRecordTest : SelectionFixture, testing::Test
{
};

TEST_F(TXTRecordTest, SelectionBecomesTheRecord)
{
	struct Case
	{
		std::optional<std::string> base;
		std::vector<std::string> addOns;
		std::optional<std::string> iwad;
		std::optional<std::string> mods;
		std::vector<std::string> split;
	};
	const Case cases[] = {
		{"DOOM2.WAD", {}, "DOOM II", std::nullopt, {}},
		{"MyGame.WAD", {}, "MyGame.WAD", std::nullopt, {}},
		{"doom2.wad", {"a.pk3", "x,y.wad"}, "DOOM II", "a.pk3,x,y.wad", {"a.pk3", "x", "y.wad"}},
		// An add-on named like a known base game is announced by its title.
		{"freedoom2.wad", {"b.pk3", "doom.wad", "a.wad"}, "Freedoom: Phase 2", "b.pk3,DOOM,a.wad",
			{"b.pk3", "DOOM", "a.wad"}},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(*test.base);
		select(test.base, test.addOns);
		const auto record = AnnouncementTXTRecord(&model);
		ASSERT_TRUE(record);
		const TXTDictionary dictionary = DecodeTXTRecord(*record);
		EXPECT_EQ(dictionary.size(), test.mods ? 2u : 1u);
		EXPECT_EQ(dictionary.at("iwad"), *test.iwad);
		if (test.mods)
		{
			EXPECT_EQ(dictionary.at("mods"), *test.mods);
			EXPECT_EQ(SplitModList(dictionary.at("mods")), test.split);
		}
	}

	// The exact wire bytes of the simplest record.
	select("DOOM2.WAD", {});
	EXPECT_EQ(Text(*AnnouncementTXTRecord(&model)), "\x0C" "iwad=DOOM II");
}

TEST_F(TXTRecordTest, NoBaseGameNoRecord)
{
	select(std::nullopt, {"a.pk3", "b.wad"});
	EXPECT_FALSE(AnnouncementTXTRecord(&model));
	EXPECT_FALSE(AnnouncementTXTRecord(nullptr));
}

TEST_F(TXTRecordTest, LongAddOnListIsCutAfterTheLastWholeName)
{
	// 30 names of 20 bytes: "mods=" and 11 names with their commas take
	// 5 + 11 * 20 + 10 = 235 bytes, a 12th would need 256.
	std::vector<std::string> addOns;
	for (int index = 0; index < 30; index++)
	{
		char name[32];
		snprintf(name, sizeof name, "addon-number-%03d.pk3", index);
		addOns.push_back(name);
	}
	select("doom2.wad", addOns);
	const auto record = AnnouncementTXTRecord(&model);
	ASSERT_TRUE(record);
	const TXTDictionary dictionary = DecodeTXTRecord(*record);
	const std::vector<std::string> kept = SplitModList(dictionary.at("mods"));
	ASSERT_EQ(kept.size(), 11u);
	EXPECT_EQ(kept.back(), "addon-number-010.pk3");
	EXPECT_LE(dictionary.at("mods").size() + 5, MaxTXTEntrySize);
	EXPECT_EQ(said.take(),
		std::vector<std::string>{"The announced add-on list is cut to fit its TXT entry: 19 of 30 names left out"});

	// A name that fits exactly to the 255th byte is kept whole.
	select("doom2.wad", {std::string(250, 'a')});
	EXPECT_EQ(DecodeTXTRecord(*AnnouncementTXTRecord(&model)).at("mods").size(), 250u);
	EXPECT_TRUE(said.take().empty());
}

TEST(TXTRecordCodec, EncoderLeavesOutWhatCannotBeWritten)
{
	launchertest::DiagnosticCapture said;
	const TXTDictionary dictionary = {{"", "x"}, {"a=b", "c"}, {"big", std::string(252, 'v')}, {"ok", ""}};
	EXPECT_EQ(Text(EncodeTXTRecord(dictionary)), "\x03ok=");
	EXPECT_EQ(said.take().size(), 3u);
}

TEST(TXTRecordCodec, BadEntriesAreSkippedAndWhatCameBeforeIsKept)
{
	const std::string valid = "\x0C" "iwad=DOOM II";
	struct Case
	{
		const char* what;
		std::string bytes;
		TXTDictionary alone;
	};
	const Case cases[] = {
		{"length past the end", std::string("\x20mods=a.pk3", 11), {}},
		{"no equals sign", std::string("\x04mods", 5), {}},
		{"empty key", std::string("\x04=abc", 5), {}},
		{"repeated key", std::string("\x06mods=a\x06mods=b", 14), {{"mods", "a"}}},
		{"zero-length entry", std::string("\x00\x06mods=a", 8), {{"mods", "a"}}},
		{"lone length byte", std::string("\x05", 1), {}},
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.what);
		const auto decode = [](const std::string& bytes) {
			return DecodeTXTRecord(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
		};
		EXPECT_EQ(decode(test.bytes), test.alone);
		TXTDictionary after = test.alone;
		after.emplace("iwad", "DOOM II");
		EXPECT_EQ(decode(valid + test.bytes), after);
	}
	// A repeated key keeps its first value even when the first came before.
	const std::string twice = valid + "\x0Ciwad=Heretic";
	EXPECT_EQ(DecodeTXTRecord(std::span(reinterpret_cast<const uint8_t*>(twice.data()), twice.size())).at("iwad"),
		"DOOM II");
}

TEST(TXTRecordCodec, HostileRecordsDecodeWithinTheirBytes)
{
	std::mt19937 random(196);
	TXTRecordData noise(MaxTXTRecordSize);
	for (uint8_t& byte : noise)
		byte = uint8_t(random());
	const TXTDictionary fromNoise = DecodeTXTRecord(noise);
	for (const auto& [key, value] : fromNoise)
		EXPECT_LE(key.size() + 1 + value.size(), MaxTXTEntrySize);

	// 255 entries of 255 bytes, each a distinct key: all of them are read.
	TXTRecordData full;
	for (int index = 0; index < 255; index++)
	{
		char key[8];
		snprintf(key, sizeof key, "k%03d=", index);
		full.push_back(255);
		full.insert(full.end(), key, key + 5);
		full.insert(full.end(), 250, uint8_t(0xFF));
	}
	const TXTDictionary fromFull = DecodeTXTRecord(full);
	ASSERT_EQ(fromFull.size(), 255u);
	EXPECT_EQ(fromFull.at("k254"), std::string(250, '\xFF'));
}

TEST(TXTRecordCodec, LogFormShowsHostileBytesEscaped)
{
	const TXTDictionary dictionary = {{"iwad", "DOOM II"}, {"mods", "a\nb\xC3\"\\\xC3\xA9"}};
	EXPECT_EQ(DescribeTXTDictionary(dictionary), R"(["iwad": "DOOM II", "mods": "a\x0Ab\xC3\"\\é"])");
	EXPECT_EQ(DescribeTXTDictionary({}), "[:]");
	EXPECT_TRUE(IsPrintableUTF8("Phase 2 é"));
	for (const std::string_view bad : {"a\nb", "\xC3", "\xED\xA0\x80", "\xC0\xAF", "tab\t"})
		EXPECT_FALSE(IsPrintableUTF8(bad)) << bad;
}

}
