// The engine's input pump feeding the touch layer and the pads: an SDL
// window made by the engine gets the application's controls over it, SDL's
// fingers reach them through the engine's pump, and a pad's events reach
// the event ring the same way.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "controls/gamepad_button_view.h"
#include "controls/system_modal_manager.h"
#include "platform/app_bridge.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/input_adapter.h"
#include "platform/posted_events.h"
#include "platform/touch_layer.h"
#include "presenters/dialog_presenter.h"
#include "presenters/dialogs_view.h"
#include "runloop/run_loop.h"
#include "support/recording_painter.h"
#include "support/tempdir.h"
#include "views/window.h"

namespace
{

struct PostedKey
{
	int type;
	int code;
	bool operator==(const PostedKey&) const = default;
};

std::vector<PostedKey> TakePosted()
{
	std::vector<PostedKey> keys;
	for (const event_t& event : posted::Events())
		keys.push_back({event.type, event.data1});
	posted::Events().clear();
	return keys;
}

void Collect(View& view, std::vector<GamepadButtonView*>& buttons)
{
	if (auto* button = dynamic_cast<GamepadButtonView*>(&view))
		buttons.push_back(button);
	for (const auto& subview : view.subviews())
		Collect(*subview, buttons);
}

// The leftmost shown button that holds the key, in window points.
std::optional<Point> ButtonCentre(Window& root, int key)
{
	std::vector<GamepadButtonView*> buttons;
	Collect(root, buttons);
	std::optional<Point> found;
	for (GamepadButtonView* button : buttons)
	{
		if (button->isHidden() || IOSUtils::keyForControl(button->tag()) != key)
			continue;
		const Point centre = button->convertTo(button->bounds().center(), nullptr);
		if (!found || centre.x < found->x)
			found = centre;
	}
	return found;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, Point at, Size window)
{
	SDL_Event event{};
	event.type = type;
	event.tfinger.touchId = 1;
	event.tfinger.fingerId = id;
	event.tfinger.x = float(at.x / window.width);
	event.tfinger.y = float(at.y / window.height);
	return event;
}

// Each window the engine makes (the first, then one of a video restart)
// gets the one set of controls; a finger pushed into SDL's queue at the
// lower-left RT button and lifted again posts its key down and up through
// the engine's pump, and no mouse button.
TEST(TouchLayerRoad, FingersThroughTheEnginePumpPressTheOverlayOnEachWindow)
{
	testsupport::TempDir folder;
	setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
	posted::Scope sdl;
	if (!sdl.started)
		GTEST_SKIP() << "SDL's headless video does not start here: " << SDL_GetError();

	const Size sizes[] = {{1280, 720}, {1024, 600}};
	const View* controlsView = nullptr;
	for (const Size size : sizes)
	{
		SDL_Window* window = SDL_CreateWindow("touch", 0, 0, int(size.width), int(size.height), SDL_WINDOW_HIDDEN);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		testing::internal::CaptureStdout();
		SDLWindowAfterCreate(window);
		testing::internal::GetCapturedStdout();
		const std::shared_ptr<Window> root = I_TouchLayerRoot();
		ASSERT_NE(root, nullptr);
		EXPECT_EQ(root->bounds().size.width, size.width);
		// The controls, and the dialogs over them.
		ASSERT_EQ(root->subviews().size(), 2u) << "one set of controls over every window";
		if (controlsView == nullptr)
			controlsView = root->subviews().front().get();
		EXPECT_EQ(root->subviews().front().get(), controlsView);
		EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
		EXPECT_EQ(SystemModalManager::shared().rootViewController().get(), &DialogPresenter::shared());
		EXPECT_EQ(DialogPresenter::shared().screenSize().width, size.width);

		// The frame's drawing shows the factory layout: eight buttons and
		// the D-pad.
		testsupport::RecordingPainter painter;
		I_TouchLayerPaint(painter);
		int buttons = 0, dPads = 0;
		for (const testsupport::PaintCall& call : painter.calls)
			if (call.kind == testsupport::PaintCall::Kind::image && call.state.alpha > 0)
			{
				buttons += call.image.name == "button";
				dPads += call.image.name.starts_with("dPad-");
			}
		EXPECT_EQ(buttons, 8) << size.width;
		EXPECT_EQ(dPads, 1) << size.width;

		const std::optional<Point> rt = ButtonCentre(*root, 447);
		ASSERT_TRUE(rt.has_value()) << "the factory layout shows RT";
		posted::Events().clear();
		SDL_Event down = Finger(SDL_FINGERDOWN, 7, *rt, size);
		SDL_PushEvent(&down);
		I_GetEvent();
		EXPECT_EQ(TakePosted(), (std::vector<PostedKey>{{EV_KeyDown, 447}})) << size.width;
		SDL_Event up = Finger(SDL_FINGERUP, 7, *rt, size);
		SDL_PushEvent(&up);
		I_GetEvent();
		EXPECT_EQ(TakePosted(), (std::vector<PostedKey>{{EV_KeyUp, 447}})) << size.width;
		SDL_DestroyWindow(window);
	}
}

// A pad's button, pushed through SDL like any device, reaches the pad key
// of the event ring through the engine's pump and the application's pads.
TEST(TouchLayerRoad, PadEventsThroughTheEnginePumpPostThePadKey)
{
	posted::Scope sdl(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
	if (!sdl.started)
		GTEST_SKIP() << "SDL's game-controller layer does not start here: " << SDL_GetError();
	SDL_VirtualJoystickDesc desc{};
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = 4;
	desc.name = "Pump Pad";
	const int index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0) << SDL_GetError();
	const int32_t instance = SDL_JoystickGetDeviceInstanceID(index);
	auto pump = [] {
		SDL_JoystickUpdate();
		I_GetEvent();
	};
	testing::internal::CaptureStdout();
	pump();
	testing::internal::GetCapturedStdout();
	EXPECT_TRUE(I_Application().DrivesJoystick(instance));

	SDL_Joystick* device = SDL_JoystickFromInstanceID(instance);
	ASSERT_NE(device, nullptr);
	posted::Events().clear();
	SDL_JoystickSetVirtualButton(device, 0, SDL_PRESSED);
	pump();
	SDL_JoystickSetVirtualButton(device, 0, SDL_RELEASED);
	pump();
	EXPECT_EQ(TakePosted(), (std::vector<PostedKey>{{EV_KeyDown, 448}, {EV_KeyUp, 448}}));

	testing::internal::CaptureStdout();
	SDL_JoystickDetachVirtual(index);
	pump();
	testing::internal::GetCapturedStdout();
}


int ShownButtons(Window& root)
{
	testsupport::RecordingPainter painter;
	root.paint(painter);
	int buttons = 0;
	for (const testsupport::PaintCall& call : painter.calls)
		buttons += call.kind == testsupport::PaintCall::Kind::image && call.image.name == "button" && call.state.alpha > 0;
	return buttons;
}

void Pump(const SDL_Event& event)
{
	SDL_Event copy = event;
	SDL_PushEvent(&copy);
	I_GetEvent();
}

// A key of the hardware keyboard hides the touch controls; a finger on the
// aim area brings them back. A window made bigger later lays them out
// against its new size, with no control outside it.
TEST(TouchLayerRoad, KeysHideTheControlsTouchesShowThemAndTheyFollowTheWindowSize)
{
	testsupport::TempDir folder;
	setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
	posted::Scope sdl;
	if (!sdl.started)
		GTEST_SKIP() << "SDL's headless video does not start here: " << SDL_GetError();
	SDL_Window* window = SDL_CreateWindow("touch", 0, 0, 640, 480, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
	ASSERT_NE(window, nullptr) << SDL_GetError();
	testing::internal::CaptureStdout();
	SDLWindowAfterCreate(window);
	testing::internal::GetCapturedStdout();
	const std::shared_ptr<Window> root = I_TouchLayerRoot();
	ASSERT_NE(root, nullptr);
	const Size size{640, 480};
	// The aim area's top right, away from every button and the option row.
	// A touch there shows the controls, whatever hid them before (a pad's
	// input does, and the controller is the process's).
	const Point aim{size.width * 0.75, size.height * 0.3};
	Pump(Finger(SDL_FINGERDOWN, 3, aim, size));
	Pump(Finger(SDL_FINGERUP, 3, aim, size));
	ASSERT_EQ(ShownButtons(*root), 8);

	SDL_Event key{};
	key.type = SDL_KEYDOWN;
	key.key.keysym.sym = SDLK_w;
	key.key.keysym.scancode = SDL_SCANCODE_W;
	Pump(key);
	EXPECT_EQ(ShownButtons(*root), 0) << "a key press hides them";
	key.type = SDL_KEYUP;
	Pump(key);
	posted::Events().clear();

	Pump(Finger(SDL_FINGERDOWN, 3, aim, size));
	Pump(Finger(SDL_FINGERUP, 3, aim, size));
	EXPECT_EQ(ShownButtons(*root), 8) << "a touch shows them again";

	SDL_Event resized{};
	resized.type = SDL_WINDOWEVENT;
	resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
	resized.window.data1 = 1280;
	resized.window.data2 = 720;
	Pump(resized);
	EXPECT_EQ(root->bounds().size, (Size{1280, 720}));
	std::vector<GamepadButtonView*> buttons;
	Collect(*root, buttons);
	ASSERT_FALSE(buttons.empty());
	for (GamepadButtonView* button : buttons)
	{
		const Rect frame = Rect(button->convertTo(Point{0, 0}, nullptr), button->bounds().size);
		EXPECT_TRUE(frame.minX() >= 0 && frame.minY() >= 0 && frame.maxX() <= 1280 && frame.maxY() <= 720)
			<< button->tag() << " at " << frame.minX() << "," << frame.minY();
	}
	SDL_DestroyWindow(window);
}

// A network wait: the modal message is drawn over the window, and the
// "Cancel and Quit" row, touched through SDL while the wait spins, makes the
// engine's poll answer that the user cancelled. A task a worker thread
// posts runs at the next tic.
TEST(TouchLayerRoad, WaitSpinTakesTheModalsCancelAndTicsRunPostedWork)
{
	testsupport::TempDir folder;
	setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
	posted::Scope sdl;
	if (!sdl.started)
		GTEST_SKIP() << "SDL's headless video does not start here: " << SDL_GetError();
	SDL_Window* window = SDL_CreateWindow("touch", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
	ASSERT_NE(window, nullptr) << SDL_GetError();
	testing::internal::CaptureStdout();
	SDLWindowAfterCreate(window);
	testing::internal::GetCapturedStdout();
	const std::shared_ptr<Window> root = I_TouchLayerRoot();
	ASSERT_NE(root, nullptr);

	IOS_ShowSystemModal("Joining Game", "Contacting host: |");
	IOS_SpinRunLoop();
	const std::shared_ptr<AlertController> alert = DialogPresenter::shared().topAlert();
	ASSERT_NE(alert, nullptr) << "presented by the wait's spin";
	testsupport::RecordingPainter painter;
	I_TouchLayerPaint(painter);
	std::vector<std::string> texts;
	for (const testsupport::PaintCall& call : painter.calls)
		if (call.kind == testsupport::PaintCall::Kind::text)
			texts.push_back(call.text);
	for (const char* shown : {"Joining Game", "Contacting host: |", "Cancel and Quit"})
		EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;

	const DialogsView::AlertLayout layout = DialogsView::layoutAlert(*alert);
	ASSERT_EQ(layout.actions.size(), 1u);
	const Point cancel = layout.actions[0].center();
	EXPECT_FALSE(IOS_DidCancelSystemModal());
	for (Uint32 type : {Uint32(SDL_FINGERDOWN), Uint32(SDL_FINGERUP)})
	{
		SDL_Event finger = Finger(type, 5, cancel, Size{1280, 720});
		SDL_PushEvent(&finger);
	}
	IOS_SpinRunLoop();
	EXPECT_TRUE(IOS_DidCancelSystemModal());
	EXPECT_EQ(DialogPresenter::shared().topAlert(), nullptr);
	IOS_DismissSystemModal();
	EXPECT_FALSE(IOS_DidCancelSystemModal());

	bool ran = false;
	std::thread worker([&ran] { RunLoop::main().post([&ran] { ran = true; }); });
	worker.join();
	I_StartTic();
	EXPECT_TRUE(ran);
	SDL_DestroyWindow(window);
}

}
