// The engine's input pump feeding the touch layer and the pads: an SDL
// window made by the engine gets the application's controls over it, SDL's
// fingers reach them through the engine's pump, and a pad's events reach
// the event ring the same way.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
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
		ASSERT_EQ(root->subviews().size(), 1u) << "one set of controls over every window";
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

}
