// The automap's textured floors: each seen subsector filled with the floor
// the player would see there, through height transfers and 3D floors.

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "level/extra_floors.h"
#include "level/level_locals.h"
#include "textures/palette.h"
#include "ui/automap/automap.h"
#include "ui/automap/polygon_triangulation.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/viewpoint.h"

namespace
{

// Subsector flags of the map: seen, never drawn, drawn only with a map
// cheat (and then triangulated, as its outline may be concave).
constexpr uint16_t SSECMF_SEEN = 0x2;
constexpr uint16_t SSECMF_NEVER = 0x4;
constexpr uint16_t SSECMF_CHEATONLY = 0x8;
// The hardware renderer's value of vid_rendermode.
constexpr int RENDERMODE_HARDWARE = 4;
// Where the viewer's eye is against the height-transfer sector.
enum class EyeArea
{
	Normal,
	Below,
	Above,
};

TVector3<double> ViewerEye(AActor* viewer)
{
	TVector3<double> eye = viewer->pos;
	if (!(viewer->renderflags & RF_DONTINTERPOLATE))
	{
		const double fraction = MainViewpoint.TicFrac;
		eye.X = viewer->Prev.X + fraction * (viewer->pos.X - viewer->Prev.X);
		eye.Y = viewer->Prev.Y + fraction * (viewer->pos.Y - viewer->Prev.Y);
		eye.Z = viewer->Prev.Z + fraction * (viewer->pos.Z - viewer->Prev.Z);
	}
	if (viewer->player != nullptr) eye.Z = viewer->player->viewz;
	else if (viewer->CameraHeight != -2147483648.0) eye.Z += viewer->CameraHeight;
	else eye.Z += viewer->Height / 2;
	return eye;
}

// The band of the light list that holds the height z at (x, y).
const lightlist_t* LightAt(const sector_t* sector, double x, double y, double z)
{
	const lightlist_t* found = nullptr;
	for (const lightlist_t& band : sector->e->lightList)
	{
		if (found != nullptr && band.plane.ZatPoint(x, y) < z) break;
		found = &band;
	}
	return found;
}

} // namespace

sector_t* AM_FakeFlat(AActor* viewer, sector_t* sector, sector_t* scratch)
{
	sector_t* s = sector->heightsec;
	if (s == nullptr || (sector->MoreFlags & SECMF_IGNOREHEIGHTSEC) || viewer == nullptr) return sector;

	const TVector3<double> eye = ViewerEye(viewer);
	EyeArea area = EyeArea::Normal;
	const sector_t* own = viewer->Sector != nullptr ? viewer->Sector->heightsec : nullptr;
	if (own != nullptr && !(viewer->Sector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
	{
		if (eye.Z <= own->floorplane.ZatPoint(eye.X, eye.Y)) area = EyeArea::Below;
		else if (eye.Z > own->ceilingplane.ZatPoint(eye.X, eye.Y) && !(own->MoreFlags & SECMF_FAKEFLOORONLY))
			area = EyeArea::Above;
	}
	const bool keepLight = (s->MoreFlags & SECMF_NOFAKELIGHT) != 0;

	*scratch = *sector;
	if (!(s->MoreFlags & SECMF_CLIPFAKEPLANES))
	{
		scratch->floorplane = s->floorplane;
		scratch->planes[sector_t::floor].TexZ = s->planes[sector_t::floor].TexZ;
	}
	else if (s->floorplane.CopyPlaneIfValid(&scratch->floorplane, &sector->ceilingplane))
	{
		scratch->planes[sector_t::floor].Texture = s->planes[sector_t::floor].Texture;
		scratch->planes[sector_t::floor].TexZ = s->planes[sector_t::floor].TexZ;
	}
	else if (s->MoreFlags & SECMF_FAKEFLOORONLY)
	{
		if (area != EyeArea::Below) return sector;
		scratch->Colormap = s->Colormap;
		if (!keepLight)
		{
			scratch->lightlevel = s->lightlevel;
			scratch->planes[sector_t::floor].Light = s->planes[sector_t::floor].Light;
			scratch->planes[sector_t::floor].Flags = s->planes[sector_t::floor].Flags;
		}
		return scratch;
	}

	if (area == EyeArea::Below)
	{
		scratch->Colormap = s->Colormap;
		scratch->floorplane = sector->floorplane;
		scratch->planes[sector_t::floor].TexZ = sector->planes[sector_t::floor].TexZ;
		if (!keepLight) scratch->lightlevel = s->lightlevel;
		scratch->planes[sector_t::floor].Texture = (s->MoreFlags & SECMF_CLIPFAKEPLANES)
			? sector->planes[sector_t::floor].Texture
			: s->planes[sector_t::floor].Texture;
		scratch->planes[sector_t::floor].xform = s->planes[sector_t::floor].xform;
	}
	else if (area == EyeArea::Above)
	{
		scratch->Colormap = s->Colormap;
		scratch->floorplane = s->ceilingplane;
		scratch->floorplane.normal = { -s->ceilingplane.normal.X, -s->ceilingplane.normal.Y, -s->ceilingplane.normal.Z };
		scratch->floorplane.D = -s->ceilingplane.D;
		scratch->floorplane.negiC = -s->ceilingplane.negiC;
		scratch->planes[sector_t::floor].TexZ = s->planes[sector_t::ceiling].TexZ;
		if (!keepLight) scratch->lightlevel = s->lightlevel;
		scratch->planes[sector_t::floor].Texture = s->planes[sector_t::ceiling].Texture;
		scratch->planes[sector_t::floor].xform = s->planes[sector_t::ceiling].xform;
		if (s->planes[sector_t::floor].Texture != skyflatnum)
		{
			scratch->planes[sector_t::floor].Texture = s->planes[sector_t::floor].Texture;
			scratch->planes[sector_t::floor].xform = s->planes[sector_t::floor].xform;
		}
	}
	else
	{
		return scratch;
	}
	if (!keepLight)
	{
		scratch->planes[sector_t::floor].Light = s->planes[sector_t::floor].Light;
		scratch->planes[sector_t::floor].Flags = s->planes[sector_t::floor].Flags;
	}
	return scratch;
}

void DAutomap::drawSubsectors()
{
	if (Level == nullptr || drawer2D == nullptr) return;
	const int cheat = *am_cheat;
	const bool rotating = IsRotating();
	const double cameraYaw = CameraYaw();
	AActor* viewer = players[consoleplayer].camera;
	if (viewer != nullptr && (viewer->Flags & FlagDestroyed)) viewer = nullptr;
	const bool softwareLight =
		*vid_rendermode != RENDERMODE_HARDWARE || getRealLightmode(Level, false) == 2
		|| getRealLightmode(Level, false) == 3;
	const bool ownFadeTable = Level->info != nullptr && Level->info->FadeTable.IsNotEmpty()
		&& strcasecmp(Level->info->FadeTable.GetChars(), "COLORMAP") != 0;
	sector_t scratch;

	for (subsector_t& subsector : Level->subsectors)
	{
		if (subsector.flags & SSECMF_NEVER) continue;
		sector_t* own = subsector.render_sector != nullptr ? subsector.render_sector : subsector.sector;
		if (own == nullptr || subsector.numlines < 3) continue;
		const bool seen = (subsector.flags & (SSECMF_SEEN | SSECMF_CHEATONLY)) == SSECMF_SEEN
			&& !(own->MoreFlags & SECMF_HIDDEN);
		if (!seen && cheat == 0) continue;
		if (*am_portaloverlay && own->PortalGroup != 0 && own->PortalGroup != view_group) continue;

		poly_points.Resize(subsector.numlines);
		for (uint32_t i = 0; i < subsector.numlines; i++)
		{
			double x = subsector.firstline[i].v1->fX();
			double y = subsector.firstline[i].v1->fY();
			if (rotating) rotatePoint(&x, &y);
			poly_points[i] = TVector2<float>(float(frame_x + (x - win_x) * scale_mtof),
				float(frame_y + frame_h - (y - win_y) * scale_mtof));
		}

		sector_t* sector = AM_FakeFlat(viewer, own, &scratch);
		FTextureID texture = sector->planes[sector_t::floor].Texture;
		FTransform xform = sector->planes[sector_t::floor].xform;
		uint32_t flatColor = sector->SpecialColors[sector_t::floor];
		FColormap colormap = sector->Colormap;
		int light = sector->GetFloorLight();

		if (sector->e != nullptr && sector->e->extraFloors.Size() > 0)
		{
			DVector2 point = sector->centerspot;
			if (viewer != nullptr && viewer->Sector == own) point = { viewer->pos.X, viewer->pos.Y };
			const double floorZ = sector->floorplane.ZatPoint(point.X, point.Y);
			const double ceilingZ = sector->ceilingplane.ZatPoint(point.X, point.Y);
			for (F3DFloor* slab : sector->e->extraFloors)
			{
				if ((slab->flags & (FF_EXISTS | FF_RENDERPLANES)) != (FF_EXISTS | FF_RENDERPLANES)) continue;
				// The copy a slab gets for being seen from inside is not on the map.
				if (slab->flags & (FF_FOG | FF_THISINSIDE)) continue;
				if (slab->alpha == 0 || slab->top.plane == nullptr) continue;
				const double top = slab->top.plane->ZatPoint(point.X, point.Y);
				if (top > ceilingZ) continue;
				if (top < floorZ) break;
				if (top >= MainViewpoint.Pos.Z) continue;
				if (slab->top.texture != nullptr) texture = *slab->top.texture;
				if (slab->model != nullptr)
				{
					const int plane = (slab->flags & FF_INVERTPLANES) ? sector_t::floor : sector_t::ceiling;
					xform = slab->model->planes[plane].xform;
					flatColor = slab->model->SpecialColors[plane];
				}
				if (const lightlist_t* band = LightAt(sector, point.X, point.Y, top))
				{
					if (band->lightLevelRef != nullptr) light = *band->lightLevelRef;
					colormap = band->colormap;
				}
				break;
			}
		}
		if (texture == skyflatnum || !texture.isValid()) continue;
		FGameTexture* flat = TexMan.GetGameTexture(texture);
		if (flat == nullptr) continue;

		FPolyColormap polyColormap;
		polyColormap.lightColor = PalEntry(colormap.LightColor);
		polyColormap.fadeColor = PalEntry(colormap.FadeColor);
		polyColormap.desaturation = colormap.Desaturation;
		if (!seen)
		{
			// Parts shown only by the cheat are tinted towards parchment.
			polyColormap.lightColor = PalEntry(255, uint8_t((polyColormap.lightColor.r + 255) / 2),
				uint8_t((polyColormap.lightColor.g + 200) / 2), uint8_t((polyColormap.lightColor.b + 160) / 2));
			polyColormap.desaturation = 192 + polyColormap.desaturation / 4;
			if (ownFadeTable) polyColormap.fadeColor = PalEntry(0x808080);
		}

		double originX = -xform.xOffs;
		double originY = xform.yOffs + xform.baseyOffs;
		double rotation = -(xform.Angle + xform.baseAngle);
		if (rotation != 0) rotate(&originX, &originY, rotation);
		if (rotating)
		{
			const double turn = 90 - cameraYaw;
			rotation += turn;
			const double pivotX = win_x + win_w / 2, pivotY = win_y + win_h / 2;
			originX -= pivotX;
			originY -= pivotY;
			rotate(&originX, &originY, turn);
			originX += pivotX;
			originY += pivotY;
		}
		const double fade = softwareLight
			? std::clamp(((light + 12) * -0.25 + 64 - 12) / 32, 0.0, 1.0)
			: 1 - std::clamp(light, 0, 255) / 255.0;

		std::vector<uint32_t> indices;
		if ((subsector.flags & SSECMF_CHEATONLY) && poly_points.Size() >= 4)
		{
			std::vector<std::vector<FPolygonPoint>> rings(1);
			for (const TVector2<float>& p : poly_points) rings[0].push_back({ p.X, p.Y });
			indices = TriangulatePolygon(rings);
			if (indices.empty()) continue;
		}
		static_assert(sizeof(TVector2<float>) == sizeof(float[2]), "screen points are float pairs");
		drawer2D->AddPoly(flat, reinterpret_cast<const float(*)[2]>(poly_points.Data()), int(poly_points.Size()),
			frame_x + (originX - win_x) * scale_mtof, frame_h - (originY - win_y) * scale_mtof + frame_y,
			scale_mtof / xform.xScale, scale_mtof / xform.yScale, rotation, polyColormap, PalEntry(flatColor), fade,
			indices.empty() ? nullptr : indices.data(), indices.size());
	}
}
