#pragma once
// Writers for tiny model files in every format the engine reads: MD2, DMD,
// MD3, the _d.3d/_a.3d pair, IQM and KVX voxels. Each takes a small
// description and lays the sections out the way the format's tools do, so
// that tests can then change single fields to make damaged files.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport::models
{

// Little-endian bytes with patching at offsets.
struct Bytes
{
	std::vector<uint8_t> data;

	size_t size() const { return data.size(); }
	void u8(uint8_t value) { data.push_back(value); }
	void u16(uint16_t value)
	{
		u8(uint8_t(value));
		u8(uint8_t(value >> 8));
	}
	void i32(int32_t value)
	{
		for (int i = 0; i < 4; i++) u8(uint8_t(uint32_t(value) >> (8 * i)));
	}
	void f32(float value)
	{
		uint32_t bits;
		memcpy(&bits, &value, 4);
		i32(int32_t(bits));
	}
	// A zero-padded fixed-size text field.
	void text(const std::string& value, size_t width)
	{
		for (size_t i = 0; i < width; i++) u8(i < value.size() ? uint8_t(value[i]) : 0);
	}
	void zeros(size_t count) { data.insert(data.end(), count, 0); }
	void put32(size_t at, int32_t value)
	{
		for (int i = 0; i < 4; i++) data[at + i] = uint8_t(uint32_t(value) >> (8 * i));
	}
	int32_t get32(size_t at) const
	{
		return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
			uint32_t(data[at + 3]) << 24);
	}
};

// A frame-animated model: numVertices vertices per frame, vertex v of frame
// f at (v * 10 + f, v, 2 * v) in file axes (scale 1, no translation).
struct FrameModel
{
	int numFrames = 1;
	int numVertices = 3;
	int numTexCoords = 3;
	// Vertex indices then texture-coordinate indices of each triangle.
	std::vector<std::array<int16_t, 6>> triangles = {{0, 1, 2, 0, 1, 2}};
	std::vector<std::string> frameNames;
	std::vector<std::string> skins;
	int skinWidth = 64;
	int skinHeight = 32;
	// MD2: the normal index of every vertex; DMD: the packed normal.
	int normal = 0;
	int numGlCommands = 1;
	// DMD: further levels of detail with these triangle counts.
	std::vector<int> extraLevels;

	std::string FrameName(int f) const
	{
		return f < int(frameNames.size()) ? frameNames[size_t(f)] : "frame" + std::to_string(f);
	}
};

inline void WriteFrames(Bytes& out, const FrameModel& model, int vertexSize)
{
	for (int f = 0; f < model.numFrames; f++)
	{
		for (int c = 0; c < 3; c++) out.f32(1.0f);
		for (int c = 0; c < 3; c++) out.f32(0.0f);
		out.text(model.FrameName(f), 16);
		for (int v = 0; v < model.numVertices; v++)
		{
			out.u8(uint8_t(v * 10 + f));
			out.u8(uint8_t(v));
			out.u8(uint8_t(2 * v));
			if (vertexSize == 4)
				out.u8(uint8_t(model.normal));
			else
				out.u16(uint16_t(model.normal));
		}
	}
}

inline void WriteTexCoords(Bytes& out, const FrameModel& model)
{
	for (int i = 0; i < model.numTexCoords; i++)
	{
		out.u16(uint16_t(i * 16));
		out.u16(uint16_t(i * 8));
	}
}

inline void WriteTriangles(Bytes& out, const std::vector<std::array<int16_t, 6>>& triangles)
{
	for (const auto& triangle : triangles)
		for (int16_t index : triangle) out.u16(uint16_t(index));
}

// MD2: header, skins, texture coordinates, triangles, GL commands, frames
// (so the file ends exactly with the frames).
inline Bytes MD2(const FrameModel& model)
{
	const int frameSize = 40 + 4 * model.numVertices;
	const int offsetSkins = 68;
	const int offsetTexCoords = offsetSkins + 64 * int(model.skins.size());
	const int offsetTriangles = offsetTexCoords + 4 * model.numTexCoords;
	const int offsetGlCommands = offsetTriangles + 12 * int(model.triangles.size());
	const int offsetFrames = offsetGlCommands + 4 * std::max(model.numGlCommands, 0);
	const int offsetEnd = offsetFrames + frameSize * model.numFrames;
	Bytes out;
	out.text("IDP2", 4);
	for (int value : {8, model.skinWidth, model.skinHeight, frameSize, int(model.skins.size()), model.numVertices,
			 model.numTexCoords, int(model.triangles.size()), model.numGlCommands, model.numFrames, offsetSkins,
			 offsetTexCoords, offsetTriangles, offsetFrames, offsetGlCommands, offsetEnd})
	{
		out.i32(value);
	}
	for (const std::string& skin : model.skins) out.text(skin, 64);
	WriteTexCoords(out, model);
	WriteTriangles(out, model.triangles);
	out.zeros(4 * size_t(std::max(model.numGlCommands, 0)));
	WriteFrames(out, model, 4);
	return out;
}

// DMD: header, an info chunk, the end chunk, then skins, texture
// coordinates, frames, the level table and each level's triangles (the
// extra levels reuse the first triangles).
inline Bytes DMD(const FrameModel& model)
{
	const int numLODs = 1 + int(model.extraLevels.size());
	const int frameSize = 40 + 5 * model.numVertices;
	const int offsetSkins = 12 + 8 + 52 + 8;
	const int offsetTexCoords = offsetSkins + 64 * int(model.skins.size());
	const int offsetFrames = offsetTexCoords + 4 * model.numTexCoords;
	const int offsetLODs = offsetFrames + frameSize * model.numFrames;
	int offsetTriangles = offsetLODs + 16 * numLODs;
	Bytes out;
	out.text("DMDM", 4);
	out.i32(1);
	out.i32(0);
	out.i32(1);
	out.i32(52);
	for (int value : {model.skinWidth, model.skinHeight, frameSize, int(model.skins.size()), model.numVertices,
			 model.numTexCoords, model.numFrames, numLODs, offsetSkins, offsetTexCoords, offsetFrames, offsetLODs, 0})
	{
		out.i32(value);
	}
	out.i32(0);
	out.i32(0);
	for (const std::string& skin : model.skins) out.text(skin, 64);
	WriteTexCoords(out, model);
	WriteFrames(out, model, 5);
	std::vector<int> counts = {int(model.triangles.size())};
	counts.insert(counts.end(), model.extraLevels.begin(), model.extraLevels.end());
	for (int count : counts)
	{
		out.i32(count);
		out.i32(1);
		out.i32(offsetTriangles);
		out.i32(0);
		offsetTriangles += 12 * count;
	}
	for (int count : counts)
	{
		std::vector<std::array<int16_t, 6>> triangles;
		for (int i = 0; i < count; i++) triangles.push_back(model.triangles[size_t(i) % model.triangles.size()]);
		WriteTriangles(out, triangles);
	}
	return out;
}

struct MD3SurfaceLayout
{
	std::vector<std::string> shaders;
	int numVertices = 3;
	std::vector<std::array<int32_t, 3>> triangles = {{0, 1, 2}};
};

// MD3: header, frames, then the surfaces one after another. Vertex v of
// frame f is at (v * 64 + f, v, 2 * v) / 64 in file units.
inline Bytes MD3(const std::vector<MD3SurfaceLayout>& surfaces, const std::vector<std::string>& frameNames)
{
	const int numFrames = int(frameNames.size());
	Bytes out;
	out.text("IDP3", 4);
	out.i32(15);
	out.text("model", 64);
	out.i32(0);
	out.i32(numFrames);
	out.i32(0);
	out.i32(int(surfaces.size()));
	out.i32(0);
	const int ofsFrames = 108;
	const int ofsSurfaces = ofsFrames + 56 * numFrames;
	out.i32(ofsFrames);
	out.i32(ofsSurfaces);
	out.i32(ofsSurfaces);
	const size_t endField = out.size();
	out.i32(0);
	for (int f = 0; f < numFrames; f++)
	{
		for (int c = 0; c < 6; c++) out.f32(0);
		out.f32(float(f));
		out.f32(0);
		out.f32(0);
		out.f32(1);
		out.text(frameNames[size_t(f)], 16);
	}
	for (const MD3SurfaceLayout& surface : surfaces)
	{
		const size_t start = out.size();
		const int ofsShaders = 108;
		const int ofsTriangles = ofsShaders + 68 * int(surface.shaders.size());
		const int ofsSt = ofsTriangles + 12 * int(surface.triangles.size());
		const int ofsXyz = ofsSt + 8 * surface.numVertices;
		const int ofsEnd = ofsXyz + 8 * surface.numVertices * numFrames;
		out.text("IDP3", 4);
		out.text("surface", 64);
		out.i32(0);
		for (int value : {numFrames, int(surface.shaders.size()), surface.numVertices, int(surface.triangles.size()),
				 ofsTriangles, ofsShaders, ofsSt, ofsXyz, ofsEnd})
		{
			out.i32(value);
		}
		for (const std::string& shader : surface.shaders)
		{
			out.text(shader, 64);
			out.i32(0);
		}
		for (const auto& triangle : surface.triangles)
			for (int32_t index : triangle) out.i32(index);
		for (int v = 0; v < surface.numVertices; v++)
		{
			out.f32(v * 0.25f);
			out.f32(v * 0.5f);
		}
		for (int f = 0; f < numFrames; f++)
		{
			for (int v = 0; v < surface.numVertices; v++)
			{
				out.u16(uint16_t(v * 64 + f));
				out.u16(uint16_t(v));
				out.u16(uint16_t(2 * v));
				out.u16(0);
			}
		}
		(void)start;
	}
	out.put32(endField, int32_t(out.size()));
	return out;
}

// The _d.3d data file: polygons of (vertices, type, texture number).
struct UE1Poly
{
	std::array<uint16_t, 3> vertices;
	uint8_t type = 0;
	uint8_t texNum = 0;
};

inline Bytes UE1Data(int numVerts, const std::vector<UE1Poly>& polys)
{
	Bytes out;
	out.u16(uint16_t(polys.size()));
	out.u16(uint16_t(numVerts));
	out.zeros(44);
	for (const UE1Poly& poly : polys)
	{
		for (uint16_t v : poly.vertices) out.u16(v);
		out.u8(poly.type);
		out.u8(0);
		for (int c = 0; c < 3; c++)
		{
			out.u8(uint8_t(c * 100));
			out.u8(uint8_t(255 - c * 100));
		}
		out.u8(poly.texNum);
		out.u8(0);
	}
	return out;
}

// The _a.3d animation file with packed 32-bit vertices (given as words).
inline Bytes UE1AnimPacked(int numVerts, const std::vector<uint32_t>& words)
{
	Bytes out;
	out.u16(uint16_t(numVerts > 0 ? words.size() / size_t(numVerts) : 0));
	out.u16(uint16_t(numVerts * 4));
	for (uint32_t word : words) out.i32(int32_t(word));
	return out;
}

// The _a.3d animation file with 8-byte vertices (x, y, z).
inline Bytes UE1AnimWide(int numVerts, const std::vector<std::array<int16_t, 3>>& vertices)
{
	Bytes out;
	out.u16(uint16_t(numVerts > 0 ? vertices.size() / size_t(numVerts) : 0));
	out.u16(uint16_t(numVerts * 8));
	for (const auto& vertex : vertices)
	{
		for (int16_t c : vertex) out.u16(uint16_t(c));
		out.u16(0);
	}
	return out;
}

// An IQM version 2 file.
struct IQMJointLayout
{
	std::string name;
	int parent = -1;
	std::array<float, 3> translate = {0, 0, 0};
	std::array<float, 4> rotate = {0, 0, 0, 1};
	std::array<float, 3> scale = {1, 1, 1};
};

struct IQMAnimationLayout
{
	std::string name;
	uint32_t first = 0;
	uint32_t count = 1;
	float framerate = 10;
	uint32_t flags = 0;
};

struct IQMLayout
{
	int version = 2;
	std::string material = "skin.png";
	// A triangle of three vertices with positions, texture coordinates and
	// normals; blend arrays when joints are given.
	std::vector<std::array<float, 3>> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
	std::vector<std::array<uint32_t, 3>> triangles = {{0, 1, 2}};
	std::vector<IQMJointLayout> joints;
	std::vector<IQMAnimationLayout> anims;
	// Per frame, per joint (pose): translation, rotation and scale, all ten
	// channels stored (mask 0x3FF, offset 0, scale 1/65535 times range).
	int numFrames = 0;
	// Blend weights as floats (format 7), else as bytes.
	bool floatWeights = false;
	std::array<float, 4> weights = {1, 0, 0, 0};
	std::array<uint8_t, 4> blendIndexes = {0, 0, 0, 0};
	// Format of the position array (7 = float).
	uint32_t positionFormat = 7;
	bool emptyText = false;
};

inline Bytes IQM(const IQMLayout& layout)
{
	// Text: "", material, "mesh", joint names, anim names.
	std::string text(1, '\0');
	auto addName = [&text](const std::string& name) {
		const uint32_t offset = uint32_t(text.size());
		text += name;
		text.push_back('\0');
		return offset;
	};
	const uint32_t meshName = addName("mesh");
	const uint32_t materialName = addName(layout.material);
	std::vector<uint32_t> jointNames, animNames;
	for (const auto& joint : layout.joints) jointNames.push_back(addName(joint.name));
	for (const auto& anim : layout.anims) animNames.push_back(addName(anim.name));
	if (layout.emptyText) text.clear();

	const uint32_t numVerts = uint32_t(layout.positions.size());
	const uint32_t numJoints = uint32_t(layout.joints.size());
	const bool blend = numJoints > 0;
	Bytes body;
	auto here = [&body]() { return uint32_t(124 + body.size()); };
	const uint32_t ofsText = here();
	body.data.insert(body.data.end(), text.begin(), text.end());
	const uint32_t ofsMeshes = here();
	for (uint32_t value : {meshName, materialName, 0u, numVerts, 0u, uint32_t(layout.triangles.size())}) body.i32(int32_t(value));
	const uint32_t ofsTriangles = here();
	for (const auto& triangle : layout.triangles)
		for (uint32_t v : triangle) body.i32(int32_t(v));
	const uint32_t ofsAdjacency = here();
	for (size_t i = 0; i < layout.triangles.size() * 3; i++) body.i32(-1);
	const uint32_t ofsJoints = here();
	for (size_t j = 0; j < layout.joints.size(); j++)
	{
		const IQMJointLayout& joint = layout.joints[j];
		body.i32(int32_t(jointNames[j]));
		body.i32(joint.parent);
		for (float v : joint.translate) body.f32(v);
		for (float v : joint.rotate) body.f32(v);
		for (float v : joint.scale) body.f32(v);
	}
	// Poses: every channel stored; channel value = offset + scale * word,
	// with offsets -1..and scale 2/65535 so a word maps onto -1..1 for
	// rotations and translations.
	const uint32_t ofsPoses = here();
	for (size_t j = 0; j < layout.joints.size(); j++)
	{
		body.i32(layout.joints[j].parent);
		body.i32(0x3FF);
		for (int c = 0; c < 10; c++) body.f32(c >= 7 ? 0.0f : -1.0f);
		for (int c = 0; c < 10; c++) body.f32(c >= 7 ? 1.0f / 65535.0f : 2.0f / 65535.0f);
	}
	const uint32_t ofsAnims = here();
	for (size_t a = 0; a < layout.anims.size(); a++)
	{
		const IQMAnimationLayout& anim = layout.anims[a];
		body.i32(int32_t(animNames[a]));
		body.i32(int32_t(anim.first));
		body.i32(int32_t(anim.count));
		body.f32(anim.framerate);
		body.i32(int32_t(anim.flags));
	}
	// Frame f, joint j: the identity transform, except a translation of
	// f along x (in units of the channel scale).
	const uint32_t ofsFrames = here();
	for (int f = 0; f < layout.numFrames; f++)
	{
		for (size_t j = 0; j < layout.joints.size(); j++)
		{
			const uint16_t mid = 32767;
			const uint16_t values[10] = {uint16_t(mid + f * 100), mid, mid, mid, mid, mid, 65535, 65535, 65535, 65535};
			for (uint16_t value : values) body.u16(value);
		}
	}
	const uint32_t ofsBounds = here();
	body.zeros(32 * size_t(layout.numFrames));
	// Vertex arrays: positions, texture coordinates, normals, then blend
	// indexes and weights.
	const uint32_t ofsPositions = here();
	for (const auto& p : layout.positions)
		for (float v : p) body.f32(v);
	const uint32_t ofsTexcoords = here();
	for (uint32_t i = 0; i < numVerts; i++)
	{
		body.f32(float(i) * 0.5f);
		body.f32(0.25f);
	}
	const uint32_t ofsNormals = here();
	for (uint32_t i = 0; i < numVerts; i++)
	{
		body.f32(0);
		body.f32(1);
		body.f32(0);
	}
	const uint32_t ofsBlendIndexes = here();
	if (blend)
		for (uint32_t i = 0; i < numVerts; i++)
			for (uint8_t index : layout.blendIndexes) body.u8(index);
	const uint32_t ofsBlendWeights = here();
	if (blend)
	{
		for (uint32_t i = 0; i < numVerts; i++)
		{
			for (float weight : layout.weights)
			{
				if (layout.floatWeights)
					body.f32(weight);
				else
					body.u8(uint8_t(weight * 255));
			}
		}
	}
	const uint32_t ofsVertexArrays = here();
	std::vector<std::array<uint32_t, 5>> arrays = {{0, 0, layout.positionFormat, 3, ofsPositions},
		{1, 0, 7, 2, ofsTexcoords}, {2, 0, 7, 3, ofsNormals}};
	if (blend)
	{
		arrays.push_back({4, 0, 1, 4, ofsBlendIndexes});
		arrays.push_back({5, 0, layout.floatWeights ? 7u : 1u, 4, ofsBlendWeights});
	}
	for (const auto& array : arrays)
		for (uint32_t value : array) body.i32(int32_t(value));

	Bytes out;
	out.text("INTERQUAKEMODEL", 16);
	const uint32_t fileSize = uint32_t(124 + body.size());
	for (uint32_t value : {uint32_t(layout.version), fileSize, 0u, uint32_t(text.size()), ofsText, 1u, ofsMeshes,
			 uint32_t(arrays.size()), numVerts, ofsVertexArrays, uint32_t(layout.triangles.size()), ofsTriangles,
			 ofsAdjacency, numJoints, ofsJoints, numJoints, ofsPoses, uint32_t(layout.anims.size()), ofsAnims,
			 uint32_t(layout.numFrames), 10u, ofsFrames, ofsBounds, 0u, 0u, 0u, 0u})
	{
		out.i32(int32_t(value));
	}
	out.data.insert(out.data.end(), body.data.begin(), body.data.end());
	return out;
}

// One level of detail of a KVX voxel: columns[x][y] holds the slabs of
// that column (ztop, zleng, face bits, colours...).
struct KVXLevel
{
	int sizeX = 1, sizeY = 1, sizeZ = 1;
	std::array<int32_t, 3> pivot = {0, 0, 0};
	std::vector<std::vector<std::vector<uint8_t>>> columns;
};

inline void WriteKVXLevel(Bytes& out, const KVXLevel& level)
{
	std::vector<uint8_t> slabs;
	std::vector<int32_t> xoffsets;
	std::vector<int16_t> xyoffsets;
	const int tableSize = 4 * (level.sizeX + 1) + 2 * level.sizeX * (level.sizeY + 1);
	for (int x = 0; x < level.sizeX; x++)
	{
		xoffsets.push_back(int32_t(slabs.size()) + tableSize);
		const size_t columnStart = slabs.size();
		for (int y = 0; y < level.sizeY; y++)
		{
			xyoffsets.push_back(int16_t(slabs.size() - columnStart));
			if (x < int(level.columns.size()) && y < int(level.columns[size_t(x)].size()))
			{
				const auto& column = level.columns[size_t(x)][size_t(y)];
				slabs.insert(slabs.end(), column.begin(), column.end());
			}
		}
		xyoffsets.push_back(int16_t(slabs.size() - columnStart));
	}
	xoffsets.push_back(int32_t(slabs.size()) + tableSize);
	out.i32(int32_t(24 + tableSize + slabs.size()));
	out.i32(level.sizeX);
	out.i32(level.sizeY);
	out.i32(level.sizeZ);
	for (int32_t p : level.pivot) out.i32(p);
	for (int32_t offset : xoffsets) out.i32(offset);
	for (int16_t offset : xyoffsets) out.u16(uint16_t(offset));
	out.data.insert(out.data.end(), slabs.begin(), slabs.end());
}

// The levels, then a palette whose colour i is (i, 63 - i, i / 2) in six
// bits, wrapped.
inline Bytes KVX(const std::vector<KVXLevel>& levels)
{
	Bytes out;
	for (const KVXLevel& level : levels) WriteKVXLevel(out, level);
	for (int i = 0; i < 256; i++)
	{
		out.u8(uint8_t(i & 63));
		out.u8(uint8_t(63 - (i & 63)));
		out.u8(uint8_t((i / 2) & 63));
	}
	return out;
}

// A 1 x 1 x 1 level whose single voxel shows every face in colour.
inline KVXLevel SingleVoxel(uint8_t color = 5, uint8_t faces = 0x3F)
{
	KVXLevel level;
	level.pivot = {128, 128, 128};
	level.columns = {{{0, 1, faces, color}}};
	return level;
}

}
