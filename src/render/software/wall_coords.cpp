#include "render/software/wall_coords.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "render/scene/map_bits.h"
#include "render/software/colormaps.h"
#include "render/software/draw_segment.h"
#include "render/software/level_fog.h"
#include "render/software/light_visibility.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "textures/textures.h"
#include "world/viewpoint.h"

namespace swrenderer
{

bool FWallCoords::Init(RenderThread* thread, const TVector2<double>& pt1, const TVector2<double>& pt2, seg_t* lineseg)
{
	const RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	leftView.X = float(pt1.X * vp.Sin - pt1.Y * vp.Cos);
	rightView.X = float(pt2.X * vp.Sin - pt2.Y * vp.Cos);
	leftView.Y = float(pt1.X * vp.TanCos + pt1.Y * vp.TanSin);
	rightView.Y = float(pt2.X * vp.TanCos + pt2.Y * vp.TanSin);

	if (thread->portal->viewMirrorFlags & 1)
	{
		const float t = -leftView.X;
		leftView.X = -rightView.X;
		rightView.X = t;
		std::swap(leftView.Y, rightView.Y);
	}

	const float lx = leftView.X, ld = leftView.Y, rx = rightView.X, rd = rightView.Y;
	const double cx = viewport->centerX;
	float screenX1, screenX2, depth1, depth2;

	if (lx >= -ld)
	{
		if (lx > ld || ld == 0)
			return true;
		screenX1 = float(cx + cx * lx / ld);
		texLeft = 0;
		depth1 = ld;
	}
	else
	{
		if (rx < -rd)
			return true;
		const float den = (ld + lx) - (rx + rd);
		if (den == 0)
			return true;
		texLeft = (ld + lx) / den;
		depth1 = ld + texLeft * (rd - ld);
		screenX1 = 0;
	}
	if (!(depth1 >= 1.0f / 128))
		return true;

	if (rx > rd)
	{
		if (lx > ld)
			return true;
		const float den = (lx - (ld + rx)) + rd;
		if (den == 0)
			return true;
		texRight = (lx - ld) / den;
		depth2 = ld + texRight * (rd - ld);
		screenX2 = float(ViewWidth);
	}
	else
	{
		if (rx < -rd || rd == 0)
			return true;
		texRight = 1;
		screenX2 = float(cx + cx * rx / rd);
		depth2 = rd;
	}
	if (!(depth2 >= 1.0f / 128))
		return true;

	const double sl = std::nearbyint(double(screenX1));
	const double sr = std::nearbyint(double(screenX2));
	if (!(sl < sr) || sl < -32767 || sr > 32767)
		return true;
	screenLeft = int16_t(sl);
	screenRight = int16_t(sr);

	if (lineseg != nullptr && lineseg->linedef != nullptr)
	{
		const line_t* line = lineseg->linedef;
		float t1, t2;
		if (std::fabs(line->delta.X) > std::fabs(line->delta.Y))
		{
			t1 = float((lineseg->v1->fX() - line->v1->fX()) / line->delta.X);
			t2 = float((lineseg->v2->fX() - line->v1->fX()) / line->delta.X);
		}
		else
		{
			t1 = float((lineseg->v1->fY() - line->v1->fY()) / line->delta.Y);
			t2 = float((lineseg->v2->fY() - line->v1->fY()) / line->delta.Y);
		}
		if (line->sidedef[0] != lineseg->sidedef)
		{
			t1 = 1.0f - t1;
			t2 = 1.0f - t2;
		}
		texLeft = t1 + (t2 - t1) * texLeft;
		texRight = t1 + (t2 - t1) * texRight;
	}

	const float width = screenX2 - screenX1;
	const float a = width != 0 ? (screenLeft + 0.5f - screenX1) / width : 0.0f;
	const float b = width != 0 ? (screenRight + 0.5f - screenX1) / width : 0.0f;
	const float il = 1.0f / depth1;
	const float ir = 1.0f / depth2;
	depthLeft = 1.0f / ((1.0f - a) * il + a * ir);
	depthRight = 1.0f / ((1.0f - b) * il + b * ir);
	const float t1 = texLeft, t2 = texRight;
	texLeft = (t2 * ir * a + t1 * il * (1.0f - a)) * depthLeft;
	texRight = (t2 * ir * b + t1 * il * (1.0f - b)) * depthRight;
	return false;
}

int ProjectedWallLine::Project(RenderViewport* viewport, double z1, double z2, const FWallCoords* wallc)
{
	const float y1 = float(viewport->centerY - viewport->invZToScale * z1 / wallc->depthLeft);
	const float y2 = float(viewport->centerY - viewport->invZToScale * z2 / wallc->depthRight);
	const int x1 = std::max<int>(wallc->screenLeft, 0);
	const int x2 = std::min<int>(wallc->screenRight, WallMaxColumns);

	if (y1 < 0 && y2 < 0)
	{
		for (int x = x1; x < x2; x++)
			screenRows[x] = 0;
		return 1;
	}
	if (y1 > ViewHeight && y2 > ViewHeight)
	{
		for (int x = x1; x < x2; x++)
			screenRows[x] = int16_t(ViewHeight);
		return 2;
	}
	if (wallc->screenRight <= wallc->screenLeft)
		return 0;

	const float step = (y2 - y1) * (1.0f / float(wallc->screenRight - wallc->screenLeft));
	const float height = float(ViewHeight);
	const bool inside = y1 >= 0 && y2 >= 0 && std::nearbyint(y1) <= height && std::nearbyint(y2) <= height;
	for (int x = x1; x < x2; x++)
	{
		float y = std::nearbyint(y1 + step * float(x - wallc->screenLeft));
		if (!inside)
			y = std::clamp(y, 0.0f, height);
		// A row far outside the view (a wall seen edge-on) still fits.
		screenRows[x] = int16_t(std::clamp(y, -32767.0f, 32767.0f));
	}
	return 0;
}

int ProjectedWallLine::Project(RenderViewport* viewport, const secplane_t& plane, const FWallCoords* wallc, seg_t* curline,
	bool xflip)
{
	const double viewZ = viewport->viewpoint.Pos.Z;
	if (!plane.isSlope())
	{
		const double z = plane.D * plane.negiC - viewZ;
		return Project(viewport, z, z, wallc);
	}

	double x1, y1, x2, y2;
	if (!xflip)
	{
		x1 = curline->v1->fX();
		y1 = curline->v1->fY();
		x2 = curline->v2->fX();
		y2 = curline->v2->fY();
	}
	else
	{
		x1 = curline->v2->fX();
		y1 = curline->v2->fY();
		x2 = curline->v1->fX();
		y2 = curline->v1->fY();
	}
	const double ox1 = x1, oy1 = y1;
	const double lx = wallc->leftView.X, ld = wallc->leftView.Y, rx = wallc->rightView.X, rd = wallc->rightView.Y;

	if (wallc->screenLeft == 0)
	{
		const double den = (lx + ld) - (rx + rd);
		if (den != 0)
		{
			const double frac = (lx + ld) / den;
			x1 += frac * (x2 - x1);
			y1 += frac * (y2 - y1);
		}
	}
	if (wallc->screenRight == ViewWidth)
	{
		const double den = (lx - ld) - (rx - rd);
		if (den != 0)
		{
			const double frac = (rd - rx) / den;
			x2 += frac * (ox1 - x2);
			y2 += frac * (oy1 - y2);
		}
	}
	const double z1 = (plane.normal.X * x1 + plane.normal.Y * y1 + plane.D) * plane.negiC - viewZ;
	double z2 = (plane.normal.X * x2 + plane.normal.Y * y2 + plane.D) * plane.negiC - viewZ;
	if (wallc->screenRight - wallc->screenLeft == 1)
		z2 = z1;
	return Project(viewport, z1, z2, wallc);
}

void ProjectedWallLine::ClipTop(int x1, int x2, const DrawSegmentClipInfo& clip)
{
	for (int x = x1; x < x2; x++)
		screenRows[x] = std::max(screenRows[x], clip.spriteTopClip[x]);
}

void ProjectedWallLine::ClipBottom(int x1, int x2, const DrawSegmentClipInfo& clip)
{
	for (int x = x1; x < x2; x++)
		screenRows[x] = std::min(screenRows[x], clip.spriteBottomClip[x]);
}

// --- texture mapping -------------------------------------------------------------

namespace
{

double TextureWidth(FSoftwareTexture* tex)
{
	return tex->GetGameTexture() != nullptr ? tex->GetGameTexture()->GetTexelWidth() : tex->GetPhysicalWidth();
}

double TextureHeight(FSoftwareTexture* tex)
{
	return tex->GetGameTexture() != nullptr ? tex->GetGameTexture()->GetTexelHeight() : tex->GetPhysicalHeight();
}

bool WorldPanning(FSoftwareTexture* tex, const FLevelLocals* level)
{
	const bool texturePans = tex->GetGameTexture() != nullptr && tex->GetGameTexture()->useWorldPanning();
	return texturePans || (level != nullptr && (level->flags3 & LevelForceWorldPanning) != 0);
}

const FLevelLocals* LevelOf(const seg_t* lineseg)
{
	return lineseg->frontsector != nullptr ? lineseg->frontsector->Level : nullptr;
}

// The texture's middle row for a part whose texture has its top edge (or,
// with bottomEdge, its bottom edge) at height z; a texture flipped by a
// negative scale hangs the other way.
double AnchoredMid(double z, double viewZ, float yscale, double height, bool bottomEdge)
{
	const double mid = (z - viewZ) * yscale;
	return (yscale >= 0) == bottomEdge ? mid + height : mid;
}

}

void ProjectedWallTexcoords::ProjectAnchored(RenderViewport* viewport, seg_t* lineseg, const FWallCoords& wallc,
	FSoftwareTexture* pic, int texpart, double z, bool bottomEdge)
{
	const float yscale = float(GetYScale(lineseg->sidedef, pic, texpart));
	const double mid = AnchoredMid(z, viewport->viewpoint.Pos.Z, yscale, TextureHeight(pic), bottomEdge);
	ProjectPart(viewport, lineseg, wallc, pic, texpart, mid, yscale);
}

void ProjectedWallTexcoords::ProjectTop(RenderViewport* viewport, sector_t* frontsector, sector_t* backsector,
	seg_t* lineseg, const FWallCoords& wallc, FSoftwareTexture* pic)
{
	// Unpegged, the texture hangs from the front ceiling; else it stands on
	// the back one.
	const bool unpegged = (lineseg->linedef->flags & 0x8) != 0;
	const sector_t* anchor = unpegged ? frontsector : backsector;
	ProjectAnchored(viewport, lineseg, wallc, pic, side_t::top, anchor->GetPlaneTexZ(sector_t::ceiling), !unpegged);
}

void ProjectedWallTexcoords::ProjectMid(RenderViewport* viewport, sector_t* frontsector, seg_t* lineseg,
	const FWallCoords& wallc, FSoftwareTexture* pic)
{
	// Lower-unpegged, the texture stands on the floor; else it hangs from
	// the ceiling.
	const bool lowerUnpegged = (lineseg->linedef->flags & 0x10) != 0;
	const double z = frontsector->GetPlaneTexZ(lowerUnpegged ? sector_t::floor : sector_t::ceiling);
	ProjectAnchored(viewport, lineseg, wallc, pic, side_t::mid, z, lowerUnpegged);
}

// Lower-unpegged, the bottom texture starts at the front ceiling's height
// (the back one's under two skies) and is not turned over by a negative
// scale, as the anchored parts are: the one part anchored by its own rule.
void ProjectedWallTexcoords::ProjectBottom(RenderViewport* viewport, sector_t* frontsector, sector_t* backsector,
	seg_t* lineseg, const FWallCoords& wallc, FSoftwareTexture* pic)
{
	if (!(lineseg->linedef->flags & 0x10))
	{
		ProjectAnchored(viewport, lineseg, wallc, pic, side_t::bottom, backsector->GetPlaneTexZ(sector_t::floor), false);
		return;
	}
	const float yscale = float(GetYScale(lineseg->sidedef, pic, side_t::bottom));
	const bool bothSky = frontsector->GetTexture(sector_t::ceiling) == skyflatnum
		&& backsector->GetTexture(sector_t::ceiling) == skyflatnum;
	const double c = bothSky ? backsector->GetPlaneTexZ(sector_t::ceiling) : frontsector->GetPlaneTexZ(sector_t::ceiling);
	ProjectPart(viewport, lineseg, wallc, pic, side_t::bottom, (c - viewport->viewpoint.Pos.Z) * yscale, yscale);
}

void ProjectedWallTexcoords::ProjectTranslucent(RenderViewport* viewport, sector_t* frontsector, sector_t* backsector,
	seg_t* lineseg, const FWallCoords& wallc, FSoftwareTexture* pic)
{
	// A middle texture of a two-sided line stands on the higher floor
	// (lower-unpegged) or hangs from the lower ceiling.
	const bool lowerUnpegged = (lineseg->linedef->flags & 0x10) != 0;
	const double z = lowerUnpegged
		? std::max(frontsector->GetPlaneTexZ(sector_t::floor), backsector->GetPlaneTexZ(sector_t::floor))
		: std::min(frontsector->GetPlaneTexZ(sector_t::ceiling), backsector->GetPlaneTexZ(sector_t::ceiling));
	ProjectAnchored(viewport, lineseg, wallc, pic, side_t::mid, z, lowerUnpegged);
}

void ProjectedWallTexcoords::Project3DFloor(RenderViewport* viewport, F3DFloor* rover, seg_t* lineseg,
	const FWallCoords& wallc, FSoftwareTexture* pic)
{
	const double viewZ = viewport->viewpoint.Pos.Z;
	side_t* scaledside;
	int scaledpart;
	if (rover->flags & 0x20000)
	{
		scaledside = lineseg->sidedef;
		scaledpart = side_t::top;
	}
	else if (rover->flags & 0x40000)
	{
		scaledside = lineseg->sidedef;
		scaledpart = side_t::bottom;
	}
	else
	{
		scaledside = rover->master->sidedef[0];
		scaledpart = side_t::mid;
	}
	side_t* masterSide = rover->master->sidedef[0];
	const double xscale = pic->GetScaleX() * scaledside->textures[scaledpart].xScale;
	const double yscale = pic->GetScaleY() * scaledside->textures[scaledpart].yScale;
	const double h = TextureHeight(pic);

	double rowoffset = lineseg->sidedef->textures[side_t::mid].yOffset + masterSide->textures[side_t::mid].yOffset;
	double planez = rover->model->GetPlaneTexZ(sector_t::ceiling);
	int xoffset = int(std::lround((lineseg->sidedef->textures[side_t::mid].xOffset
		+ masterSide->textures[side_t::mid].xOffset) * 65536.0));
	if (rowoffset < 0)
		rowoffset += h;
	if (WorldPanning(pic, LevelOf(lineseg)))
	{
		xoffset = int(std::lround(xoffset * xscale));
		rowoffset *= yscale;
	}
	const double texturemid = (planez - viewZ) * yscale + rowoffset;
	Project(viewport, xscale * lineseg->sidedef->TexelLength, wallc, pic, xoffset, texturemid, float(yscale), false);
}

void ProjectedWallTexcoords::ProjectPart(RenderViewport* viewport, seg_t* lineseg, const FWallCoords& wallc,
	FSoftwareTexture* pic, int texpart, double texturemid, float yscale)
{
	side_t* sidedef = lineseg->sidedef;
	texturemid += GetRowOffset(lineseg, pic, texpart);
	Project(viewport, sidedef->TexelLength * GetXScale(sidedef, pic, texpart), wallc, pic,
		GetXOffset(lineseg, pic, texpart), texturemid, yscale, false);
}

void ProjectedWallTexcoords::Project(RenderViewport* viewport, double walxrepeat, const FWallCoords& wallc,
	FSoftwareTexture* pic, int x_offset, double texturemid, float yscale, bool flipx)
{
	const float texWidth = float(TextureWidth(pic));
	const float texHeight = float(TextureHeight(pic));
	float texU0 = float(x_offset / 65536.0) / texWidth;
	float texU1 = float(walxrepeat) / texWidth + texU0;
	if (walxrepeat < 0)
	{
		texU0 += 1.0f;
		texU1 += 1.0f;
	}
	if (flipx)
	{
		texU0 = 1.0f - texU0;
		texU1 = 1.0f - texU1;
	}
	const float texSpan = texU1 - texU0;

	const int x1 = wallc.screenLeft;
	const int x2 = wallc.screenRight;
	const float invZToScale = float(viewport->invZToScale);
	// 1/(x2 - x1) carried with a factor that cancels; the order of the
	// single-precision steps follows that of the depth-projected form.
	const float v = -100.0f * invZToScale / wallc.depthLeft;
	const float scale = 1.0f / (v * float(x2 - x1));

	uOverZ = (texU0 + texSpan * wallc.texLeft) / wallc.depthLeft;
	uOverZStepX = ((texU0 + texSpan * wallc.texRight) / wallc.depthRight - uOverZ) * v * scale;
	uOverZStepY = 0;

	const float vm = float(texturemid) / texHeight;
	vOverZ = vm / wallc.depthLeft;
	vOverZStepX = vm * (1.0f / wallc.depthRight - 1.0f / wallc.depthLeft) * v * scale;
	vOverZStepY = yscale / (texHeight * invZToScale);

	invZ = 1.0f / wallc.depthLeft;
	invZStepX = (1.0f / wallc.depthRight - 1.0f / wallc.depthLeft) * v * scale;
	invZStepY = 0;
	originX = float(x1) + 0.5f;
}

double ProjectedWallTexcoords::GetRowOffset(seg_t* lineseg, FSoftwareTexture* tex, int texpart)
{
	const double yrepeat = GetYScale(lineseg->sidedef, tex, texpart);
	double rowoffset = lineseg->sidedef->textures[texpart].yOffset;
	if (yrepeat < 0)
	{
		rowoffset = -rowoffset;
	}
	else if (rowoffset < 0)
	{
		const uint32_t flags = lineseg->linedef != nullptr ? lineseg->linedef->flags : 0;
		const bool pegged = texpart == side_t::top ? (flags & 0x8) != 0 : (flags & 0x10) == 0;
		if (pegged)
			rowoffset += TextureHeight(tex);
	}
	if (WorldPanning(tex, LevelOf(lineseg)))
		return rowoffset * yrepeat;
	return rowoffset;
}

double ProjectedWallTexcoords::GetXScale(side_t* sidedef, FSoftwareTexture* tex, int texpart)
{
	return tex->GetScaleX() * sidedef->textures[texpart].xScale;
}

double ProjectedWallTexcoords::GetYScale(side_t* sidedef, FSoftwareTexture* tex, int texpart)
{
	return tex->GetScaleY() * sidedef->textures[texpart].yScale;
}

int ProjectedWallTexcoords::GetXOffset(seg_t* lineseg, FSoftwareTexture* tex, int texpart)
{
	int xoffset = int(std::lround(lineseg->sidedef->textures[texpart].xOffset * 65536.0));
	const double xscale = GetXScale(lineseg->sidedef, tex, texpart);
	if (WorldPanning(tex, LevelOf(lineseg)))
		xoffset = int(std::lround(xscale * xoffset));
	if (xscale < 0)
		xoffset = -xoffset;
	return xoffset;
}

// --- light ---------------------------------------------------------------------------

void ProjectedWallLight::SetColormap(const sector_t* frontsector, seg_t* lineseg, int tier, lightlist_t* lit)
{
	const FColormap& cm = lit != nullptr ? lit->colormap : frontsector->Colormap;
	const uint32_t special = frontsector->SpecialColors[sector_t::walltop] & 0xFFFFFF;
	uint32_t color = cm.LightColor & 0xFFFFFF;
	if (special != 0xFFFFFF)
	{
		if (color == 0xFFFFFF)
		{
			color = special;
		}
		else
		{
			const uint32_t r = ((color >> 16) & 0xFF) * ((special >> 16) & 0xFF) / 255;
			const uint32_t g = ((color >> 8) & 0xFF) * ((special >> 8) & 0xFF) / 255;
			const uint32_t b = (color & 0xFF) * (special & 0xFF) / 255;
			color = (r << 16) | (g << 8) | b;
		}
	}
	const uint32_t fade = cm.FadeColor & 0xFFFFFF;
	if (color == 0xFFFFFF && fade == 0 && cm.Desaturation == 0)
		baseColormap = &normalColormap;
	else
		baseColormap = GetSpecialLights(PalEntry(color), PalEntry(cm.FadeColor), cm.Desaturation);

	const FLevelLocals* level = frontsector->Level;
	foggy = LevelFoggy(level) || fade != 0;

	const side_t* side = lineseg != nullptr ? lineseg->sidedef : nullptr;
	if (lit != nullptr)
	{
		const int base = lit->lightLevelRef != nullptr ? *lit->lightLevelRef : frontsector->lightlevel;
		lightLevel = side != nullptr ? side->GetLightLevel(foggy, base, tier, lit->lightSource != nullptr, nullptr) : base;
	}
	else
	{
		lightLevel = frontsector->lightlevel;
		if (side != nullptr && !(side->Flags & WALLF_POLYOBJ))
			lightLevel = side->GetLightLevel(foggy, lightLevel, tier, false, nullptr);
	}
}

void ProjectedWallLight::SetLightLeft(RenderThread* thread, const FWallCoords& wallc)
{
	x = wallc.screenLeft;
	spriteLight = 0;
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	if (cameraLight->fixedColormap != nullptr || cameraLight->fixedLightLevel >= 0)
	{
		lightLeft = 1.0f;
		lightStep = 0.0f;
		return;
	}
	const float vis = float(thread->light->WallGlobVis(foggy));
	lightLeft = vis / wallc.depthLeft;
	lightStep = wallc.screenRight > wallc.screenLeft
		? (vis / wallc.depthRight - lightLeft) / float(wallc.screenRight - wallc.screenLeft)
		: 0.0f;
}

}
