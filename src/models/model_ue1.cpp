#include <cstdlib>
#include <cstring>

#include "filesystem/filesystem.h"
#include "models/model_formats.h"
#include "models/model_draw_target.h"

using namespace modelfile;

namespace
{
constexpr int DataHeaderSize = 48;
constexpr int PolySize = 16;
constexpr int WeaponTriangle = 0x08;
constexpr int FlatShaded = 0x20;

// What the two files say, checked against each other and their lengths.
struct UE1Files
{
	FileSys::FileData data;
	FileSys::FileData anim;
	int numPolys = 0;
	int numVerts = 0;
	int numFrames = 0;
	bool wideVertices = false;
};

bool ReadFiles(int dataLump, int anivLump, UE1Files& files)
{
	if (dataLump < 0 || anivLump < 0)
	{
		return false;
	}
	files.data = fileSystem.ReadFile(dataLump);
	files.anim = fileSystem.ReadFile(anivLump);
	const uint8_t* data = files.data.bytes();
	const int64_t dataLength = int64_t(files.data.size());
	const int64_t animLength = int64_t(files.anim.size());
	if (dataLength < DataHeaderSize || animLength < 4)
	{
		return false;
	}
	files.numPolys = Read16(data);
	files.numVerts = Read16(data + 2);
	files.numFrames = Read16(files.anim.bytes());
	const int frameSize = Read16(files.anim.bytes() + 2);
	files.wideVertices = files.numVerts != 0 && frameSize / files.numVerts == 8;
	const int vertexSize = files.wideVertices ? 8 : 4;
	if (!Fits(DataHeaderSize, files.numPolys, PolySize, dataLength) ||
		!Fits(4, int64_t(files.numFrames) * files.numVerts, vertexSize, animLength) ||
		int64_t(files.numFrames) * files.numPolys * 3 > MaxVertices)
	{
		return false;
	}
	for (int i = 0; i < files.numPolys; i++)
	{
		for (int c = 0; c < 3; c++)
		{
			if (Read16(data + DataHeaderSize + PolySize * i + 2 * c) >= files.numVerts)
			{
				return false;
			}
		}
	}
	return true;
}

TVector3<float> Unit(const TVector3<float>& v)
{
	const float length = v.Length();
	return length > 0 ? v / length : v;
}
}

double FUE1Model::unpackuvert(uint32_t n, int c)
{
	switch (c)
	{
	case 0:
		return (int32_t(n << 21) >> 21) / 4.0;
	case 1:
		return (int32_t(n << 10) >> 21) / 4.0;
	case 2:
		return (int32_t(n) >> 22) / 2.0;
	}
	return 0.0;
}

bool FUE1Model::Load(const char*, int lumpnum, const char*, int)
{
	multiSurface = true;
	FString name = fileSystem.GetFileFullName(lumpnum, false);
	const long found = name.IndexOf("_d.3d");
	if (found >= 0 && size_t(found) == name.Len() - 5)
	{
		dataLump = lumpnum;
		name.Substitute("_d.3d", "_a.3d");
		anivLump = fileSystem.CheckNumForFullName(name.GetChars());
	}
	else
	{
		anivLump = lumpnum;
		name.Substitute("_a.3d", "_d.3d");
		dataLump = fileSystem.CheckNumForFullName(name.GetChars());
	}
	UE1Files files;
	if (!ReadFiles(dataLump, anivLump, files))
	{
		ReportCorrupt(lumpnum);
		return false;
	}
	return true;
}

bool FUE1Model::LoadGeometry()
{
	UE1Files files;
	if (!ReadFiles(dataLump, anivLump, files))
	{
		return false;
	}
	numPolys = files.numPolys;
	numVerts = files.numVerts;
	numFrames = files.numFrames;
	const uint8_t* data = files.data.bytes();
	const uint8_t* anim = files.anim.bytes() + 4;

	verts.Resize(unsigned(numFrames * numVerts));
	for (int i = 0; i < numFrames * numVerts; i++)
	{
		UE1Vertex& vertex = verts[unsigned(i)];
		double x, y, z;
		if (files.wideVertices)
		{
			x = int16_t(Read16(anim + 8 * i));
			y = int16_t(Read16(anim + 8 * i + 2));
			z = int16_t(Read16(anim + 8 * i + 4));
		}
		else
		{
			const uint32_t packed = Read32(anim + 4 * i);
			x = unpackuvert(packed, 0);
			y = unpackuvert(packed, 1);
			z = unpackuvert(packed, 2);
		}
		// The file's z is the engine's height and its y points the other way.
		vertex.Pos = {float(x), float(z), float(-y)};
		vertex.Normal = {0, 0, 0};
		vertex.Polys.Clear();
		vertex.NumPolys = 0;
	}
	polys.Resize(unsigned(numPolys));
	for (int j = 0; j < numPolys; j++)
	{
		const uint8_t* record = data + DataHeaderSize + PolySize * j;
		UE1Poly& poly = polys[unsigned(j)];
		poly.Normals.Clear();
		for (int c = 0; c < 3; c++)
		{
			poly.V[c] = Read16(record + 2 * c);
			poly.C[c] = {record[8 + 2 * c] / 255.f, record[9 + 2 * c] / 255.f};
		}
		for (int f = 0; f < numFrames; f++)
		{
			UE1Vertex* corners[3];
			for (int c = 0; c < 3; c++)
			{
				corners[c] = &verts[unsigned(poly.V[c] + numVerts * f)];
			}
			poly.Normals.Push(Unit((corners[1]->Pos - corners[0]->Pos) ^ (corners[2]->Pos - corners[0]->Pos)));
			for (UE1Vertex* corner : corners)
			{
				corner->Polys.Push(j);
				corner->NumPolys++;
			}
		}
	}
	for (int f = 0; f < numFrames; f++)
	{
		for (int v = 0; v < numVerts; v++)
		{
			UE1Vertex& vertex = verts[unsigned(v + numVerts * f)];
			TVector3<float> sum = {0, 0, 0};
			for (int p : vertex.Polys)
			{
				sum += polys[unsigned(p)].Normals[unsigned(f)];
			}
			vertex.Normal = Unit(sum);
		}
	}
	groups.Clear();
	unsigned current = 0;
	for (int j = 0; j < numPolys; j++)
	{
		const uint8_t* record = data + DataHeaderSize + PolySize * j;
		const int type = record[6];
		const int texNum = record[14];
		auto matches = [&](const UE1Group& group) { return group.texNum == texNum && group.type == type; };
		if (groups.Size() == 0 || !matches(groups[current]))
		{
			unsigned k = 0;
			while (k < groups.Size() && !matches(groups[k])) k++;
			if (k == groups.Size())
			{
				UE1Group group;
				group.texNum = texNum;
				group.type = type;
				groups.Push(std::move(group));
			}
			current = k;
		}
		groups[current].P.Push(j);
		groups[current].numPolys++;
	}
	numGroups = int(groups.Size());
	return true;
}

void FUE1Model::UnloadGeometry()
{
	verts.Reset();
	polys.Reset();
	for (UE1Group& group : groups)
	{
		group.P.Reset();
	}
}

int FUE1Model::FrameSize() const
{
	int size = 0;
	for (const UE1Group& group : groups)
	{
		size += group.numPolys * 3;
	}
	return size;
}

void FUE1Model::BuildVertexBuffer(FModelRenderer* renderer)
{
	if (HasVertexBuffer(renderer))
	{
		return;
	}
	if (!LoadGeometry())
	{
		UnloadGeometry();
		return;
	}
	const unsigned frameSize = unsigned(FrameSize());
	IModelVertexBuffer* buffer = renderer->CreateVertexBuffer(false, numFrames == 1);
	SetVertexBuffer(renderer->GetRendererType(), buffer);
	FModelVertex* vertices = buffer->LockVertexBuffer(unsigned(numFrames) * frameSize);
	unsigned count = 0;
	for (int f = 0; f < numFrames && vertices != nullptr; f++)
	{
		for (const UE1Group& group : groups)
		{
			for (int p : group.P)
			{
				const UE1Poly& poly = polys[unsigned(p)];
				for (int c = 0; c < 3; c++, count++)
				{
					const UE1Vertex& source = verts[unsigned(poly.V[c] + numVerts * f)];
					FModelVertex& vertex = vertices[count];
					vertex.Set(source.Pos.X, source.Pos.Y, source.Pos.Z, poly.C[c].X, poly.C[c].Y);
					const TVector3<float>& normal = (group.type & FlatShaded) ? poly.Normals[unsigned(f)] : source.Normal;
					vertex.SetNormal(normal.X, normal.Y, normal.Z);
					memset(vertex.boneselector, 0, 4);
					memset(vertex.boneweight, 0, 4);
				}
			}
		}
	}
	buffer->UnlockVertexBuffer();
	UnloadGeometry();
}

int FUE1Model::FindFrame(const char* name, bool)
{
	const long index = strtol(name, nullptr, 0);
	return index < 0 || index >= numFrames ? -1 : int(index);
}

void FUE1Model::RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
	FTranslationID translation, const FTextureID* surfaceskinids, int)
{
	if (frame < 0 || frame2 < 0 || frame >= numFrames || frame2 >= numFrames)
	{
		return;
	}
	renderer->SetInterpolation(inter);
	const unsigned frameSize = unsigned(FrameSize());
	unsigned offset = 0;
	for (const UE1Group& group : groups)
	{
		const unsigned count = unsigned(group.numPolys * 3);
		FGameTexture* groupSkin = skin;
		// Only the first texture numbers have overrides.
		if (groupSkin == nullptr && surfaceskinids != nullptr && unsigned(group.texNum) < MD3_MAX_SURFACES &&
			surfaceskinids[group.texNum].isValid())
		{
			groupSkin = SkinTexture(surfaceskinids[group.texNum]);
		}
		if (!(group.type & WeaponTriangle) && groupSkin != nullptr)
		{
			renderer->SetMaterial(groupSkin, false, translation);
			renderer->SetupFrame(this, offset + unsigned(frame) * frameSize, offset + unsigned(frame2) * frameSize, count, -1);
			renderer->DrawArrays(0, int(count));
		}
		offset += count;
	}
	renderer->SetInterpolation(0.);
}

void FUE1Model::AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids)
{
	for (const UE1Group& group : groups)
	{
		if (surfaceskinids != nullptr && unsigned(group.texNum) < MD3_MAX_SURFACES)
		{
			MarkSkin(hitlist, surfaceskinids[group.texNum]);
		}
	}
}
