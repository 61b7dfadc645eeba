// Sprite definitions built from freedoom2's sprite lumps (1,461 lumps of 139
// sprite names): target under 20 ms per build. And the texture precache of
// a level change, MAP01 then MAP02 with "gl_precache" on, reporting the
// precache's own "Textures precached in" figure as a counter.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "render/scene/scene_frame_buffer.h"
#include "render/scene/sprite_definitions.h"
#include "models/voxels.h"
#include "textures/sprite_frames.h"
#include "textures/textures.h"
#include "utility/arguments.h"
#include "console/printf.h"
#include "render/scene/hardware_settings.h"

namespace
{

bool LoadFreedoom2()
{
	static int loaded = -1;
	if (loaded >= 0) return loaded == 1;
	const std::filesystem::path home =
		std::filesystem::temp_directory_path() / ("velmor-sprite-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);
	if (PClass::AllClasses.Size() == 0) PClass::StaticInit();
	static FArgs args;
	Args = &args;
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt"};
	loaded = std::filesystem::exists(wad) && fileSystem.InitMultipleFiles(files) ? 1 : 0;
	if (loaded == 1)
	{
		PrintSilence quiet;
		TexMan.Init();
		TexMan.AddTextures(nullptr, nullptr, nullptr);
	}
	return loaded == 1;
}

void BM_InitSpriteDefsFreedoom2(benchmark::State& state)
{
	if (!LoadFreedoom2())
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	// Without the actor definitions the sprite names come from the lumps
	// themselves, as the definitions would name them.
	ResetSpriteTable();
	int spriteLumps = 0;
	for (int index = 0; index < TexMan.NumTextures(); index++)
	{
		const FGameTexture* texture = TexMan.GetGameTexture(FTextureID(index));
		if (texture == nullptr || texture->GetUseType() != TexUse_Sprite || texture->GetName().Len() < 6) continue;
		GetSpriteIndex(texture->GetName().GetChars());
		spriteLumps++;
	}
	for (auto _ : state)
	{
		PrintSilence quiet;
		// Start-up builds the frame list once, from empty (the texture
		// manager's reset empties it); each pass here does the same.
		SpriteFrameRecords.Clear();
		R_InitSpriteDefs();
		VOX_ClearVoxels();
	}
	state.counters["sprite_lumps"] = spriteLumps;
	state.counters["sprite_names"] = double(SpriteDefinitions.Size());
	state.counters["frames"] = double(SpriteFrameRecords.Size());
}
BENCHMARK(BM_InitSpriteDefsFreedoom2)->Unit(benchmark::kMillisecond);

void BM_PrecacheMap01ToMap02(benchmark::State& state)
{
	if (!LoadFreedoom2())
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	static scenetest::SceneFrameBuffer device;
	activeFrameBuffer = &device;
	gl_precache = true;
	developer = 3;
	double milliseconds = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		auto first = std::make_unique<FLevelLocals>();
		Level = first.get();
		{
			PrintSilence quiet;
			first->MapName = "MAP01";
			P_SetupLevel(first.get(), 0, true);
		}
		first->ClearLevelData(true);
		auto second = std::make_unique<FLevelLocals>();
		Level = second.get();
		state.ResumeTiming();
		PrintCapture printed;
		second->MapName = "MAP02";
		P_SetupLevel(second.get(), 0, true);
		state.PauseTiming();
		const std::string text = printed.Take();
		const size_t at = text.find("Textures precached in ");
		if (at != std::string::npos) milliseconds = std::atof(text.c_str() + at + 22);
		second->ClearLevelData(true);
		Level = nullptr;
		second.reset();
		first.reset();
		state.ResumeTiming();
	}
	developer = 0;
	gl_precache = false;
	state.counters["precache_ms"] = milliseconds;
}
BENCHMARK(BM_PrecacheMap01ToMap02)->Unit(benchmark::kMillisecond)->Iterations(3);

}
