// Sector portal groups, portal coverage through the BSP and line portal spans.

#include "simulation/movement/portal_coverage.h"

#include <cmath>
#include <cstdlib>

#include "utility/dmath.h"

namespace
{

// 16.16 fixed point, truncated; values beyond the 32-bit range (which no map
// coordinate reaches) are clamped instead of overflowing the conversion.
int ToFixed(double value)
{
	const double fixed = value * 65536.;
	if (!(fixed > -2147483648.)) return INT32_MIN;
	if (fixed >= 2147483647.) return INT32_MAX;
	return int(fixed);
}

int64_t ToFixed64(double value)
{
	const double fixed = value * 65536.;
	if (!(std::fabs(fixed) < 9.0e18)) return 0;
	return int64_t(fixed);
}

int NodeSide(const node_t* node, const FCoverageVertex& point)
{
	const int64_t value = int64_t(node->dx) * (int64_t(point.y) - node->y) + int64_t(node->dy) * (int64_t(node->x) - point.x);
	return int32_t(value >> 32) > 0 ? 1 : 0;
}

bool OnPartition(const node_t* node, const FCoverageVertex& point)
{
	const double cross = -double(node->dy) * (double(point.x) - node->x) + double(node->dx) * (double(point.y) - node->y);
	// 6 units of 1/65536 are the tolerance of the node builder's splits.
	return std::fabs(cross) / (double(node->len) * 65536.) <= 6;
}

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

void AddOutlineFromEdges(TArray<FCoverageVertex>& outline, const TArray<FCoverageEdge>& edges)
{
	for (unsigned i = 0; i < edges.Size(); i++)
	{
		outline.Push(edges[i].start);
		const FCoverageEdge& next = edges[(i + 1) % edges.Size()];
		if (!(next.start == edges[i].end))
		{
			outline.Push(edges[i].end);
		}
	}
}

uint32_t LineBAM(const line_t* line)
{
	return DegreesToBAM(dm_atan2(line->delta.Y, line->delta.X) * 57.29577951308232);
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

uint32_t PortalDisplacementHash(const DVector2& displacement)
{
	const uint64_t y = uint64_t(ToFixed64(displacement.Y));
	const uint64_t x = uint64_t(ToFixed64(displacement.X) >> 8);
	return uint32_t(y * 256 + x);
}

void FCoverageBuilder::CollectNode(void* node, const TArray<FCoverageVertex>& outline)
{
	// Shared by every level of the walk; each node copies its results out
	// before going deeper.
	static TArray<FCoverageEdge> lists[2];
	for (;;)
	{
		if (uintptr_t(node) & 1)
		{
			const auto* leaf = reinterpret_cast<subsector_t*>(uintptr_t(node) & ~uintptr_t(1));
			collect.Push(leaf->subsectornum);
			return;
		}
		const node_t* bsp = static_cast<const node_t*>(node);
		lists[0].Clear();
		lists[1].Clear();
		const int centerSide = NodeSide(bsp, center);
		for (unsigned k = 0; k < outline.Size(); k++)
		{
			const FCoverageVertex& a = outline[k];
			const FCoverageVertex& b = outline[(k + 1) % outline.Size()];
			const bool aOn = OnPartition(bsp, a), bOn = OnPartition(bsp, b);
			if (aOn && bOn)
			{
				lists[centerSide].Push({ a, b });
				continue;
			}
			if (aOn || bOn)
			{
				lists[NodeSide(bsp, aOn ? b : a)].Push({ a, b });
				continue;
			}
			const int sideA = NodeSide(bsp, a), sideB = NodeSide(bsp, b);
			if (sideA == sideB)
			{
				lists[sideA].Push({ a, b });
				continue;
			}
			const double den = double(bsp->dy) * (double(b.x) - a.x) - double(bsp->dx) * (double(b.y) - a.y);
			const double t = den == 0 ? -1
									  : ((double(bsp->x) - a.x) * bsp->dy + (double(a.y) - bsp->y) * bsp->dx) / den;
			if (t < 0 || t > 1)
			{
				lists[sideA].Push({ a, b });
				continue;
			}
			const FCoverageVertex cut = { int(std::nearbyint(a.x + t * (double(b.x) - a.x) + 1.5e-8)),
				int(std::nearbyint(a.y + t * (double(b.y) - a.y) + 1.5e-8)) };
			lists[sideA].Push({ a, cut });
			lists[sideB].Push({ cut, b });
		}
		if (lists[1].Size() == 0)
		{
			node = bsp->children[0];
			continue;
		}
		if (lists[0].Size() == 0)
		{
			node = bsp->children[1];
			continue;
		}
		TArray<FCoverageVertex> front, back;
		AddOutlineFromEdges(front, lists[0]);
		AddOutlineFromEdges(back, lists[1]);
		CollectNode(bsp->children[0], front);
		CollectNode(bsp->children[1], back);
		return;
	}
}

void BuildPortalCoverage(FLevelLocals* level, FPortalCoverage* coverage, subsector_t* subsector, const DVector2& displacement)
{
	FCoverageBuilder build(subsector);
	TArray<FCoverageVertex> outline;
	double sumx = 0, sumy = 0;
	for (uint32_t i = 0; i < subsector->numlines; i++)
	{
		const vertex_t* v = subsector->firstline[i].v1;
		const FCoverageVertex point = { ToFixed(v->fX() + displacement.X), ToFixed(v->fY() + displacement.Y) };
		outline.Push(point);
		sumx += point.x;
		sumy += point.y;
	}
	if (outline.Size() > 0)
	{
		build.center = { int(std::nearbyint(sumx / outline.Size())), int(std::nearbyint(sumy / outline.Size())) };
	}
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
