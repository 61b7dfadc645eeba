#pragma once
// The drawing core of every status bar and full-screen HUD. Status-bar code
// draws in one of two coordinate modes. In status-bar mode a virtual area
// (320x200 by default) is scaled to the screen keeping its aspect and
// anchored at the bottom centre; its bottom RelTop units are the bar's own
// strip. In HUD mode a position is an offset from one of nine screen anchors
// (corners, edge centres, centre), multiplied by the HUD scale. Everything
// goes into the frame's 2D drawer.

#include <cstdint>

#include "console/cvars.h"
#include "draw2d/font.h"
#include "objects/object.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "utility/vectors.h"

class FGameTexture;
class F2DDrawer;

// The flag word of the drawing operations; scripts pass it as a number.
enum StatusDrawFlag : int
{
	// Inventory-icon lookup only.
	SDF_SkipIcon = 0x1,
	SDF_SkipAltIcon = 0x2,
	SDF_SkipSpawnState = 0x4,
	SDF_SkipReadyState = 0x8,
	SDF_AltIconFirst = 0x10,
	// With no translation given, the bar's own (the player's colours).
	SDF_Translatable = 0x20,
	// Box fitting enlarges images smaller than the box too.
	SDF_ForceScale = 0x40,
	SDF_Dim = 0x80,
	SDF_DontAnimate = 0x800,
	SDF_MirrorX = 0x1000,
	// The position names the image centre, moved by the image offsets.
	SDF_ItemRelCenter = 0x2000,
	// The HUD anchor comes from the screen bits below; without it the signs
	// of the position choose it.
	SDF_ScreenManual = 0x4000,
	SDF_ScreenVCenter = 0xC000,
	SDF_ScreenBottom = 0x14000,
	SDF_ScreenHCenter = 0x24000,
	SDF_ScreenRight = 0x44000,
	SDF_ItemTop = 0x80000,
	SDF_ItemVCenter = 0x100000,
	SDF_ItemVOffset = 0x180000,
	SDF_ItemLeft = 0x200000,
	SDF_ItemRight = 0x400000,
	SDF_ItemHOffset = 0x600000,
	SDF_TextRight = 0x800000,
	SDF_TextCenter = 0x1000000,
	SDF_AlphaMapped = 0x2000000,
	SDF_NoShadow = 0x4000000,
	SDF_ForceFill = 0x20000000,
	SDF_MirrorY = 0x40000000,

	SDF_ScreenHMask = 0x64000,
	SDF_ScreenVMask = 0x1C000,
	SDF_ItemVMask = 0x180000,
	SDF_ItemHMask = 0x600000,
	SDF_TextMask = 0x1800000,
};

// Flags of FormatNumber.
enum EFormatNumberFlags : int
{
	FNF_WHENNOTZERO = 0x1,
	FNF_FILLZEROS = 0x2,
};

class DStatusBarCore : public DObject
{
	DECLARE_CLASS(DStatusBarCore, DObject)
public:
	// A 0 width becomes 320, a 0 height 200.
	static void ValidateResolution(int& width, int& height);

	void SetSize(int relTop, int barWidth, int barHeight, int hudWidth, int hudHeight);
	void SetDrawSize(int relTop, int width, int height);
	// Where the status-bar area lies on the screen and how large a unit is.
	virtual void SetScale();
	virtual TVector2<double> GetHUDScale();
	// The translation SDF_Translatable draws with; none here.
	virtual int GetTranslation() const { return 0; }

	// Negative values take the defaults of SetSize.
	void BeginStatusBar(int width, int height, int relTop, bool forceScaled);
	void BeginHUD(int width, int height, double alpha, bool forceScaled);

	void StatusbarToRealCoords(double& x, double& y, double& w, double& h) const;
	// The coordinates of the current mode to real pixels, in place.
	void TransformRect(double& x, double& y, double& w, double& h, int flags = 0);
	void Fill(PalEntry color, double x, double y, double w, double h, int flags = 0);
	void SetClipRect(double x, double y, double w, double h, int flags = 0);

	void DrawGraphic(FTextureID texture, double x, double y, int flags, double alpha, double boxWidth,
		double boxHeight, double scaleX, double scaleY, ERenderStyle style = STYLE_Translucent,
		PalEntry color = 0xffffffff, int translation = 0, double clipWidth = -1.0);
	void DrawGraphic(FGameTexture* texture, double x, double y, int flags, double alpha, double boxWidth,
		double boxHeight, double scaleX, double scaleY, ERenderStyle style = STYLE_Translucent,
		PalEntry color = 0xffffffff, int translation = 0, double clipWidth = -1.0);
	void DrawRotated(FTextureID texture, double x, double y, int flags, double angle, double alpha, double scaleX,
		double scaleY, PalEntry color = 0xffffffff, int translation = 0, ERenderStyle style = STYLE_Translucent);
	void DrawRotated(FGameTexture* texture, double x, double y, int flags, double angle, double alpha, double scaleX,
		double scaleY, PalEntry color = 0xffffffff, int translation = 0, ERenderStyle style = STYLE_Translucent);
	// One line, glyph by glyph; colour escapes switch the colour range. The
	// bar's Alpha is not multiplied in.
	void DrawString(FFont* font, const FString& text, double x, double y, int flags, double alpha, int translation,
		int spacing, EMonospacing monospacing, int shadowX, int shadowY, double scaleX, double scaleY,
		int translationId, int style);

	// Real-screen position of the scaled status-bar area and of the bar's
	// own strip.
	int32_t BarOriginX = 0;
	int32_t BarOriginY = 0;
	int32_t BarTop = 0;
	int32_t RelTop = 0;
	int32_t HorizontalResolution = 0;
	int32_t VerticalResolution = 0;
	// Multiplied into every image, rotated image and fill (not text).
	double Alpha = 1.;
	// Real pixels per virtual unit in status-bar mode; x -1 maps through the
	// drawer's generic virtual-to-real conversion.
	TVector2<double> BarScale{1., 1.};
	TVector2<double> drawOffset{0., 0.};
	TVector2<double> defaultScale{1., 1.};
	double drawClip[4] = {0, 0, 0, 0};
	bool fullscreenOffsets = false;
	bool ForceVirtualScale = false;
	bool CompleteBorder = false;
	int32_t DefaultRelTop = 0;
	int32_t DefaultBarWidth = 320;
	int32_t DefaultBarHeight = 200;
	int32_t DefaultHudWidth = 320;
	int32_t DefaultHudHeight = 200;

protected:
	// Adds the anchor bits the signs of the position choose, unless the
	// caller chose by hand.
	static int ResolveAnchor(int flags, double x, double y);
	// The HUD mapping of a rectangle from the anchor the flags name.
	void HUDToRealCoords(double& x, double& y, double& w, double& h, int flags);
	// Status-bar or HUD mapping, after drawOffset was added.
	void MapToReal(double& x, double& y, double& w, double& h, int flags);
	int TranslationFor(int flags, int translation) const;
};

// A font as status bars draw it, with spacing, monospacing and shadow.
class DHUDFont : public DObject
{
	DECLARE_CLASS(DHUDFont, DObject)
public:
	DHUDFont() = default;
	DHUDFont(FFont* font, int spacing, EMonospacing monospacing, int shadowX, int shadowY)
		: mFont(font), mCharSpacing(spacing), mMonoMode(monospacing), mShadowOffsetX(shadowX),
		  mShadowOffsetY(shadowY)
	{
	}

	// The font is saved by its name: fonts are rebuilt from the game data, so
	// an address would mean nothing in the next session.
	void Serialize(FSerializer& arc) override;

	FFont* mFont = nullptr;
	// Extra pixels between characters, or the cell width when monospaced.
	int32_t mCharSpacing = 0;
	int32_t mMonoMode = Mono_Off;
	int32_t mShadowOffsetX = 0;
	int32_t mShadowOffsetY = 0;
};

// Aborts the calling script unless the frame's 2D pass is open.
void SBar_CheckDrawPhase();

// The script form of text drawing: null checks, the draw phase, the anchor,
// and for a wrap width above 0 the text broken into lines one below another.
void SBar_DrawString(DStatusBarCore* self, DHUDFont* font, const FString& text, double x, double y, int flags,
	int translation, double alpha, int wrapWidth, int lineSpacing, double scaleX, double scaleY, int translationId,
	int style);

// A number as status bars show it: with a maximum size of 1 to 9 digits the
// number is clamped to what fits, with a minimum size above 1 it is padded.
void FormatNumber(int number, int minSize, int maxSize, int flags, const FString& prefix, FString* result);

// The crosshair image: loaded for a number, drawn in a health colour.
void ST_LoadCrosshair(int number, bool alwaysLoad);
// The number the console player's weapon or the crosshair setting asks for.
void ST_LoadCrosshair(bool alwaysLoad = false);
void ST_UnloadCrosshair();
// The crosshair image loaded, null for none; the targeter's centre layer
// gives way to it.
extern FGameTexture* CrosshairImage;
void ST_DrawCrosshair(int health, double x, double y, double scale, double angle);
// The loaded image (null for none) and the number it was loaded for.
FGameTexture* ST_LoadedCrosshair();
int ST_LoadedCrosshairNumber();

EXTERN_CVAR(Int, crosshairhealth)
EXTERN_CVAR(Float, crosshairscale)
EXTERN_CVAR(Float, hud_scalefactor)
EXTERN_CVAR(Bool, hud_aspectscale)
