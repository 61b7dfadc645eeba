// The view-area and clip checks of lines between sectors with and without
// height transfers.

#include "render/scene/fake_flat.h"

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

double CeilingAt(const sector_t* sector, const vertex_t* v)
{
	return sector->ceilingplane.isSlope() ? sector->ceilingplane.ZatPoint(v->fX(), v->fY()) : sector->ceilingplane.fD();
}

double FloorAt(const sector_t* sector, const vertex_t* v)
{
	return sector->floorplane.isSlope() ? sector->floorplane.ZatPoint(v->fX(), v->fY()) : -sector->floorplane.fD();
}

bool IsValidTexture(FTextureID id)
{
	if (!id.isValid())
	{
		return false;
	}
	FGameTexture* texture = TexMan.GetTranslatedGameTexture(id);
	return texture != nullptr && texture->GetUseType() != TexUse_Null;
}

bool PlanePortalBlocksNothing(const sector_t* sector, int plane)
{
	if (sector->Portals[plane] == 0 || sector->Level == nullptr)
	{
		return false;
	}
	const unsigned index = unsigned(sector->Portals[plane]);
	if (index >= sector->Level->sectorPortals.Size())
	{
		return false;
	}
	return !(sector->Level->sectorPortals[index].mFlags & PORTSF_SKYFLATONLY);
}

} // namespace

area_t hw_CheckViewArea(vertex_t* v1, vertex_t* v2, sector_t* frontsector, sector_t* backsector)
{
	const bool frontHasTransfer = !(frontsector->MoreFlags & SECMF_IGNOREHEIGHTSEC) && frontsector->heightsec != nullptr &&
		frontsector->heightsec != frontsector;
	if ((backsector->MoreFlags & SECMF_IGNOREHEIGHTSEC) || backsector->heightsec == nullptr || frontHasTransfer)
	{
		return area_default;
	}
	const sector_t* s = backsector->heightsec;
	const bool below = CeilingAt(frontsector, v1) <= FloorAt(s, v1) + 0.01 &&
		CeilingAt(frontsector, v2) <= FloorAt(s, v2) + 0.01;
	return below ? area_below : area_normal;
}

bool hw_CheckClip(side_t* sidedef, sector_t* frontsector, sector_t* backsector)
{
	for (const sector_t* sector : { frontsector, backsector })
	{
		if (PlanePortalBlocksNothing(sector, sector_t::floor) || PlanePortalBlocksNothing(sector, sector_t::ceiling))
		{
			return false;
		}
	}
	const line_t* line = sidedef->linedef;
	const vertex_t* v1 = line->v1;
	const vertex_t* v2 = line->v2;
	const double fc1 = CeilingAt(frontsector, v1), fc2 = CeilingAt(frontsector, v2);
	const double ff1 = FloorAt(frontsector, v1), ff2 = FloorAt(frontsector, v2);
	const double bc1 = CeilingAt(backsector, v1), bc2 = CeilingAt(backsector, v2);
	const double bf1 = FloorAt(backsector, v1), bf2 = FloorAt(backsector, v2);
	const bool bothSkyCeilings = frontsector->GetTexture(sector_t::ceiling) == skyflatnum &&
		backsector->GetTexture(sector_t::ceiling) == skyflatnum;
	const bool bothSkyFloors = frontsector->GetTexture(sector_t::floor) == skyflatnum &&
		backsector->GetTexture(sector_t::floor) == skyflatnum;

	if (bc1 <= ff1 && bc2 <= ff2)
	{
		return IsValidTexture(sidedef->GetTexture(side_t::top)) && !bothSkyCeilings;
	}
	if (fc1 <= bf1 && fc2 <= bf2)
	{
		return IsValidTexture(sidedef->GetTexture(side_t::bottom)) && !bothSkyCeilings;
	}
	if (bc1 <= bf1 && bc2 <= bf2)
	{
		if ((bc1 < fc1 || bc2 < fc2) && !IsValidTexture(sidedef->GetTexture(side_t::top)))
		{
			return false;
		}
		if ((bf1 > ff1 || bf2 > ff2) && !IsValidTexture(sidedef->GetTexture(side_t::bottom)))
		{
			return false;
		}
		return !bothSkyCeilings && !bothSkyFloors;
	}
	return false;
}
