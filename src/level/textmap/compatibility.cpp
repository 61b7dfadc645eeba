// Reading "compatibility.txt" into the per-map table and applying a map's
// entry when it loads.
#include "level/textmap/compatibility.h"

#include <cctype>
#include <cstdio>

#include "console/cvars.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "utility/name.h"
#include "utility/printf.h"
#include "utility/scanner.h"

TMap<FMD5Holder, FCompatValues> BCompatMap;

namespace
{

struct FCompatOption
{
	const char* Name;
	int WordNum;
	uint32_t CompatFlags;
};

// Each name once; the words are those of FCompatValues.
const FCompatOption Options[] = {
	{ "setslopeoverflow", SLOT_BCOMPAT, 0x1 },
	{ "resetplayerspeed", SLOT_BCOMPAT, 0x2 },
	{ "ignoreteleporttags", SLOT_BCOMPAT, BCOMPATF_BADTELEPORTERS },
	{ "rebuildnodes", SLOT_BCOMPAT, BCOMPATF_REBUILDNODES },
	{ "linkfrozenprops", SLOT_BCOMPAT, 0x40 },
	{ "floatbob", SLOT_BCOMPAT, BCOMPATF_FLOATBOB },
	{ "noslopeid", SLOT_BCOMPAT, BCOMPATF_NOSLOPEID },
	{ "clipmidtex", SLOT_BCOMPAT, 0x400 },
	{ "nosectionmerge", SLOT_BCOMPAT, BCOMPATF_NOSECTIONMERGE },
	{ "nomirrors", SLOT_BCOMPAT, BCOMPATF_NOMIRRORS },

	{ "shorttex", SLOT_COMPAT, 0x1 },
	{ "stairs", SLOT_COMPAT, 0x2 },
	{ "limitpain", SLOT_COMPAT, 0x4 },
	{ "nopassover", SLOT_COMPAT, 0x10 },
	{ "wallrun", SLOT_COMPAT, 0x40 },
	{ "notossdrops", SLOT_COMPAT, 0x80 },
	{ "useblocking", SLOT_COMPAT, 0x100 },
	{ "nodoorlight", SLOT_COMPAT, 0x200 },
	{ "ravenscroll", SLOT_COMPAT, 0x400 },
	{ "soundtarget", SLOT_COMPAT, 0x800 },
	{ "dehhealth", SLOT_COMPAT, 0x1000 },
	{ "trace", SLOT_COMPAT, 0x2000 },
	{ "dropoff", SLOT_COMPAT, 0x4000 },
	{ "boomscroll", SLOT_COMPAT, 0x8000 },
	{ "invisibility", SLOT_COMPAT, 0x10000 },
	{ "silentinstantfloors", SLOT_COMPAT, 0x20000 },
	{ "sectorsounds", SLOT_COMPAT, 0x40000 },
	{ "missileclip", SLOT_COMPAT, 0x80000 },
	{ "crossdropoff", SLOT_COMPAT, 0x100000 },
	{ "anybossdeath", SLOT_COMPAT, 0x200000 },
	{ "mushroom", SLOT_COMPAT, 0x800000 },
	{ "mbfmonstermove", SLOT_COMPAT, 0x1000000 },
	{ "vileghosts", SLOT_COMPAT, 0x2000000 },
	{ "noblockfriends", SLOT_COMPAT, 0x4000000 },
	{ "spritesort", SLOT_COMPAT, 0x8000000 },
	{ "hitscan", SLOT_COMPAT, 0x10000000 },
	{ "lightlevel", SLOT_COMPAT, 0x20000000 },
	{ "polyobj", SLOT_COMPAT, 0x40000000 },
	{ "maskedmidtex", SLOT_COMPAT, 0x80000000 },

	{ "badangles", SLOT_COMPAT2, 0x1 },
	{ "floormove", SLOT_COMPAT2, 0x2 },
	{ "soundcutoff", SLOT_COMPAT2, 0x4 },
	{ "pointonline", SLOT_COMPAT2, 0x8 },
	{ "multiexit", SLOT_COMPAT2, 0x10 },
	{ "teleport", SLOT_COMPAT2, 0x20 },
	{ "disablepushwindowcheck", SLOT_COMPAT2, 0x40 },
	{ "checkswitchrange", SLOT_COMPAT2, 0x80 },
	{ "explode1", SLOT_COMPAT2, 0x100 },
	{ "explode2", SLOT_COMPAT2, 0x200 },
	{ "railing", SLOT_COMPAT2, 0x400 },
	{ "scriptwait", SLOT_COMPAT2, 0x800 },
	{ "nombf21", SLOT_COMPAT2, 0x4000 },
	{ "voodoozombies", SLOT_COMPAT2, 0x8000 },
	{ "fdteleport", SLOT_COMPAT2, 0x10000 },
	{ "noacsargcheck", SLOT_COMPAT2, 0x20000 },
};

// What an IWAD whose information lists "Shorttex" (and "Stairs") needs for
// its own Doom-format maps.
constexpr uint32_t IwadShortTexFlags = 0x20000001;
constexpr uint32_t IwadStairsFlag = 0x2;

const FCompatOption* FindOption(const char* name)
{
	for (const FCompatOption& option : Options)
	{
		if (strcasecmp(option.Name, name) == 0) return &option;
	}
	return nullptr;
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return -1;
}

FMD5Holder ReadDigest(FScanner& sc)
{
	if (strlen(sc.TokenText) != 32) sc.ScriptError("MD5 signature must be exactly 32 characters long");
	uint8_t digest[16];
	for (int i = 0; i < 16; i++)
	{
		const int high = HexDigit(sc.TokenText[i * 2]);
		const int low = HexDigit(sc.TokenText[i * 2 + 1]);
		if (high < 0 || low < 0) sc.ScriptError("MD5 signature must be a hexadecimal value");
		digest[i] = uint8_t(high << 4 | low);
	}
	return FMD5Holder::FromBytes(digest);
}

} // namespace

void ParseCompatibility()
{
	BCompatMap.Clear();
	FScanner sc(fileSystem.GetNumForFullName("compatibility.txt"));

	TArray<FMD5Holder> digests;
	while (sc.GetString())
	{
		digests.Clear();
		do
		{
			digests.Push(ReadDigest(sc));
			sc.MustGetString();
		} while (!sc.Compare("{"));

		FCompatValues values;
		while (sc.GetString())
		{
			const FCompatOption* option = FindOption(sc.TokenText);
			if (option == nullptr)
			{
				sc.UnGet();
				break;
			}
			values.CompatFlags[option->WordNum] |= option->CompatFlags;
		}
		sc.MustGetStringName("}");
		for (const FMD5Holder& digest : digests) BCompatMap[digest] = values;
	}
}

FName MapLoader::CheckCompatibility(MapData* map)
{
	if (BCompatMap.CountUsed() == 0) ParseCompatibility();

	Level->forcedcompatflags = Level->forcedcompatflags2 = Level->forcedbcompatflags = 0;

	// A map without a lump of its own ("file:" maps) is never the IWAD's,
	// even while no IWAD is known.
	const int container = map->lumpnum >= 0 ? fileSystem.GetFileContainer(map->lumpnum) : -1;
	if (container >= 0 && container == fileSystem.iwadFile && (gameinfo.flags & GI_COMPATSHORTTEX)
		&& Level->maptype == MAPTYPE_DOOM)
	{
		Level->forcedcompatflags = IwadShortTexFlags;
		if (gameinfo.flags & GI_COMPATSTAIRS) Level->forcedcompatflags |= IwadStairsFlag;
	}

	uint8_t digest[16];
	map->GetChecksum(digest);
	const FCompatValues* entry = BCompatMap.CheckKey(FMD5Holder::FromBytes(digest));

	char hash[33];
	for (int i = 0; i < 16; i++) snprintf(hash + i * 2, 3, "%02X", digest[i]);

	if (developer > 2)
	{
		Printf("MD5 = %s", hash);
		if (entry != nullptr)
		{
			Printf(", cflags = %08x, cflags2 = %08x, bflags = %08x\n", entry->CompatFlags[SLOT_COMPAT],
				entry->CompatFlags[SLOT_COMPAT2], entry->CompatFlags[SLOT_BCOMPAT]);
		}
		else
		{
			Printf("\n");
		}
	}

	if (entry != nullptr)
	{
		Level->forcedcompatflags |= entry->CompatFlags[SLOT_COMPAT];
		Level->forcedcompatflags2 |= entry->CompatFlags[SLOT_COMPAT2];
		Level->forcedbcompatflags |= entry->CompatFlags[SLOT_BCOMPAT];
	}
	Level->ApplyCompatibility();
	Level->ApplyCompatibility2();

	// Maps defined by a bare map number bob as the game they came from did.
	if (Level->flags2 & LEVEL2_HEXENHACK) Level->forcedbcompatflags |= BCOMPATF_FLOATBOB;

	return FName(hash, true);
}
