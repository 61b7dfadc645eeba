// The touch layer's cost per frame and the wait's spin. Targets: the
// overlay's nine controls with both keyboard halves shown, drawn through
// the 2D drawer at 1280 x 720, at most 0.3 ms of CPU per frame (the
// drawer's commands only; what the GPU does with them is not counted, and
// without the console font loaded the labels are skipped); one
// runOnce(0.010) with a watched descriptor and 1,000 queued tasks within
// 11 ms.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include "views/button.h"
#include "draw2d/drawer2d.h"
#include "platform/touch_layer.h"
#include "runloop/run_loop.h"
#include "views/window.h"

namespace
{

void FindButtons(const View& view, std::vector<const Button*>& found)
{
	if (const auto* button = dynamic_cast<const Button*>(&view))
		found.push_back(button);
	for (const auto& subview : view.subviews())
		FindButtons(*subview, found);
}

void OverlayAndKeyboardThroughTheDrawer(benchmark::State& state)
{
	I_TouchLayerWindowCreated(1280, 720);
	const std::shared_ptr<Window> root = I_TouchLayerRoot();
	// The keyboard button shows both halves over the overlay.
	std::vector<const Button*> buttons;
	FindButtons(*root, buttons);
	for (const Button* button : buttons)
		if (button->image() && button->image()->name == "keyboard.fill")
		{
			const Point centre = button->convertTo(button->bounds().center(), nullptr);
			root->touchBegan(1, centre);
			root->touchEnded(1, centre);
		}
	RunLoop::main().runOnce(0);
	F2DDrawer drawer;
	for (auto _ : state)
	{
		drawer.SetSize(1280, 720);
		drawer.Begin();
		I_DrawTouchLayer(drawer);
		drawer.End();
		benchmark::DoNotOptimize(drawer.vertices.Size());
		drawer.Clear();
	}
}
BENCHMARK(OverlayAndKeyboardThroughTheDrawer)->Unit(benchmark::kMicrosecond);

void SpinWithAThousandQueuedTasks(benchmark::State& state)
{
	RunLoop& loop = RunLoop::main();
	int ends[2];
	if (pipe(ends) != 0)
	{
		state.SkipWithError("no pipe");
		return;
	}
	const std::shared_ptr<FileWatch> watch = loop.addWatch(ends[0], POLLIN, [](FileWatch&, short) {});
	int ran = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		for (int i = 0; i < 1000; i++)
			loop.post([&ran] { ran++; });
		state.ResumeTiming();
		loop.runOnce(0.010);
	}
	benchmark::DoNotOptimize(ran);
	watch->invalidate();
	close(ends[0]);
	close(ends[1]);
}
BENCHMARK(SpinWithAThousandQueuedTasks)->Unit(benchmark::kMillisecond);

}
