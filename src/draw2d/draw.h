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
#include <vector>

#include "draw2d/drawer2d.h"
#include "draw2d/draw_parms.h"
#include "textures/textures.h"
#include "utility/fstring.h"

class F2DDrawer;
class FFont;

// The console text scale for a drawer and a setting such as con_scale, at
// least 1, with the uiscale value: the forms below with uiscale filled in.
int GetConScale(F2DDrawer* drawer, int setting);
// The user-interface scale, at least 1; 0 or less picks one from uiscale or
// the size.
int GetUIScale(F2DDrawer* drawer, int setting);
// The same with the alternative a caller asks for (0: none) and the uiscale
// value, capped where a 320x200 layout would no longer fit.
int GetUIScale(F2DDrawer* drawer, int alternative, int uiscaleSetting);
// The integer scale of a design size on a real size; both factors the same.
void V_CalcCleanFacs(int designWidth, int designHeight, int realWidth, int realHeight, int* cleanX, int* cleanY,
	int* unusedX = nullptr, int* unusedY = nullptr);

// Screens laid out for 320x200 (the cutscenes' runner, the menus) draw and
// take input with the clean scale of that design on the 2D drawer's screen,
// which can be larger than the interface's own (2 against 1 on 640x480).
// One of these sets CleanXfac, CleanYfac, CleanWidth and CleanHeight so for
// as long as it lives and puts the caller's back at its end, also when a
// script aborts. Without a drawer of some size it changes nothing.
class FCleanScaleFor320x200
{
public:
	FCleanScaleFor320x200();
	~FCleanScaleFor320x200();
	FCleanScaleFor320x200(const FCleanScaleFor320x200&) = delete;
	FCleanScaleFor320x200& operator=(const FCleanScaleFor320x200&) = delete;

private:
	int savedX, savedY, savedWidth, savedHeight;
};
// Darkens a rectangle with a colour at an opacity (1 and above: opaque;
// 0 and below: nothing), inside the clip rectangle.
void Dim(F2DDrawer* drawer, PalEntry color, float amount, int x, int y, int w, int h, FRenderStyle* style = nullptr);
void DoDim(F2DDrawer* drawer, PalEntry color, float amount, int x, int y, int w, int h, FRenderStyle* style = nullptr);
// The console text scale for an alternative (0: none) and the uiscale value:
// half the user-interface scale, rounded up, automatic from 1280x720 steps.
int GetConScale(F2DDrawer* drawer, int alternative, int uiscaleSetting);
// Fills a rectangle (right and bottom exclusive) inside the clip rectangle
// with a colour, or with a game palette entry when the colour is 0.
void ClearRect(F2DDrawer* drawer, int left, int top, int right, int bottom, int paletteIndex, uint32_t color);
// Tiles a rectangle with a flat, or fills it with palette entry 0 when the
// texture is none.
void DrawBorder(F2DDrawer* drawer, FTextureID texture, int x1, int y1, int x2, int y2);
// Four bars around a rectangle; thickness -1 scales with the drawer.
void DrawFrame(F2DDrawer* drawer, PalEntry color, int x, int y, int w, int h, int thickness);

// Text, characters and textures through the tag parser: glyph quads in the
// drawer's command list. The tag lists are typed (see DrawTagArgument) or a
// script's argument list; the script forms look up "$KEY" texts unless the
// list says otherwise.
void DrawTextTags(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
	const DrawTagArgument* tags);
void DrawTextTags(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawTagArgument* tags);
void DrawCharTags(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, int character,
	const DrawTagArgument* tags);
void DrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, const DrawTagArgument* tags);
void DrawText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const FString& text,
	VMVa_List& tags);
void DrawChar(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, int character, VMVa_List& tags);
void DoDrawTexture(F2DDrawer* drawer, FGameTexture* texture, double x, double y, VMVa_List& tags);
// The 32-bit text form has no colour codes: every escape selects the
// untranslated colour and reads nothing.
int V_ParseFontColor(const char32_t*& text, int normalColor, int boldColor);



namespace DrawTagDetail
{
// Applies one tag and its value; false for a tag this drawer does not know.
bool SetTag(DrawParms& parms, uint32_t tag, double value);
// Records a text call with the parameters its tags made, drawing nothing.
void RecordText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
	const DrawParms& parms);
void RecordText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawParms& parms);
// The typed tag list that makes the parser give what SetTag set in parms.
std::vector<DrawTagArgument> TagsOf(const DrawParms& parms);

template<class Value>
DrawTagArgument Argument(Value value)
{
	if constexpr (std::is_pointer_v<Value>)
	{
		return DrawTagArgument{0, value, false};
	}
	else if constexpr (std::is_same_v<Value, PalEntry>)
	{
		return DrawTagArgument{double(value.d), nullptr, false};
	}
	else
	{
		return DrawTagArgument{double(value), nullptr, false};
	}
}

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

// Text with parameters made beforehand (the console's virtual screen): the
// call is recorded and its glyphs drawn.
void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
	const DrawParms& parms);
void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawParms& parms);

void DrawCharParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, int character,
	const DrawParms& parms);

// The engine forms: the call is recorded with its tags as it came (for the
// code that reads texts and textures back by call), and drawn through the
// tag parser.
template<class... Tags>
void DrawText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text, Tags... tags)
{
	DrawParms parms;
	DrawTagDetail::ParseTags(parms, tags...);
	DrawTagDetail::RecordText(drawer, font, colorRange, x, y, text, parms);
	const DrawTagArgument list[] = {DrawTagDetail::Argument(tags)..., DrawTagArgument{0, nullptr, true}};
	DrawTextTags(drawer, font, colorRange, x, y, text, list);
}

template<class... Tags>
void DrawText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text, Tags... tags)
{
	DrawParms parms;
	DrawTagDetail::ParseTags(parms, tags...);
	DrawTagDetail::RecordText(drawer, font, colorRange, x, y, text, parms);
	const DrawTagArgument list[] = {DrawTagDetail::Argument(tags)..., DrawTagArgument{0, nullptr, true}};
	DrawTextTags(drawer, font, colorRange, x, y, text, list);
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
	const DrawTagArgument list[] = {DrawTagDetail::Argument(tags)..., DrawTagArgument{0, nullptr, true}};
	DrawCharTags(drawer, font, colorRange, x, y, character, list);
}

// The id form: an animated texture draws its current frame; an id outside
// the texture table draws nothing.
FGameTexture* DrawableTexture(FTextureID texture, bool animate);

template<class... Tags>
void DrawTexture(F2DDrawer* drawer, FTextureID texture, bool animate, double x, double y, Tags... tags)
{
	DrawParms parms;
	DrawTagDetail::ParseTags(parms, tags...);
	if (drawer != nullptr && texture.isValid())
	{
		drawer->AddTexture(texture, animate, x, y, parms);
	}
	const DrawTagArgument list[] = {DrawTagDetail::Argument(tags)..., DrawTagArgument{0, nullptr, true}};
	DrawTextureTags(drawer, DrawableTexture(texture, animate), x, y, list);
}

template<class... Tags>
void DrawTexture(F2DDrawer* drawer, FGameTexture* texture, double x, double y, Tags... tags)
{
	const DrawTagArgument list[] = {DrawTagDetail::Argument(tags)..., DrawTagArgument{0, nullptr, true}};
	DrawTextureTags(drawer, texture, x, y, list);
}

// The tags of console text at a scale: a virtual screen of the drawer's size
// divided by the scale, aspect kept; none at scale 1.
DrawParms ConsoleScreenParms(F2DDrawer* drawer, int scale);
