#include "level/mapinfo/music_info.h"

#include <cstring>

#include "filesystem/filesystem.h"
#include "level/mapinfo/level_info.h"
#include "utility/scanner.h"

void S_ReadMusInfo(int lump)
{
	FScanner sc(lump);
	level_info_t* info = nullptr;
	for (;;)
	{
		if (sc.CheckNumber())
		{
			const int number = sc.Number;
			sc.MustGetString();
			// Numbers 0 and below pick nothing: 0 is the map's own music.
			if (info != nullptr && number > 0) info->MusicMap[number] = FName(sc.TokenText);
			continue;
		}
		if (!sc.GetString()) break;
		// A map without a record would otherwise give its songs to the default
		// record, which every map without one of its own shares.
		info = FindLevelInfo(sc.TokenText, false);
		if (info == nullptr) sc.ScriptMessage("Unknown map '%s'", sc.TokenText);
	}
}

void S_ParseMusInfo()
{
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		if (fileSystem.GetFileNamespace(lump) != FileSys::ns_global) continue;
		if (strcasecmp(fileSystem.GetFileShortName(lump), "MUSINFO") != 0) continue;
		S_ReadMusInfo(lump);
	}
}
