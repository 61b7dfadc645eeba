// What the loader derives once geometry and BSP are in place: the reject
// matrix, each sector's line list and centre, the sound zones and the record
// numbers.
#include <algorithm>
#include <cstring>

#include "common/audio/sound/reverb.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

void MapLoader::LoadReject(MapData* map, bool junk)
{
	const int64_t sectorCount = Level->sectors.Size();
	// 64 bits: the square overflows 32 bits from 46,341 sectors on.
	const int64_t needed = (sectorCount * sectorCount + 7) >> 3;
	Level->rejectmatrix.Clear();
	const bool usable = !junk && map->CheckName(ML_REJECT, "REJECT");
	const int64_t size = usable ? map->Size(ML_REJECT) : 0;
	if (size < needed)
	{
		if (size > 0)
		{
			const int64_t missing = needed - size;
			Printf("REJECT is %d byte%s too small.\n", int(missing), missing == 1 ? "" : "s");
		}
		return;
	}
	const TArray<uint8_t> data = map->Read(ML_REJECT);
	bool anySet = false;
	int64_t i = 0;
	for (; i + 8 <= needed; i += 8)
	{
		uint64_t word;
		memcpy(&word, &data[unsigned(i)], 8);
		if (word != 0)
		{
			anySet = true;
			break;
		}
	}
	for (; !anySet && i < needed; i++)
	{
		if (data[unsigned(i)] != 0) anySet = true;
	}
	// A matrix that blocks nothing is no matrix.
	if (!anySet) return;
	Level->rejectmatrix.Resize(unsigned(needed));
	memcpy(Level->rejectmatrix.Data(), data.Data(), size_t(needed));
}

void MapLoader::GroupLines(bool buildmap)
{
	for (subsector_t& subsector : Level->subsectors)
	{
		if (subsector.firstline == nullptr || subsector.firstline->sidedef == nullptr) continue;
		subsector.sector = subsector.firstline->sidedef->sector;
	}
	for (subsector_t& subsector : Level->subsectors)
	{
		for (uint32_t j = 0; j < subsector.numlines; j++) subsector.firstline[j].Subsector = &subsector;
	}

	const unsigned sectorCount = Level->sectors.Size();
	TArray<int> counted;
	counted.Resize(sectorCount);
	for (int& count : counted) count = 0;
	int total = 0;
	bool flaggedNoFronts = false;
	for (unsigned i = 0; i < Level->lines.Size(); i++)
	{
		line_t& line = Level->lines[i];
		if (line.frontsector == nullptr)
		{
			if (!flaggedNoFronts)
			{
				flaggedNoFronts = true;
				Printf("The following lines do not have a front sidedef:\n");
			}
			Printf(" %d\n", int(i));
		}
		else
		{
			counted[unsigned(line.frontsector - Level->sectors.Data())]++;
			total++;
		}
		if (line.backsector != nullptr && line.backsector != line.frontsector)
		{
			counted[unsigned(line.backsector - Level->sectors.Data())]++;
			total++;
		}
	}
	if (flaggedNoFronts) I_Error("You need to fix these lines to play this map.");

	Level->linebuffer.Clear();
	Level->linebuffer.Resize(unsigned(total));
	line_t** next = Level->linebuffer.Data();
	for (unsigned i = 0; i < sectorCount; i++)
	{
		sector_t& sector = Level->sectors[i];
		sector.LinesCount = 0;
		if (counted[i] == 0)
		{
			Printf("Sector %i (tag %i) has no lines\n", int(i), Level->tagManager.GetFirstSectorTag(int(i)));
			// A sector without lines cannot be found by its tag in any
			// useful way; keeping the tag would let specials act on it.
			Level->tagManager.RemoveSectorTags(int(i));
			sector.Lines = nullptr;
		}
		else
		{
			sector.Lines = next;
			next += counted[i];
		}
	}

	for (line_t& line : Level->lines)
	{
		if (line.frontsector != nullptr) line.frontsector->Lines[line.frontsector->LinesCount++] = &line;
		if (line.backsector != nullptr && line.backsector != line.frontsector)
		{
			line.backsector->Lines[line.backsector->LinesCount++] = &line;
		}
	}
	for (unsigned i = 0; i < sectorCount; i++)
	{
		if (Level->sectors[i].LinesCount != counted[i]) I_Error("P_GroupLines: miscounted");
	}

	for (sector_t& sector : Level->sectors)
	{
		if (sector.LinesCount > 3)
		{
			double box[4] = { sector.Lines[0]->v1->p.Y, sector.Lines[0]->v1->p.Y, sector.Lines[0]->v1->p.X,
				sector.Lines[0]->v1->p.X };
			const auto addPoint = [&](const vertex_t* vertex) {
				box[BOXTOP] = std::max(box[BOXTOP], vertex->p.Y);
				box[BOXBOTTOM] = std::min(box[BOXBOTTOM], vertex->p.Y);
				box[BOXLEFT] = std::min(box[BOXLEFT], vertex->p.X);
				box[BOXRIGHT] = std::max(box[BOXRIGHT], vertex->p.X);
			};
			for (int j = 0; j < sector.LinesCount; j++)
			{
				addPoint(sector.Lines[j]->v1);
				addPoint(sector.Lines[j]->v2);
			}
			sector.centerspot.X = (box[BOXRIGHT] + box[BOXLEFT]) / 2;
			sector.centerspot.Y = (box[BOXTOP] + box[BOXBOTTOM]) / 2;
		}
		else if (sector.LinesCount > 0)
		{
			double x = 0, y = 0;
			for (int j = 0; j < sector.LinesCount; j++)
			{
				x += sector.Lines[j]->v1->p.X + sector.Lines[j]->v2->p.X;
				y += sector.Lines[j]->v1->p.Y + sector.Lines[j]->v2->p.Y;
			}
			sector.centerspot.X = x / (2 * sector.LinesCount);
			sector.centerspot.Y = y / (2 * sector.LinesCount);
		}
	}

	Level->tagManager.HashTags();
	if (!buildmap) SetSlopes();
}

void MapLoader::FloodZone(sector_t* sec, int zonenum)
{
	// An explicit work stack: a long chain of sectors would otherwise recurse
	// once per sector, deeper than a device thread's stack allows.
	TArray<sector_t*> pending;
	pending.Push(sec);
	sector_t* sector;
	while (pending.Pop(sector))
	{
		if (sector->ZoneNumber == zonenum) continue;
		sector->ZoneNumber = uint16_t(zonenum);
		for (int i = 0; i < sector->LinesCount; i++)
		{
			const line_t* line = sector->Lines[i];
			if (line->sidedef[1] == nullptr || (line->flags & ML_ZONEBOUNDARY)) continue;
			sector_t* other = line->frontsector == sector ? line->backsector : line->frontsector;
			if (other != nullptr && other->ZoneNumber != zonenum) pending.Push(other);
		}
	}
}

void MapLoader::FloodZones()
{
	int zone = 0;
	for (sector_t& sector : Level->sectors)
	{
		if (sector.ZoneNumber == 0xFFFF) FloodZone(&sector, zone++);
	}
	Level->Zones.Clear();
	Level->Zones.Resize(unsigned(zone));
	ReverbContainer* environment = S_FindEnvironment(Level->defaultenvironment);
	if (environment == nullptr)
	{
		Printf("Sound environment %d, %d not found\n", Level->defaultenvironment >> 8, Level->defaultenvironment & 255);
		environment = DefaultEnvironments[0];
	}
	for (zone_t& entry : Level->Zones) entry.Environment = environment;
}

void MapLoader::CalcIndices()
{
	for (unsigned i = 0; i < Level->vertexes.Size(); i++) Level->vertexes[i].index = int(i);
	for (unsigned i = 0; i < Level->lines.Size(); i++) Level->lines[i].index = int(i);
	for (unsigned i = 0; i < Level->sides.Size(); i++) Level->sides[i].sidenum = int(i);
	for (unsigned i = 0; i < Level->segs.Size(); i++) Level->segs[i].segnum = int(i);
	for (unsigned i = 0; i < Level->subsectors.Size(); i++) Level->subsectors[i].subsectornum = int(i);
	for (unsigned i = 0; i < Level->nodes.Size(); i++) Level->nodes[i].nodenum = int(i);
}

// Scrollers are made once the specials are spawned; until then the loader
// keeps what was asked for.
void MapLoader::CreateScroller(EScroll type, double dx, double dy, sector_t* sector, side_t* side, int accel,
	int scrollpos, int scrollmode)
{
	FScrollerRequest scroller;
	scroller.type = type;
	scroller.dx = dx;
	scroller.dy = dy;
	scroller.sector = sector;
	scroller.side = side;
	scroller.accel = accel;
	scroller.scrollpos = scrollpos;
	scroller.scrollmode = scrollmode;
	Scrollers.Push(scroller);
}
