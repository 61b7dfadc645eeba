#pragma once
// GL node fixtures: a render BSP taken from the node builder's output for a
// fixture map, written back as GL lumps (versions 2, 3 and 5), as an
// extended body, or as a node cache file, so that the readers can be fed a
// set that is known to be good and damaged copies of it.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "level/level_locals.h"
#include "support/fixtures.h"
#include "support/map_fixture.h"
#include "support/tempdir.h"

namespace gltest
{

using Bytes = std::vector<uint8_t>;

// A room with a square pillar in its middle: one sector that is not convex,
// so its GL nodes need minisegs.
inline testsupport::MapBuilder PillarRoom()
{
	testsupport::MapBuilder map;
	const int sector = map.room(0, 0, 512, 512);
	// Counter-clockwise, so the pillar's walls face the room.
	map.voidLine(192, 192, 320, 192, sector);
	map.voidLine(320, 192, 320, 320, sector);
	map.voidLine(320, 320, 192, 320, sector);
	map.voidLine(192, 320, 192, 192, sector);
	return map;
}

// A home folder of its own for the test's lifetime, so the node cache lies
// in a fresh folder and the user's real cache is never read or written.
class CacheHome
{
public:
	CacheHome()
	{
		if (const char* old = getenv("VELMOR_HOME")) saved = old;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
	}
	~CacheHome()
	{
		if (saved) setenv("VELMOR_HOME", saved->c_str(), 1);
		else unsetenv("VELMOR_HOME");
	}
	CacheHome(const CacheHome&) = delete;
	CacheHome& operator=(const CacheHome&) = delete;

	std::filesystem::path cache() const { return home.path() / ".cache" / "velmor"; }
	const testsupport::TempDir& folder() const { return home; }

private:
	testsupport::TempDir home;
	std::optional<std::string> saved;
};

inline void Put16(Bytes& out, uint32_t value)
{
	out.push_back(uint8_t(value));
	out.push_back(uint8_t(value >> 8));
}

inline void Put32(Bytes& out, uint32_t value)
{
	Put16(out, value & 0xFFFF);
	Put16(out, value >> 16);
}

inline Bytes Compress(const Bytes& body)
{
	uLongf size = compressBound(uLong(body.size()));
	Bytes out(size);
	EXPECT_EQ(compress(out.data(), &size, body.data(), uLong(body.size())), Z_OK);
	out.resize(size);
	return out;
}

// A render BSP in the terms of the stored formats: vertex numbers below the
// map's vertex count are map vertices, the others GL vertices numbered
// from 0.
struct GLSet
{
	struct Vertex
	{
		bool gl = false;
		uint32_t index = 0;
	};
	struct Seg
	{
		Vertex v1, v2;
		uint32_t line = 0xFFFFFFFF; // none: a miniseg
		uint8_t side = 0;
		uint32_t partner = 0xFFFFFFFF;
	};
	struct Node
	{
		int16_t x = 0, y = 0, dx = 0, dy = 0;
		int16_t box[2][4] = {};
		uint32_t child[2] = {}; // bit 31: subsector
	};
	unsigned mapVertexCount = 0;
	std::vector<std::pair<int32_t, int32_t>> glVertices; // 16.16
	std::vector<Seg> segs;
	std::vector<std::pair<uint32_t, uint32_t>> subsectors; // seg count, first seg
	std::vector<Node> nodes;

	bool HasMiniseg() const
	{
		for (const Seg& seg : segs)
		{
			if (seg.line == 0xFFFFFFFF) return true;
		}
		return false;
	}
};

// The built render BSP of a level whose vertex list the builder replaced;
// the map's own vertices are found again by position.
inline GLSet CaptureGLSet(FLevelLocals& level, const testsupport::MapBuilder& map)
{
	GLSet set;
	set.mapVertexCount = unsigned(map.vertices.size());
	std::vector<GLSet::Vertex> numbers(level.vertexes.Size());
	for (unsigned i = 0; i < level.vertexes.Size(); ++i)
	{
		const vertex_t& vertex = level.vertexes[i];
		bool found = false;
		for (size_t k = 0; k < map.vertices.size() && !found; ++k)
		{
			if (vertex.fX() == map.vertices[k].x && vertex.fY() == map.vertices[k].y)
			{
				numbers[i] = { false, uint32_t(k) };
				found = true;
			}
		}
		if (!found)
		{
			numbers[i] = { true, uint32_t(set.glVertices.size()) };
			set.glVertices.emplace_back(int32_t(vertex.fX() * 65536), int32_t(vertex.fY() * 65536));
		}
	}
	for (const seg_t& seg : level.segs)
	{
		GLSet::Seg out;
		out.v1 = numbers[unsigned(seg.v1 - level.vertexes.Data())];
		out.v2 = numbers[unsigned(seg.v2 - level.vertexes.Data())];
		if (seg.linedef != nullptr)
		{
			out.line = uint32_t(seg.linedef - level.lines.Data());
			out.side = seg.sidedef == seg.linedef->sidedef[0] ? 0 : 1;
		}
		if (seg.PartnerSeg != nullptr) out.partner = uint32_t(seg.PartnerSeg - level.segs.Data());
		set.segs.push_back(out);
	}
	for (const subsector_t& sub : level.subsectors)
	{
		set.subsectors.emplace_back(sub.numlines, uint32_t(sub.firstline - level.segs.Data()));
	}
	for (const node_t& node : level.nodes)
	{
		GLSet::Node out;
		out.x = int16_t(node.x >> 16);
		out.y = int16_t(node.y >> 16);
		out.dx = int16_t(node.dx >> 16);
		out.dy = int16_t(node.dy >> 16);
		for (int j = 0; j < 2; ++j)
		{
			for (int k = 0; k < 4; ++k) out.box[j][k] = int16_t(std::lround(node.bbox[j][k]));
			void* child = node.children[j];
			if (reinterpret_cast<uintptr_t>(child) & 1)
			{
				const auto* sub = reinterpret_cast<subsector_t*>(reinterpret_cast<uint8_t*>(child) - 1);
				out.child[j] = 0x80000000u | uint32_t(sub - level.subsectors.Data());
			}
			else
			{
				out.child[j] = uint32_t(static_cast<node_t*>(child) - level.nodes.Data());
			}
		}
		set.nodes.push_back(out);
	}
	return set;
}

// GL lump versions: 2 (10-byte segs, 4-byte subsectors, 28-byte nodes), 3
// (as 2 but "gNd3"-headed 16-byte segs and 8-byte subsectors) and 5 (no
// headers, 16-byte segs, 8-byte subsectors, 32-byte nodes).
enum class GLVersion { V2, V3, V5 };

inline Bytes GLVertLump(const GLSet& set, const char* signature)
{
	Bytes out(signature, signature + 4);
	for (auto [x, y] : set.glVertices)
	{
		Put32(out, uint32_t(x));
		Put32(out, uint32_t(y));
	}
	return out;
}

inline Bytes GLVertLump(const GLSet& set, GLVersion version)
{
	return GLVertLump(set, version == GLVersion::V5 ? "gNd5" : "gNd2");
}

inline Bytes GLSegsLump(const GLSet& set, GLVersion version)
{
	Bytes out;
	if (version == GLVersion::V3) out = { 'g', 'N', 'd', '3' };
	const uint32_t glBit32 = version == GLVersion::V3 ? 0x40000000u : 0x80000000u;
	for (const GLSet::Seg& seg : set.segs)
	{
		if (version == GLVersion::V2)
		{
			Put16(out, seg.v1.index | (seg.v1.gl ? 0x8000 : 0));
			Put16(out, seg.v2.index | (seg.v2.gl ? 0x8000 : 0));
			Put16(out, seg.line == 0xFFFFFFFF ? 0xFFFF : seg.line);
			Put16(out, seg.side);
			Put16(out, seg.partner == 0xFFFFFFFF ? 0xFFFF : seg.partner);
		}
		else
		{
			Put32(out, seg.v1.index | (seg.v1.gl ? glBit32 : 0));
			Put32(out, seg.v2.index | (seg.v2.gl ? glBit32 : 0));
			Put16(out, seg.line == 0xFFFFFFFF ? 0xFFFF : seg.line);
			Put16(out, seg.side);
			Put32(out, seg.partner);
		}
	}
	return out;
}

inline Bytes GLSsectLump(const GLSet& set, GLVersion version)
{
	Bytes out;
	if (version == GLVersion::V3) out = { 'g', 'N', 'd', '3' };
	for (auto [count, first] : set.subsectors)
	{
		if (version == GLVersion::V2)
		{
			Put16(out, count);
			Put16(out, first);
		}
		else
		{
			Put32(out, count);
			Put32(out, first);
		}
	}
	return out;
}

inline Bytes GLNodesLump(const GLSet& set, GLVersion version)
{
	Bytes out;
	for (const GLSet::Node& node : set.nodes)
	{
		for (int16_t value : { node.x, node.y, node.dx, node.dy }) Put16(out, uint16_t(value));
		for (const auto& box : node.box)
		{
			for (int16_t value : box) Put16(out, uint16_t(value));
		}
		for (uint32_t child : node.child)
		{
			if (version == GLVersion::V5) Put32(out, child);
			else Put16(out, (child & 0x80000000u) ? 0x8000 | (child & 0x7FFF) : child);
		}
	}
	return out;
}

// A GL label and its four lumps. Labels of maps whose names do not fit
// after "GL_" are "GL_LEVEL" with the map named in the text.
inline void AddGLLumps(testsupport::WadBuilder& wad, const std::string& mapName, const GLSet& set, GLVersion version)
{
	if (mapName.size() + 3 <= 8) wad.marker("GL_" + mapName);
	else wad.lump("GL_LEVEL", "LEVEL=" + mapName + "\n");
	wad.lump("GL_VERT", GLVertLump(set, version))
		.lump("GL_SEGS", GLSegsLump(set, version))
		.lump("GL_SSECT", GLSsectLump(set, version))
		.lump("GL_NODES", GLNodesLump(set, version));
}

// The extended body of the set: type 1 (16-bit lines), 2 or 3 (32-bit lines;
// 3 with 16.16 partitions).
inline Bytes ExtendedGLBody(const GLSet& set, int type)
{
	Bytes out;
	Put32(out, set.mapVertexCount);
	Put32(out, uint32_t(set.glVertices.size()));
	for (auto [x, y] : set.glVertices)
	{
		Put32(out, uint32_t(x));
		Put32(out, uint32_t(y));
	}
	Put32(out, uint32_t(set.subsectors.size()));
	for (auto [count, first] : set.subsectors) Put32(out, count);
	Put32(out, uint32_t(set.segs.size()));
	for (const GLSet::Seg& seg : set.segs)
	{
		Put32(out, seg.v1.gl ? set.mapVertexCount + seg.v1.index : seg.v1.index);
		Put32(out, seg.partner);
		if (type == 1) Put16(out, seg.line == 0xFFFFFFFF ? 0xFFFF : seg.line);
		else Put32(out, seg.line);
		out.push_back(seg.side);
	}
	Put32(out, uint32_t(set.nodes.size()));
	for (const GLSet::Node& node : set.nodes)
	{
		for (int16_t value : { node.x, node.y, node.dx, node.dy })
		{
			if (type == 3) Put32(out, uint32_t(int32_t(value) * 65536));
			else Put16(out, uint16_t(value));
		}
		for (const auto& box : node.box)
		{
			for (int16_t value : box) Put16(out, uint16_t(value));
		}
		for (uint32_t child : node.child) Put32(out, child);
	}
	return out;
}

inline Bytes WithSignature(const char* signature, const Bytes& body)
{
	Bytes out(signature, signature + 4);
	out.insert(out.end(), body.begin(), body.end());
	return out;
}

// A node cache file: header, each line's vertex numbers, then the signature
// and the compressed body.
inline Bytes CacheFile(uint32_t lineCount, const uint8_t checksum[16], const std::vector<uint32_t>& lineVertices,
	const char* signature, const Bytes& body)
{
	Bytes out = { 'C', 'A', 'C', 'H' };
	Put32(out, lineCount);
	out.insert(out.end(), checksum, checksum + 16);
	for (uint32_t index : lineVertices) Put32(out, index);
	const Bytes compressed = Compress(body);
	out.insert(out.end(), signature, signature + 4);
	out.insert(out.end(), compressed.begin(), compressed.end());
	return out;
}

}
