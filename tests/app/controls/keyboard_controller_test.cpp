// The keyboard controller over a window of 844 x 390 points on a fake
// clock, with its own notification centre, pad set, gyroscope, store and
// dialogs: which of halves, overlay controls and option row show after each
// event, the layer key and the latches across both halves, the opacity
// slider, Escape's timed release, folding the row, hit testing, dragging a
// half, the settings screen, and one controller per process however often
// a window is made.

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/input_holders.h"
#include "controls/keyboard_controller.h"
#include "controls/keyboard_layouts.h"
#include "defaults/user_defaults.h"
#include "keyboard_fixture.h"
#include "recording_overlay_input.h"
#include "support/counting_haptics.h"
#include "support/tempdir.h"
#include "touch_fixture.h"

namespace
{

using Calls = std::vector<std::string>;

class StillGyro final : public GyroSource
{
public:
	bool isGyroAvailable() const override { return available; }
	bool isGyroActive() const override { return active; }
	void setGyroUpdateInterval(TimeInterval) override {}
	void startGyroUpdates(Handler) override { active = true; }
	void stopGyroUpdates() override { active = false; }

	bool available = false;
	bool active = false;
};

class RecordingOptionsScreens final : public ControlOptionsPresenter
{
public:
	void presentControlOptions(std::function<void()> dismissClosure, bool animated) override
	{
		calls.push_back(animated ? "present animated" : "present");
		closeByUser = std::move(dismissClosure);
	}
	void dismissControlOptions(bool animated) override { calls.push_back(animated ? "dismiss animated" : "dismiss"); }

	Calls calls;
	std::function<void()> closeByUser;
};

class KeyboardControllerTest : public TouchFixture
{
protected:
	void SetUp() override { options.gyroEnabled.set(true); }

	std::shared_ptr<EmulatorKeyboardController> Make()
	{
		EmulatorKeyboardController::Environment environment;
		environment.loop = &loop;
		environment.center = &center;
		environment.controllers = &handler;
		environment.gyroSource = &gyro;
		environment.options = &options;
		environment.presenter = &screens;
		environment.store = &store;
		environment.dialogs = &dialogs;
		environment.haptics = std::make_unique<testsupport::CountingImpactFeedback>();
		environment.touchesAvailable = [this] { return touchScreen; };
		auto made = std::make_shared<EmulatorKeyboardController>(leftKeyboardModel(), rightKeyboardModel(), std::move(environment));
		for (const auto& model : {made->leftKeyboardModel(), made->rightKeyboardModel()})
		{
			model->setDelegate(keys);
			model->setModifierDelegate(keys);
		}
		return made;
	}

	// A controller over the window, shown as the window-creation hook shows it.
	std::shared_ptr<EmulatorKeyboardController> Shown()
	{
		auto made = Make();
		testing::internal::CaptureStdout();
		made->attachTo(window);
		testing::internal::GetCapturedStdout();
		return made;
	}

	// Where the view is on screen now, as the user sees it.
	Point Centre(const View& view)
	{
		window->layoutIfNeeded();
		return InWindow(view, view.bounds().center());
	}
	void TapOn(const View& view) { Tap(Centre(view)); }
	bool ControlsHidden(const EmulatorKeyboardController& controller) const
	{
		const auto controls = controller.touchControlsVC()->controls();
		EXPECT_FALSE(controls.empty());
		return std::all_of(controls.begin(), controls.end(), [](const auto& control) { return control->isHidden(); });
	}
	// The keyboard button, then the key with the label in the left half.
	KeyboardButton& LeftKey(EmulatorKeyboardController& controller, const std::string& label, bool alternate = false)
	{
		const auto& half = controller.leftKeyboardView();
		KeyboardButton* key = FindKey(alternate ? *half->alternateKeyRowsStackView() : *half->keyRowsStackView(), label);
		EXPECT_NE(key, nullptr) << label;
		return *key;
	}

	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced};
	ControlOptionsViewModel options{store};
	NotificationCenter center;
	GameControllers pads{center};
	HeldKeyLedger ledger;
	GameControllerHandler handler{pads, center, options, ledger};
	StillGyro gyro;
	RecordingOptionsScreens screens;
	DialogPresenter dialogs{Size{844, 390}};
	RecordingOverlayInput input;
	std::shared_ptr<RecordingKeys> keys = std::make_shared<RecordingKeys>();
	// Whether touches come on the machine (a touch screen, or a finger seen).
	bool touchScreen = true;
};

TEST_F(KeyboardControllerTest, ShowsOverlayAndOptionRowFirstAndTakesNoTouchItself)
{
	auto controller = Shown();
	const View& root = *controller->view();
	EXPECT_TRUE(controller->leftKeyboardView()->isHidden());
	EXPECT_TRUE(controller->rightKeyboardView()->isHidden());
	EXPECT_FALSE(controller->touchControlsView()->isHidden());
	EXPECT_FALSE(controller->optionsStack()->isHidden());
	EXPECT_FALSE(ControlsHidden(*controller));
	EXPECT_EQ(handler.delegate(), controller.get());
	EXPECT_EQ(controller->leftKeyboardView()->frame(), Rect(0, 80, 260, 310));
	EXPECT_EQ(controller->rightKeyboardView()->frame(), Rect(584, 80, 260, 310));
	// Six buttons of 50, 8 apart, centred 4 below the top.
	EXPECT_EQ(controller->optionsStack()->frame(), Rect(252, 4, 340, 50));

	// Without the overlay's view, only the option row and the halves take
	// touches; far outside nothing does.
	controller->touchControlsView()->setHidden(true);
	auto* rootView = controller->view().get();
	EXPECT_EQ(rootView->hitTest({422, 200}, nullptr), nullptr);
	EXPECT_EQ(rootView->hitTest({-5000, 1e9}, nullptr), nullptr);
	EXPECT_EQ(rootView->hitTest(root.convertFrom(Centre(*controller->escButton()), nullptr), nullptr),
		controller->escButton().get());
	TapOn(*controller->toggleButton());
	KeyboardButton& q = LeftKey(*controller, "q");
	EXPECT_EQ(rootView->hitTest(root.convertFrom(Centre(q), nullptr), nullptr), &q);
}

TEST_F(KeyboardControllerTest, KeyboardButtonThenAimAreaThenControllerInput)
{
	auto controller = Shown();
	std::vector<bool> told;
	auto listener = controller->touchControlsVC()->onControlsVisibilityChange;
	controller->touchControlsVC()->onControlsVisibilityChange = [&](bool hidden) {
		told.push_back(hidden);
		listener(hidden);
	};

	TapOn(*controller->toggleButton());
	EXPECT_FALSE(controller->leftKeyboardView()->isHidden());
	EXPECT_FALSE(controller->rightKeyboardView()->isHidden());
	EXPECT_TRUE(ControlsHidden(*controller));
	EXPECT_TRUE(told.empty()) << "the overlay hid its controls silently";
	EXPECT_FALSE(controller->optionsStack()->isHidden());
	EXPECT_TRUE(controller->customizeControlsButton()->isHidden());
	const auto& front = controller->view()->subviews();
	EXPECT_EQ(front[front.size() - 1], controller->rightKeyboardView());
	EXPECT_EQ(front[front.size() - 2], controller->leftKeyboardView());

	// A touch on the aim area, where no half lies.
	Tap({422, 200});
	EXPECT_FALSE(ControlsHidden(*controller));
	EXPECT_TRUE(controller->leftKeyboardView()->isHidden());
	EXPECT_TRUE(controller->rightKeyboardView()->isHidden());
	EXPECT_FALSE(controller->optionsStack()->isHidden());
	EXPECT_EQ(told, (std::vector<bool>{false}));

	TapOn(*controller->toggleButton());
	center.post(VLMNotificationName::gameControllerDidInput);
	EXPECT_TRUE(controller->leftKeyboardView()->isHidden());
	EXPECT_TRUE(controller->rightKeyboardView()->isHidden());
	EXPECT_TRUE(ControlsHidden(*controller));
	EXPECT_TRUE(controller->optionsStack()->isHidden());

	controller->controllerDidDisconnect();
	EXPECT_FALSE(ControlsHidden(*controller));
	EXPECT_FALSE(controller->optionsStack()->isHidden());
	EXPECT_TRUE(controller->leftKeyboardView()->isHidden());

	// The touch-control button flips each control on its own: the ones the
	// keyboard hid come back, and the halves go.
	TapOn(*controller->toggleButton());
	TapOn(*controller->toggleVirtualControllerButton());
	EXPECT_FALSE(ControlsHidden(*controller));
	EXPECT_TRUE(controller->leftKeyboardView()->isHidden());
	EXPECT_FALSE(controller->customizeControlsButton()->isHidden());
}

// On a machine no touch has come from, the controls and the option row
// would only lie over the game: hidden from the start, and after a pad went,
// until the first touch on either half of the window; then as anywhere.
TEST_F(KeyboardControllerTest, WithoutATouchScreenTheControlsWaitForTheFirstTouch)
{
	for (const Point touch : {Point{422, 200}, Point{100, 100}})
	{
		SCOPED_TRACE(testing::Message() << "first touch at " << touch.x << "," << touch.y);
		touchScreen = false;
		auto controller = Shown();
		EXPECT_TRUE(ControlsHidden(*controller));
		EXPECT_TRUE(controller->optionsStack()->isHidden());
		EXPECT_TRUE(controller->leftKeyboardView()->isHidden());
		controller->controllerDidConnect();
		controller->controllerDidDisconnect();
		EXPECT_TRUE(ControlsHidden(*controller));
		EXPECT_TRUE(controller->optionsStack()->isHidden());

		Tap(touch);
		touchScreen = true;
		EXPECT_FALSE(ControlsHidden(*controller));
		EXPECT_FALSE(controller->optionsStack()->isHidden());
		controller->pressesBegan(1);
		EXPECT_TRUE(ControlsHidden(*controller));
		controller->controllerDidConnect();
		controller->controllerDidDisconnect();
		EXPECT_FALSE(ControlsHidden(*controller));
		controller->view()->removeFromSuperview();
	}
}

TEST_F(KeyboardControllerTest, LayerKeySwitchesBothHalvesOnReleaseOnly)
{
	auto controller = Shown();
	TapOn(*controller->toggleButton());
	const auto& left = *controller->leftKeyboardView();
	const auto& right = *controller->rightKeyboardView();
	KeyboardButton& fn = LeftKey(*controller, "Fn");

	// A cancelled touch switches nothing.
	window->touchBegan(1, Centre(fn));
	window->cancelAllTouches();
	EXPECT_FALSE(left.keyRowsStackView()->isHidden());

	TapOn(LeftKey(*controller, "SHIFT"));
	window->touchBegan(1, Centre(fn));
	EXPECT_FALSE(left.keyRowsStackView()->isHidden()) << "the layer key acts on release";
	window->touchEnded(1, Centre(fn));
	EXPECT_TRUE(left.keyRowsStackView()->isHidden());
	EXPECT_FALSE(left.alternateKeyRowsStackView()->isHidden());
	EXPECT_TRUE(right.keyRowsStackView()->isHidden());
	EXPECT_FALSE(right.alternateKeyRowsStackView()->isHidden());
	// The other layer's Shift shows the latch at once, and releases it.
	KeyboardButton& otherShift = LeftKey(*controller, "SHIFT", true);
	EXPECT_TRUE(otherShift.isSelected());
	TapOn(otherShift);
	EXPECT_EQ(keys->calls, (Calls{"latch 42", "unlatch 42"})) << "the layer key reaches no listener";
	EXPECT_FALSE(LeftKey(*controller, "SHIFT").isSelected()) << "both layers' Shift buttons follow";

	TapOn(LeftKey(*controller, "Fn", true));
	EXPECT_FALSE(left.keyRowsStackView()->isHidden());
	EXPECT_FALSE(right.keyRowsStackView()->isHidden());
	EXPECT_TRUE(right.alternateKeyRowsStackView()->isHidden());
}

TEST_F(KeyboardControllerTest, SliderSetsBothHalvesNoLowerThanATenth)
{
	auto controller = Shown();
	TapOn(*controller->toggleButton());
	TapOn(LeftKey(*controller, "Fn"));
	Slider* slider = FindView<Slider>(*controller->leftKeyboardView()->alternateKeyRowsStackView());
	ASSERT_NE(slider, nullptr);
	const Point start = Centre(*slider);
	window->touchBegan(1, start);
	window->touchMoved(1, InWindow(*slider, {-100, 5}));
	window->touchEnded(1, InWindow(*slider, {-100, 5}));
	EXPECT_FLOAT_EQ(slider->value(), 0.1f);
	EXPECT_DOUBLE_EQ(controller->leftKeyboardView()->alpha(), double(0.1f));
	EXPECT_DOUBLE_EQ(controller->rightKeyboardView()->alpha(), double(0.1f));
	// Still touchable at its faintest.
	KeyboardButton& f1 = LeftKey(*controller, "F1", true);
	EXPECT_EQ(controller->view()->hitTest(Centre(f1), nullptr), &f1);
}

TEST_F(KeyboardControllerTest, EscapeGoesUpAFifthOfASecondAfterItsPress)
{
	auto controller = Shown();
	const Point at = Centre(*controller->escButton());
	window->touchBegan(1, at);
	clock.advance(0.05);
	window->touchEnded(1, at);
	EXPECT_EQ(input.calls, (Calls{"button down MENU"}));

	// A second tap held for a second still goes up 0.2 s after it lifts.
	clock.advance(0.18);
	loop.runOnce(0);
	EXPECT_EQ(input.calls, (Calls{"button down MENU"}));
	clock.advance(0.03);
	loop.runOnce(0);
	EXPECT_EQ(input.calls, (Calls{"button down MENU", "button up MENU"}));

	input.calls.clear();
	window->touchBegan(2, at);
	clock.advance(1.0);
	loop.runOnce(0);
	EXPECT_TRUE(input.calls.empty()) << "a button acts when the finger lifts inside it";
	window->touchEnded(2, at);
	clock.advance(0.21);
	loop.runOnce(0);
	EXPECT_EQ(input.calls, (Calls{"button down MENU", "button up MENU"}));
}

TEST_F(KeyboardControllerTest, FoldingLeavesOnlyTheFoldButton)
{
	auto controller = Shown();
	TapOn(*controller->toggleButton());
	const std::shared_ptr<Button> others[] = {controller->escButton(), controller->controlOptionsButton(),
		controller->toggleButton(), controller->toggleVirtualControllerButton(), controller->customizeControlsButton()};
	Button& fold = *controller->hideRevealControlsButton();

	TapOn(fold);
	for (const auto& other : others)
		EXPECT_TRUE(other->isHidden());
	EXPECT_DOUBLE_EQ(fold.alpha(), 0.2);
	EXPECT_EQ(fold.image(), Image::systemSymbol("chevron.right.circle"));
	EXPECT_EQ(controller->optionsStack()->frame(), Rect(397, 4, 50, 50));

	TapOn(fold);
	for (const auto& other : others)
		EXPECT_FALSE(other->isHidden()) << "the layout-edit button comes back too";
	EXPECT_DOUBLE_EQ(fold.alpha(), 0.4);
	EXPECT_EQ(controller->optionsStack()->frame().size.width, 340);
}

TEST_F(KeyboardControllerTest, DraggingAHalfMovesOnlyThatHalf)
{
	auto controller = Shown();
	TapOn(*controller->toggleButton());
	const auto& left = controller->leftKeyboardView();
	const Rect rightBefore = controller->rightKeyboardView()->frame();
	const Point handle = Centre(*left->dragMeView());
	window->touchBegan(1, handle);
	for (int step = 1; step <= 5; step++)
		window->touchMoved(1, Point{handle.x + 20.0 * step, handle.y - 10.0 * step});
	window->touchEnded(1, Point{handle.x + 100, handle.y - 50});
	EXPECT_EQ(left->frame(), Rect(100, 30, 260, 310));
	EXPECT_EQ(controller->rightKeyboardView()->frame(), rightBefore);
	// A later layout keeps the half where the user put it.
	controller->view()->setNeedsLayout();
	window->layoutIfNeeded();
	EXPECT_EQ(left->frame(), Rect(100, 30, 260, 310));
}

TEST_F(KeyboardControllerTest, ClosingTheSettingsStartsTheGyroscope)
{
	auto controller = Shown();
	EXPECT_FALSE(gyro.active) << "no gyroscope yet";
	TapOn(*controller->controlOptionsButton());
	ASSERT_EQ(screens.calls, (Calls{"present animated"}));
	gyro.available = true;
	screens.closeByUser();
	EXPECT_EQ(screens.calls, (Calls{"present animated", "dismiss animated"}));
	EXPECT_TRUE(gyro.active);
}

TEST_F(KeyboardControllerTest, OneControllerFollowsEachNewWindow)
{
	int made = 0;
	KeyboardControllerHost host([&] {
		made++;
		return Make();
	});
	const size_t observersBefore = center.observerCount();
	EmulatorKeyboardController& first = host.windowCreated(window);
	const size_t observersAfter = center.observerCount();
	EXPECT_GT(observersAfter, observersBefore);

	auto second = std::make_shared<Window>(Rect(0, 0, 1000, 500), clock);
	EmulatorKeyboardController& again = host.windowCreated(second);
	EXPECT_EQ(&again, &first);
	EXPECT_EQ(made, 1);
	EXPECT_EQ(center.observerCount(), observersAfter);
	EXPECT_EQ(first.view()->superview(), second.get());
	EXPECT_TRUE(std::none_of(window->subviews().begin(), window->subviews().end(),
		[&](const auto& view) { return view == first.view(); }));
	EXPECT_EQ(first.view()->frame(), Rect(0, 0, 1000, 500));
	EXPECT_EQ(first.rightKeyboardView()->frame(), Rect(740, 190, 260, 310));

	// One press goes out once.
	TapOn(*first.escButton());
	EXPECT_TRUE(input.calls.empty()) << "the old window no longer holds it";
	second->touchBegan(1, Centre(*first.escButton()));
	second->touchEnded(1, Centre(*first.escButton()));
	EXPECT_EQ(input.calls, (Calls{"button down MENU"}));
}

}
