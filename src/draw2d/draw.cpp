#include "draw2d/draw.h"

#include <algorithm>

#include "utility/utf8.h"
#include "draw2d/drawer2d.h"

int GetUIScale(F2DDrawer* drawer, int setting)
{
	if (setting >= 1)
	{
		return setting;
	}
	if (drawer == nullptr)
	{
		return 1;
	}
	// The automatic scale keeps a 640x400 layout on screen.
	return std::max(1, std::min(drawer->GetWidth() / 640, drawer->GetHeight() / 400));
}

int GetConScale(F2DDrawer* drawer, int setting)
{
	if (setting >= 1)
	{
		return setting;
	}
	// The console font is twice the size of the user-interface layout it was
	// drawn for, so it takes half the automatic scale, rounded up.
	return std::max(1, (GetUIScale(drawer, 0) + 1) / 2);
}

namespace DrawTagDetail
{
bool SetTag(DrawParms& parms, uint32_t tag, double value)
{
	switch (tag)
	{
	case DrawTag_TargetWidth:
		parms.targetWidth = value;
		return true;
	case DrawTag_TargetHeight:
		parms.targetHeight = value;
		return true;
	case DrawTag_Opacity:
		parms.opacity = std::clamp(value, 0.0, 1.0);
		return true;
	case DrawTag_VirtualWidth:
		parms.virtualWidth = int(value);
		return true;
	case DrawTag_VirtualHeight:
		parms.virtualHeight = int(value);
		return true;
	case DrawTag_Masked:
		parms.masked = value != 0;
		return true;
	case DrawTag_PreserveAspect:
		parms.preserveAspect = value != 0;
		return true;
	case DrawTag_OverlayColor:
		parms.overlayColor = PalEntry(uint32_t(value));
		return true;
	default:
		return false;
	}
}
}

void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
	const DrawParms& parms)
{
	if (drawer == nullptr || font == nullptr || text == nullptr)
	{
		return;
	}
	std::u32string decoded;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
	while (*cursor != 0)
	{
		decoded.push_back(char32_t(GetCharFromString(cursor)));
	}
	drawer->AddString(font, colorRange, x, y, std::move(decoded), parms);
}

void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawParms& parms)
{
	if (drawer == nullptr || font == nullptr || text == nullptr)
	{
		return;
	}
	drawer->AddString(font, colorRange, x, y, std::u32string(text), parms);
}

DrawParms ConsoleScreenParms(F2DDrawer* drawer, int scale)
{
	DrawParms parms;
	if (scale != 1 && drawer != nullptr && scale > 0)
	{
		parms.virtualWidth = drawer->GetWidth() / scale;
		parms.virtualHeight = drawer->GetHeight() / scale;
		parms.preserveAspect = true;
	}
	return parms;
}
