// The launcher's records: file names and identity, display names, the
// stored form of configurations, and the network game's stored form and
// engine words.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <unordered_set>

#include "launcher_fixtures.h"
#include "shared/launcher_config.h"
#include "shared/multiplayer_config.h"
#include "shared/plist/binary_property_list.h"
#include "shared/velmor_file.h"

namespace
{

TEST(VelmorFileTest, FileNameIsTheLastPathComponent)
{
	const struct
	{
		const char* path;
		const char* fileName;
	} cases[] = {
		{"/docs/DOOM2.WAD", "DOOM2.WAD"},
		{"maps.pk3", "maps.pk3"},
		{"/docs/folder.wad/", "folder.wad"},
		{"/docs/folder.wad//", "folder.wad"},
		{"/", "/"},
		{"", ""},
	};
	for (const auto& row : cases)
		EXPECT_EQ(VelmorFile::decoded(row.path).fileName(), row.fileName) << row.path;
}

TEST(VelmorFileTest, KnownBaseGamesShowTheirTitlesWhateverTheirCase)
{
	const struct
	{
		const char* path;
		const char* displayName;
	} cases[] = {
		{"/docs/FREEDOOM1.WAD", "Freedoom: Phase 1"},
		{"/docs/doom2.wad", "DOOM II"},
		{"DOOM2.WAD", "DOOM II"},
		{"/docs/Strife1.wad", "Strife: Quest for the Sigil"},
		{"/docs/freedoom.wad", "freedoom.wad"},
		{"/docs/doom2.wad.bak", "doom2.wad.bak"},
		{"/docs/Plutonia.WAD", "The Plutonia Experiment"},
		{"/usr/share/games/doom/freedm.wad", "FreeDM"},
		{"/docs/HEXDD.WAD", "Hexen: Deathkings of the Dark Citadel"},
		{"/docs/doom1.wad", "DOOM Shareware"},
	};
	for (const auto& row : cases)
		EXPECT_EQ(VelmorFile::decoded(row.path).displayName(), row.displayName) << row.path;
}

// Every file name the engine's base-game search looks for (its IWADINFO's
// file names and the names it tries in every folder) is a base game the
// launcher knows, so that whatever the engine finds is offered among the
// games under a game name.
TEST(VelmorFileTest, EveryFileNameTheEngineLooksForIsAKnownBaseGame)
{
	std::ifstream file(ENGINE_IWADINFO);
	ASSERT_TRUE(file) << ENGINE_IWADINFO;
	std::set<std::string> names;
	bool inNames = false;
	const std::regex fileName(R"re("([^"]+\.wad)")re", std::regex::icase);
	for (std::string line; std::getline(file, line);)
	{
		if (line.starts_with("Names"))
			inNames = true;
		else if (line.starts_with("}"))
			inNames = false;
		if (inNames || line.find("IWadName") != std::string::npos)
		{
			for (std::sregex_iterator match(line.begin(), line.end(), fileName), end; match != end; ++match)
				names.insert((*match)[1].str());
		}
	}
	EXPECT_GE(names.size(), 16u) << "the list was read";
	for (const std::string& name : names)
	{
		const VelmorFile found = VelmorFile::decoded("/usr/share/games/doom/" + name);
		EXPECT_NE(found.displayName(), name) << name << " has no game name";
	}
}

TEST(VelmorFileTest, SameFileNameInTwoFoldersIsOneFile)
{
	VelmorFile first = VelmorFile::decoded("/a/maps.wad");
	const VelmorFile second = VelmorFile::decoded("/b/maps.wad");
	first.category = FileCategory::graphics;
	first.fileAddedDate = Date{5};
	EXPECT_EQ(first, second);
	EXPECT_EQ(std::hash<VelmorFile>()(first), std::hash<VelmorFile>()(second));
	EXPECT_EQ(first.id(), second.id());
	EXPECT_NE(first, VelmorFile::decoded("/a/Maps.wad"));
	const std::unordered_set<VelmorFile> files = {first, second, VelmorFile::decoded("/c/other.wad")};
	EXPECT_EQ(files.size(), 2u);
}

TEST(VelmorFileTest, DecodedFileKeepsTheEpochWhileTheConstructorAsksTheFileSystem)
{
	testsupport::TempDir folder;
	const std::time_t before = std::time(nullptr);
	const std::string path = folder.write("mod.pk3", "x").string();

	const VelmorFile decoded = VelmorFile::decoded(path);
	EXPECT_EQ(decoded.category, FileCategory(FileCategory::addOns));
	EXPECT_EQ(decoded.fileAddedDate.unixTime(), 0.0);

	const VelmorFile made(path);
	EXPECT_EQ(made.category, FileCategory(FileCategory::addOns));
	EXPECT_GE(made.fileAddedDate.unixTime(), double(before) - 2);

	const VelmorFile missing((folder.path() / "gone.pk3").string());
	EXPECT_EQ(missing.fileAddedDate.unixTime(), 0.0);
}

PropertyValue RoundTrip(const PropertyValue& value)
{
	return *ReadBinaryPropertyList(*WriteBinaryPropertyList(value));
}

TEST(LauncherConfigTest, StoredFormReadsBackAndLeavesAnAbsentLaunchTimeOut)
{
	const LauncherConfig launched{"Doom", "doom2.wad", {"a.pk3", "b.wad"}, Date{700000000.25}};
	const LauncherConfig never{"Über", "freedoom1.wad", {}, std::nullopt};
	for (const LauncherConfig& config : {launched, never})
	{
		const auto decoded = LauncherConfig::decode(RoundTrip(config.encoded()));
		ASSERT_TRUE(decoded) << config.name;
		EXPECT_EQ(*decoded, config);
	}
	EXPECT_FALSE(never.encoded().asDictionary()->contains("lastRanAt"));
	EXPECT_TRUE(launched.encoded().asDictionary()->find("lastRanAt")->asDate());

	const auto withoutTime = LauncherConfig::decode(PropertyDictionary{
		{"name", "x"}, {"baseIWADName", "doom.wad"}, {"argumentsByName", PropertyValue::Array{}}});
	ASSERT_TRUE(withoutTime);
	EXPECT_FALSE(withoutTime->lastRanAt);
	EXPECT_TRUE(withoutTime->argumentsByName.empty());
}

TEST(LauncherConfigTest, MissingOrMistypedFieldFailsTheRecord)
{
	const PropertyDictionary whole = {{"name", "x"}, {"baseIWADName", "doom.wad"},
		{"argumentsByName", PropertyValue::Array{"a.pk3"}}, {"lastRanAt", Date{1}}};
	const struct
	{
		const char* key;
		PropertyValue replacement;
		const char* description;
	} cases[] = {
		{"name", 3, "Expected a string. (at [0].name)"},
		{"baseIWADName", PropertyValue::Array{}, "Expected a string. (at [0].baseIWADName)"},
		{"argumentsByName", "a.pk3", "Expected an array. (at [0].argumentsByName)"},
		{"argumentsByName", PropertyValue::Array{"a", 2}, "Expected a string. (at [0].argumentsByName[1])"},
		{"lastRanAt", "yesterday", "Expected a date. (at [0].lastRanAt)"},
	};
	for (const auto& row : cases)
	{
		PropertyDictionary damaged = whole;
		damaged.set(row.key, row.replacement);
		DecodingError error;
		EXPECT_FALSE(LauncherConfig::decode(damaged, &error, "[0]")) << row.key;
		EXPECT_EQ(error.description(), row.description);
	}
	for (const char* key : {"name", "baseIWADName", "argumentsByName"})
	{
		PropertyDictionary missing = whole;
		missing.erase(key);
		DecodingError error;
		EXPECT_FALSE(LauncherConfig::decode(missing, &error)) << key;
		EXPECT_EQ(error.kind, DecodingError::Kind::KeyNotFound);
	}
}

TEST(LauncherConfigTest, ConfigurationsAreEqualFieldByField)
{
	const LauncherConfig base{"Doom", "doom2.wad", {"a.pk3", "b.pk3"}, Date{10}};
	LauncherConfig later = base;
	later.lastRanAt = Date{11};
	LauncherConfig reordered = base;
	reordered.argumentsByName = {"b.pk3", "a.pk3"};
	LauncherConfig never = base;
	never.lastRanAt.reset();
	EXPECT_EQ(base, LauncherConfig(base));
	EXPECT_EQ(std::hash<LauncherConfig>()(base), std::hash<LauncherConfig>()(LauncherConfig(base)));
	for (const LauncherConfig& other : {later, reordered, never})
		EXPECT_NE(base, other);
	EXPECT_EQ(later.id(), "Doom");
}

TEST(LauncherConfigTest, FromFilesStoresFileNamesOnly)
{
	const LauncherConfig config = LauncherConfig::fromFiles("Run", VelmorFile::decoded("/docs/DOOM2.WAD"),
		{VelmorFile::decoded("/docs/b.pk3"), VelmorFile::decoded("lights2.pk3")}, std::nullopt);
	EXPECT_EQ(config.baseIWADName, "DOOM2.WAD");
	EXPECT_EQ(config.argumentsByName, (std::vector<std::string>{"b.pk3", "lights2.pk3"}));
	EXPECT_FALSE(config.lastRanAt);
}

TEST(MultiplayerConfigTest, EngineWords)
{
	using Words = std::vector<std::string>;
	const struct
	{
		const char* label;
		MultiplayerConfig config;
		Words words;
	} cases[] = {
		{"host, deathmatch, map, no skill", MultiplayerConfig::host(4, true, "MAP01"),
			{"-host", "4", "-deathmatch", "+map", "MAP01", "-extratic"}},
		{"host, co-op, empty map and skill", MultiplayerConfig::host(2, false, "", ""),
			{"-host", "2", "+map", "", "-skill", "", "-extratic"}},
		{"host, nothing optional", MultiplayerConfig::host(3, false), {"-host", "3", "-extratic"}},
		{"host, skill only", MultiplayerConfig::host(8, false, std::nullopt, "4"),
			{"-host", "8", "-skill", "4", "-extratic"}},
		{"join", MultiplayerConfig::player("A"), {"-join", "A", "-extratic"}},
	};
	for (const auto& row : cases)
		EXPECT_EQ(row.config.engineArguments(), row.words) << row.label;
}

TEST(MultiplayerConfigTest, StoredFormNamesExactlyOneCase)
{
	for (const MultiplayerConfig& config : {MultiplayerConfig::host(4, true, "MAP01"),
			 MultiplayerConfig::host(2, false, "", ""), MultiplayerConfig::player("192.168.1.2:5029")})
		EXPECT_EQ(MultiplayerConfig::decode(RoundTrip(config.encoded())), config);

	const PropertyDictionary host = {{"numPlayers", 2}, {"isDeathmatch", false}};
	const PropertyDictionary player = {{"joinIpAddress", "A"}};
	for (const PropertyDictionary& object : {PropertyDictionary{{"host", host}, {"player", player}},
			 PropertyDictionary{}, PropertyDictionary{{"x", 1}}})
	{
		DecodingError error;
		EXPECT_FALSE(MultiplayerConfig::decode(object, &error));
		EXPECT_EQ(error.kind, DecodingError::Kind::TypeMismatch);
		EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.");
	}
	const auto decoded = MultiplayerConfig::decode(PropertyDictionary{{"host", host}, {"x", 1}});
	EXPECT_EQ(decoded, MultiplayerConfig::host(2, false));
	ASSERT_TRUE(decoded && decoded->asHost());
	EXPECT_FALSE(decoded->asHost()->mapName);
	EXPECT_FALSE(decoded->asHost()->skillLevel);

	DecodingError error;
	EXPECT_FALSE(MultiplayerConfig::decode(PropertyDictionary{{"host", PropertyDictionary{{"numPlayers", 2}}}}, &error));
	EXPECT_EQ(error.description(), "No value for the key \"isDeathmatch\". (at host)");
	EXPECT_FALSE(MultiplayerConfig::decode(PropertyDictionary{{"player", PropertyDictionary{{"joinIpAddress", 7}}}},
		&error));
	EXPECT_EQ(error.description(), "Expected a string. (at player.joinIpAddress)");
}

}
