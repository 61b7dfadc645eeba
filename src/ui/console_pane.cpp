#include "ui/console_pane.h"

#include <algorithm>

#include "console/scrollback.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "ui/console_input.h"
#include "console/notify.h"
#include "console/tab_completion.h"
#include "console/chat.h"
#include "console/game_state.h"
#include "utility/clock.h"
#include "ui/menu/menu.h"
#include "console/printf.h"
#include "utility/system_hooks.h"
#include "draw2d/drawer2d.h"
#include "draw2d/draw.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "utility/version.h"
#include "console/command_buffer.h"

uint8_t ConsoleState = c_up;
int ConsoleBottom = 0;
int ScrollBackOffset = 0;
bool CursorVisible = false;
uint64_t CursorBlinkTime = 0;
int ConsoleTickCount = 0;
int ConsoleLastTick = 0;
FTextureID ConsoleBackTexture;
FTextureID ConsoleBackFlat;
uint32_t ConsoleBackShade = 0;
bool ConsoleBottomLine = false;

CUSTOM_CVAR(Int, con_buffersize, -1, Archived | GlobalSection)
{
	// Fewer lines than a screenful makes the scroll-back useless; negative
	// values mean no limit and stay.
	if (self >= 0 && self < 128)
	{
		self = 128;
	}
}

CUSTOM_CVAR(Float, con_alpha, 0.75f, Archived)
{
	if (self < 0.f)
	{
		self = 0.f;
	}
	else if (self > 1.f)
	{
		self = 1.f;
	}
}

namespace
{
int DrawerWidth()
{
	return drawer2D != nullptr ? drawer2D->GetWidth() : ScreenWidth();
}

int DrawerHeight()
{
	return drawer2D != nullptr ? drawer2D->GetHeight() : ScreenHeight();
}

void ClearNotifyLines()
{
	if (FNotifyBufferBase* notify = C_GetNotifyBuffer())
	{
		notify->Clear();
	}
}

void ReportToggle(int state)
{
	if (SystemHooks.System_ConsoleToggled != nullptr)
	{
		SystemHooks.System_ConsoleToggled(state);
	}
}

// A colour's alpha byte for an opacity of 0..1.
uint8_t AlphaByte(double opacity)
{
	return uint8_t(std::clamp(opacity, 0.0, 1.0) * 255);
}

void DrawBackground()
{
	const int width = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : DrawerWidth();
	const int height = activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : DrawerHeight();
	const double opacity = con_alpha;
	const bool fullConsole = gamestate == GS_FULLCONSOLE;

	if (ConsoleBackTexture.isValid() && !fullConsole)
	{
		DrawTexture(drawer2D, ConsoleBackTexture, false, 0, ConsoleBottom - height,
			DrawTag_TargetWidth, DrawerWidth(), DrawTag_TargetHeight, DrawerHeight(),
			DrawTag_OverlayColor, PalEntry(ConsoleBackShade), DrawTag_Opacity, opacity,
			DrawTag_Masked, 0, DrawTag_End);
	}
	else if (ConsoleBackFlat.isValid() && !fullConsole)
	{
		const uint8_t shade = uint8_t(255 - (ConsoleBackShade >> 24));
		drawer2D->AddFlatFill(0, ConsoleBottom - height, width, ConsoleBottom, TexMan.GetGameTexture(ConsoleBackFlat),
			1, CleanXfac, PalEntry(AlphaByte(opacity), shade, shade, shade), STYLE_Shaded);
	}
	else
	{
		drawer2D->AddColorOnlyQuad(0, 0, width, ConsoleBottom, PalEntry(AlphaByte(opacity), 0, 0, 0));
	}

	if (ConsoleBottomLine && ConsoleBottom < height)
	{
		drawer2D->AddColorOnlyQuad(0, ConsoleBottom, width, 1, PalEntry(0xFF000000u));
	}
}
}

void C_ToggleConsole()
{
	switch (gamestate)
	{
	case GS_INTRO:
		return;
	case GS_DEMOSCREEN:
		// The title loop has no room for the pane: the game switches to the
		// full console in its next tic, which then calls C_FullConsole.
		if (SystemHooks.ToggleFullConsole != nullptr)
		{
			SystemHooks.ToggleFullConsole();
		}
		ReportToggle(c_down);
		return;
	default:
		break;
	}

	if (ChatInputActive == 0 && (ConsoleState == c_up || ConsoleState == c_rising) && menuactive == 0)
	{
		ConsoleState = c_falling;
		C_ClearHistoryCursor();
		C_ResetTabCompletion();
		ReportToggle(c_falling);
	}
	else if (gamestate != GS_FULLCONSOLE && gamestate != GS_STARTUP)
	{
		ConsoleState = c_rising;
		ClearNotifyLines();
		ReportToggle(c_rising);
	}
}

void C_FullConsole()
{
	ConsoleState = c_down;
	C_ClearHistoryCursor();
	C_ResetTabCompletion();
	gamestate = GS_FULLCONSOLE;
	ConsoleBottom = DrawerHeight();
}

void C_HideConsole()
{
	if (gamestate == GS_FULLCONSOLE)
	{
		return;
	}
	ConsoleState = c_up;
	ConsoleBottom = 0;
	C_ClearHistoryCursor();
}

void C_AdjustBottom()
{
	const int height = DrawerHeight();
	if (gamestate == GS_FULLCONSOLE || gamestate == GS_STARTUP)
	{
		ConsoleBottom = height;
	}
	else if (ConsoleBottom > height / 2 || ConsoleState == c_down)
	{
		ConsoleBottom = height / 2;
	}
}

void C_NewModeAdjust()
{
	VideoActive = true;
	const int width = activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : DrawerWidth();
	ConsoleTextWidth = width - 16;
	C_SetInputColumns(ConsoleTextWidth);
	if (conbuffer == nullptr)
	{
		conbuffer = new FConsoleBuffer;
	}
	ClearNotifyLines();
	C_AdjustBottom();
}

void C_Ticker()
{
	C_DeliverQueuedPrints();

	const int lastCount = ConsoleTickCount++;
	if (ConsoleLastTick == 0)
	{
		ConsoleLastTick = lastCount;
	}
	const int elapsed = ConsoleTickCount - ConsoleLastTick;
	const int height = DrawerHeight();
	// 8% of the screen height per tic: the pane opens in about a fifth of a
	// second whatever the resolution.
	const int step = (2 * height) / 25;

	if (con_buffersize >= 1 && conbuffer != nullptr)
	{
		conbuffer->ResizeBuffer(unsigned(*con_buffersize));
	}

	if (ConsoleState == c_rising)
	{
		ConsoleBottom -= elapsed * step;
		if (ConsoleBottom <= 0)
		{
			ConsoleState = c_up;
			ConsoleBottom = 0;
		}
	}
	else if (ConsoleState == c_falling)
	{
		ConsoleBottom += elapsed * step;
		if (ConsoleBottom >= height / 2)
		{
			ConsoleBottom = height / 2;
			ConsoleState = c_down;
		}
	}
	ConsoleLastTick = ConsoleTickCount;

	if (FNotifyBufferBase* notify = C_GetNotifyBuffer())
	{
		notify->Tick();
	}
}

void C_DrawConsole()
{
	// The title shows the notify lines as a level does.
	if (ConsoleState == c_up && (gamestate == GS_LEVEL || gamestate == GS_DEMOSCREEN))
	{
		if (FNotifyBufferBase* notify = C_GetNotifyBuffer())
		{
			notify->Draw();
		}
		return;
	}
	if (drawer2D == nullptr)
	{
		return;
	}

	FFont* font = CurrentConsoleFont;
	const int scale = GetConScale(drawer2D, con_scale);
	const int paneHeight = ConsoleBottom / scale;
	const int fontHeight = font != nullptr ? font->GetHeight() : 0;
	const DrawParms scaled = ConsoleScreenParms(drawer2D, scale);

	int rows = 0;
	int offset = 0;
	if (fontHeight > 0)
	{
		rows = (paneHeight - 2 * fontHeight) / fontHeight;
		// When the last row would crowd the input line, the text moves up by
		// half a line and gives up that row.
		if ((rows - 1) * fontHeight > paneHeight - (7 * fontHeight) / 2)
		{
			offset = -(fontHeight / 2);
			rows--;
		}
		else
		{
			offset = -fontHeight;
		}
	}

	if (ConsoleBottom > 0)
	{
		DrawBackground();
		if (ConsoleBottom >= 12 && font != nullptr)
		{
			const char* version = GetVersionString();
			DrawTextParms(drawer2D, font, CR_ORANGE, DrawerWidth() / scale - font->StringWidth(version) - 8,
				paneHeight - fontHeight - 4, version, scaled);
		}
	}

	if (menuactive != 0 || rows < 1 || font == nullptr)
	{
		return;
	}

	if (conbuffer != nullptr)
	{
		conbuffer->FormatText(font, ConsoleTextWidth / scale);
		const TArray<FBrokenLines>& lines = conbuffer->GetLines();
		int line = int(conbuffer->GetFormattedLineCount()) - ScrollBackOffset - 1;
		for (int row = rows; row >= 1 && line >= 0; row--, line--)
		{
			DrawTextParms(drawer2D, font, CR_TAN, 8, fontHeight * row + offset, lines[unsigned(line)].Text.GetChars(),
				scaled);
		}
	}

	if (ConsoleBottom >= 20)
	{
		const int inputY = paneHeight - 2 * fontHeight - 4;
		if (gamestate != GS_STARTUP)
		{
			const uint64_t now = I_msTime();
			if (now > CursorBlinkTime)
			{
				CursorBlinkTime = now + 500;
				CursorVisible = !CursorVisible;
			}
			ConsoleInput.Draw(8, inputY, scale, CursorVisible);
		}
		if (ScrollBackOffset != 0 && ConsoleBottom >= (7 * fontHeight) / 2)
		{
			const int lineCount = conbuffer != nullptr ? int(conbuffer->GetFormattedLineCount()) : 0;
			// An arrow to the top at the oldest line, an arrow down otherwise.
			const char32_t marker[2] = {ScrollBackOffset == lineCount ? char32_t(12) : char32_t(10), 0};
			DrawTextParms(drawer2D, font, CR_GREEN, 0, inputY, marker, scaled);
		}
	}
}

void C_InitConback(FTextureID fallback, bool tile, double brightness)
{
	const FTextureID picture = TexMan.CheckForTexture("CONBACK", ETextureType::MiscPatch, TEXMAN_TryAny);
	ConsoleBackFlat = fallback;
	if (picture.isValid())
	{
		ConsoleBackTexture = picture;
		ConsoleBackShade = 0;
		ConsoleBottomLine = false;
		return;
	}
	const int alpha = int(255 - brightness * 255);
	ConsoleBackShade = uint32_t(std::clamp(alpha, 0, 255)) << 24;
	ConsoleBottomLine = true;
	if (tile)
	{
		ConsoleBackTexture.SetInvalid();
	}
	else
	{
		ConsoleBackTexture = fallback;
	}
}

CCMD(clear)
{
	ClearNotifyLines();
	if (conbuffer != nullptr)
	{
		conbuffer->Clear();
	}
}

CCMD(toggleconsole)
{
	C_ToggleConsole();
}
