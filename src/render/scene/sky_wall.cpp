// The sky's wall pieces: the parts of a line that show the sky, a skybox
// or another portal of a sector plane (above a sky ceiling, below a sky
// floor, on a sky-transfer line) become portal surfaces.
#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "level/sector_portals.h"
#include "render/scene/draw_info.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/map_bits.h"
#include "render/scene/sky.h"
#include "render/scene/view_queries.h"
#include "render/scene/wall.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/actor.h"

namespace
{

// The sector special that keeps sky walls from being drawn towards it.
constexpr int SectorNoSkyDraw = 89;
constexpr uint16_t SectorNoSkyWalls = 0x400;
constexpr uint32_t LineNoSkyWalls = 0x1000;
// Plane flags of a linked portal that keep the view from passing.
constexpr int PlaneBlocksView = PLANEF_NORENDER | PLANEF_DISABLED | PLANEF_OBSTRUCTED;
constexpr double SkyHeight = 32768;

bool IsStackLike(const FSectorPortal* portal)
{
	return portal != nullptr && portal->mType >= SectorPortalType::StackedSector && portal->mType <= SectorPortalType::Linked;
}

bool BlocksView(const sector_t* sector, int plane)
{
	return (sector->planes[plane].Flags & PlaneBlocksView) != 0;
}

bool IsSky(const sector_t* sector, int plane)
{
	return sector->GetTexture(plane) == skyflatnum;
}

// The back sector is open at either end of the wall.
bool OpenAtEitherEnd(const sector_t* sector, const vertex_t* v1, const vertex_t* v2)
{
	return sector->ceilingplane.ZatPoint(v1->fX(), v1->fY()) > sector->floorplane.ZatPoint(v1->fX(), v1->fY()) ||
		sector->ceilingplane.ZatPoint(v2->fX(), v2->fY()) > sector->floorplane.ZatPoint(v2->fX(), v2->fY());
}

// The floor is the ceiling's exact negation: the sector has no height.
bool IsClosed(const sector_t* sector)
{
	const secplane_t& f = sector->floorplane;
	const secplane_t& c = sector->ceilingplane;
	return f.normal.X == -c.normal.X && f.normal.Y == -c.normal.Y && f.normal.Z == -c.normal.Z && f.D == -c.D;
}

// A texture that exists and is not of the null kind.
bool TextureIsValid(FTextureID id)
{
	if (!id.isValid()) return false;
	FGameTexture* texture = TexMan.GetGameTexture(id);
	return texture != nullptr && texture->GetUseType() != TexUse_Null;
}

// Where the viewer stands for an out-of-bounds view's checks.
TVector3<double> ViewerPosition(const HWDrawInfo* di)
{
	if (di->view.IsAllowedOoB() && di->view.camera != nullptr)
	{
		const auto& pos = di->view.camera->pos;
		return TVector3<double>(pos.X, pos.Y, pos.Z);
	}
	return di->view.Pos;
}

// The front sector's plane, not a sky, shows nothing through the wall: a
// stacked-sector portal the back sector continues, or one that blocks the
// view; or a mirror level with the back sector's that only an
// out-of-bounds view sees past.
bool PlaneShowsNothingThrough(const HWWallDispatcher* di, sector_t* fs, sector_t* bs, int plane)
{
	const secplane_t& frontPlane = plane == sector_t::ceiling ? fs->ceilingplane : fs->floorplane;
	const secplane_t& backPlane = plane == sector_t::ceiling ? bs->ceilingplane : bs->floorplane;
	const bool frontReflects = planeReflectionEnabled && fs->reflect[plane] > 0;
	if (!frontReflects)
	{
		FSectorPortal* front = fs->ValidatePortal(plane);
		if (IsStackLike(front))
		{
			if (fs->portals[plane] == nullptr) return true;
			if (front->mType == SectorPortalType::Linked && BlocksView(fs, plane)) return true;
			FSectorPortal* back = bs->ValidatePortal(plane);
			const bool backBlocks = back != nullptr && back->mType == SectorPortalType::Linked && BlocksView(bs, plane);
			if (fs->portals[plane] == bs->portals[plane] && !backBlocks) return true;
		}
	}
	else if (bs->reflect[plane] > 0 && backPlane.fD() == frontPlane.fD() && !IsClosed(bs))
	{
		if (di->di == nullptr || !di->di->view.IsAllowedOoB()) return true;
	}
	return false;
}

} // namespace

void HWWall::SkyPlane(HWWallDispatcher* di, sector_t* sector, int plane, bool allowReflect)
{
	FSectorPortal* sectorPortal = sector->ValidatePortal(plane);
	if (sectorPortal != nullptr && sectorPortal->mInSkybox) sectorPortal = nullptr;

	const bool sky = (sectorPortal == nullptr && IsSky(sector, plane)) ||
		(gl_noskyboxes && sectorPortal != nullptr && sectorPortal->mType == PORTS_SKYVIEWPOINT);
	if (sky)
	{
		if (di->di == nullptr)
		{
			PutPortal(di, -1, plane);
			return;
		}
		HWSkyInfo skyInfo;
		skyInfo.init(di->di, sector, plane, sector->sky, PalEntry(colormap.FadeColor));
		this->sky = &skyInfo;
		PutPortal(di, PortalSky, plane);
		return;
	}
	if (sectorPortal != nullptr)
	{
		if (IsStackLike(sectorPortal))
		{
			if (di->di != nullptr && di->di->view.IsAllowedOoB())
			{
				const secplane_t& surface = plane == sector_t::ceiling ? sector->ceilingplane : sector->floorplane;
				const FRenderViewpoint& view = di->di->view;
				if (view.IsOrtho())
				{
					const double dot = view.ViewVector3D.X * surface.normal.X + view.ViewVector3D.Y * surface.normal.Y +
						view.ViewVector3D.Z * surface.normal.Z;
					if (dot > 0) return;
				}
				const TVector3<double> eye = ViewerPosition(di->di);
				const double height = surface.ZatPoint(eye.X, eye.Y);
				if (plane == sector_t::floor ? !(eye.Z > height) : !(eye.Z < height)) return;
			}
			FSectorPortalGroup* group = sector->portals[plane];
			if (group == nullptr) return;
			if (sectorPortal->mType == SectorPortalType::Linked && BlocksView(sector, plane)) return;
			if (di->di != nullptr && activeFrameBuffer != nullptr && activeFrameBuffer->instack[1 - plane] != 0) return;
			portalGroup = group;
			PutPortal(di, PortalSectorStack, plane);
			return;
		}
		if (sectorPortal->mType == PORTS_SKYVIEWPOINT || sectorPortal->mType == SectorPortalType::Plane ||
			sectorPortal->mType == SectorPortalType::Horizon)
		{
			secportal = sectorPortal;
			PutPortal(di, PortalSkybox, plane);
		}
		return;
	}
	if (!allowReflect || !planeReflectionEnabled || sector->reflect[plane] <= 0) return;
	if (di->Level != nullptr && (di->Level->forcedbcompatflags & BCOMPATF_NOMIRRORS)) return;
	secplane_t* surface = plane == sector_t::ceiling ? &sector->ceilingplane : &sector->floorplane;
	if (di->di != nullptr)
	{
		const double viewZ = di->di->view.Pos.Z;
		if (plane == sector_t::ceiling && viewZ > surface->fD()) return;
		if (plane == sector_t::floor && viewZ < -surface->fD()) return;
	}
	planeMirror = surface;
	PutPortal(di, PortalPlaneMirror, plane);
}

void HWWall::SkyLine(HWWallDispatcher* di, sector_t* sector, line_t* line)
{
	FLevelLocals* level = sector->Level;
	FSectorPortal* sectorPortal = level != nullptr && unsigned(line->portaltransferred) < level->sectorPortals.Size()
		? &level->sectorPortals[unsigned(line->portaltransferred)]
		: nullptr;
	if (sectorPortal != nullptr && sectorPortal->mSkybox != nullptr && IsBeingDestroyed(sectorPortal->mSkybox))
		sectorPortal->mSkybox = nullptr;

	zTop[0] = zCeil[0];
	zTop[1] = zCeil[1];
	zBottom[0] = zFloor[0];
	zBottom[1] = zFloor[1];
	if (!gl_noskyboxes && sectorPortal != nullptr && (sectorPortal->mSkybox == nullptr || !sectorPortal->mInSkybox))
	{
		secportal = sectorPortal;
		PutPortal(di, PortalSkybox, -1);
		return;
	}
	HWSkyInfo skyInfo;
	if (di->di != nullptr)
	{
		skyInfo.init(di->di, sector, sector_t::ceiling, sector->sky, PalEntry(colormap.FadeColor));
		sky = &skyInfo;
	}
	PutPortal(di, PortalSky, -1);
}

void HWWall::SkyNormal(HWWallDispatcher* di, sector_t* fs, vertex_t*, vertex_t*)
{
	zTop[0] = zTop[1] = float(SkyHeight);
	zBottom[0] = zCeil[0];
	zBottom[1] = zCeil[1];
	SkyPlane(di, fs, sector_t::ceiling, true);

	zTop[0] = zFloor[0];
	zTop[1] = zFloor[1];
	zBottom[0] = zBottom[1] = float(-SkyHeight);
	SkyPlane(di, fs, sector_t::floor, true);
}

void HWWall::SkyTop(HWWallDispatcher* di, seg_t* seg, sector_t* fs, sector_t* bs, vertex_t* v1, vertex_t* v2)
{
	if (IsSky(fs, sector_t::ceiling))
	{
		if (bs->special == SectorNoSkyDraw || (bs->MoreFlags & SectorNoSkyWalls) || (seg->linedef->flags & LineNoSkyWalls))
			return;
		const bool backSky = IsSky(bs, sector_t::ceiling);
		if (backSky)
		{
			// Only a closed back sector shows the sky above it.
			if (OpenAtEitherEnd(bs, v1, v2) || bs->transdoor) return;
			// A door one unit above the floor, the way old maps hide sky
			// doors: its middle texture's offset says where the sky starts.
			if (!fs->floorplane.isSlope() && !bs->floorplane.isSlope() &&
				bs->GetPlaneTexZ(sector_t::floor) == fs->GetPlaneTexZ(sector_t::floor) + 1.)
			{
				if (!TextureIsValid(seg->sidedef->GetTexture(side_t::bottom))) return;
				const double yOffset = seg->sidedef->textures[side_t::mid].yOffset;
				if (seg->sidedef->GetTexture(side_t::mid).isValid() && !(seg->linedef->flags & ML_DONTPEGTOP) && yOffset > 0)
				{
					zTop[0] = zTop[1] = float(SkyHeight);
					zBottom[0] = zBottom[1] = float(bs->ceilingplane.ZatPoint(v2->fX(), v2->fY()) + yOffset);
					SkyPlane(di, fs, sector_t::ceiling, false);
					return;
				}
			}
		}
		zTop[0] = zTop[1] = float(SkyHeight);
		if (backSky)
		{
			zBottom[0] = float(bs->ceilingplane.ZatPoint(v1->fX(), v1->fY()));
			zBottom[1] = float(bs->ceilingplane.ZatPoint(v2->fX(), v2->fY()));
			flags |= HWF_SKYHACK;
		}
		else
		{
			zBottom[0] = zCeil[0];
			zBottom[1] = zCeil[1];
		}
	}
	else
	{
		if (PlaneShowsNothingThrough(di, fs, bs, sector_t::ceiling)) return;
		zTop[0] = zTop[1] = float(SkyHeight);
		zBottom[0] = zCeil[0];
		zBottom[1] = zCeil[1];
	}
	SkyPlane(di, fs, sector_t::ceiling, true);
}

void HWWall::SkyBottom(HWWallDispatcher* di, seg_t* seg, sector_t* fs, sector_t* bs, vertex_t* v1, vertex_t* v2)
{
	if (IsSky(fs, sector_t::floor))
	{
		if (bs->special == SectorNoSkyDraw || (bs->MoreFlags & SectorNoSkyWalls) || (seg->linedef->flags & LineNoSkyWalls))
			return;
		const bool backSky = IsSky(bs, sector_t::floor);
		const bool lowerValid = TextureIsValid(seg->sidedef->GetTexture(side_t::bottom));
		if (!lowerValid)
		{
			if (backSky)
			{
				if (OpenAtEitherEnd(bs, v1, v2)) return;
			}
			else if (di->di != nullptr)
			{
				const TVector3<double>& eye = di->di->view.Pos;
				if (bs->floorplane.ZatPoint(eye.X, eye.Y) > eye.Z) return;
			}
		}
		zBottom[0] = zBottom[1] = float(-SkyHeight);
		if (lowerValid || !backSky)
		{
			zTop[0] = zFloor[0];
			zTop[1] = zFloor[1];
		}
		else
		{
			zTop[0] = float(bs->floorplane.ZatPoint(v1->fX(), v1->fY()));
			zTop[1] = float(bs->floorplane.ZatPoint(v2->fX(), v2->fY()));
			flags |= HWF_SKYHACK;
		}
	}
	else
	{
		if (PlaneShowsNothingThrough(di, fs, bs, sector_t::floor)) return;
		zBottom[0] = zBottom[1] = float(-SkyHeight);
		zTop[0] = zFloor[0];
		zTop[1] = zFloor[1];
	}
	SkyPlane(di, fs, sector_t::floor, true);
}
