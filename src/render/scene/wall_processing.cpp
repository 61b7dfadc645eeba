// From a seg to wall pieces: the tiers of a line side with their texture
// placement and light, horizons, mirrors and line portals, and the hand-off
// of every finished piece to the draw lists, a portal or the mesh lists.
#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "level/mapload/lightmap.h"
#include "level/setup/line_action_numbers.h"
#include "render/scene/draw_info.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/map_bits.h"
#include "render/scene/portal.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/wall.h"
#include "simulation/movement/extra_floors.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/render_style.h"

CVAR(Int, topskew, 0, 0)
CVAR(Int, midskew, 0, 0)
CVAR(Int, bottomskew, 0, 0)

const uint8_t WallPassClass[10] = {0, 1, 1, 2, 1, 3, 1, 2, 3, 2};

namespace
{

// The level's compatibility bit that draws single-patch textures raw.
constexpr uint32_t CompatRawMidTextures = 0x80000000;
// A subsector that the render hacks found malformed.
constexpr uint8_t SubsectorMalformed = 4;

int ClampLight(int light)
{
	return std::clamp(light, 0, 255);
}

float RoundToEven(float value)
{
	return std::nearbyint(value);
}

// The plane's skew between the line's ends, by the skew type.
float SkewOf(int skewType, float fch1, float fch2, float ffh1, float ffh2, float bch1, float bch2, float bfh1,
	float bfh2)
{
	switch (skewType)
	{
	case 1:
		return ffh2 - ffh1;
	case 2:
		return fch2 - fch1;
	case 3:
		return bfh2 - bfh1;
	case 4:
		return bch2 - bch1;
	default:
		return 0;
	}
}

} // namespace

HWWallDispatcher::HWWallDispatcher(HWDrawInfo* info)
	: Level(info->level), di(info), mh(nullptr), lightmode(info->lightMode)
{
}

bool HWWallDispatcher::isFullbrightScene() const
{
	return di != nullptr && (di->fullbrightFlags & 1) != 0;
}

namespace
{

int FirstSegOf(const side_t* side)
{
	return side != nullptr && side->segs.Size() > 0 ? side->segs[0]->segnum : -1;
}

} // namespace

// The render hacks take these requests after the traversal.
void HWWallDispatcher::AddUpperMissingTexture(side_t* side, subsector_t* sub, float height)
{
	LogSceneCall(ESceneCall::UpperMissingTexture, FirstSegOf(side), sub != nullptr ? sub->sector : nullptr, nullptr);
	if (di != nullptr)
		di->AddUpperMissingTexture(side, sub, height);
	else if (mh != nullptr)
		mh->upper.Push({side, sub, height});
}

void HWWallDispatcher::AddLowerMissingTexture(side_t* side, subsector_t* sub, float height)
{
	LogSceneCall(ESceneCall::LowerMissingTexture, FirstSegOf(side), sub != nullptr ? sub->sector : nullptr, nullptr);
	if (di != nullptr)
		di->AddLowerMissingTexture(side, sub, height);
	else if (mh != nullptr)
		mh->lower.Push({side, sub, height});
}

bool HWWall::IsPolyobjectSide() const
{
	return seg != nullptr && seg->sidedef != nullptr && (seg->sidedef->Flags & SidePolyobject) != 0;
}

bool HWWall::SetWallCoordinates(seg_t* seg, FTexCoordInfo* tci, float textureTop, float topLeft, float topRight,
	float bottomLeft, float bottomRight, float tOffset, float skew)
{
	float uOffset = 0;
	float lengthUnits = 0;
	float vScale = 0;
	if (texture != nullptr && tci != nullptr && tci->UnitsWide != 0)
	{
		const float length = seg->sidedef != nullptr ? float(seg->sidedef->TexelLength) : glseg.length();
		uOffset = tci->TextureOffset(tOffset) / float(tci->UnitsWide);
		lengthUnits = length / float(tci->UnitsWide);
	}
	if (texture != nullptr && tci != nullptr && tci->UnitsHigh != 0)
	{
		vScale = 1.f / float(tci->UnitsHigh);
	}

	texcoord source[4] = {};
	if (lightmapSurface != nullptr && lightmapSurface->Type != ST_NONE && lightmapSurface->TexCoords != nullptr)
	{
		for (int i = 0; i < 4; i++)
		{
			source[i].u = lightmapSurface->TexCoords[i * 2];
			source[i].v = lightmapSurface->TexCoords[i * 2 + 1];
		}
		lightmapIndex = float(lightmapSurface->LightmapNum);
	}
	else
	{
		lightmapIndex = -1;
	}

	const HWSeg original = glseg;
	const auto crossing = [&]() {
		return (bottomLeft - topLeft) / ((topRight - topLeft) - (bottomRight - bottomLeft));
	};

	if (topLeft >= bottomLeft)
	{
		zTop[0] = topLeft;
		zBottom[0] = bottomLeft;
		texCoords[UpperLeft].v = (textureTop - topLeft) * vScale;
		texCoords[LowerLeft].v = (textureTop - bottomLeft) * vScale;
		lightmapCoords[UpperLeft].v = source[UpperLeft].v;
		lightmapCoords[LowerLeft].v = source[LowerLeft].v;
	}
	else
	{
		// The planes cross: the piece starts where they meet.
		const float t = crossing();
		glseg.x1 = original.x1 + t * (original.x2 - original.x1);
		glseg.y1 = original.y1 + t * (original.y2 - original.y1);
		glseg.fracLeft = t;
		zTop[0] = zBottom[0] = topLeft + t * (topRight - topLeft);
		texCoords[UpperLeft].v = texCoords[LowerLeft].v = (textureTop - zTop[0]) * vScale;
		lightmapCoords[UpperLeft].v = source[UpperLeft].v + t * (source[UpperRight].v - source[UpperLeft].v);
		lightmapCoords[LowerLeft].v = source[LowerLeft].v + t * (source[LowerRight].v - source[LowerLeft].v);
	}

	if (topRight >= bottomRight)
	{
		zTop[1] = topRight;
		zBottom[1] = bottomRight;
		texCoords[UpperRight].v = (textureTop - topRight + skew) * vScale;
		texCoords[LowerRight].v = (textureTop - bottomRight + skew) * vScale;
		lightmapCoords[UpperRight].v = source[UpperRight].v;
		lightmapCoords[LowerRight].v = source[LowerRight].v;
	}
	else
	{
		const float t = crossing();
		glseg.x2 = original.x1 + t * (original.x2 - original.x1);
		glseg.y2 = original.y1 + t * (original.y2 - original.y1);
		glseg.fracRight = t;
		zTop[1] = zBottom[1] = topLeft + t * (topRight - topLeft);
		texCoords[UpperRight].v = texCoords[LowerRight].v = (textureTop - zTop[1] + skew) * vScale;
		lightmapCoords[UpperRight].v = source[UpperLeft].v + t * (source[UpperRight].v - source[UpperLeft].v);
		lightmapCoords[LowerRight].v = source[LowerLeft].v + t * (source[LowerRight].v - source[LowerLeft].v);
	}

	texCoords[UpperLeft].u = texCoords[LowerLeft].u = uOffset + lengthUnits * glseg.fracLeft;
	texCoords[UpperRight].u = texCoords[LowerRight].u = uOffset + lengthUnits * glseg.fracRight;
	lightmapCoords[UpperLeft].u = source[UpperLeft].u + (source[UpperRight].u - source[UpperLeft].u) * glseg.fracLeft;
	lightmapCoords[LowerLeft].u = source[LowerLeft].u + (source[LowerRight].u - source[LowerLeft].u) * glseg.fracLeft;
	lightmapCoords[UpperRight].u = source[UpperLeft].u + (source[UpperRight].u - source[UpperLeft].u) * glseg.fracRight;
	lightmapCoords[LowerRight].u = source[LowerLeft].u + (source[LowerRight].u - source[LowerLeft].u) * glseg.fracRight;

	if (TextureIsCanvas(texture)
		|| ((flags & HWF_CLAMPY)
			&& (texCoords[UpperLeft].v > texCoords[LowerLeft].v || texCoords[UpperRight].v > texCoords[LowerRight].v)))
	{
		for (texcoord& corner : texCoords) corner.v += 1.f;
	}
	return true;
}

void HWWall::CheckTexturePosition(FTexCoordInfo* tci)
{
	if (TextureIsCanvas(texture)) return;
	texcoord& ul = texCoords[UpperLeft];
	texcoord& ur = texCoords[UpperRight];
	texcoord& ll = texCoords[LowerLeft];
	texcoord& lr = texCoords[LowerRight];

	// Whole texture repeats change nothing on screen; keeping the numbers
	// small keeps them precise, and a piece that shows exactly one repeat
	// can be clamped against bleeding from the next.
	if (tci->Scale[1] > 0)
	{
		const float sub = RoundToEven(std::min(ul.v, ur.v));
		for (texcoord& corner : texCoords) corner.v -= sub;
		if ((ul.v == 0 && ur.v == 0 && ll.v <= 1 && lr.v <= 1) || (ul.v >= 0 && ur.v >= 0 && ll.v == 1 && lr.v == 1))
		{
			flags |= HWF_CLAMPY;
		}
	}
	else
	{
		const float sub = RoundToEven(std::min(ll.v, lr.v));
		for (texcoord& corner : texCoords) corner.v -= sub;
		if ((ll.v == 0 && lr.v == 0 && ul.v <= 1 && ur.v <= 1) || (ll.v >= 0 && lr.v >= 0 && ul.v == 1 && ur.v == 1))
		{
			flags |= HWF_CLAMPY;
		}
	}

	if (seg != nullptr && seg->frontsector != nullptr && seg->frontsector->special == 90)
	{
		// Skybox sectors show one texture per wall, never a repeat.
		const float sub = RoundToEven(ul.u);
		for (texcoord& corner : texCoords) corner.u -= sub;
		if ((ul.u == 0 && ll.u == 0 && ur.u <= 1 && lr.u <= 1) || (ul.u >= 0 && ll.u >= 0 && ur.u == 1 && lr.u == 1))
		{
			flags |= HWF_CLAMPX;
		}
	}
}

void HWWall::DoTexture(HWWallDispatcher* di, int wallType, seg_t* seg, int peg, float ceilingRef, float floorRef,
	float topLeft, float topRight, float bottomLeft, float bottomRight, float vOffset, float skew)
{
	if (topLeft <= bottomLeft && topRight <= bottomRight) return;

	const HWSeg savedSeg = glseg;
	const uint16_t savedFlags = flags;
	type = uint8_t(wallType);
	const int tier = wallType == WallUpper ? side_t::top : wallType == WallLower ? side_t::bottom : side_t::mid;
	side_t* side = seg->sidedef;
	lightmapSurface = side->lightmap != nullptr && wallType >= 1 && wallType <= 4 ? &side->lightmap[wallType - 1] : nullptr;

	FTexCoordInfo tci;
	tci.GetFromTexture(texture, float(side->textures[tier].xScale), float(side->textures[tier].yScale),
		(di->Level->flags3 & LevelForceWorldPanning) != 0);
	const float rowOffset = tci.RowOffset(float(side->textures[tier].yOffset));
	const float textureTop = peg ? floorRef + rowOffset + float(tci.UnitsHigh) - vOffset : ceilingRef + rowOffset;

	SetWallCoordinates(seg, &tci, textureTop, topLeft, topRight, bottomLeft, bottomRight,
		float(side->textures[tier].xOffset), skew);

	if (wallType == WallMiddleOneSided && seg->linedef->special == Line_Mirror && gl_mirrors
		&& !(di->Level->forcedbcompatflags & BCOMPATF_NOMIRRORS))
	{
		PutPortal(di, PortalMirror, -1);
	}
	else
	{
		CheckTexturePosition(&tci);
		sector_t* sector = sub != nullptr ? sub->sector : seg->frontsector;
		if (sector->e != nullptr && sector->e->lightList.Size() > 0 && !di->isFullbrightScene())
			SplitWall(di, sector, false);
		else
			PutWall(di, false);
	}

	glseg = savedSeg;
	flags = savedFlags;
}

void HWWall::PutWall(HWWallDispatcher* di, bool translucent)
{
	if (texture != nullptr && WallPassClass[type] == 2 && TextureIsTranslucent(texture)) translucent = true;
	if (translucent) flags |= HWF_TRANSLUCENT;

	bool dropped = false;
	if (di->di != nullptr)
	{
		HWDrawInfo* info = di->di;
		const bool fullbright = di->isFullbrightScene();
		if (translucent)
		{
			const line_t* line = seg->linedef;
			const double midX = line->v1->fX() + line->delta.X / 2;
			const double midY = line->v1->fY() + line->delta.Y / 2;
			const double dx = info->view.Pos.X - midX;
			const double dy = info->view.Pos.Y - midY;
			viewDistance = float(dx * dx + dy * dy);
		}
		if (fullbright)
		{
			if (texture == nullptr)
			{
				dropped = true;
			}
			else
			{
				colormap.LightColor = 0xFFFFFF;
				colormap.FadeColor = 0;
				colormap.Desaturation = 0;
			}
		}
		if (!dropped)
		{
			if (fullbright || ((colormap.LightColor & 0xFFFFFF) == 0xFFFFFF && lightLevel == 255)) flags &= ~HWF_GLOW;
			const bool hasLights = di->Level != nullptr && di->Level->lights != nullptr;
			if (!BuffersArePersistent())
			{
				if (hasLights && !fullbright && texture != nullptr) SetupLights(info, lightdata);
				MakeVertices(translucent);
			}
			const bool decalSurface = WallPassClass[type] == 1 || (type == Wall3DBlock && !TextureIsMasked(texture));
			if (decalSurface && seg->sidedef != nullptr && seg->sidedef->AttachedDecals != nullptr)
			{
				if (BuffersArePersistent() && hasLights && !fullbright && texture != nullptr) SetupLights(info, lightdata);
				ProcessDecals(info);
			}
		}
	}

	if (!dropped)
	{
		if (di->di != nullptr)
			di->di->AddWall(this);
		else if (di->mh != nullptr)
			(translucent ? di->mh->translucent : di->mh->list).Push(*this);
	}

	lightList = nullptr;
	vertexCount = 0;
	dynLightIndex = -1;
	flags &= ~HWF_TRANSLUCENT;
}

void HWWall::Put3DWall(HWWallDispatcher* di, lightlist_t* entry, bool translucent)
{
	const sector_t* sideSector = seg->sidedef != nullptr ? seg->sidedef->sector : nullptr;
	if (sideSector == nullptr || entry->lightLevelRef != &sideSector->lightlevel)
	{
		if (entry->lightLevelRef != nullptr) lightLevel = int16_t(ClampLight(*entry->lightLevelRef));
	}
	colormap.LightColor = entry->colormap.LightColor;
	colormap.Desaturation = entry->colormap.Desaturation;
	colormap.BlendFactor = entry->colormap.BlendFactor;
	if (entry->shadowCaster != nullptr && (entry->shadowCaster->flags & FF_NOSHADE_BLEND)
		&& entry->colormap.FadeColor != 0)
	{
		colormap.FadeColor = entry->colormap.FadeColor;
		colormap.FogDensity = entry->colormap.FogDensity;
	}
	PutWall(di, translucent);
}

void HWWall::SplitWall(HWWallDispatcher* di, sector_t* frontsector, bool translucent)
{
	if (glseg.x1 == glseg.x2 && glseg.y1 == glseg.y2) return;
	TArray<lightlist_t>& lightlist = frontsector->e->lightList;
	const int16_t savedLight = lightLevel;
	const FColormap savedColormap = colormap;
	bool finished = false;

	for (unsigned i = 0; lightlist.Size() >= 2 && i < lightlist.Size() - 1 && !finished; i++)
	{
		const float lightLeft = float(lightlist[i + 1].plane.ZatPoint(glseg.x1, glseg.y1));
		const float lightRight = float(lightlist[i + 1].plane.ZatPoint(glseg.x2, glseg.y2));
		if (lightLeft >= zTop[0] && lightRight >= zTop[1]) continue;

		const bool crossesTop = (lightLeft > zTop[0] && lightRight < zTop[1]) || (lightLeft < zTop[0] && lightRight > zTop[1]);
		const bool crossesBottom =
			(lightLeft > zBottom[0] && lightRight < zBottom[1]) || (lightLeft < zBottom[0] && lightRight > zBottom[1]);
		if (crossesTop || crossesBottom)
		{
			// A sloped band boundary: the whole piece is drawn band by band
			// with split planes instead.
			lightList = &lightlist;
			PutWall(di, translucent);
			finished = true;
			break;
		}
		if (lightLeft <= zBottom[0] && lightRight <= zBottom[1])
		{
			Put3DWall(di, &lightlist[i], translucent);
			finished = true;
			break;
		}
		if (lightLeft <= zTop[0] && lightRight <= zTop[1] && (lightLeft != zTop[0] || lightRight != zTop[1]))
		{
			HWWall copy = *this;
			copy.flags |= HWF_NOSPLITLOWER;
			flags |= HWF_NOSPLITUPPER;
			const auto cut = [](float top, float bottom, float topValue, float bottomValue, float height) {
				return top == bottom ? topValue : topValue + (top - height) / (top - bottom) * (bottomValue - topValue);
			};
			const float leftV = cut(zTop[0], zBottom[0], texCoords[UpperLeft].v, texCoords[LowerLeft].v, lightLeft);
			const float rightV = cut(zTop[1], zBottom[1], texCoords[UpperRight].v, texCoords[LowerRight].v, lightRight);
			const float leftLV =
				cut(zTop[0], zBottom[0], lightmapCoords[UpperLeft].v, lightmapCoords[LowerLeft].v, lightLeft);
			const float rightLV =
				cut(zTop[1], zBottom[1], lightmapCoords[UpperRight].v, lightmapCoords[LowerRight].v, lightRight);
			copy.zBottom[0] = zTop[0] = lightLeft;
			copy.zBottom[1] = zTop[1] = lightRight;
			copy.texCoords[LowerLeft].v = texCoords[UpperLeft].v = leftV;
			copy.texCoords[LowerRight].v = texCoords[UpperRight].v = rightV;
			copy.lightmapCoords[LowerLeft].v = lightmapCoords[UpperLeft].v = leftLV;
			copy.lightmapCoords[LowerRight].v = lightmapCoords[UpperRight].v = rightLV;
			copy.Put3DWall(di, &lightlist[i], translucent);
			if (zTop[0] == zBottom[0] && zTop[1] == zBottom[1])
			{
				finished = true;
				break;
			}
		}
	}
	if (!finished) Put3DWall(di, &lightlist[lightlist.Size() - 1], translucent);

	lightLevel = savedLight;
	colormap = savedColormap;
	flags &= ~HWF_NOSPLITUPPER;
	lightList = nullptr;
}

void HWWall::PutPortal(HWWallDispatcher* di, int kind, int plane)
{
	if (di->di == nullptr)
	{
		portalKind = kind;
		portalPlane = plane;
		if (di->mh != nullptr) di->mh->portals.Push(*this);
		return;
	}

	HWDrawInfo* info = di->di;
	MakeVertices(false);
	HWPortal* portal = nullptr;
	switch (kind)
	{
	case PortalSky:
		if (sky == nullptr) return;
		sky = portalState.UniqueSky(sky);
		portal = info->FindPortal(sky);
		if (portal == nullptr)
		{
			portal = new HWSkyPortal(activeFrameBuffer->skyVertices, &portalState, sky);
			info->portals.Push(portal);
		}
		break;

	case PortalHorizon:
		if (horizon == nullptr) return;
		horizon = portalState.UniqueHorizon(horizon);
		portal = info->FindPortal(horizon);
		if (portal == nullptr)
		{
			portal = new HWHorizonPortal(&portalState, horizon, info->view);
			info->portals.Push(portal);
		}
		break;

	case PortalSkybox:
		if (secportal == nullptr) return;
		portal = info->FindPortal(secportal);
		if (portal == nullptr)
		{
			if (secportal->mType == PORTS_SKYVIEWPOINT)
				portal = new HWSkyboxPortal(&portalState, secportal);
			else
				portal = new HWEEHorizonPortal(&portalState, secportal);
			info->portals.Push(portal);
		}
		break;

	case PortalSectorStack:
		if (portalGroup == nullptr) return;
		portal = info->FindPortal(portalGroup);
		if (portal == nullptr)
		{
			portal = new HWSectorStackPortal(&portalState, portalGroup);
			info->portals.Push(portal);
		}
		break;

	case PortalPlaneMirror:
	{
		if (planeMirror == nullptr) return;
		const FRenderViewpoint& view = info->view;
		const DVector3& normal = planeMirror->normal;
		if (view.IsOrtho())
		{
			const double dot =
				view.ViewVector3D.X * normal.X + view.ViewVector3D.Y * normal.Y + view.ViewVector3D.Z * normal.Z;
			if (!(dot < 0)) return;
		}
		else if (portalState.planeMirrorSide * normal.Z > 0)
		{
			return;
		}
		planeMirror = portalState.UniquePlaneMirror(planeMirror);
		portal = info->FindPortal(planeMirror);
		if (portal == nullptr)
		{
			portal = new HWPlaneMirrorPortal(&portalState, planeMirror);
			info->portals.Push(portal);
		}
		break;
	}

	case PortalMirror:
		if (seg == nullptr || seg->linedef == nullptr) return;
		portal = info->FindPortal(seg->linedef);
		if (portal == nullptr)
		{
			portal = new HWMirrorPortal(&portalState, seg->linedef);
			info->portals.Push(portal);
		}
		break;

	case PortalLineToLine:
		if (lineportal == nullptr) return;
		portal = info->FindPortal(lineportal);
		if (portal == nullptr)
		{
			if (lineportal->portals.Size() > 0)
			{
				FLinePortal* first = lineportal->portals[0];
				if (first->mDestination != nullptr && unsigned(first->mDestination->portalindex) < di->Level->linePortals.Size())
				{
					info->ProcessActorsInPortal(
						di->Level->linePortals[unsigned(first->mDestination->portalindex)].mSpan, info->viewArea);
				}
			}
			portal = new HWLineToLinePortal(&portalState, lineportal);
			info->portals.Push(portal);
		}
		break;

	default:
		return;
	}

	portal->AddLine(this);
	if (kind == PortalMirror && gl_mirror_envmap) info->AddMirrorSurface(this);
	vertexCount = 0;
	if (plane != -1) portal->planesUsed |= 1 << plane;
}

void HWWall::DoHorizon(HWWallDispatcher* di, seg_t* seg, sector_t* fs, vertex_t* v1, vertex_t* v2)
{
	zTop[0] = zTop[1] = float(fs->GetPlaneTexZ(sector_t::ceiling));
	zBottom[0] = zBottom[1] = float(fs->GetPlaneTexZ(sector_t::floor));
	if (di->di == nullptr)
	{
		PutPortal(di, PortalHorizon, -1);
		return;
	}
	const double viewZ = di->di->view.Pos.Z;
	const auto horizonOf = [&](int which, HWHorizonInfo& info) {
		const secplane_t& plane = which == sector_t::ceiling ? fs->ceilingplane : fs->floorplane;
		info.plane = plane;
		info.texture = fs->GetTexture(which);
		info.xform = fs->planes[which].xform;
		info.texheight = which == sector_t::ceiling ? plane.fD() : -plane.fD();
		info.lightlevel = ClampLight(which == sector_t::ceiling ? fs->GetCeilingLight() : fs->GetFloorLight());
		info.colormap = fs->Colormap;
		info.specialcolor = fs->SpecialColors[which];
		if (fs->e != nullptr && fs->e->extraFloors.Size() > 0)
		{
			lightlist_t* light = P_GetPlaneLight(fs, &plane, which == sector_t::ceiling);
			if (light != nullptr)
			{
				if (!(fs->planes[which].Flags & sector_t::PLANEF_ABSLIGHTING) && light->lightLevelRef != nullptr)
					info.lightlevel = ClampLight(*light->lightLevelRef);
				info.colormap.LightColor = light->colormap.LightColor;
			}
		}
		if (di->isFullbrightScene()) info.colormap = FColormap();
	};

	if (fs->GetPlaneTexZ(sector_t::ceiling) > viewZ)
	{
		if (fs->GetPlaneTexZ(sector_t::floor) < viewZ) zBottom[0] = zBottom[1] = float(viewZ);
		if (fs->GetTexture(sector_t::ceiling) == skyflatnum)
		{
			SkyPlane(di, fs, sector_t::ceiling, false);
		}
		else
		{
			HWHorizonInfo info{};
			horizonOf(sector_t::ceiling, info);
			horizon = &info;
			PutPortal(di, PortalHorizon, -1);
		}
		zTop[0] = zTop[1] = zBottom[0];
	}
	if (viewZ > fs->GetPlaneTexZ(sector_t::floor))
	{
		zBottom[0] = zBottom[1] = float(fs->GetPlaneTexZ(sector_t::floor));
		if (fs->GetTexture(sector_t::floor) == skyflatnum)
		{
			SkyPlane(di, fs, sector_t::floor, false);
		}
		else
		{
			HWHorizonInfo info{};
			horizonOf(sector_t::floor, info);
			horizon = &info;
			PutPortal(di, PortalHorizon, -1);
		}
	}
}

// What Process learns of a seg before it fills in the tiers: its line and
// side, its sectors (the real ones, whose heights align the textures, and
// the ones the seg is drawn against), its ends and heights, its light and
// its line portal. The back heights are set for two-sided segs only.
struct HWWall::SegSetup
{
	FLevelLocals* level;
	seg_t* seg;
	side_t* side;
	line_t* line;
	bool polySide;
	sector_t* realFront;
	sector_t* realBack;
	sector_t* segFront;
	sector_t* segBack;
	float frontTexZ;
	float ceilingTexZ;
	vertex_t* v1;
	vertex_t* v2;
	int baseLight;
	bool foggy;
	FLinePortal* linePortal;
	bool isPortal;
	float fch1, fch2, ffh1, ffh2;
	float bch1 = 0, bch2 = 0, bfh1 = 0, bfh2 = 0;

	// The plane's skew between the line's ends, by the skew type.
	float Skew(int skewType) const { return SkewOf(skewType, fch1, fch2, ffh1, ffh2, bch1, bch2, bfh1, bfh2); }
	// A tier's own skew type, else the default one.
	int TierSkew(int tier, int fallback) const
	{
		return side->textures[tier].skew != 0 ? side->textures[tier].skew : fallback;
	}
};

void HWWall::Process(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, sector_t* backsector)
{
	LogSceneCall(ESceneCall::Wall, seg->segnum, frontsector, backsector);
	SegSetup setup;
	FLevelLocals* level = setup.level = di->Level;
	side_t* side = setup.side = seg->sidedef;
	line_t* line = setup.line = seg->linedef;
	setup.seg = seg;

	lightmapSurface = nullptr;
	this->seg = seg;
	this->frontsector = frontsector;
	this->backsector = backsector;
	vertexIndex = 0;
	vertexCount = 0;

	setup.polySide = (side->Flags & SidePolyobject) != 0;
	if (setup.polySide && seg->backsector != nullptr)
	{
		setup.realFront = setup.segFront = seg->frontsector;
		setup.realBack = setup.segBack = seg->backsector;
	}
	else
	{
		// Fake-flat copies align their textures to the true sector heights.
		setup.realFront = &level->sectors[unsigned(frontsector->sectornum)];
		setup.realBack = backsector != nullptr ? &level->sectors[unsigned(backsector->sectornum)] : nullptr;
		setup.segFront = frontsector;
		setup.segBack = backsector;
	}
	setup.frontTexZ = float(setup.realFront->GetPlaneTexZ(sector_t::floor));
	setup.ceilingTexZ = float(setup.realFront->GetPlaneTexZ(sector_t::ceiling));

	SetSegEnds(seg, setup);
	vertex_t* v1 = setup.v1;
	vertex_t* v2 = setup.v2;

	colormap = frontsector->Colormap;
	flags = 0;
	dynLightIndex = -1;
	lightList = nullptr;
	alpha = 1.f;
	renderStyle = STYLE_Normal;
	texture = nullptr;
	portalRecord = nullptr;
	setup.baseLight = ClampLight(frontsector->lightlevel);
	setup.foggy = (colormap.FadeColor & 0xFFFFFF) != 0 || (level->flags & LEVEL_HASFADETABLE);
	if (frontsector->GetWallGlow(topGlowColor, bottomGlowColor)) flags |= HWF_GLOW;

	zFloor[0] = float(setup.segFront->floorplane.ZatPoint(v1->fX(), v1->fY()));
	zFloor[1] = float(setup.segFront->floorplane.ZatPoint(v2->fX(), v2->fY()));
	zCeil[0] = float(setup.segFront->ceilingplane.ZatPoint(v1->fX(), v1->fY()));
	zCeil[1] = float(setup.segFront->ceilingplane.ZatPoint(v2->fX(), v2->fY()));

	if (line->special == Line_Horizon)
	{
		SkyNormal(di, frontsector, v1, v2);
		DoHorizon(di, seg, frontsector, v1, v2);
		return;
	}

	setup.linePortal =
		unsigned(line->portalindex) < level->linePortals.Size() ? &level->linePortals[unsigned(line->portalindex)] : nullptr;
	setup.isPortal = setup.linePortal != nullptr && (setup.linePortal->mFlags & 1) && side == line->sidedef[0];

	setup.fch1 = zCeil[0];
	setup.fch2 = zCeil[1];
	setup.ffh1 = zFloor[0];
	setup.ffh2 = zFloor[1];

	if (backsector != nullptr && ((line->flags & ML_TWOSIDED) || (line->flags & Line3DMidTex) || setup.isPortal))
	{
		ProcessTwoSided(di, setup);
		return;
	}
	ProcessOneSided(di, setup);
}

void HWWall::SetSegEnds(seg_t* seg, SegSetup& setup)
{
	const line_t* line = setup.line;
	vertex_t* v1;
	vertex_t* v2;
	if (setup.side == line->sidedef[0])
	{
		v1 = line->v1;
		v2 = line->v2;
	}
	else
	{
		v1 = line->v2;
		v2 = line->v1;
	}
	if (setup.polySide)
	{
		if (std::fabs(v1->fX() - v2->fX()) > std::fabs(v1->fY() - v2->fY()))
		{
			glseg.fracLeft = float((seg->v1->fX() - v1->fX()) / (v2->fX() - v1->fX()));
			glseg.fracRight = float((seg->v2->fX() - v1->fX()) / (v2->fX() - v1->fX()));
		}
		else
		{
			glseg.fracLeft = float((seg->v1->fY() - v1->fY()) / (v2->fY() - v1->fY()));
			glseg.fracRight = float((seg->v2->fY() - v1->fY()) / (v2->fY() - v1->fY()));
		}
		v1 = seg->v1;
		v2 = seg->v2;
	}
	else
	{
		glseg.fracLeft = 0;
		glseg.fracRight = 1;
		if (gl_seamless)
		{
			if (v1->dirty) v1->RecalcVertexHeights();
			if (v2->dirty) v2->RecalcVertexHeights();
		}
	}
	vertexes[0] = v1;
	vertexes[1] = v2;
	glseg.x1 = float(v1->fX());
	glseg.y1 = float(v1->fY());
	glseg.x2 = float(v2->fX());
	glseg.y2 = float(v2->fY());
	setup.v1 = v1;
	setup.v2 = v2;
}

void HWWall::SetTierLight(const SegSetup& setup, int tier)
{
	int rel = 0;
	const int light = ClampLight(setup.side->GetLightLevel(setup.foggy, setup.baseLight, tier, false, &rel));
	lightLevel = int16_t(light);
	if (setup.baseLight > 252)
		relLight = 0;
	else if (light - rel > 256)
		relLight = int16_t(rel - light + 256);
	else
		relLight = int16_t(rel);
}

void HWWall::ProcessTwoSided(HWWallDispatcher* di, SegSetup& setup)
{
	seg_t* seg = setup.seg;
	sector_t* segFront = setup.segFront;
	sector_t* segBack = setup.segBack;
	vertex_t* v1 = setup.v1;
	vertex_t* v2 = setup.v2;
	if (!setup.isPortal || seg->backsector != nullptr)
	{
		SkyTop(di, seg, segFront, segBack, v1, v2);
		SkyBottom(di, seg, segFront, segBack, v1, v2);
	}
	else
	{
		SkyNormal(di, frontsector, v1, v2);
		if (setup.linePortal->mAlign == 1 || setup.linePortal->mAlign == 2) return;
	}

	setup.bfh1 = float(segBack->floorplane.ZatPoint(v1->fX(), v1->fY()));
	setup.bfh2 = float(segBack->floorplane.ZatPoint(v2->fX(), v2->fY()));
	setup.bch1 = float(segBack->ceilingplane.ZatPoint(v1->fX(), v1->fY()));
	setup.bch2 = float(segBack->ceilingplane.ZatPoint(v2->fX(), v2->fY()));
	const bool frontCeilingSky = segFront->GetTexture(sector_t::ceiling) == skyflatnum;
	const bool backCeilingSky = segBack->GetTexture(sector_t::ceiling) == skyflatnum;
	const bool frontFloorSky = segFront->GetTexture(sector_t::floor) == skyflatnum;
	const bool backFloorSky = segBack->GetTexture(sector_t::floor) == skyflatnum;
	subsector_t* partnerSub = seg->PartnerSeg != nullptr ? seg->PartnerSeg->Subsector : nullptr;
	const bool partnerWellFormed = seg->PartnerSeg != nullptr && (partnerSub == nullptr || !(partnerSub->hacked & SubsectorMalformed));

	if (!(frontCeilingSky && backCeilingSky))
	{
		ProcessUpperTier(di, setup, frontCeilingSky, backCeilingSky, frontFloorSky && backFloorSky, partnerWellFormed);
	}
	ProcessMiddleTier(di, setup);
	ProcessLowerTier(di, setup, frontCeilingSky && backCeilingSky, frontFloorSky, backFloorSky, partnerWellFormed);
}

void HWWall::ProcessUpperTier(HWWallDispatcher* di, const SegSetup& setup, bool frontCeilingSky, bool backCeilingSky,
	bool bothFloorsSky, bool partnerWellFormed)
{
	seg_t* seg = setup.seg;
	side_t* side = setup.side;
	line_t* line = setup.line;
	const float fch1 = setup.fch1, fch2 = setup.fch2, ffh1 = setup.ffh1, ffh2 = setup.ffh2;
	float bch1a = setup.bch1, bch2a = setup.bch2;
	if (!bothFloorsSky && ffh1 > setup.bch1 && ffh2 > setup.bch2 && !(line->flags & LineDrawFullHeight))
	{
		// The back sector's floor hides that part of the upper tier.
		bch1a = ffh1;
		bch2a = ffh2;
	}
	if (!(bch1a < fch1 || bch2a < fch2))
	{
		return;
	}
	SetTierLight(setup, side_t::top);
	texture = ValidWallTexture(side->GetTexture(side_t::top), true);
	if (texture != nullptr)
	{
		DoTexture(di, WallUpper, seg, !(line->flags & ML_DONTPEGTOP), setup.ceilingTexZ,
			float(setup.realBack->GetPlaneTexZ(sector_t::ceiling)), fch1, fch2, bch1a, bch2a, 0,
			setup.Skew(setup.TierSkew(side_t::top, topskew)));
	}
	else if (!setup.polySide)
	{
		if ((setup.segFront->ceilingplane.isSlope() || setup.segBack->ceilingplane.isSlope()) && !frontCeilingSky
			&& !backCeilingSky)
		{
			texture = ValidWallTexture(setup.segFront->GetTexture(sector_t::ceiling), true);
			if (texture != nullptr)
			{
				DoTexture(di, WallUpper, seg, !(line->flags & ML_DONTPEGTOP), setup.ceilingTexZ,
					float(setup.realBack->GetPlaneTexZ(sector_t::ceiling)), fch1, fch2, bch1a, bch2a, 0, 0);
			}
		}
		else if (partnerWellFormed)
		{
			di->AddUpperMissingTexture(side, sub, bch1a);
		}
	}
}

void HWWall::ProcessMiddleTier(HWWallDispatcher* di, const SegSetup& setup)
{
	FLevelLocals* level = setup.level;
	seg_t* seg = setup.seg;
	side_t* side = setup.side;
	bool drawFogBoundary = false;
	if (!di->isFullbrightScene())
	{
		sector_t* other = backsector;
		if (setup.isPortal && setup.linePortal->mDestination != nullptr) other = setup.linePortal->mDestination->frontsector;
		drawFogBoundary = CheckFog(level, frontsector, other, di->lightmode);
	}
	FTextureID middle = side->GetTexture(side_t::mid);
	if (level->i_compatflags & CompatRawMidTextures)
	{
		const FTextureID raw = TexMan.GetRawTexture(middle);
		if (raw.isValid()) middle = raw;
	}
	texture = ValidWallTexture(middle, true);
	SetTierLight(setup, side_t::mid);
	const float midSkew = setup.Skew(setup.TierSkew(side_t::mid, midskew));
	if (setup.isPortal)
	{
		lineportal = setup.linePortal->mSpan;
		zTop[0] = setup.bch1;
		zTop[1] = setup.bch2;
		zBottom[0] = setup.bfh1;
		zBottom[1] = setup.bfh2;
		PutPortal(di, PortalLineToLine, -1);
		if (texture != nullptr && seg->backsector != nullptr)
		{
			DoMidTexture(di, seg, drawFogBoundary, setup.segFront, setup.segBack, setup.realFront, setup.realBack,
				setup.fch1, setup.fch2, setup.ffh1, setup.ffh2, setup.bch1, setup.bch2, setup.bfh1, setup.bfh2, 0, midSkew);
		}
		return;
	}
	if (texture != nullptr || drawFogBoundary)
	{
		DoMidTexture(di, seg, drawFogBoundary, setup.segFront, setup.segBack, setup.realFront, setup.realBack,
			setup.fch1, setup.fch2, setup.ffh1, setup.ffh2, setup.bch1, setup.bch2, setup.bfh1, setup.bfh2, 0, midSkew);
	}
	const bool backFloors = backsector->e != nullptr && backsector->e->extraFloors.Size() > 0;
	const bool frontFloors = frontsector->e != nullptr && frontsector->e->extraFloors.Size() > 0;
	if (backFloors || frontFloors)
	{
		SetTierLight(setup, side_t::top);
		DoFFloorBlocks(di, seg, frontsector, backsector, setup.fch1, setup.fch2, setup.ffh1, setup.ffh2, setup.bch1,
			setup.bch2, setup.bfh1, setup.bfh2);
	}
}

void HWWall::ProcessLowerTier(HWWallDispatcher* di, const SegSetup& setup, bool bothCeilingsSky, bool frontFloorSky,
	bool backFloorSky, bool partnerWellFormed)
{
	seg_t* seg = setup.seg;
	side_t* side = setup.side;
	line_t* line = setup.line;
	const float fch1 = setup.fch1, fch2 = setup.fch2, ffh1 = setup.ffh1, ffh2 = setup.ffh2;
	const float frontTexZ = setup.frontTexZ;
	float bfh1a = setup.bfh1, bfh2a = setup.bfh2;
	if (fch1 < setup.bfh1 && fch2 < setup.bfh2 && !(line->flags & LineDrawFullHeight))
	{
		bfh1a = fch1;
		bfh2a = fch2;
	}
	if (!(bfh1a > ffh1 || bfh2a > ffh2))
	{
		return;
	}
	SetTierLight(setup, side_t::bottom);
	texture = ValidWallTexture(side->GetTexture(side_t::bottom), true);
	if (texture != nullptr)
	{
		const float backCeilingTexZ = float(setup.realBack->GetPlaneTexZ(sector_t::ceiling));
		DoTexture(di, WallLower, seg, (line->flags & ML_DONTPEGBOTTOM) != 0,
			float(setup.realBack->GetPlaneTexZ(sector_t::floor)), frontTexZ, bfh1a, bfh2a, ffh1, ffh2,
			bothCeilingsSky ? frontTexZ - backCeilingTexZ : frontTexZ - setup.ceilingTexZ,
			setup.Skew(setup.TierSkew(side_t::bottom, bottomskew)));
	}
	else if (!setup.polySide)
	{
		if ((setup.segFront->floorplane.isSlope() || setup.segBack->floorplane.isSlope()) && !frontFloorSky
			&& !backFloorSky)
		{
			texture = ValidWallTexture(setup.segFront->GetTexture(sector_t::floor), true);
			if (texture != nullptr)
			{
				DoTexture(di, WallLower, seg, (line->flags & ML_DONTPEGBOTTOM) != 0,
					float(setup.realBack->GetPlaneTexZ(sector_t::floor)), frontTexZ, bfh1a, bfh2a, ffh1, ffh2,
					frontTexZ - setup.ceilingTexZ, 0);
			}
		}
		else if (!backFloorSky && partnerWellFormed)
		{
			di->AddLowerMissingTexture(side, sub, bfh1a);
		}
	}
}

void HWWall::ProcessOneSided(HWWallDispatcher* di, const SegSetup& setup)
{
	FLevelLocals* level = setup.level;
	line_t* line = setup.line;
	SkyNormal(di, frontsector, setup.v1, setup.v2);
	if (setup.isPortal)
	{
		lineportal = setup.linePortal->mSpan;
		zTop[0] = zCeil[0];
		zTop[1] = zCeil[1];
		zBottom[0] = zFloor[0];
		zBottom[1] = zFloor[1];
		PutPortal(di, PortalLineToLine, -1);
	}
	else if (unsigned(line->portaltransferred) < level->sectorPortals.Size())
	{
		SkyLine(di, frontsector, line);
	}
	else
	{
		SetTierLight(setup, side_t::mid);
		texture = ValidWallTexture(setup.side->GetTexture(side_t::mid), true);
		if (texture != nullptr)
		{
			const int skewType = setup.TierSkew(side_t::mid, midskew);
			const float skew = skewType == 1 || skewType == 2
				? SkewOf(skewType, setup.fch1, setup.fch2, setup.ffh1, setup.ffh2, 0, 0, 0, 0)
				: 0;
			DoTexture(di, WallMiddleOneSided, setup.seg, (line->flags & ML_DONTPEGBOTTOM) != 0, setup.ceilingTexZ,
				setup.frontTexZ, zCeil[0], zCeil[1], zFloor[0], zFloor[1], 0, skew);
		}
	}
}

void HWWall::ProcessLowerMiniseg(HWWallDispatcher* di, seg_t* seg, sector_t* frontsector, sector_t* backsector)
{
	if (frontsector->GetTexture(sector_t::floor) == skyflatnum) return;
	const float ffh = float(frontsector->GetPlaneTexZ(sector_t::floor));
	const float bfh = float(backsector->GetPlaneTexZ(sector_t::floor));
	vertexIndex = 0;
	vertexCount = 0;
	if (bfh <= ffh) return;

	this->seg = seg;
	this->frontsector = frontsector;
	this->backsector = backsector;
	sub = nullptr;
	vertexes[0] = seg->v1;
	vertexes[1] = seg->v2;
	glseg.x1 = float(seg->v1->fX());
	glseg.y1 = float(seg->v1->fY());
	glseg.x2 = float(seg->v2->fX());
	glseg.y2 = float(seg->v2->fY());
	glseg.fracLeft = 0;
	glseg.fracRight = 1;
	flags = 0;
	lightLevel = int16_t(ClampLight(frontsector->lightlevel));
	relLight = 0;
	alpha = 1.f;
	renderStyle = STYLE_Normal;
	colormap = frontsector->Colormap;
	if (frontsector->GetWallGlow(topGlowColor, bottomGlowColor)) flags |= HWF_GLOW;
	dynLightIndex = -1;
	lightmapSurface = nullptr;
	lightList = nullptr;
	portalRecord = nullptr;
	zFloor[0] = zFloor[1] = ffh;

	texture = ValidWallTexture(frontsector->GetTexture(sector_t::floor), true);
	if (texture == nullptr) return;
	type = WallLower;
	FTexCoordInfo tci;
	tci.GetFromTexture(texture, 1, 1, false);
	SetWallCoordinates(seg, &tci, bfh, bfh, bfh, ffh, ffh, 0, 0);
	PutWall(di, false);
}
