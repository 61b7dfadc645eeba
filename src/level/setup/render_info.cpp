// Render data prepared once a map's specials are set up: the segs of every
// side in order, the subsectors of every sector, render-hack marks, map
// sections, the sectors touching each vertex, the sections that show a
// stacked-sector portal, and see-through doors.
//
// Every walk over subsectors or sections keeps its own stack: a large map
// chains tens of thousands of them, far deeper than a device thread's stack
// allows for recursion.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "textures/palette.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "utility/stable_sort.h"

namespace
{

double Distance(const DVector2& a, const DVector2& b)
{
	const double dx = a.X - b.X, dy = a.Y - b.Y;
	return dm_sqrt(dx * dx + dy * dy);
}

// Segs closer than about 1/131072 along their side count as equal.
bool SegBefore(const seg_t* a, const seg_t* b)
{
	const float difference = (a->sidefrac - b->sidefrac) * 65536.f;
	return std::lround(double(difference) + 1.5e-8) < 0;
}

// Marks every subsector of the render sector reachable from start through
// partner segs, in the order a depth-first walk would take.
void SpreadHackedFlag(subsector_t* start)
{
	struct Frame
	{
		subsector_t* sub;
		uint32_t next;
	};
	std::vector<Frame> stack;
	stack.push_back({ start, 0 });
	while (!stack.empty())
	{
		Frame& frame = stack.back();
		subsector_t* sub = frame.sub;
		subsector_t* child = nullptr;
		while (frame.next < sub->numlines && child == nullptr)
		{
			const seg_t& seg = sub->firstline[frame.next++];
			if (seg.PartnerSeg == nullptr) continue;
			subsector_t* other = seg.PartnerSeg->Subsector;
			if (other == nullptr || (other->hacked & 1) || other->render_sector != sub->render_sector) continue;
			child = other;
		}
		if (child == nullptr)
		{
			stack.pop_back();
			continue;
		}
		child->hacked |= 1;
		sub->hacked &= ~4;
		stack.push_back({ child, 0 });
	}
}

// Disjoint sets of map sections, each set known by the label it carries.
struct SectionSets
{
	std::vector<int> parent, label;

	explicit SectionSets(int count) : parent(size_t(count) + 1), label(size_t(count) + 1)
	{
		for (int i = 0; i <= count; i++) parent[size_t(i)] = label[size_t(i)] = i;
	}
	int Find(int x)
	{
		int root = x;
		while (parent[size_t(root)] != root) root = parent[size_t(root)];
		while (parent[size_t(x)] != root)
		{
			const int next = parent[size_t(x)];
			parent[size_t(x)] = root;
			x = next;
		}
		return root;
	}
	int Label(int x) { return label[size_t(Find(x))]; }
	// Everything labelled `from` takes the label `to`.
	void Merge(int fromMember, int toMember, int to)
	{
		const int a = Find(fromMember), b = Find(toMember);
		if (a == b) return;
		parent[size_t(a)] = b;
		label[size_t(b)] = to;
	}
};

// Vertex positions that the section merge treats as one: the same whole
// coordinates and less than 1/65536 apart on each axis.
class PositionTable
{
public:
	// The entry of the position, created with section 0 when absent.
	int& Entry(const DVector2& pos)
	{
		const uint32_t key = Key(pos);
		std::vector<unsigned>& bucket = buckets[key];
		for (unsigned index : bucket)
		{
			const Item& item = items[index];
			if (std::fabs(item.pos.X - pos.X) < 1 / 65536. && std::fabs(item.pos.Y - pos.Y) < 1 / 65536.)
			{
				return items[index].section;
			}
		}
		bucket.push_back(unsigned(items.size()));
		items.push_back({ pos, 0 });
		return items.back().section;
	}

private:
	struct Item
	{
		DVector2 pos;
		int section;
	};
	static uint32_t Key(const DVector2& pos)
	{
		const double fx = std::floor(pos.X), fy = std::floor(pos.Y);
		// Map coordinates fit well inside int32; anything else hashes alike.
		const auto whole = [](double v) { return std::fabs(v) < 2147483647. ? uint32_t(int32_t(v)) : 0u; };
		return whole(fx) + whole(fy) * 65536u;
	}
	std::unordered_map<uint32_t, std::vector<unsigned>> buckets;
	std::vector<Item> items;
};

int PortalType(const FLevelLocals* level, const sector_t* sector, int plane)
{
	const unsigned index = unsigned(sector->Portals[plane]);
	return index < level->sectorPortals.Size() ? level->sectorPortals[index].mType : 0;
}

bool SameTransform(const FTransform& a, const FTransform& b)
{
	return a.xOffs == b.xOffs && a.yOffs + a.baseyOffs == b.yOffs + b.baseyOffs && a.xScale == b.xScale
		&& a.yScale == b.yScale && a.Angle + a.baseAngle == b.Angle + b.baseAngle;
}

bool SameColormap(const FColormap& a, const FColormap& b)
{
	return a.LightColor == b.LightColor && a.FadeColor == b.FadeColor && a.Desaturation == b.Desaturation
		&& a.BlendFactor == b.BlendFactor && a.FogDensity == b.FogDensity;
}

// Whether a neighbouring section's plane looks exactly like the anchor's,
// so that the anchor's stacked portal may show through it.
bool StackMatches(const sector_t* m, const sector_t* a, int plane)
{
	if (m->heightsec != nullptr && !(m->MoreFlags & SECMF_IGNOREHEIGHTSEC)) return false;
	if (m->GetTexture(plane) != a->GetTexture(plane)) return false;
	const secplane_t& mp = plane == sector_t::ceiling ? m->ceilingplane : m->floorplane;
	const secplane_t& ap = plane == sector_t::ceiling ? a->ceilingplane : a->floorplane;
	if (mp.normal.X != ap.normal.X || mp.normal.Y != ap.normal.Y || mp.normal.Z != ap.normal.Z || mp.D != ap.D) return false;
	const bool ceiling = plane == sector_t::ceiling;
	if ((ceiling ? m->GetCeilingLight() : m->GetFloorLight()) != (ceiling ? a->GetCeilingLight() : a->GetFloorLight())) return false;
	if (!SameColormap(m->Colormap, a->Colormap)) return false;
	const double alpha = m->planes[plane].alpha;
	if (alpha != 1 && alpha != 0) return false;
	const int colour = ceiling ? 1 : 0;
	if (m->SpecialColors[colour] != a->SpecialColors[colour]) return false;
	return SameTransform(m->planes[plane].xform, a->planes[plane].xform);
}

// Gathers into found the sections around start, across matching planes,
// that show the anchor's stacked portal; false when the area leaks into a
// section that cannot show it.
bool CollectSectorStacks(FLevelLocals* level, FSection* start, sector_t* anchor, TArray<FSection*>& found, int plane)
{
	// -1: the section must be walked; 0 or 1: its result without a walk.
	auto enter = [&](FSection* section) -> int {
		section->validcount = validcount;
		const sector_t* m = section->sector;
		if (m == anchor) return -1;
		if (!StackMatches(m, anchor, plane)) return 0;
		const int type = PortalType(level, m, plane);
		if (type == 1) return 1;
		return type != 0 ? 0 : -1;
	};
	struct Frame
	{
		FSection* section;
		unsigned next;
	};
	const int first = enter(start);
	if (first >= 0) return first == 1;
	std::vector<Frame> stack;
	stack.push_back({ start, 0 });
	while (true)
	{
		Frame& frame = stack.back();
		bool result = true;
		bool finished = false;
		if (frame.next >= frame.section->segments.Size())
		{
			found.Push(frame.section);
			finished = true;
		}
		else
		{
			const FSectionEdge& edge = frame.section->segments[frame.next++];
			FSection* across = edge.partner != nullptr ? edge.partner->section : nullptr;
			if (across == nullptr)
			{
				result = false;
				finished = true;
			}
			else if (across->validcount != validcount)
			{
				const int child = enter(across);
				if (child < 0)
				{
					stack.push_back({ across, 0 });
					continue;
				}
				// The anchor's own sections go on past a leak; the leak
				// only cuts the others back.
				if (child == 0 && frame.section->sector != anchor)
				{
					result = false;
					finished = true;
				}
			}
		}
		if (!finished) continue;
		while (true)
		{
			stack.pop_back();
			if (stack.empty()) return result;
			if (!result && stack.back().section->sector != anchor) continue;
			break;
		}
	}
}

}

bool CollectSectorStacksCeiling(FSection* section, sector_t* anchor, TArray<FSection*>& found)
{
	return CollectSectorStacks(anchor->Level, section, anchor, found, sector_t::ceiling);
}

bool CollectSectorStacksFloor(FSection* section, sector_t* anchor, TArray<FSection*>& found)
{
	return CollectSectorStacks(anchor->Level, section, anchor, found, sector_t::floor);
}

void MapLoader::GetSideVertices(int sdnum, DVector2* v1, DVector2* v2)
{
	const side_t& side = Level->sides[unsigned(sdnum)];
	const line_t* line = side.linedef;
	const bool front = line->sidedef[0] == &side;
	*v1 = (front ? line->v1 : line->v2)->p;
	*v2 = (front ? line->v2 : line->v1)->p;
}

void MapLoader::PrepareSegs()
{
	for (side_t& side : Level->sides) side.segs.Clear();
	for (seg_t& seg : Level->segs)
	{
		if (seg.sidedef == nullptr || seg.sidedef->linedef == nullptr) continue;
		DVector2 start, end;
		GetSideVertices(seg.sidedef->Index(), &start, &end);
		const double length = Distance(end, start);
		seg.sidefrac = length > 0 ? float(Distance(seg.v2->p, start) / length) : 0.f;
		seg.sidedef->segs.Push(&seg);
	}
	for (side_t& side : Level->sides)
	{
		if (side.segs.Size() > 1) StableSort(side.segs, SegBefore);
	}
}

void MapLoader::PrepareSectorData()
{
	for (sector_t& sector : Level->sectors) sector.subsectors.Clear();
	for (subsector_t& sub : Level->subsectors)
	{
		if (sub.render_sector != nullptr) sub.render_sector->subsectors.Push(&sub);
	}

	for (subsector_t& sub : Level->subsectors)
	{
		if (sub.sector != sub.render_sector || sub.numlines == 0) continue;
		for (uint32_t j = 0; j < sub.numlines; j++)
		{
			const seg_t& seg = sub.firstline[j];
			if (!(sub.hacked & 1) && seg.linedef == nullptr && seg.PartnerSeg != nullptr
				&& seg.PartnerSeg->Subsector != nullptr && seg.PartnerSeg->Subsector->render_sector != sub.render_sector)
			{
				DPrintf(3, "Found hack: (%f,%f) (%f,%f)\n", seg.v1->fX(), seg.v1->fY(), seg.v2->fX(), seg.v2->fY());
				sub.hacked |= 5;
				SpreadHackedFlag(&sub);
			}
			if (seg.PartnerSeg == nullptr) sub.hacked |= 2;
		}
	}

	NumberMapSections();
}

void MapLoader::NumberMapSections()
{
	// Sections: subsectors joined through partner segs.
	for (subsector_t& sub : Level->subsectors) sub.mapsection = 0;
	int sectionCount = 0;
	std::vector<subsector_t*> queue;
	for (subsector_t& seed : Level->subsectors)
	{
		if (seed.mapsection != 0) continue;
		const int16_t number = int16_t(++sectionCount);
		seed.mapsection = number;
		queue.clear();
		queue.push_back(&seed);
		for (size_t head = 0; head < queue.size(); head++)
		{
			subsector_t* sub = queue[head];
			for (uint32_t j = 0; j < sub->numlines; j++)
			{
				const seg_t* partner = sub->firstline[j].PartnerSeg;
				if (partner == nullptr || partner->Subsector == nullptr || partner->Subsector->mapsection == number) continue;
				partner->Subsector->mapsection = number;
				queue.push_back(partner->Subsector);
			}
		}
	}

	// Areas that touch at a vertex position are one section as well.
	SectionSets sets(sectionCount);
	std::vector<int> original(Level->subsectors.Size());
	for (unsigned i = 0; i < Level->subsectors.Size(); i++) original[i] = Level->subsectors[i].mapsection;
	PositionTable positions;
	std::vector<int*> segEntries[2];
	segEntries[0].resize(Level->segs.Size());
	segEntries[1].resize(Level->segs.Size());
	for (unsigned i = 0; i < Level->segs.Size(); i++)
	{
		const seg_t& seg = Level->segs[i];
		if (seg.Subsector == nullptr) continue;
		int& first = positions.Entry(seg.v1->p);
		first = seg.Subsector->mapsection;
		segEntries[0][i] = &first;
		int& second = positions.Entry(seg.v2->p);
		second = seg.Subsector->mapsection;
		segEntries[1][i] = &second;
	}
	// The table may have moved its items while it grew; look them up again.
	for (unsigned i = 0; i < Level->segs.Size(); i++)
	{
		const seg_t& seg = Level->segs[i];
		if (seg.Subsector == nullptr) continue;
		segEntries[0][i] = &positions.Entry(seg.v1->p);
		segEntries[1][i] = &positions.Entry(seg.v2->p);
	}
	for (unsigned i = 0; i < Level->segs.Size(); i++)
	{
		const seg_t& seg = Level->segs[i];
		if (seg.Subsector == nullptr) continue;
		const int own = original[unsigned(seg.Subsector - Level->subsectors.Data())];
		for (int end = 0; end < 2; end++)
		{
			const int current = sets.Label(own);
			const int other = *segEntries[end][i];
			if (sets.Label(other) != current) sets.Merge(other, own, current);
		}
	}
	std::vector<int> renumbered(size_t(sectionCount) + 1, 0);
	int inUse = 0;
	for (int s = 1; s <= sectionCount; s++)
	{
		if (sets.Label(s) == s) renumbered[size_t(s)] = ++inUse;
	}
	for (unsigned i = 0; i < Level->subsectors.Size(); i++)
	{
		Level->subsectors[i].mapsection = int16_t(renumbered[size_t(sets.Label(original[i]))]);
	}
	Level->NumMapSections = inUse;
}

void MapLoader::InitVertexData()
{
	std::vector<std::vector<sector_t*>> touching(Level->vertexes.Size());
	auto add = [&](std::vector<sector_t*>& list, sector_t* sector) {
		for (sector_t* known : list)
		{
			if (known == sector) return;
		}
		list.push_back(sector);
	};
	for (line_t& line : Level->lines)
	{
		for (vertex_t* vertex : { line.v1, line.v2 })
		{
			std::vector<sector_t*>& list = touching[unsigned(vertex - Level->vertexes.Data())];
			for (sector_t* sector : { line.frontsector, line.backsector })
			{
				if (sector == nullptr) continue;
				add(list, sector);
				if (sector->heightsec != nullptr) add(list, sector->heightsec);
				if (sector->e == nullptr) continue;
				for (const F3DFloor* floor : sector->e->extraFloors) add(list, floor->model);
			}
		}
	}
	for (unsigned i = 0; i < Level->vertexes.Size(); i++)
	{
		vertex_t& vertex = Level->vertexes[i];
		vertex.dirty = true;
		vertex.numheights = 0;
		vertex.sectors.Clear();
		vertex.heightlist.Clear();
		if (touching[i].size() < 2)
		{
			vertex.numsectors = 0;
			continue;
		}
		vertex.numsectors = int(touching[i].size());
		for (sector_t* sector : touching[i]) vertex.sectors.Push(sector);
		vertex.heightlist.Resize(unsigned(touching[i].size() * 2));
	}
}

void MapLoader::FloodSectorStacks()
{
	const unsigned sections = Level->sections.Size();
	const auto sectionRange = [&](const sector_t& sector, unsigned& first, unsigned& count) {
		const unsigned index = unsigned(sector.sectornum);
		first = unsigned(Level->sections.FirstSectionForSector(int(index)));
		count = unsigned(Level->sections.NumSectionsForSector(int(index)));
		if (first >= sections || first + count > sections) count = 0;
	};
	TArray<FSection*> found;
	for (sector_t& anchor : Level->sectors)
	{
		unsigned first, count;
		sectionRange(anchor, first, count);
		for (int pass = 0; pass < 2; pass++)
		{
			const int plane = pass == 0 ? sector_t::ceiling : sector_t::floor;
			if (PortalType(Level, &anchor, plane) != 1 || anchor.planes[plane].alpha != 0) continue;
			found.Clear();
			for (unsigned i = 0; i < count; i++)
			{
				const unsigned mark = found.Size();
				FSection* section = &Level->sections[first + i];
				const bool ok = plane == sector_t::ceiling ? CollectSectorStacksCeiling(section, &anchor, found)
														  : CollectSectorStacksFloor(section, &anchor, found);
				if (!ok) found.Resize(mark);
			}
			for (FSection* section : found)
			{
				section->flags |= plane == sector_t::ceiling ? FSECTIONF_CEILINGPORTAL : FSECTIONF_FLOORPORTAL;
				if (section->sector != &anchor)
				{
					DPrintf(3, plane == sector_t::ceiling ? "Marked section of sector %d for ceiling portal\n"
														  : "Marked section of sector %d for floor portal\n",
						section->sector->sectornum);
				}
			}
		}
	}
}

void MapLoader::PrepareTransparentDoors(sector_t* sector)
{
	if (sector->subsectors.Size() == 0) return;
	sector->transdoorheight = sector->GetPlaneTexZ(sector_t::floor);
	sector->transdoor = false;
	if ((sector->e != nullptr && sector->e->extraFloors.Size() > 0) || sector->heightsec != nullptr
		|| sector->floorplane.isSlope())
	{
		return;
	}
	sector->transdoor = true;
	int selfReferencing = 0, solid = 0, noTop = 0, noBottom = 0;
	sector_t* lastNeighbour = nullptr;
	for (int i = 0; i < sector->LinesCount; i++)
	{
		line_t* line = sector->Lines[i];
		if (line->frontsector == line->backsector)
		{
			selfReferencing++;
			continue;
		}
		sector_t* other = line->frontsector == sector ? line->backsector : line->frontsector;
		if (!(line->flags & ML_TWOSIDED) || other == nullptr)
		{
			solid++;
			continue;
		}
		if (sector->GetPlaneTexZ(sector_t::floor) != other->GetPlaneTexZ(sector_t::floor) + 1
			|| other->floorplane.isSlope())
		{
			sector->transdoor = false;
			return;
		}
		const side_t* facing = line->sidedef[line->frontsector == other ? 0 : 1];
		if (facing != nullptr)
		{
			if (facing->GetTexture(side_t::top).GetIndex() <= 0) noTop++;
			if (facing->GetTexture(side_t::bottom).GetIndex() <= 0) noBottom++;
		}
		lastNeighbour = other;
	}
	const int lines = sector->LinesCount;
	if (sector->GetTexture(sector_t::ceiling) == skyflatnum)
	{
		sector->transdoor = false;
		return;
	}
	if (selfReferencing + noBottom != lines) sector->transdoor = false;
	if (selfReferencing + noTop != lines && solid > 0)
	{
		sector->transdoor = false;
		if (selfReferencing + noBottom + 1 == lines && lastNeighbour != nullptr)
		{
			sector->heightsec = lastNeighbour;
			lastNeighbour->MoreFlags = 0;
		}
	}
}

void MapLoader::InitRenderInfo()
{
	PrepareSegs();
	PrepareSectorData();
	InitVertexData();
	FloodSectorStacks();

	std::vector<int> marks(Level->vertexes.Size(), -1);
	for (unsigned d = 0; d < Level->sectors.Size(); d++)
	{
		sector_t* sector = &Level->sectors[d];
		PrepareTransparentDoors(sector);
		for (int i = 0; i < sector->LinesCount; i++)
		{
			for (vertex_t* vertex : { sector->Lines[i]->v1, sector->Lines[i]->v2 })
			{
				int& mark = marks[unsigned(vertex - Level->vertexes.Data())];
				if (mark >= int(d)) continue;
				mark = int(d);
				if (sector->e != nullptr) sector->e->vertices.Push(vertex);
				vertex->dirty = true;
			}
		}
	}
}
