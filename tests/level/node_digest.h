#pragma once
// The MD5 of a built BSP's vertex, seg, subsector and node arrays in a plain
// serialised form (numbers and indices, never pointers), so that builds on
// different machines can be compared. Needs nothing beyond the map records,
// so the aarch64 check (scripts/test_nodes_aarch64) can compile it alone.

#include <cstdint>
#include <cstring>
#include <string>

#include "level/mapload/map_records.h"
#include "utility/md5.h"

namespace nodetest
{

struct BspArrays
{
	const TArray<vertex_t>& vertexes;
	const TArray<seg_t>& segs;
	const TArray<subsector_t>& subsectors;
	const TArray<node_t>& nodes;
	const TArray<side_t>& sides;
	const TArray<line_t>& lines;
	const TArray<sector_t>& sectors;
};

inline std::string BspDigest(const BspArrays& bsp)
{
	MD5Context md5;
	md5.Init();
	// Fixed little-endian widths, so that the text is the same everywhere.
	auto feedInt = [&](int64_t value) {
		uint8_t bytes[8];
		for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(uint64_t(value) >> (i * 8));
		md5.Update(bytes, 8);
	};
	auto feedDouble = [&](double value) {
		uint64_t bits;
		static_assert(sizeof(bits) == sizeof(value));
		memcpy(&bits, &value, sizeof(bits));
		feedInt(int64_t(bits));
	};
	auto index = [](const auto* pointer, const auto& array) -> int64_t {
		return pointer != nullptr ? pointer - array.Data() : -1;
	};
	for (const vertex_t& v : bsp.vertexes)
	{
		feedDouble(v.fX());
		feedDouble(v.fY());
	}
	for (const seg_t& seg : bsp.segs)
	{
		feedInt(index(seg.v1, bsp.vertexes));
		feedInt(index(seg.v2, bsp.vertexes));
		feedInt(index(seg.sidedef, bsp.sides));
		feedInt(index(seg.linedef, bsp.lines));
		feedInt(index(seg.frontsector, bsp.sectors));
		feedInt(index(seg.backsector, bsp.sectors));
		feedInt(index(seg.PartnerSeg, bsp.segs));
	}
	for (const subsector_t& sub : bsp.subsectors)
	{
		feedInt(index(sub.firstline, bsp.segs));
		feedInt(sub.numlines);
	}
	for (const node_t& node : bsp.nodes)
	{
		feedInt(node.x);
		feedInt(node.y);
		feedInt(node.dx);
		feedInt(node.dy);
		for (int j = 0; j < 2; ++j)
		{
			for (int k = 0; k < 4; ++k) feedDouble(node.bbox[j][k]);
			const uintptr_t child = reinterpret_cast<uintptr_t>(node.children[j]);
			if (child & 1) feedInt(-1 - index(reinterpret_cast<const subsector_t*>(child - 1), bsp.subsectors));
			else feedInt(index(static_cast<const node_t*>(node.children[j]), bsp.nodes));
		}
	}
	uint8_t digest[16];
	md5.Final(digest);
	static const char digits[] = "0123456789ABCDEF";
	std::string text;
	for (uint8_t byte : digest)
	{
		text += digits[byte >> 4];
		text += digits[byte & 15];
	}
	return text;
}

}
