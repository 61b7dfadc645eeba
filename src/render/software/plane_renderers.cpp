#include "render/software/plane_renderers.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/dynamic_light.h"
#include "level/level_locals.h"
#include "render/software/render_memory.h"
#include "render/software/colormaps.h"
#include "render/software/level_fog.h"
#include "render/software/light_visibility.h"
#include "render/software/render_portal.h"
#include "render/software/render_thread.h"
#include "render/software/software_texture.h"
#include "render/software/viewport.h"
#include "render/software/visible_plane.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/viewpoint.h"
#include "level/sky_setup.h"
#include "render/software/pixel_format_drawers.h"
#include "render/software/truecolor_drawers.h"
#include "world/player.h"

CVAR(Bool, r_linearsky, false, Archived | GlobalSection)

namespace swrenderer
{

namespace
{

constexpr double Pi = 3.14159265358979323846;


// Clamped so that a span seen edge-on cannot overflow the conversion.
int64_t ToFixed64(double value)
{
	if (!(value == value))
		return 0;
	return int64_t(std::clamp(value, -9.2e18, 9.2e18));
}

// The drawer's light entries for a span: one for each light of the plane
// that is on and that makeEntry (which fills the entry and returns false for
// a light that cannot reach the span) keeps, in the frame's memory.
template <class MakeEntry>
void SetLightEntries(RenderThread* thread, PlaneLightNode* lightList, SpanDrawerArgs& drawerargs, MakeEntry makeEntry)
{
	int active = 0;
	for (PlaneLightNode* node = lightList; node != nullptr; node = node->next)
		active += node->lightsource != nullptr && node->lightsource->active;
	if (active == 0)
		return;
	LightEntry* entries = thread->frameMemory->AllocArray<LightEntry>(active);
	int count = 0;
	for (PlaneLightNode* node = lightList; node != nullptr && count < active; node = node->next)
	{
		const FDynamicLight* light = node->lightsource;
		if (light != nullptr && light->active && makeEntry(*light, entries[count]))
			count++;
	}
	drawerargs.lights = entries;
	drawerargs.lightCount = count;
}

// A light's colour as the drawers take it: 0xRRGGBB.
uint32_t LightEntryColor(const FDynamicLight& light)
{
	return (uint32_t(std::clamp(light.colorArgs[0], 0, 255)) << 16)
		| (uint32_t(std::clamp(light.colorArgs[1], 0, 255)) << 8) | uint32_t(std::clamp(light.colorArgs[2], 0, 255));
}

}

void PlaneRenderer::RenderLines(VisiblePlane* pl)
{
	const int height = std::min(ViewHeight, 5000);
	auto top = [&](int x) { return std::clamp<int>(pl->planeTop[x] == 0x7FFF ? height : pl->planeTop[x], 0, height); };
	auto bottom = [&](int x) { return std::clamp<int>(pl->planeBottom[x], 0, height); };
	const int minX = std::max(pl->minX, 0);
	const int maxX = std::min(pl->maxX, std::min(ViewWidth, 12000));
	if (minX >= maxX)
		return;

	int x = maxX - 1;
	int t2 = top(x);
	int b2 = bottom(x);
	for (int y = t2; y < b2; y++)
		rowSpanEnd[y] = int16_t(x);

	for (--x; x >= minX; --x)
	{
		int t1 = top(x);
		int b1 = bottom(x);
		const int xr = x + 1;
		int stop;
		for (stop = std::min(t1, b2); t2 < stop; t2++)
			RenderLine(t2, xr, rowSpanEnd[t2]);
		for (stop = std::max(b1, t2); b2 > stop;)
		{
			b2--;
			RenderLine(b2, xr, rowSpanEnd[b2]);
		}
		for (stop = std::min(t2, b1); t1 < stop; t1++)
			rowSpanEnd[t1] = int16_t(x);
		for (stop = std::max(b2, t2); b1 > stop;)
		{
			b1--;
			rowSpanEnd[b1] = int16_t(x);
		}
		t2 = top(x);
		b2 = bottom(x);
	}
	while (t2 < b2)
	{
		b2--;
		RenderLine(b2, minX, rowSpanEnd[b2]);
	}
}

// --- flat planes -----------------------------------------------------------------------

void RenderFlatPlane::Render(VisiblePlane* pl, double xscale, double yscale, int alpha, bool additive, bool masked,
	FDynamicColormap* colormap, FSoftwareTexture* tex)
{
	if (alpha <= 0)
		return;
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	texture = tex;
	drawerargs.color = 3;
	drawerargs.SetTexture(thread, tex);

	const FTransform& xform = pl->planeTransform;
	double planeang = (xform.Angle + xform.baseAngle) * (Pi / 180);
	if (planeang != 0)
	{
		const double cosine = std::cos(planeang), sine = std::sin(planeang);
		originU = xform.xOffs + vp.Pos.X * cosine - vp.Pos.Y * sine;
		originV = xform.yOffs + xform.baseyOffs - (vp.Pos.Y * cosine + vp.Pos.X * sine);
	}
	else
	{
		originU = xform.xOffs + vp.Pos.X;
		originV = xform.yOffs - vp.Pos.Y;
	}
	originU *= xscale;
	originV *= yscale;
	xScale = xscale;
	yScale = yscale;

	planeang += (vp.Angles.Yaw.Degrees() - 90) * (Pi / 180);
	stepX = std::cos(planeang) / viewport->focalLengthX;
	stepY = -std::sin(planeang) / viewport->focalLengthX;
	if (thread->portal->viewMirrorFlags & 1)
	{
		stepX = -stepX;
		stepY = -stepY;
	}

	// The texture position of a column is taken from column 0 of the view,
	// not from the plane's first column: a plane cut at a render thread's
	// slice edge then maps every column as the uncut plane does.
	const double cosine = std::cos(planeang + Pi / 2);
	const double sine = -std::sin(planeang + Pi / 2);
	baseU = xscale * (cosine + (0.5 - viewport->centerX) * stepX);
	baseV = yscale * (sine + (0.5 - viewport->centerX) * stepY);
	stepU = xscale * stepX;
	stepV = yscale * stepY;

	planeHeight = std::fabs(pl->planeEq.D * pl->planeEq.negiC - vp.Pos.Z);
	foggy = LevelFoggy(vp.Level) || (colormap != nullptr && (uint32_t(colormap->fadeColor) & 0xFFFFFF) != 0);
	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	planeShade = cameraLight->fixedLightLevel < 0 && cameraLight->fixedColormap == nullptr;
	lightLevel = pl->planeLight;
	drawerargs.SetStyle(masked, additive, alpha, colormap, thread->viewport->cameraLight);
	if (!planeShade)
	{
		if (cameraLight->fixedColormap != nullptr)
			drawerargs.SetLight(0.0f, 0);
		else
			drawerargs.SetLight(0.0f, (cameraLight->fixedLightLevel << 8) & ~0xFFFF);
	}
	lightList = pl->planeLights;
	RenderLines(pl);
}

void RenderFlatPlane::RenderLine(int y, int x1, int x2)
{
	if (x1 < 0 || x2 < x1 || x2 >= ViewWidth || y < 0 || y >= ViewHeight)
		I_Error("R_MapPlane: %i, %i at %i", x1, x2, y);

	RenderViewport* viewport = thread->viewport.get();
	const double centerY = viewport->centerY;
	const double distance = planeHeight * viewport->focalLengthY / std::fabs(y + 0.5 - centerY);

	const double width = texture->GetPhysicalWidth();
	const double height = texture->GetPhysicalHeight();
	// Row positions at column 0 in 0.32 fixed point; a span starting at x1
	// starts where a span from column 0 would have stepped to, so spans cut
	// anywhere along a row draw the same texels.
	const uint32_t xStep = uint32_t(ToFixed64(stepU * 4294967296.0 * distance / width));
	const uint32_t yStep = uint32_t(ToFixed64(stepV * 4294967296.0 * distance / height));
	const uint32_t u0 = uint32_t(ToFixed64((distance * baseU + originU) * 4294967296.0 / width));
	const uint32_t v0 = uint32_t(ToFixed64((distance * baseV + originV) * 4294967296.0 / height));
	drawerargs.xFrac = u0 + uint32_t(x1) * xStep;
	drawerargs.yFrac = v0 + uint32_t(x1) * yStep;
	drawerargs.xStep = xStep;
	drawerargs.yStep = yStep;

	if (viewport->RenderTargetIsBgra())
	{
		const double nextDistance = planeHeight * viewport->focalLengthY / std::fabs(y + 1 + 0.5 - centerY);
		const double delta = viewport->focalLengthX * (nextDistance - distance);
		const double lod = std::max(std::fabs(delta * stepU * 4294967296.0 / width / 4294967296.0 * width),
			std::fabs(delta * stepV * 4294967296.0 / height / 4294967296.0 * height));
		drawerargs.textureLOD = std::max(std::log2(lod) + double(*r_lod_bias), -1000.0);
	}

	if (planeShade)
	{
		const FLevelLocals* level = viewport->viewpoint.Level;
		const double vis = thread->light->FlatPlaneGlobVis(foggy);
		const float light = float(vis * std::fabs(centerY - y) / planeHeight);
		drawerargs.SetLight(light, lightLevel, foggy, viewport);
		(void)level;
	}
	drawerargs.lights = nullptr;
	drawerargs.lightCount = 0;
	if (r_dynlights && lightList != nullptr)
		SetSpanLights(y, x1);

	drawerargs.viewport = viewport;
	drawerargs.y = y;
	drawerargs.x1 = x1;
	drawerargs.x2 = x2;
	drawerargs.DrawSpan(thread);
}

void RenderFlatPlane::SetSpanLights(int y, int x1)
{
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	const bool mirror = (thread->portal->viewMirrorFlags & 1) != 0;
	const double centerX = viewport->centerX, centerY = viewport->centerY;
	const double z = viewport->invZToScale * planeHeight / std::fabs(y + 0.5 - centerY);
	const int column = mirror ? ViewWidth - 1 - x1 : x1;
	drawerargs.viewPos[0] = float((column + 0.5 - centerX) * z / centerX);
	drawerargs.viewPos[1] = float((centerY - y - 0.5) * z / viewport->invZToScale);
	drawerargs.viewPos[2] = float(z);
	drawerargs.viewPosStep[0] = float(mirror ? -z / centerX : z / centerX);
	drawerargs.viewPosStep[1] = drawerargs.viewPosStep[2] = 0;
	drawerargs.normal[0] = drawerargs.normal[1] = 0;
	drawerargs.normal[2] = y > centerY ? 1.0f : -1.0f;

	SetLightEntries(thread, lightList, drawerargs, [&](const FDynamicLight& light, LightEntry& entry) {
		const double dx = light.Pos.X - vp.Pos.X, dy = light.Pos.Y - vp.Pos.Y;
		const double lx = dx * vp.Sin - dy * vp.Cos;
		const double ly = dx * vp.TanCos + dy * vp.TanSin - z;
		const double lz = light.Pos.Z - vp.Pos.Z - drawerargs.viewPos[1];
		const double nl = light.IsAttenuated() ? drawerargs.normal[2] * lz : 0.0;
		const double radius = 2.0 * light.intensity;
		if (radius <= 0 || radius * radius < ly * ly + lz * lz || nl < 0)
			return false;
		entry.color = LightEntryColor(light);
		entry.a = float(lx);
		entry.b = float(ly * ly + lz * lz);
		entry.c = float(nl);
		entry.d = float(256.0 / radius);
		return true;
	});
}

// --- sloped planes ------------------------------------------------------------------------

void RenderSlopePlane::Render(VisiblePlane* pl, double xscale, double yscale, int alpha, bool /*additive*/,
	bool /*masked*/, FDynamicColormap* colormap, FSoftwareTexture* tex)
{
	if (alpha <= 0)
		return;
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	const secplane_t& plane = pl->planeEq;
	const bool mirror = (thread->portal->viewMirrorFlags & 1) != 0;

	viewNormal[0] = plane.normal.X * vp.Sin - plane.normal.Y * vp.Cos;
	viewNormal[1] = plane.normal.Z;
	viewNormal[2] = plane.normal.X * vp.Cos + plane.normal.Y * vp.Sin;
	const double heightAtView = plane.ZatPoint(vp.Pos.X, vp.Pos.Y);
	viewPlaneD = (vp.Pos.Z - heightAtView) * plane.normal.Z;
	if (mirror)
		viewNormal[0] = -viewNormal[0];

	drawerargs.color = 3;
	drawerargs.SetTexture(thread, tex);

	auto power = [](int bits) { return std::ldexp(1.0, 6 - std::clamp(bits, 0, 15)); };
	const double physicalScale = std::max(tex->GetPhysicalScale(), 1);
	const double lxscale = xscale * power(tex->GetWidthBits()) / physicalScale;
	const double lyscale = yscale * power(tex->GetHeightBits()) / physicalScale;
	const double xs = 64 / lxscale;
	const double ys = 64 / lyscale;

	const FTransform& xform = pl->planeTransform;
	originU = int(std::lround(xform.xOffs * xscale * std::ldexp(1.0, 32 - tex->GetWidthBits())));
	originV = int(std::lround(xform.yOffs * yscale * std::ldexp(1.0, 32 - tex->GetHeightBits())));

	const double ang = (270 - vp.Angles.Yaw.Degrees()) * (Pi / 180);
	const double planeang = (xform.Angle + xform.baseAngle) * (Pi / 180);
	const double p[3] = { vp.Pos.X * std::cos(ang) - vp.Pos.Y * std::sin(ang), plane.ZatPoint(0, 0) - vp.Pos.Z,
		vp.Pos.X * std::sin(ang) + vp.Pos.Y * std::cos(ang) };
	const double ang2 = ang - Pi / 2 - planeang;
	const double m[3] = { ys * std::cos(ang2),
		plane.ZatPoint(vp.Pos.X + ys * std::sin(planeang), vp.Pos.Y + ys * std::cos(planeang)) - heightAtView,
		ys * std::sin(ang2) };
	const double n[3] = { xs * std::sin(ang2),
		-(plane.ZatPoint(vp.Pos.X - xs * std::cos(planeang), vp.Pos.Y + xs * std::sin(planeang)) - heightAtView),
		-xs * std::cos(ang2) };
	auto cross = [](const double* a, const double* b, double* out) {
		out[0] = a[1] * b[2] - a[2] * b[1];
		out[1] = a[2] * b[0] - a[0] * b[2];
		out[2] = a[0] * b[1] - a[1] * b[0];
	};
	double gu[3], gv[3], gz[3];
	cross(p, m, gu);
	cross(p, n, gv);
	cross(m, n, gz);
	for (double* g : { gu, gv, gz })
	{
		g[1] *= viewport->invYAspectMul;
		g[2] *= viewport->focalLengthX;
	}
	for (int i = 0; i < 3; i++)
	{
		gu[i] *= 4294967296.0;
		gv[i] *= 4294967296.0;
	}
	if (mirror)
	{
		gu[0] = -gu[0];
		gv[0] = -gv[0];
		gz[0] = -gz[0];
	}
	for (int i = 0; i < 3; i++)
	{
		gradientU[i] = float(gu[i]);
		gradientV[i] = float(gv[i]);
		gradientZ[i] = float(gz[i]);
	}

	foggy = LevelFoggy(vp.Level) || (colormap != nullptr && (uint32_t(colormap->fadeColor) & 0xFFFFFF) != 0);
	const double vis = thread->light->SlopePlaneGlobVis(foggy);
	const double dist = std::fabs(heightAtView - vp.Pos.Z);
	slopeLight = dist > 0 ? float(lxscale / 65536.0 * lyscale * vis / dist) : 0.0f;
	if (plane.normal.Z > 0)
		slopeLight = -slopeLight;

	const CameraLight* cameraLight = &thread->viewport->cameraLight;
	lightLevel = pl->planeLight;
	if (cameraLight->fixedLightLevel < 0)
	{
		baseColormap = colormap;
		if (cameraLight->fixedColormap != nullptr)
		{
			drawerargs.SetBaseColormap(cameraLight->fixedColormap);
			drawerargs.SetLight(0.0f, 0);
		}
		planeShade = cameraLight->fixedColormap == nullptr;
	}
	else
	{
		baseColormap = r_fullbrightignoresectorcolor ? &fullbrightColormap : colormap;
		drawerargs.SetBaseColormap(baseColormap);
		drawerargs.SetLight(0.0f, (cameraLight->fixedLightLevel << 8) & ~0xFFFF);
		planeShade = false;
	}
	if (tex->GetHeightBits() == 0)
		gradientV[0] = gradientV[1] = gradientV[2] = 0;
	if (tex->GetWidthBits() == 0)
		gradientU[0] = gradientU[1] = gradientU[2] = 0;
	lightList = pl->planeLights;
	RenderLines(pl);
}

void RenderSlopePlane::RenderLine(int y, int x1, int x2)
{
	if (x1 < 0 || x2 < x1 || x2 >= ViewWidth || y < 0 || y >= ViewHeight)
		return;
	drawerargs.lights = nullptr;
	drawerargs.lightCount = 0;
	if (r_dynlights && lightList != nullptr)
		SetSpanLights(y, x1, x2);
	drawerargs.DrawTiltedSpan(thread, y, x1, x2, gradientZ, gradientU, gradientV, planeShade, lightLevel, foggy,
		slopeLight, originU, originV, baseColormap);
}

void RenderSlopePlane::SetSpanLights(int y, int x1, int x2)
{
	RenderViewport* viewport = thread->viewport.get();
	const FRenderViewpoint& vp = viewport->viewpoint;
	// The drawer divides (a, b) by m for the pixel's view position and takes
	// 1 / m as its depth: a and b are the ray's slopes, m the inverse depth
	// where the ray meets the plane; all three are linear along the row.
	const double dy = (viewport->centerY - 0.5 - y) / viewport->focalLengthY;
	auto rayX = [&](int column) { return (column + 0.5 - viewport->centerX) / viewport->focalLengthX; };
	auto inverseDepth = [&](double dx) {
		const double denominator = viewNormal[0] * dx + viewNormal[1] * dy + viewNormal[2];
		return viewPlaneD != 0 ? -denominator / viewPlaneD : 0.0;
	};
	const double startX = rayX(x1), endX = rayX(x2);
	const double startM = inverseDepth(startX), endM = inverseDepth(endX);
	drawerargs.viewPos[0] = float(startX);
	drawerargs.viewPos[1] = float(dy);
	drawerargs.viewPos[2] = float(startM);
	const double span = x2 > x1 ? double(x2 - x1) : 1.0;
	drawerargs.viewPosStep[0] = float((endX - startX) / span);
	drawerargs.viewPosStep[1] = 0;
	drawerargs.viewPosStep[2] = float((endM - startM) / span);
	for (int i = 0; i < 3; i++)
		drawerargs.normal[i] = float(viewNormal[i]);

	SetLightEntries(thread, lightList, drawerargs, [&](const FDynamicLight& light, LightEntry& entry) {
		if (light.intensity <= 0)
			return false;
		const double lx = light.Pos.X - vp.Pos.X, ly = light.Pos.Y - vp.Pos.Y;
		entry.color = LightEntryColor(light);
		entry.a = float(lx * vp.Sin - ly * vp.Cos);
		entry.b = float(light.Pos.Z - vp.Pos.Z);
		entry.c = float(lx * vp.Cos + ly * vp.Sin);
		// Negative for lights that fade with the angle to the plane.
		entry.d = float(light.IsAttenuated() ? -128.0 / light.intensity : 128.0 / light.intensity);
		return true;
	});
}

// --- skies ---------------------------------------------------------------------------------

RenderSkyPlane::RenderSkyPlane(RenderThread* thread) : thread(thread)
{
	RenderViewport* viewport = thread->viewport.get();
	FLevelLocals* level = viewport->viewpoint.Level;
	if (level == nullptr)
		return;
	sky1 = GetPalettedSWTexture(level->skytexture1, true, false, true);
	sky2 = GetPalettedSWTexture(level->skytexture2, true, false, true);
	if (sky1 == nullptr || sky2 == nullptr)
		return;

	FGameTexture* game1 = sky1->GetGameTexture();
	const double h = game1 != nullptr ? game1->GetDisplayHeight() : sky1->GetPhysicalHeight();
	if (cl_oldfreelooklimit)
		skyLookOffset = 0;
	else if (h == 256)
		skyLookOffset = 166;
	else if (h >= 240)
		skyLookOffset = 150;
	else if (h < 200)
		skyLookOffset = 138;
	else
		skyLookOffset = 110;

	skyBaseMid = 0;
	if (h >= 128 && h < 200)
	{
		skyBaseMid = -28;
	}
	else if (h >= 200)
	{
		skyBaseMid = sky1->GetScaleY() * (200 - h);
		if (r_skymode == 2 && !(level->flags & LEVEL_FORCETILEDSKY) && game1 != nullptr)
			skyBaseMid += game1->GetSkyOffset();
	}

	if (ViewWidth > 0 && FreelookViewHeight > 0)
	{
		skyRowStep = float(200.0 / FreelookViewHeight) * float(viewport->viewpoint.FieldOfView / 90);
		skyRowScale = FreelookViewHeight * 0.005 * float(90 / viewport->viewpoint.FieldOfView);
	}
	if (level->skystretch)
	{
		skyRowStep = float(skyRowStep * h / (skyLookOffset + 228));
		skyBaseMid = skyBaseMid * h / (skyLookOffset + 228);
		skyRowScale = skyRowScale * (skyLookOffset + 228) / h;
	}

	FGameTexture* game2 = sky2->GetGameTexture();
	const int w1 = game1 != nullptr ? game1->GetTexelWidth() : sky1->GetPhysicalWidth();
	const int w2 = game2 != nullptr ? game2->GetTexelWidth() : sky2->GetPhysicalWidth();
	sky1Circumference = std::max(w1, int(sky1->GetScaleX() * 1024));
	sky2Circumference = std::max(w2, int(sky2->GetScaleY() * 1024));
}

void RenderSkyPlane::Render(VisiblePlane* pl)
{
	RenderViewport* viewport = thread->viewport.get();
	FLevelLocals* level = viewport->viewpoint.Level;
	if (level == nullptr || sky1 == nullptr || sky2 == nullptr)
		return;

	skyColumnMid = skyBaseMid;
	skyYaw = uint32_t(int64_t(std::llround(viewport->viewpoint.Angles.Yaw.Degrees() * (4294967296.0 / 360))));
	double frontPos = 0, backPos = 0;
	skyMirrorMask = 0;
	backSky = nullptr;

	bool standard = (pl->skyOrFakeAlpha & 0x40000000) == 0;
	if (!standard && pl->skyOrFakeAlpha == 0x40000000)
	{
		frontSky = sky2;
		frontPos = level->sky2pos;
		frontCircumference = sky2Circumference;
	}
	else if (!standard)
	{
		const int lineIndex = (pl->skyOrFakeAlpha & ~0x40000000) - 1;
		FSoftwareTexture* tex = nullptr;
		const side_t* side = nullptr;
		int part = side_t::top;
		if (lineIndex >= 0 && unsigned(lineIndex) < level->lines.Size() && level->lines[lineIndex].sidedef[0] != nullptr)
		{
			const line_t* line = &level->lines[lineIndex];
			side = line->sidedef[0];
			part = (level->flags & LEVEL_SWAPSKIES) && side->GetTexture(side_t::bottom).isValid() ? side_t::bottom
																								 : side_t::top;
			tex = GetPalettedSWTexture(side->GetTexture(part), true, false, true);
			if (tex != nullptr)
			{
				frontSky = tex;
				skyYaw += uint32_t(int32_t(std::lround(side->textures[part].xOffset * 65536.0)));
				skyColumnMid = side->textures[part].yOffset - 28;
				skyMirrorMask = line->args[2] == 0 ? 0xFFFFFFFF : 0;
				FGameTexture* game = tex->GetGameTexture();
				const int w = game != nullptr ? game->GetTexelWidth() : tex->GetPhysicalWidth();
				frontCircumference = std::max(w, int(side->textures[part].xScale * 1024));
				if (level->skystretch && game != nullptr)
					skyColumnMid = skyColumnMid * game->GetDisplayHeight() / (skyLookOffset + 228);
			}
		}
		standard = tex == nullptr;
	}
	if (standard)
	{
		const bool doubleSky = (level->flags & LEVEL_DOUBLESKY) != 0;
		frontSky = (level->flags & LEVEL_SWAPSKIES) && !doubleSky ? sky2 : sky1;
		backSky = doubleSky ? sky2 : nullptr;
		skyMirrorMask = 0;
		frontPos = level->sky1pos;
		backPos = level->sky2pos;
		frontCircumference = frontSky == sky2 ? sky2Circumference : sky1Circumference;
		backCircumference = sky2Circumference;
	}

	frontStart = int(std::fmod(frontPos, frontCircumference * 65536.0));
	if (backSky != nullptr)
		backStart = int(std::fmod(backPos, backCircumference * 65536.0));

	drawerargs.SetStyle(thread->viewport->cameraLight);
	// The front texture is the same for every column of the plane: its cap
	// colours are fetched once, not under the shared load lock per column.
	const std::pair<PalEntry, PalEntry> caps = thread->GetSkyCapColor(frontSky);
	drawerargs.solidTopColor = caps.first;
	drawerargs.solidBottomColor = caps.second;
	DrawSky(pl);
}

void RenderSkyPlane::DrawSky(VisiblePlane* pl)
{
	const int height = ViewHeight;
	const int minX = std::max(pl->minX, 0);
	const int maxX = std::min(pl->maxX, std::min(ViewWidth, 12000));
	for (int x = minX; x < maxX; x++)
	{
		if (pl->planeTop[x] == 0x7FFF)
			continue;
		const int y1 = std::clamp<int>(pl->planeTop[x], 0, height);
		const int y2 = std::clamp<int>(pl->planeBottom[x], 0, height);
		if (y1 < y2)
			DrawSkyColumn(x, y1, y2);
	}
}

void RenderSkyPlane::DrawSkyColumn(int start_x, int y1, int y2)
{
	RenderViewport* viewport = thread->viewport.get();
	FGameTexture* game = frontSky->GetGameTexture();
	const double texHeight = game != nullptr ? game->GetTexelHeight() : frontSky->GetPhysicalHeight();
	const double yrepeat = frontSky->GetScaleY();
	double texturemid;
	if ((1 << frontSky->GetHeightBits()) == int(texHeight))
	{
		texturemid = yrepeat * skyColumnMid + texHeight;
	}
	else
	{
		const double iscale = (1 - viewport->centerY) / (skyRowScale * yrepeat);
		double topfrac = std::fmod(iscale + skyColumnMid, texHeight);
		if (topfrac < 0)
			topfrac += texHeight;
		texturemid = topfrac - iscale;
	}
	DrawSkyColumnStripe(start_x, y1, y2, 1.0, texturemid, yrepeat);
}

void RenderSkyPlane::DrawSkyColumnStripe(int start_x, int y1, int y2, double /*scale*/, double texturemid,
	double yrepeat)
{
	RenderViewport* viewport = thread->viewport.get();
	const bool mirror = (thread->portal->viewMirrorFlags & 1) != 0;
	const int column = mirror ? ViewWidth - start_x : start_x;
	uint32_t angle;
	if (r_linearsky)
		angle = skyYaw + uint32_t(int64_t((0.5 - double(column) / ViewWidth) * 1073741824.0
			* viewport->viewWindow.FocalTangent));
	else
		angle = skyYaw + viewport->xToViewAngle[std::clamp(column, 0, ViewWidth)];
	angle ^= skyMirrorMask;

	const uint32_t frontColumn = uint32_t(frontStart) + uint32_t((uint64_t(uint32_t(frontCircumference)) * angle) >> 16);
	drawerargs.SetFrontTexture(thread, frontSky, frontColumn);
	if (backSky != nullptr)
	{
		const uint32_t backColumn = uint32_t(backStart) + uint32_t((uint64_t(uint32_t(backCircumference)) * angle) >> 16);
		drawerargs.SetBackTexture(thread, backSky, backColumn);
	}
	else
	{
		drawerargs.SetBackTexture(thread, nullptr, 0);
	}

	FGameTexture* game = frontSky->GetGameTexture();
	const double texHeight = game != nullptr ? game->GetTexelHeight() : frontSky->GetPhysicalHeight();
	drawerargs.textureFrac = uint32_t(int32_t(
		(skyRowStep * yrepeat * (y1 + 0.5 - viewport->centerY) + texturemid) * 16777216.0 / texHeight));
	drawerargs.textureStep = uint32_t(int32_t(skyRowStep * yrepeat * 16777216.0 / texHeight));
	drawerargs.SetDest(viewport, start_x, y1);
	drawerargs.count = y2 - y1;
	FLevelLocals* level = viewport->viewpoint.Level;
	drawerargs.fadeSky = r_skymode == 2 && level != nullptr && !(level->flags & LEVEL_FORCETILEDSKY);
	if (backSky == nullptr)
		drawerargs.DrawSingleSkyColumn(thread);
	else
		drawerargs.DrawDoubleSkyColumn(thread);
}

}
