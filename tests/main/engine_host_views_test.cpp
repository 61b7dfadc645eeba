// The second engine host: the test screen's draggable square lines up with
// the red one, and the engine view is handed out only by a host screen at
// the key window's root.

#include <gtest/gtest.h>

#include <cstdlib>

#include "controls/keyboard_controller.h"
#include "controls/keyboard_views.h"
#include "main/engine_host_views.h"
#include "runloop/run_loop.h"
#include "support/tempdir.h"
#include "views/window.h"

namespace
{

// Released 9 points right of the red square's vertical centre line (and far
// from every other line): the draggable square's centre snaps onto it; at
// 11 points it stays where it was let go.
TEST(EngineHostViews, TestScreenDraggableSnapsOntoTheRedSquare)
{
	for (const double offset : {9.0, 11.0})
	{
		FakeClock clock;
		auto window = std::make_shared<Window>(Rect(0, 0, 800, 600), clock);
		ViewController screen(window->bounds());
		const std::shared_ptr<View>& root = screen.view();
		window->addSubview(root);
		ASSERT_EQ(root->subviews().size(), 3u);
		auto* dragged = dynamic_cast<DraggableView*>(root->subviews()[0].get());
		ASSERT_NE(dragged, nullptr);
		const Point red = root->subviews()[1]->center();
		EXPECT_EQ(red, (Point{225, 225}));
		const Point from = dragged->center();
		// Down to y = 500, clear of both squares' rows and the window's
		// middle.
		const Point to{red.x + offset, 500};
		window->touchBegan(1, from);
		for (int step = 1; step <= 4; step++)
		{
			clock.advance(0.01);
			window->touchMoved(1, Point{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
		}
		window->touchEnded(1, to);
		EXPECT_EQ(dragged->center(), (Point{offset < 10 ? red.x : to.x, 500})) << offset;
	}
}

TEST(EngineHostViews, GetViewOnlyFromAHostScreenAtTheRoot)
{
	// The keyboard controller's overlay records its layout in the settings.
	testsupport::TempDir folder;
	setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
	SetKeyWindowRootViewController(nullptr);
	EXPECT_EQ(getView(), nullptr) << "no key window";
	SetKeyWindowRootViewController(std::make_shared<ViewController>(Rect(0, 0, 844, 390)));
	EXPECT_EQ(getView(), nullptr) << "another screen";

	FakeClock clock;
	RunLoop loop(clock);
	int started = 0;
	auto host = std::make_shared<VelmorViewController>(Rect(0, 0, 1280, 720), [&] { return ++started; }, loop);
	SetKeyWindowRootViewController(host);
	const std::shared_ptr<View> engineView = getView();
	ASSERT_NE(engineView, nullptr);
	EXPECT_EQ(engineView, host->metalView());
	// The host lays the keyboard controller over the engine view and starts
	// the engine only from the main queue, after it appeared.
	const std::shared_ptr<View>& root = host->view();
	ASSERT_NE(host->keyboardController(), nullptr);
	ASSERT_EQ(root->subviews().size(), 2u);
	EXPECT_EQ(root->subviews()[0], engineView);
	EXPECT_EQ(root->subviews()[1], host->keyboardController()->view());
	host->viewDidAppear();
	EXPECT_EQ(started, 0);
	loop.runOnce(0);
	EXPECT_EQ(started, 1);
	SetKeyWindowRootViewController(nullptr);
}

}
