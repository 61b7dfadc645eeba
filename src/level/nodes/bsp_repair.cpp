// Render sectors of a loaded BSP and the repair of its minisegs: stored GL
// nodes from some builders leave minisegs without a partner, which opens
// holes the renderers' clipper sees through. Pairs are linked; closed loops
// of what is left become extra subsectors.

#include <cmath>
#include <cstdint>
#include <vector>

#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "utility/dmath.h"
#include "utility/printf.h"

namespace
{

sector_t* RenderSectorOf(const seg_t* seg)
{
	return seg->Subsector != nullptr ? seg->Subsector->render_sector : nullptr;
}

int SectorNumber(const sector_t* sector)
{
	return sector != nullptr ? sector->sectornum : -1;
}

// Whether a point lies on the line through a seg, in the 16.16 units the
// stored nodes were made in.
bool PointOnSegLine(const seg_t& seg, const vertex_t& point)
{
	const double x1 = double(int64_t(seg.v1->fX() * 65536)), y1 = double(int64_t(seg.v1->fY() * 65536));
	const double dx = double(int64_t(seg.v2->fX() * 65536)) - x1, dy = double(int64_t(seg.v2->fY() * 65536)) - y1;
	const double px = double(int64_t(point.fX() * 65536)), py = double(int64_t(point.fY() * 65536));
	const double s = (y1 - py) * dx - (x1 - px) * dy;
	if (std::fabs(s) >= 17179869184.) return false;
	return std::fabs(s) / dm_sqrt(dx * dx + dy * dy) < 6.5536;
}

bool IsSubsectorChild(void* child) { return (reinterpret_cast<uintptr_t>(child) & 1) != 0; }

}

void MapLoader::SetRenderSector()
{
	auto& segs = Level->segs;
	seg_t* const first = segs.Data();
	seg_t* const end = first + segs.Size();
	for (seg_t& seg : segs)
	{
		if (seg.PartnerSeg == nullptr) continue;
		if (seg.PartnerSeg < first || seg.PartnerSeg >= end)
		{
			seg.PartnerSeg = nullptr;
			continue;
		}
		if (seg.linedef != nullptr && seg.PartnerSeg->linedef == nullptr)
		{
			seg.PartnerSeg->PartnerSeg = nullptr;
			seg.PartnerSeg = nullptr;
		}
	}
	for (seg_t& seg : segs)
	{
		if (seg.PartnerSeg != nullptr && seg.PartnerSeg->PartnerSeg != &seg) seg.PartnerSeg = nullptr;
	}

	std::vector<subsector_t*> undetermined;
	for (subsector_t& sub : Level->subsectors)
	{
		sub.flags |= 0x1;
		for (uint32_t j = 2; j < sub.numlines; ++j)
		{
			if (!PointOnSegLine(sub.firstline[0], *sub.firstline[j].v1))
			{
				sub.flags &= ~0x1;
				break;
			}
		}
		sub.render_sector = nullptr;
		for (uint32_t j = 0; j < sub.numlines; ++j)
		{
			const seg_t& seg = sub.firstline[j];
			if (seg.sidedef == nullptr) continue;
			const side_t* partnerSide = seg.PartnerSeg != nullptr ? seg.PartnerSeg->sidedef : nullptr;
			if (seg.PartnerSeg == nullptr || (partnerSide != nullptr && partnerSide->sector != seg.sidedef->sector))
			{
				sub.render_sector = seg.sidedef->sector;
				break;
			}
		}
		if (sub.render_sector == nullptr) undetermined.push_back(&sub);
	}

	while (!undetermined.empty())
	{
		bool assigned = false;
		for (size_t i = undetermined.size(); i-- > 0;)
		{
			subsector_t* sub = undetermined[i];
			for (uint32_t j = 0; j < sub->numlines; ++j)
			{
				const seg_t* partner = sub->firstline[j].PartnerSeg;
				if (partner != nullptr && partner->Subsector != nullptr && partner->Subsector->render_sector != nullptr)
				{
					sub->render_sector = partner->Subsector->render_sector;
					undetermined.erase(undetermined.begin() + long(i));
					assigned = true;
					break;
				}
			}
		}
		if (!assigned)
		{
			for (subsector_t* sub : undetermined) sub->render_sector = sub->sector;
			break;
		}
	}
}

void MapLoader::FixMinisegReferences()
{
	std::vector<seg_t*> unpaired;
	for (seg_t& seg : Level->segs)
	{
		if (seg.sidedef == nullptr && seg.PartnerSeg == nullptr) unpaired.push_back(&seg);
	}
	for (size_t i = 0; i < unpaired.size();)
	{
		seg_t* a = unpaired[i];
		size_t found = 0;
		for (size_t k = i + 1; k < unpaired.size(); ++k)
		{
			seg_t* b = unpaired[k];
			if (b->v1 == a->v2 && b->v2 == a->v1 && RenderSectorOf(a) == RenderSectorOf(b))
			{
				found = k;
				break;
			}
		}
		if (found == 0)
		{
			++i;
			continue;
		}
		seg_t* b = unpaired[found];
		DPrintf(3, "Linking miniseg pair from (%2.3f, %2.3f) -> (%2.3f, %2.3f) in sector %d\n", b->v2->fX(),
			b->v2->fY(), b->v1->fX(), b->v1->fY(), SectorNumber(b->frontsector));
		a->PartnerSeg = b;
		b->PartnerSeg = a;
		unpaired.erase(unpaired.begin() + long(found));
		unpaired.erase(unpaired.begin() + long(i));
	}
}

void MapLoader::FixHoles()
{
	auto& segs = Level->segs;
	auto& subsectors = Level->subsectors;
	// Seg numbers, not pointers: the seg list grows below.
	std::vector<unsigned> remaining;
	for (unsigned i = 0; i < segs.Size(); ++i)
	{
		const seg_t& seg = segs[i];
		if (seg.sidedef != nullptr || seg.PartnerSeg != nullptr) continue;
		// A miniseg from a vertex to itself closes no hole, and a loop
		// started with it would never see its closing.
		if (seg.v1 == seg.v2) continue;
		remaining.push_back(i);
	}
	if (remaining.empty()) return;

	std::vector<std::vector<unsigned>> loops(1);
	while (!remaining.empty())
	{
		std::vector<unsigned>* current = &loops.back();
		if (current->empty())
		{
			current->push_back(remaining.back());
			remaining.pop_back();
		}
		bool added = false;
		for (size_t k = 0; k < remaining.size() && !current->empty();)
		{
			seg_t& last = segs[current->back()];
			seg_t& candidate = segs[remaining[k]];
			if (candidate.v1 != last.v2 || RenderSectorOf(&candidate) != RenderSectorOf(&last))
			{
				++k;
				continue;
			}
			current->push_back(remaining[k]);
			remaining.erase(remaining.begin() + long(k));
			added = true;
			if (candidate.v2 == segs[current->front()].v1)
			{
				loops.emplace_back();
				current = &loops.back();
				break;
			}
		}
		if (!added && !current->empty())
		{
			if (segs[current->front()].v1 != segs[current->back()].v2) current->clear();
			else loops.emplace_back();
		}
	}
	std::erase_if(loops, [](const std::vector<unsigned>& loop) { return loop.empty(); });
	if (loops.empty()) return;

	unsigned added = 0;
	for (const auto& loop : loops) added += unsigned(loop.size());
	seg_t* const oldSegs = segs.Data();
	subsector_t* const oldSubsectors = subsectors.Data();
	const unsigned firstNewSeg = segs.Size();
	const unsigned firstNewSubsector = subsectors.Size();
	segs.Resize(firstNewSeg + added);
	subsectors.Resize(firstNewSubsector + unsigned(loops.size()));
	seg_t* const newSegs = segs.Data();
	subsector_t* const newSubsectors = subsectors.Data();
	for (unsigned i = 0; i < firstNewSeg; ++i)
	{
		seg_t& seg = segs[i];
		if (seg.PartnerSeg != nullptr) seg.PartnerSeg = newSegs + (seg.PartnerSeg - oldSegs);
		if (seg.Subsector != nullptr) seg.Subsector = newSubsectors + (seg.Subsector - oldSubsectors);
	}
	for (unsigned i = 0; i < firstNewSubsector; ++i)
	{
		if (subsectors[i].firstline != nullptr) subsectors[i].firstline = newSegs + (subsectors[i].firstline - oldSegs);
	}
	for (node_t& node : Level->nodes)
	{
		for (void*& child : node.children)
		{
			if (!IsSubsectorChild(child)) continue;
			const auto* sub = reinterpret_cast<subsector_t*>(reinterpret_cast<uint8_t*>(child) - 1);
			child = reinterpret_cast<uint8_t*>(newSubsectors + (sub - oldSubsectors)) + 1;
		}
	}

	unsigned nextSeg = firstNewSeg;
	unsigned nextSubsector = firstNewSubsector;
	for (const auto& loop : loops)
	{
		subsector_t& dummy = subsectors[nextSubsector++];
		dummy = subsector_t();
		const seg_t& first = segs[loop.front()];
		sector_t* renderSector = RenderSectorOf(&first);
		DPrintf(3, "Adding dummy subsector for sector %d\n", SectorNumber(renderSector));
		dummy.sector = first.frontsector;
		dummy.render_sector = renderSector;
		dummy.numlines = uint32_t(loop.size());
		dummy.firstline = &segs[nextSeg];
		dummy.flags = 0x8;
		dummy.bbox[0] = dummy.bbox[3] = -3.4028234663852886e38;
		dummy.bbox[1] = dummy.bbox[2] = 3.4028234663852886e38;
		for (unsigned index : loop)
		{
			seg_t& original = segs[index];
			DPrintf(3, "   Adding seg from (%2.3f, %2.3f) -> (%2.3f, %2.3f)\n", original.v2->fX(), original.v2->fY(),
				original.v1->fX(), original.v1->fY());
			seg_t& reverse = segs[nextSeg++];
			reverse = seg_t();
			reverse.v1 = original.v2;
			reverse.v2 = original.v1;
			reverse.frontsector = reverse.backsector = original.frontsector;
			reverse.PartnerSeg = &original;
			reverse.Subsector = &dummy;
			original.backsector = original.frontsector;
			original.PartnerSeg = &reverse;
		}
	}
}

int MapLoader::CheckForMissingSegs()
{
	auto& sides = Level->sides;
	std::vector<double> covered(sides.Size(), 0.);
	for (const seg_t& seg : Level->segs)
	{
		if (seg.sidedef == nullptr) continue;
		const double dx = seg.v2->fX() - seg.v1->fX(), dy = seg.v2->fY() - seg.v1->fY();
		covered[unsigned(seg.sidedef - sides.Data())] += dm_sqrt(dx * dx + dy * dy);
	}
	int missing = 0;
	for (unsigned i = 0; i < sides.Size(); ++i)
	{
		const line_t* line = sides[i].linedef;
		if (line == nullptr) continue;
		const double dx = line->v2->fX() - line->v1->fX(), dy = line->v2->fY() - line->v1->fY();
		if (covered[i] < dm_sqrt(dx * dx + dy * dy) - 1) ++missing;
	}
	return missing;
}

bool MapLoader::CheckForGLNodes()
{
	for (const subsector_t& sub : Level->subsectors)
	{
		if (sub.numlines == 0) continue;
		const seg_t* first = sub.firstline;
		if (first->v1 != first[sub.numlines - 1].v2) return false;
		for (uint32_t j = 0; j < sub.numlines; ++j)
		{
			if (first[j].linedef == nullptr) return true;
		}
	}
	const int missing = CheckForMissingSegs();
	if (missing > 0) Printf("%d missing segs counted\nThe BSP needs to be rebuilt.\n", missing);
	return missing == 0;
}
