#include "draw2d/draw.h"

#include <algorithm>
#include <type_traits>

#include "console/cvars.h"
#include "draw2d/font.h"
#include "draw2d/placement.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "textures/palette.h"
#include "utility/string_table.h"

#include "utility/utf8.h"
#include "draw2d/drawer2d.h"

int GetUIScale(F2DDrawer* drawer, int setting)
{
	return GetUIScale(drawer, setting, *uiscale);
}

int GetUIScale(F2DDrawer* drawer, int alternative, int uiscaleSetting)
{
	const int chosen = alternative > 0 ? alternative : uiscaleSetting;
	if (drawer == nullptr)
	{
		return std::max(1, chosen);
	}
	// The automatic scale keeps a 640x400 layout on screen.
	const int scale =
		chosen != 0 ? chosen : std::max(1, std::min(drawer->GetWidth() / 640, drawer->GetHeight() / 400));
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

FCleanScaleFor320x200::FCleanScaleFor320x200()
	: savedX(CleanXfac), savedY(CleanYfac), savedWidth(CleanWidth), savedHeight(CleanHeight)
{
	if (drawer2D == nullptr || drawer2D->GetWidth() <= 0 || drawer2D->GetHeight() <= 0)
	{
		return;
	}
	V_CalcCleanFacs(320, 200, drawer2D->GetWidth(), drawer2D->GetHeight(), &CleanXfac, &CleanYfac);
	CleanWidth = drawer2D->GetWidth() / CleanXfac;
	CleanHeight = drawer2D->GetHeight() / CleanYfac;
}

FCleanScaleFor320x200::~FCleanScaleFor320x200()
{
	CleanXfac = savedX;
	CleanYfac = savedY;
	CleanWidth = savedWidth;
	CleanHeight = savedHeight;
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
	return GetConScale(drawer, setting, *uiscale);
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
		parms.overlayColor = PalEntry(uint32_t(int64_t(value)));
		return true;
	default:
		return false;
	}
}
}

namespace DrawTagDetail
{
void RecordText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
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

void RecordText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawParms& parms)
{
	if (drawer == nullptr || font == nullptr || text == nullptr)
	{
		return;
	}
	drawer->AddString(font, colorRange, x, y, std::u32string(text), parms);
}

std::vector<DrawTagArgument> TagsOf(const DrawParms& parms)
{
	std::vector<DrawTagArgument> tags;
	const auto add = [&tags](EDrawTag tag, double value) {
		tags.push_back(DrawTagArgument{double(tag), nullptr, false});
		tags.push_back(DrawTagArgument{value, nullptr, false});
	};
	// A virtual size of 0 is the drawer's own pixels, which is also what the
	// parser takes when the tag is missing.
	if (parms.virtualWidth > 0) add(DrawTag_VirtualWidthF, parms.virtualWidth);
	if (parms.virtualHeight > 0) add(DrawTag_VirtualHeightF, parms.virtualHeight);
	if (parms.preserveAspect) add(DrawTag_PreserveAspect, 1);
	if (parms.opacity != 1) add(DrawTag_Opacity, parms.opacity);
	if (parms.masked != 1) add(DrawTag_Masked, parms.masked);
	if (parms.overlayColor.d != 0) add(DrawTag_OverlayColor, double(int32_t(parms.overlayColor.d)));
	tags.push_back(DrawTagArgument{0, nullptr, true});
	return tags;
}
}

// The text is recorded as it came, for the code that reads texts back by
// call, and drawn glyph by glyph through the tag parser like any other text.
void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
	const DrawParms& parms)
{
	DrawTagDetail::RecordText(drawer, font, colorRange, x, y, text, parms);
	DrawTextTags(drawer, font, colorRange, x, y, text, DrawTagDetail::TagsOf(parms).data());
}

void DrawTextParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawParms& parms)
{
	DrawTagDetail::RecordText(drawer, font, colorRange, x, y, text, parms);
	DrawTextTags(drawer, font, colorRange, x, y, text, DrawTagDetail::TagsOf(parms).data());
}

void DrawCharParms(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, int character,
	const DrawParms& parms)
{
	if (drawer != nullptr && font != nullptr)
	{
		drawer->AddString(font, colorRange, x, y, std::u32string(1, char32_t(character)), parms);
	}
	DrawCharTags(drawer, font, colorRange, x, y, character, DrawTagDetail::TagsOf(parms).data());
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

int GetConScale(F2DDrawer* drawer, int alternative, int uiscaleSetting)
{
	if (drawer == nullptr) return 1;
	const int width = drawer->GetWidth();
	const int height = drawer->GetHeight();
	int scale;
	if (alternative > 0) scale = (alternative + 1) / 2;
	else if (uiscaleSetting != 0) scale = (uiscaleSetting + 1) / 2;
	else scale = std::max(1, std::min(width / 1280, height / 720));
	return std::max(1, std::min(scale, std::max(width / 640, height / 400)));
}

void ClearRect(F2DDrawer* drawer, int left, int top, int right, int bottom, int paletteIndex, uint32_t color)
{
	if (drawer == nullptr) return;
	if (drawer->ClipRectApplies())
	{
		int clipX, clipY, clipWidth, clipHeight;
		drawer->GetClipRect(&clipX, &clipY, &clipWidth, &clipHeight);
		const int width = std::min(right - std::max(left, clipX), clipWidth);
		if (width <= 0) return;
		const int height = std::min(bottom - std::max(top, clipY), clipHeight);
		if (height <= 0) return;
		left = std::max(left, clipX);
		top = std::max(top, clipY);
		right = left + width;
		bottom = top + height;
	}
	PalEntry fill(color);
	if (paletteIndex >= 0 && paletteIndex < 256 && color == 0) fill = GPalette.GameColors[paletteIndex];
	fill.a = 255;
	drawer->AddColorOnlyQuad(left, top, right - left, bottom - top, fill, nullptr, false);
}

void DrawBorder(F2DDrawer* drawer, FTextureID texture, int x1, int y1, int x2, int y2)
{
	if (drawer == nullptr) return;
	if (texture.GetIndex() >= 1)
	{
		FGameTexture* flat = TexMan.GetGameTexture(texture);
		if (flat == nullptr) return;
		drawer->AddFlatFill(x1, y1, x2, y2, flat, ui_screenborder_classic_scaling ? -1 : 0, 1.0,
			PalEntry(0xffffffffu), STYLE_Normal);
		return;
	}
	ClearRect(drawer, x1, y1, x2, y2, 0, 0);
}

void DrawFrame(F2DDrawer* drawer, PalEntry color, int x, int y, int w, int h, int thickness)
{
	if (drawer == nullptr) return;
	const int t = thickness == -1 ? drawer->GetHeight() / 400 : thickness;
	drawer->AddColorOnlyQuad(x, y - t, w, t, color, nullptr, false);
	drawer->AddColorOnlyQuad(x - t, y - t, t, h + 2 * t, color, nullptr, false);
	drawer->AddColorOnlyQuad(x, y + h, w, t, color, nullptr, false);
	drawer->AddColorOnlyQuad(x + w, y - t, t, h + 2 * t, color, nullptr, false);
}

int V_ParseFontColor(const char32_t*&, int, int)
{
	return CR_UNTRANSLATED;
}

FGameTexture* DrawableTexture(FTextureID texture, bool animate)
{
	if (!texture.Exists() || texture.GetIndex() >= TexMan.NumTextures()) return nullptr;
	return animate ? TexMan.GetTranslatedGameTexture(texture) : TexMan.GetGameTexture(texture);
}

namespace
{
PalEntry Modulate(PalEntry color, PalEntry by)
{
	return PalEntry(uint8_t(color.a * by.a / 255), uint8_t(color.r * by.r / 255), uint8_t(color.g * by.g / 255),
		uint8_t(color.b * by.b / 255));
}

// One character of a text: a UTF-8 sequence, or one 32-bit unit.
int NextCharacter(const uint8_t*& text)
{
	return GetCharFromString(text);
}
int NextCharacter(const char32_t*& text)
{
	return int(*text++);
}
int ParseEscape(const uint8_t*& text, int normal, int bold)
{
	return V_ParseFontColor(text, normal, bold);
}
int ParseEscape(const char32_t*& text, int normal, int bold)
{
	return V_ParseFontColor(text, normal, bold);
}

template<class Char>
void DrawTextCommon(F2DDrawer* drawer, FFont* font, int normalColor, double x, double y, const Char* text,
	DrawParms& parms)
{
	const double scaleX = parms.sizeScaleX * parms.cleanScaleX;
	const double scaleY = parms.sizeScaleY * parms.cleanScaleY;
	if (parms.cellHeight == 0) parms.cellHeight = font->GetHeight() + 1;
	parms.cellHeight = int(parms.cellHeight * scaleY);

	const bool paletteMode = normalColor == CR_UNDEFINED && parms.translation != 0;
	if (normalColor >= numTextColors) normalColor = CR_UNTRANSLATED;
	const int boldColor = normalColor == 0 ? numTextColors - 1 : normalColor - 1;
	const PalEntry parsedColor = parms.color;
	int translation = 0;
	int currentColor = normalColor;
	const auto selectColor = [&](int range) {
		currentColor = range;
		if (paletteMode) return;
		PalEntry tint(0xffffffffu);
		translation = font->GetColorTranslation(range, &tint);
		parms.color = PalEntry(parsedColor.a, uint8_t(tint.r * parsedColor.r / 255),
			uint8_t(tint.g * parsedColor.g / 255), uint8_t(tint.b * parsedColor.b / 255));
	};
	selectColor(normalColor);

	const int kerning = font->GetDefaultKerning();
	double cx = x;
	if (parms.fixedWidthMode == 3) cx += parms.letterSpacing;
	else if (parms.fixedWidthMode == 2) cx += parms.letterSpacing / 2;
	double cy = y;
	const Char* cursor = text;
	// The count of units read is tested before each character, so a
	// multi-byte character that starts inside the limit is drawn whole.
	while (cursor - text < parms.maxChars)
	{
		if (*cursor == 0) break;
		int character;
		if constexpr (std::is_same_v<Char, uint8_t>)
		{
			if (*cursor == uint8_t(TEXTCOLOR_ESCAPE))
			{
				cursor++;
				const int range = ParseEscape(cursor, normalColor, boldColor);
				if (range != CR_UNDEFINED) selectColor(range);
				continue;
			}
			character = NextCharacter(cursor);
		}
		else
		{
			character = NextCharacter(cursor);
			// The 32-bit form knows no colour codes: the escape only selects
			// the untranslated colour, and what follows is drawn as it is.
			if (character == TEXTCOLOR_ESCAPE)
			{
				selectColor(ParseEscape(cursor, normalColor, boldColor));
				continue;
			}
		}
		if (character == '\n')
		{
			cx = x;
			cy += parms.cellHeight;
			continue;
		}
		int width = 0;
		FGameTexture* glyph = font->GetChar(character, currentColor, &width);
		if (glyph != nullptr)
		{
			if (!paletteMode) parms.translation = translation;
			SetTextureParms(drawer, &parms, glyph, cx, cy);
			if (parms.cellWidth != 0)
			{
				width = parms.cellWidth;
				parms.destWidth = parms.cellWidth;
				parms.destHeight = parms.cellHeight;
			}
			if (parms.fixedWidthMode == 1) parms.originLeft = 0;
			else if (parms.fixedWidthMode == 2) parms.originLeft = width / 2;
			else if (parms.fixedWidthMode == 3) parms.originLeft = width;
			drawer->AddTexture(glyph, parms);
		}
		cx += scaleX * (parms.fixedWidthMode != 0 ? parms.letterSpacing : kerning + width + parms.letterSpacing);
	}
}

void DrawCharParsed(F2DDrawer* drawer, FFont* font, int color, int character, DrawParms& parms, FGameTexture* glyph)
{
	PalEntry tint(0xffffffffu);
	if (color != CR_UNDEFINED || parms.translation == 0) parms.translation = font->GetColorTranslation(color, &tint);
	parms.color = Modulate(parms.color, tint);
	(void)character;
	drawer->AddTexture(glyph, parms);
}

// A "$KEY" text drawn with localisation on shows the string table's text
// for the key.
const char* Localized(const char* text, bool localize)
{
	if (!localize || text[0] != '$') return text;
	const char* found = LocalStrings.GetString(text + 1);
	return found != nullptr ? found : text + 1;
}
} // namespace

void DrawTextTags(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char* text,
	const DrawTagArgument* tags)
{
	if (drawer == nullptr || font == nullptr || text == nullptr) return;
	DrawParms parms;
	if (!ParseDrawTextureTags(drawer, nullptr, x, y, tags, &parms, DrawKind_Text)) return;
	text = Localized(text, parms.localize);
	DrawTextCommon(drawer, font, colorRange, x, y, reinterpret_cast<const uint8_t*>(text), parms);
}

void DrawTextTags(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const char32_t* text,
	const DrawTagArgument* tags)
{
	if (drawer == nullptr || font == nullptr || text == nullptr) return;
	DrawParms parms;
	if (!ParseDrawTextureTags(drawer, nullptr, x, y, tags, &parms, DrawKind_Text)) return;
	DrawTextCommon(drawer, font, colorRange, x, y, text, parms);
}

void DrawText(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, const FString& text,
	VMVa_List& tags)
{
	if (drawer == nullptr || font == nullptr) return;
	const uint32_t firstTag = uint32_t(ListGetInt(tags));
	DrawParms parms;
	if (!ParseDrawTextureTags(drawer, nullptr, x, y, firstTag, tags, &parms, DrawKind_Text, PalEntry(0xffffffffu),
			1.0, true))
		return;
	const char* shown = Localized(text.GetChars(), parms.localize);
	DrawTextCommon(drawer, font, colorRange, x, y, reinterpret_cast<const uint8_t*>(shown), parms);
}

void DrawCharTags(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, int character,
	const DrawTagArgument* tags)
{
	if (drawer == nullptr || font == nullptr) return;
	const int color = colorRange >= numTextColors ? int(CR_UNTRANSLATED) : colorRange;
	FGameTexture* glyph = font->GetChar(character, color, nullptr);
	if (glyph == nullptr) return;
	DrawParms parms;
	if (!ParseDrawTextureTags(drawer, glyph, x, y, tags, &parms, DrawKind_Texture)) return;
	DrawCharParsed(drawer, font, color, character, parms, glyph);
}

void DrawChar(F2DDrawer* drawer, FFont* font, int colorRange, double x, double y, int character, VMVa_List& tags)
{
	if (drawer == nullptr || font == nullptr) return;
	const int color = colorRange >= numTextColors ? int(CR_UNTRANSLATED) : colorRange;
	FGameTexture* glyph = font->GetChar(character, color, nullptr);
	if (glyph == nullptr) return;
	const uint32_t firstTag = uint32_t(ListGetInt(tags));
	DrawParms parms;
	if (!ParseDrawTextureTags(drawer, glyph, x, y, firstTag, tags, &parms, DrawKind_Texture)) return;
	DrawCharParsed(drawer, font, color, character, parms, glyph);
}

void DrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, const DrawTagArgument* tags)
{
	if (drawer == nullptr || texture == nullptr || texture->GetUseType() == TexUse_Null) return;
	DrawParms parms;
	if (ParseDrawTextureTags(drawer, texture, x, y, tags, &parms, DrawKind_Texture)) drawer->AddTexture(texture, parms);
}

void DoDrawTexture(F2DDrawer* drawer, FGameTexture* texture, double x, double y, VMVa_List& tags)
{
	if (drawer == nullptr || texture == nullptr || texture->GetUseType() == TexUse_Null) return;
	const uint32_t firstTag = uint32_t(ListGetInt(tags));
	DrawParms parms;
	if (ParseDrawTextureTags(drawer, texture, x, y, firstTag, tags, &parms, DrawKind_Texture))
		drawer->AddTexture(texture, parms);
}
