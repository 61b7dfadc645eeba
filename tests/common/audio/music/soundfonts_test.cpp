// The soundfont manager: what the folder scan lists, finding and opening a
// soundfont, and the readers the music library reads a set through.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/audio/music/music_test_support.h"
#include "common/audio/music/soundfonts.h"
#include "console/config_file.h"
#include "filesystem/filesystem.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "utility/system_hooks.h"

using namespace musictest;

namespace
{

FConfigFile* SearchConfig = nullptr;

std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> SoundFont2()
{
	std::vector<uint8_t> bytes = Bytes(std::string("RIFF") + std::string(4, '\0') + "sfbkLIST");
	bytes.resize(64, 0);
	return bytes;
}

// The user's folders are a home of the test's own, with a configured
// search folder.
class SoundFonts : public MusicFixture
{
protected:
	void SetUp() override
	{
		MusicFixture::SetUp();
		const char* home = getenv("VELMOR_HOME");
		hadHome = home != nullptr;
		if (hadHome) savedHome = home;
		setenv("VELMOR_HOME", dir.path().c_str(), 1);
		savedGetConfig = SystemHooks.GetConfig;
		config.SetSection("SoundfontSearch.Directories", true);
		config.SetValueForKey("Path", (dir.path() / "extra").c_str(), true);
		SearchConfig = &config;
		SystemHooks.GetConfig = [] { return SearchConfig; };
		sfmanager.Clear();
	}
	void TearDown() override
	{
		sfmanager.Clear();
		SystemHooks.GetConfig = savedGetConfig;
		if (hadHome)
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
		MusicFixture::TearDown();
	}
	std::string UserFolder(const char* name) const
	{
		return (dir.path() / ".local/share/velmor/Velmor" / name).string();
	}

	FConfigFile config;
	FConfigFile* (*savedGetConfig)() = nullptr;
	std::string savedHome;
	bool hadHome = false;
};

}

TEST_F(SoundFonts, WhatTheScanLists)
{
	const std::string fonts = UserFolder("soundfonts") + "/", banks = UserFolder("fm_banks") + "/";
	const std::string extra = (dir.path() / "extra").string() + "/";
	dir.write(fonts.substr(dir.path().string().size() + 1) + "gm.sf2", SoundFont2());
	dir.write(fonts.substr(dir.path().string().size() + 1) + "patches.zip",
		testsupport::ZipBuilder().member("timidity.cfg", "dir .\n").member("a.pat", "x").build());
	dir.write(fonts.substr(dir.path().string().size() + 1) + "lonely.zip",
		testsupport::ZipBuilder().member("timidity.cfg", "dir .\n").build());
	dir.write(fonts.substr(dir.path().string().size() + 1) + "broken.zip", Bytes("PK\x03\x04 not really a zip"));
	dir.write(fonts.substr(dir.path().string().size() + 1) + "short.sf2", Bytes("RIFF!"));
	dir.write(banks.substr(dir.path().string().size() + 1) + "opl.wopl", Bytes("WOPL3-BANK"));
	dir.write(banks.substr(dir.path().string().size() + 1) + "oplx.wopl", Bytes("WOPL3-BANK\x01"));
	dir.write(banks.substr(dir.path().string().size() + 1) + "opn.wopn", Bytes(std::string("WOPN2-B2NK") + '\0'));
	dir.write("extra/gm.zip", testsupport::ZipBuilder().member("timidity.cfg", "x").member("b.pat", "y").build());
	dir.write("extra/other.sf2", SoundFont2());

	PrintCapture capture;
	I_InitSoundFonts();
	EXPECT_EQ(capture.Take(), "") << "files that are no soundfont are skipped without a word";
	struct Listed
	{
		std::string name, path;
		int kind;
	};
	std::vector<Listed> listed;
	for (const FSoundFontEntry& entry : sfmanager.GetList())
		listed.push_back({ entry.mNameExt.GetChars(), entry.mFilename.GetChars(), entry.type });
	const std::vector<std::tuple<std::string, std::string, int>> expected = {
		{ "gm.sf2", fonts + "gm.sf2", SFKIND_SF2 },
		{ "patches.zip", fonts + "patches.zip", SFKIND_GUS },
		{ "opl.wopl", banks + "opl.wopl", SFKIND_WOPL },
		{ "opn.wopn", banks + "opn.wopn", SFKIND_WOPN },
		{ "other.sf2", extra + "other.sf2", SFKIND_SF2 },
	};
	ASSERT_EQ(listed.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++)
	{
		EXPECT_EQ(listed[i].name, std::get<0>(expected[i]));
		EXPECT_EQ(listed[i].path, std::get<1>(expected[i]));
		EXPECT_EQ(listed[i].kind, std::get<2>(expected[i]));
	}

	testsupport::Developer developer;
	const FSoundFontEntry* found = sfmanager.FindSoundFont("", SFKIND_SF2);
	ASSERT_NE(found, nullptr);
	EXPECT_STREQ(found->mNameExt.GetChars(), "gm.sf2");
	EXPECT_EQ(capture.Take(), "Found compatible soundfont gm.sf2\n");
	found = sfmanager.FindSoundFont("OTHER", SFKIND_SF2);
	ASSERT_NE(found, nullptr);
	EXPECT_STREQ(found->mNameExt.GetChars(), "other.sf2");
	capture.Take();
	found = sfmanager.FindSoundFont("nothing", SFKIND_WOPN | SFKIND_GUS);
	ASSERT_NE(found, nullptr);
	EXPECT_STREQ(found->mNameExt.GetChars(), "patches.zip");
	EXPECT_EQ(capture.Take(), "Unable to find nothing soundfont. Falling back to patches.zip\n");
	sfmanager.Clear();
	EXPECT_EQ(sfmanager.FindSoundFont("", SFKIND_SF2), nullptr);
}

TEST_F(SoundFonts, ReadersAndTheirSearchPaths)
{
	const std::string font = dir.write("gm.sf2", SoundFont2()).string();
	FSoundFontReader* reader = sfmanager.OpenSoundFont(font.c_str(), SFKIND_SF2);
	ASSERT_NE(reader, nullptr);
	std::string name;
	FileSys::FileReader config = reader->Open(nullptr, name);
	ASSERT_TRUE(config.isOpen());
	EXPECT_EQ(name, "timidity.cfg");
	char line[256] = {};
	config.Read(line, sizeof(line) - 1);
	EXPECT_EQ(std::string(line), "soundfont \"" + font + "\"\n");
	EXPECT_TRUE(reader->Open(font.c_str(), name).isOpen()) << "its own file only";
	EXPECT_FALSE(reader->Open((dir.path() / "other").c_str(), name).isOpen());
	// The library owns the record once it has it, and closes it itself.
	TonaryCustomReader_* record = reader->open_interface(nullptr);
	ASSERT_NE(record, nullptr);
	char head[10] = {};
	EXPECT_EQ(record->read(record, head, 9), 9);
	EXPECT_STREQ(head, "soundfont");
	EXPECT_EQ(record->tell(record), 9);
	record->close(record);
	reader->Release();

	// A patch set in a folder: relative names look through the search paths
	// from the newest; adding a path again moves it to the end.
	dir.write("set/timidity.cfg", "dir .\n");
	dir.write("set/a/x.pat", "from a");
	dir.write("set/b/x.pat", "from b");
	const std::string cfg = (dir.path() / "set/timidity.cfg").string();
	reader = sfmanager.OpenSoundFont(cfg.c_str(), SFKIND_GUS);
	ASSERT_NE(reader, nullptr);
	EXPECT_EQ(reader->MainConfigName(), FString(((dir.path() / "set").string() + "/timidity.cfg").c_str()));
	const std::string a = (dir.path() / "set/a").string(), b = (dir.path() / "set/b").string();
	reader->AddPath(a.c_str());
	reader->AddPath(b.c_str());
	reader->AddPath((a + "/").c_str());
	ASSERT_EQ(reader->SearchPaths().Size(), 2u);
	EXPECT_EQ(reader->SearchPaths()[1], FString((a + "/").c_str()));
	auto [file, foundName] = reader->LookupFile("x.pat");
	ASSERT_TRUE(file.isOpen());
	EXPECT_EQ(foundName, FString((a + "/x.pat").c_str()));
	reader->Release();

	// A zipped patch set reads its members before the disk.
	const std::string zip = dir.write("gus.zip",
		testsupport::ZipBuilder().member("timidity.cfg", "source zip").member("p.pat", "pat").build()).string();
	reader = sfmanager.OpenSoundFont(zip.c_str(), SFKIND_GUS);
	ASSERT_NE(reader, nullptr);
	FileSys::FileReader member = reader->Open(nullptr, name);
	ASSERT_TRUE(member.isOpen());
	char text[16] = {};
	member.Read(text, 10);
	EXPECT_STREQ(text, "source zip");
	reader->AddPath("relative");
	reader->AddPath("");
	EXPECT_EQ(reader->SearchPaths().Size(), 1u) << "absolute paths allowed, empty ones not";
	reader->Release();

	EXPECT_EQ(sfmanager.OpenSoundFont(nullptr, SFKIND_SF2), nullptr);
	EXPECT_EQ(sfmanager.OpenSoundFont("nothing", SFKIND_SF2), nullptr);
}

TEST_F(SoundFonts, APatchSetInTheGameData)
{
	const std::string archive = dir.write("set.pk3", testsupport::ZipBuilder().member("gus.cfg", "lump set").build()).string();
	std::vector<std::string> files = { archive };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	dir.write("gus.cfg", "disk set");
	FSoundFontReader* reader = sfmanager.OpenSoundFont("gus.cfg", SFKIND_GUS);
	ASSERT_NE(reader, nullptr);
	std::string name;
	FileSys::FileReader config = reader->Open(nullptr, name);
	ASSERT_TRUE(config.isOpen());
	char text[16] = {};
	config.Read(text, 8);
	EXPECT_STREQ(text, "lump set") << "the lump wins over a file of the same name";
	EXPECT_FALSE(reader->Open("/etc/passwd", name).isOpen()) << "no absolute paths out of the game data";
	reader->Release();
}
