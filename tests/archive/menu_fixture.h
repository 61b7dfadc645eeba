#pragma once
// The engine archive's menus over Freedoom's second game, loaded as the
// engine's start-up loads them, and the keys a player presses in them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/doom_archive_fixture.h"
#include "console/events.h"
#include "draw2d/font.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "game/flow/system_callbacks.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/natives/script_util.h"
#include "simulation/actors/player_classes.h"
#include "simulation/actors/states/label_storage.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu.h"
#include "utility/engine_errors.h"
#include "utility/system_hooks.h"
#include "world/sprites.h"

namespace archivetest
{

// The screen, the 2D drawer and both sets of clean factors as they were,
// put back when the object goes: a test that draws the menus at screen sizes
// of its own changes all of them.
class SavedScreen
{
public:
	SavedScreen() = default;
	~SavedScreen()
	{
		activeFrameBuffer = screen;
		drawer2D = drawer;
		CleanXfac = factors[0];
		CleanYfac = factors[1];
		CleanWidth = factors[2];
		CleanHeight = factors[3];
		CleanXfac_1 = factors[4];
		CleanYfac_1 = factors[5];
		CleanWidth_1 = factors[6];
		CleanHeight_1 = factors[7];
	}
	SavedScreen(const SavedScreen&) = delete;
	SavedScreen& operator=(const SavedScreen&) = delete;

private:
	DFrameBuffer* const screen = activeFrameBuffer;
	F2DDrawer* const drawer = drawer2D;
	const int factors[8] = { CleanXfac, CleanYfac, CleanWidth, CleanHeight, CleanXfac_1, CleanYfac_1, CleanWidth_1,
		CleanHeight_1 };
};

class MenuFixture : public DoomArchiveFixture
{
protected:
	void SetUp() override
	{
		DoomArchiveFixture::SetUp();
		if (IsSkipped())
		{
			return;
		}
		savedCalls = MenuGameCalls;
		savedFilter = SystemHooks.StrTable_ValidFilter;
		// MENUDEF's ifgame blocks ask the game's filter, as at start-up.
		SystemHooks.StrTable_ValidFilter = &StrTable_ValidFilter;
		// No skill chosen yet: the cursor starts on the game's default one.
		LastChosenSkill = -1;
		// The archive's Doom 2 folder too, as the engine mounts it for Doom 2.
		ASSERT_NO_FATAL_FAILURE(MountFiles("doom.doom2"));
		PrintCapture capture;
		LoadActors();
		G_ParseMapInfo("mapinfo/doom2.txt");
		SetupPlayerClasses();
		InitPalette();
		TexMan.Init();
		TexMan.AddTextures(nullptr, nullptr, nullptr);
		V_InitFontColors();
		V_InitFonts();
		M_Init();
		UpdateJoystickMenu(nullptr);
		M_CreateGameMenus();
		SetDefaultMenuColors();
		startup = capture.Take();
	}

	void TearDown() override
	{
		if (!started)
		{
			return;
		}
		M_ClearMenus();
		MenuGameCalls = savedCalls;
		SystemHooks.StrTable_ValidFilter = savedFilter;
		DeinitMenus();
		V_ClearFonts();
		TexMan.DeleteAll();
		PlayerClasses.Clear();
		G_ClearMapinfo();
		EndSession();
	}

	static void Key(int code)
	{
		event_t press;
		press.type = EV_GUI_Event;
		press.subtype = EV_GUI_KeyDown;
		press.data1 = int16_t(code);
		M_Responder(&press);
		event_t release = press;
		release.subtype = EV_GUI_KeyUp;
		M_Responder(&release);
	}

	// Escape over the title loop or the game: the main menu.
	static void OpenMainMenu()
	{
		event_t escape;
		escape.type = EV_KeyDown;
		escape.data1 = 1;
		ASSERT_TRUE(M_Responder(&escape));
		ASSERT_NE(CurrentMenu(), nullptr);
	}

	std::string startup;
	FMenuGameCalls savedCalls;
	bool (*savedFilter)(const char*) = nullptr;
};

} // namespace archivetest
