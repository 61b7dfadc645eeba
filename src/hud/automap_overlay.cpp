// The automap's text over the full-screen map: the level's time, the kill,
// item and secret counts (both below the notify lines shown), and the map's
// name just above the status bar.

#include "hud/automap_overlay.h"

#include <algorithm>

#include "console/cvars.h"
#include "console/notify.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "scripting/vm/natives.h"
#include "utility/string_table.h"
#include "world/world_state.h"

CUSTOM_CVAR(Int, am_showmaplabel, 2, Archived)
{
	if (self < 0 || self > 2)
	{
		self = 2;
	}
}
CVAR(Bool, am_showlevelname, true, Archived)
CVAR(Bool, am_showtime, true, Archived)
CVAR(Bool, am_showtotaltime, false, Archived)
CVAR(Bool, am_showmonsters, true, Archived)
CVAR(Bool, am_showsecrets, true, Archived)
CVAR(Bool, am_showitems, false, Archived)

namespace
{

constexpr int TicsPerHour = 35 * 60 * 60;

FString FormatTime(int tics)
{
	const int seconds = tics / 35;
	return FStringf("%02d:%02d:%02d", tics / TicsPerHour, (seconds % 3600) / 60, seconds % 60);
}

} // namespace

FString FormatMapName(const FLevelLocals* level, int color)
{
	FString name;
	if (level == nullptr)
	{
		return name;
	}
	const cluster_info_t* cluster = FindClusterInfo(level->cluster);
	const bool inHub = cluster != nullptr && (cluster->flags & CLUSTER_HUB) != 0;
	const FString label = level->info != nullptr ? level->info->MapLabel : FString();
	if (label.IsNotEmpty())
	{
		if (label.Compare("*") != 0)
		{
			name += label;
		}
	}
	else if (am_showmaplabel == 1 || (am_showmaplabel == 2 && !inHub))
	{
		name += level->MapName;
	}
	if (!am_showlevelname)
	{
		return name;
	}
	if (name.IsNotEmpty())
	{
		name += ": ";
	}
	name += '\x1c';
	name += char('A' + color);
	name += level->LevelName;
	return name;
}

void DBaseStatusBar::DoDrawAutomapHUD(int defaultColor, int highlightColor)
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr || SmallFont == nullptr)
	{
		return;
	}
	const TVector2<double> scale = GetHUDScale();
	FFont* font = generic_ui ? NewSmallFont : SmallFont;
	if (font == nullptr || scale.X <= 0 || scale.Y <= 0)
	{
		return;
	}
	const int screenWidth = drawer->GetWidth();
	const int screenHeight = drawer->GetHeight();
	const int virtualWidth = int(screenWidth / scale.X);
	const int virtualHeight = int(screenHeight / scale.Y);
	const int lineHeight = font->GetHeight();
	const int digitWidth = font->StringWidth("0");

	const char* monstersLabel = LocalStrings.GetString("AM_MONSTERS");
	const char* secretsLabel = LocalStrings.GetString("AM_SECRETS");
	const char* itemsLabel = LocalStrings.GetString("AM_ITEMS");
	FFont* statFont = font;
	if (!generic_ui && !(font->CanPrint(monstersLabel) && font->CanPrint(secretsLabel) && font->CanPrint(itemsLabel)))
	{
		statFont = OriginalSmallFont != nullptr ? OriginalSmallFont : font;
	}

	// The notify lines at the top of the screen come first: the automap's
	// own lines start below those shown now.
	const FNotifyBufferBase* notify = C_GetNotifyBuffer();
	const int notifyBottom = notify != nullptr ? notify->ShownBottom() : 0;
	const int firstRow = notifyBottom > 0 ? (notifyBottom * virtualHeight + screenHeight - 1) / screenHeight : 0;

	const FLevelLocals* level = Level;
	int y = firstRow;
	auto drawTime = [&](int tics) {
		DrawText(drawer, font, defaultColor, virtualWidth - 8 * digitWidth - 4, y, FormatTime(tics).GetChars(),
			DrawTag_VirtualWidth, virtualWidth, DrawTag_VirtualHeight, virtualHeight, DrawTag_FixedWidthMode, 2,
			DrawTag_LetterSpacing, digitWidth, DrawTag_PreserveAspect, true, DrawTag_End);
		y += lineHeight;
	};
	if (am_showtime && level != nullptr)
	{
		drawTime(level->maptime);
	}
	if (am_showtotaltime && level != nullptr)
	{
		drawTime(level->totaltime);
	}

	if (!deathmatch && level != nullptr)
	{
		y = firstRow;
		auto drawStat = [&](const char* label, int done, int total) {
			const FString text = FStringf("%s\x1c%c %d/%d", label, 'A' + defaultColor, done, total);
			DrawText(drawer, statFont, highlightColor, 4, y, text.GetChars(), DrawTag_VirtualWidth, virtualWidth,
				DrawTag_VirtualHeight, virtualHeight, DrawTag_PreserveAspect, true, DrawTag_End);
			y += lineHeight;
		};
		if (am_showmonsters)
		{
			drawStat(monstersLabel, level->killed_monsters, level->total_monsters);
		}
		if (am_showsecrets)
		{
			drawStat(secretsLabel, level->found_secrets, level->total_secrets);
		}
		if (am_showitems)
		{
			drawStat(itemsLabel, level->found_items, level->total_items);
		}
	}

	const FString mapName = FormatMapName(level, defaultColor);
	if (mapName.IsEmpty())
	{
		return;
	}
	FFont* nameFont = font;
	if (!generic_ui && !font->CanPrint(mapName.GetChars()) && OriginalSmallFont != nullptr)
	{
		nameFont = OriginalSmallFont;
	}
	const TArray<FBrokenLines> lines = V_BreakLines(nameFont, virtualWidth - 32, mapName.GetChars(), true);
	if (lines.Size() == 0)
	{
		return;
	}
	// How far the bar reaches above its top line under the name, as a share
	// of the bar's width the name covers.
	double barX = 0, barY = 0, barWidth = HorizontalResolution, barHeight = 0;
	StatusbarToRealCoords(barX, barY, barWidth, barHeight);
	const double nameShare = barWidth > 0 ? scale.X * lines.Last().Width / barWidth : 0;
	double protrusionX = 0, protrusionY = 0, protrusionWidth = 0, protrusion = GetProtrusion(nameShare);
	StatusbarToRealCoords(protrusionX, protrusionY, protrusionWidth, protrusion);
	const int nameHeight = nameFont->GetHeight();
	int nameY = (BarTop - int(protrusion)) * virtualHeight / screenHeight - nameHeight * int(lines.Size());
	for (const FBrokenLines& line : lines)
	{
		DrawText(drawer, nameFont, highlightColor, (virtualWidth - int(line.Width)) / 2, nameY, line.Text.GetChars(),
			DrawTag_VirtualWidth, virtualWidth, DrawTag_VirtualHeight, virtualHeight, DrawTag_PreserveAspect, true,
			DrawTag_End);
		nameY += nameHeight;
	}
}

namespace
{

FString FormatMapNameDirect(FLevelLocals* self, int color)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	return FormatMapName(self, color);
}

} // namespace

VELMOR_NATIVE_DIRECT(_LevelLocals, FormatMapName, FormatMapNameDirect)
{
	return NativeReturnString(ret, returnCount, FormatMapNameDirect(static_cast<FLevelLocals*>(param[0].a), param[1].i));
}
