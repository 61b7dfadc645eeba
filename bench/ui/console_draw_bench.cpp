// Drawing the console with a long scroll-back must cost the same as with a
// short one once the lines are formatted: only new output is broken into
// display lines, and only the visible rows are drawn.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include "ui/console_pane.h"
#include "console/scrollback.h"
#include "console/cvars.h"
#include "world/world_state.h"
#include "console/printf.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/video.h"
#include "console/command_buffer.h"

namespace
{
// Keeps no commands, so a long run measures the console and not the list.
class DiscardingDrawer : public F2DDrawer
{
public:
	using F2DDrawer::F2DDrawer;
	void AddString(FFont*, int, double, double, std::u32string text, const DrawParms&) override
	{
		benchmark::DoNotOptimize(text.data());
	}
};

// A screen of the size the console is measured at, with no device behind it.
class BenchFrameBuffer : public DFrameBuffer
{
public:
	using DFrameBuffer::DFrameBuffer;
	void InitializeState() override {}
	bool IsFullscreen() override { return true; }
	int GetClientWidth() override { return 1920; }
	int GetClientHeight() override { return 1080; }
};

struct ConsoleScene
{
	explicit ConsoleScene(int lineCount)
	{
		activeFrameBuffer = &frame;
		drawer2D = &drawer;
		CurrentConsoleFont = &font;
		con_scale = 1;
		gamestate = GS_FULLCONSOLE;
		ConsoleState = c_down;
		ConsoleBottom = 1080;
		ConsoleTextWidth = 1920 - 16;
		ScrollBackOffset = 0;
		conbuffer = new FConsoleBuffer;
		for (int i = 0; i < lineCount; i++)
		{
			conbuffer->AddText(PRINT_HIGH, "Console line with some ordinary text, numbers 12345 and words\n");
		}
		// The first frame formats everything; the frames measured add nothing.
		C_DrawConsole();
	}
	~ConsoleScene()
	{
		delete conbuffer;
		conbuffer = nullptr;
		activeFrameBuffer = nullptr;
		drawer2D = nullptr;
		CurrentConsoleFont = nullptr;
	}

	FFont font{"bench", 16, 8};
	BenchFrameBuffer frame{1920, 1080};
	DiscardingDrawer drawer{1920, 1080};
};

void BM_DrawConsoleNoNewOutput(benchmark::State& state)
{
	ConsoleScene scene(int(state.range(0)));
	for (auto _ : state)
	{
		C_DrawConsole();
	}
	state.counters["lines"] = double(state.range(0));
}
BENCHMARK(BM_DrawConsoleNoNewOutput)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Memory of an unlimited scroll-back (con_buffersize -1) after a million
// lines, formatted once as the console would on its next frame.
void BM_MemoryOfAMillionLines(benchmark::State& state)
{
	for (auto _ : state)
	{
		const size_t before = mallinfo2().uordblks;
		{
			ConsoleScene scene(1000000);
			state.counters["bytes_after_1e6_lines"] = double(mallinfo2().uordblks - before);
		}
	}
}
BENCHMARK(BM_MemoryOfAMillionLines)->Iterations(1)->Unit(benchmark::kMillisecond);
}
