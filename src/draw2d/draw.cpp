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

int GetUIScale(F2DDrawer* drawer, int alternative, int uiscaleSetting)
{
	const int scale = GetUIScale(drawer, alternative > 0 ? alternative : uiscaleSetting);
	if (drawer == nullptr)
	{
		return scale;
	}
	// A scale past what keeps a 320x200 layout on the screen would push the
	// interface off it.
	return std::max(1, std::min(scale, std::max(drawer->GetWidth() / 320, drawer->GetHeight() / 200)));
}

void V_CalcCleanFacs(int designWidth, int designHeight, int realWidth, int realHeight, int* cleanX, int* cleanY,
	int*, int*)
{
	// Low-resolution layouts are laid out as if 240 high on tall screens, so
	// that their text is not cut at the bottom.
	if (realHeight >= 480 && designHeight < 240)
	{
		designHeight = 240;
	}
	const int factor = designWidth > 0 && designHeight > 0
		? std::min(realWidth / designWidth, realHeight / designHeight)
		: 1;
	if (cleanX != nullptr) *cleanX = factor;
	if (cleanY != nullptr) *cleanY = factor;
}

void DoDim(F2DDrawer* drawer, PalEntry color, float amount, int x, int y, int w, int h, FRenderStyle* style)
{
	if (drawer == nullptr || amount <= 0)
	{
		return;
	}
	color.a = uint8_t(int(std::min(amount, 1.0f) * 255));
	drawer->AddColorOnlyQuad(x, y, w, h, color, style, false);
}

void Dim(F2DDrawer* drawer, PalEntry color, float amount, int x, int y, int w, int h, FRenderStyle* style)
{
	if (drawer == nullptr)
	{
		return;
	}
	if (drawer->ClipRectApplies())
	{
		int clipX, clipY, clipWidth, clipHeight;
		drawer->GetClipRect(&clipX, &clipY, &clipWidth, &clipHeight);
		if (x < clipX)
		{
			w -= clipX - x;
			x = clipX;
		}
		w = std::min(w, clipWidth);
		if (y < clipY)
		{
			h -= clipY - y;
			y = clipY;
		}
		h = std::min(h, clipHeight);
		if (w <= 0 || h <= 0)
		{
			return;
		}
	}
	DoDim(drawer, color, amount, x, y, w, h, style);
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
