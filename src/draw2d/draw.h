#pragma once
// Scales of text on the screen, and drawing of texts, characters and textures
// with draw tags. A tag list is pairs of a tag and its value, ended by
// DrawTag_End:
//
//   DrawText(drawer, font, CR_ORANGE, x, y, "text",
//       DrawTag_VirtualWidth, 320, DrawTag_VirtualHeight, 200, DrawTag_End);

#include <cstdint>
#include <string>
#include <type_traits>

#include "draw2d/drawer2d.h"

class F2DDrawer;
class FFont;

// The console text scale for a drawer and the value of con_scale, at least 1.
// A setting of 0 or less picks a scale from the drawer's size.
int GetConScale(F2DDrawer* drawer, int setting);
// The user-interface scale, at least 1; 0 or less picks one from the size.
int GetUIScale(F2DDrawer* drawer, int setting);
// The same with the alternative a caller asks for (0: none) and the uiscale
// value, capped where a 320x200 layout would no longer fit.
int GetUIScale(F2DDrawer* drawer, int alternative, int uiscaleSetting);
// The integer scale of a design size on a real size; both factors the same.
void V_CalcCleanFacs(int designWidth, int designHeight, int realWidth, int realHeight, int* cleanX, int* cleanY,
	int* unusedX = nullptr, int* unusedY = nullptr);
// Darkens a rectangle with a colour at an opacity (1 and above: opaque;
// 0 and below: nothing), inside the clip rectangle.
void Dim(F2DDrawer* drawer, PalEntry color, float amount, int x, int y, int w, int h, FRenderStyle* style = nullptr);
void DoDim(F2DDrawer* drawer, PalEntry color, float amount, int x, int y, int w, int h, FRenderStyle* style = nullptr);



namespace DrawTagDetail
{
// Applies one tag and its value; false for a tag this drawer does not know.
bool SetTag(DrawParms& parms, uint32_t tag, double value);

inline void ParseTags(DrawParms&) {}

inline void ParseTags(DrawParms&, EDrawTag end)
{
	(void)end;
}

template<class Value, class... Rest>
void ParseTags(DrawParms& parms, EDrawTag tag, Value value, Rest... rest)
{
	static_assert(std::is_arithmetic_v<Value> || std::is_enum_v<Value> || std::is_same_v<Value, PalEntry>,
		"a draw tag takes a number, a flag or a colour");
	if constexpr (std::is_same_v<Value, PalEntry>)
	{
		SetTag(parms, tag, double(value.d));
	}
	else
	{
		SetTag(parms, tag, double(value));
	}
	ParseTags(parms, rest...);
}
}

void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
	const DrawParms& parms);
void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawParms& parms);

template<class... Tags>
void DrawText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text, Tags... tags)
{
	DrawParms parms;
	DrawTagDetail::ParseTags(parms, tags...);
	DrawTextParms(drawer, font, colorRange, x, y, text, parms);
}

template<class... Tags>
void DrawText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text, Tags... tags)
{
	DrawParms parms;
	DrawTagDetail::ParseTags(parms, tags...);
	DrawTextParms(drawer, font, colorRange, x, y, text, parms);
}

template<class... Tags>
void DrawChar(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, int character, Tags... tags)
{
	DrawParms parms;
	DrawTagDetail::ParseTags(parms, tags...);
	if (drawer != nullptr && font != nullptr)
	{
		drawer->AddString(font, colorRange, x, y, std::u32string(1, char32_t(character)), parms);
	}
}

template<class... Tags>
void DrawTexture(F2DDrawer* drawer, FTextureID texture, bool animate, double x, double y, Tags... tags)
{
	DrawParms parms;
	DrawTagDetail::ParseTags(parms, tags...);
	if (drawer != nullptr && texture.isValid())
	{
		drawer->AddTexture(texture, animate, x, y, parms);
	}
}

// The tags of console text at a scale: a virtual screen of the drawer's size
// divided by the scale, aspect kept; none at scale 1.
DrawParms ConsoleScreenParms(F2DDrawer* drawer, int scale);
