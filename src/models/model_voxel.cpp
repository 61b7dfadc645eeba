#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "models/model_formats.h"
#include "models/model_draw_target.h"
#include "models/voxels.h"
#include "textures/bitmap.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{
// The 256 colours of a voxel as a 16 x 16 texture, one texel per colour.
class FVoxelTexture : public FImageSource
{
public:
	explicit FVoxelTexture(FVoxel* voxel) : SourceVox(voxel)
	{
		Width = 16;
		Height = 16;
	}

	PalettedPixelBuffer CreatePalettedPixels(int conversion, int) override
	{
		uint8_t colors[256];
		for (int i = 0; i < 256; i++)
		{
			if (SourceVox->Palette.Size() == 768)
			{
				const PalEntry color = SourceVox->PaletteColor(i);
				colors[i] = conversion == 1 ? color.r : uint8_t(paletteMatcher.PickColor(color));
			}
			else
			{
				colors[i] = uint8_t(i);
			}
		}
		// Column-major: texel (x, y) holds colour 16 * y + x.
		PalettedPixelBuffer pixels(256);
		for (int x = 0; x < 16; x++)
		{
			for (int y = 0; y < 16; y++)
			{
				pixels.Store[unsigned(x * 16 + y)] = colors[y * 16 + x];
			}
		}
		return pixels;
	}

	int CopyPixels(FBitmap* bmp, int, int) override
	{
		PalEntry palette[256];
		for (int i = 0; i < 256; i++)
		{
			palette[i] = SourceVox->PaletteColor(i);
		}
		uint8_t indices[256];
		for (int i = 0; i < 256; i++)
		{
			indices[i] = uint8_t(i);
		}
		bmp->CopyPixelData(0, 0, indices, 16, 16, 1, 16, 0, palette);
		return 0;
	}

private:
	FVoxel* SourceVox;
};
}

// Vertices are shared between faces when position and texture coordinates
// agree. An open-addressed table of indices into the vertex list: a voxel
// mesh has millions of corners, too many for a node per entry.
struct FVoxelModel::VertexMap
{
	// Index + 1 into the vertex list; 0 for an empty slot.
	std::vector<unsigned> slots;
	size_t used = 0;
	int shift = 60;

	// The slot of a vertex: its position and texel mixed, the top bits of
	// the product taken.
	size_t Hash(const FModelVertex& v) const
	{
		// Pivots from the file may be large: the sum wraps, as unsigned.
		const uint32_t position = uint32_t(int(v.x)) + uint32_t(int(v.y)) * 512u + uint32_t(int(v.z)) * 262144u;
		const uint64_t key = uint64_t(position) << 8 ^
			uint64_t(int(v.u * 16) + int(v.v * 16) * 16);
		return size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
	}
	static bool Same(const FModelVertex& a, const FModelVertex& b)
	{
		return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v;
	}
	void Reserve(size_t count, const TArray<FModelVertex>& vertices)
	{
		size_t size = 16;
		int bits = 4;
		while (size < count * 2)
		{
			size <<= 1;
			bits++;
		}
		if (size <= slots.size()) return;
		shift = 64 - bits;
		std::vector<unsigned> old = std::move(slots);
		slots.assign(size, 0);
		for (unsigned index : old)
		{
			if (index != 0) slots[FreeSlot(vertices[index - 1])] = index;
		}
	}
	size_t FreeSlot(const FModelVertex& v) const
	{
		const size_t mask = slots.size() - 1;
		size_t at = Hash(v);
		while (slots[at] != 0) at = (at + 1) & mask;
		return at;
	}
};

FVoxelModel::FVoxelModel(FVoxel* voxel, bool owned) : Voxel(voxel), OwnsVoxel(owned)
{
	auto texture = std::make_unique<FGameTexture>(CreateImageTexture(new FVoxelTexture(voxel)), "", TexUse_Override);
	PaletteTexture = TexMan.AddGameTexture(std::move(texture), true);
}

FVoxelModel::~FVoxelModel()
{
	delete vertexMap;
	if (OwnsVoxel)
	{
		delete Voxel;
	}
}

bool FVoxelModel::Load(const char*, int, const char*, int)
{
	return false;
}

unsigned FVoxelModel::AddVertex(const FModelVertex& vert)
{
	VertexMap& map = *vertexMap;
	if ((map.used + 1) * 2 > map.slots.size())
	{
		map.Reserve(map.used + 1, VertexList);
	}
	const size_t mask = map.slots.size() - 1;
	for (size_t at = map.Hash(vert);; at = (at + 1) & mask)
	{
		const unsigned slot = map.slots[at];
		if (slot == 0)
		{
			VertexList.Push(vert);
			map.slots[at] = VertexList.Size();
			map.used++;
			return VertexList.Size() - 1;
		}
		if (VertexMap::Same(VertexList[slot - 1], vert))
		{
			return slot - 1;
		}
	}
}

void FVoxelModel::AddFace(int x1, int y1, int z1, int x2, int y2, int z2, int x3, int y3, int z3, int x4, int y4,
	int z4, uint8_t color)
{
	const FVoxelMipLevel& mip = Voxel->Mips[0];
	const float px = float(mip.Pivot.X), py = float(mip.Pivot.Y), pz = float(mip.Pivot.Z);
	const float u = ((color & 15) + 0.5f) / 16.f;
	const float v = ((color >> 4) + 0.5f) / 16.f;
	const int corners[4][3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
	unsigned index[4];
	for (int i = 0; i < 4; i++)
	{
		FModelVertex vertex;
		memset(&vertex, 0, sizeof(vertex));
		// The voxel's z grows downward; the engine's height is up.
		vertex.Set(corners[i][0] - px, pz - corners[i][2], py - corners[i][1], u, v);
		vertex.packedNormal = 0;
		index[i] = AddVertex(vertex);
	}
	for (unsigned i : {index[0], index[1], index[2], index[1], index[3], index[2]})
	{
		IndexList.Push(i);
	}
}

void FVoxelModel::MakeSlabPolys(int x, int y, const uint8_t* slab)
{
	const int ztop = slab[0];
	const int zleng = slab[1];
	const int cull = slab[2];
	const uint8_t* col = slab + 3;
	const int zend = ztop + zleng;
	if (zleng == 0)
	{
		return;
	}
	if (cull & 16)
	{
		AddFace(x, y, ztop, x + 1, y, ztop, x, y + 1, ztop, x + 1, y + 1, ztop, col[0]);
	}
	for (int a = 0; a < zleng;)
	{
		int b = a + 1;
		while (b < zleng && col[b] == col[a]) b++;
		const uint8_t c = col[a];
		const int za = ztop + a, zb = ztop + b;
		if (cull & 1) AddFace(x, y, za, x, y + 1, za, x, y, zb, x, y + 1, zb, c);
		if (cull & 2) AddFace(x + 1, y + 1, za, x + 1, y, za, x + 1, y + 1, zb, x + 1, y, zb, c);
		if (cull & 4) AddFace(x + 1, y, za, x, y, za, x + 1, y, zb, x, y, zb, c);
		if (cull & 8) AddFace(x, y + 1, za, x + 1, y + 1, za, x, y + 1, zb, x + 1, y + 1, zb, c);
		a = b;
	}
	if (cull & 32)
	{
		AddFace(x + 1, y, zend, x, y, zend, x + 1, y + 1, zend, x, y + 1, zend, col[zleng - 1]);
	}
}

namespace
{
// Calls each(x, y, slab) for every slab of level 0's columns.
template <class Callback>
void ForEachColumnSlab(const FVoxelMipLevel& mip, Callback each)
{
	const uint8_t* slabs = mip.GetSlabData(false);
	for (int x = 0; x < mip.SizeX; x++)
	{
		const int columnBase = mip.OffsetX[x];
		const short* xy = mip.OffsetXY + x * (mip.SizeY + 1);
		for (int y = 0; y < mip.SizeY; y++)
		{
			// The reader has checked that every slab lies within its column.
			const int end = columnBase + xy[y + 1];
			for (int at = columnBase + xy[y]; at < end; at += 3 + slabs[at + 1])
			{
				each(x, y, slabs + at);
			}
		}
	}
}

// The faces MakeSlabPolys makes of a slab.
unsigned CountSlabFaces(const uint8_t* slab)
{
	const int zleng = slab[1];
	const int cull = slab[2];
	if (zleng == 0) return 0;
	unsigned runs = 1;
	for (int i = 1; i < zleng; i++) runs += slab[3 + i] != slab[2 + i];
	const unsigned sides = unsigned((cull & 1) + ((cull >> 1) & 1) + ((cull >> 2) & 1) + ((cull >> 3) & 1));
	return runs * sides + unsigned((cull >> 4) & 1) + unsigned((cull >> 5) & 1);
}
}

void FVoxelModel::Initialize()
{
	const FVoxelMipLevel& mip = Voxel->Mips[0];
	if (mip.SlabData == nullptr)
	{
		return;
	}
	// Room for the whole mesh at once: large voxels make millions of faces.
	size_t faces = 0;
	ForEachColumnSlab(mip, [&](int, int, const uint8_t* slab) { faces += CountSlabFaces(slab); });
	IndexList.Grow(faces * 6);
	VertexList.Grow(faces * 2);
	if (vertexMap != nullptr) vertexMap->Reserve(faces * 2, VertexList);
	ForEachColumnSlab(mip, [&](int x, int y, const uint8_t* slab) { MakeSlabPolys(x, y, slab); });
}

void FVoxelModel::BuildVertexBuffer(FModelRenderer* renderer)
{
	if (HasVertexBuffer(renderer))
	{
		return;
	}
	vertexMap = new VertexMap;
	Initialize();
	delete vertexMap;
	vertexMap = nullptr;
	IModelVertexBuffer* buffer = renderer->CreateVertexBuffer(true, true);
	SetVertexBuffer(renderer->GetRendererType(), buffer);
	if (FModelVertex* vertices = buffer->LockVertexBuffer(VertexList.Size()))
	{
		memcpy(vertices, VertexList.Data(), VertexList.Size() * sizeof(FModelVertex));
	}
	if (unsigned* indices = buffer->LockIndexBuffer(IndexList.Size()))
	{
		memcpy(indices, IndexList.Data(), IndexList.Size() * sizeof(unsigned));
	}
	buffer->UnlockVertexBuffer();
	buffer->UnlockIndexBuffer();
	NumIndices = IndexList.Size();
	VertexList.Reset();
	IndexList.Reset();
}

int FVoxelModel::FindFrame(const char*, bool nodefault)
{
	return nodefault ? -2 : 0;
}

void FVoxelModel::RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int, int, double,
	FTranslationID translation, const FTextureID*, int)
{
	renderer->SetMaterial(skin, true, translation);
	renderer->SetupFrame(this, 0, 0, 0, -1);
	renderer->DrawElements(int(NumIndices), 0);
}

void FVoxelModel::AddSkins(uint8_t* hitlist, const FTextureID*)
{
	MarkSkin(hitlist, PaletteTexture);
}
