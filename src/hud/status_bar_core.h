#pragma once
// The drawing core of script status bars and HUDs: the coordinate systems a
// status bar draws in, and the drawing of textures, fills and texts into the
// frame's 2D drawer. A status bar draws in one of two modes. In status-bar
// mode its coordinates are those of a virtual screen of the draw size whose
// bottom edge sits on the bottom of the real screen, centred. In HUD mode
// each position is measured from the screen edge or centre that the screen
// alignment flags name.

#include <cstdint>

#include "objects/object.h"
#include "utility/fstring.h"
#include "utility/palette_entry.h"
#include "textures/textures.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"


// Flags of the status bar's drawing functions; scripts pass them as numbers.
enum EStatusBarDrawFlags : int
{
	// The texture as it is, not its current animation frame.
	SDF_DontAnimate = 0x800,
	// The HUD anchor comes from the screen flags below. Without it the signs
	// of the position decide: a negative x counts from the right edge, a
	// negative y from the bottom edge.
	SDF_ScreenManual = 0x4000,
	SDF_ScreenVCenter = 0xC000,
	SDF_ScreenBottom = 0x14000,
	SDF_ScreenHCenter = 0x24000,
	SDF_ScreenRight = 0x44000,
	SDF_ScreenHMask = 0x64000,
	SDF_ScreenVMask = 0x1C000,
	// Texts without the shadow their HUD font asks for.
	SDF_NoShadow = 0x4000000,
};

// Flags of FormatNumber.
enum EFormatNumberFlags : int
{
	FNF_WHENNOTZERO = 1, // nothing at all for 0
	FNF_FILLZEROS = 2,   // pad with zeros rather than blanks
};

// The scale from status-bar units to real pixels.
struct FHUDScale
{
	double X = 1;
	double Y = 1;
};

class DStatusBarCore : public DObject
{
	DECLARE_CLASS(DStatusBarCore, DObject)
public:
	// Scripts override it, so it stays the class's first virtual function.
	// Unless a status bar scales to fill the screen, it draws at this scale:
	// by default the largest whole multiple of the draw size that fits.
	virtual FHUDScale GetHUDScale() const;

	// The sizes BeginStatusBar and BeginHUD fall back on.
	void SetSize(int relTop, int horizontalResolution, int verticalResolution, int hudHorizontalResolution,
		int hudVerticalResolution);
	// Negative values take the defaults of SetSize.
	void BeginStatusBar(int width, int height, int relTop, bool forceScaled);
	void BeginHUD(int width, int height, double alpha, bool forceScaled);

	// Status-bar coordinates to real pixels, in place.
	void StatusbarToRealCoords(double& x, double& y, double& w, double& h) const;
	// The coordinates of the current mode to real pixels, in place.
	void TransformRect(double& x, double& y, double& w, double& h, int flags) const;
	// Nothing drawn afterwards reaches outside the rectangle.
	void SetClipRect(double x, double y, double w, double h, int flags);
	void ClearClipRect() { clipped = false; }

	// The drawing functions add to the frame's 2D drawer and draw nothing
	// without one. A box size of 0 or less means the texture's own size.
	void DrawGraphic(FTextureID texture, double x, double y, int flags, double alpha, double boxWidth,
		double boxHeight, double scaleX, double scaleY, ERenderStyle style, PalEntry color, int translation,
		double clipWidth);
	// The four values are the angle in degrees, the alpha and the two scales.
	void DrawRotated(FTextureID texture, double x, double y, int flags, double angle, double alpha, double scaleX,
		double scaleY, PalEntry color, int translation, ERenderStyle style);
	// Draws character by character: colour escapes switch the colour range,
	// blanks and control characters only take room.
	void DrawString(FFont* font, const FString& text, double x, double y, int flags, double alpha, int translation,
		int spacing, EMonospacing monospacing, int shadowX, int shadowY, double scaleX, double scaleY,
		int translationId, ERenderStyle style);
	void Fill(PalEntry color, double x, double y, double w, double h, int flags);

	// The defaults of SetSize.
	int RelTop = 0;
	int HorizontalResolution = 320;
	int VerticalResolution = 200;
	int HudHorizontalResolution = 320;
	int HudVerticalResolution = 200;

	// What the last BeginStatusBar or BeginHUD chose.
	int DrawRelTop = 0;
	int DrawWidth = 320;
	int DrawHeight = 200;
	bool ForcedScale = false;
	// The HUD's own opacity, multiplied into everything it draws.
	double Alpha = 1;
	// True in HUD mode.
	bool FullscreenOffsets = false;

private:
	FHUDScale DrawScale() const;
	// The HUD's alpha thins out only what is drawn in HUD mode.
	double ModeAlpha() const { return FullscreenOffsets ? Alpha : 1; }
	// What every draw sets alike, the current clip rectangle included.
	DrawParms BaseParms(double w, double h, double alpha, double scaleX, double scaleY, ERenderStyle style,
		int translation) const;
	void DrawCharacter(FFont* font, int code, int colorRange, double x, double y, int flags, double alpha,
		double scaleX, double scaleY, int translationId, ERenderStyle style);

	bool clipped = false;
	int clipLeft = 0;
	int clipTop = 0;
	int clipRight = 0;
	int clipBottom = 0;
};

// A font as a HUD draws it. Scripts see mFont by name; the other fields are
// set by HUDFont.Create.
class DHUDFont : public DObject
{
	DECLARE_CLASS(DHUDFont, DObject)
public:
	DHUDFont() = default;
	DHUDFont(FFont* font, int spacing, EMonospacing monospacing, int shadowX, int shadowY)
		: mFont(font), mSpacing(spacing), mMonospacing(monospacing), mShadowX(shadowX), mShadowY(shadowY)
	{
	}

	// The font is saved by its name: fonts are rebuilt from the game data,
	// so an address would mean nothing in the next session.
	void Serialize(FSerializer& arc) override;

	FFont* mFont = nullptr;
	// Extra pixels between characters, or the cell width when monospaced.
	int mSpacing = 0;
	EMonospacing mMonospacing = Mono_Off;
	int mShadowX = 0;
	int mShadowY = 0;
};

// Aborts the script (reason 0) unless the frame's 2D pass is open.
void SBar_CheckDrawPhase();

// The script status bar's text drawing: checks the font and the draw phase,
// fixes the screen alignment and, for a wrap width above 0, draws the text as
// broken lines one below the other.
void SBar_DrawString(DStatusBarCore* self, DHUDFont* font, const FString& text, double x, double y, int flags,
	int translation, double alpha, int wrapWidth, int lineSpacing, double scaleX, double scaleY, int translationId,
	int style);

// A number as status bars show it: with a maximum size of 1 to 9 digits the
// number is clamped to what fits, with a minimum size above 1 it is padded.
void FormatNumber(int number, int minSize, int maxSize, int flags, const FString& prefix, FString* result);
