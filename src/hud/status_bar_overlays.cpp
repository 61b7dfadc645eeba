// The log and subtitle box, the network notices and the alternative HUD over
// the game view. The alternative HUD is a script class made with the bar.

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/font.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "hud/script_virtual.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/player.h"
#include "world/player_net_state.h"
#include "world/world_state.h"
#include "hud/hud_messages.h"
#include "hud/status_bar_core.h"

CVAR(Bool, hud_althud, false, Archived)
CVAR(Int, hud_althudscale, 0, Archived)
CVAR(Bool, log_vgafont, false, Archived)
CUSTOM_CVAR(Bool, hud_althud_forceinternal, false, Archived | NoInitialCallback)
{
	if (StatusBar != nullptr)
	{
		StatusBar->CreateAltHUD();
	}
}

namespace
{

constexpr int MaxNoticeNameLength = 10;

FScriptVirtual AltHudInitVirtual("Init");
FScriptVirtual AltHudDrawVirtual("Draw");

// The players a notice names: " name (number)" each, the name cut to ten
// characters so that a long one cannot push the others off the screen.
FString NoticePlayers(bool (*concerns)(int player))
{
	FString names;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && concerns(i))
		{
			names.AppendFormat(" %s (%d)", players[i].userinfo.GetNameLimited(MaxNoticeNameLength).GetChars(), i + 1);
		}
	}
	return names;
}

// A centred notice at the top of the screen naming the players it
// concerns; nothing outside network games or when it names nobody.
void DrawNetworkNotice(const char* heading, int color, bool (*concerns)(int player))
{
	F2DDrawer* drawer = drawer2D;
	if (!netgame || drawer == nullptr || SmallFont == nullptr)
	{
		return;
	}
	const FString names = NoticePlayers(concerns);
	if (names.IsEmpty())
	{
		return;
	}
	FString text = heading;
	text += names;
	const int width = drawer->GetWidth();
	const TArray<FBrokenLines> lines = V_BreakLines(SmallFont, width / CleanXfac - 40, text.GetChars(), false);
	int y = 0;
	for (const FBrokenLines& line : lines)
	{
		DrawText(drawer, SmallFont, color, (width - CleanXfac * int(line.Width)) / 2, y, line.Text.GetChars(),
			DrawTag_CleanSizeOnly, true, DrawTag_End);
		y += CleanYfac * SmallFont->GetHeight();
	}
}

PClass* AltHudClass()
{
	return PClass::FindClass(FName("AltHud"));
}

// The class must be AltHud or derive from it; anything else is reported
// and gives no object.
DObject* TryAltHudClass(FName name)
{
	PClass* base = AltHudClass();
	if (name == NAME_None || base == nullptr)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr)
	{
		Printf("\x1cGUnknown alternative HUD class \"%s\"\n", name.GetChars());
		return nullptr;
	}
	if (!cls->IsDescendantOf(base))
	{
		Printf("\x1cGAlternative HUD class \"%s\" is not derived from AltHud\n", name.GetChars());
		return nullptr;
	}
	DObject* hud = cls->CreateNew();
	if (VMFunction* init = AltHudInitVirtual.Find(hud, base))
	{
		VMValue params[] = {hud};
		VMCall(init, params, 1, nullptr, 0);
	}
	return hud;
}

}

void DBaseStatusBar::DrawLog()
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr || CPlayer == nullptr)
	{
		return;
	}
	const bool subtitle = inter_subtitles && CPlayer->SubtitleCounter > 0;
	FString text = subtitle ? CPlayer->SubtitleText : CPlayer->LogText;
	if (text.IsEmpty())
	{
		return;
	}
	const bool largeFont = generic_ui || log_vgafont;
	FFont* font = largeFont ? NewSmallFont : SmallFont;
	if (font == nullptr)
	{
		return;
	}
	const int scale = largeFont ? GetConScale(drawer, con_scaletext) : GetUIScale(drawer, con_scaletext);
	const int screenWidth = drawer->GetWidth();
	const int screenHeight = drawer->GetHeight();
	const int hudWidth = screenWidth / scale;
	const int hudHeight = screenHeight / scale;
	if (hudWidth <= 0 || hudHeight <= 0)
	{
		return;
	}
	const bool wide = hudWidth >= 640;
	const int lineWidth = wide ? 560 : hudWidth * 9 / 10 - 40;
	if (text[0] == '$')
	{
		text = LocalStrings.GetString(text.GetChars() + 1);
	}
	const TArray<FBrokenLines> lines = V_BreakLines(font, lineWidth, text.GetChars(), false);
	const int fontHeight = font->GetHeight();
	const int boxHeight = int(lines.Size()) * fontHeight + 20;
	int x;
	int y = hudHeight / 8;
	int boxWidth;
	if (wide)
	{
		boxWidth = 600;
		x = hudWidth / 2 - 300;
		y = y < boxHeight / 2 ? 0 : y - boxHeight / 2;
	}
	else
	{
		x = hudWidth / 20;
		boxWidth = hudWidth - 2 * x;
	}
	Dim(drawer, PalEntry(0), 0.5f, x * screenWidth / hudWidth, y * screenHeight / hudHeight,
		boxWidth * screenWidth / hudWidth, boxHeight * screenHeight / hudHeight);
	const int color = subtitle ? CR_CYAN : CR_UNTRANSLATED;
	for (unsigned i = 0; i < lines.Size(); i++)
	{
		DrawText(drawer, font, color, x + 20, y + 10 + int(i) * fontHeight, lines[i].Text.GetChars(),
			DrawTag_VirtualWidth, hudWidth, DrawTag_VirtualHeight, hudHeight, DrawTag_PreserveAspect, true,
			DrawTag_End);
	}
}

void DBaseStatusBar::DrawConsistancy() const
{
	DrawNetworkNotice("Out of sync with:", CR_GREEN, [](int player) { return playernet[player].inconsistent != 0; });
}

void DBaseStatusBar::DrawWaiting() const
{
	DrawNetworkNotice("Waiting for:", CR_ORANGE, [](int player) { return playernet[player].waiting; });
}

void DBaseStatusBar::CreateAltHUD()
{
	if (AltHudObject != nullptr)
	{
		AltHudObject->Destroy();
		AltHudObject = nullptr;
	}
	DObject* hud = nullptr;
	if (!hud_althud_forceinternal)
	{
		hud = TryAltHudClass(gameinfo.althudclass);
	}
	if (hud == nullptr)
	{
		hud = TryAltHudClass(FName("AltHud"));
	}
	AltHudObject = hud;
	GC::WriteBarrier(this, hud);
}

void DBaseStatusBar::DrawAltHUD()
{
	VMFunction* draw = AltHudDrawVirtual.Find(AltHudObject, AltHudClass());
	if (draw == nullptr || drawer2D == nullptr || CPlayer == nullptr)
	{
		return;
	}
	// The inventory bar belongs to the status bars; the alternative HUD
	// shows none, so its timer must not keep running.
	players[ST_ConsolePlayer()].inventorytics = 0;
	const int screenWidth = drawer2D->GetWidth();
	const int screenHeight = drawer2D->GetHeight();
	int width;
	int height;
	if (hud_oldscale)
	{
		const int scale = GetUIScale(drawer2D, hud_althudscale);
		width = screenWidth / scale;
		height = screenHeight / scale;
	}
	else
	{
		width = int(640 / hud_scalefactor);
		height = screenWidth > 0 ? width * screenHeight / screenWidth : 0;
		if (hud_aspectscale)
		{
			height = height * 5 / 6;
		}
	}
	VMValue params[] = {AltHudObject, static_cast<void*>(CPlayer), width, height};
	VMCall(draw, params, 4, nullptr, 0);
}
