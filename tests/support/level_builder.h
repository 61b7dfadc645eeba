#pragma once
// A level made in memory for tests: sectors with flat or sloped
// planes, lines between them, line portals, sector portals, at most one vertical partition
// of the BSP, and the blockmap built from the lines as the loader builds it.

#include <vector>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"

namespace testsupport
{

class LevelBuilder
{
public:
	struct LineDef
	{
		double x1, y1, x2, y2;
		int front, back;
		uint32_t flags;
	};

	FLevelLocals level;

	int AddSector(double floor, double ceiling)
	{
		sectorDefs.push_back({ floor, ceiling });
		return int(sectorDefs.size() - 1);
	}

	int AddLine(double x1, double y1, double x2, double y2, int front, int back = -1, uint32_t flags = 0)
	{
		lineDefs.push_back({ x1, y1, x2, y2, front, back, flags });
		return int(lineDefs.size() - 1);
	}

	// The four walls of a one-sector box, counter-clockwise seen from above
	// so that the sector is in front.
	void Box(double left, double bottom, double right, double top, int sector)
	{
		AddLine(left, top, right, top, sector);
		AddLine(right, top, right, bottom, sector);
		AddLine(right, bottom, left, bottom, sector);
		AddLine(left, bottom, left, top, sector);
	}

	// One BSP node on the vertical line x, pointing up: points right of it
	// and on it are in front (rightSector), those left of it behind.
	void SplitAtX(double x, int leftSector, int rightSector)
	{
		split = true;
		splitX = x;
		splitLeft = leftSector;
		splitRight = rightSector;
	}

	void Finish()
	{
		level.sectors.Resize(unsigned(sectorDefs.size()));
		level.extsectors.Resize(unsigned(sectorDefs.size()));
		for (unsigned i = 0; i < level.sectors.Size(); i++)
		{
			sector_t& sector = level.sectors[i];
			sector.Level = &level;
			sector.e = &level.extsectors[i];
			sector.sectornum = int(i);
			sector.floorplane.SetAtHeight(sectorDefs[i].floor, 0);
			sector.ceilingplane.SetAtHeight(sectorDefs[i].ceiling, 1);
			sector.SetPlaneTexZ(sector_t::floor, sectorDefs[i].floor);
			sector.SetPlaneTexZ(sector_t::ceiling, sectorDefs[i].ceiling);
		}
		level.vertexes.Resize(unsigned(lineDefs.size() * 2));
		level.lines.Resize(unsigned(lineDefs.size()));
		for (unsigned i = 0; i < level.lines.Size(); i++)
		{
			const LineDef& def = lineDefs[i];
			level.vertexes[i * 2].set(def.x1, def.y1);
			level.vertexes[i * 2 + 1].set(def.x2, def.y2);
			line_t& line = level.lines[i];
			line.index = int(i);
			line.v1 = &level.vertexes[i * 2];
			line.v2 = &level.vertexes[i * 2 + 1];
			line.frontsector = def.front >= 0 ? &level.sectors[unsigned(def.front)] : nullptr;
			line.backsector = def.back >= 0 ? &level.sectors[unsigned(def.back)] : nullptr;
			line.flags = def.flags | (def.back >= 0 ? ML_TWOSIDED : 0);
			line.AdjustLine();
		}
		// Each sector's lines, as the loader groups them.
		for (sector_t& sector : level.sectors)
		{
			for (line_t& line : level.lines)
			{
				if (line.frontsector == &sector || line.backsector == &sector) level.linebuffer.Push(&line);
			}
		}
		unsigned next = 0;
		for (sector_t& sector : level.sectors)
		{
			sector.Lines = level.linebuffer.Data() + next;
			for (line_t& line : level.lines)
			{
				if (line.frontsector == &sector || line.backsector == &sector) sector.LinesCount++;
			}
			next += unsigned(sector.LinesCount);
		}
		level.subsectors.Resize(level.sectors.Size() > 0 ? level.sectors.Size() : 1);
		for (unsigned i = 0; i < level.subsectors.Size(); i++)
		{
			level.subsectors[i].sector = i < level.sectors.Size() ? &level.sectors[i] : nullptr;
			level.subsectors[i].subsectornum = int(i);
			if (i < level.sectors.Size()) level.sectors[i].subsectors.Push(&level.subsectors[i]);
		}
		if (split)
		{
			level.nodes.Resize(1);
			node_t& node = level.nodes[0];
			node.x = int(splitX * 65536);
			node.y = 0;
			node.dx = 0;
			node.dy = 64 << 16;
			node.children[0] = Leaf(splitRight);
			node.children[1] = Leaf(splitLeft);
			level.headgamenode = &level.nodes[0];
		}
		BuildBlockMapWords(level.vertexes, level.lines, level.blockmap.blockmaplump);
		FBlockmap& bmap = level.blockmap;
		bmap.bmaporgx = bmap.blockmaplump[0];
		bmap.bmaporgy = bmap.blockmaplump[1];
		bmap.bmapwidth = bmap.blockmaplump[2];
		bmap.bmapheight = bmap.blockmaplump[3];
		bmap.blockmap = bmap.blockmaplump.Data() + 4;
		bmap.blocklinks.Resize(unsigned(bmap.bmapwidth * bmap.bmapheight));
		for (void*& link : bmap.blocklinks) link = nullptr;
	}

	// A sector portal on the plane of from (0 floor, 1 ceiling) at height z,
	// leading to the area displaced by (dx, dy).
	void LinkedPortal(int from, int plane, double z, double dx, double dy)
	{
		FSectorPortal portal;
		portal.mPlaneZ = z;
		portal.mDisplacement = { dx, dy };
		portal.mOrigin = &level.sectors[unsigned(from)];
		level.sectorPortals.Push(portal);
		sector_t& sector = level.sectors[unsigned(from)];
		sector.Portals[plane] = int(level.sectorPortals.Size() - 1);
		// Linked, passable: the portal bits the movement code accepts.
		sector.planes[plane].Flags = 0x100;
	}

	// Sector lower's ceiling and sector upper's floor at height z joined as a
	// linked pair, upper displaced by (dx, dy); the groups are then formed.
	void StackThroughLinkedPortals(int lower, int upper, double z, double dx, double dy)
	{
		// Entries 0 and 1 are the skies every plane starts with.
		level.ClearPortals();
		LinkedPortal(lower, sector_t::ceiling, z, dx, dy);
		level.sectorPortals.Last().mDestination = Sector(upper);
		level.sectorPortals.Last().mType = 3;
		LinkedPortal(upper, sector_t::floor, z, -dx, -dy);
		level.sectorPortals.Last().mDestination = Sector(lower);
		level.sectorPortals.Last().mType = 3;
		level.FinalizePortals();
	}

	// A line portal on line from to line to (-1: none yet) of the type, with
	// the flags the map loader gives that type.
	FLinePortal* LinePortal(int from, int to, uint8_t type)
	{
		static const uint8_t typeFlags[] = { PORTF_VISIBLE, PORTF_TYPETELEPORT, PORTF_TYPEINTERACTIVE,
			PORTF_TYPEINTERACTIVE };
		FLinePortal portal;
		portal.mOrigin = Line(from);
		portal.mDestination = to >= 0 ? Line(to) : nullptr;
		portal.mType = type;
		portal.mDefFlags = typeFlags[type];
		Line(from)->portalindex = int(level.linePortals.Push(portal));
		return &level.linePortals.Last();
	}

	sector_t* Sector(int index) { return &level.sectors[unsigned(index)]; }
	line_t* Line(int index) { return &level.lines[unsigned(index)]; }

private:
	struct SectorDef
	{
		double floor, ceiling;
	};

	void* Leaf(int sector) { return reinterpret_cast<void*>(uintptr_t(&level.subsectors[unsigned(sector)]) | 1); }

	std::vector<SectorDef> sectorDefs;
	std::vector<LineDef> lineDefs;
	bool split = false;
	double splitX = 0;
	int splitLeft = 0, splitRight = 0;
};

} // namespace testsupport
