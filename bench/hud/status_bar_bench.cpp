// One frame of the status bar's passes with twenty HUD messages attached:
// the tic (CallTick) and the drawing passes (DrawBottomStuff, CallDraw,
// DrawTopStuff) into a 1920x1080 drawer that records every command.

#include <benchmark/benchmark.h>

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
		for (int i = 0; i < 20; i++)
		{
			// Messages of every kind that stay for the whole run, half of
			// them in HUD coordinates.
			const int hudWidth = i % 2 == 0 ? 320 : 0;
			const int hudHeight = i % 2 == 0 ? 200 : 0;
			DHUDMessageBase* message;
			switch (i % 3)
			{
			case 0:
				message = new DHUDMessage(&font, "A message of ordinary length", 160.4f, 20.f + i * 8, hudWidth,
					hudHeight, CR_GOLD, 0.f);
				break;
			case 1:
				message = new DHUDMessageFadeOut(&font, "Picked up a shotgun.\nSecond line", 0.5f, 0.1f + i * 0.02f,
					hudWidth, hudHeight, CR_RED, 100000.f, 1.f);
				break;
			default:
				message = new DHUDMessageTypeOnFadeOut(&font, "Typed text shown a letter at a time", 0.5f, 0.5f,
					hudWidth, hudHeight, CR_WHITE, 100000.f, 100000.f, 1.f);
				break;
			}
			bar->AttachMessage(message, uint32_t(i + 1), i % 3);
		}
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
