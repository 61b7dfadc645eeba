#include "freedoom_level.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "game/flow/level_setup.h"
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
	level.MapName = mapName;
	P_SetupLevel(&level, 0, true);
	return &level;
}

bool PlayerOneStart(const char* mapName, double& x, double& y)
{
	const int marker = fileSystem.CheckNumForName(mapName);
	if (marker < 0 || strcmp(fileSystem.GetFileShortName(marker + 1), "THINGS") != 0)
	{
		return false;
	}
	// Ten bytes a thing: x and y first, the type at offset 6.
	const int64_t length = fileSystem.FileLength(marker + 1);
	std::vector<uint8_t> things(size_t(length > 0 ? length : 0));
	fileSystem.ReadFile(marker + 1, things.data(), things.size());
	auto word = [&](size_t at) { return int16_t(uint16_t(things[at] | (things[at + 1] << 8))); };
	for (size_t at = 0; at + 10 <= things.size(); at += 10)
	{
		if (word(at + 6) == 1)
		{
			x = word(at);
			y = word(at + 2);
			return true;
		}
	}
	return false;
}

std::vector<DVector2> RoomySpots(FLevelLocals& level)
{
	double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
	for (const vertex_t& v : level.vertexes)
	{
		left = std::min(left, v.fX());
		right = std::max(right, v.fX());
		bottom = std::min(bottom, v.fY());
		top = std::max(top, v.fY());
	}
	std::vector<DVector2> spots;
	for (double y = bottom + 24; y < top; y += 48)
	{
		for (double x = left + 24; x < right; x += 48)
		{
			const sector_t* sector = level.PointInSubsector(x, y)->sector;
			if (sector->ceilingplane.ZatPoint(x, y) - sector->floorplane.ZatPoint(x, y) >= 56)
			{
				spots.push_back(DVector2(x, y));
			}
		}
	}
	return spots;
}
