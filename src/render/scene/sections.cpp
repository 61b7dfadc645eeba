// Render sections: the connected regions of each sector, built from the
// final subsectors, segs and sides of a loaded level. Floors, ceilings and
// dynamic lights are handled per section.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/dispatch.h"
#include "level/level_locals.h"
#include "render/scene/level_render_data.h"
#include "utility/memory_arena.h"
#include "utility/printf.h"

namespace
{

struct WorkEdge
{
	vertex_t* start = nullptr;
	vertex_t* end = nullptr;
	side_t* side = nullptr;
	seg_t* seg = nullptr;
	int partnerIndex = -1;
	int sectionIndex = -1;
	WorkEdge* partner = nullptr;
	// Position in its section's edge list; removed edges keep theirs.
	unsigned position = 0;
	bool removed = false;
	int outputIndex = -1;
};

struct WorkSection
{
	int sectorIndex = -1;
	sector_t* sector = nullptr;
	int16_t mapsection = 0;
	bool hasSidelessBoundary = false;
	bool hasUnclosedLoop = false;
	// Loop after loop; a null entry separates two loops.
	std::vector<WorkEdge*> edges;
	std::vector<side_t*> sides;
	std::vector<int> subsectors;
	double box[4] = {};
	bool hasEdges = false;
};

struct Group
{
	std::vector<int> members;
	std::vector<int> subsectors;
	std::vector<side_t*> sides;
};

using PointKey = std::pair<double, double>;

struct PointKeyHash
{
	size_t operator()(const PointKey& key) const
	{
		return std::hash<double>()(key.first) * 31 + std::hash<double>()(key.second);
	}
};

PointKey KeyOf(const vertex_t* v)
{
	return { v->p.X, v->p.Y };
}

bool SamePoint(const vertex_t* a, const vertex_t* b)
{
	return a->p.X == b->p.X && a->p.Y == b->p.Y;
}

// The direction of a seg in degrees.
double SegAngle(const seg_t* seg)
{
	return std::atan2(seg->v2->p.Y - seg->v1->p.Y, seg->v2->p.X - seg->v1->p.X) * (180 / M_PI);
}

// A difference of directions wrapped to -180..180 the way a 32-bit angle
// wraps.
double NormalisedTurn(double degrees)
{
	const int64_t units = int64_t(degrees * (4294967296.0 / 360));
	return double(int32_t(uint32_t(uint64_t(units)))) * (360 / 4294967296.0);
}

void ClearBox(double box[4])
{
	box[0] = box[1] = FLT_MAX;
	box[2] = box[3] = -FLT_MAX;
}

void AddToBox(double box[4], const vertex_t* v)
{
	if (v->p.X < box[0]) box[0] = v->p.X;
	if (v->p.Y < box[1]) box[1] = v->p.Y;
	if (v->p.X > box[2]) box[2] = v->p.X;
	if (v->p.Y > box[3]) box[3] = v->p.Y;
}

// Whether inner lies within outer, equal edges included.
bool BoxContains(const double outer[4], const double inner[4])
{
	return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] && outer[3] >= inner[3];
}

bool BoxesTouch(const double a[4], const double b[4])
{
	return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// Distance of two boxes: 0 when they overlap, else the larger of the
// smaller x gap and the smaller y gap.
double BoxDistance(const double a[4], const double b[4])
{
	if (BoxesTouch(a, b)) return 0;
	const double xGap = std::min(std::fabs(a[2] - b[0]), std::fabs(a[0] - b[2]));
	const double yGap = std::min(std::fabs(a[3] - b[1]), std::fabs(a[1] - b[3]));
	return std::max(xGap, yGap);
}

class SectionBuilder
{
public:
	explicit SectionBuilder(FLevelLocals* level) : level(level), arena(10240) {}

	void Build()
	{
		GroupSubsectors();
		for (const std::vector<int>& piece : pieces) TraceOutline(piece);
		LinkPartners();
		for (WorkSection& section : sections) MergeRuns(section);
		for (WorkSection& section : sections) OuterBox(section);
		GroupPieces();
		Output();
		Repair();
	}

private:
	FLevelLocals* level;
	FMemArena arena;
	std::vector<std::vector<int>> pieces;
	std::vector<WorkSection> sections;
	std::vector<WorkEdge*> edgeOfSeg;
	std::vector<Group> groups;

	unsigned SegIndex(const seg_t* seg) const { return unsigned(seg - level->segs.Data()); }
	unsigned SubsectorIndex(const subsector_t* sub) const { return unsigned(sub - level->subsectors.Data()); }

	bool JoinsAcross(const seg_t* seg, const subsector_t* sub) const
	{
		const seg_t* partner = seg->PartnerSeg;
		if (partner == nullptr || partner->Subsector == nullptr || partner->Subsector->render_sector != sub->render_sector)
			return false;
		return seg->sidedef == nullptr || !(level->forcedbcompatflags & BCOMPATF_NOSECTIONMERGE);
	}

	// Subsectors by render sector and map section, split into connected
	// pieces. Keys are taken by sector, then map section, so a sector's
	// pieces come out together.
	void GroupSubsectors()
	{
		std::map<std::pair<int, int>, std::vector<int>> keys;
		for (unsigned i = 0; i < level->subsectors.Size(); i++)
		{
			const subsector_t& sub = level->subsectors[i];
			const int sector = sub.render_sector != nullptr ? sub.render_sector->sectornum : -1;
			keys[{ sector, sub.mapsection }].push_back(int(i));
		}
		std::vector<char> remaining(level->subsectors.Size(), 0);
		sector_t* previous = level->sectors.Size() > 0 ? &level->sectors[0] : nullptr;
		std::vector<seg_t*> frontier;
		for (auto& [key, list] : keys)
		{
			for (int index : list) remaining[unsigned(index)] = 1;
			while (!list.empty())
			{
				const int first = list.back();
				list.pop_back();
				if (!remaining[unsigned(first)]) continue;
				remaining[unsigned(first)] = 0;
				std::vector<int> piece{ first };
				frontier.clear();
				const auto addSegs = [&](int index) {
					subsector_t& sub = level->subsectors[unsigned(index)];
					for (uint32_t k = 0; k < sub.numlines; k++)
					{
						seg_t* seg = sub.firstline + k;
						if (JoinsAcross(seg, &sub)) frontier.push_back(seg);
					}
				};
				addSegs(first);
				for (size_t f = 0; f < frontier.size(); f++)
				{
					const unsigned across = SubsectorIndex(frontier[f]->PartnerSeg->Subsector);
					if (across < remaining.size() && remaining[across])
					{
						remaining[across] = 0;
						piece.push_back(int(across));
						addSegs(int(across));
					}
				}
				sector_t* chosen = nullptr;
				for (int index : piece)
				{
					if (level->subsectors[unsigned(index)].sector != nullptr) chosen = level->subsectors[unsigned(index)].sector;
				}
				if (chosen == nullptr) chosen = previous;
				for (int index : piece)
				{
					if (level->subsectors[unsigned(index)].sector == nullptr) level->subsectors[unsigned(index)].sector = chosen;
				}
				previous = chosen;
				pieces.push_back(std::move(piece));
			}
		}
	}

	bool IsBoundary(const seg_t* seg, const subsector_t* sub) const
	{
		const seg_t* partner = seg->PartnerSeg;
		return partner == nullptr || partner->Subsector == nullptr || partner->Subsector->render_sector != sub->render_sector;
	}

	static bool StartsItsSide(const seg_t* seg)
	{
		const line_t* line = seg->linedef;
		if (seg->sidedef == nullptr || line == nullptr) return false;
		const vertex_t* begin = line->sidedef[0] == seg->sidedef ? line->v1 : line->v2;
		return begin != nullptr && SamePoint(seg->v1, begin);
	}

	void TraceOutline(const std::vector<int>& piece)
	{
		WorkSection section;
		const subsector_t& head = level->subsectors[unsigned(piece[0])];
		section.sector = head.render_sector;
		section.sectorIndex = head.render_sector != nullptr ? head.render_sector->sectornum : -1;
		section.mapsection = head.mapsection;
		section.subsectors = piece;
		std::vector<seg_t*> boundary;
		for (int index : piece)
		{
			subsector_t& sub = level->subsectors[unsigned(index)];
			for (uint32_t k = 0; k < sub.numlines; k++)
			{
				seg_t* seg = sub.firstline + k;
				if (seg->sidedef != nullptr) section.sides.push_back(seg->sidedef);
				if (!IsBoundary(seg, &sub)) continue;
				if (seg->sidedef == nullptr) section.hasSidelessBoundary = true;
				boundary.push_back(seg);
			}
		}
		const int sectionIndex = int(sections.size());
		// The boundary segs by start point, each list in boundary order.
		std::unordered_map<PointKey, std::vector<unsigned>, PointKeyHash> byStart;
		for (unsigned i = 0; i < boundary.size(); i++) byStart[KeyOf(boundary[i]->v1)].push_back(i);
		std::vector<char> used(boundary.size(), 0);
		size_t left = boundary.size(), sideCursor = 0, anyCursor = 0;
		std::vector<seg_t*> loop;
		while (left > 0)
		{
			// The segs that start their side only become fewer, so the
			// first one left lies at or after the last one found.
			while (sideCursor < boundary.size() && (used[sideCursor] || !StartsItsSide(boundary[sideCursor]))) sideCursor++;
			while (anyCursor < boundary.size() && used[anyCursor]) anyCursor++;
			size_t start = sideCursor < boundary.size() ? sideCursor : anyCursor;
			loop.clear();
			loop.push_back(boundary[start]);
			used[start] = 1;
			left--;
			while (true)
			{
				seg_t* current = loop.back();
				const double direction = SegAngle(current);
				long best = -1;
				double bestTurn = 0;
				auto found = byStart.find(KeyOf(current->v2));
				if (found != byStart.end())
				{
					for (unsigned i : found->second)
					{
						if (used[i]) continue;
						seg_t* candidate = boundary[i];
						const double turn = NormalisedTurn(SegAngle(candidate) - direction);
						if (best >= 0)
						{
							const bool bestHasSide = boundary[size_t(best)]->sidedef != nullptr;
							const bool hasSide = candidate->sidedef != nullptr;
							if (bestHasSide && !hasSide) continue;
							if (bestHasSide == hasSide && turn >= bestTurn) continue;
						}
						best = long(i);
						bestTurn = turn;
					}
				}
				if (best < 0) break;
				loop.push_back(boundary[size_t(best)]);
				used[size_t(best)] = 1;
				left--;
			}
			if (!SamePoint(loop.back()->v2, loop.front()->v1))
			{
				DPrintf(3, "Unclosed loop in sector %d at position (%d, %d)\n", section.sectorIndex,
					int(loop.front()->v1->p.X), int(loop.front()->v1->p.Y));
				section.hasUnclosedLoop = true;
			}
			for (seg_t* seg : loop)
			{
				auto* edge = new (arena.Calloc(sizeof(WorkEdge))) WorkEdge;
				edge->start = seg->v1;
				edge->end = seg->v2;
				edge->side = seg->sidedef;
				edge->seg = seg;
				edge->sectionIndex = sectionIndex;
				edge->position = unsigned(section.edges.size());
				section.edges.push_back(edge);
				edgeOfSeg[SegIndex(seg)] = edge;
			}
			section.edges.push_back(nullptr);
		}
		sections.push_back(std::move(section));
	}

	void LinkPartners()
	{
		for (WorkSection& section : sections)
		{
			for (WorkEdge* edge : section.edges)
			{
				if (edge == nullptr || edge->seg->PartnerSeg == nullptr) continue;
				WorkEdge* partner = edgeOfSeg[SegIndex(edge->seg->PartnerSeg)];
				edge->partner = partner;
				edge->partnerIndex = partner != nullptr ? int(partner->position) : -1;
			}
		}
	}

	// The next edge of its section after edge that is still in place.
	WorkEdge* NextInSection(const WorkEdge* edge) const
	{
		const std::vector<WorkEdge*>& list = sections[size_t(edge->sectionIndex)].edges;
		for (size_t i = edge->position + 1; i < list.size(); i++)
		{
			if (list[i] == nullptr || !list[i]->removed) return list[i];
		}
		return nullptr;
	}

	// Neighbouring edges on one side become one: on both sides of the line
	// when both have partners that lie next to each other, alone when
	// neither has one.
	void MergeRuns(WorkSection& section)
	{
		std::vector<WorkEdge*>& list = section.edges;
		for (size_t i = list.size(); i-- > 1;)
		{
			WorkEdge* later = list[i];
			if (later == nullptr || later->removed || later->side == nullptr) continue;
			size_t j = i;
			WorkEdge* earlier = nullptr;
			while (j-- > 0)
			{
				if (list[j] == nullptr || !list[j]->removed)
				{
					earlier = list[j];
					break;
				}
			}
			if (earlier == nullptr || earlier->side != later->side) continue;
			if (earlier->partner != nullptr && later->partner != nullptr)
			{
				WorkEdge* laterPartner = later->partner;
				if (earlier->partner->sectionIndex != laterPartner->sectionIndex) continue;
				if (NextInSection(laterPartner) != earlier->partner) continue;
				earlier->partner->start = laterPartner->start;
				laterPartner->removed = true;
				later->removed = true;
				earlier->end = later->end;
			}
			else if (earlier->partner == nullptr && later->partner == nullptr)
			{
				later->removed = true;
				earlier->end = later->end;
			}
		}
	}

	void OuterBox(WorkSection& section)
	{
		double loopBox[4];
		ClearBox(loopBox);
		bool first = true, inLoop = false;
		for (WorkEdge* edge : section.edges)
		{
			if (edge == nullptr)
			{
				if (!inLoop) continue;
				if (first || BoxContains(loopBox, section.box)) std::copy(loopBox, loopBox + 4, section.box);
				first = false;
				inLoop = false;
				ClearBox(loopBox);
				continue;
			}
			if (edge->removed) continue;
			AddToBox(loopBox, edge->start);
			AddToBox(loopBox, edge->end);
			inLoop = true;
			section.hasEdges = true;
		}
	}

	static bool SharesSide(const WorkSection& a, const WorkSection& b)
	{
		for (const WorkEdge* edge : b.edges)
		{
			if (edge == nullptr || edge->removed || edge->side == nullptr) continue;
			for (const WorkEdge* other : a.edges)
			{
				if (other != nullptr && !other->removed && other->side == edge->side) return true;
			}
		}
		return false;
	}

	static bool Close(const WorkSection& member, const WorkSection& candidate)
	{
		const double* m = member.box;
		const double* c = candidate.box;
		if (BoxesTouch(m, c)) return true;
		const double xTerm = std::min(std::fabs(m[2] - c[0]), std::fabs(m[0] - c[2]));
		const double yTerm = std::min(std::fabs(m[3] - c[1]), std::fabs(m[1] - c[3]));
		if (std::max(xTerm, yTerm) < 256) return true;
		return SharesSide(member, candidate);
	}

	void GroupPieces()
	{
		size_t i = 0;
		while (i < sections.size())
		{
			std::vector<int> candidates;
			const WorkSection& head = sections[i];
			size_t j = i;
			for (; j < sections.size(); j++)
			{
				const WorkSection& next = sections[j];
				if (next.sectorIndex != head.sectorIndex || next.mapsection != head.mapsection) break;
				if (next.hasEdges) candidates.push_back(int(j));
			}
			i = j;
			std::vector<char> taken(candidates.size(), 0);
			for (size_t c = 0; c < candidates.size(); c++)
			{
				if (taken[c]) continue;
				taken[c] = 1;
				Group group;
				group.members.push_back(candidates[c]);
				for (size_t m = 0; m < group.members.size(); m++)
				{
					const WorkSection& member = sections[size_t(group.members[m])];
					for (size_t k = c + 1; k < candidates.size(); k++)
					{
						if (taken[k] || !Close(member, sections[size_t(candidates[k])])) continue;
						taken[k] = 1;
						group.members.push_back(candidates[k]);
					}
				}
				for (int member : group.members)
				{
					const WorkSection& section = sections[size_t(member)];
					group.subsectors.insert(group.subsectors.end(), section.subsectors.begin(), section.subsectors.end());
					for (side_t* side : section.sides)
					{
						const line_t* line = side->linedef;
						if (line == nullptr || line->sidedef[0] == nullptr || line->sidedef[1] == nullptr ||
							line->frontsector != line->backsector)
							continue;
						bool known = false;
						for (side_t* have : group.sides) known |= have == side;
						if (!known) group.sides.push_back(side);
					}
				}
				groups.push_back(std::move(group));
			}
		}
	}

	void Output()
	{
		FSectionTable& table = level->sections;
		unsigned edgeCount = 0, sideCount = 0;
		for (const Group& group : groups)
		{
			for (int member : group.members)
			{
				for (WorkEdge* edge : sections[size_t(member)].edges)
				{
					if (edge != nullptr && !edge->removed) edge->outputIndex = int(edgeCount++);
				}
			}
			sideCount += unsigned(group.sides.size());
		}
		table.allEdges.Resize(edgeCount);
		table.allSides.Resize(sideCount);
		table.allSubsectors.Resize(level->subsectors.Size());
		table.allSections.Resize(unsigned(groups.size()));
		const unsigned sectorCount = level->sectors.Size();
		table.firstSectionForSectorPtr.Resize(2 * sectorCount);
		for (unsigned i = 0; i < sectorCount; i++)
		{
			table.firstSectionForSectorPtr[i] = -1;
			table.firstSectionForSectorPtr[sectorCount + i] = 0;
		}
		for (subsector_t& sub : level->subsectors) sub.section = nullptr;

		unsigned nextEdge = 0, nextSide = 0, nextSubsector = 0;
		for (unsigned g = 0; g < groups.size(); g++)
		{
			const Group& group = groups[g];
			const WorkSection& first = sections[size_t(group.members[0])];
			FSection& out = table.allSections[g];
			out = FSection();
			out.Index = int(g);
			out.sector = first.sector;
			out.mapsection = first.mapsection;
			ClearBox(out.bounds);
			const unsigned edgeStart = nextEdge;
			for (int member : group.members)
			{
				for (WorkEdge* edge : sections[size_t(member)].edges)
				{
					if (edge == nullptr || edge->removed) continue;
					FSectionEdge& made = table.allEdges[nextEdge++];
					made.start = edge->start;
					made.end = edge->end;
					made.side = edge->side;
					made.section = &out;
					made.partner = edge->partner != nullptr && !edge->partner->removed
						? &table.allEdges[unsigned(edge->partner->outputIndex)] : nullptr;
					AddToBox(out.bounds, edge->start);
					AddToBox(out.bounds, edge->end);
				}
			}
			out.segments = TArrayView<FSectionEdge>(table.allEdges.Data() + edgeStart, nextEdge - edgeStart);
			for (unsigned k = 0; k < group.sides.size(); k++) table.allSides[nextSide + k] = group.sides[k];
			out.sides = TArrayView<side_t*>(table.allSides.Data() + nextSide, unsigned(group.sides.size()));
			nextSide += unsigned(group.sides.size());
			for (unsigned k = 0; k < group.subsectors.size(); k++)
			{
				subsector_t* sub = &level->subsectors[unsigned(group.subsectors[k])];
				table.allSubsectors[nextSubsector + k] = sub;
				sub->section = &out;
			}
			out.subsectors = TArrayView<subsector_t*>(table.allSubsectors.Data() + nextSubsector, unsigned(group.subsectors.size()));
			nextSubsector += unsigned(group.subsectors.size());
			if (first.sectorIndex >= 0 && unsigned(first.sectorIndex) < sectorCount)
			{
				int& firstSection = table.firstSectionForSectorPtr[unsigned(first.sectorIndex)];
				if (firstSection == -1) firstSection = int(g);
				table.firstSectionForSectorPtr[sectorCount + unsigned(first.sectorIndex)]++;
			}
		}
	}

	// Subsectors of pieces without boundary edges join the nearest section
	// of their sector, their own map section first.
	void Repair()
	{
		FSectionTable& table = level->sections;
		const unsigned sectorCount = level->sectors.Size();
		for (subsector_t& sub : level->subsectors)
		{
			if (sub.section != nullptr || table.Size() == 0) continue;
			const int sectornum = sub.render_sector != nullptr ? sub.render_sector->sectornum : -1;
			const int count = sectornum >= 0 ? table.NumSectionsForSector(sectornum) : 0;
			if (count == 0)
			{
				sub.section = &table[0];
				continue;
			}
			double box[4];
			ClearBox(box);
			for (uint32_t k = 0; k < sub.numlines; k++)
			{
				AddToBox(box, sub.firstline[k].v1);
				AddToBox(box, sub.firstline[k].v2);
			}
			const int first = table.FirstSectionForSector(sectornum);
			FSection* chosen = &table[unsigned(first)];
			for (int i = 1; i < count; i++)
			{
				FSection* candidate = &table[unsigned(first + i)];
				if (chosen->mapsection != sub.mapsection)
				{
					if (candidate->mapsection == sub.mapsection) chosen = candidate;
				}
				else if (candidate->mapsection == sub.mapsection &&
						 BoxDistance(candidate->bounds, box) < BoxDistance(chosen->bounds, box))
				{
					chosen = candidate;
				}
			}
			sub.section = chosen;
		}
		for (unsigned i = 0; i < sectorCount; i++)
		{
			if (table.firstSectionForSectorPtr[i] == -1) table.firstSectionForSectorPtr[i] = 0;
		}
	}

public:
	void PrepareSegTable() { edgeOfSeg.assign(level->segs.Size(), nullptr); }
};

}

void CreateSections(FLevelLocals* level)
{
	level->sections.Reset();
	SectionBuilder builder(level);
	builder.PrepareSegTable();
	builder.Build();
}

void PrintSections(FLevelLocals* level)
{
	Printf("Sections for %s\n", level->MapName.GetChars());
	const FSectionTable& table = level->sections;
	for (unsigned i = 0; i < table.Size(); i++)
	{
		const FSection& section = table[i];
		Printf(PRINT_LOG, "\n\nStart of section %d sector %d, mapsection %d, bounds=(%2.3f, %2.3f, %2.3f, %2.3f)\n", int(i),
			section.sector != nullptr ? section.sector->sectornum : -1, section.mapsection, section.bounds[0],
			section.bounds[1], section.bounds[2], section.bounds[3]);
		const vertex_t* previousEnd = nullptr;
		for (const FSectionEdge& edge : section.segments)
		{
			if (previousEnd != nullptr && edge.start != previousEnd) Printf(PRINT_LOG, "\n");
			previousEnd = edge.end;
			FString tail;
			if (edge.partner != nullptr && edge.partner->side != nullptr)
			{
				tail.Format(", partner = %d (line %d)", edge.partner->side->Index(), edge.partner->side->linedef->Index());
			}
			else if (edge.partner != nullptr)
			{
				tail = ", partner = seg";
			}
			else if (edge.side != nullptr && edge.side->linedef != nullptr)
			{
				tail = ", one-sided line";
			}
			if (edge.side != nullptr)
			{
				Printf(PRINT_LOG, "segment for sidedef %d (line %d) from (%2.6f, %2.6f) to (%2.6f, %2.6f)%s\n",
					edge.side->Index(), edge.side->linedef != nullptr ? edge.side->linedef->Index() : -1, edge.start->p.X,
					edge.start->p.Y, edge.end->p.X, edge.end->p.Y, tail.GetChars());
			}
			else
			{
				Printf(PRINT_LOG, "segment for seg from (%2.6f, %2.6f) to (%2.6f, %2.6f)%s\n", edge.start->p.X,
					edge.start->p.Y, edge.end->p.X, edge.end->p.Y, tail.GetChars());
			}
		}
	}
	Printf("%d sectors, %d subsectors, %d sections\n\n", int(level->sectors.Size()), int(level->subsectors.Size()),
		int(table.Size()));
}

CCMD(printsections)
{
	if (Level != nullptr) PrintSections(Level);
}
