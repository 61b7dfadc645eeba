#include "models/voxels.h"

#include <cstring>
#include <memory>

#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "utility/printf.h"

TArray<std::unique_ptr<FVoxelDef>> VoxelDefinitions;

TArray<FVoxel*> LoadedVoxels;

namespace
{
// Deletes the voxels and definitions at exit; declared after both lists.
struct VoxelListOwner
{
	~VoxelListOwner() { VOX_ClearVoxels(); }
} voxelListOwner;

constexpr int KVXPaletteSize = 768;
// Larger sizes come only from files whose headers lie.
constexpr int64_t MaxVoxelSize = 1024;

int32_t ReadInt32(const uint8_t* bytes)
{
	return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

int16_t ReadInt16(const uint8_t* bytes)
{
	return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

// Every slab of every (x, y) column lies whole within its column and ends
// at or before the level's height.
bool ColumnsAreSound(const FVoxelMipLevel& mip)
{
	const int64_t slabSize = mip.SlabDataSize();
	for (int x = 0; x < mip.SizeX; x++)
	{
		const int64_t columnBase = mip.OffsetX[x];
		if (columnBase < 0 || columnBase > slabSize)
		{
			return false;
		}
		const short* xy = mip.OffsetXY + int64_t(x) * (mip.SizeY + 1);
		for (int y = 0; y < mip.SizeY; y++)
		{
			const int64_t start = columnBase + xy[y];
			const int64_t end = columnBase + xy[y + 1];
			if (start < 0 || end > slabSize || start > end)
			{
				return false;
			}
			for (int64_t at = start; at < end;)
			{
				if (end - at < 3)
				{
					return false;
				}
				const uint8_t* slab = mip.SlabData + at;
				const int64_t next = at + 3 + slab[1];
				if (next > end || int64_t(slab[0]) + slab[1] > mip.SizeZ)
				{
					return false;
				}
				at = next;
			}
		}
	}
	return true;
}

// Calls each(position) for every slab in the level's slab data in order.
template <class Callback>
void ForEachSlab(const FVoxelMipLevel& mip, Callback each)
{
	const int slabSize = mip.SlabDataSize();
	for (int at = 0; slabSize - at > 2;)
	{
		each(at);
		at += 3 + mip.SlabData[at + 1];
	}
}

// The shared remap table and the voxel palette it was made for.
struct FRemapCache
{
	uint8_t table[256] = {};
	uint8_t palette[KVXPaletteSize] = {};
	bool valid = false;
} remapCache;
}

PalEntry FVoxel::PaletteColor(int i) const
{
	if (Palette.Size() != KVXPaletteSize)
	{
		PalEntry color = GPalette.GameColors[i & 255];
		color.a = 255;
		return color;
	}
	auto expand = [](uint8_t value) { return uint8_t((value << 2) | (value >> 4)); };
	return PalEntry(255, expand(Palette[unsigned(i * 3)]), expand(Palette[unsigned(i * 3 + 1)]),
		expand(Palette[unsigned(i * 3 + 2)]));
}

const uint8_t* FVoxelMipLevel::GetSlabData(bool wantRemapped) const
{
	if (wantRemapped && RemappedSlabs.Size() > 0)
	{
		return RemappedSlabs.Data();
	}
	return SlabData;
}

FVoxel* R_LoadKVX(int lump)
{
	if (lump < 0)
	{
		return nullptr;
	}
	const FileSys::FileData data = fileSystem.ReadFile(lump);
	const uint8_t* bytes = data.bytes();
	const int64_t length = int64_t(data.size());
	if (length < KVXPaletteSize + 5)
	{
		return nullptr;
	}
	auto voxel = std::make_unique<FVoxel>();
	int64_t available = length - KVXPaletteSize - 4;
	int64_t position = 0;
	int levels = 0;
	for (int k = 0; k < FVoxel::MAXMIPS; k++)
	{
		const int64_t numbytes = ReadInt32(bytes + position);
		if (numbytes > available || numbytes < 24)
		{
			break;
		}
		const uint8_t* level = bytes + position + 4;
		const int64_t sizeX = ReadInt32(level), sizeY = ReadInt32(level + 4), sizeZ = ReadInt32(level + 8);
		if (sizeX < 0 || sizeY < 0 || sizeZ < 0 || sizeX > MaxVoxelSize || sizeY > MaxVoxelSize || sizeZ > MaxVoxelSize)
		{
			return nullptr;
		}
		FVoxelMipLevel& mip = voxel->Mips[k];
		mip.SizeX = int(sizeX);
		mip.SizeY = int(sizeY);
		mip.SizeZ = int(sizeZ);
		mip.Pivot = {ReadInt32(level + 12) / 256.0, ReadInt32(level + 16) / 256.0, ReadInt32(level + 20) / 256.0};
		const int64_t tableSize = 4 * (sizeX + 1) + 2 * sizeX * (sizeY + 1);
		const int64_t slabSize = numbytes - 24 - tableSize;
		if (slabSize < 0)
		{
			break;
		}
		if (slabSize > 0)
		{
			const uint8_t* xoffsets = level + 24;
			const uint8_t* xyoffsets = xoffsets + 4 * (sizeX + 1);
			mip.OffsetXStorage.Resize(unsigned(sizeX + 1));
			for (int64_t i = 0; i <= sizeX; i++)
			{
				mip.OffsetXStorage[unsigned(i)] = int(ReadInt32(xoffsets + 4 * i) - tableSize);
			}
			if (mip.OffsetXStorage[0] != 0 || mip.OffsetXStorage[unsigned(sizeX)] != slabSize)
			{
				break;
			}
			mip.OffsetXYStorage.Resize(unsigned(sizeX * (sizeY + 1)));
			for (int64_t i = 0; i < sizeX * (sizeY + 1); i++)
			{
				mip.OffsetXYStorage[unsigned(i)] = ReadInt16(xyoffsets + 2 * i);
			}
			mip.SlabStorage.Resize(unsigned(slabSize));
			memcpy(mip.SlabStorage.Data(), level + 24 + tableSize, size_t(slabSize));
			mip.OffsetX = mip.OffsetXStorage.Data();
			mip.OffsetXY = mip.OffsetXYStorage.Data();
			mip.SlabData = mip.SlabStorage.Data();
			if (!ColumnsAreSound(mip))
			{
				return nullptr;
			}
		}
		levels = k + 1;
		position += numbytes + 4;
		available -= numbytes + 4;
	}
	if (levels == 0 || position != length - KVXPaletteSize)
	{
		return nullptr;
	}
	// Drawing walks every level below NumMips, so it ends at the first one
	// without slabs.
	voxel->NumMips = 0;
	while (voxel->NumMips < levels && voxel->Mips[voxel->NumMips].SlabData != nullptr)
	{
		voxel->NumMips++;
	}
	for (int k = 1; k < FVoxel::MAXMIPS; k++)
	{
		voxel->Mips[k].Pivot = voxel->Mips[k - 1].Pivot * 0.5;
	}
	// The slabs must also follow each other without gaps.
	for (int k = 0; k < voxel->NumMips; k++)
	{
		const FVoxelMipLevel& mip = voxel->Mips[k];
		const int slabSize = mip.SlabDataSize();
		for (int at = 0; slabSize - at > 2;)
		{
			const int next = at + 3 + mip.SlabData[at + 1];
			if (next > slabSize)
			{
				return nullptr;
			}
			at = next;
		}
	}
	voxel->LumpNum = lump;
	voxel->Palette.Resize(KVXPaletteSize);
	memcpy(voxel->Palette.Data(), bytes + length - KVXPaletteSize, KVXPaletteSize);
	return voxel.release();
}

void FVoxel::Remap()
{
	if (Remapped)
	{
		return;
	}
	Remapped = true;
	if (Palette.Size() != KVXPaletteSize)
	{
		return;
	}
	if (!remapCache.valid || memcmp(remapCache.palette, Palette.Data(), KVXPaletteSize) != 0)
	{
		for (int i = 0; i < 256; i++)
		{
			remapCache.table[i] = uint8_t(paletteMatcher.PickColor(PaletteColor(i)));
		}
		memcpy(remapCache.palette, Palette.Data(), KVXPaletteSize);
		remapCache.valid = true;
	}
	for (int k = 0; k < NumMips; k++)
	{
		FVoxelMipLevel& mip = Mips[k];
		const int slabSize = mip.SlabDataSize();
		if (slabSize <= 0)
		{
			continue;
		}
		mip.RemappedSlabs.Resize(unsigned(slabSize));
		memcpy(mip.RemappedSlabs.Data(), mip.SlabData, size_t(slabSize));
		ForEachSlab(mip, [&](int at) {
			const int count = mip.SlabData[at + 1];
			for (int i = 0; i < count; i++)
			{
				mip.RemappedSlabs[unsigned(at + 3 + i)] = remapCache.table[mip.SlabData[at + 3 + i]];
			}
		});
	}
}

void FVoxel::CreateBgraSlabData()
{
	if (BgraMade)
	{
		return;
	}
	BgraMade = true;
	PalEntry colors[256];
	for (int i = 0; i < 256; i++)
	{
		colors[i] = PaletteColor(i);
	}
	for (int k = 0; k < NumMips; k++)
	{
		FVoxelMipLevel& mip = Mips[k];
		const int slabSize = mip.SlabDataSize();
		if (slabSize <= 0)
		{
			continue;
		}
		mip.BgraSlabs.Resize(unsigned(slabSize));
		for (int i = 0; i < slabSize; i++)
		{
			mip.BgraSlabs[unsigned(i)] = mip.SlabData[i];
		}
		ForEachSlab(mip, [&](int at) {
			const int count = mip.SlabData[at + 1];
			for (int i = 0; i < count; i++)
			{
				mip.BgraSlabs[unsigned(at + 3 + i)] = uint32_t(colors[mip.SlabData[at + 3 + i]]);
			}
		});
	}
}

FVoxel* VOX_GetVoxel(int lump)
{
	for (FVoxel* voxel : LoadedVoxels)
	{
		if (voxel->LumpNum == lump)
		{
			return voxel;
		}
	}
	FVoxel* voxel = R_LoadKVX(lump);
	if (voxel != nullptr)
	{
		LoadedVoxels.Push(voxel);
	}
	return voxel;
}

FVoxelDef* R_LoadVoxelDef(int lump, int spin)
{
	FVoxel* voxel = R_LoadKVX(lump);
	if (voxel == nullptr)
	{
		Printf(PRINT_HIGH, "%s is not a valid voxel file\n", fileSystem.GetFileFullName(lump));
		return nullptr;
	}
	LoadedVoxels.Push(voxel);
	auto def = std::make_unique<FVoxelDef>();
	def->Voxel = voxel;
	def->PlacedSpin = spin;
	def->DroppedSpin = spin;
	VoxelDefinitions.Push(std::move(def));
	return VoxelDefinitions.Last().get();
}

void VOX_ClearVoxels()
{
	VoxelDefinitions.Clear();
	for (FVoxel* voxel : LoadedVoxels)
	{
		delete voxel;
	}
	LoadedVoxels.Clear();
}
