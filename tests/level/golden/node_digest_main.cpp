// Builds the nodes of one Doom-format map of a WAD with nothing but the node
// builder, and prints the digest of the result (tests/level/node_digest.h).
// scripts/test_nodes_aarch64 cross-builds this for aarch64 and compares the
// digest with the one the level tests record on the build machine.
//
//   node_digest <wad> <map>
//
// The map is read the way the binary loader reads it: zero-length lines are
// dropped, and sides are numbered in line order, front before back.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level/nodes/node_builder.h"
#include "node_digest.h"
#include "utility/engine_errors.h"

// The few utility services the builder uses, without the rest of the engine.
// The allocator's inline calls count into counters nobody reads here.
namespace GC
{
size_t AllocBytes;
size_t RunningAllocBytes;
size_t RunningDeallocBytes;
}
namespace AllocatorDetail
{
bool SizeWordsReadable = false;
size_t AskedBlockSize(void*) { return 0; }
void OutOfMemory(size_t) { abort(); }
}
void* M_Realloc(void* block, size_t size)
{
	void* result = realloc(block, size ? size : 1);
	if (result == nullptr) abort();
	return result;
}
namespace TArrayDetail
{
unsigned GrowCapacity(unsigned most, size_t needed)
{
	size_t capacity = most + most / 2;
	if (capacity < 16) capacity = 16;
	if (capacity < needed) capacity = needed;
	return unsigned(capacity);
}
}
int Printf(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	const int count = vfprintf(stderr, format, arguments);
	va_end(arguments);
	return count;
}
void I_Error(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	vfprintf(stderr, format, arguments);
	va_end(arguments);
	exit(2);
}

namespace
{

int Short(const std::vector<uint8_t>& data, size_t at) { return int16_t(data[at] | (data[at + 1] << 8)); }
unsigned UShort(const std::vector<uint8_t>& data, size_t at) { return unsigned(data[at] | (data[at + 1] << 8)); }
uint32_t Long(const std::vector<uint8_t>& data, size_t at)
{
	return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
}

}

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		fprintf(stderr, "usage: node_digest <wad> <map>\n");
		return 2;
	}
	std::ifstream file(argv[1], std::ios::binary);
	const std::vector<uint8_t> wad((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	if (wad.size() < 12)
	{
		fprintf(stderr, "%s is not a WAD\n", argv[1]);
		return 2;
	}
	const uint32_t lumpCount = Long(wad, 4), directory = Long(wad, 8);
	if (directory > wad.size() || uint64_t(lumpCount) * 16 > wad.size() - directory)
	{
		fprintf(stderr, "%s has a broken directory\n", argv[1]);
		return 2;
	}
	auto name = [&](uint32_t lump) {
		return std::string(reinterpret_cast<const char*>(&wad[directory + lump * 16 + 8]),
			strnlen(reinterpret_cast<const char*>(&wad[directory + lump * 16 + 8]), 8));
	};
	auto read = [&](uint32_t lump) {
		const uint32_t position = Long(wad, directory + lump * 16), size = Long(wad, directory + lump * 16 + 4);
		if (position > wad.size() || size > wad.size() - position) return std::vector<uint8_t>();
		return std::vector<uint8_t>(wad.begin() + position, wad.begin() + position + size);
	};
	uint32_t label = 0;
	while (label < lumpCount && name(label) != argv[2]) label++;
	if (label + 10 >= lumpCount)
	{
		fprintf(stderr, "%s has no map %s\n", argv[1], argv[2]);
		return 2;
	}
	// Doom order after the label: THINGS LINEDEFS SIDEDEFS VERTEXES SEGS
	// SSECTORS NODES SECTORS.
	const std::vector<uint8_t> linedefs = read(label + 2), sidedefs = read(label + 3);
	const std::vector<uint8_t> vertexData = read(label + 4), sectorData = read(label + 8);

	TArray<vertex_t> vertexes;
	vertexes.Resize(unsigned(vertexData.size() / 4));
	for (unsigned i = 0; i < vertexes.Size(); ++i) vertexes[i].set(Short(vertexData, i * 4), Short(vertexData, i * 4 + 2));
	TArray<sector_t> sectors;
	sectors.Resize(unsigned(sectorData.size() / 26));
	const unsigned storedSides = unsigned(sidedefs.size() / 30);

	struct Kept { unsigned v1, v2, sides[2]; };
	std::vector<Kept> kept;
	unsigned sideCount = 0;
	for (size_t at = 0; at + 14 <= linedefs.size(); at += 14)
	{
		Kept line { UShort(linedefs, at), UShort(linedefs, at + 2), { UShort(linedefs, at + 10), UShort(linedefs, at + 12) } };
		if (line.v1 >= vertexes.Size() || line.v2 >= vertexes.Size()) return 2;
		const vertex_t& a = vertexes[line.v1];
		const vertex_t& b = vertexes[line.v2];
		if (line.v1 == line.v2 || (a.p.X == b.p.X && a.p.Y == b.p.Y)) continue;
		for (unsigned& side : line.sides)
		{
			if (side != 0xFFFF && side >= storedSides) side = 0;
		}
		if (line.sides[0] == 0xFFFF) line.sides[0] = 0;
		sideCount += line.sides[1] != 0xFFFF ? 2 : 1;
		kept.push_back(line);
	}

	TArray<line_t> lines;
	lines.Resize(unsigned(kept.size()));
	TArray<side_t> sides;
	sides.Resize(sideCount);
	unsigned side = 0;
	for (size_t i = 0; i < kept.size(); ++i)
	{
		line_t& line = lines[i];
		line.index = int(i);
		line.v1 = &vertexes[kept[i].v1];
		line.v2 = &vertexes[kept[i].v2];
		for (int k = 0; k < 2; ++k)
		{
			if (kept[i].sides[k] == 0xFFFF) continue;
			const unsigned sectorIndex = UShort(sidedefs, kept[i].sides[k] * 30 + 28);
			side_t& s = sides[side];
			s.sidenum = int(side++);
			s.sector = sectorIndex < sectors.Size() ? &sectors[sectorIndex] : &sectors[0];
			s.linedef = &line;
			line.sidedef[k] = &s;
		}
		line.frontsector = line.sidedef[0] != nullptr ? line.sidedef[0]->sector : nullptr;
		line.backsector = line.sidedef[1] != nullptr ? line.sidedef[1]->sector : nullptr;
	}

	FNodeBuilder::FLevel description;
	description.Verts = vertexes.Data();
	description.VertCount = int(vertexes.Size());
	description.SideList = sides.Data();
	description.SideCount = int(sides.Size());
	description.LineList = lines.Data();
	description.LineCount = int(lines.Size());
	description.FindMapBounds();
	TArray<FNodeBuilder::FPolyStart> spots, anchors;
	FNodeBuilder builder(description, spots, anchors, true);
	TArray<subsector_t> subsectors;
	TArray<node_t> nodes;
	TArray<seg_t> segs;
	builder.Extract(vertexes, subsectors, nodes, segs, lines, sides);
	printf("%s\n", nodetest::BspDigest({ vertexes, segs, subsectors, nodes, sides, lines, sectors }).c_str());
	return 0;
}
