// Map geometry changes the specials and scripts make: a flat aligned to a
// line, and texture names replaced across the level.

#include <cmath>

#include "level/level_locals.h"
#include "simulation/specials/movers/sector_queries.h"
#include "textures/textures.h"
#include "utility/dmath.h"

bool FLevelLocals::AlignFlat(int linenum, int side, int plane)
{
	if (unsigned(linenum) >= lines.Size() || unsigned(plane) > 1) return false;
	const line_t* line = &lines[unsigned(linenum)];
	sector_t* sector = side != 0 ? line->backsector : line->frontsector;
	if (sector == nullptr) return false;
	double angle = dm_atan2(line->delta.Y, line->delta.X) * (180 / M_PI);
	const double norm = angle - 90;
	double dist = -(DM_CosDeg(norm) * line->v1->fX() + DM_SinDeg(norm) * line->v1->fY());
	if (side != 0)
	{
		angle += 180;
		dist = -dist;
	}
	FTransform& xform = sector->planes[plane].xform;
	xform.baseyOffs = dist;
	xform.baseAngle = -angle;
	return true;
}

namespace
{

constexpr int NotLower = 1, NotMiddle = 2, NotUpper = 4, NotFloor = 8, NotCeiling = 16;

// A name the table does not know matches nothing: its id would stand for
// every part and plane without a texture.
bool Known(FTextureID id)
{
	return id.isValid();
}

void ReplaceWallTextures(TArray<side_t>& sides, const char* from, const char* to, int flags)
{
	const FTextureID old = TexMan.CheckForTexture(from, TexUse_Wall, TEXMAN_Overridable);
	if (!Known(old)) return;
	const FTextureID replacement = TexMan.CheckForTexture(to, TexUse_Wall, TEXMAN_Overridable);
	const struct
	{
		int part, excludedBy;
	} parts[] = { { side_t::bottom, NotLower }, { side_t::mid, NotMiddle }, { side_t::top, NotUpper } };
	for (side_t& side : sides)
	{
		for (const auto& part : parts)
		{
			if (!(flags & part.excludedBy) && side.GetTexture(part.part) == old) side.SetTexture(part.part, replacement);
		}
	}
}

void ReplaceFlats(TArray<sector_t>& sectors, const char* from, const char* to, int flags)
{
	const FTextureID old = TexMan.CheckForTexture(from, TexUse_Flat, TEXMAN_Overridable);
	if (!Known(old)) return;
	const FTextureID replacement = TexMan.CheckForTexture(to, TexUse_Flat, TEXMAN_Overridable);
	for (sector_t& sector : sectors)
	{
		if (!(flags & NotFloor) && sector.GetTexture(sector_t::floor) == old)
		{
			sector.SetTexture(sector_t::floor, replacement);
			AdjustFloorClip(&sector);
		}
		if (!(flags & NotCeiling) && sector.GetTexture(sector_t::ceiling) == old)
		{
			sector.SetTexture(sector_t::ceiling, replacement);
		}
	}
}

}

void FLevelLocals::ReplaceTextures(const char* from, const char* to, int flags)
{
	if (from == nullptr || to == nullptr) return;
	// Flags 7 leave every wall part, 24 both planes: then those names are
	// not even looked up.
	if (flags != (NotLower | NotMiddle | NotUpper)) ReplaceWallTextures(sides, from, to, flags);
	if (flags != (NotFloor | NotCeiling)) ReplaceFlats(sectors, from, to, flags);
}
