// Savegames: the save requests and their refusals, the archive's entries and
// key orders, the load gates with their messages (the running game goes on
// after each), a save and load round trip on a fixture map, the autosave and
// quicksave rotations, the server settings and "opensaves".

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/cvars.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "game/flow/play_ticker.h"
#include "game/savegame/savegame.h"
#include "world/world_state.h"
#include "level/statistics.h"
#include "game/network/tic_building.h"
#include "support/gl_node_support.h"
#include "level/level_locals.h"
#include "support/map_load_support.h"
#include "level/mapinfo/level_info.h"
#include "objects/serializer.h"
#include "world/player.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "utility/user_paths.h"
#include "support/console_commands.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "ui/savegame/savegame_manager.h"
#include "ui/savegame/savegame_wads.h"
#include "utility/string_table.h"
#include "ui/savegame/save_names.h"

CVAR(Int, sgtest_rule, 0, ServerInfo)
CVAR(Int, sgtest_machine, 0, ServerInfo | ConfigOnly)
CVAR(Int, sgtest_personal, 0, Archived)

namespace
{

void SetSaveSlotVariable(FIntCVar& variable, int value)
{
	UCVarValue rep;
	rep.Int = value;
	variable.ForceSet(rep, ECVarType::Int);
}

std::string SavegameEntryText(FileSys::FResourceFile* archive, const char* name)
{
	const int entry = archive->FindEntry(name);
	if (entry < 0) return std::string();
	FileSys::FileData data = archive->Read(uint32_t(entry));
	return std::string(data.string(), size_t(data.size()));
}

// Member names in the order of the ZIP's central directory (the archive
// reader sorts its entries).
std::vector<std::string> SavegameZipOrder(const std::filesystem::path& path)
{
	const std::vector<uint8_t> bytes = testsupport::readFile(path);
	std::vector<std::string> names;
	for (size_t i = 0; i + 46 <= bytes.size(); i++)
	{
		if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2)
		{
			const size_t length = bytes[i + 28] | (bytes[i + 29] << 8);
			names.emplace_back(reinterpret_cast<const char*>(&bytes[i + 46]), length);
		}
	}
	return names;
}

// True when the keys occur in the text in the order given.
::testing::AssertionResult SavegameKeysInOrder(const std::string& text, const std::vector<std::string>& keys)
{
	size_t position = 0;
	for (const std::string& key : keys)
	{
		const size_t found = text.find("\"" + key + "\"", position);
		if (found == std::string::npos)
			return ::testing::AssertionFailure() << "\"" << key << "\" missing or out of order in " << text;
		position = found;
	}
	return ::testing::AssertionSuccess();
}

class SavegameTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedLevel = ::Level;
		::Level = &level;
		savedFolder = std::filesystem::current_path();
		savedSaveDir = *save_dir;
		// Built save names land in the savegame folder, files named without
		// a folder in the current one: both are the test's own.
		std::filesystem::current_path(dir.path());
		save_dir = dir.path().c_str();
		Reset();
		storesavepic = false;
		cl_waitforsave = false;
	}

	void TearDown() override
	{
		level.ClearLevelData(true);
		for (level_info_t& info : LevelInfos) info.Snapshot.Clean();
		LevelInfos.Clear();
		DefaultLevelInfo.Snapshot.Clean();
		Reset();
		gamestate = GS_STARTUP;
		storesavepic = true;
		cl_waitforsave = true;
		longsavemessages = false;
		::Level = savedLevel;
		std::filesystem::current_path(savedFolder);
		save_dir = savedSaveDir.GetChars();
		// The fixture WAD lives in the folder that goes with this test; later
		// tests must not find its files mounted.
		fileSystem.DeleteAll();
	}

	static void Reset()
	{
		gameaction = ga_nothing;
		sendsave = false;
		usergame = false;
		multiplayer = false;
		netgame = false;
		demoplayback = false;
		savegamefile = savedescription = savename = LastSavegameName = "";
		NextSkill = -1;
		nextautosave = -1;
		SetSaveSlotVariable(autosavenum(), 0);
		SetSaveSlotVariable(quicksavenum(), -1);
		autosavecount = 4;
		quicksaverotationcount = 4;
		startpos = laststartpos = 0;
		globalfreeze = false;
		savegameManager.ClearSaveGames();
		P_ClearACSVars(true);
		sgtest_rule = 0;
		sgtest_personal = 0;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].~player_t();
			::new (&players[i]) player_t();
		}
	}

	// A room with a player start as MAP01 of a fixture WAD, started as a
	// user game.
	void StartRoom()
	{
		testsupport::MapBuilder map;
		map.room(0, 0, 512, 512);
		map.thing({ .x = 256, .y = 256, .type = 1 });
		maptest::MountWad(dir, map.wad("MAP01"));
		playeringame[0] = true;
		G_InitNew("MAP01", false);
		ASSERT_EQ(gamestate, GS_LEVEL);
		ASSERT_GT(level.lines.Size(), 0u);
		players[0].health = 100;
		// The room's own state, for the archives the tests write.
		level.SnapshotLevel();
		const FileSys::FCompressedBuffer& snapshot = level.info->Snapshot;
		roomSnapshot.resize(snapshot.mSize);
		ASSERT_TRUE(snapshot.Decompress(roomSnapshot.data()));
		level.info->Snapshot.Clean();
	}

	std::string SavePath(const char* name) const { return (dir.path() / name).string(); }

	// An archive with the given info.json text (none when empty) and a
	// globals.json that holds the given text (none when empty).
	// With the room started, the level's state is its snapshot unless the
	// archive is to have none.
	std::string WriteArchive(const char* name, const std::string& info, const std::string& globals = "{}",
		bool withSnapshot = true)
	{
		testsupport::ZipBuilder zip;
		if (!info.empty()) zip.member("info.json", info);
		if (!globals.empty()) zip.member("globals.json", globals, testsupport::ZipBuilder::Deflated);
		if (withSnapshot && !roomSnapshot.empty())
			zip.member("map01.map.json", roomSnapshot, testsupport::ZipBuilder::Deflated);
		return dir.write(name, zip.build()).string();
	}

	static std::string Info(const std::string& engine, int version, const std::string& map = "MAP01",
		const std::string& extra = "")
	{
		return "{\"Engine\": \"" + engine + "\", \"Save Version\": " + std::to_string(version) +
			", \"Current Map\": \"" + map + "\"" + extra + "}";
	}

	gltest::CacheHome home;
	testsupport::TempDir dir;
	std::string roomSnapshot;
	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
	std::filesystem::path savedFolder;
	FString savedSaveDir;
};

TEST_F(SavegameTest, SaveRequestsAreRefusedInOrder)
{
	PrintCapture capture;
	struct Case
	{
		const char* what;
		bool pending;
		gameaction_t action;
		bool user;
		gamestate_t state;
		int health;
		bool multi;
		const char* printed;
	};
	const Case cases[] = {
		{ "save already requested", true, ga_nothing, true, GS_LEVEL, 100, false, "TXT_SAVEPENDING\n" },
		{ "save action pending", false, ga_savegame, false, GS_FULLCONSOLE, 0, false, "TXT_SAVEPENDING\n" },
		{ "demo or title game", false, ga_nothing, false, GS_FULLCONSOLE, 0, false, "TXT_NOTSAVEABLE\n" },
		{ "full console", false, ga_nothing, true, GS_FULLCONSOLE, 100, false, "TXT_NOTINLEVEL\n" },
		{ "title screen", false, ga_nothing, true, GS_DEMOSCREEN, 100, false, "TXT_NOTINLEVEL\n" },
		{ "intermission", false, ga_nothing, true, GS_CUTSCENE, 0, false, "TXT_NOTINLEVEL\n" },
		{ "dead alone", false, ga_nothing, true, GS_LEVEL, 0, false, "TXT_SPPLAYERDEAD\n" },
		{ "dead in company", false, ga_nothing, true, GS_LEVEL, 0, true, "" },
		{ "alive", false, ga_nothing, true, GS_LEVEL, 1, false, "" },
	};
	for (const Case& c : cases)
	{
		sendsave = c.pending;
		gameaction = c.action;
		usergame = c.user;
		gamestate = c.state;
		players[consoleplayer].health = c.health;
		multiplayer = c.multi;
		savegamefile = "";
		capture.Take();
		G_SaveGame("slot.qvs", "My game");
		EXPECT_EQ(capture.Take(), c.printed) << c.what;
		const bool accepted = c.printed[0] == '\0';
		EXPECT_EQ(sendsave, accepted || c.pending) << c.what;
		EXPECT_EQ(savegamefile == "slot.qvs", accepted) << c.what;
		if (accepted)
		{
			EXPECT_STREQ(savedescription.GetChars(), "My game");
		}
	}
}

TEST_F(SavegameTest, ArchiveHoldsItsEntriesAndKeysInOrder)
{
	ASSERT_NO_FATAL_FAILURE(StartRoom());
	level.time = 35 * 3725;
	level.LevelName = "The Room";
	NextSkill = 3;
	GlobalVariables[5] = 42;
	level_info_t& other = LevelInfos[LevelInfos.Reserve(1)];
	other.MapName = "MAP02";
	other.flags |= LEVEL_VISITED;
	other.DeferredScripts.Push(acsdefered_t{ 1, 12, { 7, 8, 9, 10 }, 0 });
	// A stored hub level and the current level's snapshot, as the level
	// document makes them.
	FSerializer stored;
	stored.OpenWriter();
	int marker = 5;
	stored("marker", marker);
	static_cast<FileSys::FCompressedBuffer&>(other.Snapshot) = stored.GetCompressedOutput();

	PrintCapture capture;
	G_DoSaveGame(true, false, SavePath("full.qvs").c_str(), "Room save");
	EXPECT_EQ(capture.Take(), "GGSAVED\n");
	EXPECT_FALSE(insave);
	EXPECT_EQ(level.info->Snapshot.mBuffer, nullptr) << "the current level's snapshot is discarded";
	EXPECT_EQ(LastSavegameName, SavePath("full.qvs").c_str());
	ASSERT_EQ(savegameManager.SavegameCount(), 1u);
	EXPECT_EQ(savegameManager.GetSavegame(0)->SaveTitle, "Room save");
	EXPECT_EQ(savegameManager.quickSaveSlot, savegameManager.GetSavegame(0));

	std::unique_ptr<FileSys::FResourceFile> archive(
		FileSys::FResourceFile::OpenResourceFile(SavePath("full.qvs").c_str(), true));
	ASSERT_NE(archive, nullptr);
	std::vector<std::string> expected = { "savepic.png", "info.json", "globals.json", "map02.map.json" };
	if (level.info == &DefaultLevelInfo)
	{
		// A map without a MAPINFO record keeps its state in the default one.
		std::string name = std::string(level.info->MapName.GetChars()) + ".mapd.json";
		for (char& c : name) c = char(tolower(c));
		expected.push_back(name);
	}
	EXPECT_EQ(SavegameZipOrder(SavePath("full.qvs")), expected);
	EXPECT_EQ(archive->Entries()[archive->FindEntry("savepic.png")].method, 0) << "the picture is stored";
	const std::string picture = SavegameEntryText(archive.get(), "savepic.png");
	EXPECT_EQ(picture.compare(1, 3, "PNG"), 0);
	EXPECT_NE(picture.find(std::string("Software\0Velmor ", 16)), std::string::npos);
	EXPECT_NE(picture.find(std::string("Title\0Room save", 15)), std::string::npos);
	EXPECT_NE(picture.find(std::string("Current Map\0MAP01", 17)), std::string::npos);

	const std::string info = SavegameEntryText(archive.get(), "info.json");
	EXPECT_TRUE(SavegameKeysInOrder(info, { "Software", "Engine", "Save Version", "Title", "Current Map", "Game WAD",
									  "Map WAD", "Creation Time", "Comment" }));
	EXPECT_NE(info.find("\"Engine\": \"VELMOR\""), std::string::npos) << info;
	EXPECT_NE(info.find("\"Save Version\": 4560"), std::string::npos) << info;
	EXPECT_NE(info.find("\"Map WAD\": \"fixture.wad\""), std::string::npos) << info;
	EXPECT_NE(info.find("MAP01 - The Room\\nSAVECOMMENT_TIME: 01:02:05"), std::string::npos) << info;

	const std::string globals = SavegameEntryText(archive.get(), "globals.json");
	EXPECT_TRUE(SavegameKeysInOrder(globals, { "servercvars", "ticrate", "leveltime", "globalfreeze", "startpos",
										 "laststartpos", "statistics", "rngseed", "deferred", "acsglobalvars", "visited",
										 "playerclasses", "nextskill" }));
	EXPECT_EQ(globals.find("randomclasses"), std::string::npos) << "single player keeps no random classes";
	EXPECT_EQ(globals.find("sgtest_machine"), std::string::npos);
	EXPECT_EQ(globals.find("sgtest_personal"), std::string::npos);
	EXPECT_NE(globals.find("sgtest_rule"), std::string::npos);
}

TEST_F(SavegameTest, SavedMessageNamesTheFileOnRequestAndFailuresSayso)
{
	ASSERT_NO_FATAL_FAILURE(StartRoom());
	PrintCapture capture;
	longsavemessages = true;
	G_DoSaveGame(false, false, SavePath("named.qvs").c_str(), "x");
	EXPECT_EQ(capture.Take(), "GGSAVED (" + SavePath("named.qvs") + ")\n");
	EXPECT_EQ(savegameManager.quickSaveSlot, nullptr) << "an ordinary save does not become the quicksave slot";

	// A save that fails says why, as the system gives it: what the player
	// must mend.
	const std::string notAFolder = dir.write("file", std::string("a file, not a folder")).string();
	struct Failure
	{
		std::string path;
		int error;
	};
	std::vector<Failure> failures = {{SavePath("no/such/folder/x.qvs"), ENOENT}, {notAFolder + "/x.qvs", ENOTDIR}};
	// Root writes into a read-only folder; the case is for everyone else.
	const std::filesystem::path readOnly = dir.path() / "readonly";
	std::filesystem::create_directory(readOnly);
	chmod(readOnly.c_str(), 0555);
	if (access(readOnly.c_str(), W_OK) != 0)
	{
		failures.push_back({(readOnly / "x.qvs").string(), EACCES});
	}
	else
	{
		std::cout << "[ NOTE     ] running as root: the read-only folder case is left out\n";
	}
	for (const Failure& failure : failures)
	{
		G_DoSaveGame(false, false, failure.path.c_str(), "x");
		EXPECT_EQ(capture.levels, std::vector<int>{ PRINT_HIGH });
		EXPECT_EQ(capture.Take(), "TXT_SAVEFAILED " + failure.path + ": " + strerror(failure.error) + "\n");
		EXPECT_FALSE(insave);
		EXPECT_EQ(LastSavegameName, SavePath("named.qvs").c_str());
	}
	chmod(readOnly.c_str(), 0755);

	// A save made while a demo plays goes to the demo's own slot.
	longsavemessages = false;
	demoplayback = true;
	G_DoSaveGame(false, false, SavePath("chosen.qvs").c_str(), "x");
	demoplayback = false;
	EXPECT_FALSE(std::filesystem::exists(SavePath("chosen.qvs")));
	EXPECT_TRUE(std::filesystem::exists(SavePath("demosave.qvs")));
	EXPECT_EQ(capture.Take(), "GGSAVED\n");

	// Outside a level nothing is written at all.
	gamestate = GS_FULLCONSOLE;
	G_DoSaveGame(false, false, SavePath("outside.qvs").c_str(), "x");
	EXPECT_FALSE(std::filesystem::exists(SavePath("outside.qvs")));
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(SavegameTest, LoadGatesReportAndLeaveTheRunningGame)
{
	ASSERT_NO_FATAL_FAILURE(StartRoom());
	LocalStrings.InsertString(0, default_table, "TXT_TOOOLDSG", "%s is version %d, needs %e");
	LocalStrings.InsertString(0, default_table, "TXT_TOONEWSG", "%s is version %d, at most %e");
	LocalStrings.InsertString(0, default_table, "TXT_OTHERENGINESG", "%s is from");
	struct Case
	{
		const char* what;
		std::string path;
		std::string printed;
	};
	const std::string old = WriteArchive("old.qvs", Info("VELMOR", 4555));
	const std::string young = WriteArchive("new.qvs", Info("VELMOR", 4561));
	const std::string noEngine = WriteArchive("noengine.qvs", Info("", 4560));
	const std::string other = WriteArchive("other.qvs", Info("Elsewhere", 4560));
	const std::string noInfo = WriteArchive("noinfo.qvs", "", "{}");
	const std::string badInfo = WriteArchive("badinfo.qvs", "{\"Engine\": ");
	const std::string noMap = WriteArchive("nomap.qvs", Info("VELMOR", 4560, ""));
	const std::string noGlobals = WriteArchive("noglobals.qvs", Info("VELMOR", 4560), "");
	const std::string noSnapshot = WriteArchive("nosnapshot.qvs", Info("VELMOR", 4560), "{}", false);
	const std::string badGlobals = WriteArchive("badglobals.qvs", Info("VELMOR", 4560), "[1, 2");
	const std::string wads = WriteArchive("wads.qvs",
		Info("VELMOR", 4560, "MAP01", ", \"Game WAD\": \"base.wad\", \"Map WAD\": \"maps.wad\""));
	const std::string notZip = dir.write("plain.qvs", std::string("not an archive")).string();
	std::vector<uint8_t> half = testsupport::ZipBuilder().member("info.json", Info("VELMOR", 4560)).build();
	half.resize(half.size() / 2);
	const std::string cut = dir.write("half.qvs", half).string();
	const Case cases[] = {
		{ "too old", old, old + " is version 4555, needs 4556\n" },
		{ "too new", young, young + " is version 4561, at most 4560\n" },
		{ "no engine", noEngine, "TXT_INCOMPATIBLESG\n" },
		{ "other engine", other, other + " is from Elsewhere\n" },
		{ "no info.json", noInfo, "TXT_NOINFOJSON\n" },
		{ "info.json is no JSON", badInfo, "TXT_FAILEDTOREADSG\n" },
		{ "no map", noMap, "TXT_NOMAPSG\n" },
		{ "no globals.json", noGlobals, "TXT_NOGLOBALSJSON\n" },
		{ "no snapshot of its map", noSnapshot, "TXT_NOSNAPSHOTSG MAP01\n" },
		{ "globals.json is no JSON", badGlobals, "TXT_SGINFOERR\n" },
		{ "missing files", wads, "TXT_SAVEGAMENEEDS:\nbase.wad, maps.wad\n" },
		{ "no archive", notZip, "TXT_COULDNOTREAD: TXT_SGNOTANARCHIVE\n" },
		{ "no file", SavePath("absent.qvs"), std::string("TXT_COULDNOTREAD: ") + strerror(ENOENT) + "\n" },
		{ "cut in half", cut,
			"TXT_COULDNOTREAD: The file is damaged or cut short: the end of its directory is missing.\n" },
	};
	PrintCapture capture;
	for (const Case& c : cases)
	{
		level.time = 1234;
		level.MapName = "MAP01";
		G_LoadGame(c.path.c_str());
		EXPECT_EQ(gameaction, ga_loadgame);
		capture.Take();
		G_DoLoadGame();
		// Text that does not parse also gets the reader's own warning first.
		const std::string printed = capture.Take();
		EXPECT_TRUE(printed.size() >= c.printed.size() &&
			printed.compare(printed.size() - c.printed.size(), c.printed.size(), c.printed) == 0)
			<< c.what << ": " << printed;
		EXPECT_EQ(gameaction, ga_nothing) << c.what;
		EXPECT_EQ(gamestate, GS_LEVEL) << c.what;
		EXPECT_EQ(level.time, 1234) << c.what << ": the running game goes on";
		EXPECT_FALSE(savegamerestore) << c.what;
	}
	for (const char* key : { "TXT_TOOOLDSG", "TXT_TOONEWSG", "TXT_OTHERENGINESG" })
		LocalStrings.DeleteString(default_table, key);
}

TEST_F(SavegameTest, AcceptedVersionsAndEngineNamesLoadTheMapAgain)
{
	ASSERT_NO_FATAL_FAILURE(StartRoom());
	struct Case
	{
		const char* engine;
		int version;
	};
	const Case cases[] = { { "VELMOR", 4556 }, { "velmor", 4560 }, { "Velmor", 4558 } };
	PrintCapture capture;
	const std::string current = "\"saveversion\":" + std::to_string(SAVEVER);
	const size_t versionAt = roomSnapshot.find(current);
	ASSERT_NE(versionAt, std::string::npos) << roomSnapshot.substr(0, 200);
	for (const Case& c : cases)
	{
		// The level's state was written by the same version.
		roomSnapshot.replace(versionAt, current.size(), "\"saveversion\":" + std::to_string(c.version));
		const std::string path = WriteArchive("ok.qvs", Info(c.engine, c.version),
			"{\"leveltime\": 70, \"ticrate\": 35, \"startpos\": 2, \"nextskill\": 1}");
		level.time = 5;
		level.MapName = "elsewhere";
		G_LoadGame(path.c_str(), true);
		EXPECT_EQ(gameaction, ga_loadgamehidecon);
		capture.Take();
		G_DoLoadGame();
		EXPECT_EQ(SaveVersion, c.version);
		EXPECT_STREQ(level.MapName.GetChars(), "MAP01") << c.engine;
		EXPECT_EQ(startpos, 2);
		EXPECT_EQ(NextSkill, 1);
		EXPECT_EQ(LastSavegameName, path.c_str());
		EXPECT_FALSE(savegamerestore);
		EXPECT_EQ(capture.Take().find("TXT_"), std::string::npos) << c.engine;
	}
}

TEST_F(SavegameTest, RoundTripRestoresTheGlobalState)
{
	ASSERT_NO_FATAL_FAILURE(StartRoom());
	level_info_t& hubLevel = LevelInfos[LevelInfos.Reserve(1)];
	hubLevel.MapName = "MAP07";
	hubLevel.flags |= LEVEL_VISITED;
	hubLevel.DeferredScripts.Push(acsdefered_t{ 2, 30, { 1, 2, 3, 4 }, 1 });
	FSerializer stored;
	stored.OpenWriter();
	int marker = 9;
	stored("marker", marker);
	static_cast<FileSys::FCompressedBuffer&>(hubLevel.Snapshot) = stored.GetCompressedOutput();
	level.time = 700;
	startpos = 3;
	laststartpos = 1;
	globalfreeze = true;
	NextSkill = 2;
	WorldVariables[1] = -6;
	GlobalVariables[63] = 77;
	sgtest_rule = 31;
	sgtest_personal = 4;
	LevelData.Clear();
	OneLevel finished;
	finished.levelname = "MAP07";
	finished.killcount = 12;
	LevelData.Push(finished);

	PrintCapture capture;
	G_DoSaveGame(false, false, SavePath("trip.qvs").c_str(), "Trip");
	ASSERT_EQ(capture.Take(), "GGSAVED\n");

	// Everything changes before the load puts it back.
	hubLevel.flags &= ~LEVEL_VISITED;
	hubLevel.DeferredScripts.Clear();
	hubLevel.Snapshot.Clean();
	level.time = 1;
	startpos = laststartpos = 0;
	globalfreeze = false;
	NextSkill = -1;
	P_ClearACSVars(true);
	sgtest_rule = 0;
	sgtest_personal = 8;
	LevelData.Clear();

	G_LoadGame(SavePath("trip.qvs").c_str());
	G_DoLoadGame();
	EXPECT_EQ(capture.Take().find("TXT_"), std::string::npos);
	EXPECT_STREQ(level.MapName.GetChars(), "MAP01");
	EXPECT_TRUE(hubLevel.flags & LEVEL_VISITED);
	ASSERT_EQ(hubLevel.DeferredScripts.Size(), 1u);
	EXPECT_EQ(hubLevel.DeferredScripts[0].script, 30);
	EXPECT_EQ(hubLevel.DeferredScripts[0].args[3], 4);
	EXPECT_EQ(hubLevel.DeferredScripts[0].playernum, 1);
	ASSERT_NE(hubLevel.Snapshot.mBuffer, nullptr) << "the stored hub level comes back";
	FSerializer reread;
	ASSERT_TRUE(reread.OpenReader(&hubLevel.Snapshot));
	marker = 0;
	reread("marker", marker);
	EXPECT_EQ(marker, 9);
	reread.Close();
	EXPECT_EQ(startpos, 3);
	EXPECT_EQ(laststartpos, 3) << "the reload starts at the stored position, which becomes the last one";
	EXPECT_TRUE(globalfreeze);
	EXPECT_EQ(NextSkill, 2);
	EXPECT_EQ(WorldVariables[1], -6);
	EXPECT_EQ(GlobalVariables[63], 77);
	EXPECT_EQ(*sgtest_rule, 31);
	EXPECT_EQ(*sgtest_personal, 8) << "a savegame sets server settings only";
	ASSERT_EQ(LevelData.Size(), 1u) << "the statistics of the game come back";
	EXPECT_EQ(LevelData[0], finished);
	LevelData.Clear();
	sgtest_rule = 0;
	sgtest_personal = 0;
}

TEST_F(SavegameTest, Freedoom2Map01SavesAndLoadsThroughTheLevelLoading)
{
	if (!std::filesystem::exists(testsupport::FreedoomWad("freedoom2.wad"))) GTEST_SKIP() << "freedoom2.wad is not installed";
	ASSERT_TRUE(maptest::Mount({ testsupport::FreedoomWad("freedoom2.wad").string() }));
	playeringame[0] = true;
	G_InitNew("MAP01", false);
	ASSERT_EQ(gamestate, GS_LEVEL);
	players[0].health = 100;
	const unsigned lines = level.lines.Size();
	level.time = 35 * 61;
	level.killed_monsters = 3;
	const int light = level.sectors[4].lightlevel;
	level.sectors[4].lightlevel = int16_t(light == 40 ? 48 : 40);
	const int savedLight = level.sectors[4].lightlevel;

	PrintCapture capture;
	G_DoSaveGame(false, false, SavePath("freedoom.qvs").c_str(), "Entryway");
	ASSERT_EQ(capture.Take(), "GGSAVED\n");
	std::unique_ptr<FileSys::FResourceFile> archive(
		FileSys::FResourceFile::OpenResourceFile(SavePath("freedoom.qvs").c_str(), true));
	ASSERT_NE(archive, nullptr);
	const std::string info = SavegameEntryText(archive.get(), "info.json");
	EXPECT_NE(info.find("\"Map WAD\": \"freedoom2.wad\""), std::string::npos) << info;
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(info.data(), info.size()));
	EXPECT_TRUE(G_CheckSaveGameWads(reader)) << "the map's own file is loaded";
	reader.Close();
	archive.reset();

	level.time = 3;
	level.killed_monsters = 0;
	G_LoadGame(SavePath("freedoom.qvs").c_str());
	G_DoLoadGame();
	EXPECT_EQ(capture.Take().find("TXT_"), std::string::npos);
	EXPECT_EQ(gamestate, GS_LEVEL);
	EXPECT_STREQ(level.MapName.GetChars(), "MAP01");
	EXPECT_EQ(level.lines.Size(), lines);
	EXPECT_EQ(LastSavegameName, SavePath("freedoom.qvs").c_str());
	// The level document was stored with the archive and applied to the
	// reloaded map.
	EXPECT_EQ(level.killed_monsters, 3);
	EXPECT_EQ(level.sectors[4].lightlevel, savedLight);
	EXPECT_EQ(level.time, 35 * 61);
}

TEST_F(SavegameTest, OlderSettingsStringSetsServerVariablesOnly)
{
	ASSERT_NO_FATAL_FAILURE(StartRoom());
	const std::string path = WriteArchive("older.qvs", Info("VELMOR", 4557),
		"{\"importantcvars\": \"\\\\sgtest_rule\\\\12\\\\sgtest_personal\\\\13\", "
		"\"servercvars\": {\"sgtest_rule\": \"99\"}}");
	G_LoadGame(path.c_str());
	G_DoLoadGame();
	EXPECT_EQ(*sgtest_rule, 12) << "the older string wins over the object";
	EXPECT_EQ(*sgtest_personal, 0);
	sgtest_rule = 0;
}

TEST_F(SavegameTest, AutosavesAndQuicksavesRotate)
{
	ASSERT_NO_FATAL_FAILURE(StartRoom());
	PrintCapture capture;
	auto savedTo = [&] { return std::filesystem::path(LastSavegameName.GetChars()).filename().string(); };

	autosavecount = 4;
	SetSaveSlotVariable(autosavenum(), 2);
	std::vector<std::string> slots;
	for (int i = 0; i < 5; i++)
	{
		G_DoAutoSave();
		slots.push_back(savedTo());
	}
	EXPECT_EQ(slots, (std::vector<std::string>{ "auto03.qvs", "auto00.qvs", "auto01.qvs", "auto02.qvs", "auto03.qvs" }));
	EXPECT_EQ(*autosavenum, 3);
	EXPECT_EQ(savegameManager.quickSaveSlot, nullptr) << "autosaves never become the quicksave slot";

	// "noautosavehint": this autosave's slot is written again by the next.
	level.flags2 |= 0x40000000;
	G_DoAutoSave();
	EXPECT_EQ(savedTo(), "auto00.qvs");
	G_DoAutoSave();
	EXPECT_EQ(savedTo(), "auto00.qvs");
	G_DoAutoSave();
	EXPECT_EQ(savedTo(), "auto01.qvs");

	struct Case
	{
		int rotation;
		int start;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{ 4, -1, { "quick00.qvs", "quick01.qvs", "quick02.qvs" } },
		{ 1, -1, { "quick00.qvs", "quick00.qvs", "quick00.qvs" } },
		{ 0, 5, { "quick00.qvs", "quick00.qvs" } },
		{ 3, 1, { "quick02.qvs", "quick00.qvs", "quick01.qvs" } },
	};
	for (const Case& c : cases)
	{
		quicksaverotationcount = c.rotation;
		SetSaveSlotVariable(quicksavenum(), c.start);
		std::vector<std::string> written;
		for (size_t i = 0; i < c.expected.size(); i++)
		{
			G_DoQuickSave();
			written.push_back(savedTo());
		}
		EXPECT_EQ(written, c.expected) << "rotation " << c.rotation;
	}
	EXPECT_EQ(*quicksaverotationcount, 3);
	ASSERT_NE(savegameManager.QuickSaveNode(), nullptr);
	EXPECT_STREQ(savegameManager.QuickSaveNode()->Filename.GetChars(),
		LastSavegameName.GetChars())
		<< "every quicksave forces its slot";
}

TEST_F(SavegameTest, SnapshotEntriesUseLowerCaseNamesAndFindTheirRecords)
{
	level_info_t& first = LevelInfos[LevelInfos.Reserve(2)];
	first.MapName = "MAP01";
	LevelInfos[1].MapName = "E1M2";
	DefaultLevelInfo.MapName = "Custom";
	for (level_info_t* info : { &LevelInfos[0], &LevelInfos[1], &DefaultLevelInfo })
	{
		FSerializer arc;
		arc.OpenWriter();
		static_cast<FileSys::FCompressedBuffer&>(info->Snapshot) = arc.GetCompressedOutput();
	}
	LevelInfos[1].Snapshot.Clean();
	TArray<FString> names;
	TArray<FileSys::FCompressedBuffer> buffers;
	G_WriteSnapshots(names, buffers);
	ASSERT_EQ(names.Size(), 2u);
	EXPECT_STREQ(names[0].GetChars(), "map01.map.json");
	EXPECT_STREQ(names[1].GetChars(), "custom.mapd.json");
	EXPECT_EQ(buffers[0].mBuffer, LevelInfos[0].Snapshot.mBuffer);
	DefaultLevelInfo.MapName = "";
}

TEST_F(SavegameTest, OpensavesCreatesTheFolder)
{
	const FString folder = M_GetSavegamesPath();
	if (folder.IsEmpty()) GTEST_SKIP() << "no data folder";
	std::filesystem::remove_all(folder.GetChars());
	testsupport::RunCommand("opensaves");
	EXPECT_TRUE(std::filesystem::is_directory(folder.GetChars()));
}

}
