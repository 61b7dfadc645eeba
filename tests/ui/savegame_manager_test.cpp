// The savegame list of the load and save menus, over fixture savegames in a
// temporary savegame folder: which archives are listed and in which order,
// saving on the new-save line and over an entry, deletion, the highlighted
// entry's picture and comment, and the script natives' index check.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/fixtures.h"
#include "../support/tempdir.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "filesystem/files.h"
#include "objects/registration_sections.h"
#include "objects/serializer.h"
#include "scripting/vm/natives.h"
#include "textures/png_file.h"
#include "ui/savegame/save_names.h"
#include "ui/savegame/savegame_manager.h"
#include "world/player.h"
#include "world/save_requests.h"
#include "world/world_state.h"
#include "utility/engine_errors.h"

namespace
{

namespace fs = std::filesystem;

std::vector<uint8_t> SavePictureBytes(int width, int height)
{
	std::vector<uint8_t> pixels(size_t(width * height * 3), 0x80);
	FileSys::BufferWriter writer;
	EXPECT_TRUE(M_CreatePNG(&writer, pixels.data(), nullptr, SST_RGB, width, height, width * 3, 1.f));
	EXPECT_TRUE(M_FinishPNG(&writer));
	return writer.TakeBuffer();
}

struct SaveInfo
{
	std::string title;
	std::string time = "2026-01-01 12:00:00";
	int version = 4560;
	std::string engine = "VELMOR";
	std::string gameWad = "DOOM2.WAD";
	std::string comment = "MAP01 - Entryway";
	// Written when not empty.
	std::string mapWad = "";
};

std::string InfoText(const SaveInfo& info)
{
	return "{\"Software\": \"test\", \"Engine\": \"" + info.engine + "\", \"Save Version\": " +
		std::to_string(info.version) + ", \"Title\": \"" + info.title + "\", \"Game WAD\": \"" + info.gameWad +
		"\", \"Creation Time\": \"" + info.time + "\", \"Comment\": \"" + info.comment + "\"" +
		(info.mapWad.empty() ? std::string() : ", \"Map WAD\": \"" + info.mapWad + "\"") + "}";
}

class SavegameManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedFolder = *save_dir;
		savedSubfolder = SavegameSubfolder;
		savedUserGame = usergame;
		savedGameState = gamestate;
		savedHealth = players[consoleplayer].health;
		// A game the player may save.
		usergame = true;
		gamestate = GS_LEVEL;
		players[consoleplayer].health = 100;
		sendsave = false;
		gameaction = ga_nothing;
		SavegameSubfolder = "";
		save_dir = folder.path().c_str();
		save_sort_order = 0;
		// The base game the list compares "Game WAD" with.
		const fs::path wad = base.write("DOOM2.WAD", testsupport::WadBuilder(true).lump("PLAYPAL", std::string(768, '\0')).build());
		std::vector<std::string> files = {wad.string()};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		fileSystem.iwadFile = 0;
		savegameManager.ClearSaveGames();
	}

	void TearDown() override
	{
		savegameManager.ClearSaveGames();
		savegameManager.UnloadSaveData();
		savegameManager.quickSaveSlot = nullptr;
		sendsave = false;
		gameaction = ga_nothing;
		usergame = savedUserGame;
		gamestate = savedGameState;
		players[consoleplayer].health = savedHealth;
		fileSystem.DeleteAll();
		save_sort_order = 0;
		save_dir = savedFolder.GetChars();
		SavegameSubfolder = savedSubfolder;
	}

	std::string Folder() const { return folder.path().string() + "/"; }

	std::string WriteSave(const char* name, const SaveInfo& info, const std::vector<uint8_t>& picture = {})
	{
		testsupport::ZipBuilder zip;
		if (!picture.empty())
		{
			zip.member("savepic.png", picture);
		}
		zip.member("info.json", InfoText(info), testsupport::ZipBuilder::Deflated);
		zip.member("globals.json", std::string("{}"));
		return folder.write(name, zip.build()).string();
	}

	static std::vector<std::string> Titles()
	{
		std::vector<std::string> titles;
		for (unsigned i = 0; i < savegameManager.SavegameCount(); i++)
		{
			titles.push_back(savegameManager.GetSavegame(int(i))->SaveTitle.GetChars());
		}
		return titles;
	}

	struct SaveRequest
	{
		std::string file;
		std::string title;
	};
	// The save asked for since the last call, taken so that the next may be
	// asked for; none when nothing was asked.
	static std::vector<SaveRequest> TakeSaveRequest()
	{
		if (!sendsave)
		{
			return {};
		}
		sendsave = false;
		return {{savegamefile.GetChars(), savedescription.GetChars()}};
	}
	// The savegame a load was asked for since the last call, or "".
	static std::string TakeLoadRequest()
	{
		if (gameaction != ga_loadgame && gameaction != ga_loadgamehidecon)
		{
			return "";
		}
		gameaction = ga_nothing;
		return savename.GetChars();
	}

	testsupport::TempDir folder;
	testsupport::TempDir base;
	FString savedFolder;
	FString savedSubfolder;
	bool savedUserGame = false;
	gamestate_t savedGameState = GS_STARTUP;
	int savedHealth = 0;
};

TEST_F(SavegameManagerTest, TheListHoldsThisEnginesSavesOfTheLoadedGame)
{
	WriteSave("bravo.qvs", {.title = "Bravo", .time = "2026-01-02 10:00:00"});
	// A save whose map file is not loaded is listed but marked.
	WriteSave("charlie.qvs",
		{.title = "charlie", .time = "2026-03-01 08:00:00", .version = 4556, .gameWad = "doom2.wad", .mapWad = "maps.wad"});
	WriteSave("alpha.qvs", {.title = "Alpha", .time = "2026-04-01 08:00:00", .version = 4555, .gameWad = "other.wad"});
	const struct
	{
		const char* file;
		SaveInfo info;
	} refused[] = {
		{"newer.qvs", {.title = "newer version", .version = 4561}},
		{"lower.qvs", {.title = "engine in lower case", .engine = "velmor"}},
		{"other.qvs", {.title = "another game", .gameWad = "other.wad"}},
	};
	for (const auto& entry : refused)
	{
		WriteSave(entry.file, entry.info);
	}
	folder.write("noinfo.qvs", testsupport::ZipBuilder().member("globals.json", std::string("{}")).build());
	folder.write("badjson.qvs", testsupport::ZipBuilder().member("info.json", std::string("{\"Title\": ")).build());
	folder.write("notazip.qvs", std::string("PK\3\4 but nothing more"));
	folder.write("sub/deeper.qvs", testsupport::ZipBuilder().member("info.json", InfoText({.title = "in a subfolder"})).build());
	folder.write("bravo.txt", std::string("not a savegame"));

	savegameManager.ReadSaveStrings();
	EXPECT_EQ(Titles(), (std::vector<std::string>{"Bravo", "charlie", "Alpha"}))
		<< "by title, case aside; the old version below all";
	ASSERT_EQ(savegameManager.SavegameCount(), 3u);
	EXPECT_FALSE(savegameManager.GetSavegame(0)->bMissingWads);
	EXPECT_TRUE(savegameManager.GetSavegame(1)->bMissingWads);
	EXPECT_TRUE(savegameManager.GetSavegame(2)->bOldVersion);
	EXPECT_FALSE(savegameManager.GetSavegame(2)->bMissingWads);
	EXPECT_EQ(savegameManager.GetSavegame(0)->Filename, (Folder() + "bravo.qvs").c_str());

	// The list is kept until the order changes.
	WriteSave("delta.qvs", {.title = "Delta", .time = "2026-02-01 09:00:00"});
	savegameManager.ReadSaveStrings();
	EXPECT_EQ(savegameManager.SavegameCount(), 3u) << "read once, then kept";
	save_sort_order = 1;
	savegameManager.ReadSaveStrings();
	EXPECT_EQ(Titles(), (std::vector<std::string>{"charlie", "Delta", "Bravo", "Alpha"})) << "newest first";
}

TEST_F(SavegameManagerTest, SavingPicksTheFirstFreeNameOrTheEntrysFile)
{
	const std::string first = WriteSave("save00.qvs", {.title = "Zulu"});
	WriteSave("save01.qvs", {.title = "Yankee"});
	savegameManager.ReadSaveStrings();
	savegameManager.InsertNewSaveNode();
	ASSERT_EQ(savegameManager.SavegameCount(), 3u);
	EXPECT_TRUE(savegameManager.GetSavegame(0)->bNoDelete);
	EXPECT_EQ(savegameManager.GetSavegame(0)->SaveTitle, "NEWSAVE");

	savegameManager.DoSave(0, "On the new line");
	std::vector<SaveRequest> saved = TakeSaveRequest();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_EQ(saved[0].file, Folder() + "save02.qvs");
	EXPECT_EQ(saved[0].title, "On the new line");
	savegameManager.DoSave(2, "Over Zulu");
	saved = TakeSaveRequest();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_EQ(saved[0].file, first);
	// Indices the list does not have save nothing.
	savegameManager.DoSave(3, "past the end");
	savegameManager.DoSave(-1, "before the start");
	EXPECT_TRUE(TakeSaveRequest().empty());

	EXPECT_TRUE(savegameManager.RemoveNewSaveNode());
	EXPECT_FALSE(savegameManager.RemoveNewSaveNode());
	EXPECT_EQ(Titles(), (std::vector<std::string>{"Yankee", "Zulu"}));
}

TEST_F(SavegameManagerTest, ANewSaveTakesItsSortedPlaceAndMayBecomeTheQuickSlot)
{
	WriteSave("b.qvs", {.title = "Bravo"});
	const std::string delta = WriteSave("d.qvs", {.title = "Delta", .time = "2000-01-01 00:00:00"});
	savegameManager.ReadSaveStrings();

	EXPECT_EQ(savegameManager.NotifyNewSave("", "nothing", true, false), -1);
	EXPECT_EQ(savegameManager.SavegameCount(), 2u);

	// Saving over Delta with a title that sorts first moves its entry.
	savegameManager.quickSaveSlot = FSavegameManagerBase::PendingQuickSave();
	EXPECT_EQ(savegameManager.NotifyNewSave(delta.c_str(), "Alpha", true, false), 0);
	EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Bravo"}));
	const FSaveGameNode* moved = savegameManager.GetSavegame(0);
	EXPECT_EQ(moved->Filename, delta.c_str());
	EXPECT_NE(moved->CreationTime, "2000-01-01 00:00:00") << "the time is the save's";
	EXPECT_EQ(savegameManager.quickSaveSlot, moved) << "the pending quick-save slot is taken";
	EXPECT_EQ(savegameManager.LastSaved, 0);

	// A new file; the quick-save slot stays unless forced.
	const std::string charlie = Folder() + "c.qvs";
	EXPECT_EQ(savegameManager.NotifyNewSave(charlie.c_str(), "Charlie", true, false), 2);
	EXPECT_EQ(savegameManager.quickSaveSlot, moved);
	EXPECT_EQ(savegameManager.LastAccessed, 2);
	EXPECT_EQ(savegameManager.NotifyNewSave(charlie.c_str(), "Charlie", true, true), 2);
	EXPECT_EQ(savegameManager.quickSaveSlot, savegameManager.GetSavegame(2));
	EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));

	// Loading while the slot is pending makes the loaded entry the slot.
	savegameManager.quickSaveSlot = FSavegameManagerBase::PendingQuickSave();
	EXPECT_EQ(savegameManager.QuickSaveNode(), nullptr);
	savegameManager.LoadSavegame(1);
	EXPECT_EQ(TakeLoadRequest(), Folder() + "b.qvs");
	EXPECT_EQ(savegameManager.quickSaveSlot, savegameManager.GetSavegame(1));
	EXPECT_EQ(savegameManager.LastAccessed, 1);
	savegameManager.LoadSavegame(3);
	EXPECT_EQ(TakeLoadRequest(), "") << "an index outside the list loads nothing";

	// Leaving the menus drops a pending slot, not a chosen one.
	savegameManager.ClearSaveStuff();
	EXPECT_EQ(savegameManager.quickSaveSlot, savegameManager.GetSavegame(1));
	savegameManager.quickSaveSlot = FSavegameManagerBase::PendingQuickSave();
	savegameManager.ClearSaveStuff();
	EXPECT_EQ(savegameManager.quickSaveSlot, nullptr);
}

TEST_F(SavegameManagerTest, DeletingRemovesOnlyFilesOfTheList)
{
	const std::string alpha = WriteSave("a.qvs", {.title = "Alpha"});
	const std::string bravo = WriteSave("b.qvs", {.title = "Bravo"});
	const std::string charlie = WriteSave("c.qvs", {.title = "Charlie"});
	const std::string outsider = folder.write("keep.txt", std::string("not listed")).string();
	savegameManager.ReadSaveStrings();
	savegameManager.InsertNewSaveNode();
	savegameManager.LastSaved = 1;
	savegameManager.quickSaveSlot = savegameManager.GetSavegame(3);

	for (int index : {-5, 0, 4, 99})
	{
		EXPECT_EQ(savegameManager.RemoveSaveSlot(index), index) << index;
	}
	EXPECT_EQ(savegameManager.SavegameCount(), 4u) << "neither the new-save line nor a missing entry goes";
	for (const std::string& path : {alpha, bravo, charlie, outsider})
	{
		EXPECT_TRUE(fs::exists(path)) << path;
	}

	// The last entry (Charlie, the quick-save slot): the highlight moves to
	// the new last one.
	EXPECT_EQ(savegameManager.RemoveSaveSlot(3), 2);
	EXPECT_FALSE(fs::exists(charlie));
	EXPECT_EQ(savegameManager.quickSaveSlot, nullptr);
	EXPECT_EQ(savegameManager.LastSaved, 1) << "Bravo's index, below the deleted one, stays";
	EXPECT_EQ(savegameManager.RemoveSaveSlot(1), 1);
	EXPECT_FALSE(fs::exists(alpha));
	EXPECT_EQ(savegameManager.LastSaved, 0);
	EXPECT_EQ(Titles(), (std::vector<std::string>{"NEWSAVE", "Bravo"}));
	EXPECT_TRUE(fs::exists(outsider));
}

TEST_F(SavegameManagerTest, TheHighlightedEntryShowsItsPictureAndComment)
{
	WriteSave("a.qvs", {.title = "Alpha", .time = "2026-05-06 07:08:09", .comment = "MAP07 - Dead Simple"}, SavePictureBytes(8, 6));
	WriteSave("b.qvs", {.title = "Bravo", .time = "", .comment = "no time"}, SavePictureBytes(1, 1));
	const std::string old = WriteSave("c.qvs", {.title = "Charlie", .version = 4500}, SavePictureBytes(8, 6));
	savegameManager.ReadSaveStrings();
	savegameManager.LastAccessed = 1;

	const struct
	{
		int index;
		int used;
		const char* comment;
		bool picture;
	} cases[] = {
		{0, 0, "2026-05-06 07:08:09\nMAP07 - Dead Simple", true},
		{1, 1, "no time", false},      // the 1 x 1 placeholder is no picture
		{-1, 1, "no time", false},     // the last accessed entry
		{2, 2, "", false},             // an old version is not read
		{7, 7, "", false},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(savegameManager.ExtractSaveData(c.index), c.used) << c.index;
		EXPECT_EQ(savegameManager.SaveCommentString, c.comment) << c.index;
		EXPECT_EQ(savegameManager.SavePicture() != nullptr, c.picture) << c.index;
	}
	EXPECT_FALSE(savegameManager.DrawSavePic(0, 0, 8, 6)) << "without a picture nothing is drawn";

	savegameManager.SetFileInfo(2);
	EXPECT_EQ(savegameManager.SaveCommentString, ("File on disk:\n" + old).c_str());
	savegameManager.SetFileInfo(9);
	EXPECT_EQ(savegameManager.SaveCommentString, ("File on disk:\n" + old).c_str()) << "outside the list: unchanged";

	savegameManager.ExtractSaveData(0);
	savegameManager.UnloadSaveData();
	EXPECT_EQ(savegameManager.SavePicture(), nullptr);
	EXPECT_EQ(savegameManager.SaveCommentString, "");

	// With the new-save line first, -1 highlights the line below the last save.
	savegameManager.InsertNewSaveNode();
	savegameManager.LastSaved = 0;
	EXPECT_EQ(savegameManager.ExtractSaveData(-1), 1);
	EXPECT_EQ(savegameManager.SaveCommentString, "2026-05-06 07:08:09\nMAP07 - Dead Simple");
}

// A picture whose compressed data does not unpack: the entry is listed and
// shows its comment, without a picture, as one with a damaged document is.
TEST_F(SavegameManagerTest, APictureThatDoesNotUnpackLeavesTheEntryWithoutOne)
{
	testsupport::ZipBuilder zip;
	testsupport::ZipBuilder::RawMember picture;
	picture.name = "savepic.png";
	picture.method = testsupport::ZipBuilder::Deflated;
	picture.stored = std::vector<uint8_t>(24, 0xFF);
	picture.size = 300;
	zip.raw(picture);
	zip.member("info.json", InfoText({.title = "Damaged", .comment = "MAP02"}), testsupport::ZipBuilder::Deflated);
	folder.write("d.qvs", zip.build());
	savegameManager.ReadSaveStrings();
	ASSERT_EQ(Titles(), (std::vector<std::string>{"Damaged"}));
	EXPECT_EQ(savegameManager.ExtractSaveData(0), 0);
	EXPECT_EQ(savegameManager.SaveCommentString, "2026-01-01 12:00:00\nMAP02");
	EXPECT_EQ(savegameManager.SavePicture(), nullptr);
}

TEST_F(SavegameManagerTest, ScriptsGetNoEntryOutsideTheList)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "FSavegameManager") == 0 && strcmp(record->FunctionName, "GetSavegame") == 0)
			found = record;
	});
	ASSERT_NE(found, nullptr);
	WriteSave("a.qvs", {.title = "Alpha"});
	savegameManager.ReadSaveStrings();
	auto call = [&](int index) {
		void* node = nullptr;
		VMValue params[] = {VMValue(static_cast<void*>(&savegameManager)), VMValue(index)};
		VMReturn ret(&node);
		found->Entry(params, 2, &ret, 1);
		return node;
	};
	EXPECT_EQ(call(0), savegameManager.GetSavegame(0));
	for (int index : {-1, 1})
	{
		try
		{
			call(index);
			ADD_FAILURE() << "no abort for " << index;
		}
		catch (const CVMAbortException& error)
		{
			EXPECT_NE(std::string(error.what()).find("Bad savegame index"), std::string::npos) << error.what();
		}
	}
}

} // namespace
