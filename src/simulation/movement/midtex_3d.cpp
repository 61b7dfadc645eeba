// Solid middle textures: their extent and the opening they leave.

#include "simulation/movement/midtex_3d.h"

#include <cmath>

#include "level/terrain.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/movement/sector_changes.h"
#include "simulation/movement/world_links.h"
#include "level/tag_iterators.h"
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

sectorextra_t::midtexAttachment& Attachment(sector_t* sector, bool ceiling)
{
	return ceiling ? sector->e->Midtex.Ceiling : sector->e->Midtex.Floor;
}

bool IsSolidMidtexLine(const line_t* line)
{
	return line->frontsector != nullptr && line->backsector != nullptr && (line->flags & ML_3DMIDTEX);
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

void P_Attach3dMidtexLinesToSector(sector_t* dest, int lineid, int tag, bool ceiling)
{
	if (lineid == 0 && tag == 0) return;
	if (dest == nullptr || dest->e == nullptr || dest->Level == nullptr) return;
	FLevelLocals* level = dest->Level;
	sectorextra_t::midtexAttachment& attachment = Attachment(dest, ceiling);

	TArray<bool> lineMarks, sectorMarks;
	lineMarks.Resize(level->lines.Size());
	sectorMarks.Resize(level->sectors.Size());
	for (bool& mark : lineMarks) mark = false;
	for (bool& mark : sectorMarks) mark = false;
	for (line_t* line : attachment.attachedLines) lineMarks[unsigned(line->Index())] = true;
	for (sector_t* sector : attachment.attachedSectors) sectorMarks[unsigned(sector->sectornum)] = true;
	attachment.attachedLines.Clear();
	attachment.attachedSectors.Clear();

	if (tag != 0)
	{
		FSectorTagIterator sectors(level->tagManager, tag);
		for (int sectorIndex; (sectorIndex = sectors.Next()) >= 0;)
		{
			if (unsigned(sectorIndex) >= level->sectors.Size()) continue;
			const sector_t& sector = level->sectors[unsigned(sectorIndex)];
			for (int i = 0; i < sector.LinesCount; i++)
			{
				line_t* line = sector.Lines[i];
				if (!IsSolidMidtexLine(line)) continue;
				if (lineid != 0 && !level->tagManager.LineHasID(line->Index(), lineid)) continue;
				lineMarks[unsigned(line->Index())] = true;
			}
		}
	}
	else
	{
		FLineIdIterator lines(level->tagManager, lineid);
		for (int lineIndex; (lineIndex = lines.Next()) >= 0;)
		{
			if (unsigned(lineIndex) >= level->lines.Size()) continue;
			if (IsSolidMidtexLine(&level->lines[unsigned(lineIndex)])) lineMarks[unsigned(lineIndex)] = true;
		}
	}

	for (unsigned i = 0; i < lineMarks.Size(); i++)
	{
		if (!lineMarks[i]) continue;
		line_t* line = &level->lines[i];
		attachment.attachedLines.Push(line);
		sectorMarks[unsigned(line->frontsector->sectornum)] = true;
		sectorMarks[unsigned(line->backsector->sectornum)] = true;
	}
	for (unsigned i = 0; i < sectorMarks.Size(); i++)
	{
		if (sectorMarks[i]) attachment.attachedSectors.Push(&level->sectors[i]);
	}
}

bool P_Scroll3dMidtex(sector_t* sector, int crush, double move, bool ceiling, bool instant)
{
	if (sector == nullptr || sector->e == nullptr) return true;
	sectorextra_t::midtexAttachment& attachment = Attachment(sector, ceiling);
	for (line_t* line : attachment.attachedLines)
	{
		for (side_t* side : line->sidedef)
		{
			if (side != nullptr) side->textures[side_t::mid].yOffset += move;
		}
	}
	bool blocked = false;
	for (sector_t* beside : attachment.attachedSectors)
	{
		blocked |= P_ChangeSector(beside, crush, move, 2, true, instant);
	}
	return !blocked;
}

