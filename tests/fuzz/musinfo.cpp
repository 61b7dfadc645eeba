// MUSINFO: the input is the text of a MUSINFO lump and, after its first zero
// byte, of a second one that follows it, read as start-up reads them into
// the MAPINFO records of MAP01, MAP02 and E1M1; every song a map then names
// by number is looked up as the music changer looks it up.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/mapinfo/level_info.h"
#include "level/mapinfo/music_info.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const auto [first, second] = fuzzsupport::SplitAtZero(data, size);
	const std::vector<uint8_t> wad = fuzzsupport::Wad({ { "MUSINFO", fuzzsupport::Bytes(first), first.size() },
		{ "MUSINFO", fuzzsupport::Bytes(second), second.size() } });
	std::vector<std::string> names = { fuzzsupport::WriteScratch("musinfo.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	for (const char* map : { "MAP01", "MAP02", "E1M1" })
	{
		LevelInfos[LevelInfos.Reserve(1)].MapName = map;
	}
	try
	{
		S_ParseMusInfo();
	}
	catch (const CRecoverableError&)
	{
	}
	for (level_info_t& info : LevelInfos)
	{
		for (int number = -1; number < 300; number++)
		{
			if (const FName* song = info.MusicMap.CheckKey(number)) (void)song->GetChars();
		}
	}
	LevelInfos.Clear();
	DefaultLevelInfo.MusicMap.Clear();
	fileSystem.DeleteAll();
	return 0;
}
