// The horizon portals: a plane drawn out to the horizon from the viewer,
// and the sector portals that show their origin sector's planes so.
#include <algorithm>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_level.h"
#include "render/scene/light_settings.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "render/scene/render_stats.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

constexpr float HorizonExtent = 32768.f;
constexpr float TileSize = 4096.f;
constexpr int TilesPerSide = 16;
constexpr unsigned TileVertexCount = 4;
constexpr unsigned SkirtVertexCount = 10;

HWSectorPlane SectorPlaneOf(const HWHorizonInfo& info)
{
	HWSectorPlane plane;
	plane.texture = info.texture;
	plane.plane = info.plane;
	plane.Texheight = float(info.texheight);
	plane.Angle = float(info.xform.Angle + info.xform.baseAngle);
	plane.OffsX = float(info.xform.xOffs);
	plane.OffsY = float(info.xform.yOffs + info.xform.baseyOffs);
	plane.ScaleX = float(info.xform.xScale);
	plane.ScaleY = float(info.xform.yScale);
	return plane;
}

} // namespace

HWHorizonPortal::HWHorizonPortal(FPortalSceneState* state, HWHorizonInfo* origin, FRenderViewpoint& viewpoint)
	: HWPortal(state), origin(origin)
{
	FFlatVertexBuffer* buffer = activeFrameBuffer != nullptr ? activeFrameBuffer->flatVertices : nullptr;
	if (buffer == nullptr) return;
	auto [vertex, first] = buffer->AllocVertices(VertexCount);
	if (vertex == nullptr) return;
	vertexIndex = first;

	const float viewX = float(viewpoint.Pos.X);
	const float viewY = float(viewpoint.Pos.Y);
	const float viewZ = float(viewpoint.Pos.Z);
	const float height = float(origin->texheight);

	for (int row = 0; row < TilesPerSide; row++)
	{
		const float y = viewY - HorizonExtent + row * TileSize;
		for (int column = 0; column < TilesPerSide; column++)
		{
			const float x = viewX - HorizonExtent + column * TileSize;
			const float u = x / 64.f;
			const float v = -y / 64.f;
			vertex[0].Set(x, height, y, u, v);
			vertex[1].Set(x + TileSize, height, y, u + 64.f, v);
			vertex[2].Set(x, height, y + TileSize, u, v - 64.f);
			vertex[3].Set(x + TileSize, height, y + TileSize, u + 64.f, v - 64.f);
			vertex += TileVertexCount;
		}
	}

	// The skirt closes the gap between the plane's far edge and eye level.
	const float corners[5][2] = {{viewX - HorizonExtent, viewY - HorizonExtent}, {viewX - HorizonExtent, viewY + HorizonExtent},
		{viewX + HorizonExtent, viewY + HorizonExtent}, {viewX + HorizonExtent, viewY - HorizonExtent},
		{viewX - HorizonExtent, viewY - HorizonExtent}};
	const float skirtU[5] = {512.f, -512.f, 512.f, -512.f, 512.f};
	for (int i = 0; i < 5; i++)
	{
		vertex[0].Set(corners[i][0], height, corners[i][1], skirtU[i], 0);
		vertex[1].Set(corners[i][0], viewZ, corners[i][1], skirtU[i], height - viewZ);
		vertex += 2;
	}
}

void HWHorizonPortal::DrawContents(HWDrawInfo* di, FRenderState& state)
{
	portalTime.Clock();
	FGameTexture* texture = origin->texture.isValid() ? TexMan.GetTranslatedGameTexture(origin->texture) : nullptr;
	if (texture == nullptr || texture->GetUseType() == TexUse_Null)
	{
		state.ClearScreen();
		portalTime.Unclock();
		return;
	}
	if (vertexIndex == 0xFFFFFFFF)
	{
		portalTime.Unclock();
		return;
	}

	di->viewUniforms.uCameraPos =
		FVector4(float(di->view.Pos.X), float(di->view.Pos.Z), float(di->view.Pos.Y), 0.f);
	if (texture->GetFlags() & GTex_Fullbright)
	{
		SetColor(state, di->level, di->lightMode, 255, 0, false, origin->colormap, 1.f);
		SetFog(state, di->level, di->lightMode, 255, 0, false, &origin->colormap, false);
	}
	else
	{
		const int rel = di->view.ExtraLight * gl_weaponlight;
		SetColor(state, di->level, di->lightMode, origin->lightlevel, rel, FullbrightScene(di), origin->colormap, 1.f);
		SetFog(state, di->level, di->lightMode, origin->lightlevel, rel, FullbrightScene(di), &origin->colormap, false);
	}

	state.EnableBrightmap(true);
	state.SetMaterial(texture, 1, 0, 0, 0, -1);
	state.SetObjectColor(PalEntry(origin->specialcolor));
	HWSectorPlane plane = SectorPlaneOf(*origin);
	SetPlaneTextureRotation(state, &plane, texture);
	state.SetAlphaTest(Alpha_GEqual, 0.f);
	state.SetRenderStyle(STYLE_Source);

	for (int i = 0; i < TilesPerSide * TilesPerSide; i++)
	{
		state.Draw(DT_TriangleStrip, int(vertexIndex + unsigned(i) * TileVertexCount), int(TileVertexCount), true);
	}
	state.Draw(DT_TriangleStrip, int(vertexIndex + TilesPerSide * TilesPerSide * TileVertexCount), int(SkirtVertexCount),
		false);
	state.EnableTextureMatrix(false);
	portalTime.Unclock();
}

void HWEEHorizonPortal::DrawContents(HWDrawInfo* di, FRenderState& state)
{
	sector_t* sector = portal->mOrigin;
	if (sector == nullptr) return;
	const bool ceilingSky = sector->GetTexture(sector_t::ceiling) == skyflatnum;
	const bool floorSky = sector->GetTexture(sector_t::floor) == skyflatnum;

	if (ceilingSky || floorSky)
	{
		HWSkyInfo skyInfo;
		skyInfo.init(di, sector, sector_t::ceiling, sector->sky, PalEntry(0));
		HWSkyPortal sky(activeFrameBuffer != nullptr ? activeFrameBuffer->skyVertices : nullptr, sceneState, &skyInfo);
		sky.DrawContents(di, state);
	}

	const auto drawHorizon = [&](int which) {
		HWHorizonInfo horizon{};
		const secplane_t& plane = which == sector_t::ceiling ? sector->ceilingplane : sector->floorplane;
		horizon.plane = plane;
		horizon.texture = sector->GetTexture(which);
		horizon.xform = sector->planes[which].xform;
		horizon.texheight = which == sector_t::ceiling ? plane.fD() : -plane.fD();
		horizon.lightlevel =
			std::clamp(which == sector_t::ceiling ? sector->GetCeilingLight() : sector->GetFloorLight(), 0, 255);
		horizon.colormap = sector->Colormap;
		horizon.specialcolor = 0xffffffff;
		if (portal->mType == SectorPortalType::Plane)
		{
			const double distance = std::abs(horizon.texheight);
			horizon.texheight = which == sector_t::ceiling ? di->view.Pos.Z + distance : di->view.Pos.Z - distance;
		}
		HWHorizonPortal drawn(sceneState, &horizon, di->view);
		drawn.DrawContents(di, state);
	};
	if (!ceilingSky) drawHorizon(sector_t::ceiling);
	if (!floorSky) drawHorizon(sector_t::floor);
}
