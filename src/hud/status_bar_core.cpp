#include "hud/status_bar_core.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "objects/serializer.h"
#include "utility/utf8.h"
#include "draw2d/video.h"
#include "scripting/vm/errors.h"

IMPLEMENT_CLASS(DStatusBarCore, false, false)
IMPLEMENT_CLASS(DHUDFont, false, false)

namespace
{

int RealWidth()
{
	return drawer2D != nullptr ? drawer2D->GetWidth() : ScreenWidth();
}

int RealHeight()
{
	return drawer2D != nullptr ? drawer2D->GetHeight() : ScreenHeight();
}

// Unless the caller aligns by hand, a negative coordinate counts from the
// far edge, so that "-10" is ten units from the right or bottom.
int AlignFromSigns(int flags, double x, double y)
{
	if ((flags & SDF_ScreenManual) != 0)
	{
		return flags;
	}
	// The anchor bits are added to what the caller passed, never cleared.
	return flags | SDF_ScreenManual | (x < 0 ? 0x40000 : 0) | (y < 0 ? 0x10000 : 0);
}

// Coordinates come from scripts and may be anything; whatever lies this far
// off screen is as invisible as it can be, and the edges stay in int range.
constexpr double PixelLimit = 1 << 24;

int ToPixel(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	return int(std::clamp(value, -PixelLimit, PixelLimit));
}

double ScaledOpacity(double alpha, double hudAlpha)
{
	return std::clamp(alpha * hudAlpha, 0.0, 1.0);
}

// Null when there is nothing to draw it with or nothing to draw.
const FGameTexture* DrawableTexture(FTextureID texture)
{
	if (!texture.isValid() || drawer2D == nullptr)
	{
		return nullptr;
	}
	return TexMan.GetGameTexture(texture);
}

}

FHUDScale DStatusBarCore::GetHUDScale() const
{
	const int width = RealWidth();
	const int height = RealHeight();
	if (DrawWidth <= 0 || DrawHeight <= 0)
	{
		return {};
	}
	const int scale = std::max(1, std::min(width / DrawWidth, height / DrawHeight));
	return {double(scale), double(scale)};
}

FHUDScale DStatusBarCore::DrawScale() const
{
	if (ForcedScale && DrawWidth > 0 && DrawHeight > 0)
	{
		return {double(RealWidth()) / DrawWidth, double(RealHeight()) / DrawHeight};
	}
	return GetHUDScale();
}

void DStatusBarCore::SetSize(int relTop, int horizontalResolution, int verticalResolution, int hudHorizontalResolution,
	int hudVerticalResolution)
{
	RelTop = relTop;
	HorizontalResolution = horizontalResolution;
	VerticalResolution = verticalResolution;
	HudHorizontalResolution = hudHorizontalResolution;
	HudVerticalResolution = hudVerticalResolution;
}

void DStatusBarCore::BeginStatusBar(int width, int height, int relTop, bool forceScaled)
{
	DrawWidth = width < 0 ? HorizontalResolution : width;
	DrawHeight = height < 0 ? VerticalResolution : height;
	DrawRelTop = relTop < 0 ? RelTop : relTop;
	ForcedScale = forceScaled;
	FullscreenOffsets = false;
}

void DStatusBarCore::BeginHUD(int width, int height, double alpha, bool forceScaled)
{
	DrawWidth = width < 0 ? HudHorizontalResolution : width;
	DrawHeight = height < 0 ? HudVerticalResolution : height;
	DrawRelTop = RelTop;
	Alpha = alpha;
	ForcedScale = forceScaled;
	FullscreenOffsets = true;
}

void DStatusBarCore::StatusbarToRealCoords(double& x, double& y, double& w, double& h) const
{
	const FHUDScale scale = DrawScale();
	x = (RealWidth() - DrawWidth * scale.X) / 2 + x * scale.X;
	y = RealHeight() - (DrawHeight - y) * scale.Y;
	w *= scale.X;
	h *= scale.Y;
}

void DStatusBarCore::TransformRect(double& x, double& y, double& w, double& h, int flags) const
{
	if (!FullscreenOffsets)
	{
		StatusbarToRealCoords(x, y, w, h);
		return;
	}
	flags = AlignFromSigns(flags, x, y);
	const FHUDScale scale = DrawScale();
	x *= scale.X;
	y *= scale.Y;
	w *= scale.X;
	h *= scale.Y;
	switch (flags & SDF_ScreenHMask)
	{
	case SDF_ScreenRight:
		x += RealWidth();
		break;
	case SDF_ScreenHCenter:
		x += RealWidth() / 2.0;
		break;
	default:
		break;
	}
	switch (flags & SDF_ScreenVMask)
	{
	case SDF_ScreenBottom:
		y += RealHeight();
		break;
	case SDF_ScreenVCenter:
		y += RealHeight() / 2.0;
		break;
	default:
		break;
	}
}

void DStatusBarCore::SetClipRect(double x, double y, double w, double h, int flags)
{
	TransformRect(x, y, w, h, flags);
	clipped = true;
	clipLeft = ToPixel(std::floor(x));
	clipTop = ToPixel(std::floor(y));
	clipRight = ToPixel(std::ceil(x + w));
	clipBottom = ToPixel(std::ceil(y + h));
}

DrawParms DStatusBarCore::BaseParms(double w, double h, double alpha, double scaleX, double scaleY,
	ERenderStyle style, int translation) const
{
	DrawParms parms;
	parms.targetWidth = w;
	parms.targetHeight = h;
	parms.opacity = ScaledOpacity(alpha, ModeAlpha());
	parms.scaleX = scaleX;
	parms.scaleY = scaleY;
	parms.style = style;
	parms.translation = translation;
	parms.clipped = clipped;
	parms.clipLeft = clipLeft;
	parms.clipTop = clipTop;
	parms.clipRight = clipRight;
	parms.clipBottom = clipBottom;
	return parms;
}

void DStatusBarCore::DrawGraphic(FTextureID texture, double x, double y, int flags, double alpha, double boxWidth,
	double boxHeight, double scaleX, double scaleY, ERenderStyle style, PalEntry color, int translation,
	double clipWidth)
{
	const FGameTexture* image = DrawableTexture(texture);
	if (image == nullptr)
	{
		return;
	}
	double w = boxWidth > 0 ? boxWidth : image->GetDisplayWidth() * scaleX;
	double h = boxHeight > 0 ? boxHeight : image->GetDisplayHeight() * scaleY;
	TransformRect(x, y, w, h, flags);

	DrawParms parms = BaseParms(w, h, alpha, scaleX, scaleY, style, translation);
	parms.color = color;
	// Measured in the status bar's units, like the box.
	parms.clipWidth = clipWidth >= 0 ? clipWidth * DrawScale().X : -1;
	drawer2D->AddTexture(texture, (flags & SDF_DontAnimate) == 0, x, y, parms);
}

void DStatusBarCore::DrawRotated(FTextureID texture, double x, double y, int flags, double angle, double alpha,
	double scaleX, double scaleY, PalEntry color, int translation, ERenderStyle style)
{
	const FGameTexture* image = DrawableTexture(texture);
	if (image == nullptr)
	{
		return;
	}
	double w = image->GetDisplayWidth() * scaleX;
	double h = image->GetDisplayHeight() * scaleY;
	TransformRect(x, y, w, h, flags);

	DrawParms parms = BaseParms(w, h, alpha, scaleX, scaleY, style, translation);
	parms.rotation = angle;
	parms.color = color;
	drawer2D->AddTexture(texture, (flags & SDF_DontAnimate) == 0, x, y, parms);
}

void DStatusBarCore::DrawCharacter(FFont* font, int code, int colorRange, double x, double y, int flags,
	double alpha, double scaleX, double scaleY, int translationId, ERenderStyle style)
{
	double w = font->GetCharWidth(code) * scaleX;
	double h = font->GetHeight() * scaleY;
	TransformRect(x, y, w, h, flags);

	const DrawParms parms = BaseParms(w, h, alpha, scaleX, scaleY, style, translationId);
	drawer2D->AddString(font, colorRange, x, y, std::u32string(1, char32_t(code)), parms);
}

void DStatusBarCore::DrawString(FFont* font, const FString& text, double x, double y, int flags, double alpha,
	int translation, int spacing, EMonospacing monospacing, int shadowX, int shadowY, double scaleX, double scaleY,
	int translationId, ERenderStyle style)
{
	if (font == nullptr || drawer2D == nullptr)
	{
		return;
	}
	// The alignment is fixed by the start of the text: a text that starts
	// left of the centre must not jump to the right edge halfway through.
	flags = AlignFromSigns(flags, x, y);
	const bool shadow = (shadowX != 0 || shadowY != 0) && (flags & SDF_NoShadow) == 0;
	int colorRange = translation;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text.GetChars());
	while (*cursor != 0)
	{
		if (*cursor == uint8_t(TEXTCOLOR_ESCAPE))
		{
			cursor++;
			if (*cursor == '[')
			{
				const uint8_t* start = ++cursor;
				while (*cursor != 0 && *cursor != ']')
				{
					cursor++;
				}
				const FString colorName(reinterpret_cast<const char*>(start), size_t(cursor - start));
				colorRange = V_FindFontColor(colorName.GetChars());
				if (*cursor == ']')
				{
					cursor++;
				}
			}
			else if (*cursor != 0)
			{
				const int letter = GetCharFromString(cursor);
				const int range = (letter | 0x20) - 'a';
				// "-" and letters past the last range go back to the text's own.
				colorRange = range >= 0 && range < NUM_TEXT_COLORS ? range : translation;
			}
			continue;
		}
		const int code = GetCharFromString(cursor);
		const int width = font->GetCharWidth(code);
		double offset = 0;
		double advance = width + spacing + font->GetDefaultKerning();
		if (monospacing != Mono_Off)
		{
			advance = spacing;
			if (monospacing == Mono_CellCenter)
			{
				offset = (spacing - width) / 2.0;
			}
			else if (monospacing == Mono_CellRight)
			{
				offset = spacing - width;
			}
		}
		if (code > ' ')
		{
			const double charX = x + offset * scaleX;
			if (shadow)
			{
				DrawCharacter(font, code, CR_UNTRANSLATED, charX + shadowX * scaleX, y + shadowY * scaleY, flags,
					alpha, scaleX, scaleY, translationId, style);
			}
			DrawCharacter(font, code, colorRange, charX, y, flags, alpha, scaleX, scaleY, translationId, style);
		}
		x += advance * scaleX;
	}
}

void DStatusBarCore::Fill(PalEntry color, double x, double y, double w, double h, int flags)
{
	if (drawer2D == nullptr)
	{
		return;
	}
	TransformRect(x, y, w, h, flags);
	int left = ToPixel(std::round(x));
	int top = ToPixel(std::round(y));
	int right = ToPixel(std::round(x + w));
	int bottom = ToPixel(std::round(y + h));
	if (clipped)
	{
		left = std::max(left, clipLeft);
		top = std::max(top, clipTop);
		right = std::min(right, clipRight);
		bottom = std::min(bottom, clipBottom);
	}
	color.a = uint8_t(std::lround(color.a * ScaledOpacity(1, ModeAlpha())));
	drawer2D->AddColorOnlyQuad(left, top, right - left, bottom - top, color);
}

void DHUDFont::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	FName fontName = mFont != nullptr ? FName(mFont->GetName()) : FName(NAME_None);
	int monospacing = mMonospacing;
	::Serialize(arc, "font", fontName, nullptr);
	::Serialize(arc, "spacing", mSpacing, nullptr);
	::Serialize(arc, "monospacing", monospacing, nullptr);
	::Serialize(arc, "shadowx", mShadowX, nullptr);
	::Serialize(arc, "shadowy", mShadowY, nullptr);
	if (arc.isReading())
	{
		mFont = FFont::FindFont(fontName);
		mMonospacing = EMonospacing(monospacing);
	}
}

void SBar_CheckDrawPhase()
{
	if (drawer2D == nullptr || !drawer2D->IsLocked())
	{
		ThrowAbortException(X_OTHER, "Attempt to draw to screen outside a draw function");
	}
}

void SBar_DrawString(DStatusBarCore* self, DHUDFont* font, const FString& text, double x, double y, int flags,
	int translation, double alpha, int wrapWidth, int lineSpacing, double scaleX, double scaleY, int translationId,
	int style)
{
	if (font == nullptr || font->mFont == nullptr)
	{
		ThrowAbortException(X_READ_NIL, nullptr);
	}
	SBar_CheckDrawPhase();
	// Fixed once for all lines: the lines below a text near the top edge
	// must not flip to the bottom edge when their y passes zero.
	flags = AlignFromSigns(flags, x, y);
	FFont* drawFont = font->mFont;
	auto draw = [&](const FString& line, double lineY) {
		self->DrawString(drawFont, line, x, lineY, flags, alpha, translation, font->mSpacing, font->mMonospacing,
			font->mShadowX, font->mShadowY, scaleX, scaleY, translationId, ERenderStyle(style));
	};
	if (wrapWidth <= 0)
	{
		draw(text, y);
		return;
	}
	const TArray<FBrokenLines> lines = V_BreakLines(drawFont, wrapWidth, text.GetChars());
	for (const FBrokenLines& line : lines)
	{
		draw(line.Text, y);
		y += (lineSpacing + drawFont->GetHeight()) * scaleY;
	}
}

void FormatNumber(int number, int minSize, int maxSize, int flags, const FString& prefix, FString* result)
{
	// The largest number of each digit count, and minus the largest of one
	// digit fewer as the smallest, which leaves room for the sign.
	static constexpr int MaxValues[] = {1, 9, 99, 999, 9999, 99999, 999999, 9999999, 99999999, 999999999};

	if (number == 0 && (flags & FNF_WHENNOTZERO) != 0)
	{
		*result = "";
		return;
	}
	if (maxSize > 0 && maxSize < 10)
	{
		number = std::clamp(number, -MaxValues[maxSize - 1], MaxValues[maxSize]);
	}
	if (minSize > 1)
	{
		if ((flags & FNF_FILLZEROS) != 0)
		{
			result->Format("%s%0*d", prefix.GetChars(), minSize, number);
		}
		else
		{
			result->Format("%s%*d", prefix.GetChars(), minSize, number);
		}
	}
	else
	{
		result->Format("%s%d", prefix.GetChars(), number);
	}
}
