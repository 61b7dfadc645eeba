// Solid middle textures: their extent and the opening they leave.

#include "simulation/movement/midtex_3d.h"

#include <cmath>

#include "level/terrain.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/actor_flag_bits.h"
#include "simulation/movement/world_links.h"
#include "textures/textures.h"

namespace
{

// The MAPINFO option "forceworldpanning" in the level's third flag word.
constexpr uint32_t ForceWorldPanning = 0x80;

int TextureTerrain(FTextureID texture)
{
	const int index = texture.GetIndex();
	if (index >= 0 && unsigned(index) < FlatTerrainTable.Size() && FlatTerrainTable[unsigned(index)] != 0xFFFF)
	{
		return FlatTerrainTable[unsigned(index)];
	}
	return DefaultTerrain;
}

} // namespace

bool P_GetMidTexturePosition(const line_t* line, int sideno, double* ptextop, double* ptexbot)
{
	if (line->sidedef[0] == nullptr || line->sidedef[1] == nullptr) return false;
	if (line->frontsector == nullptr || line->backsector == nullptr) return false;
	const side_t* side = line->sidedef[sideno];
	const FTextureID texture = side->GetTexture(side_t::mid);
	if (!texture.isValid()) return false;
	FGameTexture* tex = TexMan.GetGameTexture(texture);
	if (tex == nullptr) return false;

	const sector_t* front = line->frontsector;
	const FLevelLocals* level = front->Level;
	const bool worldPanning = level != nullptr && (level->flags3 & ForceWorldPanning);
	FTexCoordInfo info;
	info.GetFromTexture(tex, 1, float(side->textures[side_t::mid].yScale), worldPanning);
	const double offset = info.RowOffset(float(side->textures[side_t::mid].yOffset));
	const double height = tex->GetDisplayHeight();
	if (line->flags & ML_DONTPEGBOTTOM)
	{
		*ptexbot = std::max(front->GetPlaneTexZ(sector_t::floor), line->backsector->GetPlaneTexZ(sector_t::floor)) + offset;
		*ptextop = *ptexbot + height;
	}
	else
	{
		*ptextop = std::min(front->GetPlaneTexZ(sector_t::ceiling), line->backsector->GetPlaneTexZ(sector_t::ceiling)) + offset;
		*ptexbot = *ptextop - height;
	}
	return true;
}

bool P_LineOpening_3dMidtex(AActor* thing, const line_t* linedef, FLineOpening& open, bool restrict)
{
	if ((linedef->flags & ML_3DMIDTEX_IMPASS) && ((thing->flags & MF_MISSILE) || (thing->bounceflags & BOUNCE_MBFBOUNCER)))
	{
		return false;
	}
	open.abovemidtex = false;
	double top, bottom;
	if (!P_GetMidTexturePosition(linedef, 0, &top, &bottom)) return false;

	const FTextureID texture = linedef->sidedef[0]->GetTexture(side_t::mid);
	const double actorMiddle = thing->pos.Z + thing->Height / 2;
	if (actorMiddle < (top + bottom) / 2)
	{
		if (bottom < open.top)
		{
			open.top = bottom;
			open.ceilingpic = texture;
		}
		return false;
	}
	if ((!restrict || thing->pos.Z >= top) && top > open.bottom)
	{
		open.bottom = top;
		open.abovemidtex = true;
		open.floorpic = texture;
		open.floorterrain = TextureTerrain(texture);
		open.frontfloor.normal = { 0, 0, 1 };
		open.frontfloor.D = -top;
		open.frontfloor.negiC = -1;
		open.backfloor = open.frontfloor;
	}
	return std::fabs(thing->pos.Z - top) <= thing->MaxStepHeight;
}
