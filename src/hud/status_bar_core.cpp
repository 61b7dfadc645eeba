#include "hud/status_bar_core.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "console/display_callbacks.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/placement.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "objects/serializer.h"
#include "scripting/vm/errors.h"
#include "utility/utf8.h"

IMPLEMENT_CLASS(DStatusBarCore, false, false)
IMPLEMENT_CLASS(DHUDFont, false, false)

void ST_HUDScaleChanged();

CUSTOM_CVARD(Float, hud_scalefactor, 1.f, Archived, "changes the hud scale")
{
	if (self < 0.36f)
	{
		self = 0.36f;
	}
	else if (self > 1.f)
	{
		self = 1.f;
	}
	else
	{
		ST_HUDScaleChanged();
	}
}

CUSTOM_CVARD(Bool, hud_aspectscale, true, Archived, "enables aspect ratio correction for the status bar")
{
	ST_HUDScaleChanged();
}

namespace
{

int DrawerWidth()
{
	return drawer2D != nullptr ? drawer2D->GetWidth() : 0;
}

int DrawerHeight()
{
	return drawer2D != nullptr ? drawer2D->GetHeight() : 0;
}

// Positions come from scripts and may be anything: whatever lies this far
// off screen is as invisible as it can be, and the truncation to int stays
// defined.
constexpr double PixelLimit = double(1 << 28);

int Truncate(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	return int(std::clamp(value, -PixelLimit, PixelLimit));
}

// The id form: the current animation frame unless the caller asks for the
// texture as it is; null for an id that names none.
FGameTexture* TextureOfId(FTextureID texture, int flags)
{
	if (texture.GetIndex() < 1 || texture.GetIndex() >= TexMan.NumTextures())
	{
		return nullptr;
	}
	return (flags & SDF_DontAnimate) != 0 ? TexMan.GetGameTexture(texture) : TexMan.GetTranslatedGameTexture(texture);
}

}

void DStatusBarCore::ValidateResolution(int& width, int& height)
{
	if (width == 0)
	{
		width = 320;
	}
	if (height == 0)
	{
		height = 200;
	}
}

void DStatusBarCore::SetSize(int relTop, int barWidth, int barHeight, int hudWidth, int hudHeight)
{
	ValidateResolution(barWidth, barHeight);
	DefaultRelTop = relTop;
	DefaultBarWidth = barWidth;
	DefaultBarHeight = barHeight;
	DefaultHudWidth = hudWidth >= 0 ? hudWidth : barWidth;
	DefaultHudHeight = hudHeight >= 0 ? hudHeight : barHeight;
	SetDrawSize(relTop, barWidth, barHeight);
}

void DStatusBarCore::SetDrawSize(int relTop, int width, int height)
{
	ValidateResolution(width, height);
	RelTop = relTop;
	HorizontalResolution = width;
	VerticalResolution = height;

	const int screenWidth = DrawerWidth();
	const int screenHeight = DrawerHeight();
	if (screenWidth > 0 && screenHeight > 0)
	{
		const float ratio = ActiveRatio(screenWidth, screenHeight);
		const int multiplier = AspectMultiplier(ratio);
		int correctedWidth, correctedHeight;
		if (AspectTallerThanWide(ratio))
		{
			correctedWidth = screenWidth;
			correctedHeight = screenHeight * multiplier / 48;
		}
		else
		{
			correctedWidth = screenWidth * multiplier / 48;
			correctedHeight = screenHeight;
		}
		const int cx1 = std::max(correctedWidth / width, 1);
		const int cy1 = std::max(correctedHeight / height, 1);
		const int cx2 = std::max(screenWidth / width, 1);
		const int cy2 = std::max(screenHeight / height, 1);
		int scale;
		if (std::abs(cx1 - cy1) <= std::abs(cx2 - cy2) || std::max(cx1, screenWidth / width) > 3)
		{
			scale = std::min(cx1, cy1);
		}
		else
		{
			scale = std::min(cx2, cy2);
		}
		defaultScale = {double(scale), double(scale)};
	}
	SetScale();
}

void DStatusBarCore::SetScale()
{
	ValidateResolution(HorizontalResolution, VerticalResolution);
	const int screenWidth = DrawerWidth();
	const int screenHeight = DrawerHeight();
	if (screenWidth <= 0 || screenHeight <= 0)
	{
		return;
	}
	const int width = HorizontalResolution;
	const int height = VerticalResolution;
	const double screenAspect = double(screenWidth) / screenHeight;
	const double pixelAspect = ViewportPixelAspect();

	double referenceAspect = double(width) / height;
	double aspectScale = 1.0;
	if ((width == 320 && height == 200) || (width == 640 && height == 400))
	{
		referenceAspect = 1.3333333333333333;
		aspectScale = hud_aspectscale ? 1.0 : 0.8333333333333334;
	}

	double referenceWidth, referenceHeight;
	if (screenAspect < referenceAspect)
	{
		referenceWidth = screenWidth;
		referenceHeight = screenWidth / referenceAspect;
	}
	else
	{
		referenceWidth = referenceAspect * screenHeight;
		referenceHeight = screenHeight;
	}
	const double factor = hud_scalefactor;
	referenceWidth *= factor;
	referenceHeight *= (1 / pixelAspect) * (aspectScale * factor);

	BarOriginX = int(std::nearbyint((screenWidth - referenceWidth) / 2));
	BarOriginY = int(std::nearbyint(screenHeight - referenceHeight));
	// The strip's height is taken in single precision before it is widened,
	// which decides where the bar's top pixel row falls.
	const float scaledRelTop = float(hud_scalefactor) * float(RelTop);
	const int relScaled = int(double(scaledRelTop) * aspectScale * (1 / pixelAspect));
	BarTop = int(int64_t(screenHeight) * (height - relScaled) / height);
	BarScale = {referenceWidth / width, referenceHeight / height};
}

TVector2<double> DStatusBarCore::GetHUDScale()
{
	return BarScale;
}

void DStatusBarCore::BeginStatusBar(int width, int height, int relTop, bool forceScaled)
{
	if (relTop < 0)
	{
		relTop = DefaultRelTop;
	}
	if (width < 0)
	{
		width = DefaultBarWidth;
	}
	if (height < 0)
	{
		height = DefaultBarHeight;
	}
	SetDrawSize(relTop, width, height);
	ForceVirtualScale = forceScaled;
	fullscreenOffsets = false;
}

void DStatusBarCore::BeginHUD(int width, int height, double alpha, bool forceScaled)
{
	if (width < 0)
	{
		width = DefaultHudWidth;
	}
	if (height < 0)
	{
		height = DefaultHudHeight;
	}
	SetDrawSize(RelTop, width, height);
	Alpha = alpha;
	ForceVirtualScale = forceScaled;
	CompleteBorder = false;
	fullscreenOffsets = true;
}

void DStatusBarCore::StatusbarToRealCoords(double& x, double& y, double& w, double& h) const
{
	if (BarScale.X == -1 || ForceVirtualScale)
	{
		int width = HorizontalResolution;
		int height = VerticalResolution;
		ValidateResolution(width, height);
		VirtualToRealCoords(drawer2D, x, y, w, h, width, height, true, true);
		return;
	}
	x = BarOriginX + x * BarScale.X;
	y = BarOriginY + y * BarScale.Y;
	w *= BarScale.X;
	h *= BarScale.Y;
}

int DStatusBarCore::ResolveAnchor(int flags, double x, double y)
{
	if ((flags & SDF_ScreenManual) != 0)
	{
		return flags;
	}
	return flags | SDF_ScreenManual | (x < 0 ? 0x40000 : 0) | (y < 0 ? 0x10000 : 0);
}

void DStatusBarCore::HUDToRealCoords(double& x, double& y, double& w, double& h, int flags)
{
	const int screenWidth = DrawerWidth();
	const int screenHeight = DrawerHeight();
	double originX = 0, originY = 0;
	switch (flags & SDF_ScreenHMask)
	{
	case SDF_ScreenRight:
		originX = screenWidth;
		break;
	case SDF_ScreenHCenter:
		originX = screenWidth / 2;
		break;
	default:
		break;
	}
	switch (flags & SDF_ScreenVMask)
	{
	case SDF_ScreenBottom:
		originY = screenHeight;
		break;
	case SDF_ScreenVCenter:
		originY = screenHeight / 2;
		break;
	default:
		break;
	}
	const TVector2<double> scale = GetHUDScale();
	x = originX + x * scale.X;
	y = originY + y * scale.Y;
	w *= scale.X;
	h *= scale.Y;
}

void DStatusBarCore::MapToReal(double& x, double& y, double& w, double& h, int flags)
{
	if (fullscreenOffsets)
	{
		HUDToRealCoords(x, y, w, h, flags);
	}
	else
	{
		StatusbarToRealCoords(x, y, w, h);
	}
}

void DStatusBarCore::TransformRect(double& x, double& y, double& w, double& h, int flags)
{
	flags = ResolveAnchor(flags, x, y);
	x += drawOffset.X;
	y += drawOffset.Y;
	MapToReal(x, y, w, h, flags);
}

void DStatusBarCore::Fill(PalEntry color, double x, double y, double w, double h, int flags)
{
	const double alpha = Alpha * color.a / 255.0;
	if (alpha <= 0 || drawer2D == nullptr)
	{
		return;
	}
	TransformRect(x, y, w, h, flags);
	const int left = Truncate(x);
	const int top = Truncate(y);
	Dim(drawer2D, PalEntry(color.r, color.g, color.b), float(alpha), left, top, Truncate(x + w - left),
		Truncate(y + h - top));
}

void DStatusBarCore::SetClipRect(double x, double y, double w, double h, int flags)
{
	if (drawer2D == nullptr)
	{
		return;
	}
	TransformRect(x, y, w, h, flags);
	const int left = Truncate(x);
	const int top = Truncate(y);
	drawer2D->SetClipRect(left, top, Truncate(x + w - left), Truncate(y + h - top));
}

int DStatusBarCore::TranslationFor(int flags, int translation) const
{
	if (translation != 0)
	{
		return translation;
	}
	return (flags & SDF_Translatable) != 0 ? GetTranslation() : 0;
}

void DStatusBarCore::DrawGraphic(FTextureID texture, double x, double y, int flags, double alpha, double boxWidth,
	double boxHeight, double scaleX, double scaleY, ERenderStyle style, PalEntry color, int translation,
	double clipWidth)
{
	FGameTexture* image = TextureOfId(texture, flags);
	if (image != nullptr)
	{
		DrawGraphic(image, x, y, flags, alpha, boxWidth, boxHeight, scaleX, scaleY, style, color, translation,
			clipWidth);
	}
}

void DStatusBarCore::DrawGraphic(FGameTexture* texture, double x, double y, int flags, double alpha,
	double boxWidth, double boxHeight, double scaleX, double scaleY, ERenderStyle style, PalEntry color,
	int translation, double clipWidth)
{
	if (texture == nullptr || drawer2D == nullptr)
	{
		return;
	}
	double width = texture->GetDisplayWidth() * scaleX;
	double height = texture->GetDisplayHeight() * scaleY;
	// The offsets are divided in single precision, as the texture keeps its
	// scale.
	double leftOffset = double(float(texture->GetTexelLeftOffset()) / texture->GetScaleX()) * scaleX;
	double topOffset = double(float(texture->GetTexelTopOffset()) / texture->GetScaleY()) * scaleY;

	if (boxWidth > 0 || boxHeight > 0)
	{
		if ((flags & SDF_ForceFill) != 0)
		{
			width = boxWidth;
			height = boxHeight;
			leftOffset = topOffset = 0;
		}
		else
		{
			const bool forceScale = (flags & SDF_ForceScale) != 0;
			const double scale1 = boxWidth > 0 && (forceScale || width > boxWidth) ? boxWidth / width : 1;
			const double scale2 = boxHeight != -1 && (forceScale || height > boxHeight) ? boxHeight / height : 1;
			double scale;
			if (!forceScale)
			{
				scale = scale2 < scale1 ? scale2 : scale1;
			}
			else
			{
				scale = boxWidth <= 0 || (boxHeight > 0 && scale2 < scale1) ? scale2 : scale1;
			}
			width *= scale;
			height *= scale;
			leftOffset *= scale;
			topOffset *= scale;
		}
	}

	flags = ResolveAnchor(flags, x, y);
	alpha *= Alpha;
	if (alpha <= 0)
	{
		return;
	}
	x += drawOffset.X;
	y += drawOffset.Y;

	if ((flags & SDF_ItemRelCenter) != 0)
	{
		x -= ((flags & SDF_MirrorX) != 0 ? -leftOffset : leftOffset) + width / 2;
		y -= ((flags & SDF_MirrorY) != 0 ? -topOffset : topOffset) + height / 2;
	}
	else
	{
		switch (flags & SDF_ItemHMask)
		{
		case SDF_ItemLeft:
			break;
		case SDF_ItemRight:
			x -= width;
			break;
		case SDF_ItemHOffset:
			x -= leftOffset;
			break;
		default:
			x -= width / 2;
			break;
		}
		switch (flags & SDF_ItemVMask)
		{
		case SDF_ItemTop:
			break;
		case SDF_ItemVCenter:
			y -= height / 2;
			break;
		case SDF_ItemVOffset:
			y -= topOffset;
			break;
		default:
			y -= height;
			break;
		}
	}

	MapToReal(x, y, width, height, flags);
	const int clipRight = clipWidth < 0 ? drawer2D->GetWidth() : Truncate(x + width * clipWidth);
	const bool alphaMapped = (flags & SDF_AlphaMapped) != 0;
	::DrawTexture(drawer2D, texture, x, y, DrawTag_OriginTop, 0, DrawTag_OriginLeft, 0, DrawTag_TargetWidthF, width,
		DrawTag_TargetHeightF, height, DrawTag_ScissorLeft, 0, DrawTag_ScissorTop, 0, DrawTag_ScissorBottom,
		drawer2D->GetHeight(), DrawTag_ScissorRight, clipRight, DrawTag_TextColor, color, DrawTag_TranslationRef,
		TranslationFor(flags, translation), DrawTag_OverlayColor,
		(flags & SDF_Dim) != 0 ? PalEntry(170, 0, 0, 0) : PalEntry(0), DrawTag_Opacity, alpha, DrawTag_AlphaMask,
		alphaMapped, DrawTag_SolidColor, alphaMapped ? 0 : -1, DrawTag_MirrorX, (flags & SDF_MirrorX) != 0,
		DrawTag_MirrorY, (flags & SDF_MirrorY) != 0, DrawTag_LegacyStyle, alphaMapped ? int(STYLE_Shaded) : int(style),
		DrawTag_End);
}

void DStatusBarCore::DrawRotated(FTextureID texture, double x, double y, int flags, double angle, double alpha,
	double scaleX, double scaleY, PalEntry color, int translation, ERenderStyle style)
{
	FGameTexture* image = TextureOfId(texture, flags);
	if (image != nullptr)
	{
		DrawRotated(image, x, y, flags, angle, alpha, scaleX, scaleY, color, translation, style);
	}
}

void DStatusBarCore::DrawRotated(FGameTexture* texture, double x, double y, int flags, double angle, double alpha,
	double scaleX, double scaleY, PalEntry color, int translation, ERenderStyle style)
{
	if (texture == nullptr || drawer2D == nullptr)
	{
		return;
	}
	flags = ResolveAnchor(flags, x, y);
	alpha *= Alpha;
	if (alpha <= 0)
	{
		return;
	}
	x += drawOffset.X;
	y += drawOffset.Y;
	// The scale arguments divide the image size.
	double sizeX = 1 / scaleX;
	double sizeY = 1 / scaleY;
	double unusedW = 0, unusedH = 0;
	if (fullscreenOffsets)
	{
		HUDToRealCoords(x, y, unusedW, unusedH, flags);
		const TVector2<double> scale = GetHUDScale();
		sizeX *= scale.X;
		sizeY *= scale.Y;
	}
	else
	{
		StatusbarToRealCoords(x, y, unusedW, unusedH);
	}
	const bool alphaMapped = (flags & SDF_AlphaMapped) != 0;
	::DrawTexture(drawer2D, texture, x, y, DrawTag_ScaleX, sizeX, DrawTag_ScaleY, sizeY, DrawTag_TextColor, color,
		DrawTag_OriginCenterScaled, (flags & SDF_ItemRelCenter) != 0 ? 1 : 0, DrawTag_Angle, angle,
		DrawTag_TranslationRef, TranslationFor(flags, translation), DrawTag_OverlayColor,
		(flags & SDF_Dim) != 0 ? PalEntry(170, 0, 0, 0) : PalEntry(0), DrawTag_Opacity, alpha, DrawTag_AlphaMask,
		alphaMapped, DrawTag_SolidColor, alphaMapped ? 0 : -1, DrawTag_MirrorX, (flags & SDF_MirrorX) != 0,
		DrawTag_MirrorY, (flags & SDF_MirrorY) != 0, DrawTag_LegacyStyle, int(style), DrawTag_End);
}

void DStatusBarCore::DrawString(FFont* font, const FString& text, double x, double y, int flags, double alpha,
	int translation, int spacing, EMonospacing monospacing, int shadowX, int shadowY, double scaleX, double scaleY,
	int translationId, int style)
{
	if (font == nullptr || drawer2D == nullptr)
	{
		return;
	}
	const bool monospaced = monospacing != Mono_Off;
	const int kerning = monospaced ? -spacing : spacing;
	switch (flags & SDF_TextMask)
	{
	case SDF_TextRight:
		x -= font->StringWidth(text.GetChars(), kerning) * scaleX;
		break;
	case SDF_TextCenter:
		x -= font->StringWidth(text.GetChars(), kerning) / 2 * scaleX;
		break;
	default:
		break;
	}
	const int boldColor = translation != 0 ? translation - 1 : numTextColors - 1;

	TVector2<double> scale{1, 1};
	if (fullscreenOffsets)
	{
		scale = GetHUDScale();
		shadowX *= int(scale.X);
		shadowY *= int(scale.Y);
	}
	const bool shadow = (flags & SDF_NoShadow) == 0 && (shadowX != 0 || shadowY != 0);

	int color = translation;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text.GetChars());
	while (int code = GetCharFromString(cursor))
	{
		if (code == ' ')
		{
			x += (monospaced ? spacing : font->GetSpaceWidth() + spacing) * scaleX;
			continue;
		}
		if (code == TEXTCOLOR_ESCAPE)
		{
			const int newColor = V_ParseFontColor(cursor, translation, boldColor);
			if (newColor != -1)
			{
				color = newColor;
			}
			continue;
		}
		int width = 0;
		FGameTexture* glyph = font->GetChar(code, color, &width);
		if (glyph == nullptr)
		{
			continue;
		}
		const int advance = width + font->GetDefaultKerning();
		const double leftOffset = glyph->GetTexelLeftOffset() / glyph->GetScaleX();
		if (!monospaced)
		{
			x += leftOffset * scaleX + 1;
		}
		double drawX = x + drawOffset.X;
		double drawY = y + drawOffset.Y;
		double drawWidth = glyph->GetDisplayWidth();
		double drawHeight = glyph->GetDisplayHeight();
		if (monospacing == Mono_CellRight)
		{
			drawX += spacing - drawWidth;
		}
		else if (monospacing == Mono_CellCenter)
		{
			drawX += (spacing - drawWidth) / 2;
		}
		MapToReal(drawX, drawY, drawWidth, drawHeight, flags);
		drawWidth *= scaleX;
		drawHeight *= scaleY;
		if (shadow)
		{
			::DrawChar(drawer2D, font, CR_UNTRANSLATED, drawX + shadowX, drawY + shadowY, code, DrawTag_TargetWidthF,
				drawWidth, DrawTag_TargetHeightF, drawHeight, DrawTag_Opacity, alpha * 0.4, DrawTag_SolidColor, 0,
				DrawTag_End);
		}
		::DrawChar(drawer2D, font, translationId != 0 ? int(CR_UNDEFINED) : color, drawX, drawY, code, DrawTag_TargetWidthF,
			drawWidth, DrawTag_TargetHeightF, drawHeight, DrawTag_Opacity, alpha, DrawTag_TranslationRef,
			translationId, DrawTag_LegacyStyle, style, DrawTag_End);
		if (monospaced)
		{
			x += spacing * scaleX;
		}
		else
		{
			x += (spacing + advance - leftOffset) * scaleX - 1;
		}
	}
}

void DHUDFont::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	FName fontName = mFont != nullptr ? FName(mFont->GetName()) : FName(NAME_None);
	::Serialize(arc, "font", fontName, nullptr);
	::Serialize(arc, "spacing", mCharSpacing, nullptr);
	::Serialize(arc, "monospacing", mMonoMode, nullptr);
	::Serialize(arc, "shadowx", mShadowOffsetX, nullptr);
	::Serialize(arc, "shadowy", mShadowOffsetY, nullptr);
	if (arc.isReading())
	{
		mFont = FFont::FindFont(fontName);
		mMonoMode = std::clamp(mMonoMode, int32_t(Mono_Off), int32_t(Mono_CellRight));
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
	if (self == nullptr || font == nullptr || font->mFont == nullptr)
	{
		ThrowAbortException(X_READ_NIL, nullptr);
	}
	SBar_CheckDrawPhase();
	// Fixed once for all lines: the lines below a text near the top edge must
	// not flip to the bottom edge when their y passes zero.
	if ((flags & SDF_ScreenManual) == 0)
	{
		flags |= SDF_ScreenManual | (x < 0 ? 0x40000 : 0) | (y < 0 ? 0x10000 : 0);
	}
	FFont* drawFont = font->mFont;
	const EMonospacing monospacing = EMonospacing(font->mMonoMode);
	if (wrapWidth <= 0)
	{
		self->DrawString(drawFont, text, x, y, flags, alpha, translation, font->mCharSpacing, monospacing,
			font->mShadowOffsetX, font->mShadowOffsetY, scaleX, scaleY, translationId, style);
		return;
	}
	const TArray<FBrokenLines> lines = V_BreakLines(drawFont, int(wrapWidth * scaleX), text.GetChars(), true);
	for (const FBrokenLines& line : lines)
	{
		self->DrawString(drawFont, line.Text, x, y, flags, alpha, translation, font->mCharSpacing, monospacing,
			font->mShadowOffsetX, font->mShadowOffsetY, scaleX, scaleY, translationId, style);
		y += (drawFont->GetHeight() + lineSpacing) * scaleY;
	}
}

void FormatNumber(int number, int minSize, int maxSize, int flags, const FString& prefix, FString* result)
{
	// The largest number of each digit count; minus the one of a digit fewer
	// is the smallest, which leaves room for the sign.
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
	if (minSize <= 1)
	{
		result->Format("%s%d", prefix.GetChars(), number);
	}
	else if ((flags & FNF_FILLZEROS) != 0)
	{
		result->Format("%s%0*d", prefix.GetChars(), minSize, number);
	}
	else
	{
		result->Format("%s%*d", prefix.GetChars(), minSize, number);
	}
}
