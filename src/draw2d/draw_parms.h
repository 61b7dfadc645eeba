#pragma once
// Draw parameters and draw tags. Every textured, text and shape draw is
// described by a tag list: pairs of a tag and its value, ended by
// DrawTag_End. ParseDrawTextureTags turns such a list into one DrawParms.

#include <cstdarg>
#include <cstdint>

#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "scripting/vm/value.h"

class F2DDrawer;
class FGameTexture;
struct VMValue;

// The render style of a draw. Older callers still hand on the numbered
// styles, which stand for their entries of the legacy table.
struct FDrawStyle : FRenderStyle
{
	constexpr FDrawStyle() = default;
	constexpr FDrawStyle(const FRenderStyle& style) : FRenderStyle(style) {}
	FDrawStyle(ERenderStyle legacy);
	FDrawStyle& operator=(ERenderStyle legacy) { return *this = FDrawStyle(legacy); }
	using FRenderStyle::operator==;
	bool operator==(ERenderStyle legacy) const;
};

// A style number outside the legacy table takes entry 0 (none).
FRenderStyle LegacyStyle(int number);

// "Unset" for the double fields that a parse fills in at its end.
constexpr double DrawParmsUnset = 2147483647.0;

// The kinds of draw a tag list can describe.
enum EDrawKind : int
{
	DrawKind_Texture = 0,
	DrawKind_Text = 1,
	DrawKind_Fill = 2,
};

// Placement modes share their numbers with the tags that select them (tag
// base 5000 + the tag's number).
enum EPlacementMode : int
{
	Placement_Virtual = 5000,
	Placement_CleanScale = 5007,
	Placement_CleanSizeOnly = 5010,
	Placement_CleanSizeOnlyAlt = 5011,
	Placement_HudLayout = 5029,
	Placement_HudLayoutCentered = 5030,
	Placement_FillScreen = 5037,
	Placement_FillScreenMode = 5059,
	Placement_CleanScaleTop = 5073,
};

// Full-screen scaling modes.
enum EFullscreenMode : int
{
	FSMode_None = 0,
	FSMode_ScaleToFit = 1,
	FSMode_ScaleToFill = 2,
	FSMode_ScaleToFit43 = 3,
	FSMode_ScaleToScreen = 4,
	FSMode_ScaleToFit43Top = 5,
	FSMode_ScaleToFit43Bottom = 6,
	FSMode_ScaleToHeight = 7,
};

struct DrawParms
{
	// What the status bar and the console hand on with their textures and
	// texts until the text drawer reads tag lists: destination size
	// (negative: the natural one), opacity, scale, rotation in degrees, the
	// width of the image's left part that is drawn (negative: all of it) and
	// a clip rectangle in real pixels.
	double targetWidth = -1;
	double targetHeight = -1;
	double opacity = 1;
	bool preserveAspect = false;
	double scaleX = 1;
	double scaleY = 1;
	double rotation = 0;
	double clipWidth = -1;
	bool clipped = false;
	int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;

	// The parsed record. A parse starts from its own defaults (the ones
	// below are those of a record nobody parsed: virtual size 0 is real
	// pixels, translation 0 none).
	double posX = 0, posY = 0;
	double textureWidth = 0, textureHeight = 0;
	double destWidth = DrawParmsUnset, destHeight = DrawParmsUnset;
	double virtualWidth = 0, virtualHeight = 0;
	double visibleLeft = 0, visibleRight = DrawParmsUnset;
	int32_t placementMode = Placement_Virtual;
	int32_t limitBottom = 0, limitTop = 0, limitLeft = 0, limitRight = 0;
	double originTop = DrawParmsUnset, originLeft = DrawParmsUnset;
	float alpha = 1.0f;
	PalEntry fillColor = PalEntry(0xffffffffu);
	int32_t translation = 0;
	PalEntry overlayColor = 0;
	// Multiplied into the vertex colour; opaque white leaves it unchanged.
	PalEntry color = PalEntry(0xffffffffu);
	int32_t alphaMask = 0;
	int32_t mirrorX = 0, mirrorY = 0;
	// -1 left, 0 centre, 1 right: where a fitted area sits; non-zero also
	// turns off aspect handling of the virtual-to-real conversion.
	int32_t pin = 0;
	int32_t masked = 1;
	FDrawStyle style = FDrawStyle(STYLE_Translucent);
	// Start and end colour of a special colour-map ramp, as float triples.
	const float* specialColormap = nullptr;
	int32_t desaturation = 0;
	int32_t cleanScaleX = 1, cleanScaleY = 1;
	int32_t cellWidth = 0, cellHeight = 0;
	int32_t fixedWidthMode = 0;
	int32_t letterSpacing = 0;
	int32_t maxChars = 2147483647;
	bool localize = false;
	bool textMode = false;
	bool anchorBottom = false;
	bool burnEffect = false;
	bool mirrorOffsets = false;
	bool paletteIndexed = false;
	bool ignoreDrawerOffset = false;
	int8_t fullscreenMode = -1;
	double sourceX = 0, sourceY = 0, sourceWidth = 1, sourceHeight = 1;
	double sizeScaleX = 1, sizeScaleY = 1;
	double angle = 0;
	struct
	{
		int x = 0, y = 0, width = 0, height = 0;
	} viewport;
};

// Tag n is the tag base plus n; 0 ends a list. The base keeps tag values
// apart from the small integers and colours that are their values.
constexpr uint32_t DrawTagBase = (1u << 30) + 5000;

enum EDrawTag : uint32_t
{
	DrawTag_End = 0,
	DrawTag_TargetWidth = DrawTagBase + 1,
	DrawTag_TargetHeight,
	DrawTag_Opacity,
	DrawTag_SolidColor,
	DrawTag_TranslationRef,
	DrawTag_AlphaMask,
	DrawTag_CleanScale,
	DrawTag_Virtual320x200,
	DrawTag_Virtual320x200Bottom,
	DrawTag_CleanSizeOnly,
	DrawTag_CleanSizeOnlyAlt,
	DrawTag_MirrorX,
	DrawTag_ShadowTint,
	DrawTag_ShadowOpacity,
	DrawTag_DropShadow,
	DrawTag_VirtualWidth,
	DrawTag_VirtualHeight,
	DrawTag_OriginTop,
	DrawTag_OriginLeft,
	DrawTag_OriginCenter,
	DrawTag_OriginCenterBottom,
	DrawTag_VisibleLeft,
	DrawTag_VisibleRight,
	DrawTag_ScissorTop,
	DrawTag_ScissorBottom,
	DrawTag_ScissorLeft,
	DrawTag_ScissorRight,
	DrawTag_Masked,
	DrawTag_HudLayout,
	DrawTag_Unused30,
	DrawTag_PreserveAspect,
	DrawTag_Style,
	DrawTag_OverlayColor,
	DrawTag_SmoothFilter,
	DrawTag_SpecialColormap,
	DrawTag_Desaturation,
	DrawTag_FillScreen,
	DrawTag_TargetWidthF,
	DrawTag_TargetHeightF,
	DrawTag_OriginTopF,
	DrawTag_OriginLeftF,
	DrawTag_VirtualWidthF,
	DrawTag_VirtualHeightF,
	DrawTag_VisibleLeftF,
	DrawTag_VisibleRightF,
	DrawTag_MaxChars,
	DrawTag_CellWidth,
	DrawTag_CellHeight,
	DrawTag_TextColor,
	DrawTag_MirrorY,
	DrawTag_SourceX,
	DrawTag_SourceY,
	DrawTag_SourceWidth,
	DrawTag_SourceHeight,
	DrawTag_LegacyStyle,
	DrawTag_InternalFlag,
	DrawTag_LetterSpacing,
	DrawTag_FixedWidthMode,
	DrawTag_FillScreenMode,
	DrawTag_FillScreenScale,
	DrawTag_ScaleX,
	DrawTag_ScaleY,
	DrawTag_ViewX,
	DrawTag_ViewY,
	DrawTag_ViewWidth,
	DrawTag_ViewHeight,
	DrawTag_OriginCenterScaled,
	DrawTag_OriginTopLeft,
	DrawTag_Pin,
	DrawTag_Angle,
	DrawTag_MirrorOffsets,
	DrawTag_PaletteIndexed,
	DrawTag_CleanScaleTop,
	DrawTag_IgnoreDrawerOffset,
	DrawTag_Localize,
};
static_assert(DrawTag_Localize == DrawTagBase + 75, "draw tags are numbered 1 to 75 above the base");

// An engine call's variadic tag list. Values are passed as their C types:
// ints for int and bool tags, doubles for double tags, pointers for pointers.
struct Va_List
{
	va_list list;
};

// Turns a tag list into parms; false means "draw nothing". The engine form
// reads the values after the first tag from tags; the script form aborts
// the calling script on a value of the wrong type or a tag scripts may not
// use. Kind DrawKind_Fill takes its fill colour and alpha from the caller.
bool ParseDrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, uint32_t firstTag,
	Va_List& tags, DrawParms* parms, int drawKind, PalEntry fillColor = PalEntry(0xffffffffu), double alpha = 1.0,
	bool localize = false);
bool ParseDrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, uint32_t firstTag,
	VMVa_List& tags, DrawParms* parms, int drawKind, PalEntry fillColor = PalEntry(0xffffffffu), double alpha = 1.0,
	bool localize = false);

// One entry of a typed engine tag list: a tag, or a tag's value as a number
// or a pointer. The list ends with an entry marked `end`. The typed
// templates build such lists from their arguments, so a value is never read
// as another type than it was passed as.
struct DrawTagArgument
{
	double number = 0;
	const void* pointer = nullptr;
	bool end = false;
};

bool ParseDrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, const DrawTagArgument* tags,
	DrawParms* parms, int drawKind, PalEntry fillColor = PalEntry(0xffffffffu), double alpha = 1.0,
	bool localize = false);

// The next entry of a script tag list as an int; 0 at its end. Aborts the
// script when the entry is not an int.
int ListGetInt(VMVa_List& tags);

// The engine form over a C variadic list, for callers that have the tags as
// their own variadic arguments.
bool ParseDrawTextureTagsV(F2DDrawer* drawer, FGameTexture* texture, double x, double y, DrawParms* parms,
	int drawKind, PalEntry fillColor, double alpha, bool localize, uint32_t firstTag, ...);
