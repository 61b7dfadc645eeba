// The engine archive's load and save menus with Freedoom's second game: a
// game saved in MAP01 through the save menu with the keys a player presses,
// loaded back from the title through the load menu, the quick save slot the
// menus choose, and a savegame deleted after the question.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/menu_fixture.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "game/display/standard_fonts.h"
#include "game/flow/new_game.h"
#include "game/network/tic_building.h"
#include "game/savegame/savegame.h"
#include "level/level_locals.h"
#include "world/actor.h"
#include "level/mapinfo/level_info.h"
#include "support/console_commands.h"
#include "support/fake_frame_buffer.h"
#include "support/gl_node_support.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "ui/savegame/save_names.h"
#include "ui/savegame/savegame_manager.h"
#include "world/player.h"
#include "utility/string_table.h"
#include "world/world_state.h"

namespace
{

namespace fs = std::filesystem;
using archivetest::DrawnRow;
using archivetest::SmallFontRows;

class ArchiveSaveMenus : public archivetest::MenuFixture
{
protected:
	void SetUp() override
	{
		archivetest::MenuFixture::SetUp();
		if (!started)
		{
			return;
		}
		savedLevel = ::Level;
		::Level = &level;
		savedFolder = *save_dir;
		savedSubfolder = SavegameSubfolder;
		fileSystem.iwadFile = 1;
		save_dir = saves.path().c_str();
		SetSavegameSubfolder("doom.freedoom.phase2");
		storesavepic = false;
		savegameManager.ClearSaveGames();
		savegameManager.quickSaveSlot = nullptr;
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		drawer.Begin();
		// The start-up's string table: a save's comment is written in it.
		LocalStrings.LoadStrings(fileSystem, "auto");
	}

	void TearDown() override
	{
		if (!started)
		{
			return;
		}
		M_ClearMenus();
		drawer.End();
		drawer2D = savedDrawer;
		savegameManager.ClearSaveGames();
		savegameManager.quickSaveSlot = nullptr;
		level.ClearLevelData(true);
		for (level_info_t& info : LevelInfos)
		{
			info.Snapshot.Clean();
		}
		DefaultLevelInfo.Snapshot.Clean();
		gameaction = ga_nothing;
		gamestate = GS_STARTUP;
		usergame = false;
		sendsave = false;
		savegamefile = savedescription = "";
		playeringame[0] = false;
		players[0].~player_t();
		::new (&players[0]) player_t();
		storesavepic = true;
		save_dir = savedFolder.GetChars();
		SavegameSubfolder = savedSubfolder;
		::Level = savedLevel;
		LocalStrings.languageTables.Clear();
		LocalStrings.UpdateLanguage(nullptr);
		archivetest::MenuFixture::TearDown();
		fileSystem.DeleteAll();
	}

	static void Type(const std::string& text)
	{
		for (char c : text)
		{
			event_t character;
			character.type = EV_GUI_Event;
			character.subtype = EV_GUI_Char;
			character.data1 = int16_t(c);
			M_Responder(&character);
		}
	}

	// Escape, then the main menu's item by its hot key.
	static void OpenFromMainMenu(char hotkey)
	{
		ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
		Key(hotkey);
		Key(GK_RETURN);
	}

	// Names are compared without case: another test may have entered the
	// class name into the name table first, in its own letter case.
	static std::string CurrentClass()
	{
		std::string name = CurrentMenu() != nullptr ? CurrentMenu()->GetClass()->TypeName() : "(none)";
		for (char& c : name)
		{
			c = char(tolower(c));
		}
		return name;
	}

	// This fixture's level spawns no things; the player gets a body of the
	// game's class, as a real start gives it: a save whose player has none
	// is refused.
	void StartMap01()
	{
		playeringame[0] = true;
		G_InitNew("MAP01", false);
		ASSERT_EQ(gamestate, GS_LEVEL);
		ASSERT_FALSE(PlayerClasses.Size() == 0);
		AActor* pawn = AActor::StaticSpawn(&level, PlayerClasses[0].Type, TVector3<double>(0, 0, 0), NO_REPLACE);
		ASSERT_NE(pawn, nullptr);
		pawn->player = &players[0];
		players[0].mo = pawn;
		players[0].health = 100;
	}

	// What the game ticker does with the save the menu asked for.
	static void RunPendingSave()
	{
		ASSERT_TRUE(sendsave);
		sendsave = false;
		G_DoSaveGame(true, false, savegamefile, savedescription.GetChars());
		savegamefile = savedescription = "";
	}

	// The load and save menus' picture box as the frame drew it (136 by 102
	// of the menus' units, dimmed while there is no picture): where the list
	// ends on the right, and the scale it is drawn at.
	static F2DCommand PictureBox(const F2DDrawer& drawer)
	{
		for (const F2DCommand& call : drawer.Commands())
		{
			// The whole-screen dim of a 4:3 screen has that shape too.
			if (call.type == F2DCommand::ColorQuad && call.left > 0 && call.right > call.left &&
				(call.right - call.left) * 102 == (call.bottom - call.top) * 136)
			{
				return call;
			}
		}
		ADD_FAILURE() << "no picture box";
		return F2DCommand();
	}

	// Down through the load or save menu's list until the entry is
	// highlighted.
	static void SelectSave(int index)
	{
		auto* selected = static_cast<int*>(CurrentMenu()->ScriptVar(FName("Selected"), nullptr));
		ASSERT_NE(selected, nullptr);
		for (unsigned i = 0; i <= savegameManager.SavegameCount() && *selected != index; i++)
		{
			Key(GK_DOWN);
		}
		ASSERT_EQ(*selected, index);
	}

	std::string Folder() const { return saves.path().string() + "/doom.freedoom.phase2/"; }

	// The number of quads drawn since the drawer was last cleared.
	int DrawnQuads() const
	{
		int quads = 0;
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.kind == RenderCommand::Draw)
			{
				quads += command.vertexCount / 4;
			}
		}
		return quads;
	}

	// The menu drawn as a frame draws it; a script fault aborts here.
	int DrawMenu()
	{
		drawer.Clear();
		drawer.Begin();
		M_Drawer();
		return DrawnQuads();
	}

	gltest::CacheHome home;
	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
	testsupport::TempDir saves;
	FLevelLocals level;
	FLevelLocals* savedLevel = nullptr;
	FString savedFolder;
	FString savedSubfolder;
};

TEST_F(ArchiveSaveMenus, AGameSavedInMap01LoadsBackFromTheTitle)
{
	ASSERT_NO_FATAL_FAILURE(StartMap01());
	level.killed_monsters = 3;
	level.time = 35 * 42;

	ASSERT_NO_FATAL_FAILURE(OpenFromMainMenu('s'));
	ASSERT_EQ(CurrentClass(), "savemenu");
	// The cursor starts on the new-save line; Enter starts typing a name,
	// and the letters are text, not hot keys.
	EXPECT_GT(DrawMenu(), 0) << "the title, the new-save line and the picture frame";
	Key(GK_RETURN);
	const int emptyName = DrawMenu();
	Type("Entry wayx");
	Key(GK_BACKSPACE);
	EXPECT_GT(DrawMenu(), emptyName) << "the name being typed is drawn";
	Key(GK_RETURN);
	EXPECT_EQ(CurrentMenu(), nullptr) << "saving closes the menus";
	EXPECT_EQ(savegamefile, (Folder() + "save00.qvs").c_str());
	EXPECT_STREQ(savedescription.GetChars(), "Entry way");
	PrintCapture capture;
	ASSERT_NO_FATAL_FAILURE(RunPendingSave());
	EXPECT_EQ(capture.Take().find(LocalStrings.GetString("TXT_SAVEFAILED")), std::string::npos);
	ASSERT_TRUE(fs::exists(Folder() + "save00.qvs"));
	ASSERT_NE(savegameManager.QuickSaveNode(), nullptr) << "the first save becomes the quick-save slot";

	// Back to the title, where the game has moved on.
	gamestate = GS_DEMOSCREEN;
	usergame = false;
	level.killed_monsters = 0;
	level.time = 1;

	ASSERT_NO_FATAL_FAILURE(OpenFromMainMenu('l'));
	ASSERT_EQ(CurrentClass(), "loadmenu");
	ASSERT_EQ(savegameManager.SavegameCount(), 1u);
	EXPECT_EQ(savegameManager.GetSavegame(0)->SaveTitle, "Entry way");
	EXPECT_FALSE(savegameManager.GetSavegame(0)->bMissingWads);
	// The comment read back from the file: under the save's time, the map,
	// its name and the level time, labelled in the string table's language.
	const std::string comment = savegameManager.SaveCommentString.GetChars();
	EXPECT_NE(comment.find("\nMAP01 - "), std::string::npos) << comment;
	EXPECT_NE(comment.find(std::string("\n") + LocalStrings.GetString("SAVECOMMENT_TIME") + ": 00:00:42"),
		std::string::npos)
		<< comment;
	EXPECT_EQ(comment.find("SAVECOMMENT"), std::string::npos) << comment;
	EXPECT_GT(DrawMenu(), 0);
	Key(GK_RETURN);
	EXPECT_EQ(CurrentMenu(), nullptr);
	EXPECT_EQ(gameaction, ga_loadgamehidecon);
	G_DoLoadGame();
	EXPECT_EQ(capture.Take().find("TXT_"), std::string::npos);
	EXPECT_EQ(gamestate, GS_LEVEL);
	EXPECT_STREQ(level.MapName.GetChars(), "MAP01");
	EXPECT_EQ(level.killed_monsters, 3);
	EXPECT_EQ(level.time, 35 * 42);
}

// The menus are laid out for 320x200 and drawn as large as that fits: the
// load menu's picture box (136 x 102 of those units, dimmed while there is
// no picture) twice its size on a 640x480 screen, where the interface's own
// scale is 1, three times on 1280x720.
TEST_F(ArchiveSaveMenus, TheMenusAreDrawnAsLargeAsTheirDesignFits)
{
	archivetest::SavedScreen saved;
	struct Case
	{
		int width, height, interfaceScale, menuScale;
	};
	for (const Case& c : { Case{ 640, 480, 1, 2 }, Case{ 1280, 720, 3, 3 } })
	{
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		archivetest::MenuScreen screen(c.width, c.height);
		EXPECT_EQ(CleanXfac, c.interfaceScale);
		ASSERT_NO_FATAL_FAILURE(OpenFromMainMenu('l'));
		ASSERT_EQ(CurrentClass(), "loadmenu");
		screen.DrawMenus();
		bool found = false;
		for (const F2DCommand& call : screen.drawer.Commands())
		{
			found |= call.type == F2DCommand::ColorQuad && call.right - call.left == 136 * c.menuScale &&
				call.bottom - call.top == 102 * c.menuScale;
		}
		EXPECT_TRUE(found) << "no picture box of the menu's scale";
		EXPECT_EQ(CleanXfac, c.interfaceScale) << "the rest of the screen keeps the interface's scale";
		M_ClearMenus();
		drawer2D = &drawer;
	}
}

TEST_F(ArchiveSaveMenus, QuickSaveAsksForTheSlotAndQuickLoadUsesIt)
{
	ASSERT_NO_FATAL_FAILURE(StartMap01());
	testsupport::RunCommand("quicksave");
	ASSERT_EQ(CurrentClass(), "savemenu") << "without a slot the save menu picks one";
	Key(GK_RETURN);
	Type("Quick");
	Key(GK_RETURN);
	ASSERT_NO_FATAL_FAILURE(RunPendingSave());
	ASSERT_NE(savegameManager.QuickSaveNode(), nullptr);
	EXPECT_EQ(savegameManager.QuickSaveNode()->SaveTitle, "Quick");

	level.killed_monsters = 7;
	testsupport::RunCommand("quicksave");
	ASSERT_EQ(CurrentClass(), "messageboxmenu") << "overwriting the slot asks first";
	Key('Y');
	EXPECT_STREQ(savegamefile.GetChars(), (Folder() + "save00.qvs").c_str());
	ASSERT_NO_FATAL_FAILURE(RunPendingSave());
	EXPECT_EQ(savegameManager.SavegameCount(), 1u) << "the slot's file is written again";

	level.killed_monsters = 0;
	testsupport::RunCommand("quickload");
	ASSERT_EQ(CurrentClass(), "messageboxmenu");
	Key('Y');
	G_DoLoadGame();
	EXPECT_EQ(level.killed_monsters, 7);
}

TEST_F(ArchiveSaveMenus, DeletingAsksAndRemovesTheHighlightedSave)
{
	ASSERT_NO_FATAL_FAILURE(StartMap01());
	for (const char* title : {"First", "Second"})
	{
		ASSERT_NO_FATAL_FAILURE(OpenFromMainMenu('s'));
		// The menu opens on the last save, ready to be overwritten; the
		// new-save line is above it.
		if (savegameManager.SavegameCount() > 1)
		{
			Key(GK_UP);
		}
		Key(GK_RETURN);
		Type(title);
		Key(GK_RETURN);
		ASSERT_NO_FATAL_FAILURE(RunPendingSave());
	}
	ASSERT_TRUE(fs::exists(Folder() + "save00.qvs"));
	ASSERT_TRUE(fs::exists(Folder() + "save01.qvs"));

	ASSERT_NO_FATAL_FAILURE(OpenFromMainMenu('l'));
	ASSERT_EQ(CurrentClass(), "loadmenu");
	// The last save is highlighted; up moves to "First".
	Key(GK_UP);
	Key(GK_DEL);
	ASSERT_EQ(CurrentClass(), "messageboxmenu");
	Key('N');
	EXPECT_EQ(CurrentClass(), "loadmenu");
	EXPECT_TRUE(fs::exists(Folder() + "save00.qvs")) << "no keeps the file";
	Key(GK_BACKSPACE);
	ASSERT_EQ(CurrentClass(), "messageboxmenu");
	Key('Y');
	EXPECT_EQ(CurrentClass(), "loadmenu");
	EXPECT_FALSE(fs::exists(Folder() + "save00.qvs"));
	EXPECT_TRUE(fs::exists(Folder() + "save01.qvs"));
	ASSERT_EQ(savegameManager.SavegameCount(), 1u);
	EXPECT_EQ(savegameManager.GetSavegame(0)->SaveTitle, "Second");
}

// A name wider than the list goes on in the row below, so that saves whose
// names differ only at their end (two autosaves a minute apart) read apart;
// with more such saves than the list has rows for, the highlighted one is
// shown whole.
TEST_F(ArchiveSaveMenus, TwoAutosavesAMinuteApartReadApart)
{
	InitDoomFonts();
	archivetest::SavedScreen saved;
	ASSERT_NO_FATAL_FAILURE(StartMap01());
	const std::vector<std::string> titles = {"Autosave 2026-12-30 13:45:12", "Autosave 2026-12-30 13:46:12"};
	for (size_t i = 0; i < titles.size(); i++)
	{
		G_DoSaveGame(false, false, G_BuildSaveName(("auto0" + std::to_string(i)).c_str()), titles[i].c_str());
	}
	// And more of them than the list has rows for, after these two.
	for (int i = 12; i < 24; i++)
	{
		G_DoSaveGame(false, false, G_BuildSaveName(("auto" + std::to_string(i)).c_str()),
			("Autosave 2026-12-30 14:" + std::to_string(i) + ":00").c_str());
	}
	gamestate = GS_DEMOSCREEN;
	usergame = false;
	// The list's rows as drawn, joined in their order: the letters left of
	// the picture box, in capitals and without blanks.
	auto listText = [](const F2DDrawer& drawer, int pictureLeft) {
		std::string text;
		for (const DrawnRow& row : SmallFontRows(drawer, pictureLeft))
		{
			text += row.text;
		}
		return text;
	};
	auto shown = [](const std::string& title) {
		std::string letters;
		for (char c : title)
		{
			if (c != ' ') letters += char(toupper(static_cast<unsigned char>(c)));
		}
		return letters;
	};
	struct Size
	{
		int width, height;
	};
	for (const Size& size : {Size{640, 480}, Size{1280, 720}})
	{
		SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
		archivetest::MenuScreen screen(size.width, size.height);
		ASSERT_NO_FATAL_FAILURE(OpenFromMainMenu('l'));
		ASSERT_EQ(CurrentClass(), "loadmenu");
		ASSERT_NO_FATAL_FAILURE(SelectSave(0));
		screen.DrawMenus();
		const std::string joined = listText(screen.drawer, PictureBox(screen.drawer).left);
		EXPECT_NE(joined.find(shown(titles[0]) + shown(titles[1])), std::string::npos) << joined;
		M_ClearMenus();
		drawer2D = &drawer;
	}

	// The last name, reached with the keys, is drawn whole above the list's
	// bottom.
	archivetest::MenuScreen screen(640, 480);
	ASSERT_NO_FATAL_FAILURE(OpenFromMainMenu('l'));
	ASSERT_EQ(savegameManager.SavegameCount(), 14u);
	ASSERT_NO_FATAL_FAILURE(SelectSave(13));
	screen.DrawMenus();
	// The list reaches from the picture box's top 158 of its 102 units down.
	const F2DCommand box = PictureBox(screen.drawer);
	const double listBottom = box.top + (box.bottom - box.top) * 158.0 / 102.0;
	std::string joined;
	double bottom = 0;
	for (const DrawnRow& row : SmallFontRows(screen.drawer, box.left))
	{
		joined += row.text;
		bottom = std::max(bottom, row.top + row.tallest);
	}
	EXPECT_NE(joined.find(shown("Autosave 2026-12-30 14:23:00")), std::string::npos) << joined;
	EXPECT_EQ(joined.find(shown(titles[0])), std::string::npos) << "the list has scrolled: " << joined;
	EXPECT_LE(bottom, listBottom);
	M_ClearMenus();
	drawer2D = &drawer;
}

} // namespace
