// The engine archive's menus with Freedoom's second game: its MENUDEF and
// menu classes loaded as start-up loads them, every menu command, and a new
// game chosen with the keys a player presses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/menu_fixture.h"
#include "console/events.h"
#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "objects/class_registry.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/natives/script_util.h"
#include "simulation/actors/player_classes.h"
#include "simulation/actors/states/label_storage.h"
#include "support/compiler_session.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "world/sprites.h"

namespace
{

class ArchiveMenus : public archivetest::MenuFixture
{
protected:
	void SetUp() override
	{
		archivetest::MenuFixture::SetUp();
		if (!started)
		{
			return;
		}
		starts = 0;
		MenuGameCalls.DeferedInitNew = [](FNewGameStartup* game) {
			starts++;
			started_ = *game;
		};
	}

	// Escape over the title loop, then New Game down to the skill list.
	void OpenSkills()
	{
		ASSERT_NO_FATAL_FAILURE(OpenMainMenu());
		Key(GK_RETURN);
		ASSERT_NE(CurrentMenu(), nullptr);
		auto* skills = dynamic_cast<DListMenuDescriptor*>(GetMenuDescriptor(FName("Skillmenu")));
		ASSERT_NE(skills, nullptr);
		ASSERT_EQ(CurrentMenu()->GetClass()->TypeName(), std::string("ListMenu"));
		// The cursor starts on the game's default skill, the third; the
		// tests count from the first.
		unsigned first = 0;
		while (first < skills->mItems.Size() && skills->mItems[first]->mAction != FName("Startgame") &&
			   skills->mItems[first]->mAction != FName("StartgameConfirm"))
		{
			first++;
		}
		ASSERT_EQ(skills->mSelectedItem, int(first) + 2);
		skills->mSelectedItem = int(first);
	}

	static inline int starts = 0;
	static inline FNewGameStartup started_;
};

TEST_F(ArchiveMenus, EveryMenuCommandOpensItsMenu)
{
	EXPECT_EQ(startup.find("Unknown"), std::string::npos) << startup;
	EXPECT_EQ(startup.find("Missing menu texture"), std::string::npos) << startup;
	for (const char* name : {"M_DOOM", "M_NGAME", "M_OPTION", "M_LOADG", "M_SAVEG", "M_QUITG", "M_SKULL1",
			 "M_SKULL2", "M_NEWG", "M_SKILL"})
	{
		EXPECT_TRUE(TexMan.CheckForTexture(name, TexUse_Graphic, TEXMAN_TryAny).isValid()) << name;
	}
	const char* const commands[] = {"menu_main", "menu_load", "menu_help", "menu_game", "menu_options",
		"menu_player", "menu_messages", "menu_automap", "menu_scoreboard", "menu_mapcolors", "menu_keys",
		"menu_gameplay", "menu_compatibility", "menu_mouse", "menu_joystick", "menu_sound", "menu_advsound",
		"menu_modreplayer", "menu_display", "menu_video"};
	for (const char* command : commands)
	{
		PrintCapture capture;
		testsupport::RunCommand(command);
		EXPECT_EQ(capture.Take().find("Attempting to open menu"), std::string::npos) << command;
		EXPECT_NE(CurrentMenu(), nullptr) << command;
		M_ClearMenus();
	}
}

TEST_F(ArchiveMenus, TheThirdSkillStartsTheFirstMap)
{
	OpenSkills();
	Key(GK_DOWN);
	Key(GK_DOWN);
	Key(GK_RETURN);
	ASSERT_EQ(starts, 1);
	EXPECT_EQ(started_.skillIndex, 2);
	EXPECT_EQ(started_.episodeIndex, 0);
	ASSERT_GT(EpisodeList.Size(), 0u);
	EXPECT_STREQ(EpisodeList[0].EpisodeMap.GetChars(), "MAP01");
	EXPECT_EQ(CurrentMenu(), nullptr);
	EXPECT_EQ(menuactive, MENU_Off);
}

TEST_F(ArchiveMenus, NightmareAsksFirst)
{
	OpenSkills();
	for (int i = 0; i < 4; i++)
	{
		Key(GK_DOWN);
	}
	Key(GK_RETURN);
	EXPECT_EQ(starts, 0) << "not before the answer";
	ASSERT_NE(CurrentMenu(), nullptr);
	EXPECT_TRUE(CurrentMenu()->IsKindOf(PClass::FindClass("MessageBoxMenu")));
	Key('Y');
	ASSERT_EQ(starts, 1);
	EXPECT_EQ(started_.skillIndex, 4);
}

TEST_F(ArchiveMenus, QuitAsksAndSavingBeforeAGameIsRefused)
{
	testsupport::RunCommand("menu_save");
	ASSERT_NE(CurrentMenu(), nullptr);
	EXPECT_TRUE(CurrentMenu()->IsKindOf(PClass::FindClass("MessageBoxMenu")));
	M_ClearMenus();

	testsupport::RunCommand("menu_quit");
	ASSERT_NE(CurrentMenu(), nullptr);
	Key('N');
	EXPECT_EQ(CurrentMenu(), nullptr) << "no closes the question and the menus";
	testsupport::RunCommand("menu_quit");
	EXPECT_THROW(Key('Y'), CExitEvent);
}

} // namespace
