#pragma once
// The engine archive's menus over Freedoom's second game, loaded as the
// engine's start-up loads them, and the keys a player presses in them.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archive/doom_archive_fixture.h"
#include "console/cvars.h"
#include "console/events.h"
#include "console/game_state.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "game/display/standard_fonts.h"
#include "game/flow/system_callbacks.h"
#include "support/fake_frame_buffer.h"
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
#include "utility/string_table.h"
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

// The game's fonts and string table, as the start-up sets them before the
// first menu; the strings go with the object, the fonts with the fixture.
class GameTexts
{
public:
	GameTexts()
	{
		InitDoomFonts();
		LocalStrings.LoadStrings(fileSystem, "auto");
	}
	~GameTexts()
	{
		LocalStrings.languageTables.Clear();
		LocalStrings.UpdateLanguage(nullptr);
	}
	GameTexts(const GameTexts&) = delete;
	GameTexts& operator=(const GameTexts&) = delete;
};

// The named console variables and the game state as they were, put back
// when the object goes, however the test ends. Made before a SavedScreen, it
// goes after it: the variables' callbacks then see the program's own screen.
class SavedSettings
{
public:
	explicit SavedSettings(std::initializer_list<const char*> names)
	{
		for (const char* name : names)
		{
			FBaseCVar* variable = FindCVar(name, nullptr);
			EXPECT_NE(variable, nullptr) << name;
			if (variable != nullptr)
			{
				values.emplace_back(variable, variable->GetHumanString().GetChars());
			}
		}
	}
	~SavedSettings()
	{
		gamestate = state;
		for (const auto& [variable, text] : values)
		{
			UCVarValue old;
			old.String = text.c_str();
			variable->SetGenericRep(old, ECVarType::String);
		}
	}
	SavedSettings(const SavedSettings&) = delete;
	SavedSettings& operator=(const SavedSettings&) = delete;

private:
	const gamestate_t state = gamestate;
	std::vector<std::pair<FBaseCVar*, std::string>> values;
};

// A row of text the frame drew in the small font, as the player sees it:
// where its letters start and end and the tallest of them, in pixels, and
// its letters from left to right (in capitals: the font draws small letters
// as those) without the blanks between them.
struct DrawnRow
{
	double top, left, right, tallest;
	std::string text;
	// The colour translation of its first letter.
	int translation = 0;
};

// The small font's letters the drawer was given, gathered into rows: a
// letter is a quad textured with one of the font's characters, and a row
// the letters that start within a few pixels of its first. Letters that end
// right of the given edge are left out.
inline std::vector<DrawnRow> SmallFontRows(const F2DDrawer& drawer, double rightEdge = 1e9)
{
	std::map<FGameTexture*, char> glyphs;
	for (int code = 33; code < 128; code++)
	{
		int width = 0;
		if (FGameTexture* glyph = SmallFont->GetChar(code, CR_UNTRANSLATED, &width))
		{
			glyphs.emplace(glyph, char(code));
		}
	}
	std::vector<DrawnRow> letters;
	for (const RenderCommand& command : drawer.commands)
	{
		const auto glyph = glyphs.find(command.texture);
		if (command.kind != RenderCommand::Draw || glyph == glyphs.end())
		{
			continue;
		}
		for (int quad = command.firstVertex; quad + 4 <= command.firstVertex + command.vertexCount; quad += 4)
		{
			DrawnRow letter{1e9, 1e9, -1e9, 0, std::string(1, glyph->second), command.translation};
			double bottom = -1e9;
			for (int i = quad; i < quad + 4; i++)
			{
				letter.top = std::min(letter.top, double(drawer.vertices[i].y));
				bottom = std::max(bottom, double(drawer.vertices[i].y));
				letter.left = std::min(letter.left, double(drawer.vertices[i].x));
				letter.right = std::max(letter.right, double(drawer.vertices[i].x));
			}
			letter.tallest = bottom - letter.top;
			if (letter.right <= rightEdge)
			{
				letters.push_back(letter);
			}
		}
	}
	std::sort(letters.begin(), letters.end(), [](const DrawnRow& a, const DrawnRow& b) { return a.top < b.top; });
	std::vector<DrawnRow> rows;
	std::vector<std::vector<DrawnRow>> rowLetters;
	for (const DrawnRow& letter : letters)
	{
		if (rows.empty() || letter.top > rows.back().top + 4)
		{
			rows.push_back(letter);
			rowLetters.push_back({letter});
			continue;
		}
		DrawnRow& row = rows.back();
		row.left = std::min(row.left, letter.left);
		row.right = std::max(row.right, letter.right);
		row.tallest = std::max(row.tallest, letter.top + letter.tallest - row.top);
		rowLetters.back().push_back(letter);
	}
	for (size_t i = 0; i < rows.size(); i++)
	{
		std::sort(rowLetters[i].begin(), rowLetters[i].end(),
			[](const DrawnRow& a, const DrawnRow& b) { return a.left < b.left; });
		rows[i].text.clear();
		for (const DrawnRow& letter : rowLetters[i])
		{
			rows[i].text += letter.text;
		}
	}
	return rows;
}

// A screen of the size a test asks for and the 2D drawer its frames are
// drawn in, the program's own while it lives (a SavedScreen puts the earlier
// ones back).
struct MenuScreen
{
	MenuScreen(int width, int height) : device(width, height), drawer{width, height}
	{
		activeFrameBuffer = &device;
		drawer2D = &drawer;
		V_OutputResized(width, height);
	}
	MenuScreen(const MenuScreen&) = delete;
	MenuScreen& operator=(const MenuScreen&) = delete;

	// A frame of the menus, as the display loop draws it.
	void DrawMenus()
	{
		drawer.Clear();
		drawer.Begin();
		M_Drawer();
		drawer.End();
	}

	testsupport::FakeFrameBuffer device;
	F2DDrawer drawer;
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

	// The key pressed so many times.
	static void Keys(int code, int times)
	{
		for (int i = 0; i < times; i++)
		{
			Key(code);
		}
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
