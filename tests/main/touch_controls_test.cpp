// The touch controls' roads into the engine: buttons and the D-pad through
// the adapter into the event ring, the stick and the aim area through their
// holders into the bridge's polled axes and deltas.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/aim_controls_view.h"
#include "controls/control_options.h"
#include "controls/dpad_view.h"
#include "controls/gamepad_button_view.h"
#include "controls/input_holders.h"
#include "controls/joystick_view.h"
#include "controls/overlay_input.h"
#include "controls/touch_control_view_controller.h"
#include "defaults/user_defaults.h"
#include "platform/app_bridge.h"
#include "platform/input_adapter.h"
#include "platform/posted_events.h"
#include "runloop/run_loop.h"
#include "support/counting_haptics.h"
#include "support/tempdir.h"
#include "views/finger_adapter.h"
#include "views/window.h"

#include <SDL.h>

namespace
{

// Answers the controls as the touch overlay does: presses and cells go to
// the adapter, aiming to the holder.
class OverlayStandIn final : public GamepadButtonDelegate,
							 public DPadDelegate,
							 public JoystickDelegate,
							 public AimControlsDelegate
{
public:
	void gamepadButtonTouchesBegan(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonTouchesMoved(GamepadButtonView&, const TouchSet&, const Event*) override {}
	void gamepadButtonPressed(GamepadButtonView& button, bool isMoving) override
	{
		IOSUtils::shared().handleGameControl(button.tag(), true);
		if (!isMoving)
			haptics.impactOccurred();
	}
	void gamepadButtonReleased(GamepadButtonView& button, const TouchSet&, const Event*) override
	{
		IOSUtils::shared().handleGameControl(button.tag(), false);
	}
	void gamepadButtonColorCustomizeTapped(GamepadButtonView&) override {}

	void dPadDirectionChanged(DPadView& dPad, DPadDirection) override
	{
		IOSUtils::shared().handleOverlayDPad(dPad.currentDirection());
		haptics.impactOccurred();
	}
	void dPadReleased(DPadView&) override { IOSUtils::shared().handleOverlayDPad(DPadCentre); }
	void dPadColorCustomizeTapped(DPadView&) override {}

	void joystickDidBegin() override {}
	void joystickDidEnd() override
	{
		for (intptr_t direction : {0, 1, 3, 2})
			IOSUtils::shared().handleLeftThumbstickDirectionalInput(direction, false);
	}

	void aimControlsDidBeginTouch() override {}
	void aimControlsDidMove(float dx, float dy) override
	{
		MouseInputHolder::shared().setTouchAimDeltas(dx, dy, ControlOptionsViewModel::shared().aimSensitivity.get());
	}
	void aimControlsDidTapOnce() override {}
	void aimControlsDidEndTouch() override { MouseInputHolder::shared().clearTouchAimDeltas(); }
	void aimControlsDidStopMoving() override { MouseInputHolder::shared().clearTouchAimDeltas(); }

	testsupport::CountingImpactFeedback haptics;
};

struct Key
{
	bool down;
	int code;
	bool operator==(const Key&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Key& key)
{
	return out << (key.down ? "down " : "up ") << key.code;
}

class TouchControlsRoad : public ::testing::Test
{
protected:
	void SetUp() override
	{
		JoystickInputHolder::shared() = JoystickInputHolder();
		MouseInputHolder::shared() = MouseInputHolder();
		ControlOptionsViewModel::shared().aimSensitivity.set(1.4f);
	}
	void TearDown() override
	{
		JoystickInputHolder::shared() = JoystickInputHolder();
		MouseInputHolder::shared() = MouseInputHolder();
		ControlOptionsViewModel::shared().aimSensitivity.set(1.0f);
	}

	std::vector<Key> Take()
	{
		std::vector<Key> keys;
		for (const event_t& event : posted::Events())
		{
			EXPECT_TRUE(event.type == EV_KeyDown || event.type == EV_KeyUp);
			keys.push_back({event.type == EV_KeyDown, event.data1});
		}
		posted::Events().clear();
		return keys;
	}

	template <typename ViewType>
	std::shared_ptr<ViewType> Place(std::shared_ptr<ViewType> view, const Rect& frame)
	{
		view->setPlacedByFrame(true);
		view->setFrame(frame);
		window->addSubview(view);
		return view;
	}

	std::shared_ptr<GamepadButtonView> Button(int64_t control, const Rect& frame)
	{
		auto button = std::make_shared<GamepadButtonView>(
			GamepadControl(control), GamepadButtonTypeOperationMode::normal, overlay);
		return Place(button, frame);
	}

	posted::Scope scope{0};
	FakeClock clock;
	RunLoop loop{clock};
	std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 844, 390), clock);
	std::shared_ptr<OverlayStandIn> overlay = std::make_shared<OverlayStandIn>();
};

TEST_F(TouchControlsRoad, ButtonsPostTheirKeys)
{
	struct Case
	{
		int64_t control;
		int key;
	};
	const Case cases[] = {{7, 447}, {13, 256}, {15, 1}, {28, 41}, {0, 448}, {91, 211}};
	for (const Case& c : cases)
	{
		auto button = Button(c.control, Rect(600, 200, 80, 80));
		window->touchBegan(1, {640, 240});
		window->touchEnded(1, {640, 240});
		EXPECT_EQ(Take(), (std::vector<Key>{{true, c.key}, {false, c.key}})) << c.control;
		button->removeFromSuperview();
	}
	EXPECT_EQ(overlay->haptics.taps, int(std::size(cases)));

	// A control the adapter does not know makes an "unk" key whose presses
	// reach nothing.
	auto unknown = Button(500, Rect(600, 200, 80, 80));
	EXPECT_EQ(unknown->buttonLabel()->text(), "unk");
	EXPECT_EQ(unknown->buttonType(), GamepadButtonType::keyboard);
	window->touchBegan(1, {640, 240});
	window->touchEnded(1, {640, 240});
	EXPECT_TRUE(Take().empty());
	// Nor do the D-pad's value and the first past the table.
	for (intptr_t nothing : {12, 92})
	{
		IOSUtils::shared().handleGameControl(nothing, true);
		IOSUtils::shared().handleGameControl(nothing, false);
	}
	EXPECT_TRUE(Take().empty());
}

TEST_F(TouchControlsRoad, ACancelledTouchReleasesTheButtonsKey)
{
	auto button = Button(7, Rect(600, 200, 80, 80));
	window->touchBegan(1, {640, 240});
	window->touchCancelled(1);
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 447}, {false, 447}}));

	// So does a button taken off the overlay under the finger.
	window->touchBegan(2, {640, 240});
	button->removeFromSuperview();
	window->touchEnded(2, {640, 240});
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 447}, {false, 447}}));
}

TEST_F(TouchControlsRoad, ACancelledTouchOnTheDPadReleasesEveryDirection)
{
	auto dPad = Place(std::make_shared<DPadView>(std::nullopt), Rect(100, 100, 150, 150));
	dPad->setDelegate(overlay);
	window->touchBegan(1, {175, 110});
	window->touchCancelled(1);
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 436}, {false, 436}, {false, 438}, {false, 439}, {false, 437}}));
}

TEST_F(TouchControlsRoad, TheEngineReadsTheStickAndLetsGoOfItsKeys)
{
	auto stick = Place(std::make_shared<JoystickView>(), Rect(0, 0, 422, 390));
	stick->setDelegate(overlay);
	float axes[5] = {};
	for (bool cancelled : {false, true})
	{
		window->touchBegan(1, {200, 200});
		window->touchMoved(1, {140, 200});
		IOS_HandleJoystickAxes(axes);
		// Held left: full side movement, and Axis1Plus.
		EXPECT_FLOAT_EQ(axes[3], 1);
		EXPECT_FLOAT_EQ(axes[2], 0);
		EXPECT_EQ(Take(), (std::vector<Key>{{true, 412}}));

		if (cancelled)
			window->touchCancelled(1);
		else
			window->touchEnded(1, {140, 200});
		EXPECT_EQ(JoystickInputHolder::shared().axisX, 0);
		EXPECT_EQ(JoystickInputHolder::shared().axisY, 0);
		EXPECT_EQ(Take(), (std::vector<Key>{{false, 431}, {false, 430}, {false, 428}, {false, 429}}));
		IOS_HandleJoystickAxes(axes);
		EXPECT_FLOAT_EQ(axes[3], 0);
		EXPECT_EQ(Take(), (std::vector<Key>{{false, 412}})) << cancelled;
	}
}

TEST_F(TouchControlsRoad, TheEngineReadsTheAimDeltasUntilTheFingerRests)
{
	auto aim = Place(std::make_shared<AimControlsView>(Rect(), loop), Rect(422, 0, 422, 390));
	aim->setDelegate(overlay);
	window->touchBegan(1, {600, 100});
	window->touchMoved(1, {602, 99});
	for (int pass = 0; pass < 2; pass++)
	{
		int dx = 0, dy = 0;
		IOS_GetMouseDeltas(&dx, &dy);
		EXPECT_EQ(dx, 2) << pass;
		EXPECT_EQ(dy, -1) << pass;
	}
	loop.runOnce(0.011);
	int dx = 9, dy = 9;
	IOS_GetMouseDeltas(&dx, &dy);
	EXPECT_EQ(dx, 0);
	EXPECT_EQ(dy, 0);
	window->touchEnded(1, {602, 99});
}

// The overlay itself, answering through the adapter the application
// installs at start-up, driven by SDL fingers: one key-down per press and
// one key-up, also when the window loses the focus mid-press.
TEST_F(TouchControlsRoad, SDLFingersOnTheOverlayReachTheEventRing)
{
	ASSERT_NE(SharedOverlayInput(), nullptr) << "the application installs the engine's adapter";
	testsupport::TempDir folder;
	UserDefaults store((folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced);
	auto touchControls = std::make_shared<TouchControlViewController>(
		loop, &store, std::make_unique<testsupport::CountingImpactFeedback>());
	touchControls->view()->setFrame(window->bounds());
	window->addSubview(touchControls->view());
	testing::internal::CaptureStdout();
	touchControls->viewWillAppear();
	window->layoutIfNeeded();
	testing::internal::GetCapturedStdout();
	touchControls->viewDidAppear();

	// The lower-left RT, the second control 7 of the factory layout.
	const auto controls = touchControls->controls();
	ASSERT_EQ(controls.size(), 9u);
	const Point rt = controls[6]->convertTo(controls[6]->bounds().center(), nullptr);
	auto finger = [&](Uint32 type, SDL_FingerID id, Point at) {
		SDL_Event event{};
		event.type = type;
		event.tfinger.touchId = 1;
		event.tfinger.fingerId = id;
		event.tfinger.x = float(at.x / 844);
		event.tfinger.y = float(at.y / 390);
		return event;
	};
	FingerAdapter fingers(window, [] { return std::vector<int64_t>{1}; });
	fingers.handle(finger(SDL_FINGERDOWN, 5, rt));
	for (int i = 1; i <= 5; i++)
		fingers.handle(finger(SDL_FINGERMOTION, 5, {rt.x + i, rt.y}));
	fingers.handle(finger(SDL_FINGERUP, 5, rt));
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 447}, {false, 447}}));

	fingers.handle(finger(SDL_FINGERDOWN, 6, rt));
	SDL_Event focus{};
	focus.type = SDL_WINDOWEVENT;
	focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	fingers.handle(focus);
	fingers.handle(finger(SDL_FINGERUP, 6, rt));
	EXPECT_EQ(Take(), (std::vector<Key>{{true, 447}, {false, 447}}));
}

}
