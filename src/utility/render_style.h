#pragma once
// How an actor, a texture or a 2D element blends into the image.

#include <cstdint>

enum ERenderStyleOp : uint8_t
{
	STYLEOP_None = 0,        // draws nothing
	STYLEOP_Add = 1,
	STYLEOP_Sub = 2,
	STYLEOP_RevSub = 3,
	STYLEOP_Fuzz = 4,
	STYLEOP_FuzzOrAdd = 5,   // fuzz or translucent, by the user's settings
	STYLEOP_FuzzOrSub = 6,
	STYLEOP_FuzzOrRevSub = 7,
	STYLEOP_Shadow = 8,
};

enum ERenderStyleFactor : uint8_t
{
	STYLEALPHA_Zero = 0,
	STYLEALPHA_One = 1,
	STYLEALPHA_Src = 2,      // the source alpha
	STYLEALPHA_InvSrc = 3,   // one minus the source alpha
	STYLEALPHA_SrcCol = 4,   // the source colour
	STYLEALPHA_InvSrcCol = 5,
	STYLEALPHA_DstCol = 6,   // the colour already drawn
	STYLEALPHA_InvDstCol = 7,
};

enum ERenderStyleFlags : uint8_t
{
	STYLEF_TransSoulsAlpha = 0x01, // the alpha of transsouls, not the given one
	STYLEF_Alpha1 = 0x02,    // ignore the given alpha and use 1
	STYLEF_ColorIsFixed = 0x04, // draw in the fill colour (stencils)
	STYLEF_RedIsAlpha = 0x08,   // the red channel is the alpha (shaded)
	STYLEF_InvertSource = 0x10, // the texture's colours inverted (night vision)
	STYLEF_FadeToBlack = 0x40,  // fog fades to black, added over the picture
};

// The value of an alpha factor for a given alpha; colour factors count as 0.5.
double GetAlpha(int factor, double alpha);

// The user's settings that resolve the fuzz-or-translucent styles, read when
// a style is checked: whether such styles may draw translucent (r_drawtrans)
// and how they draw otherwise (r_drawfuzz: 0 translucent, 1 fuzz, 2 shadow).
// The console fills them at start-up; an unfilled one reads as the setting's
// default (translucent allowed, fuzz).
struct RenderStyleSettings
{
	bool (*DrawTranslucent)() = nullptr;
	int (*DrawFuzz)() = nullptr;
};
extern RenderStyleSettings RenderStyleHooks;

struct FRenderStyle
{
	union
	{
		struct
		{
			uint8_t operation;
			uint8_t sourceFactor;
			uint8_t destFactor;
			uint8_t flags;
		};
		uint32_t AsDWORD;
	};

	constexpr FRenderStyle() : operation(0), sourceFactor(0), destFactor(0), flags(0) {}
	constexpr FRenderStyle(uint8_t op, uint8_t source, uint8_t dest, uint8_t styleFlags = 0)
		: operation(op), sourceFactor(source), destFactor(dest), flags(styleFlags)
	{
	}

	// Whether drawing with this style and alpha would change any pixel.
	bool IsVisible(double alpha) const;
	// Resolves the fuzz-or-translucent operations by r_drawtrans and r_drawfuzz.
	void CheckFuzz();

	bool operator==(const FRenderStyle& other) const { return AsDWORD == other.AsDWORD; }
	bool operator!=(const FRenderStyle& other) const { return AsDWORD != other.AsDWORD; }
};

static_assert(sizeof(FRenderStyle) == 4, "FRenderStyle is stored as one 32-bit word");

// The numbered styles of older definitions and savegames; flat fills take
// these values too.
enum ERenderStyle : int
{
	STYLE_None,
	STYLE_Normal,
	STYLE_Fuzzy,
	STYLE_SoulTrans,
	STYLE_OptFuzzy,
	STYLE_Stencil,
	STYLE_Translucent,
	STYLE_Add,
	STYLE_Shaded,
	STYLE_TranslucentStencil,
	STYLE_Shadow,
	STYLE_Subtract,
	STYLE_AddStencil,
	STYLE_AddShaded,
	STYLE_Multiply,
	STYLE_InverseMultiply,
	STYLE_ColorBlend,
	STYLE_Source,
	STYLE_ColorAdd,
	STYLE_Count,
};

extern const FRenderStyle LegacyRenderStyles[STYLE_Count];
