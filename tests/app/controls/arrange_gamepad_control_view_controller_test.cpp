// The layout editor on an 844 x 390 screen: its first appearance with and
// without stored profiles, loading stored sizes, colours and bad values,
// dragging with the clamp, guides, snap and trash, the add panel, colours,
// Save and Cancel, and the road from the touch overlay.

#include <gtest/gtest.h>

#include "controls/default_control_layout.h"
#include "controls/touch_control_view_controller.h"
#include "editor_fixture.h"

namespace
{

using Editor = std::shared_ptr<ArrangeGamepadControlViewController>;

GamepadButtonLayoutProfile Profile(std::string name, std::vector<GamepadButtonPosition> positions,
	std::vector<GamepadButtonColor> colors = {}, std::vector<double> sizes = {}, float opacity = 0.6f)
{
	return {std::move(name), std::move(positions), std::move(colors), std::move(sizes), opacity, Date{1000}};
}

class EditorTest : public EditorFixture
{
protected:
	// Every control ready for arranging: mode, delegate, one pan recogniser.
	static void ExpectArrangeable(const Editor& editor)
	{
		for (const std::shared_ptr<View>& control : editor->controls())
		{
			EXPECT_TRUE(control->placedByFrame());
			EXPECT_EQ(control->gestureRecognizers().size(), 1u);
			if (auto* button = dynamic_cast<GamepadButtonView*>(control.get()))
			{
				EXPECT_EQ(button->operationMode(), GamepadButtonTypeOperationMode::arranging);
				EXPECT_EQ(button->delegate().lock().get(), editor.get());
			}
			else if (auto* dPad = dynamic_cast<DPadView*>(control.get()))
			{
				EXPECT_FALSE(dPad->isAnimated());
				EXPECT_EQ(dPad->delegate().lock().get(), editor.get());
			}
		}
	}

	static GamepadButtonView& ButtonAt(const Editor& editor, size_t index)
	{
		return dynamic_cast<GamepadButtonView&>(*editor->controls().at(index));
	}

	static bool HasGuides(const View& root)
	{
		for (const std::shared_ptr<View>& subview : root.subviews())
			if (dynamic_cast<DottedLineView*>(subview.get()) != nullptr)
				return true;
		return false;
	}
};

TEST_F(EditorTest, FirstAppearanceOnAnEmptyStoreStoresTheFactoryLayoutAndArrangesIt)
{
	auto editor = Present();
	EXPECT_EQ(printed, "Creating default control positions...\n");

	const auto stored = Stored();
	ASSERT_EQ(stored.size(), 1u);
	const GamepadButtonLayoutProfile& recorded = stored.at("Default");
	ASSERT_EQ(recorded.positions.size(), std::size(DefaultControlValues));
	EXPECT_EQ(recorded.positions[0], (GamepadButtonPosition{0, 704, 170}));
	EXPECT_EQ(recorded.positions[7], (GamepadButtonPosition{12, 60, 12}));
	// The overlay's opacity, not the slider's least.
	EXPECT_FLOAT_EQ(recorded.opacity, 0.8f);
	EXPECT_TRUE(recorded.colors.empty());
	EXPECT_TRUE(recorded.sizes.empty());
	EXPECT_EQ(LastUsed(), "Default");
	EXPECT_EQ(editor->currentProfileLabel()->text(), "Current Profile: Default");

	// Arrangeable at once, where the factory put them.
	auto controls = editor->controls();
	ASSERT_EQ(controls.size(), std::size(DefaultControlValues));
	EXPECT_EQ(controls[0]->frame(), Rect(704, 170, 80, 80));
	EXPECT_EQ(controls[7]->frame(), Rect(60, 12, 150, 150));
	EXPECT_DOUBLE_EQ(controls[0]->alpha(), 0.8f);
	EXPECT_FLOAT_EQ(editor->opacitySlider()->value(), 0.8f);
	ExpectArrangeable(editor);
	// The cover stays on top of the controls.
	EXPECT_EQ(editor->view()->subviews().back(), editor->overlayView());
	EXPECT_TRUE(editor->overlayView()->isHidden());
}

TEST_F(EditorTest, ALastUsedProfileThatIsGoneEditsTheStoredDefault)
{
	Store(Profile("Default", {{0, 10, 10}, {1, 200, 10}, {12, 400, 100}}));
	Store(Profile("Mine", {{3, 50, 50}}));
	GamepadButtonProfileManager(store).deleteProfile("Mine");
	const auto before = store.data(GamepadButtonProfileManager::userDefaultsKey);

	auto editor = Present();
	EXPECT_EQ(printed, "");
	ASSERT_TRUE(editor->currentProfile());
	EXPECT_EQ(editor->currentProfile()->name, "Default");
	EXPECT_EQ(editor->controls().size(), 3u);
	EXPECT_EQ(store.data(GamepadButtonProfileManager::userDefaultsKey), before);
	EXPECT_EQ(LastUsed(), "Default");
}

TEST_F(EditorTest, LoadsStoredSizesColoursAndOpacityAsTheEditorShowsThem)
{
	const GamepadButtonColor red{1, 0, 0, 1};
	const GamepadButtonColor green{0, 1, 0, 0.5};
	Store(Profile("Mine", {{0, 100, 100}, {12, 300, 100}, {1, 500, 20}, {2, 600, 20}, {3, 700, 200}}, {red, green},
		{100, 40, 50, 120}, 0.4f));
	auto editor = Present();
	auto controls = editor->controls();
	ASSERT_EQ(controls.size(), 5u);

	struct Expected
	{
		Rect frame;
		std::optional<Color> color;
	};
	const Expected expected[] = {
		{{100, 100, 80, 80}, Color{1, 0, 0, 1}},
		{{300, 100, 150, 150}, Color{0, 1, 0, 0.5}},
		{{500, 20, 50, 50}, std::nullopt},
		{{600, 20, 120, 120}, std::nullopt},
		{{700, 200, 80, 80}, std::nullopt},
	};
	for (size_t i = 0; i < controls.size(); i++)
	{
		EXPECT_EQ(controls[i]->frame(), expected[i].frame) << i;
		EXPECT_EQ(dynamic_cast<CustomizableColor&>(*controls[i]).customizedColor(), expected[i].color) << i;
		EXPECT_DOUBLE_EQ(controls[i]->alpha(), 0.4f) << i;
	}
	EXPECT_FLOAT_EQ(editor->opacitySlider()->value(), 0.4f);
	ExpectArrangeable(editor);

	// The size button goes on from the size loaded: 50 → 80, 120 → 50,
	// tapped on the screen as the user does.
	for (const auto& [index, next] : {std::pair{2u, 80.0}, std::pair{3u, 50.0}})
	{
		GamepadButtonView& button = ButtonAt(editor, index);
		const Point middle = button.center();
		Tap(Centre(button));
		ASSERT_FALSE(button.sizeCustomizeButton()->isHidden()) << index;
		Tap(Centre(*button.sizeCustomizeButton()));
		EXPECT_EQ(button.frame().size, (Size{next, next})) << index;
		EXPECT_EQ(button.center(), middle) << index;
	}
}

TEST_F(EditorTest, BadStoredValuesLoadSafelyAndAnUnknownControlSavesBack)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	Store(Profile("Mine", {{500, 100, 100}, {0, nan, 5000}}, {}, {std::numeric_limits<double>::infinity(), -3}));
	auto editor = Present();
	auto controls = editor->controls();
	ASSERT_EQ(controls.size(), 2u);
	auto& unknown = dynamic_cast<GamepadButtonView&>(*controls[0]);
	EXPECT_EQ(unknown.buttonName(), "unk");
	EXPECT_EQ(unknown.frame(), Rect(100, 100, 80, 80));
	// No number is 0; an origin off the screen comes back onto it.
	EXPECT_EQ(controls[1]->frame(), Rect(0, 310, 80, 80));

	Drag(Centre(unknown), {100, 50});
	EXPECT_EQ(unknown.frame(), Rect(200, 150, 80, 80));
	editor->saveButtonPressed();
	const auto saved = Stored().at("Mine");
	ASSERT_EQ(saved.positions.size(), 2u);
	EXPECT_EQ(saved.positions[0], (GamepadButtonPosition{500, 200, 150}));
}

TEST_F(EditorTest, UnreadableProfilesGiveTheFactoryDefaultAndKeepTheOldBytes)
{
	const PropertyValue::Data garbage = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xff, 0x01};
	store.set(GamepadButtonProfileManager::userDefaultsKey, garbage);
	auto editor = Present();
	EXPECT_EQ(printed.find("Creating default control positions...\n"), 0u);
	EXPECT_EQ(editor->controls().size(), std::size(DefaultControlValues));
	EXPECT_EQ(Stored().count("Default"), 1u);
	EXPECT_EQ(store.data(GamepadButtonProfileManager::unreadableBackupKey), garbage);
}

TEST_F(EditorTest, ADragStaysOnTheScreenTintsBlueWhileMovingAndLeavesNoGuides)
{
	Store(Profile("Mine", {{0, 300, 150}}));
	auto editor = Present();
	GamepadButtonView& button = ButtonAt(editor, 0);

	const Point start = Centre(button);
	window->touchBegan(1, start);
	window->touchMoved(1, {start.x + 20, start.y});
	window->touchMoved(1, {start.x + 2000, start.y + 2000});
	EXPECT_EQ(button.imageView()->tintColor(), SystemBlueColor);
	EXPECT_TRUE(HasGuides(*editor->view()));
	window->touchEnded(1, {start.x + 2000, start.y + 2000});

	EXPECT_EQ(button.center(), (Point{804, 350}));
	EXPECT_EQ(button.imageView()->tintColor(), Color::gray());
	EXPECT_FALSE(HasGuides(*editor->view()));

	// A drag the system takes away removes its guides too.
	window->touchBegan(2, button.center());
	window->touchMoved(2, {button.center().x - 30, button.center().y});
	ASSERT_TRUE(HasGuides(*editor->view()));
	window->cancelAllTouches();
	EXPECT_FALSE(HasGuides(*editor->view()));
	EXPECT_EQ(button.imageView()->tintColor(), Color::gray());
}

TEST_F(EditorTest, ADroppedControlSnapsLevelWithItsNeighbourOnlyWithinReach)
{
	struct Case
	{
		const char* name;
		double offset;
		bool horizontalOn;
		double endOffset;
		bool guideShown;
	};
	const Case cases[] = {
		{"9 apart, switch on: snaps level", 9, true, 0, true},
		{"9 apart, switch off: stays", 9, false, 9, false},
		{"exactly 10 apart: neither guide nor snap", 10, true, 10, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Store(Profile("Mine", {{0, 100, 100}, {1, 400, float(100 + c.offset)}}));
		auto editor = Present();
		if (!c.horizontalOn)
			Tap(Centre(*editor->alignHorizontalButton()));
		GamepadButtonView& fixed = ButtonAt(editor, 0);
		GamepadButtonView& dragged = ButtonAt(editor, 1);

		const Point start = Centre(dragged);
		window->touchBegan(1, start);
		window->touchMoved(1, {start.x + 20, start.y});
		window->touchMoved(1, {start.x + 40, start.y});
		EXPECT_EQ(!dragged.horizontalGuide()->isHidden(), c.guideShown);
		window->touchEnded(1, {start.x + 40, start.y});

		EXPECT_DOUBLE_EQ(dragged.center().y - fixed.center().y, c.endOffset);
		EXPECT_DOUBLE_EQ(dragged.center().x, 480);
		editor->cancelButtonPressed();
	}
}

TEST_F(EditorTest, TheTrashGrowsUnderADragAndTakesTheDroppedControlUntilSaved)
{
	Store(Profile("Mine", {{0, 100, 200}, {1, 600, 200}}));
	auto editor = Present();
	const std::shared_ptr<ImageView>& trash = editor->trashIcon();
	EXPECT_EQ(trash->frame(), Rect(397, 54, 30, 30));
	std::shared_ptr<View> dragged = editor->controls()[0];

	const Point start = Centre(*dragged);
	const Point target = trash->center();
	window->touchBegan(1, start);
	window->touchMoved(1, {start.x + 20, start.y});
	window->touchMoved(1, target);
	// Enlarged at once as a model value, drawn growing over 0.2 s.
	EXPECT_EQ(trash->transform().scaleX, 2.5);
	EXPECT_EQ(trash->frame(), Rect(374.5, 31.5, 75, 75));
	ASSERT_NE(trash->animation("transform.scale"), nullptr);
	EXPECT_DOUBLE_EQ(*trash->animatedValue("transform.scale", clock.now()), 1);
	clock.advance(0.1);
	EXPECT_NEAR(*trash->animatedValue("transform.scale", clock.now()), 1.75, 1e-9);
	// Dropped inside the enlarged square, off the small one.
	window->touchMoved(1, {target.x + 30, target.y});
	window->touchEnded(1, {target.x + 30, target.y});

	EXPECT_EQ(dragged->superview(), nullptr);
	EXPECT_EQ(editor->controls().size(), 1u);
	EXPECT_EQ(trash->transform().scaleX, 1);
	// Nothing reached the store; Cancel hands the overlay what is stored.
	editor->cancelButtonPressed();
	EXPECT_EQ(saves, 1);
	EXPECT_EQ(Stored().at("Mine").positions.size(), 2u);
	EXPECT_TRUE(presenter.presented().empty());
	EXPECT_EQ(editor->view()->superview(), nullptr);
}

TEST_F(EditorTest, TheAddPanelPlacesTheChosenControlInTheMiddle)
{
	Store(Profile("Mine", {{0, 100, 100}}));
	auto editor = Present();
	Tap(Centre(*editor->addControlButton()));
	ASSERT_EQ(editor->viewMode(), ArrangeGamepadControlViewController::ViewMode::addControl);
	EXPECT_FALSE(editor->overlayView()->isHidden());
	EXPECT_FALSE(editor->addControlView()->isHidden());
	EXPECT_EQ(editor->addControlView()->frame(), Rect(92, 22.5, 660, 345));

	// The panel's own A button, tapped on the screen.
	Tap(Centre(*editor->addControlViewController()->control(0)));
	auto controls = editor->controls();
	ASSERT_EQ(controls.size(), 2u);
	EXPECT_EQ(controls[1]->tag(), 0);
	EXPECT_EQ(controls[1]->frame(), Rect(397, 170, 80, 80));
	EXPECT_EQ(dynamic_cast<GamepadButtonView&>(*controls[1]).imageView()->tintColor(), Color::gray());
	EXPECT_EQ(editor->viewMode(), ArrangeGamepadControlViewController::ViewMode::arrange);
	EXPECT_TRUE(editor->overlayView()->isHidden());
	EXPECT_TRUE(editor->addControlView()->isHidden());
	EXPECT_EQ(editor->view()->subviews().back(), editor->overlayView());

	editor->placeNewControl(GamepadControlDPad);
	EXPECT_EQ(editor->controls().back()->frame(), Rect(397, 170, 150, 150));
	ExpectArrangeable(editor);
}

TEST_F(EditorTest, TheAddPanelClosesByItsButtonAndByATapOnTheCoverOnly)
{
	auto editor = Present();
	struct Case
	{
		const char* name;
		std::function<void()> touch;
		bool closes;
	};
	const Case cases[] = {
		{"a tap on the panel between its controls", [&] { Tap({422, 232.5}); }, false},
		{"a tap on the cover outside the panel", [&] { Tap({40, 380}); }, true},
		{"Close", [&] { Tap(Centre(*editor->addControlViewController()->closeButton())); }, true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		editor->addControlButtonPressed();
		c.touch();
		EXPECT_EQ(editor->viewMode() == ArrangeGamepadControlViewController::ViewMode::arrange, c.closes);
		EXPECT_EQ(editor->overlayView()->isHidden(), c.closes);
		EXPECT_EQ(editor->controls().size(), std::size(DefaultControlValues));
	}
}

TEST_F(EditorTest, PickedColoursApplyAsTheyComeAndTooDarkOnesShowGray)
{
	Store(Profile("Mine", {{0, 100, 100}, {12, 400, 100}}));
	auto editor = Present();
	GamepadButtonView& button = ButtonAt(editor, 0);
	Tap(Centre(button));
	Tap(Centre(*button.colorCustomizeButton()));
	auto picker = presenter.topColorPicker();
	ASSERT_NE(picker, nullptr);
	EXPECT_EQ(picker->title, "Button A");
	EXPECT_FALSE(picker->supportsAlpha);

	struct Case
	{
		Color picked;
		bool continuously;
		Color shown;
	};
	const Case cases[] = {
		{{0.9, 0.2, 0.1, 1}, true, {0.9, 0.2, 0.1, 1}},
		{{0.1, 0.15, 0.19, 1}, false, Color::gray()},
		{{0.1, 0.1, 0.2, 1}, false, {0.1, 0.1, 0.2, 1}},
	};
	testing::internal::CaptureStdout();
	for (const Case& c : cases)
	{
		ASSERT_TRUE(presenter.pickColor(c.picked, c.continuously));
		EXPECT_EQ(button.customizedColor(), c.shown);
		EXPECT_EQ(button.imageView()->tintColor(), c.shown);
	}
	const std::string lines = testing::internal::GetCapturedStdout();
	size_t count = 0;
	for (size_t at = lines.find("Picked color: "); at != std::string::npos; at = lines.find("Picked color: ", at + 1))
		count++;
	EXPECT_EQ(count, std::size(cases));
	presenter.closeTop();

	auto& dPad = dynamic_cast<DPadView&>(*editor->controls()[1]);
	editor->dPadColorCustomizeTapped(dPad);
	ASSERT_NE(presenter.topColorPicker(), nullptr);
	EXPECT_EQ(presenter.topColorPicker()->title, "D-Pad");
	testing::internal::CaptureStdout();
	presenter.pickColor({0, 0, 0, 1}, false);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(dPad.customizedColor(), Color::gray());
}

TEST_F(EditorTest, SaveStoresEveryControlWithAColourAndItsSizeAndLeaves)
{
	const GamepadButtonColor red{1, 0, 0, 1};
	Store(Profile("Mine", {{0, 100, 100}, {12, 300, 100}, {1, 500, 20}}, {red}, {120}));
	Store(Profile("Other", {{3, 1, 1}}), false);
	auto editor = Present();
	// The slider under a finger sets every control's alpha.
	const Slider& slider = *editor->opacitySlider();
	Tap(slider.convertTo({slider.bounds().maxX() - 1, slider.bounds().midY()}, nullptr));
	const float opacity = editor->opacitySlider()->value();
	EXPECT_GT(opacity, 0.95f);
	EXPECT_DOUBLE_EQ(editor->controls()[2]->alpha(), opacity);

	editor->saveButtonPressed();
	EXPECT_EQ(saves, 1);
	const auto stored = Stored();
	const GamepadButtonLayoutProfile& saved = stored.at("Mine");
	EXPECT_EQ(saved.positions,
		(std::vector<GamepadButtonPosition>{{0, 100, 100}, {12, 300, 100}, {1, 500, 20}}));
	EXPECT_EQ(saved.colors, (std::vector<GamepadButtonColor>{red, {0.5, 0.5, 0.5, 1}, {0.5, 0.5, 0.5, 1}}));
	EXPECT_EQ(saved.sizes, (std::vector<double>{120, 150, 80}));
	EXPECT_FLOAT_EQ(saved.opacity, opacity);
	EXPECT_EQ(stored.count("Other"), 1u);
	EXPECT_EQ(LastUsed(), "Mine");
	EXPECT_TRUE(presenter.presented().empty());
}

TEST_F(EditorTest, WithoutACurrentProfileSaveAndTheMenuOnlySaySo)
{
	auto editor = Present();
	editor->setCurrentProfile(std::nullopt);
	const auto before = store.data(GamepadButtonProfileManager::userDefaultsKey);
	testing::internal::CaptureStdout();
	editor->saveButtonPressed();
	editor->profilesButtonPressed(*editor->profilesButton());
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"Current profile does not exist yet!\nCurrent profile does not exist yet!\n");
	EXPECT_EQ(saves, 0);
	EXPECT_EQ(store.data(GamepadButtonProfileManager::userDefaultsKey), before);
	ASSERT_EQ(presenter.presented().size(), 1u);
	EXPECT_EQ(presenter.topScreen().get(), static_cast<PresentableScreen*>(editor.get()));
}

TEST_F(EditorTest, TheOverlayOpensTheEditorAndRebuildsItsControlsFromWhatItSaves)
{
	auto overlay = std::make_shared<TouchControlViewController>(loop, &store, nullptr, &presenter);
	overlay->view()->setFrame(window->bounds());
	window->addSubview(overlay->view());
	testing::internal::CaptureStdout();
	overlay->viewWillAppear();
	window->layoutIfNeeded();
	overlay->viewDidAppear();
	ASSERT_EQ(overlay->controls().size(), std::size(DefaultControlValues));

	overlay->arrangeButtonTapped();
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(presenter.presented().size(), 1u);
	EXPECT_EQ(presenter.presented()[0].style, ModalPresentationStyle::fullScreen);
	auto editor = std::dynamic_pointer_cast<ArrangeGamepadControlViewController>(presenter.topScreen());
	ASSERT_NE(editor, nullptr);
	EXPECT_EQ(editor->view()->superview(), window.get());
	EXPECT_EQ(editor->view()->frame(), window->bounds());

	// The editor lies over the overlay: the drop of one control on the
	// trash, then Save, leaves the overlay with eight.
	const Point start = Centre(*editor->controls()[0]);
	Drag(start, {editor->trashIcon()->center().x - start.x, editor->trashIcon()->center().y - start.y});
	Tap(Centre(*editor->saveButton()));
	EXPECT_TRUE(presenter.presented().empty());
	EXPECT_EQ(overlay->controls().size(), std::size(DefaultControlValues) - 1);
	EXPECT_EQ(overlay->controls()[0]->tag(), 1);
}

}
