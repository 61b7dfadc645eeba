// One frame of a custom status bar read from SBARINFO: a generated normal bar
// of 100 commands (images, numbers, strings, and branches holding more of
// them), with twenty HUD messages attached to the bar that runs it. The tic
// and the drawing of both draw into a 1920x1080 drawer that records every
// command.

#include <benchmark/benchmark.h>

#include "bench_messages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "hud/hud_messages.h"
#include "hud/sbarinfo/command_model.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "hud/sbarinfo/sbarinfo_bar.h"
#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"
#include "textures/textures.h"

namespace
{

constexpr int ImageCount = 8;

// Exactly 100 commands at the top level of the bar: every fifth is a
// branch whose two lists hold one drawing command each.
std::string GeneratedBar()
{
	std::string text = "height 32;\nstatusbar normal\n{\n";
	char line[160];
	for (int i = 0; i < 100; i++)
	{
		const int x = (i * 37) % 300;
		const int y = 168 + (i * 11) % 30;
		switch (i % 5)
		{
		case 0:
			std::snprintf(line, sizeof(line), "\tdrawimage \"BENCH%d\", %d, %d;\n", i % ImageCount, x, y);
			break;
		case 1:
			std::snprintf(line, sizeof(line), "\tdrawnumber 3, BenchFont, untranslated, %d, %d, %d;\n", i * 7, x, y);
			break;
		case 2:
			std::snprintf(line, sizeof(line), "\tdrawstring BenchFont, untranslated, \"LINE %d\", %d, %d;\n", i, x, y);
			break;
		case 3:
			std::snprintf(line, sizeof(line), "\tdrawimage \"BENCH%d\", %d, %d, center, 16, 16;\n", i % ImageCount,
				x, y);
			break;
		default:
			std::snprintf(line, sizeof(line),
				"\tifcvarint deathmatch, %d { drawimage \"BENCH%d\", %d, %d; } else { drawnumber 2, BenchFont, "
				"untranslated, %d, %d, %d; }\n",
				i % 2, i % ImageCount, x, y, i, x, y);
			break;
		}
		text += line;
	}
	return text + "}\n";
}

struct SBarInfoScene
{
	SBarInfoScene()
	{
		PClass::StaticInit();
		PType::StaticInit();
		// The branches test a console variable by name.
		C_InitCVars(0);
		drawer2D = &drawer;
		savedSmallFont = SmallFont;
		SmallFont = &font;
		for (int i = 0; i < ImageCount; i++)
		{
			const std::string name = "BENCH" + std::to_string(i);
			auto texture = std::make_unique<FGameTexture>(std::make_unique<FTexture>(24 + i * 4, 16), name.c_str(),
				ETextureType::MiscPatch);
			TexMan.AddGameTexture(std::move(texture));
		}

		const auto folder = std::filesystem::temp_directory_path() / "velmor-sbarinfo-bench";
		std::filesystem::create_directories(folder);
		std::ofstream(folder / "sbarinfo.txt") << GeneratedBar();
		std::vector<std::string> files{folder.string()};
		if (!fileSystem.InitMultipleFiles(files))
		{
			return;
		}
		SBarInfo::Load();
		SBarInfo* script = SBarInfoScript[SCRIPT_CUSTOM];
		if (script == nullptr || script->huds[SBarInfo::STBAR_NORMAL] == nullptr ||
			script->huds[SBarInfo::STBAR_NORMAL]->GetCommands().Size() != 100)
		{
			return;
		}

		bar = new DBaseStatusBar;
		bar->SetSize(script->height, script->resolutionWidth, script->resolutionHeight, -1, -1);
		StatusBar = bar;
		core = new DSBarInfo(bar, script);
		core->AttachToPlayer(nullptr);
		AttachBenchMessages(bar, &font);
	}

	~SBarInfoScene()
	{
		delete core;
		if (bar != nullptr)
		{
			bar->Destroy();
		}
		StatusBar = nullptr;
		FreeSBarInfoScript();
		SmallFont = savedSmallFont;
		drawer2D = nullptr;
	}

	FFont font{"BenchFont", 16, 8};
	FFont* savedSmallFont = nullptr;
	F2DDrawer drawer{1920, 1080};
	DBaseStatusBar* bar = nullptr;
	DSBarInfo* core = nullptr;
};

void BM_SBarInfoFrameWith100CommandsAnd20Messages(benchmark::State& state)
{
	SBarInfoScene scene;
	if (scene.core == nullptr)
	{
		state.SkipWithError("the generated SBARINFO bar did not load with its 100 commands");
		return;
	}
	size_t drawn = 0;
	for (auto _ : state)
	{
		scene.drawer.Clear();
		scene.drawer.Begin();
		// The bar's own tic (its messages) and the definition's tic, then
		// the definition's drawing and the messages above it.
		scene.bar->CallTick();
		scene.core->Tick();
		scene.core->Draw(HUD_StatusBar);
		scene.bar->DrawTopStuff(HUD_StatusBar);
		scene.drawer.End();
		drawn = scene.drawer.commands.Size();
		benchmark::DoNotOptimize(drawn);
	}
	state.counters["commands"] = double(drawn);
}
BENCHMARK(BM_SBarInfoFrameWith100CommandsAnd20Messages)->Unit(benchmark::kMicrosecond);

}
