// The console's map listings: a map's MAPINFO record, the maps the loaded
// files hold, map checksums and the stored hub snapshots.

#include <cstring>
#include <memory>

#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "game/commands/map_listings.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/map_data.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// The name of the archive a map's lumps come from.
const char* MapArchiveName(const MapData& map)
{
	const int container = fileSystem.GetFileContainer(map.lumpnum);
	const char* name = container >= 0 ? fileSystem.GetResourceFileName(container) : nullptr;
	return name != nullptr ? name : "";
}

void PrintChecksum(const uint8_t digest[16])
{
	for (int i = 0; i < 16; i++)
	{
		Printf("%02X", digest[i]);
	}
}

// The current level's checksum: the one taken when it was loaded.
void PrintCurrentChecksum()
{
	if (Level == nullptr)
	{
		return;
	}
	std::unique_ptr<MapData> map(P_OpenMapData(Level->MapName.GetChars(), true));
	PrintChecksum(Level->md5);
	Printf(" // %s %s\n", map != nullptr ? MapArchiveName(*map) : "", Level->MapName.GetChars());
}

}

const char* testlocalised(const char* text)
{
	const char* key = text[0] == '$' ? text + 1 : text;
	const char* found = LocalStrings.CheckString(key);
	return found != nullptr ? found : text;
}

CCMD(mapchecksum)
{
	if (argv.argc() < 2)
	{
		PrintCurrentChecksum();
		return;
	}
	for (int i = 1; i < argv.argc(); i++)
	{
		if (strcmp(argv[i], "*") == 0)
		{
			PrintCurrentChecksum();
			continue;
		}
		std::unique_ptr<MapData> map(P_OpenMapData(argv[i], true));
		if (map == nullptr)
		{
			Printf("Cannot load %s as a map\n", argv[i]);
			continue;
		}
		uint8_t digest[16];
		map->GetChecksum(digest);
		PrintChecksum(digest);
		Printf(" // %s %s\n", MapArchiveName(*map), argv[i]);
	}
}

CCMD(listmaps)
{
	const char* pattern = argv.argc() > 1 ? argv[1] : nullptr;
	for (level_info_t& info : LevelInfos)
	{
		std::unique_ptr<MapData> map(P_OpenMapData(info.MapName.GetChars(), true));
		if (map == nullptr)
		{
			continue;
		}
		const FString levelName = info.LookupLevelName();
		const char* archive = MapArchiveName(*map);
		if (pattern != nullptr && !CheckWildcards(pattern, info.MapName.GetChars()) &&
			!CheckWildcards(pattern, levelName.GetChars()) && !CheckWildcards(pattern, archive))
		{
			continue;
		}
		const bool inBaseGame = fileSystem.GetFileContainer(map->lumpnum) == fileSystem.iwadFile;
		Printf("%s%s: '%s' (%s)\n", inBaseGame ? "" : "\x1c" "N", info.MapName.GetChars(), levelName.GetChars(), archive);
	}
}

CCMD(listsnapshots)
{
	for (level_info_t& info : LevelInfos)
	{
		const FLevelSnapshot& snapshot = info.Snapshot;
		if (snapshot.mBuffer != nullptr && snapshot.mCompressedSize != 0)
		{
			Printf("%s (%u -> %u bytes)\n", info.MapName.GetChars(), unsigned(snapshot.mCompressedSize),
				unsigned(snapshot.mSize));
		}
	}
}

CCMD(mapinfo)
{
	level_info_t* info = nullptr;
	AActor* pawn = players[consoleplayer].mo;
	if (argv.argc() > 1)
	{
		if (!P_CheckMapData(argv[1]))
		{
			Printf("Mapname '%s' not found\n", argv[1]);
			return;
		}
		info = FindLevelInfo(argv[1]);
	}
	else if (pawn != nullptr && Level != nullptr)
	{
		info = Level->info;
	}
	if (info == nullptr)
	{
		Printf("Not in a level\n");
		return;
	}
	Printf("[ Map Info For: '%s' ]\n\n", info->MapName.GetChars());
	if (info->LevelName.IsNotEmpty())
	{
		Printf("           LevelName: %s\n", info->LookupLevelName().GetChars());
	}
	if (info->AuthorName.IsNotEmpty())
	{
		Printf("          AuthorName: %s\n", testlocalised(info->AuthorName.GetChars()));
	}
	if (info->levelnum != 0)
	{
		Printf("            LevelNum: %i\n", info->levelnum);
	}
	if (info->NextMap.IsNotEmpty())
	{
		Printf("                Next: %s\n", info->NextMap.GetChars());
	}
	if (info->NextSecretMap.IsNotEmpty())
	{
		Printf("          SecretNext: %s\n", info->NextSecretMap.GetChars());
	}
	if (info->Music.IsNotEmpty())
	{
		Printf("               Music: %s%s\n", info->Music[0] == '$' ? "D_" : "", testlocalised(info->Music.GetChars()));
	}
	Printf("        PixelStretch: %f\n", info->pixelstretch);
	if (info->RedirectType != NAME_None)
	{
		Printf("     Redirect (Item): %s\n", info->RedirectType.GetChars());
	}
	if (info->RedirectMapName.IsNotEmpty())
	{
		Printf("      Redirect (Map): %s\n", info->RedirectMapName.GetChars());
	}
	if (info->RedirectCVar != NAME_None)
	{
		Printf("CVAR_Redirect (CVAR): %s\n", info->RedirectCVar.GetChars());
	}
	if (info->RedirectCVarMapName.IsNotEmpty())
	{
		Printf(" CVAR_Redirect (Map): %s\n", info->RedirectCVarMapName.GetChars());
	}
	Printf("           LightMode: %i\n", int(info->LightMode));
	if (pawn == nullptr)
	{
		Printf("Level redirection is currently not being tested - not in game!\n");
		return;
	}
	level_info_t* redirect = info->CheckLevelRedirect();
	if (redirect != nullptr)
	{
		Printf("Level IS currently being redirected to '%s'!\n", redirect->MapName.GetChars());
	}
	else
	{
		Printf("Level is currently NOT being redirected!\n");
	}
}
