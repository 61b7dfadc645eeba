#include "render/scene/voxels.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "render/scene/sprite_definitions.h"
#include "world/sprites.h"
#include "utility/printf.h"
#include "utility/scanner.h"

TArray<std::unique_ptr<FVoxelDef>> VoxelDefs;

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

namespace
{
// The models loaded so far by lump, null for a lump that holds none.
std::unordered_map<int, std::unique_ptr<FVoxel>> LoadedVoxels;

int32_t ReadInt32(const uint8_t* bytes)
{
	return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// A KVX file: the first (full-size) level of detail is a byte count, the
// three sizes and the pivot, then the column offsets and slab data; the
// file ends with the model's 768-byte palette. The sizes and offsets come
// from the file, so each is checked before anything relies on it.
std::unique_ptr<FVoxel> ReadVoxel(int lump)
{
	const FileSys::FileData data = fileSystem.ReadFile(lump);
	const uint8_t* bytes = data.bytes();
	const size_t size = data.size();
	constexpr size_t HeaderSize = 28;
	if (size < HeaderSize + 768)
	{
		return nullptr;
	}
	const int64_t levelBytes = ReadInt32(bytes);
	const int64_t xsize = ReadInt32(bytes + 4), ysize = ReadInt32(bytes + 8), zsize = ReadInt32(bytes + 12);
	if (xsize <= 0 || ysize <= 0 || zsize <= 0 || xsize > 255 || ysize > 255 || zsize > 255)
	{
		return nullptr;
	}
	const int64_t offsetBytes = (xsize + 1) * 4 + xsize * (ysize + 1) * 2;
	if (levelBytes < 24 + offsetBytes || uint64_t(levelBytes) + 4 > size - 768)
	{
		return nullptr;
	}
	const int64_t slabBytes = levelBytes - 24 - offsetBytes;
	const uint8_t* columnOffsets = bytes + HeaderSize;
	for (int64_t x = 0; x <= xsize; x++)
	{
		const int64_t offset = ReadInt32(columnOffsets + x * 4) - (xsize + 1) * 4 - xsize * (ysize + 1) * 2;
		if (offset < 0 || offset > slabBytes)
		{
			return nullptr;
		}
	}
	auto voxel = std::make_unique<FVoxel>();
	voxel->LumpNum = lump;
	voxel->Palette.Resize(768);
	memcpy(voxel->Palette.Data(), bytes + size - 768, 768);
	return voxel;
}
}

FVoxel* VOX_GetVoxel(int lump)
{
	if (auto found = LoadedVoxels.find(lump); found != LoadedVoxels.end())
	{
		return found->second.get();
	}
	std::unique_ptr<FVoxel>& slot = LoadedVoxels[lump];
	slot = ReadVoxel(lump);
	return slot.get();
}

FVoxelDef* R_LoadVoxelDef(int lump, int spin)
{
	FVoxel* voxel = VOX_GetVoxel(lump);
	if (voxel == nullptr)
	{
		Printf("%s is not a valid voxel file\n", fileSystem.GetFileFullName(lump));
		return nullptr;
	}
	auto def = std::make_unique<FVoxelDef>();
	def->Voxel = voxel;
	def->PlacedSpin = spin;
	def->DroppedSpin = spin;
	VoxelDefs.Push(std::move(def));
	return VoxelDefs.Last().get();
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
			VoxelDefs.Push(std::move(def));
			FVoxelDef* added = VoxelDefs.Last().get();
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
	VoxelDefs.Clear();
	LoadedVoxels.clear();
}
