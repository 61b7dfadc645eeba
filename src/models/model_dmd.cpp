#include <cmath>
#include <cstring>

#include "filesystem/filesystem.h"
#include "models/model_formats.h"
#include "models/model_draw_target.h"
#include "utility/printf.h"

using namespace modelfile;

// The MD2 format's published table of vertex normals, in its order.
const float MD2Normals[162][3] = {
	{-0.525731f, 0.000000f, 0.850651f}, {-0.442863f, 0.238856f, 0.864188f}, {-0.295242f, 0.000000f, 0.955423f},
	{-0.309017f, 0.500000f, 0.809017f}, {-0.162460f, 0.262866f, 0.951056f}, {0.000000f, 0.000000f, 1.000000f},
	{0.000000f, 0.850651f, 0.525731f}, {-0.147621f, 0.716567f, 0.681718f}, {0.147621f, 0.716567f, 0.681718f},
	{0.000000f, 0.525731f, 0.850651f}, {0.309017f, 0.500000f, 0.809017f}, {0.525731f, 0.000000f, 0.850651f},
	{0.295242f, 0.000000f, 0.955423f}, {0.442863f, 0.238856f, 0.864188f}, {0.162460f, 0.262866f, 0.951056f},
	{-0.681718f, 0.147621f, 0.716567f}, {-0.809017f, 0.309017f, 0.500000f}, {-0.587785f, 0.425325f, 0.688191f},
	{-0.850651f, 0.525731f, 0.000000f}, {-0.864188f, 0.442863f, 0.238856f}, {-0.716567f, 0.681718f, 0.147621f},
	{-0.688191f, 0.587785f, 0.425325f}, {-0.500000f, 0.809017f, 0.309017f}, {-0.238856f, 0.864188f, 0.442863f},
	{-0.425325f, 0.688191f, 0.587785f}, {-0.716567f, 0.681718f, -0.147621f}, {-0.500000f, 0.809017f, -0.309017f},
	{-0.525731f, 0.850651f, 0.000000f}, {0.000000f, 0.850651f, -0.525731f}, {-0.238856f, 0.864188f, -0.442863f},
	{0.000000f, 0.955423f, -0.295242f}, {-0.262866f, 0.951056f, -0.162460f}, {0.000000f, 1.000000f, 0.000000f},
	{0.000000f, 0.955423f, 0.295242f}, {-0.262866f, 0.951056f, 0.162460f}, {0.238856f, 0.864188f, 0.442863f},
	{0.262866f, 0.951056f, 0.162460f}, {0.500000f, 0.809017f, 0.309017f}, {0.238856f, 0.864188f, -0.442863f},
	{0.262866f, 0.951056f, -0.162460f}, {0.500000f, 0.809017f, -0.309017f}, {0.850651f, 0.525731f, 0.000000f},
	{0.716567f, 0.681718f, 0.147621f}, {0.716567f, 0.681718f, -0.147621f}, {0.525731f, 0.850651f, 0.000000f},
	{0.425325f, 0.688191f, 0.587785f}, {0.864188f, 0.442863f, 0.238856f}, {0.688191f, 0.587785f, 0.425325f},
	{0.809017f, 0.309017f, 0.500000f}, {0.681718f, 0.147621f, 0.716567f}, {0.587785f, 0.425325f, 0.688191f},
	{0.955423f, 0.295242f, 0.000000f}, {1.000000f, 0.000000f, 0.000000f}, {0.951056f, 0.162460f, 0.262866f},
	{0.850651f, -0.525731f, 0.000000f}, {0.955423f, -0.295242f, 0.000000f}, {0.864188f, -0.442863f, 0.238856f},
	{0.951056f, -0.162460f, 0.262866f}, {0.809017f, -0.309017f, 0.500000f}, {0.681718f, -0.147621f, 0.716567f},
	{0.850651f, 0.000000f, 0.525731f}, {0.864188f, 0.442863f, -0.238856f}, {0.809017f, 0.309017f, -0.500000f},
	{0.951056f, 0.162460f, -0.262866f}, {0.525731f, 0.000000f, -0.850651f}, {0.681718f, 0.147621f, -0.716567f},
	{0.681718f, -0.147621f, -0.716567f}, {0.850651f, 0.000000f, -0.525731f}, {0.809017f, -0.309017f, -0.500000f},
	{0.864188f, -0.442863f, -0.238856f}, {0.951056f, -0.162460f, -0.262866f}, {0.147621f, 0.716567f, -0.681718f},
	{0.309017f, 0.500000f, -0.809017f}, {0.425325f, 0.688191f, -0.587785f}, {0.442863f, 0.238856f, -0.864188f},
	{0.587785f, 0.425325f, -0.688191f}, {0.688191f, 0.587785f, -0.425325f}, {-0.147621f, 0.716567f, -0.681718f},
	{-0.309017f, 0.500000f, -0.809017f}, {0.000000f, 0.525731f, -0.850651f}, {-0.525731f, 0.000000f, -0.850651f},
	{-0.442863f, 0.238856f, -0.864188f}, {-0.295242f, 0.000000f, -0.955423f}, {-0.162460f, 0.262866f, -0.951056f},
	{0.000000f, 0.000000f, -1.000000f}, {0.295242f, 0.000000f, -0.955423f}, {0.162460f, 0.262866f, -0.951056f},
	{-0.442863f, -0.238856f, -0.864188f}, {-0.309017f, -0.500000f, -0.809017f}, {-0.162460f, -0.262866f, -0.951056f},
	{0.000000f, -0.850651f, -0.525731f}, {-0.147621f, -0.716567f, -0.681718f}, {0.147621f, -0.716567f, -0.681718f},
	{0.000000f, -0.525731f, -0.850651f}, {0.309017f, -0.500000f, -0.809017f}, {0.442863f, -0.238856f, -0.864188f},
	{0.162460f, -0.262866f, -0.951056f}, {0.238856f, -0.864188f, -0.442863f}, {0.500000f, -0.809017f, -0.309017f},
	{0.425325f, -0.688191f, -0.587785f}, {0.716567f, -0.681718f, -0.147621f}, {0.688191f, -0.587785f, -0.425325f},
	{0.587785f, -0.425325f, -0.688191f}, {0.000000f, -0.955423f, -0.295242f}, {0.000000f, -1.000000f, 0.000000f},
	{0.262866f, -0.951056f, -0.162460f}, {0.000000f, -0.850651f, 0.525731f}, {0.000000f, -0.955423f, 0.295242f},
	{0.238856f, -0.864188f, 0.442863f}, {0.262866f, -0.951056f, 0.162460f}, {0.500000f, -0.809017f, 0.309017f},
	{0.716567f, -0.681718f, 0.147621f}, {0.525731f, -0.850651f, 0.000000f}, {-0.238856f, -0.864188f, -0.442863f},
	{-0.500000f, -0.809017f, -0.309017f}, {-0.262866f, -0.951056f, -0.162460f}, {-0.850651f, -0.525731f, 0.000000f},
	{-0.716567f, -0.681718f, -0.147621f}, {-0.716567f, -0.681718f, 0.147621f}, {-0.525731f, -0.850651f, 0.000000f},
	{-0.500000f, -0.809017f, 0.309017f}, {-0.238856f, -0.864188f, 0.442863f}, {-0.262866f, -0.951056f, 0.162460f},
	{-0.864188f, -0.442863f, 0.238856f}, {-0.809017f, -0.309017f, 0.500000f}, {-0.688191f, -0.587785f, 0.425325f},
	{-0.681718f, -0.147621f, 0.716567f}, {-0.442863f, -0.238856f, 0.864188f}, {-0.587785f, -0.425325f, 0.688191f},
	{-0.309017f, -0.500000f, 0.809017f}, {-0.147621f, -0.716567f, 0.681718f}, {-0.425325f, -0.688191f, 0.587785f},
	{-0.162460f, -0.262866f, 0.951056f}, {0.442863f, -0.238856f, 0.864188f}, {0.162460f, -0.262866f, 0.951056f},
	{0.309017f, -0.500000f, 0.809017f}, {0.147621f, -0.716567f, 0.681718f}, {0.000000f, -0.525731f, 0.850651f},
	{0.425325f, -0.688191f, 0.587785f}, {0.587785f, -0.425325f, 0.688191f}, {0.688191f, -0.587785f, 0.425325f},
	{-0.955423f, 0.295242f, 0.000000f}, {-0.951056f, 0.162460f, 0.262866f}, {-1.000000f, 0.000000f, 0.000000f},
	{-0.850651f, 0.000000f, 0.525731f}, {-0.955423f, -0.295242f, 0.000000f}, {-0.951056f, -0.162460f, 0.262866f},
	{-0.864188f, 0.442863f, -0.238856f}, {-0.951056f, 0.162460f, -0.262866f}, {-0.809017f, 0.309017f, -0.500000f},
	{-0.864188f, -0.442863f, -0.238856f}, {-0.951056f, -0.162460f, -0.262866f}, {-0.809017f, -0.309017f, -0.500000f},
	{-0.681718f, 0.147621f, -0.716567f}, {-0.681718f, -0.147621f, -0.716567f}, {-0.850651f, 0.000000f, -0.525731f},
	{-0.688191f, 0.587785f, -0.425325f}, {-0.587785f, 0.425325f, -0.688191f}, {-0.425325f, 0.688191f, -0.587785f},
	{-0.425325f, -0.688191f, -0.587785f}, {-0.587785f, -0.425325f, -0.688191f}, {-0.688191f, -0.587785f, -0.425325f},
};

namespace
{
constexpr int DMDHeaderSize = 12;
constexpr int MD2HeaderSize = 68;
constexpr int SkinNameSize = 64;
constexpr int FrameHeaderSize = 40;
constexpr int NumMD2Normals = 162;

void CopyName(char (&name)[16], const uint8_t* from)
{
	memcpy(name, from, 16);
}
}

void FDMDModel::ReadNormal(const uint8_t* packed, float* normal) const
{
	const unsigned n = Read16(packed + 3);
	const float lat = float(((n >> 9) / 127.0f - 0.5f) * M_PI);
	const float lng = float((n & 511) / 512.0f * 2 * M_PI);
	normal[0] = std::cos(lng) * std::cos(lat);
	normal[1] = std::sin(lat);
	normal[2] = std::sin(lng) * std::cos(lat);
}

void FMD2Model::ReadNormal(const uint8_t* packed, float* normal) const
{
	// ReadGeometry has checked the index.
	const float* entry = MD2Normals[packed[3]];
	normal[0] = entry[0];
	normal[1] = entry[1];
	normal[2] = entry[2];
}

bool FDMDModel::ReadGeometry(const uint8_t* data, int64_t length, bool store)
{
	const int vertexSize = VertexSize();
	if (info.numSkins < 0 || info.numVertices < 0 || info.numTexCoords < 0 || info.numFrames < 0 ||
		info.numLODs < 0 || info.numLODs > MaxLODs || info.frameSize < 0)
	{
		return false;
	}
	if (!Fits(info.offsetSkins, info.numSkins, SkinNameSize, length) ||
		!Fits(info.offsetTexCoords, info.numTexCoords, 4, length) ||
		!Fits(info.offsetFrames, info.numFrames, info.frameSize, length))
	{
		return false;
	}
	if (info.numFrames > 0 && int64_t(info.frameSize) < FrameHeaderSize + int64_t(info.numVertices) * vertexSize)
	{
		return false;
	}
	for (int lod = 0; lod < info.numLODs; lod++)
	{
		const DMDLodInfo& level = lodInfo[lod];
		if (level.numTriangles < 0 || !Fits(level.offsetTriangles, level.numTriangles, 12, length))
		{
			return false;
		}
		const uint8_t* triangles = data + level.offsetTriangles;
		for (int i = 0; i < level.numTriangles * 6; i++)
		{
			const int index = int16_t(Read16(triangles + 2 * i));
			if (index < 0 || index >= (i % 6 < 3 ? info.numVertices : info.numTexCoords))
			{
				return false;
			}
		}
	}
	if (int64_t(info.numFrames) * (info.numLODs > 0 ? lodInfo[0].numTriangles : 0) * 3 > MaxVertices)
	{
		return false;
	}
	if (vertexSize == 4)
	{
		for (int frame = 0; frame < info.numFrames; frame++)
		{
			const uint8_t* vertices = data + info.offsetFrames + int64_t(frame) * info.frameSize + FrameHeaderSize;
			for (int v = 0; v < info.numVertices; v++)
			{
				if (vertices[v * 4 + 3] >= NumMD2Normals)
				{
					return false;
				}
			}
		}
	}
	if (!store)
	{
		return true;
	}

	texCoords.Resize(unsigned(info.numTexCoords));
	for (int i = 0; i < info.numTexCoords; i++)
	{
		const uint8_t* entry = data + info.offsetTexCoords + 4 * i;
		texCoords[unsigned(i)] = {int16_t(Read16(entry)), int16_t(Read16(entry + 2))};
	}
	frameData.Resize(unsigned(info.numFrames));
	for (int frame = 0; frame < info.numFrames; frame++)
	{
		const uint8_t* record = data + info.offsetFrames + int64_t(frame) * info.frameSize;
		float scale[3], translate[3];
		for (int c = 0; c < 3; c++)
		{
			scale[c] = ReadFloat(record + 4 * c);
			translate[c] = ReadFloat(record + 12 + 4 * c);
		}
		ModelFrameVertexData& out = frameData[unsigned(frame)];
		out.vertices.Resize(unsigned(info.numVertices * 3));
		out.normals.Resize(unsigned(info.numVertices * 3));
		for (int v = 0; v < info.numVertices; v++)
		{
			const uint8_t* packed = record + FrameHeaderSize + v * vertexSize;
			// The file's y is the engine's height.
			out.vertices[unsigned(v * 3)] = scale[0] * packed[0] + translate[0];
			out.vertices[unsigned(v * 3 + 1)] = scale[2] * packed[2] + translate[2];
			out.vertices[unsigned(v * 3 + 2)] = scale[1] * packed[1] + translate[1];
			ReadNormal(packed, &out.normals[unsigned(v * 3)]);
		}
	}
	for (int lod = 0; lod < info.numLODs; lod++)
	{
		const DMDLodInfo& level = lodInfo[lod];
		lodTriangles[lod].Resize(unsigned(level.numTriangles));
		for (int i = 0; i < level.numTriangles; i++)
		{
			const uint8_t* entry = data + level.offsetTriangles + 12 * i;
			DMDTriangle& triangle = lodTriangles[lod][unsigned(i)];
			for (int c = 0; c < 3; c++)
			{
				triangle.vertexIndices[c] = int16_t(Read16(entry + 2 * c));
				triangle.textureIndices[c] = int16_t(Read16(entry + 6 + 2 * c));
			}
		}
	}
	return true;
}

bool FDMDModel::AcceptChecked(const char* path, int lumpnum, const uint8_t* data, int length)
{
	if (!ReadGeometry(data, length, false))
	{
		ReportCorrupt(lumpnum);
		return false;
	}
	ReadSkinsAndFrames(path, data);
	lumpNum = lumpnum;
	return true;
}

void FDMDModel::ReadSkinsAndFrames(const char* path, const uint8_t* data)
{
	skins.Resize(unsigned(info.numSkins));
	for (int i = 0; i < info.numSkins; i++)
	{
		char name[SkinNameSize + 1] = {};
		memcpy(name, data + info.offsetSkins + SkinNameSize * i, SkinNameSize);
		skins[unsigned(i)] = LoadSkin(path, name);
	}
	frames.Resize(unsigned(info.numFrames));
	for (int i = 0; i < info.numFrames; i++)
	{
		CopyName(frames[unsigned(i)].name, data + info.offsetFrames + int64_t(i) * info.frameSize + 24);
		frames[unsigned(i)].vindex = -1;
	}
}

bool FDMDModel::Load(const char* path, int lumpnum, const char* buffer, int length)
{
	const auto* data = reinterpret_cast<const uint8_t*>(buffer);
	if (length < DMDHeaderSize)
	{
		ReportCorrupt(lumpnum);
		return false;
	}
	memcpy(header.magic, data, 4);
	header.version = ReadInt(data + 4);
	header.flags = ReadInt(data + 8);
	int64_t position = DMDHeaderSize;
	bool infoFound = false;
	while (length - position >= 8)
	{
		const int type = ReadInt(data + position);
		const int64_t chunkLength = ReadInt(data + position + 4);
		if (type == 0)
		{
			break;
		}
		if (chunkLength < 0 || chunkLength > length - position - 8)
		{
			ReportCorrupt(lumpnum);
			return false;
		}
		if (type == 1)
		{
			// A longer info chunk carries fields this reader does not know.
			int fields[13] = {};
			for (int i = 0; i < 13 && 4 * (i + 1) <= chunkLength; i++)
			{
				fields[i] = ReadInt(data + position + 8 + 4 * i);
			}
			memcpy(&info, fields, sizeof(info));
			infoFound = true;
		}
		position += 8 + chunkLength;
	}
	if (infoFound && info.numLODs >= 0 && info.numLODs <= MaxLODs &&
		Fits(info.offsetLODs, info.numLODs, 16, length))
	{
		for (int lod = 0; lod < info.numLODs; lod++)
		{
			const uint8_t* entry = data + info.offsetLODs + 16 * lod;
			lodInfo[lod] = {ReadInt(entry), ReadInt(entry + 4), ReadInt(entry + 8), ReadInt(entry + 12)};
		}
	}
	else if (infoFound)
	{
		ReportCorrupt(lumpnum);
		return false;
	}
	return AcceptChecked(path, lumpnum, data, length);
}

bool FMD2Model::Load(const char* path, int lumpnum, const char* buffer, int length)
{
	const auto* data = reinterpret_cast<const uint8_t*>(buffer);
	if (length < MD2HeaderSize)
	{
		ReportCorrupt(lumpnum);
		return false;
	}
	memcpy(header.magic, "IDP2", 4);
	header.version = 8;
	header.flags = 0;
	info.skinWidth = ReadInt(data + 8);
	info.skinHeight = ReadInt(data + 12);
	info.frameSize = ReadInt(data + 16);
	info.numSkins = ReadInt(data + 20);
	info.numVertices = ReadInt(data + 24);
	info.numTexCoords = ReadInt(data + 28);
	info.numFrames = ReadInt(data + 40);
	info.numLODs = 1;
	info.offsetSkins = ReadInt(data + 44);
	info.offsetTexCoords = ReadInt(data + 48);
	info.offsetFrames = ReadInt(data + 56);
	info.offsetLODs = info.offsetEnd = ReadInt(data + 64);
	lodInfo[0] = {ReadInt(data + 32), ReadInt(data + 36), ReadInt(data + 52), ReadInt(data + 60)};

	if (int64_t(info.offsetFrames) + int64_t(info.numFrames) * info.frameSize > length)
	{
		Printf(PRINT_HIGH, "LoadModel: Model '%s' file too short\n", path);
		return false;
	}
	if (lodInfo[0].numGlCommands <= 0)
	{
		Printf(PRINT_HIGH, "LoadModel: Model '%s' invalid NumGLCommands\n", path);
		return false;
	}
	return AcceptChecked(path, lumpnum, data, length);
}

bool FDMDModel::LoadGeometry()
{
	const FileSys::FileData data = fileSystem.ReadFile(lumpNum);
	return ReadGeometry(data.bytes(), int64_t(data.size()), true);
}

bool FMD2Model::LoadGeometry()
{
	const FileSys::FileData data = fileSystem.ReadFile(lumpNum);
	// MD2 has a single level of detail.
	info.numLODs = 1;
	return ReadGeometry(data.bytes(), int64_t(data.size()), true);
}

void FDMDModel::UnloadGeometry()
{
	texCoords.Reset();
	frameData.Reset();
	for (TArray<DMDTriangle>& triangles : lodTriangles)
	{
		triangles.Reset();
	}
}

void FDMDModel::BuildVertexBuffer(FModelRenderer* renderer)
{
	if (HasVertexBuffer(renderer) || lumpNum < 0)
	{
		return;
	}
	if (!LoadGeometry())
	{
		UnloadGeometry();
		return;
	}
	const unsigned numTriangles = info.numLODs > 0 ? unsigned(lodInfo[0].numTriangles) : 0;
	IModelVertexBuffer* buffer = renderer->CreateVertexBuffer(false, info.numFrames == 1);
	SetVertexBuffer(renderer->GetRendererType(), buffer);
	FModelVertex* vertices = buffer->LockVertexBuffer(unsigned(info.numFrames) * numTriangles * 3);
	unsigned count = 0;
	for (int frame = 0; frame < info.numFrames; frame++)
	{
		frames[unsigned(frame)].vindex = int(count);
		const ModelFrameVertexData& source = frameData[unsigned(frame)];
		for (unsigned t = 0; t < numTriangles; t++)
		{
			const DMDTriangle& triangle = lodTriangles[0][t];
			for (int c = 0; c < 3; c++, count++)
			{
				if (vertices == nullptr)
				{
					continue;
				}
				const unsigned h = unsigned(triangle.vertexIndices[c]);
				const FTexCoord& coordinate = texCoords[unsigned(triangle.textureIndices[c])];
				FModelVertex& vertex = vertices[count];
				vertex.Set(source.vertices[h * 3], source.vertices[h * 3 + 1], source.vertices[h * 3 + 2],
					float(coordinate.s) / float(info.skinWidth), float(coordinate.t) / float(info.skinHeight));
				vertex.SetNormal(source.normals[h * 3], source.normals[h * 3 + 1], source.normals[h * 3 + 2]);
				memset(vertex.boneselector, 0, 4);
				memset(vertex.boneweight, 0, 4);
			}
		}
	}
	buffer->UnlockVertexBuffer();
	UnloadGeometry();
}

int FDMDModel::FindFrame(const char* name, bool)
{
	for (unsigned i = 0; i < frames.Size(); i++)
	{
		if (strncasecmp(frames[i].name, name, 16) == 0)
		{
			return int(i);
		}
	}
	return -1;
}

void FDMDModel::RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frameno, int frameno2, double inter,
	FTranslationID translation, const FTextureID*, int)
{
	if (frameno < 0 || frameno >= info.numFrames || frameno2 < 0 || frameno2 >= info.numFrames)
	{
		return;
	}
	if (skin == nullptr)
	{
		if (skins.Size() == 0 || !skins[0].isValid())
		{
			return;
		}
		skin = SkinTexture(skins[0]);
		if (skin == nullptr)
		{
			return;
		}
	}
	const unsigned count = unsigned(lodInfo[0].numTriangles) * 3;
	renderer->SetInterpolation(inter);
	renderer->SetMaterial(skin, false, translation);
	renderer->SetupFrame(this, unsigned(frames[unsigned(frameno)].vindex), unsigned(frames[unsigned(frameno2)].vindex),
		count, -1);
	renderer->DrawArrays(0, int(count));
	renderer->SetInterpolation(0.);
}

void FDMDModel::AddSkins(uint8_t* hitlist, const FTextureID*)
{
	for (FTextureID id : skins)
	{
		MarkSkin(hitlist, id);
	}
}
