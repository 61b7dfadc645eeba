#include "hud/hud_messages.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/placement.h"
#include "draw2d/video.h"
#include "hud/script_virtual.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "scripting/vm/vm.h"
#include "utility/utf8.h"

// The scale of the notify lines and of the messages drawn like them.
CUSTOM_CVAR(Int, con_scaletext, 0, Archived)
{
	if (self < 0)
	{
		self = 0;
	}
}

IMPLEMENT_CLASS(DHUDMessageBase, false, true)
IMPLEMENT_CLASS(DHUDMessage, false, false)
IMPLEMENT_CLASS(DHUDMessageFadeOut, false, false)
IMPLEMENT_CLASS(DHUDMessageFadeInOut, false, false)
IMPLEMENT_CLASS(DHUDMessageTypeOnFadeOut, false, false)

IMPLEMENT_POINTERS_START(DHUDMessageBase)
IMPLEMENT_POINTER(next)
IMPLEMENT_POINTERS_END

namespace
{

FScriptVirtual MessageTickVirtual("Tick");
FScriptVirtual MessageScreenSizeChangedVirtual("ScreenSizeChanged");
FScriptVirtual MessageDrawVirtual("Draw");

int DrawerWidthOrDefault()
{
	return drawer2D != nullptr ? drawer2D->GetWidth() : 640;
}

int DrawerHeightOrDefault()
{
	return drawer2D != nullptr ? drawer2D->GetHeight() : 400;
}

int TextScale()
{
	return GetUIScale(drawer2D, con_scaletext);
}

// The alignment code in the tenths of a HUD coordinate: 0 centre, 1 left or
// top edge, 2 right or bottom edge, plus 4 for centred lines.
int AlignmentCode(float coordinate)
{
	float whole;
	const float fraction = std::modf(coordinate, &whole);
	return int(std::fabs(fraction) * 10 + 0.5f);
}

// Seconds to tics; the float product is truncated as the stored counts
// always were.
int ToTics(float seconds)
{
	return int(seconds * 35);
}

FFont* DefaultMessageFont(const char* text)
{
	if (generic_ui)
	{
		return NewSmallFont;
	}
	if (SmallFont != nullptr && SmallFont->CanPrint(text))
	{
		return SmallFont;
	}
	if (OriginalSmallFont != nullptr && OriginalSmallFont->CanPrint(text))
	{
		return OriginalSmallFont;
	}
	return NewSmallFont;
}

}

// ---------------------------------------------------------------------------

void DHUDMessageBase::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	DObject* nextObject = next;
	::Serialize(arc, "next", nextObject, nullptr);
	::Serialize(arc, "sbarid", sbarid, nullptr);
	if (arc.isReading())
	{
		next = dynamic_cast<DHUDMessageBase*>(nextObject);
	}
}

bool DHUDMessageBase::CallTick()
{
	if (VMFunction* function = MessageTickVirtual.Find(this, RUNTIME_CLASS(DHUDMessageBase), true))
	{
		VMValue self(this);
		int done = 0;
		VMReturn result(&done);
		VMCall(function, &self, 1, &result, 1);
		return done != 0;
	}
	return Tick();
}

void DHUDMessageBase::CallScreenSizeChanged()
{
	if (VMFunction* function = MessageScreenSizeChangedVirtual.Find(this, RUNTIME_CLASS(DHUDMessageBase), true))
	{
		VMValue self(this);
		VMCall(function, &self, 1, nullptr, 0);
		return;
	}
	ScreenSizeChanged();
}

void DHUDMessageBase::CallDraw(int bottom, int visibility)
{
	if (VMFunction* function = MessageDrawVirtual.Find(this, RUNTIME_CLASS(DHUDMessageBase), true))
	{
		VMValue arguments[] = {VMValue(this), VMValue(bottom), VMValue(visibility)};
		VMCall(function, arguments, 3, nullptr, 0);
		return;
	}
	Draw(bottom, visibility);
}

// ---------------------------------------------------------------------------

DHUDMessage::DHUDMessage(FFont* font, const char* text, float x, float y, int hudWidth, int hudHeight,
	EColorRange textColor, float holdTime)
{
	if (hudWidth != 0 && hudHeight != 0)
	{
		hudwidth = hudWidth;
		hudheight = hudHeight;
		const int code = AlignmentCode(x);
		centerx = (code & 4) != 0;
		const float alignment = (code & 3) / 10.f;
		left = std::trunc(x) + (x < 0 ? -alignment : alignment);
	}
	else
	{
		hudwidth = hudheight = 0;
		if (std::fabs(x) > 2)
		{
			centerx = true;
			left = 0.5f;
		}
		else
		{
			left = x > 1 ? x - 1 : x < -1 ? x + 1 : x;
			centerx = std::fabs(x) > 1;
		}
	}
	top = y;
	holdtics = ToTics(holdTime);
	textcolor = textColor;
	this->font = font != nullptr ? font : DefaultMessageFont(text);
	sourcetext = text;
	ResetText(sourcetext.GetChars());
}

int DHUDMessage::BreakWidth() const
{
	if (nowrap)
	{
		return INT_MAX;
	}
	if (hudwidth != 0)
	{
		return wrapwidth != 0 ? wrapwidth : hudwidth;
	}
	return DrawerWidthOrDefault() / TextScale();
}

void DHUDMessage::ResetText(const char* text)
{
	if (font == nullptr)
	{
		font = DefaultMessageFont(text);
	}
	brokenlines.Clear();
	linecount = blockwidth = blockheight = 0;
	if (font == nullptr)
	{
		return;
	}
	brokenlines = V_BreakLines(font, BreakWidth(), text != nullptr ? text : "", false);
	linecount = int(brokenlines.Size());
	for (const FBrokenLines& line : brokenlines)
	{
		blockwidth = std::max(blockwidth, int(line.Width));
	}
	blockheight = linecount * font->GetHeight();
}

void DHUDMessage::SetClipRect(int x, int y, int width, int height, bool aspect)
{
	clipx = x;
	clipy = y;
	clipwidth = width;
	clipheight = height;
	handleaspect = aspect;
}

void DHUDMessage::SetWrapWidth(int width)
{
	wrapwidth = width;
	ResetText(sourcetext.GetChars());
}

void DHUDMessage::SetNoWrap(bool noWrap)
{
	nowrap = noWrap;
	ResetText(sourcetext.GetChars());
}

void DHUDMessage::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	FString fontName = font != nullptr ? FString(font->GetName()) : FString();
	::Serialize(arc, "left", left, nullptr);
	::Serialize(arc, "top", top, nullptr);
	::Serialize(arc, "centerx", centerx, nullptr);
	::Serialize(arc, "holdtics", holdtics, nullptr);
	::Serialize(arc, "tics", tics, nullptr);
	::Serialize(arc, "state", state, nullptr);
	::Serialize(arc, "textcolor", textcolor, nullptr);
	::Serialize(arc, "sourcetext", sourcetext, nullptr);
	::Serialize(arc, "font", fontName, nullptr);
	::Serialize(arc, "hudwidth", hudwidth, nullptr);
	::Serialize(arc, "hudheight", hudheight, nullptr);
	::Serialize(arc, "nowrap", nowrap, nullptr);
	::Serialize(arc, "clipx", clipx, nullptr);
	::Serialize(arc, "clipy", clipy, nullptr);
	::Serialize(arc, "clipwidth", clipwidth, nullptr);
	::Serialize(arc, "clipheight", clipheight, nullptr);
	::Serialize(arc, "wrapwidth", wrapwidth, nullptr);
	::Serialize(arc, "handleaspect", handleaspect, nullptr);
	::Serialize(arc, "visibilityflags", visibilityflags, nullptr);
	::Serialize(arc, "style", style, nullptr);
	::Serialize(arc, "alpha", alpha, nullptr);
	if (arc.isReading())
	{
		// A font that no longer exists (another game's data) falls back to
		// the default one rather than leaving the message unreadable.
		font = fontName.IsNotEmpty() ? V_GetFont(fontName.GetChars()) : nullptr;
		if (textcolor < 0 || textcolor >= NUM_TEXT_COLORS)
		{
			textcolor = CR_UNTRANSLATED;
		}
		ResetText(sourcetext.GetChars());
	}
}

bool DHUDMessage::Tick()
{
	tics++;
	return holdtics != 0 && tics >= holdtics;
}

void DHUDMessage::ScreenSizeChanged()
{
	if (hudwidth == 0)
	{
		ResetText(sourcetext.GetChars());
	}
}

void DHUDMessage::CalcClipCoords(int hudHeight)
{
	if (clipx != 0 || clipy != 0 || clipwidth != 0 || clipheight != 0)
	{
		int x = clipx, y = clipy, w = clipwidth, h = clipheight;
		VirtualToRealCoordsInt(drawer2D, x, y, w, h, hudwidth, hudHeight, false, handleaspect);
		screenclipleft = x;
		screencliptop = y;
		screenclipright = x + w;
		screenclipbottom = y + h;
		return;
	}
	screenclipleft = 0;
	screencliptop = 0;
	screenclipright = DrawerWidthOrDefault();
	screenclipbottom = DrawerHeightOrDefault();
}

void DHUDMessage::Draw(int bottom, int visibility)
{
	if ((visibilityflags & visibility) != 0 || font == nullptr)
	{
		return;
	}
	DrawSetup();
	int screenWidth = DrawerWidthOrDefault();
	int screenHeight = DrawerHeightOrDefault();
	int x, y;
	if (hudwidth == 0)
	{
		const int scale = TextScale();
		screenWidth /= scale;
		screenHeight /= scale;
		bottom /= scale;
		x = left > 0 ? int(left * (screenWidth - blockwidth)) : int(-left * screenWidth);
		y = top > 0 ? int(top * (bottom - blockheight)) : int(-top * bottom);
	}
	else
	{
		x = int(left);
		switch (AlignmentCode(left) & 3)
		{
		case 0:
			x -= blockwidth / 2;
			break;
		case 2:
			x -= blockwidth;
			break;
		default:
			break;
		}
		y = int(top);
		switch (AlignmentCode(top) & 3)
		{
		case 0:
			y -= blockheight / 2;
			break;
		case 2:
			y -= blockheight;
			break;
		default:
			break;
		}
	}
	if (centerx)
	{
		x += blockwidth / 2;
	}
	int hudHeight = 0;
	if (hudheight < 0)
	{
		hudHeight = -hudheight;
	}
	else if (bottom != 0)
	{
		hudHeight = int(int64_t(hudheight) * screenHeight / bottom);
	}
	CalcClipCoords(hudHeight);
	for (int i = 0; i < linecount; i++)
	{
		const int lineX = centerx ? x - (int(brokenlines[unsigned(i)].Width) >> 1) : x;
		DoDraw(i, lineX, y, false, hudHeight);
		y += font->GetHeight();
	}
}

void DHUDMessage::DrawLine(int line, int x, int y, int hudHeight, double lineAlpha, int maxChars)
{
	const char* text = brokenlines[unsigned(line)].Text.GetChars();
	const int styleWord = int(style.AsDWORD);
	if (hudHeight != 0)
	{
		if (maxChars >= 0)
		{
			DrawText(drawer2D, font, textcolor, x, y, text, DrawTag_VirtualWidth, hudwidth, DrawTag_VirtualHeight,
				hudHeight, DrawTag_ScissorLeft, screenclipleft, DrawTag_ScissorRight, screenclipright,
				DrawTag_ScissorTop, screencliptop, DrawTag_ScissorBottom, screenclipbottom, DrawTag_Opacity, lineAlpha,
				DrawTag_MaxChars, maxChars, DrawTag_Style, styleWord, DrawTag_End);
		}
		else
		{
			DrawText(drawer2D, font, textcolor, x, y, text, DrawTag_VirtualWidth, hudwidth, DrawTag_VirtualHeight,
				hudHeight, DrawTag_ScissorLeft, screenclipleft, DrawTag_ScissorRight, screenclipright,
				DrawTag_ScissorTop, screencliptop, DrawTag_ScissorBottom, screenclipbottom, DrawTag_Opacity, lineAlpha,
				DrawTag_Style, styleWord, DrawTag_End);
		}
		return;
	}
	const int scale = TextScale();
	const int virtualWidth = DrawerWidthOrDefault() / scale;
	const int virtualHeight = DrawerHeightOrDefault() / scale;
	if (maxChars >= 0)
	{
		DrawText(drawer2D, font, textcolor, x, y, text, DrawTag_VirtualWidth, virtualWidth, DrawTag_VirtualHeight,
			virtualHeight, DrawTag_Opacity, lineAlpha, DrawTag_Style, styleWord, DrawTag_PreserveAspect, true,
			DrawTag_MaxChars, maxChars, DrawTag_End);
	}
	else
	{
		DrawText(drawer2D, font, textcolor, x, y, text, DrawTag_VirtualWidth, virtualWidth, DrawTag_VirtualHeight,
			virtualHeight, DrawTag_Opacity, lineAlpha, DrawTag_Style, styleWord, DrawTag_PreserveAspect, true,
			DrawTag_End);
	}
}

void DHUDMessage::DoDraw(int line, int x, int y, bool, int hudHeight)
{
	if (drawer2D == nullptr)
	{
		return;
	}
	DrawLine(line, x, y, hudHeight, DrawAlpha(), -1);
}

// ---------------------------------------------------------------------------

DHUDMessageFadeOut::DHUDMessageFadeOut(FFont* font, const char* text, float x, float y, int hudWidth, int hudHeight,
	EColorRange textColor, float holdTime, float fadeOutTime)
	: DHUDMessage(font, text, x, y, hudWidth, hudHeight, textColor, holdTime)
{
	fadeouttics = ToTics(fadeOutTime);
	state = 1;
}

void DHUDMessageFadeOut::SerializeFadeOut(FSerializer& arc)
{
	DHUDMessage::Serialize(arc);
	::Serialize(arc, "fadeouttics", fadeouttics, nullptr);
}

void DHUDMessageFadeOut::Serialize(FSerializer& arc)
{
	SerializeFadeOut(arc);
}

bool DHUDMessageFadeOut::Tick()
{
	tics++;
	if (state == 1 && tics >= holdtics)
	{
		tics -= holdtics;
		state = 2;
	}
	return state == 2 && tics >= fadeouttics;
}

double DHUDMessageFadeOut::DrawAlpha() const
{
	if (state == 1 || fadeouttics <= 0)
	{
		return alpha;
	}
	return double(float(alpha * (fadeouttics - tics) / fadeouttics));
}

// ---------------------------------------------------------------------------

DHUDMessageFadeInOut::DHUDMessageFadeInOut(FFont* font, const char* text, float x, float y, int hudWidth,
	int hudHeight, EColorRange textColor, float holdTime, float fadeInTime, float fadeOutTime)
	: DHUDMessageFadeOut(font, text, x, y, hudWidth, hudHeight, textColor, holdTime, fadeOutTime)
{
	fadeintics = ToTics(fadeInTime);
	state = fadeintics == 0 ? 1 : 0;
}

void DHUDMessageFadeInOut::Serialize(FSerializer& arc)
{
	SerializeFadeOut(arc);
	::Serialize(arc, "fadeintics", fadeintics, nullptr);
}

bool DHUDMessageFadeInOut::Tick()
{
	if (DHUDMessageFadeOut::Tick())
	{
		return true;
	}
	if (state == 0 && tics >= fadeintics)
	{
		tics -= fadeintics;
		state = 1;
	}
	return false;
}

double DHUDMessageFadeInOut::DrawAlpha() const
{
	if (state == 0)
	{
		return fadeintics > 0 ? double(float(alpha * tics / fadeintics)) : alpha;
	}
	return DHUDMessageFadeOut::DrawAlpha();
}

// ---------------------------------------------------------------------------

DHUDMessageTypeOnFadeOut::DHUDMessageTypeOnFadeOut(FFont* font, const char* text, float x, float y, int hudWidth,
	int hudHeight, EColorRange textColor, float typeTime, float holdTime, float fadeOutTime)
	: DHUDMessageFadeOut(font, text, x, y, hudWidth, hudHeight, textColor, holdTime, fadeOutTime)
{
	typeontime = typeTime * 35;
	if (typeontime == 0)
	{
		typeontime = 0.1f;
	}
	currline = 0;
	linevisible = 0;
	typedlinelength = LineLength(0);
	state = 3;
}

int DHUDMessageTypeOnFadeOut::LineLength(int line) const
{
	return line >= 0 && line < linecount ? int(brokenlines[unsigned(line)].Text.Len()) : 0;
}

void DHUDMessageTypeOnFadeOut::Serialize(FSerializer& arc)
{
	SerializeFadeOut(arc);
	::Serialize(arc, "typeontime", typeontime, nullptr);
	::Serialize(arc, "currline", currline, nullptr);
	::Serialize(arc, "linevisible", linevisible, nullptr);
	if (arc.isReading())
	{
		if (!(typeontime > 0))
		{
			typeontime = 0.1f;
		}
		if (currline < 0 || currline >= linecount)
		{
			currline = 0;
			linevisible = 0;
			typedlinelength = 0;
		}
		else
		{
			typedlinelength = LineLength(currline);
		}
		linevisible = std::clamp(linevisible, 0, typedlinelength);
	}
}

bool DHUDMessageTypeOnFadeOut::Tick()
{
	if (linecount < 1)
	{
		return true;
	}
	if (DHUDMessageFadeOut::Tick())
	{
		return true;
	}
	if (state != 3)
	{
		return false;
	}
	int steps = 0;
	if (tics != 0)
	{
		steps = int(float(tics) / typeontime) - int(float(tics - 1) / typeontime);
	}
	for (; steps > 0; steps--)
	{
		if (linevisible > typedlinelength)
		{
			linevisible = 0;
			currline++;
			if (currline >= linecount)
			{
				tics = 0;
				state = 1;
				return false;
			}
			typedlinelength = LineLength(currline);
			continue;
		}
		if (linevisible >= typedlinelength)
		{
			// The end of a line costs a step of its own.
			linevisible++;
			continue;
		}
		const FString& text = brokenlines[unsigned(currline)].Text;
		const uint8_t* start = reinterpret_cast<const uint8_t*>(text.GetChars());
		const uint8_t* cursor = start + linevisible;
		const int code = GetCharFromString(cursor);
		linevisible = int(cursor - start);
		if (code == 0x1C)
		{
			if (linevisible < typedlinelength && text[linevisible] == '[')
			{
				while (linevisible < typedlinelength && text[linevisible] != ']')
				{
					linevisible++;
				}
			}
			linevisible += 2;
		}
	}
	return false;
}

void DHUDMessageTypeOnFadeOut::ScreenSizeChanged()
{
	int shown = linevisible;
	for (int i = 0; i < currline && i < linecount; i++)
	{
		shown += LineLength(i);
	}
	const int total = shown;
	DHUDMessage::ScreenSizeChanged();
	if (state != 3)
	{
		return;
	}
	currline = 0;
	linevisible = 0;
	typedlinelength = LineLength(0);
	// The same text is shown again on the new lines; the line ends each cost
	// a step while typing, so the count of bytes is walked through directly.
	while (shown > 0 && currline < linecount)
	{
		const int room = typedlinelength - linevisible;
		if (shown <= room)
		{
			linevisible += shown;
			break;
		}
		shown -= room;
		currline++;
		linevisible = 0;
		typedlinelength = LineLength(currline);
	}
	if (currline >= linecount)
	{
		currline = linecount > 0 ? linecount - 1 : 0;
		linevisible = typedlinelength = LineLength(currline);
	}
	// Where the typing clock stands after revealing that many characters.
	tics = int(float(total) * typeontime);
}

void DHUDMessageTypeOnFadeOut::DoDraw(int line, int x, int y, bool clean, int hudHeight)
{
	if (state != 3)
	{
		DHUDMessageFadeOut::DoDraw(line, x, y, clean, hudHeight);
		return;
	}
	if (drawer2D == nullptr || line > currline)
	{
		return;
	}
	DrawLine(line, x, y, hudHeight, alpha, line == currline ? linevisible : -1);
}
