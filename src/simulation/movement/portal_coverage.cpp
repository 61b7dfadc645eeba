// Sector portal groups, portal coverage through the BSP and line portal spans.

#include "simulation/movement/portal_coverage.h"

namespace
{

// Displacement -> the (sector, plane) pairs under it, in order of first use.
class FDisplacementGroups
{
public:
	struct Pair
	{
		sector_t* sector;
		int plane;
	};
	struct Entry
	{
		DVector2 displacement;
		TArray<Pair> pairs;
		int next;
	};

	FDisplacementGroups()
	{
		for (int& bucket : buckets) bucket = -1;
	}

	void Add(const DVector2& displacement, sector_t* sector, int plane)
	{
		int& head = buckets[PortalDisplacementHash(displacement) & (BucketCount - 1)];
		for (int index = head; index >= 0; index = entries[unsigned(index)].next)
		{
			Entry& entry = entries[unsigned(index)];
			if (entry.displacement.X == displacement.X && entry.displacement.Y == displacement.Y)
			{
				entry.pairs.Push({ sector, plane });
				return;
			}
		}
		Entry entry;
		entry.displacement = displacement;
		entry.pairs.Push({ sector, plane });
		entry.next = head;
		head = int(entries.Push(entry));
	}

	TArray<Entry> entries;

private:
	static constexpr int BucketCount = 64;
	int buckets[BucketCount];
};

uint32_t LineBAM(const line_t* line)
{
	return PortalLineBAM(line->delta.X, line->delta.Y);
}

void BuildLinePortalSpans(FLevelLocals* level)
{
	TArray<FLinePortal>& portals = level->linePortals;
	level->portalSpans.Clear();
	TArray<int> number;
	number.Resize(portals.Size());
	for (int& n : number) n = -1;

	for (unsigned i = 0; i < portals.Size(); i++)
	{
		if (number[i] != -1)
		{
			continue;
		}
		const unsigned spanIndex = level->portalSpans.Push(FLinePortalSpan());
		FLinePortalSpan& span = level->portalSpans[spanIndex];
		FLinePortal& first = portals[i];
		number[i] = int(spanIndex);
		span.portals.Push(&first);
		if (first.mType != LinePortalType::Linked || first.mDestination == nullptr)
		{
			continue;
		}
		span.startVertex = first.mDestination->v1;
		span.endVertex = first.mDestination->v2;
		const uint32_t originAngle = LineBAM(first.mOrigin);
		const uint32_t destinationAngle = LineBAM(first.mDestination);
		bool joined;
		do
		{
			joined = false;
			for (unsigned j = 0; j < portals.Size(); j++)
			{
				FLinePortal& other = portals[j];
				if (number[j] != -1 || other.mDestination == nullptr)
				{
					continue;
				}
				const bool after = first.mOrigin->v2 == other.mOrigin->v1 && first.mDestination->v1 == other.mDestination->v2;
				const bool before = first.mOrigin->v1 == other.mOrigin->v2 && first.mDestination->v2 == other.mDestination->v1;
				if (!(after || before) || LineBAM(other.mOrigin) != originAngle
					|| LineBAM(other.mDestination) != destinationAngle)
				{
					continue;
				}
				number[j] = int(spanIndex);
				if (first.mDestination->v1 == other.mDestination->v2) span.startVertex = other.mDestination->v1;
				else span.endVertex = other.mDestination->v2;
				span.portals.Push(&other);
				joined = true;
			}
		} while (joined);
	}
	for (unsigned i = 0; i < portals.Size(); i++)
	{
		portals[i].mSpan = &level->portalSpans[unsigned(number[i])];
	}
}

} // namespace

void FCoverageBuilder::CollectNode(void* node, const TArray<FCoverageVertex>& outline)
{
	const auto subsectorIndex = [](void* leaf) { return static_cast<const subsector_t*>(leaf)->subsectornum; };
	CollectCoverage<node_t>(node, outline, center, subsectorIndex, collect);
}

void BuildPortalCoverage(FLevelLocals* level, FPortalCoverage* coverage, subsector_t* subsector, const DVector2& displacement)
{
	FCoverageBuilder build(subsector);
	TArray<FCoverageVertex> outline;
	for (uint32_t i = 0; i < subsector->numlines; i++)
	{
		const vertex_t* v = subsector->firstline[i].v1;
		outline.Push(CoverageOutlineVertex(v->fX(), v->fY(), displacement.X, displacement.Y));
	}
	build.center = CoverageOutlineCenter(outline);
	if (level->nodes.Size() > 0 && outline.Size() > 0)
	{
		build.CollectNode(&level->nodes.Last(), outline);
	}
	coverage->subsectorIndices.Clear();
	for (int index : build.collect) coverage->subsectorIndices.Push(uint32_t(index));
	coverage->count = int(build.collect.Size());
}

void InitPortalGroups(FLevelLocals* level)
{
	if (level->nodes.Size() > 0)
	{
		FDisplacementGroups groups;
		for (sector_t& sector : level->sectors)
		{
			for (int plane : { sector_t::floor, sector_t::ceiling })
			{
				const unsigned index = unsigned(sector.Portals[plane]);
				if (index >= level->sectorPortals.Size())
				{
					continue;
				}
				const FSectorPortal& portal = level->sectorPortals[index];
				if (portal.mType >= SectorPortalType::StackedSector && portal.mType <= SectorPortalType::Linked)
				{
					groups.Add(portal.mDisplacement, &sector, plane);
				}
			}
		}

		// Made whole first: sectors point into the array.
		struct Made
		{
			unsigned entry;
			int plane;
		};
		TArray<Made> made;
		// A restore rebuilds the groups; no sector may keep pointing at the
		// ones it frees.
		for (sector_t& sector : level->sectors) sector.portals[0] = sector.portals[1] = nullptr;
		level->sectorPortalGroups.Clear();
		for (unsigned e = 0; e < groups.entries.Size(); e++)
		{
			bool has[2] = {};
			for (const auto& pair : groups.entries[e].pairs) has[pair.plane] = true;
			for (int plane : { sector_t::floor, sector_t::ceiling })
			{
				if (!has[plane]) continue;
				FSectorPortalGroup group;
				group.mDisplacement = groups.entries[e].displacement;
				group.mPlane = plane;
				level->sectorPortalGroups.Push(group);
				made.Push({ e, plane });
			}
		}
		for (unsigned g = 0; g < made.Size(); g++)
		{
			const auto& entry = groups.entries[made[g].entry];
			for (const auto& pair : entry.pairs)
			{
				if (pair.plane != made[g].plane) continue;
				for (subsector_t* sub : pair.sector->subsectors)
				{
					BuildPortalCoverage(level, &sub->portalcoverage[pair.plane], sub, entry.displacement);
				}
				pair.sector->portals[pair.plane] = &level->sectorPortalGroups[g];
			}
		}
	}
	BuildLinePortalSpans(level);
}
