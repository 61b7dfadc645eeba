#include "ui/hook_fills.h"

#include <algorithm>

#include "common/audio/movies/screen_job.h"
#include "common/audio/sound/reverb.h"
#include "console/command_buffer.h"
#include "console/display_callbacks.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "utility/clock.h"
#include "ui/console_input.h"
#include "ui/console_pane.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/message_box.h"
#include "ui/notify_lines.h"

namespace
{

void DrawInputLine(FCommandBuffer& line, int x, int y, int scale, bool cursor)
{
	FFont* font = CurrentConsoleFont;
	if (drawer2D == nullptr || font == nullptr)
	{
		return;
	}
	const DrawParms parms = ConsoleScreenParms(drawer2D, scale);
	const int promptWidth = font->GetCharWidth('\x1c');
	DrawCharParms(drawer2D, font, CR_ORANGE, x, y, '\x1c', parms);
	const std::u32string shown = line.text.substr(std::min<size_t>(line.startPos, line.text.size()));
	DrawTextParms(drawer2D, font, CR_ORANGE, x + promptWidth, y, shown.c_str(), parms);
	if (cursor)
	{
		const int cursorX = x + promptWidth + int(line.cursorCells - line.startCells) * font->GetCharWidth('\x0b');
		DrawCharParms(drawer2D, font, CR_YELLOW, cursorX, y, '\x0b', parms);
	}
}

}

void InstallUIHooks()
{
	// The console's text layout with the 2D drawer's fonts, the input line's
	// drawing, width and history, and the tic rate that times the notify
	// lines.
	ConsoleDisplay.breakLines = [](FFont* font, int maxWidth, const char* text, bool preserveColor) {
		return V_BreakLines(font, maxWidth, text, preserveColor);
	};
	ConsoleDisplay.fontHeight = [](FFont* font) { return font->GetHeight(); };
	ConsoleDisplay.consoleGlyphWidth = [](int character) {
		return NewConsoleFont != nullptr ? NewConsoleFont->GetCharWidth(character) : -1;
	};
	ConsoleDisplay.textScale = [](int setting) { return GetConScale(drawer2D, setting); };
	ConsoleDisplay.drawInputLine = &DrawInputLine;
	ConsoleDisplay.hasScreen = [] { return activeFrameBuffer != nullptr; };
	ConsoleDisplay.textWidthChanged = &C_SetInputColumns;
	ConsoleDisplay.closing = &C_ClearHistory;
	ConsoleDisplay.ticRate = [] { return GameTicRate; };
	ConsoleDisplay.newModeAdjust = &C_NewModeAdjust;
	// Cutscenes keep the console at hand: the screen-job code opens and hides
	// the pane.
	CutsceneConsoleCalls = {&C_ToggleConsole, &C_HideConsole};
	// The console's notify lines are the presentation's, drawn over the game.
	SetConsoleNotifyBuffer();
	// The reverb editor's commands report through message boxes.
	ReverbMenus.StartMessage = [](const char* text) { M_StartMessage(text, 1); };
	M_InstallGameMenuHooks();
}
