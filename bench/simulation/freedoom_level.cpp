#include "freedoom_level.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/setup_calls.h"
#include "level/setup_level.h"
#include "objects/class_registry.h"
#include "utility/arguments.h"

FLevelLocals* LoadFreedoomMap(benchmark::State& state, const char* mapName, EBenchMapData data)
{
	if (PClass::AllClasses.Size() == 0)
	{
		PClass::StaticInit();
	}
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	std::vector<std::string> files;
	if (data == EBenchMapData::EngineFolder)
	{
		files = { std::string(VELMOR_SOURCE_DIR) + "/data/velmor", wad.string() };
		gameinfo.translator = "xlat/doom_base.txt";
	}
	else
	{
		files = { wad.string(), std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
	}
	const std::filesystem::path home = std::filesystem::temp_directory_path() / "velmor-bench-home";
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return nullptr;
	}
	static FArgs args;
	Args = &args;
	static FLevelLocals level;
	::Level = &level;
	LevelSetupCalls = DefaultLevelSetupCalls;
	level.MapName = mapName;
	P_SetupLevel(&level, 0, true);
	return &level;
}
