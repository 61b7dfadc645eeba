// The touch overlay on a window of 844 x 390 points on a fake clock, over a
// store of its own: the factory layout and its recording as "Default", the
// display of stored profiles (bad values included), the guide's timing, and
// the roads of fingers on buttons, the D-pad, the stick and the aim area
// into the engine's adapter through the held-key ledger.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <limits>

#include "controls/control_options.h"
#include "controls/default_control_layout.h"
#include "controls/input_holders.h"
#include "controls/touch_control_view_controller.h"
#include "defaults/user_defaults.h"
#include "recording_overlay_input.h"
#include "support/counting_haptics.h"
#include "support/tempdir.h"
#include "touch_fixture.h"
#include "views/finger_adapter.h"

namespace
{

using Calls = std::vector<std::string>;

class OverlayTest : public TouchFixture
{
protected:
	void TearDown() override
	{
		ControlOptionsViewModel::shared().touchControlHapticFeedback.set(true);
		ControlOptionsViewModel::shared().enableTouchControlsGuideOverlay.set(true);
		ControlOptionsViewModel::shared().touchButtonDraggingToAim.set(true);
		MouseInputHolder::shared().clearTouchAimDeltas();
	}

	// A new overlay brought on screen as its host does; what it prints is
	// kept in printed.
	std::shared_ptr<TouchControlViewController> Show()
	{
		auto counting = std::make_unique<testsupport::CountingImpactFeedback>();
		haptics = counting.get();
		auto overlay = std::make_shared<TouchControlViewController>(loop, &store, std::move(counting));
		overlay->onControlsVisibilityChange = [this](bool hidden) { visibility.push_back(hidden); };
		const std::shared_ptr<View>& root = overlay->view();
		root->setFrame(window->bounds());
		window->addSubview(root);
		testing::internal::CaptureStdout();
		overlay->viewWillAppear();
		window->layoutIfNeeded();
		printed = testing::internal::GetCapturedStdout();
		overlay->viewDidAppear();
		return overlay;
	}

	// The store holding one profile, named last used.
	void Store(const GamepadButtonLayoutProfile& profile)
	{
		GamepadButtonProfileManager(store).saveProfile(profile, true);
	}

	static Point Centre(const View& view) { return view.convertTo(view.bounds().center(), nullptr); }

	// A finger down on the point, moved by 1 point a few times, kept down.
	void PressAndSlide(Point at, int moves, Window::TouchId id = 1)
	{
		window->touchBegan(id, at);
		for (int i = 1; i <= moves; i++)
		{
			clock.advance(0.016);
			window->touchMoved(id, {at.x + i, at.y});
		}
	}

	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced};
	RecordingOverlayInput input;
	testsupport::CountingImpactFeedback* haptics = nullptr;
	std::vector<bool> visibility;
	std::string printed;
};

TEST_F(OverlayTest, FreshStoreShowsTheFactoryLayoutAndRecordsItAsDefault)
{
	auto overlay = Show();
	EXPECT_EQ(printed, "Creating default control positions...\n");

	// The nine controls at the rule's frames for 844 x 390, at full opacity.
	struct Expected
	{
		int64_t tag;
		Rect frame;
	};
	const Expected expected[] = {
		{0, {704, 170, 80, 80}}, {1, {704, 90, 80, 80}}, {7, {628, 150, 80, 80}}, {3, {552, 138, 80, 80}},
		{5, {600, 62, 80, 80}}, {6, {48, 154, 80, 80}}, {7, {144, 154, 80, 80}}, {12, {60, 12, 150, 150}},
		{4, {206, 62, 80, 80}},
	};
	auto controls = overlay->controls();
	ASSERT_EQ(controls.size(), std::size(expected));
	for (size_t i = 0; i < controls.size(); i++)
	{
		EXPECT_EQ(controls[i]->tag(), expected[i].tag) << i;
		EXPECT_EQ(controls[i]->frame(), expected[i].frame) << i;
		EXPECT_EQ(controls[i]->alpha(), 1) << i;
	}

	// Recorded once, in creation order, after the first layout pass.
	const auto profiles = GamepadButtonProfileManager(store).loadProfilesByName();
	ASSERT_EQ(profiles.size(), 1u);
	const GamepadButtonLayoutProfile& recorded = profiles.at("Default");
	ASSERT_EQ(recorded.positions.size(), std::size(expected));
	for (size_t i = 0; i < recorded.positions.size(); i++)
		EXPECT_EQ(recorded.positions[i], (GamepadButtonPosition{expected[i].tag, float(expected[i].frame.origin.x),
											 float(expected[i].frame.origin.y)}))
			<< i;
	EXPECT_TRUE(recorded.colors.empty());
	EXPECT_TRUE(recorded.sizes.empty());
	EXPECT_EQ(recorded.opacity, 0.8f);
	EXPECT_EQ(store.string("profileLastUsed"), "Default");
	EXPECT_FALSE(overlay->needsSavingOfDefaultControls());

	// The next run's window is 1280 x 720 (a desktop window's size is not
	// fixed): the recorded layout keeps each control as far from its nearer
	// edges as the factory layout would, and shows it at the profile's
	// opacity.
	window->setFrame(Rect(0, 0, 1280, 720));
	auto wider = Show();
	controls = wider->controls();
	ASSERT_EQ(controls.size(), std::size(expected));
	for (size_t i = 0; i < controls.size(); i++)
	{
		Rect frame = expected[i].frame;
		if (frame.midX() > 844 / 2)
			frame.origin.x += 1280 - 844;
		frame.origin.y += 720 - 390;
		EXPECT_EQ(controls[i]->frame(), frame) << i;
		EXPECT_FLOAT_EQ(float(controls[i]->alpha()), 0.8f) << i;
	}
	const auto bytes = store.data("controlProfiles");
	window->setFrame(Rect(0, 0, 900, 400));
	window->layoutIfNeeded();
	EXPECT_EQ(store.data("controlProfiles"), bytes) << "a later layout pass records nothing";

	// The next appearance: the stored profile, at its opacity and sizes.
	overlay->view()->removeFromSuperview();
	window->setFrame(Rect(0, 0, 844, 390));
	auto next = Show();
	EXPECT_EQ(printed, "");
	controls = next->controls();
	ASSERT_EQ(controls.size(), std::size(expected));
	for (size_t i = 0; i < controls.size(); i++)
	{
		EXPECT_EQ(controls[i]->frame(), expected[i].frame) << i;
		EXPECT_FLOAT_EQ(float(controls[i]->alpha()), 0.8f) << i;
		EXPECT_TRUE(controls[i]->placedByFrame()) << i;
	}
}

TEST_F(OverlayTest, FactoryLayoutFollowsTheContainerAndTakesNoDelegatesWhenGivenNone)
{
	View container(Rect(0, 0, 1280, 720));
	testing::internal::CaptureStdout();
	const auto controls = createDefaultControls(container);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating default control positions...\n");
	ASSERT_EQ(controls.size(), 9u);
	// A keeps 60 and 140 points from the corner; the D-pad 60 from the left.
	EXPECT_EQ(controls[0]->frame(), Rect(1280 - 60 - 80, 720 - 140 - 80, 80, 80));
	EXPECT_EQ(controls[7]->frame().origin, Point(60, 720 - 390 + 12));
	for (const auto& control : controls)
	{
		EXPECT_FALSE(control->placedByFrame());
		if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
		{
			EXPECT_TRUE(button->delegate().expired());
		}
		else
			EXPECT_TRUE(dynamic_cast<DPadView&>(*control).delegate().expired());
	}
}

TEST_F(OverlayTest, StoredProfilesShowWithTheirSizesColoursAndSafeValues)
{
	const float infinity = std::numeric_limits<float>::infinity();
	struct Case
	{
		const char* name;
		GamepadButtonLayoutProfile profile;
		std::vector<Rect> frames;
		std::vector<std::optional<Color>> colors;
	};
	const Case cases[] = {
		{"first size and two colours of five",
			{"Mine", {{0, 10, 20}, {1, 100, 20}, {12, 200, 20}, {3, 400, 20}, {500, 500, 20}},
				{{1, 0, 0, 1}, {0, 0, 1, 0.5}}, {120}, 0.7f, Date{}},
			{{10, 20, 120, 120}, {100, 20, 80, 80}, {200, 20, 150, 150}, {400, 20, 80, 80}, {500, 20, 80, 80}},
			{Color{1, 0, 0, 1}, Color{0, 0, 1, 0.5}, std::nullopt, std::nullopt, std::nullopt}},
		{"sizes that are no number, negative or huge, an endless origin",
			{"Bad", {{0, infinity, 10}, {1, 100, -infinity}, {2, 5000, 5000}},  {},
				{std::nan(""), -5, 1e9}, 1, Date{}},
			{{0, 10, 80, 80}, {100, 0, 80, 80}, {544, 90, 300, 300}},
			{std::nullopt, std::nullopt, std::nullopt}},
	};
	for (const Case& c : cases)
	{
		Store(c.profile);
		auto overlay = Show();
		const auto controls = overlay->controls();
		ASSERT_EQ(controls.size(), c.frames.size()) << c.name;
		for (size_t i = 0; i < controls.size(); i++)
		{
			EXPECT_EQ(controls[i]->frame(), c.frames[i]) << c.name << ", control " << i;
			EXPECT_TRUE(window->bounds().contains(controls[i]->frame().origin)) << c.name << ", control " << i;
			EXPECT_FLOAT_EQ(float(controls[i]->alpha()), c.profile.opacity) << c.name;
			EXPECT_EQ(dynamic_cast<CustomizableColor&>(*controls[i]).customizedColor(), c.colors[i])
				<< c.name << ", control " << i;
		}
		// The stored profile itself is not changed.
		EXPECT_EQ(GamepadButtonProfileManager(store).loadProfilesByName().at(c.profile.name).sizes.size(),
			c.profile.sizes.size());
		overlay->view()->removeFromSuperview();
	}
}

TEST_F(OverlayTest, LastUsedNameOfADeletedProfileShowsTheUsersOwnDefault)
{
	GamepadButtonProfileManager(store).saveProfile({"Default", {{0, 10, 10}, {1, 100, 10}, {12, 200, 10}}, {}, {}, 1, Date{}}, false);
	store.set("profileLastUsed", "Gone");
	const auto bytes = store.data("controlProfiles");
	auto overlay = Show();
	EXPECT_EQ(printed, "");
	EXPECT_EQ(overlay->controls().size(), 3u);
	EXPECT_EQ(store.data("controlProfiles"), bytes);
	EXPECT_EQ(store.string("profileLastUsed"), "Gone");
}

TEST_F(OverlayTest, UnreadableStoreShowsTheFactoryLayoutAndKeepsTheStoredBytes)
{
	const PropertyValue::Data damaged{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x55};
	store.set("controlProfiles", damaged);
	auto overlay = Show();
	EXPECT_NE(printed.find("Creating default control positions..."), std::string::npos);
	EXPECT_NE(printed.find("could not be read"), std::string::npos) << printed;
	EXPECT_EQ(overlay->controls().size(), 9u);
	EXPECT_EQ(store.data("controlProfiles.unreadable"), damaged);
	EXPECT_EQ(GamepadButtonProfileManager(store).loadProfilesByName().size(), 1u);
}

TEST_F(OverlayTest, GuideFadesInOnceAfterTheIdleTimeAndInputHidesItForGood)
{
	auto overlay = Show();
	const auto& guide = overlay->guideOverlayView();
	EXPECT_EQ(guide->moveOverlay()->frame(), Rect(2, 2, 416, 386));
	EXPECT_EQ(guide->aimOverlay()->frame(), Rect(426, 2, 416, 386));

	clock.advance(3.0);
	loop.runOnce(0);
	EXPECT_TRUE(guide->isHidden()) << "3 s is within the idle time";
	clock.advance(3.0);
	loop.runOnce(0);
	EXPECT_FALSE(guide->isHidden()) << "shown at 6 s";
	ASSERT_NE(guide->animation("opacity"), nullptr);
	EXPECT_EQ(guide->animation("opacity")->duration, 0.5);
	EXPECT_EQ(overlay->guideNumberOfTimesShown(), 1);
	EXPECT_FALSE(overlay->guideTimer()->isValid());

	Tap(Centre(*overlay->controls()[0]));
	EXPECT_TRUE(guide->isHidden());
	for (int i = 0; i < 5; i++)
	{
		clock.advance(3.0);
		loop.runOnce(0);
	}
	EXPECT_TRUE(guide->isHidden()) << "never shown twice";
}

// Someone playing with keys hid the controls: however long no control is
// touched, the hint does not come over the game; shown again, the controls
// get it after the idle time.
TEST_F(OverlayTest, GuideWaitsWhileTheControlsAreHidden)
{
	auto overlay = Show();
	overlay->setControlsHidden(true, true);
	for (int i = 0; i < 4; i++)
	{
		clock.advance(3.0);
		loop.runOnce(0);
	}
	EXPECT_TRUE(overlay->guideOverlayView()->isHidden());
	EXPECT_EQ(overlay->guideNumberOfTimesShown(), 0);
	overlay->setControlsHidden(false, true);
	clock.advance(3.0);
	loop.runOnce(0);
	EXPECT_FALSE(overlay->guideOverlayView()->isHidden());
}

TEST_F(OverlayTest, GuideSwitchedOffAtTheFirstTickStopsForGood)
{
	ControlOptionsViewModel::shared().enableTouchControlsGuideOverlay.set(false);
	auto overlay = Show();
	clock.advance(3.0);
	loop.runOnce(0);
	EXPECT_FALSE(overlay->guideTimer()->isValid());
	ControlOptionsViewModel::shared().enableTouchControlsGuideOverlay.set(true);
	for (int i = 0; i < 4; i++)
	{
		clock.advance(3.0);
		loop.runOnce(0);
	}
	EXPECT_TRUE(overlay->guideOverlayView()->isHidden());
	EXPECT_EQ(overlay->guideNumberOfTimesShown(), 0);
}

TEST_F(OverlayTest, ButtonPressGivesOneKeyDownOneTapAndOneKeyUp)
{
	for (const bool hapticsOn : {true, false})
	{
		ControlOptionsViewModel::shared().touchControlHapticFeedback.set(hapticsOn);
		auto overlay = Show();
		input.calls.clear();
		PressAndSlide(Centre(*overlay->controls()[0]), 5);
		EXPECT_EQ(input.calls, Calls{"down 0"}) << "haptics " << hapticsOn;
		EXPECT_EQ(haptics->taps, hapticsOn ? 1 : 0);
		window->touchEnded(1, Centre(*overlay->controls()[0]));
		EXPECT_EQ(input.calls, (Calls{"down 0", "up 0"})) << "haptics " << hapticsOn;
		overlay->view()->removeFromSuperview();
	}
}

TEST_F(OverlayTest, HeldKeysGoUpExactlyOnceWhateverEndsThePress)
{
	struct Case
	{
		const char* name;
		std::function<void(TouchControlViewController&)> interrupt;
	};
	const Case cases[] = {
		{"the window loses its touches", [this](TouchControlViewController&) { window->cancelAllTouches(); }},
		{"the controls are hidden", [](TouchControlViewController& overlay) { overlay.setControlsHidden(true, true); }},
		{"the controls are toggled away", [](TouchControlViewController& overlay) { overlay.toggleControlsVisibility(); }},
		{"the overlay disappears", [](TouchControlViewController& overlay) { overlay.viewDidDisappear(); }},
		{"the controls are rebuilt", [](TouchControlViewController& overlay) { overlay.loadControls(); }},
	};
	for (const Case& c : cases)
	{
		auto overlay = Show();
		input.calls.clear();
		const Point a = Centre(*overlay->controls()[0]);
		PressAndSlide(a, 2);
		c.interrupt(*overlay);
		EXPECT_EQ(input.calls, (Calls{"down 0", "up 0"})) << c.name;
		window->touchMoved(1, {a.x + 4, a.y});
		window->touchEnded(1, a);
		EXPECT_EQ(input.calls, (Calls{"down 0", "up 0"})) << c.name << ": the later lift posts nothing";
		overlay->view()->removeFromSuperview();
		visibility.clear();
	}
}

TEST_F(OverlayTest, TwoButtonsOfOneControlReleaseTheKeyWithTheLastFinger)
{
	auto overlay = Show();
	const auto controls = overlay->controls();
	ASSERT_EQ(controls[2]->tag(), 7);
	ASSERT_EQ(controls[6]->tag(), 7);
	input.calls.clear();
	window->touchBegan(1, Centre(*controls[2]));
	window->touchBegan(2, Centre(*controls[6]));
	window->touchEnded(1, Centre(*controls[2]));
	EXPECT_EQ(input.calls, Calls{"down 7"});
	window->touchEnded(2, Centre(*controls[6]));
	EXPECT_EQ(input.calls, (Calls{"down 7", "up 7"}));
	EXPECT_EQ(haptics->taps, 2);
}

TEST_F(OverlayTest, ButtonsOverTheAimAreaAimWhileSliding)
{
	auto overlay = Show();
	const auto controls = overlay->controls();
	struct Case
	{
		const char* name;
		size_t control;
		bool draggingToAim;
		bool aims;
	};
	const Case cases[] = {
		{"A in the right half", 0, true, true},
		{"A with the option off", 0, false, false},
		{"LT in the left half", 5, true, false},
	};
	for (const Case& c : cases)
	{
		ControlOptionsViewModel::shared().touchButtonDraggingToAim.set(c.draggingToAim);
		MouseInputHolder::shared().clearTouchAimDeltas();
		const Point at = Centre(*controls[c.control]);
		bool aimed = false;
		window->touchBegan(1, at);
		for (int i = 1; i <= 3; i++)
		{
			window->touchMoved(1, {at.x + 3 * i, at.y});
			aimed = aimed || MouseInputHolder::shared().deltaX != 0;
		}
		EXPECT_EQ(aimed, c.aims) << c.name;
		window->touchEnded(1, {at.x + 9, at.y});
		EXPECT_EQ(MouseInputHolder::shared().deltaX, 0) << c.name << ": the lift ends the aiming";
		loop.runOnce(0.05);
	}
}

TEST_F(OverlayTest, DPadStickAndAimAreaReportThroughTheOverlay)
{
	auto overlay = Show();
	const auto& dPad = *overlay->controls()[7];
	input.calls.clear();
	window->touchBegan(1, dPad.convertTo({75, 25}, nullptr));
	window->touchMoved(1, dPad.convertTo({25, 75}, nullptr));
	window->touchEnded(1, dPad.convertTo({25, 75}, nullptr));
	EXPECT_EQ(input.calls, (Calls{"dpad 1", "dpad 3", "dpad 4"}));
	EXPECT_EQ(haptics->taps, 2);

	// Touching the stick or the aim area while the controls are hidden shows
	// them and tells the host.
	for (const Point at : {Point{400, 300}, Point{500, 330}})
	{
		overlay->setControlsHidden(true, false);
		EXPECT_EQ(visibility.back(), true);
		input.calls.clear();
		window->touchBegan(2, at);
		EXPECT_EQ(visibility.back(), false);
		for (const auto& control : overlay->controls())
			EXPECT_FALSE(control->isHidden());
		window->touchEnded(2, at);
	}
	EXPECT_EQ(input.calls, Calls{});
	window->touchBegan(3, {300, 300});
	window->touchEnded(3, {300, 300});
	EXPECT_EQ(input.calls, (Calls{"stick up 0", "stick up 1", "stick up 3", "stick up 2"}));
}

TEST_F(OverlayTest, WithoutTheEnginesAdapterResponsesDoNothing)
{
	auto overlay = Show();
	SetOverlayInput(nullptr);
	const auto before = overlay->lastTouchTime();
	clock.advance(1.0);
	Tap(Centre(*overlay->controls()[0]));
	Tap(Centre(*overlay->controls()[7]));
	EXPECT_EQ(haptics->taps, 0);
	EXPECT_EQ(overlay->lastTouchTime(), before);
	EXPECT_EQ(input.calls, Calls{});
	SetOverlayInput(&input);
}

// Fingers from SDL through the adapter onto the overlay.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, Point at, const Window& window)
{
	SDL_Event event{};
	event.type = type;
	event.tfinger.touchId = 3;
	event.tfinger.fingerId = finger;
	event.tfinger.x = float(at.x / window.bounds().size.width);
	event.tfinger.y = float(at.y / window.bounds().size.height);
	return event;
}

TEST_F(OverlayTest, SDLFingersPressButtonsAndFocusLossLetsGo)
{
	auto overlay = Show();
	FingerAdapter fingers(window, [] { return std::vector<int64_t>{3}; });
	input.calls.clear();
	const Point a = Centre(*overlay->controls()[0]);
	const Point b = Centre(*overlay->controls()[1]);
	EXPECT_TRUE(fingers.handle(Finger(SDL_FINGERDOWN, 1, a, *window)));
	EXPECT_TRUE(fingers.handle(Finger(SDL_FINGERUP, 1, a, *window)));
	EXPECT_EQ(input.calls, (Calls{"down 0", "up 0"}));

	fingers.handle(Finger(SDL_FINGERDOWN, 2, b, *window));
	SDL_Event focus{};
	focus.type = SDL_WINDOWEVENT;
	focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	EXPECT_TRUE(fingers.handle(focus));
	fingers.handle(Finger(SDL_FINGERUP, 2, b, *window));
	EXPECT_EQ(input.calls, (Calls{"down 0", "up 0", "down 1", "up 1"}));
}

}
