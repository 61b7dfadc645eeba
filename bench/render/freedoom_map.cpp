#include "freedoom_map.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "objects/class_registry.h"
#include "utility/arguments.h"

LoadedMap* LoadRenderBenchMap(const char* name)
{
	static std::string home;
	if (home.empty())
	{
		home = (std::filesystem::temp_directory_path() / ("velmor-render-bench-" + std::to_string(getpid()))).string();
		std::filesystem::create_directories(home);
		setenv("VELMOR_HOME", home.c_str(), 1);
		if (PClass::AllClasses.Size() == 0) PClass::StaticInit();
		const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
		std::vector<std::string> files{wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt"};
		if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files)) return nullptr;
		static FArgs args;
		Args = &args;
	}
	static std::map<std::string, std::unique_ptr<LoadedMap>> maps;
	if (auto found = maps.find(name); found != maps.end()) return found->second.get();
	auto map = std::make_unique<LoadedMap>();
	Level = &map->level;
	{
		PrintSilence quiet;
		map->level.MapName = name;
		P_SetupLevel(&map->level, 0, true);
	}
	map->loaded = map->level.nodes.Size() > 0 && map->level.subsectors.Size() > 0;
	LoadedMap* loaded = map.get();
	maps[name] = std::move(map);
	return loaded;
}
