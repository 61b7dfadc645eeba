#include "draw2d/draw_parms.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "scripting/vm/errors.h"
#include "scripting/vm/value.h"
#include "draw2d/drawer2d.h"
#include "draw2d/placement.h"
#include "draw2d/texture_access.h"
#include "draw2d/video.h"
#include "textures/palette.h"

FDrawStyle::FDrawStyle(ERenderStyle legacy) : FRenderStyle(LegacyStyle(legacy))
{
}

bool FDrawStyle::operator==(ERenderStyle legacy) const
{
	return AsDWORD == LegacyStyle(legacy).AsDWORD;
}

FRenderStyle LegacyStyle(int number)
{
	return LegacyRenderStyles[number >= 0 && number < STYLE_Count ? number : STYLE_None];
}

namespace
{
// The blend operation of a style nobody set; the end of a parse picks one.
constexpr uint8_t StyleUnset = 0xff;

// The alpha byte of the default solid colour: the palette index nearest to
// white, which paletted drawing reads.
uint8_t WhiteIndex()
{
	bool anyColor = false;
	for (int i = 1; i < 256 && !anyColor; i++)
	{
		anyColor = (GPalette.GameColors[i].d & 0xffffff) != 0;
	}
	if (!anyColor)
	{
		return 1;
	}
	return uint8_t(BestColor(GPalette.GameColors, 255, 255, 255));
}

// Reads the values of an engine call's variadic list.
struct EngineTagReader
{
	Va_List& tags;
	static constexpr bool scriptForm = false;

	uint32_t Tag() { return va_arg(tags.list, uint32_t); }
	int Int() { return va_arg(tags.list, int); }
	double Double() { return va_arg(tags.list, double); }
	const void* Pointer() { return va_arg(tags.list, const void*); }
	void SkipUnknown() { (void)va_arg(tags.list, int); }
};

// Reads a script's argument array: ints and tags must be int entries,
// doubles may be float or int entries, and an exhausted list reads as its
// end.
struct ScriptTagReader
{
	VMVa_List& tags;
	static constexpr bool scriptForm = true;

	uint32_t Tag() { return uint32_t(Int()); }
	int Int() { return ListGetInt(tags); }
	double Double()
	{
		if (tags.curindex >= tags.numargs)
		{
			return 0.0;
		}
		const uint8_t type = tags.reginfo[tags.curindex];
		if (type == 1)
		{
			return tags.args[tags.curindex++].f;
		}
		if (type == 0)
		{
			return double(tags.args[tags.curindex++].i);
		}
		ThrowAbortException(X_OTHER, "Invalid parameter in draw function, float expected");
	}
	const void* Pointer() { ThrowAbortException(X_OTHER, "Invalid tag in draw function"); }
	void SkipUnknown() { (void)Int(); }
};

// Reads a typed engine list: every entry converts to what the tag wants.
struct TypedTagReader
{
	const DrawTagArgument* tags;
	static constexpr bool scriptForm = false;

	// The end entry reads as DrawTag_End however often it is read.
	const DrawTagArgument& Next() { return tags->end ? *tags : *tags++; }
	uint32_t Tag() { return uint32_t(Next().number); }
	// Colours travel as their unsigned 32-bit value; converting 0xffffffff
	// straight to int would be out of range and turn white into half-opaque
	// black. The low 32 bits are the value either way.
	int Int() { return int(uint32_t(int64_t(Next().number))); }
	double Double() { return Next().number; }
	const void* Pointer() { return Next().pointer; }
	void SkipUnknown() { (void)Next(); }
};

void SetDefaults(F2DDrawer* drawer, DrawParms* parms, int drawKind, PalEntry fillColor, double alpha, bool localize)
{
	*parms = DrawParms();
	const int drawerWidth = drawer->GetWidth();
	const int drawerHeight = drawer->GetHeight();
	parms->destWidth = parms->destHeight = DrawParmsUnset;
	parms->virtualWidth = parms->virtualHeight = DrawParmsUnset;
	parms->visibleLeft = 0;
	parms->visibleRight = DrawParmsUnset;
	parms->placementMode = Placement_Virtual;
	parms->limitBottom = drawerHeight;
	parms->limitTop = 0;
	parms->limitLeft = 0;
	parms->limitRight = drawerWidth;
	parms->originTop = parms->originLeft = DrawParmsUnset;
	parms->alpha = drawKind == DrawKind_Fill ? float(alpha) : 1.0f;
	parms->fillColor = drawKind == DrawKind_Fill ? fillColor : PalEntry(0xffffffffu);
	parms->translation = -1;
	parms->overlayColor = 0;
	parms->color = PalEntry(0xffffffffu);
	parms->masked = 1;
	parms->style = FRenderStyle(StyleUnset, 0, 0, 0);
	parms->localize = localize;
	parms->textMode = drawKind == DrawKind_Text;
	parms->viewport.x = 0;
	parms->viewport.y = 0;
	parms->viewport.width = drawerWidth;
	parms->viewport.height = drawerHeight;
}

// What a tag did: applied, refused the draw (a tag that makes no sense in a
// text draw, or a texture's tag without one), or is of another group.
enum class TagOutcome
{
	Applied,
	Refused,
	NotMine,
};

// The tags of where and how large the draw lands: target and virtual sizes,
// the scaling modes, the full-screen modes, the viewport and the scissor.
template <class Reader>
TagOutcome ApplyPlacementTag(uint32_t tag, Reader& reader, F2DDrawer* drawer, FGameTexture* texture,
	DrawParms* parms, bool textMode)
{
	const bool hasTexture = texture != nullptr;
	auto toBool = [&reader]() { return reader.Int() != 0; };
	switch (tag)
	{
	case DrawTag_TargetWidth:
	case DrawTag_TargetHeight:
	{
		const int value = reader.Int();
		if (textMode) return TagOutcome::Refused;
		parms->placementMode = Placement_Virtual;
		(tag == DrawTag_TargetWidth ? parms->destWidth : parms->destHeight) = value;
		return TagOutcome::Applied;
	}
	case DrawTag_TargetWidthF:
	case DrawTag_TargetHeightF:
	{
		const double value = reader.Double();
		if (textMode) return TagOutcome::Refused;
		parms->placementMode = Placement_Virtual;
		(tag == DrawTag_TargetWidthF ? parms->destWidth : parms->destHeight) = value;
		return TagOutcome::Applied;
	}
	case DrawTag_CleanScale:
		if (toBool())
		{
			parms->cleanScaleX = parms->cleanScaleY = 1;
			parms->placementMode = Placement_CleanScale;
		}
		return TagOutcome::Applied;
	case DrawTag_Virtual320x200:
	case DrawTag_Virtual320x200Bottom:
		if (toBool())
		{
			parms->placementMode = Placement_Virtual;
			parms->cleanScaleX = parms->cleanScaleY = 1;
			parms->virtualWidth = 320;
			parms->virtualHeight = 200;
		}
		if (tag == DrawTag_Virtual320x200Bottom)
		{
			parms->anchorBottom = true;
		}
		return TagOutcome::Applied;
	case DrawTag_CleanSizeOnly:
		if (toBool())
		{
			parms->cleanScaleX = CleanXfac;
			parms->cleanScaleY = CleanYfac;
			parms->placementMode = Placement_CleanSizeOnly;
		}
		return TagOutcome::Applied;
	case DrawTag_CleanSizeOnlyAlt:
		if (toBool())
		{
			parms->cleanScaleX = CleanXfac_1;
			parms->cleanScaleY = CleanYfac_1;
			parms->placementMode = Placement_CleanSizeOnlyAlt;
		}
		return TagOutcome::Applied;
	case DrawTag_VirtualWidth:
		parms->placementMode = Placement_Virtual;
		parms->virtualWidth = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_VirtualHeight:
		parms->placementMode = Placement_Virtual;
		parms->virtualHeight = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_VirtualWidthF:
		parms->placementMode = Placement_Virtual;
		parms->virtualWidth = reader.Double();
		return TagOutcome::Applied;
	case DrawTag_VirtualHeightF:
		parms->placementMode = Placement_Virtual;
		parms->virtualHeight = reader.Double();
		return TagOutcome::Applied;
	case DrawTag_ScissorTop:
		parms->limitTop = std::max(reader.Int(), 0);
		return TagOutcome::Applied;
	case DrawTag_ScissorBottom:
		parms->limitBottom = std::min(reader.Int(), drawer->GetHeight());
		return TagOutcome::Applied;
	case DrawTag_ScissorLeft:
		parms->limitLeft = std::max(reader.Int(), 0);
		return TagOutcome::Applied;
	case DrawTag_ScissorRight:
		parms->limitRight = std::min(reader.Int(), drawer->GetWidth());
		return TagOutcome::Applied;
	case DrawTag_HudLayout:
		parms->placementMode = reader.Int() == 1 ? Placement_HudLayoutCentered : Placement_HudLayout;
		return TagOutcome::Applied;
	case DrawTag_PreserveAspect:
		parms->pin = toBool() ? -1 : 0;
		return TagOutcome::Applied;
	case DrawTag_FillScreen:
		if (toBool())
		{
			if (!hasTexture) return TagOutcome::Refused;
			parms->placementMode = Placement_FillScreen;
			parms->fullscreenMode = int8_t(screenDrawer.fullscreenScaleMode);
			parms->virtualWidth = draw2d::ShownWidth(texture);
			parms->virtualHeight = draw2d::ShownHeight(texture);
		}
		return TagOutcome::Applied;
	case DrawTag_FillScreenMode:
	{
		const unsigned value = unsigned(reader.Int());
		if (value <= FSMode_ScaleToFit43)
		{
			if (!hasTexture) return TagOutcome::Refused;
			parms->placementMode = Placement_FillScreenMode;
			parms->fullscreenMode = int8_t(value);
			parms->virtualWidth = draw2d::ShownWidth(texture);
			parms->virtualHeight = draw2d::ShownHeight(texture);
		}
		return TagOutcome::Applied;
	}
	case DrawTag_FillScreenScale:
	{
		static const struct
		{
			int mode, width, height;
		} presets[] = {{3, 320, 200}, {3, 320, 240}, {3, 640, 400}, {3, 640, 480}, {5, 320, 200}};
		const int value = reader.Int();
		if (value >= 0 && value <= FSMode_ScaleToHeight)
		{
			parms->fullscreenMode = int8_t(value);
		}
		else if (value >= 1000 && value <= 1004)
		{
			parms->fullscreenMode = int8_t(presets[value - 1000].mode);
			parms->virtualWidth = presets[value - 1000].width;
			parms->virtualHeight = presets[value - 1000].height;
		}
		return TagOutcome::Applied;
	}
	case DrawTag_ScaleX:
		parms->sizeScaleX = reader.Double();
		return TagOutcome::Applied;
	case DrawTag_ScaleY:
		parms->sizeScaleY = reader.Double();
		return TagOutcome::Applied;
	case DrawTag_ViewX:
		parms->viewport.x = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_ViewY:
		parms->viewport.y = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_ViewWidth:
		parms->viewport.width = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_ViewHeight:
		parms->viewport.height = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_Pin:
		parms->pin = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_CleanScaleTop:
		if (toBool())
		{
			parms->cleanScaleX = parms->cleanScaleY = 1;
			parms->placementMode = Placement_CleanScaleTop;
		}
		return TagOutcome::Applied;
	case DrawTag_IgnoreDrawerOffset:
		parms->ignoreDrawerOffset = toBool();
		return TagOutcome::Applied;
	default:
		return TagOutcome::NotMine;
	}
}

// The tags of which part of the picture is drawn around which point: origin,
// visible columns, angle, source rectangle and mirroring.
template <class Reader>
TagOutcome ApplyOriginTag(uint32_t tag, Reader& reader, FGameTexture* texture, DrawParms* parms, bool textMode)
{
	// A texture's own size, offsets and scale only exist in texture draws;
	// in text and fill draws such tags keep their value consumed and do
	// nothing.
	const bool hasTexture = texture != nullptr;
	auto toBool = [&reader]() { return reader.Int() != 0; };
	switch (tag)
	{
	case DrawTag_MirrorX:
		parms->mirrorX = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_MirrorY:
		parms->mirrorY = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_OriginTop:
	case DrawTag_OriginLeft:
	case DrawTag_VisibleLeft:
	case DrawTag_VisibleRight:
	{
		const int value = reader.Int();
		if (textMode) return TagOutcome::Refused;
		if (tag == DrawTag_OriginTop) parms->originTop = value;
		else if (tag == DrawTag_OriginLeft) parms->originLeft = value;
		else if (tag == DrawTag_VisibleLeft) parms->visibleLeft = value;
		else parms->visibleRight = value;
		return TagOutcome::Applied;
	}
	case DrawTag_OriginTopF:
	case DrawTag_OriginLeftF:
	case DrawTag_VisibleLeftF:
	case DrawTag_VisibleRightF:
	case DrawTag_Angle:
	{
		const double value = reader.Double();
		if (textMode) return TagOutcome::Refused;
		if (tag == DrawTag_OriginTopF) parms->originTop = value;
		else if (tag == DrawTag_OriginLeftF) parms->originLeft = value;
		else if (tag == DrawTag_VisibleLeftF) parms->visibleLeft = value;
		else if (tag == DrawTag_VisibleRightF) parms->visibleRight = value;
		else parms->angle = value;
		return TagOutcome::Applied;
	}
	case DrawTag_OriginCenter:
	case DrawTag_OriginCenterBottom:
	{
		const bool value = toBool();
		if (textMode) return TagOutcome::Refused;
		if (value && hasTexture)
		{
			const double shownHeight = draw2d::ShownHeight(texture);
			parms->originTop = tag == DrawTag_OriginCenter ? shownHeight / 2 : shownHeight;
			parms->originLeft = draw2d::ShownWidth(texture) / 2;
		}
		return TagOutcome::Applied;
	}
	case DrawTag_OriginCenterScaled:
	{
		const int value = reader.Int();
		if (textMode) return TagOutcome::Refused;
		if ((value == 1 || value == 2) && hasTexture)
		{
			double halfHeight = draw2d::ShownHeight(texture) / 2;
			double halfWidth = draw2d::ShownWidth(texture) / 2;
			if (value == 2)
			{
				halfHeight = std::floor(halfHeight);
				halfWidth = std::floor(halfWidth);
			}
			parms->originTop = halfHeight + draw2d::DrawOffsetY(texture) / draw2d::TextureScaleY(texture);
			parms->originLeft = halfWidth + draw2d::DrawOffsetX(texture) / draw2d::TextureScaleX(texture);
		}
		return TagOutcome::Applied;
	}
	case DrawTag_OriginTopLeft:
	{
		const bool value = toBool();
		if (textMode) return TagOutcome::Refused;
		if (value)
		{
			parms->originTop = parms->originLeft = 0;
		}
		return TagOutcome::Applied;
	}
	case DrawTag_SourceX:
	case DrawTag_SourceWidth:
	{
		const double value = reader.Double();
		if (!hasTexture) return TagOutcome::Applied;
		(tag == DrawTag_SourceX ? parms->sourceX : parms->sourceWidth) = value / draw2d::ShownWidth(texture);
		return TagOutcome::Applied;
	}
	case DrawTag_SourceY:
	case DrawTag_SourceHeight:
	{
		const double value = reader.Double();
		if (!hasTexture) return TagOutcome::Applied;
		(tag == DrawTag_SourceY ? parms->sourceY : parms->sourceHeight) = value / draw2d::ShownHeight(texture);
		return TagOutcome::Applied;
	}
	case DrawTag_MirrorOffsets:
		parms->mirrorOffsets = toBool();
		return TagOutcome::Applied;
	default:
		return TagOutcome::NotMine;
	}
}

// The tags of how the draw looks: alpha, colours, style, translation and the
// text's own settings. A solid colour makes the draw a fill.
template <class Reader>
TagOutcome ApplyLookTag(uint32_t tag, Reader& reader, DrawParms* parms, bool& fillFlag)
{
	auto toBool = [&reader]() { return reader.Int() != 0; };
	switch (tag)
	{
	case DrawTag_Opacity:
		parms->alpha = float(std::min(reader.Double(), 1.0));
		return TagOutcome::Applied;
	case DrawTag_SolidColor:
	{
		const int value = reader.Int();
		parms->fillColor = PalEntry(uint32_t(value));
		if (value != -1)
		{
			fillFlag = true;
		}
		else
		{
			parms->fillColor = PalEntry(WhiteIndex(), 255, 255, 255);
		}
		return TagOutcome::Applied;
	}
	case DrawTag_TranslationRef:
		parms->translation = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_AlphaMask:
		parms->alphaMask = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_ShadowTint:
	case DrawTag_DropShadow:
	case DrawTag_SmoothFilter:
		(void)reader.Int();
		return TagOutcome::Applied;
	case DrawTag_ShadowOpacity:
		return TagOutcome::Applied;
	case DrawTag_Masked:
		parms->masked = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_Style:
		parms->style.AsDWORD = uint32_t(reader.Int());
		return TagOutcome::Applied;
	case DrawTag_LegacyStyle:
		parms->style = LegacyStyle(reader.Int());
		return TagOutcome::Applied;
	case DrawTag_OverlayColor:
		parms->overlayColor = PalEntry(uint32_t(reader.Int()));
		return TagOutcome::Applied;
	case DrawTag_SpecialColormap:
		parms->specialColormap = static_cast<const float*>(reader.Pointer());
		return TagOutcome::Applied;
	case DrawTag_Desaturation:
		parms->desaturation = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_MaxChars:
		parms->maxChars = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_CellWidth:
		parms->cellWidth = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_CellHeight:
		parms->cellHeight = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_TextColor:
		parms->color = PalEntry(uint32_t(reader.Int()));
		return TagOutcome::Applied;
	case DrawTag_InternalFlag:
		parms->burnEffect = true;
		return TagOutcome::Applied;
	case DrawTag_LetterSpacing:
		parms->letterSpacing = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_FixedWidthMode:
		parms->fixedWidthMode = reader.Int();
		return TagOutcome::Applied;
	case DrawTag_PaletteIndexed:
		parms->paletteIndexed = toBool();
		return TagOutcome::Applied;
	case DrawTag_Localize:
		parms->localize = toBool();
		return TagOutcome::Applied;
	default:
		return TagOutcome::NotMine;
	}
}

template<class Reader>
bool ParseTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, uint32_t tag, Reader reader,
	DrawParms* parms, int drawKind, PalEntry fillColor, double alpha, bool localize)
{
	if (drawKind == DrawKind_Texture && draw2d::IsNullTexture(texture))
	{
		return false;
	}
	// Coordinates beyond this are garbage that would overflow the
	// renderer's fixed-point and 16-bit paths.
	if (y > 16383 || y < -16383 || std::fabs(x) > 16383)
	{
		return false;
	}
	SetDefaults(drawer, parms, drawKind, fillColor, alpha, localize);
	bool fillFlag = drawKind == DrawKind_Fill;
	const bool textMode = parms->textMode;
	const bool hasTexture = texture != nullptr;

	// Each tag belongs to one group; a tag of none is stepped over.
	while (tag != DrawTag_End)
	{
		TagOutcome outcome = ApplyPlacementTag(tag, reader, drawer, texture, parms, textMode);
		if (outcome == TagOutcome::NotMine)
		{
			outcome = ApplyOriginTag(tag, reader, texture, parms, textMode);
		}
		if (outcome == TagOutcome::NotMine)
		{
			outcome = ApplyLookTag(tag, reader, parms, fillFlag);
		}
		if (outcome == TagOutcome::Refused)
		{
			return false;
		}
		if (outcome == TagOutcome::NotMine)
		{
			reader.SkipUnknown();
		}
		tag = reader.Tag();
	}

	if (parms->virtualWidth == DrawParmsUnset)
	{
		parms->virtualWidth = parms->viewport.width;
	}
	if (parms->virtualHeight == DrawParmsUnset)
	{
		parms->virtualHeight = parms->viewport.height;
	}
	if (drawer->ClipRectApplies())
	{
		parms->limitLeft = std::max(parms->limitLeft, drawer->clipLeft);
		parms->limitRight = std::min(parms->limitRight, drawer->clipLeft + drawer->clipWidth);
		parms->limitTop = std::max(parms->limitTop, drawer->clipTop);
		parms->limitBottom = std::min(parms->limitBottom, drawer->clipTop + drawer->clipHeight);
	}
	if (parms->limitTop >= parms->limitBottom || parms->limitLeft >= parms->limitRight)
	{
		return false;
	}
	if (hasTexture)
	{
		SetTextureParms(drawer, parms, texture, x, y);
		if (parms->destWidth <= 0 || parms->destHeight <= 0)
		{
			return false;
		}
	}
	if (parms->style.operation == StyleUnset)
	{
		if (fillFlag)
		{
			parms->style = LegacyStyle(parms->alphaMask ? STYLE_Shaded
				: parms->alpha < 1 ? STYLE_TranslucentStencil : STYLE_Stencil);
		}
		else
		{
			parms->style = LegacyStyle(parms->alpha < 1 ? STYLE_Translucent : STYLE_Normal);
		}
	}
	return true;
}
} // namespace

int ListGetInt(VMVa_List& tags)
{
	if (tags.curindex >= tags.numargs)
	{
		return 0;
	}
	if (tags.reginfo[tags.curindex] != 0)
	{
		ThrowAbortException(X_OTHER, "Invalid parameter in draw function, int expected");
	}
	return tags.args[tags.curindex++].i;
}

bool ParseDrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, uint32_t firstTag,
	Va_List& tags, DrawParms* parms, int drawKind, PalEntry fillColor, double alpha, bool localize)
{
	return ParseTags(drawer, texture, x, y, firstTag, EngineTagReader{tags}, parms, drawKind, fillColor, alpha,
		localize);
}

bool ParseDrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, uint32_t firstTag,
	VMVa_List& tags, DrawParms* parms, int drawKind, PalEntry fillColor, double alpha, bool localize)
{
	return ParseTags(drawer, texture, x, y, firstTag, ScriptTagReader{tags}, parms, drawKind, fillColor, alpha,
		localize);
}

bool ParseDrawTextureTags(F2DDrawer* drawer, FGameTexture* texture, double x, double y, const DrawTagArgument* tags,
	DrawParms* parms, int drawKind, PalEntry fillColor, double alpha, bool localize)
{
	TypedTagReader reader{tags};
	const uint32_t firstTag = reader.Tag();
	return ParseTags(drawer, texture, x, y, firstTag, reader, parms, drawKind, fillColor, alpha, localize);
}

bool ParseDrawTextureTagsV(F2DDrawer* drawer, FGameTexture* texture, double x, double y, DrawParms* parms,
	int drawKind, PalEntry fillColor, double alpha, bool localize, uint32_t firstTag, ...)
{
	Va_List tags;
	va_start(tags.list, firstTag);
	const bool result =
		ParseDrawTextureTags(drawer, texture, x, y, firstTag, tags, parms, drawKind, fillColor, alpha, localize);
	va_end(tags.list);
	return result;
}
