#include "render/software/drawer_args.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "console/render_style_settings.h"
#include "draw2d/software_canvas.h"
#include "draw2d/video.h"
#include "render/software/colormaps.h"
#include "render/software/drawer_tables.h"
#include "render/software/light_visibility.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/render_thread.h"
#include "render/software/shade_tables.h"
#include "render/software/software_texture.h"
#include "render/software/truecolor_drawers.h"
#include "render/software/viewport.h"
#include "textures/color_tables.h"
#include "textures/palette.h"
#include "world/viewpoint.h"

namespace swrenderer
{

// --- DrawerArgs ----------------------------------------------------------------

void DrawerArgs::SetLight(const ColormapLight& colormapLight)
{
	baseColormap = colormapLight.baseColormap;
	light = 0;
	shade = colormapLight.colormapNum << 16;
}

void DrawerArgs::SetLight(float lightValue, int lightLevel, bool foggy, RenderViewport* viewport)
{
	light = lightValue;
	const int level = lightLevel + (foggy ? 0 : 16 * viewport->viewpoint.ExtraLight);
	shade = LightVisibility::LightLevelToShadeImpl(viewport, level, foggy);
}

uint8_t* DrawerArgs::Colormap(RenderViewport* viewport) const
{
	if (baseColormap == nullptr)
		return translation;
	if (viewport != nullptr && viewport->RenderTargetIsBgra())
		return baseColormap->maps;
	return baseColormap->maps + ColormapLevel(shade, light) * 256;
}

ColormapShadeConstants DrawerArgs::ColormapConstants() const
{
	ColormapShadeConstants constants{};
	if (baseColormap == nullptr)
	{
		constants.lightAlpha = constants.lightRed = constants.lightGreen = constants.lightBlue = 256;
		constants.fadeAlpha = 256;
		constants.simpleShade = true;
		return constants;
	}
	auto scale = [](uint32_t c) { return static_cast<uint16_t>(((c << 8) * 0x8081) >> 23); };
	const PalEntry lightColor = baseColormap->lightColor;
	const PalEntry fadeColor = baseColormap->fadeColor;
	constants.lightAlpha = scale(lightColor.a);
	constants.lightRed = scale(lightColor.r);
	constants.lightGreen = scale(lightColor.g);
	constants.lightBlue = scale(lightColor.b);
	constants.fadeAlpha = fadeColor.a;
	constants.fadeRed = fadeColor.r;
	constants.fadeGreen = fadeColor.g;
	constants.fadeBlue = fadeColor.b;
	const int desaturation = std::min(std::abs(baseColormap->desaturation), 255);
	constants.desaturate = static_cast<uint16_t>((desaturation * 255) >> 8);
	constants.simpleShade = lightColor.d == 0x00FFFFFF && fadeColor.d == 0 && baseColormap->desaturation == 0;
	return constants;
}

// --- walls -----------------------------------------------------------------------

void WallDrawerArgs::SetStyle(bool masked, bool additive, int alpha, bool dynamicLights)
{
	if (alpha >= 0x10000 && !additive)
	{
		drawer = masked ? &SWPixelFormatDrawers::DrawWallMasked : &SWPixelFormatDrawers::DrawWall;
		return;
	}
	alpha = std::clamp(alpha, 0, 0x10000);
	if (additive || dynamicLights)
	{
		drawer = &SWPixelFormatDrawers::DrawWallAddClamp;
		srcBlend = AlphaColorPackCoarse[alpha >> 10];
		if (additive)
		{
			destBlend = AlphaColorPackCoarse[64];
			destAlpha = 0x10000;
		}
		else
		{
			destBlend = AlphaColorPackCoarse[(0x10000 - alpha) >> 10];
			destAlpha = 0x10000 - alpha;
		}
	}
	else
	{
		drawer = &SWPixelFormatDrawers::DrawWallAdd;
		srcBlend = AlphaColorPack[alpha >> 10];
		destBlend = AlphaColorPack[(0x10000 - alpha) >> 10];
		destAlpha = 0x10000 - alpha;
	}
	srcAlpha = alpha;
}

void WallDrawerArgs::DrawWall(RenderThread* thread)
{
	SWPixelFormatDrawers* drawers = thread->Drawers(viewport);
	if (drawers != nullptr && drawer != nullptr)
		(drawers->*drawer)(*this);
}

// --- spans -----------------------------------------------------------------------

SpanDrawerArgs::SpanDrawerArgs()
{
	drawer = &SWPixelFormatDrawers::DrawSpan;
}

void SpanDrawerArgs::SetTexture(RenderThread* thread, FSoftwareTexture* texture)
{
	textureWidth = texture->GetPhysicalWidth();
	textureHeight = texture->GetPhysicalHeight();
	xBits = texture->GetWidthBits();
	yBits = texture->GetHeightBits();
	if ((1 << xBits) > textureWidth)
		xBits--;
	if ((1 << yBits) > textureHeight)
		yBits--;
	if (thread->viewport->RenderTargetIsBgra())
	{
		source = texture->GetPixelsBgra();
	}
	else
	{
		const bool alpha = (LegacyRenderStyles[STYLE_Normal].flags & STYLEF_RedIsAlpha) != 0;
		source = texture->GetPixels(alpha ? FSoftwareTexture::PixelsAlpha : 0);
	}
	sourceMipmapped = texture->HasMipmaps() && textureWidth > 1 && textureHeight > 1;
}

void SpanDrawerArgs::SetStyle(bool masked, bool additive, int alpha, FDynamicColormap* basecolormap, const CameraLight& camera)
{
	alpha = std::clamp(alpha, 0, 0x10000);
	if (!additive && alpha >= 0x10000)
	{
		drawer = masked ? &SWPixelFormatDrawers::DrawSpanMasked : &SWPixelFormatDrawers::DrawSpan;
	}
	else if (additive)
	{
		drawer = masked ? &SWPixelFormatDrawers::DrawSpanMaskedAddClamp : &SWPixelFormatDrawers::DrawSpanAddClamp;
		srcBlend = AlphaColorPackCoarse[alpha >> 10];
		destBlend = AlphaColorPackCoarse[64];
		srcAlpha = alpha;
		destAlpha = 0x10000;
	}
	else
	{
		drawer = masked ? &SWPixelFormatDrawers::DrawSpanMaskedTranslucent : &SWPixelFormatDrawers::DrawSpanTranslucent;
		srcBlend = AlphaColorPack[alpha >> 10];
		destBlend = AlphaColorPack[(0x10000 - alpha) >> 10];
		srcAlpha = alpha;
		destAlpha = 0x10000 - alpha;
	}

	const CameraLight* cameraLight = &camera;
	if (cameraLight->fixedLightLevel >= 0)
	{
		baseColormap = r_fullbrightignoresectorcolor ? static_cast<FSWColormap*>(&fullbrightColormap) : basecolormap;
		light = 0;
		shade = (cameraLight->fixedLightLevel << 8) & ~0xFFFF;
	}
	else if (cameraLight->fixedColormap != nullptr)
	{
		baseColormap = cameraLight->fixedColormap;
		light = 0;
		shade = 0;
	}
	else
	{
		baseColormap = basecolormap;
	}
}

void SpanDrawerArgs::DrawSpan(RenderThread* thread)
{
	SWPixelFormatDrawers* drawers = thread->Drawers(viewport);
	if (drawers != nullptr && drawer != nullptr)
		(drawers->*drawer)(*this);
}

void SpanDrawerArgs::DrawTiltedSpan(RenderThread* thread, int row, int left, int right, const float plane_sz[3],
	const float plane_su[3], const float plane_sv[3], bool planeShade, int lightLevel, bool foggy, float planeLight,
	int viewX, int viewY, FDynamicColormap* basecolormap)
{
	viewport = thread->viewport.get();
	y = row;
	x1 = left;
	x2 = right;
	const int level = lightLevel + (foggy ? 0 : 16 * viewport->viewpoint.ExtraLight);
	const int planeShadeValue = LightVisibility::LightLevelToShadeImpl(viewport, level, foggy);
	if (SWPixelFormatDrawers* drawers = thread->Drawers(viewport))
		drawers->DrawTiltedSpan(
			*this, plane_sz, plane_su, plane_sv, planeShade, planeShadeValue, planeLight, viewX, viewY, basecolormap);
}

void SpanDrawerArgs::DrawColoredSpan(RenderThread* thread, int row, int left, int right)
{
	viewport = thread->viewport.get();
	y = row;
	x1 = left;
	x2 = right;
	if (SWPixelFormatDrawers* drawers = thread->Drawers(viewport))
		drawers->DrawColoredSpan(*this);
}

void SpanDrawerArgs::DrawFogBoundaryLine(RenderThread* thread, int row, int left, int right)
{
	viewport = thread->viewport.get();
	y = row;
	x1 = left;
	x2 = right;
	if (SWPixelFormatDrawers* drawers = thread->Drawers(viewport))
		drawers->DrawFogBoundaryLine(*this);
}

// --- skies -------------------------------------------------------------------------

void SkyDrawerArgs::SetStyle(const CameraLight& camera)
{
	const CameraLight* cameraLight = &camera;
	baseColormap = cameraLight->fixedColormap != nullptr ? cameraLight->fixedColormap : &colormapTable;
	light = 0;
	shade = 0;
}

namespace
{

const void* SkyColumn(RenderThread* thread, FSoftwareTexture* texture, uint32_t column)
{
	const int physical = texture->PhysicalColumn(column);
	if (thread->viewport->RenderTargetIsBgra())
		return texture->GetPixelsBgra() + static_cast<size_t>(physical) * texture->GetPhysicalHeight();
	const bool alpha = (LegacyRenderStyles[STYLE_Normal].flags & STYLEF_RedIsAlpha) != 0;
	return texture->GetPhysicalColumn(alpha ? FSoftwareTexture::PixelsAlpha : 0, physical, nullptr);
}

}

void SkyDrawerArgs::SetFrontTexture(RenderThread* thread, FSoftwareTexture* texture, uint32_t column)
{
	frontColumn = SkyColumn(thread, texture, column);
	frontTextureHeight = texture->GetPhysicalHeight();
}

void SkyDrawerArgs::SetBackTexture(RenderThread* thread, FSoftwareTexture* texture, uint32_t column)
{
	if (texture == nullptr)
	{
		backColumn = nullptr;
		backTextureHeight = 1;
		return;
	}
	backColumn = SkyColumn(thread, texture, column);
	backTextureHeight = texture->GetPhysicalHeight();
}

void SkyDrawerArgs::SetDest(RenderViewport* destViewport, int x, int y)
{
	dest = destViewport->GetDest(x, y);
	destY = y;
	viewport = destViewport;
}

void SkyDrawerArgs::DrawSingleSkyColumn(RenderThread* thread)
{
	if (SWPixelFormatDrawers* drawers = thread->Drawers(viewport))
		drawers->DrawSingleSkyColumn(*this);
}

void SkyDrawerArgs::DrawDoubleSkyColumn(RenderThread* thread)
{
	if (SWPixelFormatDrawers* drawers = thread->Drawers(viewport))
		drawers->DrawDoubleSkyColumn(*this);
}

// --- sprites -------------------------------------------------------------------------

SpriteDrawerArgs::SpriteDrawerArgs()
{
	drawer = &SWPixelFormatDrawers::DrawColumn;
}

int SpriteDrawerArgs::GetAlpha(int alphaMode, int alpha)
{
	switch (alphaMode)
	{
	case STYLEALPHA_Zero: return 0;
	case STYLEALPHA_One: return 0x10000;
	case STYLEALPHA_Src: return alpha;
	case STYLEALPHA_InvSrc: return 0x10000 - alpha;
	default: return 0;
	}
}

bool SpriteDrawerArgs::SetBlendFunc(int op, int fg, int bg, int flags)
{
	const bool fill = (flags & STYLEF_ColorIsFixed) != 0;
	const bool translated = translation != nullptr;
	if (!r_drawtrans || (op == STYLEOP_Add && fg == 0x10000 && bg == 0 && (flags & STYLEF_InvertSource) == 0))
	{
		if (fill)
		{
			drawer = &SWPixelFormatDrawers::FillColumn;
		}
		else if (translated)
		{
			drawer = &SWPixelFormatDrawers::DrawTranslatedColumn;
			needsPaletteInput = true;
		}
		else
		{
			drawer = &SWPixelFormatDrawers::DrawColumn;
		}
		return true;
	}

	const int fgRow = std::clamp(fg >> 10, 0, 64);
	const int bgRow = std::clamp(bg >> 10, 0, 64);
	if (flags & STYLEF_InvertSource)
	{
		srcBlend = AlphaColorPackInverse[fgRow];
		destBlend = AlphaColorPackCoarse[bgRow];
	}
	else if (op == STYLEOP_Add && fg + bg <= 0x10000)
	{
		srcBlend = AlphaColorPack[fgRow];
		destBlend = AlphaColorPack[bgRow];
	}
	else
	{
		srcBlend = AlphaColorPackCoarse[fgRow];
		destBlend = AlphaColorPackCoarse[bgRow];
	}
	srcAlpha = fg;
	destAlpha = bg;

	auto choose = [&](SpriteDrawerFunc fillForm, SpriteDrawerFunc translatedForm, SpriteDrawerFunc plainForm) {
		if (fill)
		{
			drawer = fillForm;
		}
		else if (translated)
		{
			drawer = translatedForm;
			needsPaletteInput = true;
		}
		else
		{
			drawer = plainForm;
		}
	};

	switch (op)
	{
	case STYLEOP_Add:
		if (fg == 0 && bg == 0x10000)
			return false;
		if (fg + bg <= 0x10000)
			choose(&SWPixelFormatDrawers::FillAddColumn, &SWPixelFormatDrawers::DrawTranslatedAddColumn,
				&SWPixelFormatDrawers::DrawAddColumn);
		else
			choose(&SWPixelFormatDrawers::FillAddClampColumn, &SWPixelFormatDrawers::DrawAddClampTranslatedColumn,
				&SWPixelFormatDrawers::DrawAddClampColumn);
		return true;
	case STYLEOP_Sub:
		choose(&SWPixelFormatDrawers::FillSubClampColumn, &SWPixelFormatDrawers::DrawSubClampTranslatedColumn,
			&SWPixelFormatDrawers::DrawSubClampColumn);
		return true;
	case STYLEOP_RevSub:
		if (fg == 0 && bg == 0x10000)
			return false;
		choose(&SWPixelFormatDrawers::FillRevSubClampColumn, &SWPixelFormatDrawers::DrawRevSubClampTranslatedColumn,
			&SWPixelFormatDrawers::DrawRevSubClampColumn);
		return true;
	default:
		return false;
	}
}

bool SpriteDrawerArgs::SetStyle(RenderViewport* viewport, FRenderStyle style, float alpha, FTranslationID translationId,
	uint32_t color, const ColormapLight& light)
{
	return SetStyle(viewport, style, static_cast<int>(alpha * 65536.0), translationId, color, light);
}

bool SpriteDrawerArgs::SetStyle(RenderViewport* viewport, FRenderStyle style, int alpha, FTranslationID translationId,
	uint32_t color, const ColormapLight& colormapLight)
{
	if (colormapLight.baseColormap != nullptr)
		SetLight(colormapLight);

	needsPaletteInput = false;
	style.CheckFuzz();

	if (style.operation == STYLEOP_Shadow)
	{
		style = LegacyRenderStyles[STYLE_TranslucentStencil];
		alpha = 0x5555;
		color = 0;
	}

	if (style.flags & STYLEF_TransSoulsAlpha)
		alpha = static_cast<int>(transsouls * 65536.0f);
	else if (style.flags & STYLEF_Alpha1)
		alpha = 0x10000;
	else
		alpha = std::clamp(alpha, 0, 0x10000);

	translation = nullptr;
	if (translationId.index() != 0)
	{
		if (FRemapTable* table = GPalette.TranslationToTable(translationId))
		{
			const bool bgra = viewport != nullptr && viewport->RenderTargetIsBgra();
			translation = bgra ? reinterpret_cast<uint8_t*>(table->TargetColors) : table->IndexMap;
		}
	}

	if (style.operation == STYLEOP_Fuzz)
	{
		drawer = &SWPixelFormatDrawers::DrawFuzzColumn;
		return true;
	}

	if (style == LegacyRenderStyles[STYLE_Shaded] || style == LegacyRenderStyles[STYLE_AddShaded])
	{
		if (colormapLight.baseColormap == nullptr || static_cast<uint32_t>(alpha) < 0x1000)
			return false;
		drawer = style == LegacyRenderStyles[STYLE_Shaded] ? &SWPixelFormatDrawers::DrawShadedColumn
														   : &SWPixelFormatDrawers::DrawAddClampShadedColumn;
		needsPaletteInput = true;
		// Without a view there is no camera, so no fixed light.
		static const CameraLight noCamera;
		const CameraLight* cameraLight = viewport != nullptr ? &viewport->cameraLight : &noCamera;
		const FSWColormap* colorSource =
			cameraLight->fixedColormap != nullptr ? cameraLight->fixedColormap : colormapLight.baseColormap;
		this->color = colorSource->maps != nullptr ? colorSource->maps[color >> 24] : 0;
		srcColor = color;
		baseColormap = &ShadeFakeColormap[std::clamp(16 - (alpha >> 12), 0, 15)];
		light = 0;
		shade = colormapLight.colormapNum << 16;
		if (cameraLight->fixedColormap == nullptr && cameraLight->fixedLightLevel >= 0 && colormapLight.colormapNum == 0)
			shade = (cameraLight->fixedLightLevel << 8) & ~0xFFFF;
		return true;
	}

	const int fgLevel = GetAlpha(style.sourceFactor, alpha);
	const int bgLevel = GetAlpha(style.destFactor, alpha);
	if (style.flags & STYLEF_ColorIsFixed)
	{
		uint32_t r = (color >> 16) & 0xFF;
		uint32_t g = (color >> 8) & 0xFF;
		uint32_t b = color & 0xFF;
		this->color = RGB256k[((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2)];
		srcColor = color;
		if (style.flags & STYLEF_InvertSource)
		{
			r = 255 - r;
			g = 255 - g;
			b = 255 - b;
		}
		fillColorArgb = (static_cast<uint32_t>(std::clamp(fgLevel >> 8, 0, 255)) << 24) | (r << 16) | (g << 8) | b;
		const uint32_t a = static_cast<uint32_t>(fgLevel >> 10);
		srcColorBlend = ((((a * r) >> 4) & ~1u) << 20) | ((((a * b) >> 4) & ~1u) << 10) | ((a * g) >> 4);
		baseColormap = &identitycolormap;
		light = 0;
		shade = 0;
	}
	return SetBlendFunc(style.operation, fgLevel, bgLevel, style.flags);
}

void SpriteDrawerArgs::SetDest(RenderViewport* destViewport, int destX, int row)
{
	dest = destViewport->GetDest(destX, row);
	destY = row;
	viewport = destViewport;
}

void SpriteDrawerArgs::DrawColumn(RenderThread* thread)
{
	SWPixelFormatDrawers* drawers = thread->Drawers(viewport);
	if (drawers != nullptr && drawer != nullptr)
		(drawers->*drawer)(*this);
}

void SpriteDrawerArgs::DrawVoxelBlocks(RenderThread* thread, const VoxelBlock* blocks, int blockCount)
{
	viewport = thread->viewport.get();
	dest = viewport->GetDest(0, 0);
	destY = 0;
	if (SWPixelFormatDrawers* drawers = thread->Drawers(viewport))
		drawers->DrawVoxelBlocks(*this, blocks, blockCount);
}

void SpriteDrawerArgs::DrawMasked(RenderThread* thread, double topZ, double scale, bool flipX, bool flipY,
	const FWallCoords& wallc, int clipX1, int clipX2, const ProjectedWallLight& wallLight, FSoftwareTexture* texture,
	const int16_t* mfloorclip, const int16_t* mceilingclip, FRenderStyle style)
{
	RenderViewport* viewport = thread->viewport.get();
	const int x1 = std::max<int>(clipX1, wallc.screenLeft);
	const int x2 = std::min<int>(wallc.screenRight, clipX2);
	if (x1 >= x2 || wallc.screenRight <= wallc.screenLeft || texture == nullptr)
		return;

	// Each column is evaluated from the left edge of the projection, not
	// stepped from the first drawn column: a picture cut at a render
	// thread's slice edge draws every column as the uncut one does.
	const float span = static_cast<float>(wallc.screenRight - wallc.screenLeft);
	const float izLeft = 1.0f / wallc.depthLeft;
	const float izStep = (1.0f / wallc.depthRight - 1.0f / wallc.depthLeft) / span;
	const float texLeft = flipX ? 1.0f - wallc.texLeft : wallc.texLeft;
	const float texRight = flipX ? 1.0f - wallc.texRight : wallc.texRight;
	const float uOverZLeft = texLeft * izLeft;
	const float uOverZStep = (texRight / wallc.depthRight - uOverZLeft) / span;

	const float invZToScale = static_cast<float>(viewport->invZToScale);
	const float rowStep = (flipY ? -1.0f / static_cast<float>(scale) : 1.0f / static_cast<float>(scale)) *
		(1.0f / wallc.depthLeft) * wallc.depthLeft / invZToScale;
	double height = topZ - viewport->viewpoint.Pos.Z;
	if (flipY)
		height -= texture->GetPhysicalHeight() * scale;

	const bool bgra = viewport->RenderTargetIsBgra() && !needsPaletteInput;
	const CameraLight* cameraLight = &viewport->cameraLight;
	const bool wallLit = cameraLight->fixedLightLevel < 0 && cameraLight->fixedColormap == nullptr &&
		!(wallLight.spriteLight == 1 && wallLight.lightLeft == 0 && wallLight.lightStep == 0);

	for (int x = x1; x < x2; x++)
	{
		const float iz = izLeft + izStep * float(x - wallc.screenLeft);
		const float uOverZ = uOverZLeft + uOverZStep * float(x - wallc.screenLeft);
		const float z = 1.0f / iz;
		if (wallLit)
			SetLight(wallLight.lightLeft + wallLight.lightStep * float(x - wallLight.x), wallLight.lightLevel,
				wallLight.foggy, viewport);
		const float u = z * uOverZ;
		const uint32_t texelX = static_cast<uint32_t>(TruncateToInt64((u - std::floor(u)) * 4294967296.0));
		const uint32_t texelStepX = static_cast<uint32_t>(TruncateToInt64(uOverZStep * 4294967296.0 * z));
		const uint32_t texelStepY = static_cast<uint32_t>(TruncateToInt64(z * rowStep * 4294967296.0));
		const float rowsPerStep = z * rowStep;
		const float topRow = static_cast<float>(viewport->centerY) - invZToScale * static_cast<float>(height) * iz;
		DrawMaskedColumn(thread, x, topRow, mceilingclip[x], mfloorclip[x], texelX, texelStepX, texelStepY, rowsPerStep,
			flipY, texture, texture->GetPhysicalWidth(), texture->GetPhysicalHeight(), bgra, style);
	}
}

void SpriteDrawerArgs::DrawMaskedColumn(RenderThread* thread, int column, float topRow, int cliptop, int clipbottom,
	uint32_t texelX, uint32_t texelStepX, uint32_t texelStepY, float rowsPerStep, bool flipY,
	FSoftwareTexture* texture, int texwidth, int texheight, bool bgra, FRenderStyle style)
{
	RenderViewport* targetViewport = thread->viewport.get();
	if (texture == nullptr || texwidth <= 0 || texheight <= 0 || rowsPerStep == 0.0f || !std::isfinite(rowsPerStep) ||
		!std::isfinite(topRow))
		return;
	if (bgra)
	{
		DrawMaskedColumnBgra(thread, column, topRow, cliptop, clipbottom, texelX, texelStepX, texelStepY, rowsPerStep,
			flipY, texture, texwidth, texheight);
		return;
	}
	// Clips from the caller beyond the view would write outside the canvas.
	if (column < 0 || column >= targetViewport->DrawableColumns())
		return;
	cliptop = std::max(cliptop, 0);
	clipbottom = std::min(clipbottom, targetViewport->DrawableRows());

	const int c = static_cast<int>((static_cast<uint64_t>(texelX >> 16) * static_cast<uint32_t>(texwidth)) >> 16);
	const int set = (style.flags & STYLEF_RedIsAlpha) ? FSoftwareTexture::PixelsAlpha : 0;
	const FSoftwareTextureSpan* spans = nullptr;
	source = texture->GetPhysicalColumn(set, std::min(c, texture->GetPhysicalWidth() - 1), &spans);
	source2 = nullptr;
	textureHeight = texheight;
	const double rowStep = static_cast<double>(rowsPerStep) * 65536.0;
	textureStep = static_cast<int32_t>(rowStep);
	viewport = targetViewport;
	x = column;
	if (spans == nullptr)
		return;

	for (; spans->Length != 0; spans++)
	{
		const int top = spans->TopOffset;
		const int end = top + spans->Length;
		int first = static_cast<int>(std::lround(top / rowsPerStep + topRow));
		int last = static_cast<int>(std::lround(end / rowsPerStep + topRow));
		if (flipY)
			std::swap(first, last);
		first = std::max(first, cliptop);
		last = std::min(last, clipbottom);
		if (first >= last)
			continue;

		const int64_t limit = (static_cast<int64_t>(end) << 16) - 1;
		int64_t position = static_cast<int64_t>((0.5 - topRow + first) * rowsPerStep * 65536.0);
		position = std::clamp<int64_t>(position, 0, limit);
		int64_t rows = last - first;
		const int64_t s = textureStep;
		if (s > 0)
			rows = std::min(rows, ((static_cast<int64_t>(end) << 16) + s - position - 2) / s);
		else if (s < 0)
			rows = std::min(rows, (position - s) / -s);
		if (rows <= 0)
			continue;

		textureFrac = static_cast<int32_t>(position);
		dest = targetViewport->GetDest(column, first);
		destY = first;
		count = static_cast<int32_t>(rows);
		y1 = first;
		y2 = first + count - 1;
		DrawColumn(thread);
	}
}

void SpriteDrawerArgs::DrawMaskedColumnBgra(RenderThread* thread, int column, float topRow, int cliptop,
	int clipbottom, uint32_t texelX, uint32_t texelStepX, uint32_t texelStepY, float rowsPerStep, bool flipY,
	FSoftwareTexture* texture, int texwidth, int texheight)
{
	RenderViewport* targetViewport = thread->viewport.get();
	if (column < 0 || column >= targetViewport->DrawableColumns())
		return;
	cliptop = std::max(cliptop, 0);
	clipbottom = std::min(clipbottom, targetViewport->DrawableRows());

	// The steps are read as signed: a picture flipped in Y steps backwards.
	const double stepX = std::fabs(static_cast<double>(static_cast<int32_t>(texelStepX))) / 4294967296.0;
	const double stepY = std::fabs(static_cast<double>(static_cast<int32_t>(texelStepY))) / 4294967296.0;
	const double lod = std::max(std::log2(std::max(stepX, stepY)) + static_cast<double>(*r_lod_bias), -1000.0);

	// The mip level: texels of every finer level come first.
	int width = texwidth;
	int height = texheight;
	size_t offset = 0;
	if (*r_mipmap && texture->HasMipmaps() && width > 1 && height > 1)
	{
		for (int level = static_cast<int>(lod); level > 0 && width > 1 && height > 1; level--)
		{
			offset += static_cast<size_t>(width) * static_cast<size_t>(height);
			width >>= 1;
			height >>= 1;
		}
	}

	const int c = static_cast<int>((static_cast<uint64_t>(texelX >> 16) * static_cast<uint32_t>(texwidth)) >> 16);
	const FSoftwareTextureSpan* spans = nullptr;
	const uint32_t* pixels = texture->GetPhysicalColumnBgra(std::min(c, texture->GetPhysicalWidth() - 1), &spans);
	if (spans == nullptr)
		return;
	pixels = texture->GetPixelsBgra() + offset;

	const bool filter = lod >= 0 ? *r_minfilter : *r_magfilter;
	const int64_t position = static_cast<int64_t>((static_cast<uint64_t>(texelX) * static_cast<uint32_t>(width)) >> 16);
	const int64_t last = (static_cast<int64_t>(width) << 16) - 1;
	if (filter)
	{
		const int64_t p = std::clamp<int64_t>(position - 0x8000, 0, last);
		const int first = static_cast<int>(p >> 16);
		// The column right of the last one is the last one again.
		const int second = std::min(width - 1, first + 1);
		source = pixels + static_cast<size_t>(first) * static_cast<size_t>(height);
		source2 = pixels + static_cast<size_t>(second) * static_cast<size_t>(height);
		textureFracX = static_cast<int32_t>((p >> 12) & 15);
	}
	else
	{
		const int first = static_cast<int>(std::clamp<int64_t>(position, 0, last) >> 16);
		source = pixels + static_cast<size_t>(first) * static_cast<size_t>(height);
		source2 = nullptr;
		textureFracX = 0;
	}
	textureHeight = height;
	// Positions are fractions of the column (2.30), the same at every mip
	// level: texels of level 0 per row over the height of level 0.
	const double rowFraction = static_cast<double>(rowsPerStep) / static_cast<double>(texheight);
	textureStep = static_cast<int32_t>(TruncateToInt64(rowFraction * 1073741824.0));
	viewport = targetViewport;
	x = column;

	for (; spans->Length != 0; spans++)
	{
		const int top = spans->TopOffset;
		const int end = top + spans->Length;
		int first = static_cast<int>(std::lround(top / rowsPerStep + topRow));
		int lastRow = static_cast<int>(std::lround(end / rowsPerStep + topRow));
		if (flipY)
			std::swap(first, lastRow);
		first = std::max(first, cliptop);
		lastRow = std::min(lastRow, clipbottom);
		if (first >= lastRow)
			continue;

		textureFrac = static_cast<int32_t>(static_cast<uint32_t>(
			TruncateToInt64((0.5 - topRow + first) * rowFraction * 1073741824.0)));
		dest = targetViewport->GetDest(column, first);
		destY = first;
		count = lastRow - first;
		y1 = first;
		y2 = lastRow - 1;
		DrawColumn(thread);
	}
}

void SpriteDrawerArgs::DrawMasked2D(RenderThread* thread, double x0, double x1, double y0, double y1,
	FSoftwareTexture* texture, FRenderStyle style)
{
	if (texture == nullptr || !(x1 > x0) || !(y1 > y0))
		return;
	RenderViewport* targetViewport = thread->viewport.get();
	const int left = std::max(static_cast<int>(std::floor(x0)), 0);
	const int right = std::min(static_cast<int>(std::floor(x1)), ViewWidth);
	const int top = std::max(static_cast<int>(std::floor(y0)), 0);
	const int bottom = std::min(static_cast<int>(std::floor(y1)), ViewHeight);
	if (left >= right || top >= bottom)
		return;
	const int width = texture->GetPhysicalWidth();
	const int height = texture->GetPhysicalHeight();
	const bool bgra = targetViewport->RenderTargetIsBgra() && !needsPaletteInput;
	const float rowsPerStep = static_cast<float>(height / (y1 - y0));
	const uint32_t texelStepX = static_cast<uint32_t>(TruncateToInt64(4294967296.0 / (x1 - x0)));
	const uint32_t texelStepY = static_cast<uint32_t>(TruncateToInt64(4294967296.0 / (y1 - y0)));
	for (int column = left; column < right; column++)
	{
		double u = (column + 0.5 - x0) / (x1 - x0);
		u -= std::floor(u);
		const uint32_t texelX = static_cast<uint32_t>(TruncateToInt64(u * 4294967296.0));
		DrawMaskedColumn(thread, column, static_cast<float>(y0), top, bottom, texelX, texelStepX, texelStepY,
			rowsPerStep, false, texture, width, height, bgra, style);
	}
}

void R_UpdateFuzzPos(const SpriteDrawerArgs& args)
{
	const int y1 = std::max(args.y1, 1);
	const int y2 = std::min(args.y2, fuzzviewheight);
	if (y2 < y1)
		return;
	const int rows = y2 - y1 + 1;
	int current = fuzzpos.load(std::memory_order_relaxed);
	while (!fuzzpos.compare_exchange_weak(current, (current + rows) % 50, std::memory_order_relaxed))
	{
	}
}

}
