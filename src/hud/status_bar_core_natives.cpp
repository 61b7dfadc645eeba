// The drawing core of script status bars ("StatusBarCore") and the HUD font
// object ("HUDFont") as scripts see them. Drawing is refused outside the
// frame's 2D pass; converting coordinates and setting the clip rectangle
// work at any time, so a status bar can prepare its layout in its tick.

#include <algorithm>

#include "hud/status_bar_core.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "textures/textures.h"
#include "utility/fstring.h"

namespace
{
// Minimum sizes beyond this are refused: the padding is formatted piece by
// piece, and a size near the integer limit would build a text of gigabytes.
constexpr int MaxNumberFieldSize = 1024;

DStatusBarCore* CheckedSelf(DStatusBarCore* self)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	return self;
}

// Writes result i only when the caller asked for it; returns how many it wrote.
int ReturnDoubles(VMReturn* ret, int returnCount, const double* values, int count)
{
	const int written = std::clamp(returnCount, 0, count);
	for (int i = 0; i < written; i++)
	{
		ret[i].SetFloat(values[i]);
	}
	return written;
}

FTextureID ImageByName(const FString& name)
{
	// Any use type, and a texture of another type when the name has none of
	// the first: status bars name graphics, sprites and flats alike. A name
	// that is not found passes -1 on, which draws nothing.
	return TexMan.CheckForTexture(name.GetChars(), ETextureType::Any, TexLookup_AnyUseType);
}

void StatusbarToRealCoordsDirect(DStatusBarCore* self, double x, double y, double w, double h, double* outX,
	double* outY, double* outW, double* outH)
{
	CheckedSelf(self)->StatusbarToRealCoords(x, y, w, h);
	if (outX != nullptr) *outX = x;
	if (outY != nullptr) *outY = y;
	if (outW != nullptr) *outW = w;
	if (outH != nullptr) *outH = h;
}

void DrawTextureDirect(DStatusBarCore* self, int texture, double x, double y, int flags, double alpha, double w,
	double h, double scaleX, double scaleY, int style, int color, int translation, double clipWidth)
{
	CheckedSelf(self);
	SBar_CheckDrawPhase();
	self->DrawGraphic(FTextureID(texture), x, y, flags, alpha, w, h, scaleX, scaleY, ERenderStyle(style),
		PalEntry(uint32_t(color)), translation, clipWidth);
}

void DrawImageDirect(DStatusBarCore* self, const FString& name, double x, double y, int flags, double alpha,
	double w, double h, double scaleX, double scaleY, int style, int color, int translation, double clipWidth)
{
	DrawTextureDirect(self, ImageByName(name).GetIndex(), x, y, flags, alpha, w, h, scaleX, scaleY, style, color,
		translation, clipWidth);
}

void DrawTextureRotatedDirect(DStatusBarCore* self, int texture, double x, double y, int flags, double angle,
	double alpha, double scaleX, double scaleY, int style, int color, int translation)
{
	CheckedSelf(self);
	SBar_CheckDrawPhase();
	self->DrawRotated(FTextureID(texture), x, y, flags, angle, alpha, scaleX, scaleY, PalEntry(uint32_t(color)),
		translation, ERenderStyle(style));
}

void DrawImageRotatedDirect(DStatusBarCore* self, const FString& name, double x, double y, int flags, double angle,
	double alpha, double scaleX, double scaleY, int style, int color, int translation)
{
	DrawTextureRotatedDirect(self, ImageByName(name).GetIndex(), x, y, flags, angle, alpha, scaleX, scaleY, style,
		color, translation);
}

void DrawStringDirect(DStatusBarCore* self, DHUDFont* font, const FString& text, double x, double y, int flags,
	int translation, double alpha, int wrapWidth, int lineSpacing, double scaleX, double scaleY, int translationId,
	int style)
{
	CheckedSelf(self);
	SBar_DrawString(self, font, text, x, y, flags, translation, alpha, wrapWidth, lineSpacing, scaleX, scaleY,
		translationId, style);
}

void TransformRectDirect(DStatusBarCore* self, double x, double y, double w, double h, int flags, double* outX,
	double* outY, double* outW, double* outH)
{
	CheckedSelf(self)->TransformRect(x, y, w, h, flags);
	if (outX != nullptr) *outX = x;
	if (outY != nullptr) *outY = y;
	if (outW != nullptr) *outW = w;
	if (outH != nullptr) *outH = h;
}

void FillDirect(DStatusBarCore* self, int color, double x, double y, double w, double h, int flags)
{
	CheckedSelf(self);
	SBar_CheckDrawPhase();
	self->Fill(PalEntry(uint32_t(color)), x, y, w, h, flags);
}

void SetClipRectDirect(DStatusBarCore* self, double x, double y, double w, double h, int flags)
{
	CheckedSelf(self)->SetClipRect(x, y, w, h, flags);
}

FString FormatNumberDirect(int number, int minSize, int maxSize, int flags, const FString& prefix)
{
	if (minSize > MaxNumberFieldSize)
	{
		ThrowAbortException(X_OTHER, "FormatNumber: minimum size %d is larger than %d", minSize, MaxNumberFieldSize);
	}
	FString result;
	FormatNumber(number, minSize, maxSize, flags, prefix, &result);
	return result;
}

void SetSizeDirect(DStatusBarCore* self, int relTop, int horizontalResolution, int verticalResolution,
	int hudHorizontalResolution, int hudVerticalResolution)
{
	CheckedSelf(self)->SetSize(relTop, horizontalResolution, verticalResolution, hudHorizontalResolution,
		hudVerticalResolution);
}

void GetHUDScaleDirect(DStatusBarCore* self, double* result)
{
	const TVector2<double> scale = CheckedSelf(self)->GetHUDScale();
	result[0] = scale.X;
	result[1] = scale.Y;
}

void BeginStatusBarDirect(DStatusBarCore* self, int forceScaled, int width, int height, int relTop)
{
	CheckedSelf(self)->BeginStatusBar(width, height, relTop, forceScaled != 0);
}

void BeginHUDDirect(DStatusBarCore* self, double alpha, int forceScaled, int width, int height)
{
	CheckedSelf(self)->BeginHUD(width, height, alpha, forceScaled != 0);
}

DHUDFont* CreateHUDFontDirect(FFont* font, int spacing, int monospacing, int shadowX, int shadowY)
{
	// Scripts may pass any number; anything but the three cell modes is
	// proportional.
	const EMonospacing mode = monospacing >= Mono_CellLeft && monospacing <= Mono_CellRight ? EMonospacing(monospacing) : Mono_Off;
	return new DHUDFont(font, spacing, mode, shadowX, shadowY);
}
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, StatusbarToRealCoords, StatusbarToRealCoordsDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	double values[4] = {param[1].f, param[2].f, param[3].f, param[4].f};
	self->StatusbarToRealCoords(values[0], values[1], values[2], values[3]);
	return ReturnDoubles(ret, returnCount, values, 4);
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, DrawTexture, DrawTextureDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	DrawTextureDirect(self, param[1].i, param[2].f, param[3].f, param[4].i, param[5].f, param[6].f, param[7].f,
		param[8].f, param[9].f, param[10].i, param[11].i, param[12].i, param[13].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, DrawImage, DrawImageDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	DrawImageDirect(self, NativeStringParam(param, 1), param[2].f, param[3].f, param[4].i, param[5].f, param[6].f,
		param[7].f, param[8].f, param[9].f, param[10].i, param[11].i, param[12].i, param[13].f);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, DrawTextureRotated, DrawTextureRotatedDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	DrawTextureRotatedDirect(self, param[1].i, param[2].f, param[3].f, param[4].i, param[5].f, param[6].f,
		param[7].f, param[8].f, param[9].i, param[10].i, param[11].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, DrawImageRotated, DrawImageRotatedDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	DrawImageRotatedDirect(self, NativeStringParam(param, 1), param[2].f, param[3].f, param[4].i, param[5].f, param[6].f,
		param[7].f, param[8].f, param[9].i, param[10].i, param[11].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, DrawString, DrawStringDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	DrawStringDirect(self, static_cast<DHUDFont*>(param[1].a), NativeStringParam(param, 2), param[3].f, param[4].f,
		param[5].i, param[6].i, param[7].f, param[8].i, param[9].i, param[10].f, param[11].f, param[12].i,
		param[13].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, TransformRect, TransformRectDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	double values[4] = {param[1].f, param[2].f, param[3].f, param[4].f};
	self->TransformRect(values[0], values[1], values[2], values[3], param[5].i);
	return ReturnDoubles(ret, returnCount, values, 4);
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, Fill, FillDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	FillDirect(self, param[1].i, param[2].f, param[3].f, param[4].f, param[5].f, param[6].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, SetClipRect, SetClipRectDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	self->SetClipRect(param[1].f, param[2].f, param[3].f, param[4].f, param[5].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, FormatNumber, FormatNumberDirect)
{
	const FString result = FormatNumberDirect(param[0].i, param[1].i, param[2].i, param[3].i, NativeStringParam(param, 4));
	return NativeReturnString(ret, returnCount, result);
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, SetSize, SetSizeDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	self->SetSize(param[1].i, param[2].i, param[3].i, param[4].i, param[5].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, GetHUDScale, GetHUDScaleDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	const TVector2<double> scale = self->GetHUDScale();
	if (returnCount < 1)
	{
		return 0;
	}
	const double components[2] = {scale.X, scale.Y};
	ret[0].SetVector(components, 2);
	return 1;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, BeginStatusBar, BeginStatusBarDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	self->BeginStatusBar(param[2].i, param[3].i, param[4].i, param[1].i != 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(DStatusBarCore, BeginHUD, BeginHUDDirect)
{
	VELMOR_NATIVE_SELF(DStatusBarCore);
	self->BeginHUD(param[3].i, param[4].i, param[1].f, param[2].i != 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(DHUDFont, Create, CreateHUDFontDirect)
{
	DHUDFont* font = CreateHUDFontDirect(static_cast<FFont*>(param[0].a), param[1].i, param[2].i, param[3].i,
		param[4].i);
	return NativeReturnPointer(ret, returnCount, font);
}

VELMOR_NATIVE_FIELD(DHUDFont, mFont)

VELMOR_NATIVE_FIELD(DStatusBarCore, RelTop)
VELMOR_NATIVE_FIELD(DStatusBarCore, HorizontalResolution)
VELMOR_NATIVE_FIELD(DStatusBarCore, VerticalResolution)
VELMOR_NATIVE_FIELD(DStatusBarCore, Alpha)
VELMOR_NATIVE_FIELD(DStatusBarCore, drawOffset)
VELMOR_NATIVE_FIELD(DStatusBarCore, defaultScale)
VELMOR_NATIVE_FIELD(DStatusBarCore, drawClip)
VELMOR_NATIVE_FIELD(DStatusBarCore, fullscreenOffsets)
VELMOR_NATIVE_FIELD(DStatusBarCore, CompleteBorder)
