#include "render/scene/voxels.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "render/scene/sprite_definitions.h"
#include "textures/palette.h"
#include "world/sprites.h"
#include "utility/printf.h"
#include "utility/scanner.h"

TArray<std::unique_ptr<FVoxelDef>> VoxelDefinitions;

namespace
{
// The high byte of a packed sprite reference that means every frame.
constexpr uint32_t AllVoxelFrames = 0xFF;

// The options of one VOXELDEF entry; the spins as given, the angle offset
// as written (the definition adds the quarter turn).
struct FVoxelOptions
{
	int PlacedSpin = 0;
	int DroppedSpin = 0;
	double Scale = 1.0;
	double AngleOffset = 0;
	double xoffset = 0;
	double yoffset = 0;
	double zoffset = 0;
	bool OverridePalette = false;
	bool PitchFromMomentum = false;
	bool UseActorPitch = false;
	bool UseActorRoll = false;
};

// Reads the sprite list of one entry up to its "=". False at the end of
// the lump.
bool ReadVoxelSpriteNames(FScanner& sc, TArray<uint32_t>& packed)
{
	packed.Clear();
	while (sc.GetString())
	{
		const char* text = sc.TokenText;
		if (text[0] == '=')
		{
			if (packed.Size() == 0)
			{
				sc.ScriptMessage("No sprites specified for voxel.\n");
			}
			return true;
		}
		const size_t length = strlen(text);
		uint32_t frame = AllVoxelFrames;
		if (length == 5)
		{
			const char letter = char(toupper(static_cast<unsigned char>(text[4])));
			if (letter < 'A' || letter > ']')
			{
				sc.ScriptMessage("Sprite frame %c is invalid.\n", letter);
				continue;
			}
			frame = uint32_t(letter - 'A');
		}
		else if (length != 4)
		{
			sc.ScriptMessage("Sprite name \"%s\" is wrong size.\n", text);
			continue;
		}
		char name[5] = {};
		memcpy(name, text, 4);
		const int sprite = GetSpriteIndex(name, false);
		if (sprite >= 0)
		{
			packed.Push(uint32_t(sprite) | frame << 24);
		}
	}
	if (packed.Size() != 0)
	{
		sc.ScriptMessage("Unexpected end of file\n");
	}
	return false;
}

// A number after "=", with an optional minus sign.
double ReadSignedValue(FScanner& sc, bool floatsAllowed)
{
	sc.MustGetToken('=');
	const bool negative = sc.CheckToken('-');
	double value;
	if (floatsAllowed && sc.CheckToken(TK_FloatConst))
	{
		value = sc.Float;
	}
	else
	{
		sc.MustGetToken(TK_IntConst);
		value = sc.Number;
	}
	return negative ? -value : value;
}

void ReadVoxelOptions(FScanner& sc, FVoxelOptions& options)
{
	// The "{" has been read.
	if (!sc.GetToken())
	{
		sc.ScriptMessage("Unterminated voxel option block\n");
		return;
	}
	while (sc.TokenKind != '}')
	{
		sc.TokenMustBe(TK_Identifier);
		if (sc.Compare("scale"))
		{
			sc.MustGetToken('=');
			sc.MustGetToken(TK_FloatConst);
			options.Scale = sc.Float;
		}
		else if (sc.Compare("spin") || sc.Compare("placedspin") || sc.Compare("droppedspin"))
		{
			const bool placed = !sc.Compare("droppedspin");
			const bool dropped = !sc.Compare("placedspin");
			const int spin = int(ReadSignedValue(sc, false));
			if (placed) options.PlacedSpin = spin;
			if (dropped) options.DroppedSpin = spin;
		}
		else if (sc.Compare("angleoffset"))
		{
			options.AngleOffset = ReadSignedValue(sc, true);
		}
		else if (sc.Compare("xoffset"))
		{
			options.xoffset = ReadSignedValue(sc, true);
		}
		else if (sc.Compare("yoffset"))
		{
			options.yoffset = ReadSignedValue(sc, true);
		}
		else if (sc.Compare("zoffset"))
		{
			options.zoffset = ReadSignedValue(sc, true);
		}
		else if (sc.Compare("overridepalette"))
		{
			options.OverridePalette = true;
		}
		else if (sc.Compare("pitchfrommomentum"))
		{
			options.PitchFromMomentum = true;
		}
		else if (sc.Compare("useactorpitch"))
		{
			options.UseActorPitch = true;
		}
		else if (sc.Compare("useactorroll"))
		{
			options.UseActorRoll = true;
		}
		else
		{
			sc.ScriptMessage("Unknown voxel option '%s'\n", sc.TokenText);
			if (sc.CheckToken('='))
			{
				sc.MustGetAnyToken();
			}
		}
		if (!sc.GetToken())
		{
			sc.ScriptMessage("Unterminated voxel option block\n");
			return;
		}
	}
}
}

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

void R_InitVoxels()
{
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("VOXELDEF", &lastLump)) != -1)
	{
		FScanner sc(lump);
		TArray<uint32_t> packed;
		while (ReadVoxelSpriteNames(sc, packed))
		{
			FVoxel* voxel = nullptr;
			sc.SetCMode(true);
			sc.MustGetToken(TK_StringConst);
			const int voxelLump = fileSystem.CheckNumForFullName(sc.TokenText, true, FileSys::ns_voxels);
			if (voxelLump < 0)
			{
				sc.ScriptMessage("Voxel \"%s\" not found.\n", sc.TokenText);
			}
			else if ((voxel = VOX_GetVoxel(voxelLump)) == nullptr)
			{
				sc.ScriptMessage("\"%s\" is not a valid voxel file.\n", sc.TokenText);
			}
			FVoxelOptions options;
			if (sc.CheckToken('{'))
			{
				ReadVoxelOptions(sc, options);
			}
			sc.SetCMode(false);
			if (voxel == nullptr || packed.Size() == 0)
			{
				continue;
			}
			if (options.OverridePalette)
			{
				voxel->RemovePalette();
			}
			auto def = std::make_unique<FVoxelDef>();
			def->Voxel = voxel;
			def->PlacedSpin = options.PlacedSpin;
			def->DroppedSpin = options.DroppedSpin;
			def->Scale = options.Scale;
			def->AngleOffset = options.AngleOffset + 90.0;
			def->xoffset = options.xoffset;
			def->yoffset = options.yoffset;
			def->zoffset = options.zoffset;
			def->PitchFromMomentum = options.PitchFromMomentum;
			def->UseActorPitch = options.UseActorPitch;
			def->UseActorRoll = options.UseActorRoll;
			VoxelDefinitions.Push(std::move(def));
			FVoxelDef* added = VoxelDefinitions.Last().get();
			for (const uint32_t reference : packed)
			{
				const int sprite = int(reference & 0xFFFFFF);
				const uint32_t frame = reference >> 24;
				if (frame == AllVoxelFrames)
				{
					for (int each = MAX_SPRITE_FRAMES - 1; each >= 0; each--)
					{
						VOX_AddVoxel(sprite, each, added);
					}
				}
				else
				{
					VOX_AddVoxel(sprite, int(frame), added);
				}
			}
		}
	}
}

bool ParseVoxelLumpName(const char* name, FVoxelLumpName& parsed)
{
	if (name == nullptr || strlen(name) < 4)
	{
		return false;
	}
	const char frame = name[4];
	if (frame != ' ' && frame != 0 && (frame < 'A' || frame > ']'))
	{
		return false;
	}
	int spin = 0;
	if (frame != 0)
	{
		const char* cursor = name + 5;
		const bool negative = *cursor == '-';
		if (negative)
		{
			cursor++;
		}
		int number = 0;
		for (; *cursor != 0; cursor++)
		{
			if (*cursor < '0' || *cursor > '9')
			{
				return false;
			}
			number = number * 10 + (*cursor - '0');
		}
		spin = negative ? -2 * number : 2 * number;
	}
	memcpy(parsed.Sprite, name, 4);
	parsed.Sprite[4] = 0;
	parsed.Frame = frame == ' ' ? 0 : frame;
	parsed.Spin = spin;
	return true;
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
