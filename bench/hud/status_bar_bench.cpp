// One frame of the status bar's passes with twenty HUD messages attached:
// the tic (CallTick) and the drawing passes (DrawBottomStuff, CallDraw,
// DrawTopStuff) into a 1920x1080 drawer that records every command.

#include <benchmark/benchmark.h>

#include "bench_messages.h"

#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "scripting/vm/types.h"

namespace
{

struct StatusBarScene
{
	StatusBarScene()
	{
		PClass::StaticInit();
		PType::StaticInit();
		drawer2D = &drawer;
		bar = new DBaseStatusBar;
		StatusBar = bar;
		AttachBenchMessages(bar, &font);
	}

	~StatusBarScene()
	{
		bar->Destroy();
		StatusBar = nullptr;
		drawer2D = nullptr;
	}

	FFont font{"bench", 16, 8};
	F2DDrawer drawer{1920, 1080};
	DBaseStatusBar* bar = nullptr;
};

void BM_StatusBarFrameWith20Messages(benchmark::State& state)
{
	StatusBarScene scene;
	for (auto _ : state)
	{
		scene.drawer.Clear();
		scene.drawer.Begin();
		scene.bar->CallTick();
		scene.bar->DrawBottomStuff(HUD_StatusBar);
		scene.bar->CallDraw(HUD_StatusBar, 0.5);
		scene.bar->DrawTopStuff(HUD_StatusBar);
		scene.drawer.End();
		benchmark::DoNotOptimize(scene.drawer.commands.Size());
	}
}
BENCHMARK(BM_StatusBarFrameWith20Messages)->Unit(benchmark::kMicrosecond);

}
