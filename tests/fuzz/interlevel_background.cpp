// The status screen's background definitions: the first byte picks the text
// script form or the JSON animation form, the rest is the lump. The level
// that names it is made by a one-line MAPINFO, then the background is loaded
// for its leaving page.

#include <cstdlib>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "objects/class_registry.h"
#include "ui/intermission/interlevel_background.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static bool registryStarted = false;
	if (!registryStarted)
	{
		PClass::StaticInit();
		std::atexit([] { PClass::StaticShutdown(); });
		registryStarted = true;
	}
	if (size < 1) return 0;
	const bool json = (data[0] & 1) != 0;
	const std::string mapinfo = json ? "map E1M1 \"One\" { exitanim = \"BACKDEF\" }\n"
									 : "map E1M1 \"One\" { exitpic = \"$BACKDEF\" }\n";
	const std::vector<uint8_t> definitionWad = fuzzsupport::SingleLumpWad("BACKDEF", data + 1, size - 1);
	const std::vector<uint8_t> mapinfoWad = fuzzsupport::SingleLumpWad("MAPINFO",
		reinterpret_cast<const uint8_t*>(mapinfo.data()), mapinfo.size());
	std::vector<std::string> names = { fuzzsupport::WriteScratch("mapinfo.wad", mapinfoWad.data(), mapinfoWad.size()),
		fuzzsupport::WriteScratch("background.wad", definitionWad.data(), definitionWad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	level_info_t gamedefaults;
	level_info_t mapdefaults;
	DInterBackground* background = nullptr;
	try
	{
		FMapInfoParser parse(nullptr, FMapInfoParser::FMT_Unknown);
		parse.ParseMapInfo(fileSystem.CheckNumForName("MAPINFO"), gamedefaults, mapdefaults);
		background = Create<DInterBackground>();
		background->current = "E1M1";
		background->next = "E1M2";
		background->LoadBackground(false);
		for (int tic = 0; tic < 8; tic++) background->updateAnimatedBack();
	}
	catch (const CRecoverableError&)
	{
	}
	if (background != nullptr)
	{
		background->Release();
		delete background;
	}
	G_ClearMapinfo();
	gameinfo = gameinfo_t();
	gameinfo.gametype = GAME_Doom;
	fileSystem.DeleteAll();
	return 0;
}
