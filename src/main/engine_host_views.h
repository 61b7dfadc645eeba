#pragma once
// A second way of hosting the engine, beside the window its platform layer
// makes: a view-tree screen whose engine view the engine would draw into,
// with the on-screen keyboard controller laid over it, that starts the
// engine from the main queue once it is on screen. Linux has no drawing
// surface of its own inside a view, so the engine view is a plain view;
// the program itself starts the engine from main and never makes one.
//
// Beside it, ViewController: a test screen with the keyboard's draggable
// view and two coloured squares to line it up with. Main thread only.

#include <functional>
#include <memory>

#include "runloop/run_loop.h"
#include "views/view.h"

class EmulatorKeyboardController;

// A screen that can be the root of the key window.
class RootViewController
{
public:
	virtual ~RootViewController() = default;
	// The screen's root view, built on first use.
	virtual const std::shared_ptr<View>& view() = 0;
};

class VelmorViewController final : public RootViewController
{
public:
	// The root view takes the screen's frame; runEngine is the engine's
	// main function, which does not return while the engine runs.
	VelmorViewController(const Rect& screen, std::function<int()> runEngine, RunLoop& loop = RunLoop::main());

	const std::shared_ptr<View>& view() override;
	// The view the engine draws into, made on first use and kept.
	const std::shared_ptr<View>& metalView();
	const std::shared_ptr<EmulatorKeyboardController>& keyboardController() const { return keyboard; }

	void viewDidLoad();
	// Queues the engine's start on the main queue.
	void viewDidAppear();

private:
	Rect screen;
	std::function<int()> runEngine;
	RunLoop& loop;
	std::shared_ptr<View> root;
	std::shared_ptr<View> engineView;
	std::shared_ptr<EmulatorKeyboardController> keyboard;
};

class ViewController final : public RootViewController
{
public:
	static constexpr Size squareSize{50, 50};

	explicit ViewController(const Rect& screen) : screen(screen) {}
	const std::shared_ptr<View>& view() override;
	void viewDidLoad();

private:
	Rect screen;
	std::shared_ptr<View> root;
};

// The key window's root screen: none until one is set.
void SetKeyWindowRootViewController(std::shared_ptr<RootViewController> controller);
std::shared_ptr<RootViewController> KeyWindowRootViewController();

// The engine view of the key window's root screen when that is a
// VelmorViewController; none otherwise (no key window, another screen).
std::shared_ptr<View> getView();
