#include <cmath>
#include <cstring>

#include "filesystem/filesystem.h"
#include "models/model_formats.h"
#include "models/model_draw_target.h"
#include "utility/cmdlib.h"

using namespace modelfile;

namespace
{
constexpr int MD3HeaderSize = 108;
constexpr int MD3FrameSize = 56;
constexpr int MD3SurfaceHeaderSize = 108;
constexpr int MD3ShaderSize = 68;
}

bool FMD3Model::ReadGeometry(const uint8_t* data, int64_t length, bool store)
{
	if (length < MD3HeaderSize)
	{
		return false;
	}
	const int64_t numFrames = ReadInt(data + 76);
	const int64_t numSurfaces = ReadInt(data + 84);
	const int64_t ofsFrames = ReadInt(data + 92);
	if (!Fits(ofsFrames, numFrames, MD3FrameSize, length) || numSurfaces < 0 || numSurfaces > length / MD3SurfaceHeaderSize)
	{
		return false;
	}
	int64_t totalVertices = 0;
	int64_t totalIndices = 0;
	int64_t position = ReadInt(data + 100);
	for (int64_t s = 0; s < numSurfaces; s++)
	{
		if (!Fits(position, 1, MD3SurfaceHeaderSize, length))
		{
			return false;
		}
		const uint8_t* surface = data + position;
		const int64_t numShaders = ReadInt(surface + 76);
		const int64_t numVerts = ReadInt(surface + 80);
		const int64_t numTriangles = ReadInt(surface + 84);
		const int64_t ofsTriangles = position + ReadInt(surface + 88);
		const int64_t ofsShaders = position + ReadInt(surface + 92);
		const int64_t ofsSt = position + ReadInt(surface + 96);
		const int64_t ofsXyzNormal = position + ReadInt(surface + 100);
		const int64_t ofsEnd = ReadInt(surface + 104);
		if (numVerts < 0 || numFrames * numVerts > length || !Fits(ofsShaders, numShaders, MD3ShaderSize, length) ||
			!Fits(ofsTriangles, numTriangles, 12, length) || !Fits(ofsSt, numVerts, 8, length) ||
			!Fits(ofsXyzNormal, numFrames * numVerts, 8, length))
		{
			return false;
		}
		// Sections may overlap, but no honest file repeats its data.
		totalVertices += numFrames * numVerts;
		totalIndices += numTriangles * 3;
		if (totalVertices * 8 > length || totalIndices * 4 > length)
		{
			return false;
		}
		for (int64_t i = 0; i < numTriangles * 3; i++)
		{
			if (Read32(data + ofsTriangles + 4 * i) >= uint64_t(numVerts))
			{
				return false;
			}
		}
		if (store)
		{
			MD3Surface& out = Surfaces[unsigned(s)];
			out.Tris.Resize(unsigned(numTriangles));
			for (int64_t i = 0; i < numTriangles; i++)
			{
				for (int c = 0; c < 3; c++)
				{
					out.Tris[unsigned(i)].VertIndex[c] = Read32(data + ofsTriangles + 12 * i + 4 * c);
				}
			}
			out.Texcoords.Resize(unsigned(numVerts));
			for (int64_t i = 0; i < numVerts; i++)
			{
				out.Texcoords[unsigned(i)] = {ReadFloat(data + ofsSt + 8 * i), ReadFloat(data + ofsSt + 8 * i + 4)};
			}
			out.Vertices.Resize(unsigned(numFrames * numVerts));
			for (int64_t i = 0; i < numFrames * numVerts; i++)
			{
				const uint8_t* packed = data + ofsXyzNormal + 8 * i;
				const unsigned normal = Read16(packed + 6);
				const double a = (normal >> 8) * 2 * M_PI / 256;
				const double b = (normal & 255) * 2 * M_PI / 256;
				out.Vertices[unsigned(i)] = {int16_t(Read16(packed)) / 64.f, int16_t(Read16(packed + 2)) / 64.f,
					int16_t(Read16(packed + 4)) / 64.f, float(std::cos(a) * std::sin(b)),
					float(std::sin(a) * std::sin(b)), float(std::cos(b))};
			}
		}
		// Only the last surface may leave its end offset unset.
		if (ofsEnd < MD3SurfaceHeaderSize && s != numSurfaces - 1)
		{
			return false;
		}
		position += ofsEnd;
	}
	return totalVertices <= MaxVertices;
}

bool FMD3Model::Load(const char* path, int lumpnum, const char* buffer, int length)
{
	const auto* data = reinterpret_cast<const uint8_t*>(buffer);
	if (!ReadGeometry(data, length, false))
	{
		ReportCorrupt(lumpnum);
		return false;
	}
	const int numFrames = ReadInt(data + 76);
	const int numSurfaces = ReadInt(data + 84);
	const int ofsFrames = ReadInt(data + 92);
	multiSurface = numSurfaces > 1;
	Frames.Resize(unsigned(numFrames));
	for (int i = 0; i < numFrames; i++)
	{
		const uint8_t* frame = data + ofsFrames + MD3FrameSize * i;
		MD3Frame& out = Frames[unsigned(i)];
		memcpy(out.Name, frame + 40, 15);
		out.Name[15] = 0;
		out.Origin = {ReadFloat(frame + 24), ReadFloat(frame + 28), ReadFloat(frame + 32)};
	}
	Surfaces.Resize(unsigned(numSurfaces));
	int64_t position = ReadInt(data + 100);
	for (int s = 0; s < numSurfaces; s++)
	{
		const uint8_t* surface = data + position;
		MD3Surface& out = Surfaces[unsigned(s)];
		out.numVertices = Read32(surface + 80);
		out.numTriangles = Read32(surface + 84);
		out.numSkins = Read32(surface + 76);
		out.Skins.Resize(out.numSkins);
		const uint8_t* shaders = surface + ReadInt(surface + 92);
		for (unsigned j = 0; j < out.numSkins; j++)
		{
			char name[65] = {};
			memcpy(name, shaders + MD3ShaderSize * j, 64);
			FixPathSeperator(name);
			out.Skins[j] = LoadSkin("", name);
			if (!out.Skins[j].isValid())
			{
				out.Skins[j] = LoadSkin(path, name);
			}
		}
		position += ReadInt(surface + 104);
	}
	lumpNum = lumpnum;
	return true;
}

bool FMD3Model::LoadGeometry()
{
	const FileSys::FileData data = fileSystem.ReadFile(lumpNum);
	return ReadGeometry(data.bytes(), int64_t(data.size()), true);
}

void FMD3Model::BuildVertexBuffer(FModelRenderer* renderer)
{
	if (HasVertexBuffer(renderer) || lumpNum < 0)
	{
		return;
	}
	if (!LoadGeometry())
	{
		for (MD3Surface& surface : Surfaces) surface.UnloadGeometry();
		return;
	}
	const unsigned numFrames = Frames.Size();
	unsigned vertexCount = 0;
	unsigned indexCount = 0;
	for (const MD3Surface& surface : Surfaces)
	{
		vertexCount += numFrames * surface.numVertices;
		indexCount += surface.numTriangles * 3;
	}
	IModelVertexBuffer* buffer = renderer->CreateVertexBuffer(true, numFrames == 1);
	SetVertexBuffer(renderer->GetRendererType(), buffer);
	FModelVertex* vertices = buffer->LockVertexBuffer(vertexCount);
	unsigned* indices = buffer->LockIndexBuffer(indexCount);
	unsigned vindex = 0;
	unsigned iindex = 0;
	for (MD3Surface& surface : Surfaces)
	{
		surface.vindex = int(vindex);
		surface.iindex = int(iindex);
		for (unsigned k = 0; k < numFrames * surface.numVertices; k++, vindex++)
		{
			if (vertices == nullptr) continue;
			const MD3Vertex& source = surface.Vertices[k];
			const MD3TexCoord& coordinate = surface.Texcoords[k % surface.numVertices];
			FModelVertex& vertex = vertices[vindex];
			// The file's y is the engine's height.
			vertex.Set(source.x, source.z, source.y, coordinate.s, coordinate.t);
			vertex.SetNormal(source.nx, source.nz, source.ny);
			memset(vertex.boneselector, 0, 4);
			memset(vertex.boneweight, 0, 4);
		}
		for (const MD3Triangle& triangle : surface.Tris)
		{
			for (int c = 0; c < 3; c++, iindex++)
			{
				if (indices != nullptr) indices[iindex] = triangle.VertIndex[c];
			}
		}
		surface.UnloadGeometry();
	}
	buffer->UnlockVertexBuffer();
	buffer->UnlockIndexBuffer();
}

int FMD3Model::FindFrame(const char* name, bool)
{
	for (unsigned i = 0; i < Frames.Size(); i++)
	{
		if (strcasecmp(Frames[i].Name, name) == 0)
		{
			return int(i);
		}
	}
	return -1;
}

void FMD3Model::RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frameno, int frameno2, double inter,
	FTranslationID translation, const FTextureID* surfaceskinids, int)
{
	if (unsigned(frameno) >= Frames.Size() || unsigned(frameno2) >= Frames.Size())
	{
		return;
	}
	renderer->SetInterpolation(inter);
	for (unsigned i = 0; i < Surfaces.Size(); i++)
	{
		const MD3Surface& surface = Surfaces[i];
		FGameTexture* surfaceSkin = skin;
		if (surfaceSkin == nullptr)
		{
			// Only the first surfaces have overrides.
			if (surfaceskinids != nullptr && i < MD3_MAX_SURFACES && surfaceskinids[i].isValid())
			{
				surfaceSkin = SkinTexture(surfaceskinids[i]);
			}
			else if (surface.numSkins > 0 && surface.Skins[0].isValid())
			{
				surfaceSkin = SkinTexture(surface.Skins[0]);
			}
			if (surfaceSkin == nullptr)
			{
				continue;
			}
		}
		renderer->SetMaterial(surfaceSkin, false, translation);
		renderer->SetupFrame(this, unsigned(surface.vindex) + unsigned(frameno) * surface.numVertices,
			unsigned(surface.vindex) + unsigned(frameno2) * surface.numVertices, surface.numVertices, -1);
		renderer->DrawElements(int(surface.numTriangles * 3), size_t(unsigned(surface.iindex)) * sizeof(unsigned));
	}
	renderer->SetInterpolation(0.);
}

void FMD3Model::AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids)
{
	for (unsigned i = 0; i < Surfaces.Size(); i++)
	{
		if (surfaceskinids != nullptr && i < MD3_MAX_SURFACES)
		{
			MarkSkin(hitlist, surfaceskinids[i]);
		}
		for (FTextureID id : Surfaces[i].Skins)
		{
			MarkSkin(hitlist, id);
		}
	}
}
