// The engine archive's Doom status bar over freedoom2's pictures: one tic
// (CallTick) and one frame of the bar's passes (DrawBottomStuff, CallDraw,
// DrawTopStuff) with twenty HUD messages attached, into a 1920x1080 drawer.
// Target in the release build: below 0.3 ms per tic and frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "../hud/bench_messages.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/text_colors.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "game/display/standard_fonts.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "hud/sbarinfo/status_bar_creation.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/player_classes.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/weapon_slots.h"
#include "world/world_state.h"

namespace
{

// The engine's start-up of what the bar needs: the archive and freedoom2,
// the scripts, pictures, fonts and SBARINFO; a marine with its pistol in a
// level of its own.
bool StartDoomBar(FLevelLocals& level)
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	if (!std::filesystem::exists(wad) || !std::filesystem::exists(VELMOR_ENGINE_ARCHIVE))
	{
		return false;
	}
	PClass::StaticInit();
	PType::StaticInit();
	InitImports();
	std::vector<std::string> files{VELMOR_ENGINE_ARCHIVE, wad};
	fileSystem.SetEngineArchiveName(files[0].c_str());
	if (!fileSystem.InitMultipleFiles(files))
	{
		return false;
	}
	gameinfo.gametype = GAME_Doom;
	gameinfo.PlayerClassNames.Clear();
	gameinfo.PlayerClassNames.Push(FName("DoomPlayer"));
	gameinfo.statusbarclass = FName("DoomStatusBar");
	gameinfo.statusbar = "sbarinfo/doom.txt";
	gameinfo.DefaultWeaponSlots[2].Push(FName("Pistol"));
	LoadActors();
	SetupPlayerClasses();
	InitPalette();
	TexMan.Init();
	TexMan.AddTextures(nullptr, nullptr, nullptr);
	V_InitFontColors();
	V_InitFonts();
	InitDoomFonts();
	SBarInfo::Load();

	Level = currentVMLevel = &level;
	PClass::bVMOperational = true;
	playeringame[0] = true;
	AActor* pawn = SpawnByName(&level, FName("DoomPlayer"), {0, 0, 0}, NO_REPLACE);
	if (pawn == nullptr)
	{
		return false;
	}
	player_t& player = players[0];
	pawn->player = &player;
	player.mo = pawn;
	player.health = pawn->health;
	auto* give = dynamic_cast<PFunction*>(PClass::FindClass("DoomPlayer")->FindSymbol(FName("GiveDefaultInventory"), true));
	VMValue self(static_cast<DObject*>(pawn));
	VMCall(give->Variants[0].Implementation, &self, 1, nullptr, 0);
	FWeaponSlots::SetupWeaponSlots(pawn);
	ST_CreateStatusBar(false);
	return StatusBar != nullptr && StatusBar->GetClass()->TypeName() == std::string("DoomStatusBar");
}

void BM_DoomStatusBarTicAndFrameWith20Messages(benchmark::State& state)
{
	// Google Benchmark runs the function more than once; the engine starts
	// once for all of them.
	static FLevelLocals level;
	static F2DDrawer drawer{1920, 1080};
	static const bool started = [] {
		PrintSilence quiet;
		drawer2D = &drawer;
		if (!StartDoomBar(level))
		{
			return false;
		}
		AttachBenchMessages(StatusBar, SmallFont);
		return true;
	}();
	if (!started)
	{
		state.SkipWithError("freedoom2.wad or the built engine archive is missing");
		return;
	}
	for (auto _ : state)
	{
		drawer.Clear();
		drawer.Begin();
		StatusBar->CallTick();
		StatusBar->DrawBottomStuff(HUD_StatusBar);
		StatusBar->CallDraw(HUD_StatusBar, 0.5);
		StatusBar->DrawTopStuff(HUD_StatusBar);
		drawer.End();
		benchmark::DoNotOptimize(drawer.commands.Size());
	}
}
BENCHMARK(BM_DoomStatusBarTicAndFrameWith20Messages)->Unit(benchmark::kMicrosecond);

}
