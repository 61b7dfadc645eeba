#include "ui/console_input.h"

#include <algorithm>

#include "console/bindings.h"
#include "console/scrollback.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/tab_completion.h"
#include "console/events.h"
#include "console/game_state.h"
#include "platform/clipboard.h"
#include "platform/window_focus.h"
#include "utility/clock.h"
#include "ui/menu/menu.h"
#include "console/printf.h"
#include "draw2d/drawer2d.h"
#include "draw2d/draw.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "console/command_buffer.h"

// The command Ctrl+D submits on an empty line (for example "quit").
CVAR(String, con_ctrl_d, "", Archived | GlobalSection)

namespace
{
struct History
{
	History* older;
	History* newer;
	FString string;
};

History* HistoryNewest = nullptr;
History* HistoryOldest = nullptr;
History* HistoryCursor = nullptr;
int HistoryCount = 0;

// Frees what is left of the history when the process ends without a
// C_DeinitConsole (tools and tests).
struct HistoryOwner
{
	~HistoryOwner() { C_ClearHistory(); }
} historyOwner;

void AddToHistory(const FString& line)
{
	if (line.IsEmpty() || (HistoryNewest != nullptr && HistoryNewest->string.CompareNoCase(line) == 0))
	{
		return;
	}
	History* entry = new History{HistoryNewest, nullptr, line};
	if (HistoryNewest != nullptr)
	{
		HistoryNewest->newer = entry;
	}
	else
	{
		HistoryOldest = entry;
	}
	HistoryNewest = entry;
	if (HistoryCount == MAXHISTSIZE)
	{
		History* oldest = HistoryOldest;
		HistoryOldest = oldest->newer;
		HistoryOldest->older = nullptr;
		delete oldest;
	}
	else
	{
		HistoryCount++;
	}
}

void SubmitLine(FCommandBuffer& buffer)
{
	FString line = buffer.GetText();
	line.StripLeftRight();
	Printf(PRINT_ECHO, "\x1cJ]%s\n", line.GetChars());
	AddToHistory(line);
	HistoryCursor = nullptr;
	buffer.SetString("");
	AddCommandString(line.GetChars(), 0);
	C_ResetTabCompletion();
}

// Escape, or "`" when it is bound to the console. Returns whether the event
// is consumed.
bool CloseConsole(FCommandBuffer& buffer)
{
	if (gamestate == GS_STARTUP || !ApplicationActive)
	{
		return false;
	}
	if (gamestate == GS_FULLCONSOLE)
	{
		// The full console cannot close; the main menu opens over it instead.
		C_DoCommand("menu_main", 0);
		return true;
	}
	buffer.SetString("");
	HistoryCursor = nullptr;
	C_ToggleConsole();
	return true;
}

// Display lines one page key moves the scroll-back.
int PageSize()
{
	const int drawerHeight = drawer2D != nullptr ? drawer2D->GetHeight() : ScreenHeight();
	const int scale = GetConScale(drawer2D, con_scale);
	int fontHeight = CurrentConsoleFont != nullptr ? CurrentConsoleFont->GetHeight() : 8;
	// The half-height pane shows half as many lines as the full console.
	if (gamestate != GS_FULLCONSOLE && gamestate != GS_STARTUP)
	{
		fontHeight *= 2;
	}
	if (fontHeight <= 0)
	{
		return 1;
	}
	return ((drawerHeight - 4) / scale) / fontHeight - 3;
}

int DisplayLineCount()
{
	return conbuffer != nullptr ? int(conbuffer->GetFormattedLineCount()) : 0;
}

// The key that opened the console closes it again while it keeps that job.
bool BackquoteTogglesConsole()
{
	constexpr int BackquoteKey = 41;
	return Bindings.GetBinding(BackquoteKey).CompareNoCase("toggleconsole") == 0;
}

// One key of a GUI key-down or key-repeat event (or a wheel step turned into
// a key). Returns whether the event is consumed; `killed` is set when the key
// was a kill, so the next kill joins the yank buffer.
bool HandleKey(FCommandBuffer& buffer, int key, int modifiers, bool wheel, bool& killed)
{
	const bool shift = (modifiers & GKM_SHIFT) != 0;
	const bool ctrl = (modifiers & GKM_CTRL) != 0;
	const int lineCount = DisplayLineCount();
	switch (key)
	{
	case GK_PGDN:
		if (shift || ctrl)
		{
			ScrollBackOffset = std::max(ScrollBackOffset - PageSize(), 0);
		}
		else if (ScrollBackOffset > 0)
		{
			ScrollBackOffset = std::max(ScrollBackOffset - (wheel ? 3 : 1), 0);
		}
		break;
	case GK_PGUP:
		if (shift || ctrl)
		{
			ScrollBackOffset = std::min(ScrollBackOffset + PageSize(), lineCount);
		}
		else if (ScrollBackOffset < lineCount)
		{
			ScrollBackOffset = std::min(ScrollBackOffset + (wheel ? 3 : 1), lineCount);
		}
		break;
	case GK_HOME:
		if (ctrl)
		{
			ScrollBackOffset = lineCount;
		}
		else
		{
			buffer.CursorStart();
		}
		break;
	case GK_END:
		if (ctrl)
		{
			ScrollBackOffset = 0;
		}
		else
		{
			buffer.CursorEnd();
		}
		break;
	case GK_LEFT:
		buffer.CursorLeft();
		break;
	case GK_RIGHT:
		buffer.CursorRight();
		break;
	case GK_BACKSPACE:
		buffer.DeleteLeft();
		C_ResetTabCompletion();
		break;
	case GK_DEL:
		buffer.DeleteRight();
		C_ResetTabCompletion();
		break;
	case GK_TAB:
		C_TabComplete(!shift);
		break;
	case GK_UP:
		if (HistoryCursor == nullptr)
		{
			HistoryCursor = HistoryNewest;
		}
		else if (HistoryCursor->older != nullptr)
		{
			HistoryCursor = HistoryCursor->older;
		}
		if (HistoryCursor != nullptr)
		{
			buffer.SetString(HistoryCursor->string);
		}
		C_ResetTabCompletion();
		break;
	case GK_DOWN:
		if (HistoryCursor != nullptr && HistoryCursor->newer != nullptr)
		{
			HistoryCursor = HistoryCursor->newer;
			buffer.SetString(HistoryCursor->string);
		}
		else
		{
			HistoryCursor = nullptr;
			buffer.SetString("");
		}
		C_ResetTabCompletion();
		break;
	case GK_RETURN:
		SubmitLine(buffer);
		break;
	case GK_ESCAPE:
		return CloseConsole(buffer);
	case '`':
		if (BackquoteTogglesConsole())
		{
			return CloseConsole(buffer);
		}
		break;
	case 'A':
		if (ctrl)
		{
			buffer.CursorStart();
		}
		break;
	case 'E':
		if (ctrl)
		{
			buffer.CursorEnd();
		}
		break;
	case 'D':
		if (ctrl && buffer.text.empty() && !FString(*con_ctrl_d).IsEmpty())
		{
			buffer.SetString(*con_ctrl_d);
			SubmitLine(buffer);
		}
		break;
	case 'K':
		if (ctrl)
		{
			buffer.DeleteLineRight();
			C_ResetTabCompletion();
			killed = true;
		}
		break;
	case 'U':
		if (ctrl)
		{
			buffer.DeleteLineLeft();
			C_ResetTabCompletion();
			killed = true;
		}
		break;
	case 'W':
		if (ctrl)
		{
			buffer.DeleteWordLeft();
			C_ResetTabCompletion();
			killed = true;
		}
		break;
	case 'X':
		if (ctrl)
		{
			buffer.SetString("");
			C_ResetTabCompletion();
		}
		break;
	case 'Y':
		if (ctrl)
		{
			buffer.AddYankBuffer();
			C_ResetTabCompletion();
			HistoryCursor = nullptr;
		}
		break;
	case 'C':
		if ((modifiers & GKM_META) != 0)
		{
			C_ResetTabCompletion();
			if (!buffer.text.empty())
			{
				I_PutInClipboard(buffer.GetText().GetChars());
			}
		}
		break;
	case 'V':
		if ((modifiers & GKM_META) != 0)
		{
			C_ResetTabCompletion();
			buffer.AddString(I_GetFromClipboard(false));
			HistoryCursor = nullptr;
		}
		break;
	default:
		break;
	}
	return true;
}
}

void C_SetInputColumns(int textWidth)
{
	// The start-up lays the console out when the video starts, before the
	// fonts are made: without the font the width of its cells (9 pixels, in
	// which the line is measured) stands in for its "M". Eight let the line
	// run a ninth past the right edge, the cursor with it.
	constexpr int CellWidth = 9;
	const int charWidth = CurrentConsoleFont != nullptr ? CurrentConsoleFont->GetCharWidth('M') : CellWidth;
	ConsoleInput.columns = charWidth > 0 ? textWidth / charWidth : 0;
}

void C_ClearHistoryCursor()
{
	HistoryCursor = nullptr;
}

void C_ClearHistory()
{
	while (HistoryOldest != nullptr)
	{
		History* entry = HistoryOldest;
		HistoryOldest = entry->newer;
		delete entry;
	}
	HistoryNewest = HistoryCursor = nullptr;
	HistoryCount = 0;
}

TArray<FString> C_GetHistory()
{
	TArray<FString> lines;
	for (History* entry = HistoryOldest; entry != nullptr; entry = entry->newer)
	{
		lines.Push(entry->string);
	}
	return lines;
}

bool C_Responder(event_t* event)
{
	if (event == nullptr || event->type != EV_GUI_Event
		|| (ConsoleState != c_down && ConsoleState != c_falling) || menuactive != 0)
	{
		return false;
	}

	FCommandBuffer& buffer = ConsoleInput;
	bool killed = false;
	switch (event->subtype)
	{
	case EV_GUI_KeyDown:
	case EV_GUI_KeyRepeat:
		if (!HandleKey(buffer, event->data1, event->data3, false, killed))
		{
			return false;
		}
		break;
	case EV_GUI_WheelUp:
	case EV_GUI_WheelDown:
	{
		const bool shift = (event->data3 & GKM_SHIFT) != 0;
		const bool up = event->subtype == EV_GUI_WheelUp;
		const int key = shift ? (up ? GK_UP : GK_DOWN) : (up ? GK_PGUP : GK_PGDN);
		if (!HandleKey(buffer, key, event->data3, true, killed))
		{
			return false;
		}
		break;
	}
	case EV_GUI_Char:
		if (event->data2 != 0 && event->data1 == 'f')
		{
			buffer.CursorWordRight();
		}
		else if (event->data2 != 0 && event->data1 == 'b')
		{
			buffer.CursorWordLeft();
		}
		else
		{
			buffer.AddChar(event->data1);
			HistoryCursor = nullptr;
			C_ResetTabCompletion();
		}
		break;
	default:
		return false;
	}

	buffer.appendToYank = killed;
	CursorBlinkTime = I_msTime() + 500;
	CursorVisible = true;
	return true;
}

CCMD(history)
{
	for (History* entry = HistoryOldest; entry != nullptr; entry = entry->newer)
	{
		Printf("   %s\n", entry->string.GetChars());
	}
}
