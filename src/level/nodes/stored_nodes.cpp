// The BSP a map brings itself: the classic SEGS, SSECTORS and NODES lumps in
// their narrow and wide ("xNd4") records, and the extended node formats
// ("XNOD" .. "ZGL3"). Stored nodes are outside input; every index is checked
// here, once, so that the renderers and the play simulation can walk the tree
// without checks of their own.

#include <cstring>
#include <vector>

#include "filesystem/decompress.h"
#include "filesystem/files.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/nodes/node_references.h"
#include "utility/dmath.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace NodeLumps
{

bool CheckChild(unsigned nodeIndex, uint32_t child, bool isSubsector, unsigned nodeCount, unsigned subsectorCount,
	std::vector<int>& takenBy, bool report)
{
	if (isSubsector)
	{
		if (child >= subsectorCount)
		{
			if (report)
			{
				Printf("BSP node %d references invalid subsector %d.\nThe BSP will be rebuilt.\n", int(nodeIndex),
					int(child));
			}
			return false;
		}
		return true;
	}
	if (child >= nodeCount || child == nodeIndex || child == nodeCount - 1)
	{
		if (report) Printf("BSP node %d references invalid node %d.\nThe BSP will be rebuilt.\n", int(nodeIndex), int(child));
		return false;
	}
	if (takenBy[child] >= 0)
	{
		if (report)
		{
			Printf("BSP node %d references node %d,\nwhich is already used by node %d.\nThe BSP will be rebuilt.\n",
				int(nodeIndex), int(child), takenBy[child]);
		}
		return false;
	}
	takenBy[child] = int(nodeIndex);
	return true;
}

void AttachSegToLine(seg_t& seg, line_t& line, int side)
{
	seg.linedef = &line;
	seg.sidedef = line.sidedef[side];
	seg.frontsector = seg.sidedef->sector;
	if ((line.flags & ML_TWOSIDED) && line.sidedef[side ^ 1] != nullptr)
	{
		seg.backsector = line.sidedef[side ^ 1]->sector;
	}
	else
	{
		seg.backsector = nullptr;
		line.flags &= ~ML_TWOSIDED;
	}
}

std::vector<uint8_t> ReadAll(FileSys::FileReader& reader, uint64_t limit)
{
	std::vector<uint8_t> bytes;
	uint8_t block[65536];
	for (;;)
	{
		const int64_t got = reader.Read(block, sizeof(block));
		if (got <= 0) break;
		if (bytes.size() + uint64_t(got) > limit)
		{
			I_Error("The node data holds more than the %llu bytes this map's nodes can need.",
				static_cast<unsigned long long>(limit));
		}
		bytes.insert(bytes.end(), block, block + got);
	}
	return bytes;
}

// A node builder splits each side of a line at most once per partition that
// crosses it, and GL nodes add one miniseg per split; even the most split
// maps we know stay under 4 segs per side. Sixteen times every side, and a
// floor for the smallest maps, is far beyond any real set of nodes and still
// keeps a damaged or hostile count from sizing the level's arrays: a
// compressed stream of 640 MB declared 80 million vertices and asked for
// 5.76 GB.
constexpr uint64_t MaxSegsPerSide = 16;
constexpr uint64_t MinSegLimit = 65536;

uint64_t MaxStoredSegs(const FLevelLocals& level)
{
	return MinSegLimit + MaxSegsPerSide * 2 * uint64_t(level.lines.Size());
}

// The largest stream of an extended node set for the map: the header, every
// new vertex the segs can reference (two per seg), the subsectors (at most
// one per seg) and the nodes (one fewer than the subsectors), at their
// largest record sizes.
uint64_t MaxNodeStreamSize(const FLevelLocals& level)
{
	const uint64_t segs = MaxStoredSegs(level);
	return 8 + 2 * segs * 8 + 4 + segs * 4 + 4 + segs * 13 + 4 + segs * (16 + 16 + 8);
}

}

namespace
{

using namespace NodeLumps;

// A bounded reader over the body of an extended node set. Running past the
// end raises the same recoverable error as any other broken count.
class NodeStream
{
public:
	explicit NodeStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

	uint32_t U32v() { return U32(Take(4)); }
	uint16_t U16v() { return U16(Take(2)); }
	int16_t S16v() { return S16(Take(2)); }
	int32_t S32v() { return int32_t(U32(Take(4))); }
	uint8_t U8v() { return *Take(1); }
	// Whether `count` records of `size` bytes can still follow, so a damaged
	// count cannot size a huge allocation.
	void Expect(uint64_t count, uint64_t size)
	{
		if (count * size > data.size() - position) I_Error("Node data is truncated.");
	}
	// The seg count that follows `vertexCount` new vertices and the
	// subsectors, read without moving on.
	uint32_t SegCountAfter(uint32_t vertexCount) const
	{
		const uint64_t subsectorsAt = position + uint64_t(vertexCount) * 8;
		if (subsectorsAt + 4 > data.size()) I_Error("Node data is truncated.");
		const uint64_t segsAt = subsectorsAt + 4 + uint64_t(U32(data.data() + subsectorsAt)) * 4;
		if (segsAt + 4 > data.size()) I_Error("Node data is truncated.");
		return U32(data.data() + segsAt);
	}

private:
	const uint8_t* Take(size_t count)
	{
		if (data.size() - position < count) I_Error("Node data is truncated.");
		const uint8_t* p = data.data() + position;
		position += count;
		return p;
	}

	std::vector<uint8_t> data;
	size_t position = 0;
};


}

bool IsWideBinaryNodes(const uint8_t* data, size_t size)
{
	static const uint8_t signature[8] = { 'x', 'N', 'd', '4', 0, 0, 0, 0 };
	return size >= 8 && memcmp(data, signature, 8) == 0;
}

// ---------------------------------------------------------------------------
// Classic binary lumps

bool MapLoader::LoadBinarySubsectors(MapData* map, bool wide)
{
	const unsigned recordSize = wide ? 6 : 4;
	const unsigned segSize = wide ? 16 : 12;
	const uint32_t lumpSize = map->Size(ML_SSECTORS);
	const uint32_t segLumpSize = map->Size(ML_SEGS);
	if (lumpSize < recordSize || segLumpSize < segSize)
	{
		Printf("This map has an incomplete BSP tree.\n");
		Level->nodes.Clear();
		return false;
	}
	const TArray<uint8_t> data = map->Read(ML_SSECTORS);
	const unsigned count = lumpSize / recordSize;
	const uint32_t maxSeg = segLumpSize / segSize;
	auto& subsectors = Level->subsectors;
	subsectors.Clear();
	subsectors.Resize(count);

	for (unsigned i = 0; i < count; ++i)
	{
		const uint8_t* record = data.Data() + size_t(i) * recordSize;
		const uint32_t segCount = U16(record);
		const uint32_t firstSeg = wide ? U32(record + 2) : U16(record + 2);
		if (segCount == 0)
		{
			Printf("Subsector %i is empty.\n", int(i));
			subsectors.Clear();
			Level->nodes.Clear();
			return false;
		}
		if (firstSeg >= maxSeg || uint64_t(firstSeg) + segCount > maxSeg)
		{
			Printf("Subsector %d contains invalid segs %u-%u\nThe BSP will be rebuilt.\n", int(i),
				firstSeg >= maxSeg ? firstSeg : maxSeg, unsigned(uint64_t(firstSeg) + segCount - 1));
			Level->nodes.Clear();
			subsectors.Clear();
			return false;
		}
		subsectors[i].numlines = segCount;
		// Held as a number until the seg list exists.
		subsectors[i].firstline = reinterpret_cast<seg_t*>(uintptr_t(firstSeg));
	}
	return true;
}

bool MapLoader::LoadBinaryNodes(MapData* map, bool wide)
{
	const unsigned recordSize = wide ? 32 : 28;
	const unsigned headerSize = wide ? 8 : 0;
	const uint32_t lumpSize = map->Size(ML_NODES);
	const unsigned count = lumpSize < headerSize ? 0 : (lumpSize - headerSize) / recordSize;
	const unsigned maxSubsector = map->Size(ML_SSECTORS) / (wide ? 6 : 4);
	// A map of a single subsector needs no node.
	if (maxSubsector == 0 || (count == 0 && maxSubsector != 1)) return false;

	const TArray<uint8_t> data = count > 0 ? map->Read(ML_NODES) : TArray<uint8_t>();
	auto& nodes = Level->nodes;
	nodes.Clear();
	nodes.Resize(count);
	std::vector<int> takenBy(count, -1);
	const uint32_t subsectorBit = wide ? 0x80000000u : 0x8000u;

	for (unsigned i = 0; i < count; ++i)
	{
		const uint8_t* record = data.Data() + headerSize + size_t(i) * recordSize;
		node_t& node = nodes[i];
		node.x = int(uint32_t(int32_t(S16(record))) << 16);
		node.y = int(uint32_t(int32_t(S16(record + 2))) << 16);
		node.dx = int(uint32_t(int32_t(S16(record + 4))) << 16);
		node.dy = int(uint32_t(int32_t(S16(record + 6))) << 16);
		for (int j = 0; j < 2; ++j)
		{
			const uint32_t raw = wide ? U32(record + 24 + 4 * j) : U16(record + 24 + 2 * j);
			const bool isSubsector = (raw & subsectorBit) != 0;
			const uint32_t child = raw & ~subsectorBit;
			if (!CheckChild(i, child, isSubsector, count, maxSubsector, takenBy, true))
			{
				nodes.Clear();
				return false;
			}
			node.children[j] = isSubsector ? SubsectorChild(&Level->subsectors[child]) : static_cast<void*>(&nodes[child]);
			for (int k = 0; k < 4; ++k) node.bbox[j][k] = float(S16(record + 8 + 8 * j + 2 * k));
		}
	}
	return true;
}

bool MapLoader::LoadBinarySegs(MapData* map, bool wide)
{
	const unsigned recordSize = wide ? 16 : 12;
	const unsigned count = map->Size(ML_SEGS) / recordSize;
	if (count == 0)
	{
		Printf("This map has no segs.\n");
		Level->subsectors.Clear();
		Level->nodes.Clear();
		return false;
	}
	const TArray<uint8_t> data = map->Read(ML_SEGS);
	auto& segs = Level->segs;
	auto& vertexes = Level->vertexes;
	auto& lines = Level->lines;
	auto& sides = Level->sides;
	segs.Clear();
	segs.Resize(count);
	for (subsector_t& sub : Level->subsectors)
	{
		sub.firstline = &segs[unsigned(reinterpret_cast<uintptr_t>(sub.firstline))];
	}

	// Line ends stay where the map puts them; only seg-only vertices move.
	std::vector<bool> fixed(vertexes.Size(), false);
	for (const line_t& line : lines)
	{
		fixed[unsigned(line.v1 - vertexes.Data())] = true;
		fixed[unsigned(line.v2 - vertexes.Data())] = true;
	}

	int errorKind = -1, errorData = 0;
	unsigned i = 0;
	for (; i < count; ++i)
	{
		const uint8_t* record = data.Data() + size_t(i) * recordSize;
		const uint32_t v1 = wide ? U32(record) : U16(record);
		const uint32_t v2 = wide ? U32(record + 4) : U16(record + 2);
		const uint8_t* rest = record + (wide ? 8 : 4);
		const uint16_t storedAngle = U16(rest);
		const uint32_t lineNumber = U16(rest + 2);
		const int side = S16(rest + 4);

		if (v1 >= vertexes.Size() || v2 >= vertexes.Size())
		{
			errorKind = 0;
			errorData = int(v1 > v2 ? v1 : v2);
			break;
		}
		vertex_t& first = vertexes[v1];
		vertex_t& second = vertexes[v2];
		seg_t& seg = segs[i];
		seg.v1 = &first;
		seg.v2 = &second;

		// Some editors round seg-only vertices (where a seg splits a line)
		// to whole units; the stored angle keeps the true direction, and
		// putting the vertex back on it stops slime trails.
		const double dx = second.fX() - first.fX(), dy = second.fY() - first.fY();
		const double direction = dm_atan2(dy, dx) * (180. / 3.14159265358979323846);
		const uint32_t storedBam = uint32_t(storedAngle) << 16;
		const double storedDegrees = storedBam * (360. / 4294967296.);
		const double difference = int32_t(DegreesToBAM(direction - storedDegrees)) * (360. / 4294967296.);
		if (difference <= -1 || difference >= 1)
		{
			const double length = dm_sqrt(dx * dx + dy * dy);
			const double cx = fasttrig.cos(storedBam), cy = fasttrig.sin(storedBam);
			if (v1 < v2 && !fixed[v2])
			{
				second.set(first.fX() + length * cx, first.fY() + length * cy);
				fixed[v2] = true;
			}
			else if (!fixed[v1])
			{
				first.set(second.fX() - length * cx, second.fY() - length * cy);
				fixed[v1] = true;
			}
		}

		if (lineNumber >= lines.Size())
		{
			errorKind = 1;
			errorData = int(lineNumber);
			break;
		}
		if (side != 0 && side != 1)
		{
			errorKind = 3;
			errorData = side;
			break;
		}
		line_t& line = lines[lineNumber];
		side_t* sidedef = line.sidedef[side];
		if (sidedef == nullptr || sidedef < sides.Data() || sidedef >= sides.Data() + sides.Size())
		{
			errorKind = 2;
			// A line without a side there names no sidedef; -1 says so.
			errorData = sidedef == nullptr ? -1 : int(sidedef - sides.Data());
			break;
		}
		AttachSegToLine(seg, line, side);
	}

	if (errorKind < 0) return true;
	switch (errorKind)
	{
	case 0:
		Printf("Seg %d references a nonexistant vertex %d (max %d).\n", int(i), errorData, int(vertexes.Size()));
		break;
	case 1:
		Printf("Seg %d references a nonexistant linedef %d (max %u).\n", int(i), errorData, lines.Size());
		break;
	case 2:
		Printf("The linedef for seg %d references a nonexistant sidedef %d (max %d).\n", int(i), errorData,
			int(sides.Size()));
		break;
	default:
		Printf("Sidedef reference in seg %d is %d (must be 0 or 1).\n", int(i), errorData);
		break;
	}
	Printf("The BSP will be rebuilt.\n");
	segs.Clear();
	Level->subsectors.Clear();
	Level->nodes.Clear();
	return false;
}

// ---------------------------------------------------------------------------
// Extended node formats

bool MapLoader::LoadExtendedNodes(FileSys::FileReader& reader, uint32_t signature, bool fromCache)
{
	int type;
	bool compressed;
	switch (signature)
	{
	case MakeSignature('X', 'N', 'O', 'D'): type = 0; compressed = false; break;
	case MakeSignature('Z', 'N', 'O', 'D'): type = 0; compressed = true; break;
	case MakeSignature('X', 'G', 'L', 'N'): type = 1; compressed = false; break;
	case MakeSignature('Z', 'G', 'L', 'N'): type = 1; compressed = true; break;
	case MakeSignature('X', 'G', 'L', '2'): type = 2; compressed = false; break;
	case MakeSignature('Z', 'G', 'L', '2'): type = 2; compressed = true; break;
	case MakeSignature('X', 'G', 'L', '3'): type = 3; compressed = false; break;
	case MakeSignature('Z', 'G', 'L', '3'): type = 3; compressed = true; break;
	default: return false;
	}

	try
	{
		if (!compressed)
		{
			LoadONodes(reader, type, fromCache);
			return true;
		}
		// Decoded as a stream, so that a stream larger than the map's nodes
		// can be is refused before it is all in memory.
		FileSys::FileReader inflated;
		if (FileSys::OpenDecompressor(inflated, reader, -1, FileSys::MethodZlib, FileSys::DecompressThrows))
		{
			LoadONodes(inflated, type, fromCache);
			return true;
		}
		Printf("Error loading nodes: Corrupt data.\n");
	}
	catch (const CRecoverableError& error)
	{
		Printf("Error loading nodes: %s\n", error.GetMessage());
	}
	catch (const FileSys::FileSystemException& error)
	{
		Printf("Error loading nodes: %s\n", error.what());
	}
	Printf("The BSP will be rebuilt\n");
	NeedNodeBuild = true;
	Level->subsectors.Clear();
	Level->segs.Clear();
	Level->nodes.Clear();
	return false;
}

void MapLoader::LoadONodes(FileSys::FileReader& reader, int type, bool fromCache)
{
	NodeStream in(ReadAll(reader, MaxNodeStreamSize(*Level)));
	auto& vertexes = Level->vertexes;
	auto& lines = Level->lines;
	auto& subsectors = Level->subsectors;
	auto& segs = Level->segs;
	auto& nodes = Level->nodes;

	const uint32_t mapVertexCount = in.U32v();
	const uint32_t newVertexCount = in.U32v();
	if (mapVertexCount > vertexes.Size()) I_Error("Incorrect number of vertexes in nodes.");
	// New vertices written over map vertices that lines still end at would
	// move those lines; only the node cache re-points the lines afterwards.
	if (!fromCache && mapVertexCount < vertexes.Size())
	{
		for (const line_t& line : lines)
		{
			if (unsigned(line.v1 - vertexes.Data()) >= mapVertexCount ||
				unsigned(line.v2 - vertexes.Data()) >= mapVertexCount)
			{
				I_Error("The nodes overwrite vertices that lines use.");
			}
		}
	}
	in.Expect(newVertexCount, 8);
	// Only vertices that segs can reference are of use: the segs' count,
	// read ahead, bounds them before they size the vertex array.
	const uint64_t segCountAhead = in.SegCountAfter(newVertexCount);
	if (segCountAhead > MaxStoredSegs(*Level))
	{
		I_Error("The nodes declare %llu segs, more than this map's %u lines can have.",
			static_cast<unsigned long long>(segCountAhead), lines.Size());
	}
	if (newVertexCount > segCountAhead * (type == 0 ? 2 : 1))
	{
		I_Error("The nodes declare %u new vertices, more than their %llu segs can reference.", newVertexCount,
			static_cast<unsigned long long>(segCountAhead));
	}
	if (uint64_t(mapVertexCount) + newVertexCount != vertexes.Size())
	{
		vertex_t* oldBase = vertexes.Data();
		const unsigned oldCount = vertexes.Size();
		vertexes.Resize(oldCount + newVertexCount);
		vertex_t* newBase = vertexes.Data();
		if (newBase != oldBase)
		{
			for (line_t& line : lines)
			{
				line.v1 = newBase + (line.v1 - oldBase);
				line.v2 = newBase + (line.v2 - oldBase);
			}
		}
	}
	for (uint32_t k = 0; k < newVertexCount; ++k)
	{
		const double x = in.S32v() / 65536.;
		const double y = in.S32v() / 65536.;
		vertexes[mapVertexCount + k].set(x, y);
	}

	const uint32_t subsectorCount = in.U32v();
	in.Expect(subsectorCount, 4);
	subsectors.Clear();
	subsectors.Resize(subsectorCount);
	std::vector<uint32_t> firstSegs(subsectorCount);
	uint64_t segTotal = 0;
	for (uint32_t i = 0; i < subsectorCount; ++i)
	{
		const uint32_t segCount = in.U32v();
		if (segCount == 0) I_Error("Subsector %u is empty.", i);
		firstSegs[i] = uint32_t(segTotal);
		subsectors[i].numlines = segCount;
		segTotal += segCount;
		if (segTotal > 0xFFFFFFFFu) I_Error("Incorrect number of segs in nodes.");
	}

	const uint32_t segCount = in.U32v();
	if (segCount != segTotal) I_Error("Incorrect number of segs in nodes.");
	in.Expect(segCount, type == 0 || type == 1 ? 11 : 13);
	segs.Clear();
	segs.Resize(segCount);
	for (uint32_t i = 0; i < subsectorCount; ++i) subsectors[i].firstline = &segs[firstSegs[i]];

	if (type == 0)
	{
		for (seg_t& seg : segs)
		{
			const uint32_t v1 = in.U32v(), v2 = in.U32v();
			const uint32_t lineNumber = in.U16v();
			const uint8_t side = in.U8v();
			if (v1 >= vertexes.Size() || v2 >= vertexes.Size())
			{
				I_Error("Seg %d references a nonexistant vertex %u.", int(&seg - segs.Data()), v1 > v2 ? v1 : v2);
			}
			if (lineNumber >= lines.Size()) I_Error("Seg %d references a nonexistant linedef %u.", int(&seg - segs.Data()), lineNumber);
			if (side > 1 || lines[lineNumber].sidedef[side] == nullptr)
			{
				I_Error("Seg %d references a missing side %u of linedef %u.", int(&seg - segs.Data()), side, lineNumber);
			}
			seg.v1 = &vertexes[v1];
			seg.v2 = &vertexes[v2];
			AttachSegToLine(seg, lines[lineNumber], side);
		}
	}
	else
	{
		for (uint32_t i = 0; i < subsectorCount; ++i)
		{
			subsector_t& sub = subsectors[i];
			for (uint32_t j = 0; j < sub.numlines; ++j)
			{
				seg_t& seg = sub.firstline[j];
				const uint32_t v1 = in.U32v();
				const uint32_t partner = in.U32v();
				uint32_t lineNumber = type == 1 ? in.U16v() : in.U32v();
				if (type == 1 && lineNumber == 0xFFFF) lineNumber = 0xFFFFFFFF;
				const uint8_t side = in.U8v();
				if (partner != 0xFFFFFFFF && partner >= segCount)
				{
					I_Error("partner seg index out of range for subsector %d, seg %d", int(i), int(j));
				}
				if (v1 >= vertexes.Size()) I_Error("Seg %d of subsector %d references a nonexistant vertex %u.", int(j), int(i), v1);
				seg.v1 = &vertexes[v1];
				(j == 0 ? sub.firstline[sub.numlines - 1] : sub.firstline[j - 1]).v2 = seg.v1;
				seg.PartnerSeg = partner == 0xFFFFFFFF ? nullptr : &segs[partner];
				if (lineNumber != 0xFFFFFFFF)
				{
					if (lineNumber >= lines.Size())
					{
						I_Error("Seg %d of subsector %d references a nonexistant linedef %u.", int(j), int(i), lineNumber);
					}
					if (side > 1 || lines[lineNumber].sidedef[side] == nullptr)
					{
						I_Error("Seg %d of subsector %d references a missing side %u of linedef %u.", int(j), int(i),
							side, lineNumber);
					}
					AttachSegToLine(seg, lines[lineNumber], side);
				}
				else
				{
					seg.linedef = nullptr;
					seg.sidedef = nullptr;
					seg.frontsector = seg.backsector = sub.firstline[0].frontsector;
				}
			}
		}
	}

	const uint32_t nodeCount = in.U32v();
	// A type-3 partition takes four 32-bit values, the others four 16-bit ones.
	in.Expect(nodeCount, (type == 3 ? 16 : 8) + 16 + 8);
	nodes.Clear();
	nodes.Resize(nodeCount);
	std::vector<int> takenBy(nodeCount, -1);
	for (uint32_t i = 0; i < nodeCount; ++i)
	{
		node_t& node = nodes[i];
		if (type == 3)
		{
			node.x = in.S32v();
			node.y = in.S32v();
			node.dx = in.S32v();
			node.dy = in.S32v();
		}
		else
		{
			node.x = int(uint32_t(int32_t(in.S16v())) << 16);
			node.y = int(uint32_t(int32_t(in.S16v())) << 16);
			node.dx = int(uint32_t(int32_t(in.S16v())) << 16);
			node.dy = int(uint32_t(int32_t(in.S16v())) << 16);
		}
		for (int j = 0; j < 2; ++j)
		{
			for (int k = 0; k < 4; ++k) node.bbox[j][k] = float(in.S16v());
		}
		for (int j = 0; j < 2; ++j)
		{
			const uint32_t raw = in.U32v();
			const bool isSubsector = (raw & 0x80000000u) != 0;
			const uint32_t child = raw & 0x7FFFFFFFu;
			if (!CheckChild(i, child, isSubsector, nodeCount, subsectorCount, takenBy, true))
			{
				I_Error("Node %u has an invalid child.", i);
			}
			node.children[j] = isSubsector ? SubsectorChild(&subsectors[child]) : static_cast<void*>(&nodes[child]);
		}
	}
	if (nodeCount == 0 && subsectorCount != 1) I_Error("Incorrect number of nodes.");
}

// ---------------------------------------------------------------------------
// Which stored form a map brings

bool MapLoader::LoadStoredNodes(MapData* map)
{
	const uint32_t nodesSize = map->Size(ML_NODES);
	uint8_t head[8] = {};
	if (nodesSize > 0)
	{
		FileSys::FileReader& reader = map->Reader(ML_NODES);
		reader.Read(head, nodesSize < 4 ? nodesSize : 4);
		const uint32_t signature = U32(head);
		if (signature == MakeSignature('X', 'N', 'O', 'D') || signature == MakeSignature('Z', 'N', 'O', 'D'))
		{
			return LoadExtendedNodes(reader, signature);
		}
	}
	else if (map->Size(ML_GLZNODES) >= 4)
	{
		FileSys::FileReader& reader = map->Reader(ML_GLZNODES);
		reader.Read(head, 4);
		const uint32_t signature = U32(head);
		if (signature != MakeSignature('X', 'N', 'O', 'D') && signature != MakeSignature('Z', 'N', 'O', 'D') &&
			LoadExtendedNodes(reader, signature))
		{
			return true;
		}
		if (NeedNodeBuild) return false;
	}

	if (map->isText) return false;
	if (map->Size(ML_SEGS) == 0 && map->Size(ML_SSECTORS) == 0 && nodesSize == 0) return false;
	bool wide = false;
	if (nodesSize >= 8)
	{
		const TArray<uint8_t> nodesLump = map->Read(ML_NODES);
		wide = IsWideBinaryNodes(nodesLump.Data(), nodesLump.Size());
	}
	return LoadBinarySubsectors(map, wide) && LoadBinaryNodes(map, wide) && LoadBinarySegs(map, wide);
}
