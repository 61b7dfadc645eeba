#include "ui/notify_lines.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "console/game_state.h"
#include "console/printf.h"
#include "draw2d/draw.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "objects/virtual_index.h"
#include "utility/clock.h"
#include "scripting/vm/vm.h"
#include "ui/console_pane.h"
#include "hud/hud_messages.h"

FNotifyBuffer NotifyLines;
double NotifyFontScale = 1.0;
FStatusBarScriptCalls StatusBarScriptCalls = {&GetVirtualIndex, &VMCall};

CVARD(Bool, show_messages, true, Archived | GlobalSection, "enable/disable showing messages")
CUSTOM_CVAR(Int, con_notifylines, 4, Archived | GlobalSection)
{
	NotifyLines.Shift(self);
}
CVAR(Float, con_notifytime, 3.f, Archived)
CVAR(Bool, con_centernotify, false, Archived)
CVAR(Bool, con_pulsetext, false, Archived)

namespace
{

// The current status bar, unless it is being destroyed.
DObject* LiveStatusBar()
{
	if (StatusBar == nullptr || (StatusBar->Flags & FlagDestroyed))
	{
		return nullptr;
	}
	return StatusBar;
}

constexpr uint32_t NoSlot = 0xFFFFFFFFu;

// The status bar's override of a script virtual, or null. The slot belongs to
// the base class that declares the virtual, so the lookup walks up from the
// status bar's own class; a found slot is kept, as every status bar has the
// virtual there. One not found is looked up again, since the next status bar
// may come with the declaring class.
VMFunction* StatusBarVirtual(DObject* statusBar, const char* name, uint32_t& cachedSlot)
{
	PClass* cls = statusBar->GetClass();
	if (cls == nullptr)
	{
		return nullptr;
	}
	for (PClass* declaring = cls; cachedSlot == NoSlot && declaring != nullptr; declaring = declaring->ParentClass)
	{
		cachedSlot = StatusBarScriptCalls.getVirtualIndex(declaring, name);
	}
	if (cachedSlot >= cls->Virtuals.Size())
	{
		return nullptr;
	}
	return cls->Virtuals[cachedSlot];
}

FFont* NotifyFont()
{
	return generic_ui ? NewSmallFont : AlternativeSmallFont;
}

int NotifyScale()
{
	return generic_ui ? GetConScale(drawer2D, con_scaletext) : GetUIScale(drawer2D, con_scaletext);
}

int DisplayWidth()
{
	return drawer2D != nullptr ? drawer2D->GetWidth() : ScreenWidth();
}

// The tics a line still shows; below 1 it is gone.
int TicsLeft(const FNotifyLine& line)
{
	return line.timeOut == 0 ? 0 : line.timeOut - line.ticker;
}

}

void FNotifyBuffer::AddString(int level, FString text)
{
	// The start's progress has the start-up screen and the console, and a
	// full console on the screen shows every message already. The title
	// shows them as a level does: a command of the command line that fails
	// there ("+map MAP99", run by the start as if at the full console, which
	// is not shown then) is told on the screen, not only in the console.
	const bool fullConsoleShown = gamestate == GS_FULLCONSOLE && ConsoleState == c_down;
	if (!show_messages || text.IsEmpty() || gamestate == GS_STARTUP || fullConsoleShown || con_notifylines == 0)
	{
		return;
	}

	if (DObject* statusBar = LiveStatusBar())
	{
		static uint32_t processNotifySlot = NoSlot;
		if (VMFunction* processNotify = StatusBarVirtual(statusBar, "ProcessNotify", processNotifySlot))
		{
			VMValue params[] = {statusBar, level, &text};
			int taken = 0;
			VMReturn result(&taken);
			StatusBarScriptCalls.call(processNotify, params, 3, &result, 1);
			if (taken != 0)
			{
				return;
			}
		}
	}

	const int scale = NotifyScale();
	FNotifyBufferBase::AddString(level & PRINT_TYPES, NotifyFont(), text, DisplayWidth() / scale, con_notifytime,
		con_notifylines);
}

void FNotifyBuffer::Clear()
{
	FNotifyBufferBase::Clear();
	if (DObject* statusBar = LiveStatusBar())
	{
		static uint32_t flushNotifySlot = NoSlot;
		if (VMFunction* flushNotify = StatusBarVirtual(statusBar, "FlushNotify", flushNotifySlot))
		{
			VMValue params[] = {statusBar};
			StatusBarScriptCalls.call(flushNotify, params, 1, nullptr, 0);
		}
	}
}

void FNotifyBuffer::Draw()
{
	FFont* font = NotifyFont();
	if (font == nullptr || drawer2D == nullptr)
	{
		return;
	}
	const int drawerWidth = drawer2D->GetWidth();
	const int drawerHeight = drawer2D->GetHeight();
	const int scale = NotifyScale();
	int y = font->GetDisplacement() + top;
	bool drewLine = false;

	for (FNotifyLine& line : lines)
	{
		const int ticsLeft = TicsLeft(line);
		if (ticsLeft < 1)
		{
			line.timeOut = 0;
			continue;
		}
		// The last five tics fade out.
		double alpha = ticsLeft > 5 ? 1.0 : ticsLeft / 6.0;
		if (con_pulsetext)
		{
			alpha *= 0.7 + 0.3 * sin(double(I_msTime()) / 100.0);
		}
		const int color = (line.printLevel >= 0 && line.printLevel <= PRINT_TEAMCHAT) ? PrintColors[line.printLevel]
																						: CR_UNTRANSLATED;
		int x = 0;
		if (con_centernotify)
		{
			x = ((drawerWidth - font->StringWidth(line.text.GetChars()) * scale) / 2) / scale;
		}
		DrawText(drawer2D, font, color, x, y, line.text.GetChars(), DrawTag_VirtualWidth, drawerWidth / scale,
			DrawTag_VirtualHeight, drawerHeight / scale, DrawTag_PreserveAspect, true, DrawTag_Opacity, alpha,
			DrawTag_End);
		y += font->GetHeight();
		drewLine = true;
	}
	if (!drewLine)
	{
		top = topGoal;
	}
}

int FNotifyBuffer::ShownBottom() const
{
	FFont* font = NotifyFont();
	if (font == nullptr || drawer2D == nullptr)
	{
		return 0;
	}
	int shown = 0;
	for (const FNotifyLine& line : lines)
	{
		shown += TicsLeft(line) >= 1 ? 1 : 0;
	}
	if (shown == 0)
	{
		return 0;
	}
	// The lines are drawn on a virtual screen of the drawer's size divided
	// by the scale, stretched over the real one.
	const int drawerHeight = drawer2D->GetHeight();
	const int virtualHeight = std::max(1, drawerHeight / NotifyScale());
	const int bottom = font->GetDisplacement() + top + shown * font->GetHeight();
	return (bottom * drawerHeight + virtualHeight - 1) / virtualHeight;
}

void SetConsoleNotifyBuffer()
{
	C_SetNotifyBuffer(&NotifyLines);
}

void C_SetNotifyFontScale(double scale)
{
	NotifyFontScale = scale;
}
