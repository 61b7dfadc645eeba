// The voxel definitions (VOXELDEF): each entry's voxel and options made
// into a definition and attached to the frames of its sprites.

#include "render/scene/voxel_definitions.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "models/voxels.h"
#include "render/scene/sprite_definitions.h"
#include "world/sprites.h"
#include "utility/printf.h"
#include "utility/scanner.h"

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
