#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "game/configuration/configuration.h"
#include "game/configuration/game_config_file.h"
#include "game/configuration/iwad.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"

using testsupport::TempDir;
using testsupport::WadBuilder;
using testsupport::ZipBuilder;

namespace
{

// The error text a parse raises, "" when it raises none.
std::string ParseError(const std::string& text, FIWADInfo* result = nullptr)
{
	FIWadManager manager;
	try
	{
		manager.ParseIWadInfo("test", text.data(), int(text.size()), result);
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}

FIWADInfo ParseOne(const std::string& text)
{
	FIWadManager manager;
	manager.ParseIWadInfo("test", text.data(), int(text.size()));
	EXPECT_EQ(manager.GetNumIWADs(), 1u);
	return manager.GetNumIWADs() > 0 ? manager.GetIWadInfo(0) : FIWADInfo();
}

std::string SourceIwadInfo()
{
	std::ifstream file(std::string(VELMOR_SOURCE_DIR) + "/data/velmor/iwadinfo.txt");
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

const char* const fixtureIwadInfo = R"(
IWAD
{
	Name = "Game Two"
	Autoname = "doom.two"
	Game = Doom
	Config = "Doom"
	IWadname = "two.wad"
	MustContain = "MAP01", "TWO"
}
IWAD
{
	Name = "Game One"
	Autoname = "doom.one"
	Game = Doom
	IWadname = "one.wad"
	MustContain = "E1M1", "ONE"
}
NAMES { "two.wad" "one.wad" }
ORDER { "Game Two" "Game One" }
)";

std::vector<uint8_t> GameTwoWad()
{
	return WadBuilder(true).marker("MAP01").lump("TWO", "2").build();
}

std::vector<uint8_t> GameOneWad()
{
	return WadBuilder(true).marker("E1M1").lump("ONE", "1").build();
}

// Each test has its own home, argument list, configuration and search
// folders; the process-wide picker flags start clear.
class IWadSearch : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* oldHome = getenv("VELMOR_HOME");
		hadHome = oldHome != nullptr;
		if (hadHome) savedHome = oldHome;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		savedArgs = Args;
		Args = &args;
		args.AppendArg("velmor");
		IWad_ResetProcessFlags();
		queryiwad = false;
		defaultiwad = "";
	}

	void TearDown() override
	{
		delete ::GameConfig;
		::GameConfig = nullptr;
		Args = savedArgs;
		if (hadHome)
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
		queryiwad = true;
		defaultiwad = "";
		IWad_ResetProcessFlags();
		// Every manager loads the engine archive's texts; leave none behind.
		FileSys::FileSystem none;
		LocalStrings.LoadStrings(none, "auto");
	}

	// The configuration searches exactly these folders.
	void UseSearchFolders(const std::vector<std::string>& folders)
	{
		std::string ini = "[IWADSearch.Directories]\n";
		for (const std::string& folder : folders) ini += "Path=" + folder + "\n";
		home.write(".config/velmor/velmor.ini", ini);
		::GameConfig = new FGameConfigFile;
	}

	std::string EngineArchive(const std::string& iwadinfo)
	{
		return home.write("engine/velmor.pk3", ZipBuilder().member("iwadinfo.txt", iwadinfo).build()).string();
	}

	TempDir home;
	TempDir games;
	FArgs args;
	FArgs* savedArgs = nullptr;
	bool hadHome = false;
	std::string savedHome;
};

std::string Folder(const TempDir& dir, const char* name)
{
	std::filesystem::create_directories(dir.path() / name);
	return (dir.path() / name).string();
}

} // namespace

TEST(IWadInfo, SyntaxErrorsNameTheTextAndLine)
{
	struct Case
	{
		const char* text;
		const char* message;
		int line;
	};
	const Case cases[] = {
		{"IWAD\n{\n\tFoo = \"x\"\n}\n", "Unknown keyword 'Foo'", 3},
		{"IWAD\n{\n\tGame = Quake\n}\n", "Bad syntax.", 3},
		{"IWAD\n{\n\tName \"x\"\n}\n", "Expected '=', got 'x'.", 3},
		{"IWAD { Compatibility = Shareware, Wobbly }", "Bad syntax.", 1},
		{"\nGAMES { }\n", "Unknown keyword 'GAMES'", 2},
		{"IWAD\n{\n\tName = \"x\"\n", "Missing string (unexpected end of file).", 3},
		{"IWAD\n{\n\tMustContain = \"A\",", "Missing string (unexpected end of file).", 3},
	};
	for (const Case& c : cases)
	{
		const std::string message = ParseError(c.text);
		EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " -> " << message;
		EXPECT_NE(message.find("\"IWADINFO\" line " + std::to_string(c.line)), std::string::npos)
			<< c.text << " -> " << message;
	}
}

TEST(IWadInfo, KeysFillTheEntry)
{
	const FIWADInfo info = ParseOne(R"(
iwad
{
	name = "Test Game"
	AUTONAME = "doom.test"
	IWadname = "test.wad", 3
	Game = "Hexen"
	Compatibility = Shareware, Poly1
	IgnoreTitlePatches = 1
	IgnoreTitlePatches = 0
	MustContain = "MAP01", "TEST"
	Load = ":extra.pk3", "more.wad"
	DeleteLumps = "BADLUMP"
	BannerColors = "ff ff 00", "00 c0 00"
	StartupType = "hexen"
	NoKeyboardCheats
	LoadBrightmaps = 1
}
)");
	EXPECT_EQ(info.Name, "Test Game");
	EXPECT_EQ(info.Autoname, "doom.test");
	EXPECT_EQ(info.IWadname, "test.wad");
	EXPECT_EQ(info.Preferred, 3);
	EXPECT_EQ(info.GameType, 4);
	EXPECT_EQ(info.Flags, 0x42u);
	EXPECT_EQ(info.MustContain.Size(), 2u);
	EXPECT_EQ(info.Load.Size(), 2u);
	EXPECT_EQ(info.DeleteLumps.Size(), 1u);
	EXPECT_EQ(info.BannerFgColor, 0xffff00u);
	EXPECT_EQ(info.BannerBgColor, 0x00c000u);
	EXPECT_EQ(info.StartupType, 3);
	EXPECT_TRUE(info.NoKeyboardCheats);
	EXPECT_EQ(info.MapInfo, "mapinfo/mindefaults.txt");
	EXPECT_EQ(info.LoadLights, -1);
	EXPECT_EQ(info.LoadBrightmaps, 1);
	EXPECT_EQ(info.LoadWidescreen, -1);
}

TEST(IWadInfo, AnIWadsOwnTextReadsOneBlockOnly)
{
	PrintCapture capture;
	FIWADInfo info;
	EXPECT_EQ(ParseError("IWAD { Name = \"First\" }\nIWAD { Name = \"Second\" }\n", &info), "");
	EXPECT_EQ(info.Name, "First");
	EXPECT_NE(capture.Text().find("Multiple IWAD records ignored"), std::string::npos) << capture.Text();

	FIWADInfo other;
	EXPECT_NE(ParseError("NAMES { \"a.wad\" }\n", &other).find("Unknown keyword 'NAMES'"), std::string::npos);
}

// The engine archive's own text parses, and every entry asks for lumps.
TEST(IWadInfo, EngineArchiveTextIsValid)
{
	const std::string text = SourceIwadInfo();
	ASSERT_FALSE(text.empty());
	FIWadManager manager;
	manager.ParseIWadInfo("iwadinfo.txt", text.data(), int(text.size()));
	ASSERT_GT(manager.GetNumIWADs(), 2u);
	for (unsigned i = 0; i < manager.GetNumIWADs(); i++)
	{
		EXPECT_GT(manager.GetIWadInfo(i).MustContain.Size(), 0u) << manager.GetIWadInfo(i).Name.GetChars();
	}
	EXPECT_GT(manager.GetNames().Size(), 0u);
	EXPECT_GT(manager.GetOrderNames().Size(), 0u);
	// Ranking, parents and file names match exactly, so a typo would
	// silently drop a game from the ranking or make one unusable.
	const auto hasName = [&manager](const FString& name) {
		for (unsigned i = 0; i < manager.GetNumIWADs(); i++)
		{
			if (manager.GetIWadInfo(i).Name.Compare(name) == 0) return true;
		}
		return false;
	};
	for (const FString& name : manager.GetOrderNames()) EXPECT_TRUE(hasName(name)) << name.GetChars();
	for (unsigned i = 0; i < manager.GetNumIWADs(); i++)
	{
		const FIWADInfo& info = manager.GetIWadInfo(i);
		if (info.Required.IsNotEmpty())
		{
			EXPECT_TRUE(hasName(info.Required)) << info.Name.GetChars();
		}
		bool named = false;
		for (const FString& file : manager.GetNames()) named = named || file.CompareNoCase(info.IWadname) == 0;
		EXPECT_TRUE(named) << info.IWadname.GetChars() << " is never searched for";
	}
}

TEST_F(IWadSearch, EngineArchiveEntriesAreRead)
{
	const std::string engine = home.write("engine/velmor.pk3",
		ZipBuilder().member("iwadinfo.txt", fixtureIwadInfo)
			.member("language.txt", "[enu default]\nIWAD_TEST_TEXT = \"from the engine\";\n").build()).string();
	FIWadManager manager(engine.c_str(), nullptr);
	const char* text = LocalStrings.CheckString("IWAD_TEST_TEXT");
	EXPECT_STREQ(text != nullptr ? text : "<none>", "from the engine");
	ASSERT_EQ(manager.GetNumIWADs(), 2u);
	EXPECT_EQ(manager.GetIWadInfo(1).Name, "Game One");
	EXPECT_EQ(manager.GetIWadInfo(1).MapInfo, "mapinfo/mindefaults.txt");
	EXPECT_EQ(manager.GetNames().Size(), 2u);
	EXPECT_EQ(manager.GetOrderNames().Size(), 2u);

	// A missing or damaged engine archive knows no games; the search then
	// ends with the message that no game was found.
	PrintCapture capture;
	FIWadManager missing((home.path() / "nothing.pk3").c_str(), nullptr);
	EXPECT_EQ(missing.GetNumIWADs(), 0u);
	const std::string damaged = home.write("damaged.pk3", std::string("PK\3\4 cut off")).string();
	FIWadManager broken(damaged.c_str(), nullptr);
	EXPECT_EQ(broken.GetNumIWADs(), 0u);

	// The support archive's IWADINFO replaces the engine archive's.
	const std::string support = home.write("support.pk3",
		ZipBuilder().member("iwadinfo.txt", "IWAD { Name = \"Supported\" MustContain = \"S\" }\n").build()).string();
	FIWadManager supported(engine.c_str(), support.c_str());
	ASSERT_EQ(supported.GetNumIWADs(), 1u);
	EXPECT_EQ(supported.GetIWadInfo(0).Name, "Supported");
}

// Freedoom's two games are told apart by the real archive's entries.
TEST_F(IWadSearch, FreedoomGamesAreIdentified)
{
	const std::string folder = "/usr/share/games/doom";
	if (!std::filesystem::exists(folder + "/freedoom2.wad") || !std::filesystem::exists(folder + "/freedoom1.wad"))
	{
		GTEST_SKIP() << "the freedoom package is not installed";
	}
	UseSearchFolders({});
	// The source tree's text in a small archive, and the built archive when
	// it exists.
	std::vector<std::string> engines{EngineArchive(SourceIwadInfo())};
	if (std::filesystem::exists(VELMOR_ENGINE_ARCHIVE)) engines.push_back(VELMOR_ENGINE_ARCHIVE);
	struct Case
	{
		const char* file;
		const char* name;
	};
	for (const std::string& engine : engines)
	for (const Case& c : {Case{"freedoom2.wad", "Freedoom: Phase 2"}, Case{"freedoom1.wad", "Freedoom: Phase 1"}})
	{
		args.FlushArgs();
		args.AppendArg("velmor");
		args.AppendArg("-iwad");
		args.AppendArg((folder + "/" + c.file).c_str());
		FIWadManager manager(engine.c_str(), nullptr);
		std::vector<std::string> files{"stale.wad"};
		const int index = manager.IdentifyVersion(files, "", engine.c_str(), nullptr);
		ASSERT_GE(index, 0) << c.file << " with " << engine;
		EXPECT_EQ(manager.GetIWadInfo(unsigned(index)).Name, c.name) << engine;
		EXPECT_EQ(files, (std::vector<std::string>{engine, folder + "/" + c.file}));
		EXPECT_EQ(fileSystem.iwadFile, 1);
		EXPECT_EQ(fileSystem.lastIwadFile, 1);
		EXPECT_FALSE(IWad_PickerShown());
	}
}

// Debian's freedm package puts FreeDM in the engine's own base-game folder: a
// new user's configuration finds it there by its name.
TEST_F(IWadSearch, FreeDMIsFoundWhereDebianPutsIt)
{
	const std::string wad = "/usr/share/games/doom/freedm.wad";
	if (!std::filesystem::exists(wad))
	{
		GTEST_SKIP() << "the freedm package is not installed";
	}
	::GameConfig = new FGameConfigFile;
	std::vector<std::string> engines{EngineArchive(SourceIwadInfo())};
	if (std::filesystem::exists(VELMOR_ENGINE_ARCHIVE)) engines.push_back(VELMOR_ENGINE_ARCHIVE);
	for (const std::string& engine : engines)
	{
		args.FlushArgs();
		args.AppendArg("velmor");
		args.AppendArg("-iwad");
		args.AppendArg("freedm");
		FIWadManager manager(engine.c_str(), nullptr);
		std::vector<std::string> files;
		const int index = manager.IdentifyVersion(files, "", engine.c_str(), nullptr);
		ASSERT_GE(index, 0) << engine;
		EXPECT_EQ(manager.GetIWadInfo(unsigned(index)).Name, "FreeDM") << engine;
		EXPECT_EQ(files, (std::vector<std::string>{engine, wad}));
	}
}

TEST_F(IWadSearch, RelativeOptionNameTakesTheFirstIdentifiedCopy)
{
	const std::string first = Folder(games, "first");
	const std::string second = Folder(games, "second");
	games.write("first/two.wad", WadBuilder(true).marker("MAP01").build());
	games.write("second/two.wad", GameTwoWad());
	UseSearchFolders({first, second});
	args.AppendArg("-iwad");
	args.AppendArg("two");
	const std::string engine = EngineArchive(fixtureIwadInfo);
	FIWadManager manager(engine.c_str(), nullptr);
	std::vector<std::string> files;
	ASSERT_EQ(manager.IdentifyVersion(files, "", engine.c_str(), nullptr), 0);
	EXPECT_EQ(files, (std::vector<std::string>{engine, second + "/two.wad"}));
	// Both folders' copies once from the NAMES search and once from the option.
	EXPECT_EQ(manager.GetCandidates().Size(), 4u);
}

TEST_F(IWadSearch, RankedGameIsOfferedOnceFromTheFirstFolder)
{
	const std::string first = Folder(games, "first");
	const std::string second = Folder(games, "second");
	games.write("first/one.wad", GameOneWad());
	games.write("first/two.wad", GameTwoWad());
	games.write("second/two.wad", GameTwoWad());
	games.write("second/one.wad", WadBuilder(true).marker("NOTHING").build()); // named, but no game
	games.write("second/junk.wad", GameTwoWad()); // not named in NAMES: never a candidate
	UseSearchFolders({first, second});
	const std::string engine = EngineArchive(fixtureIwadInfo);
	FIWadManager manager(engine.c_str(), nullptr);
	std::vector<std::string> files;
	defaultiwad = "game one";
	ASSERT_EQ(manager.IdentifyVersion(files, "", engine.c_str(), nullptr), 1);
	// Every file found stays a candidate, the copy and the unidentified file
	// too; only the pick list leaves them out.
	const TArray<FIWadCandidate>& candidates = manager.GetCandidates();
	ASSERT_EQ(candidates.Size(), 4u);
	std::vector<std::pair<std::string, int>> found;
	for (const FIWadCandidate& candidate : candidates) found.emplace_back(candidate.Path.GetChars(), candidate.InfoIndex);
	std::sort(found.begin(), found.end());
	EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{
						 {first + "/one.wad", 1}, {first + "/two.wad", 0}, {second + "/one.wad", -1},
						 {second + "/two.wad", 0}}));
	EXPECT_EQ(files.back(), first + "/one.wad");
}

TEST_F(IWadSearch, ANamedBaseGameThatCannotBeUsedIsFatal)
{
	const std::string first = Folder(games, "first");
	games.write("first/two.wad", GameTwoWad());
	games.write("first/strange.wad", WadBuilder(true).marker("NOTHING").build());
	UseSearchFolders({first});
	const std::string engine = EngineArchive(fixtureIwadInfo);
	const std::string unreadable = games.write("first/locked.wad", GameTwoWad()).string();
	chmod(unreadable.c_str(), 0);
	// A copy of a real game cut short, as a broken download leaves it: its
	// directory, the last thing in the file, is gone.
	std::vector<uint8_t> cut = GameTwoWad();
	ASSERT_EQ(cut.size(), 45u) << "the header, one byte of data, two directory records";
	cut.resize(20);
	const std::string cutPath = games.write("first/cut.wad", cut).string();
	struct Case
	{
		std::string option;
		std::string message;
	};
	const Case cases[] = {
		{"missing.wad", "Cannot find or read the IWAD 'missing.wad'"},
		{"/no/such/folder/two.wad", "Cannot find or read the IWAD '/no/such/folder/two.wad'"},
		{"strange", "'strange' is not a known IWAD"},
		{"cut", "'" + cutPath + "' cannot be used as an IWAD: The file is damaged or cut short: its directory of 2 "
			"lumps at byte 13 would end at byte 45, but the file ends at byte 20."},
	};
	for (const Case& c : cases)
	{
		args.FlushArgs();
		args.AppendArg("velmor");
		args.AppendArg("-iwad");
		args.AppendArg(c.option.c_str());
		FIWadManager manager(engine.c_str(), nullptr);
		std::vector<std::string> files;
		try
		{
			manager.IdentifyVersion(files, "", engine.c_str(), nullptr);
			ADD_FAILURE() << c.option << " fell back to " << (files.empty() ? "nothing" : files.back());
		}
		catch (const CFatalError& error)
		{
			EXPECT_EQ(error.GetMessage(), c.message);
		}
		// The engine would end here; the test goes on to the next case.
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
	}
	// Root reads a file without read permission; the check is for the others.
	if (access(unreadable.c_str(), R_OK) != 0)
	{
		args.FlushArgs();
		args.AppendArg("velmor");
		args.AppendArg("-iwad");
		args.AppendArg(unreadable.c_str());
		FIWadManager manager(engine.c_str(), nullptr);
		std::vector<std::string> files;
		EXPECT_THROW(manager.IdentifyVersion(files, "", engine.c_str(), nullptr), CFatalError);
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
	}
	chmod(unreadable.c_str(), 0644);
}

TEST_F(IWadSearch, RequestedNameChoosesWithoutThePicker)
{
	const std::string first = Folder(games, "first");
	games.write("first/one.wad", GameOneWad());
	games.write("first/two.wad", GameTwoWad());
	UseSearchFolders({first});
	queryiwad = true;
	const std::string engine = EngineArchive(fixtureIwadInfo);
	FIWadManager manager(engine.c_str(), nullptr);
	std::vector<std::string> files;
	EXPECT_EQ(manager.IdentifyVersion(files, "ONE.WAD", engine.c_str(), nullptr), 1);
	EXPECT_FALSE(IWad_PickerShown());
}

TEST_F(IWadSearch, PickerRunsOncePerProcess)
{
	const std::string first = Folder(games, "first");
	games.write("first/one.wad", GameOneWad());
	UseSearchFolders({first});
	const std::string engine = EngineArchive(fixtureIwadInfo);
	{
		FIWadManager manager(engine.c_str(), nullptr);
		std::vector<std::string> files;
		EXPECT_EQ(manager.IdentifyVersion(files, "", engine.c_str(), nullptr), 1);
		EXPECT_FALSE(IWad_PickerShown()) << "a single game with queryiwad off needs no picker";
	}
	games.write("first/two.wad", GameTwoWad());
	queryiwad = true;
	{
		PrintCapture capture;
		FIWadManager manager(engine.c_str(), nullptr);
		std::vector<std::string> files;
		EXPECT_EQ(manager.IdentifyVersion(files, "", engine.c_str(), nullptr), 0);
		EXPECT_TRUE(IWad_PickerShown());
		EXPECT_STREQ(*defaultiwad, "Game Two");
	}
	defaultiwad = "Game One";
	{
		FIWadManager manager(engine.c_str(), nullptr);
		std::vector<std::string> files;
		EXPECT_EQ(manager.IdentifyVersion(files, "", engine.c_str(), nullptr), 1)
			<< "after the picker ran once the remembered game is taken";
		EXPECT_STREQ(*defaultiwad, "Game One");
	}
}

TEST_F(IWadSearch, BaseGameArchivesCarryTheirOwnInfo)
{
	const std::string first = Folder(games, "first");
	const std::string good = games.write("first/good.ipk3",
		ZipBuilder().member("iwadinfo.txt", "IWAD { Name = \"Packed\" MustContain = \"X\" }\n"
											"IWAD { Name = \"Ignored\" }\n").build()).string();
	const std::string named = games.write("first/named.ipk3",
		ZipBuilder().member("iwadinfo.txt", "NAMES { \"x.wad\" }\n").build()).string();
	const std::string bare = games.write("first/bare.ipk3", ZipBuilder().member("other.txt", "x").build()).string();
	const std::string corrupt = games.write("first/corrupt.ipk3", std::string("PK\3\4 not really a zip")).string();
	UseSearchFolders({first});
	const std::string engine = EngineArchive(fixtureIwadInfo);
	FIWadManager manager(engine.c_str(), nullptr);
	PrintCapture capture;
	std::vector<std::string> files;
	const int index = manager.IdentifyVersion(files, "", engine.c_str(), nullptr);
	ASSERT_EQ(index, 2);
	EXPECT_EQ(manager.GetIWadInfo(2).Name, "Packed");
	EXPECT_EQ(manager.GetOrderNames().Size(), 3u);
	EXPECT_EQ(files.back(), good);
	const std::string& text = capture.Text();
	EXPECT_NE(text.find("Multiple IWAD records ignored"), std::string::npos);
	EXPECT_NE(text.find("\x1cG" + bare + ": Unable to find IWADINFO\nFile has been removed from the list of IWADs\n"),
		std::string::npos) << text;
	EXPECT_NE(text.find("\x1cG" + corrupt +
				  ": Unable to open as resource file.\nFile has been removed from the list of IWADs\n"),
		std::string::npos) << text;
	EXPECT_NE(text.find("\x1cG" + named + ": "), std::string::npos) << text;
	EXPECT_NE(text.find("Unknown keyword 'NAMES'\n\nFile has been removed from the list of IWADs\n"),
		std::string::npos) << text;
	for (const FIWadCandidate& candidate : manager.GetCandidates())
	{
		if (candidate.Path.Compare(good.c_str()) != 0)
		{
			EXPECT_EQ(candidate.InfoIndex, -1) << candidate.Path.GetChars();
		}
	}
}

TEST_F(IWadSearch, MissingParentMakesAGameUnusable)
{
	const std::string first = Folder(games, "first");
	games.write("first/two.wad", GameTwoWad());
	games.write("first/one.wad", GameOneWad());
	UseSearchFolders({first});
	const std::string info = std::string(fixtureIwadInfo) +
		"IWAD { Name = \"Child\" IWadname = \"child.wad\" Required = \"Game Two\" MustContain = \"CHILD\" }\n"
		"IWAD { Name = \"Orphan\" IWadname = \"orphan.wad\" Required = \"Nobody\" MustContain = \"ORPHAN\" }\n"
		"NAMES { \"child.wad\" \"orphan.wad\" }\n";
	games.write("first/child.wad", WadBuilder(true).lump("CHILD", "c").build());
	games.write("first/orphan.wad", WadBuilder(true).lump("ORPHAN", "o").build());
	const std::string engine = EngineArchive(info);
	FIWadManager manager(engine.c_str(), nullptr);
	std::vector<std::string> files;
	ASSERT_EQ(manager.IdentifyVersion(files, "child.wad", engine.c_str(), nullptr), 2);
	EXPECT_EQ(files, (std::vector<std::string>{engine, first + "/two.wad", first + "/child.wad"}));
	EXPECT_EQ(fileSystem.iwadFile, 1);
	EXPECT_EQ(fileSystem.lastIwadFile, 2);
	std::vector<std::string> again;
	FIWadManager second(engine.c_str(), nullptr);
	EXPECT_NE(second.IdentifyVersion(again, "orphan.wad", engine.c_str(), nullptr), 3);
}

TEST_F(IWadSearch, NotFoundMessageNamesTheRealFolders)
{
	UseSearchFolders({});
	const std::string data = home.path().string() + "/.local/share/velmor/";
	const std::string config = home.path().string() + "/.config/velmor/velmor.ini";
	const std::string expected = "Cannot find a game IWAD (doom.wad, doom2.wad, heretic.wad, etc.).\n"
								 "Did you install Velmor properly? You can do either of the following:\n\n"
								 "1. Place one or more of these wads in " + data + "\n"
								 "2. Edit your " + config + " and add the directories\n"
								 "of your iwads to the list beneath [IWADSearch.Directories]";
	EXPECT_EQ(IWadNotFoundMessage().GetChars(), expected);

	const std::string engine = EngineArchive(fixtureIwadInfo);
	EXPECT_EXIT(
		{
			FIWadManager manager(engine.c_str(), nullptr);
			std::vector<std::string> files;
			try
			{
				manager.IdentifyVersion(files, "", engine.c_str(), nullptr);
			}
			catch (const CFatalError& error)
			{
				_exit(expected == error.GetMessage() ? 0 : 2);
			}
			_exit(3);
		},
		testing::ExitedWithCode(0), "");
}

TEST_F(IWadSearch, FindIWadFillsGapsAndLoadsCompanions)
{
	const std::string first = Folder(games, "first");
	const std::string second = Folder(games, "second");
	games.write("first/two.wad", GameTwoWad());
	const std::string support = games.write("second/two_support.wad", WadBuilder().lump("SUP", "s").build()).string();
	const std::string beside = games.write("first/beside.wad", WadBuilder().lump("BES", "b").build()).string();
	UseSearchFolders({first, second});
	const std::string info = R"(
IWAD
{
	Name = "Game Two"
	IWadname = "two.wad"
	SupportWAD = "two_support.wad"
	Load = "beside.wad", "missing.wad"
	StartupSong = "D_TWO"
	StartupType = "Doom"
	BannerColors = "10 20 30", "40 50 60"
	LoadLights = 1
	MustContain = "MAP01", "TWO"
}
NAMES { "two.wad" }
)";
	const std::string engine = EngineArchive(info);
	GameStartupInfo = FStartupGameInfo();
	GameStartupInfo.Name = "From GAMEINFO";
	GameStartupInfo.LoadLights = 0;
	FIWadManager manager(engine.c_str(), nullptr);
	std::vector<std::string> files;
	PrintCapture capture;
	const FIWADInfo* chosen = manager.FindIWAD(files, "", engine.c_str(), nullptr);
	ASSERT_NE(chosen, nullptr);
	EXPECT_EQ(chosen->Name, "Game Two");
	EXPECT_EQ(files, (std::vector<std::string>{engine, first + "/two.wad", support, beside}));
	EXPECT_NE(capture.Text().find("missing.wad"), std::string::npos) << capture.Text();
	EXPECT_EQ(GameStartupInfo.Name, "From GAMEINFO");
	EXPECT_EQ(GameStartupInfo.LoadLights, 0) << "stated by GAMEINFO";
	EXPECT_EQ(GameStartupInfo.StartupSong, "D_TWO");
	EXPECT_EQ(GameStartupInfo.StartupType, 1);
	EXPECT_EQ(GameStartupInfo.BannerFgColor, 0x102030u);
	EXPECT_EQ(GameStartupInfo.BannerBgColor, 0x405060u);
	EXPECT_EQ(GameStartupInfo.LoadBrightmaps, -1);
	GameStartupInfo = FStartupGameInfo();

	// Joining a game leaves the companion out unless it is always wanted.
	args.AppendArg("-join");
	args.AppendArg("host");
	FIWadManager joining(engine.c_str(), nullptr);
	ASSERT_NE(joining.FindIWAD(files, "", engine.c_str(), nullptr), nullptr);
	EXPECT_EQ(files, (std::vector<std::string>{engine, first + "/two.wad", beside}));
	GameStartupInfo = FStartupGameInfo();
}
