// The on-screen button: its look, what it reports, its customise buttons and
// its size cycle, driven through a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/touch_fixture.h"
#include "controls/control_views.h"
#include "controls/dpad_view.h"
#include "controls/gamepad_button_view.h"
#include "support/recording_painter.h"

namespace
{

using Mode = GamepadButtonTypeOperationMode;

class RecordingButtonDelegate final : public GamepadButtonDelegate
{
public:
	void gamepadButtonTouchesBegan(GamepadButtonView&, const TouchSet& touches, const Event*) override
	{
		reports.push_back("began " + std::to_string(touches.size()));
	}
	void gamepadButtonTouchesMoved(GamepadButtonView&, const TouchSet& touches, const Event*) override
	{
		reports.push_back("moved " + std::to_string(touches.size()));
	}
	void gamepadButtonPressed(GamepadButtonView& button, bool isMoving) override
	{
		reports.push_back(isMoving ? "pressed moving" : "pressed");
		pressedPicture = button.imageView()->image()->name;
	}
	void gamepadButtonReleased(GamepadButtonView&, const TouchSet& touches, const Event*) override
	{
		reports.push_back("released " + std::to_string(touches.size()));
	}
	void gamepadButtonColorCustomizeTapped(GamepadButtonView&) override { reports.push_back("palette"); }

	std::vector<std::string> reports;
	std::string pressedPicture;
};

class GamepadButtonTest : public TouchFixture
{
protected:
	std::shared_ptr<GamepadButtonView> MakeButton(int64_t control, Mode mode)
	{
		return std::make_shared<GamepadButtonView>(GamepadControl(control), mode, delegate);
	}

	std::shared_ptr<RecordingButtonDelegate> delegate = std::make_shared<RecordingButtonDelegate>();
};

TEST_F(GamepadButtonTest, SizeLabelAndPictureFollowTheControl)
{
	struct Case
	{
		int64_t control;
		Mode mode;
		double side;
		const char* picture;
		const char* text;
		Font font;
	};
	const Font dos = Font::named("PerfectDOSVGA437", 24);
	const Font arrows = Font::monospacedSystem(30, true);
	const Case cases[] = {
		{15, Mode::adding, 55, "kb-button", "ESC", dos},
		{15, Mode::normal, 80, "kb-button", "ESC", dos},
		{0, Mode::adding, 80, "button", "A", dos},
		{13, Mode::arranging, 80, "button", "LMB", dos},
		{81, Mode::normal, 80, "kb-button", "SPC", dos},
		{82, Mode::normal, 80, "kb-button", "↑", arrows},
		{83, Mode::normal, 80, "kb-button", "←", arrows},
		{84, Mode::normal, 80, "kb-button", "→", arrows},
		{85, Mode::normal, 80, "kb-button", "↓", arrows},
		{500, Mode::normal, 80, "kb-button", "unk", dos},
		{-3, Mode::adding, 80, "button", "unk", dos},
	};
	for (const Case& c : cases)
	{
		auto button = MakeButton(c.control, c.mode);
		button->layoutIfNeeded();
		EXPECT_EQ(button->bounds(), Rect(0, 0, c.side, c.side)) << c.control;
		EXPECT_EQ(button->tag(), c.control);
		EXPECT_FALSE(button->placedByFrame());
		ASSERT_TRUE(button->widthConstraint());
		EXPECT_EQ(button->widthConstraint()->constant, c.side);
		EXPECT_EQ(button->imageView()->image(), Image::named(c.picture)) << c.control;
		EXPECT_EQ(button->imageView()->frame(), button->bounds());
		EXPECT_EQ(button->buttonLabel()->text(), c.text) << c.control;
		EXPECT_EQ(button->buttonLabel()->font(), c.font) << c.control;
		EXPECT_EQ(button->buttonLabel()->textAlignment(), TextAlignment::center);
		EXPECT_EQ(button->buttonSize(), GamepadButtonSize::medium);
		EXPECT_TRUE(button->colorCustomizeButton()->isHidden());
		EXPECT_TRUE(button->sizeCustomizeButton()->isHidden());
	}

	// The keyboard's menu button is made by name and carries no tag.
	auto menu = std::make_shared<GamepadButtonView>("MENU", GamepadButtonType::gamepad, Mode::normal, delegate);
	EXPECT_EQ(menu->buttonName(), "MENU");
	EXPECT_EQ(menu->buttonLabel()->text(), "MENU");
	EXPECT_EQ(menu->tag(), 0);
	EXPECT_EQ(GamepadButtonView::buttonName(GamepadControl(68)), "SHF");
}

TEST_F(GamepadButtonTest, ATouchReportsItsPressesAndItsRelease)
{
	auto button = Place(MakeButton(7, Mode::normal), Rect(100, 100, 80, 80));
	window->touchBegan(1, {120, 120});
	EXPECT_EQ(button->imageView()->image()->name, "button-pressed");
	window->touchMoved(1, {130, 130});
	window->touchMoved(1, {140, 125});
	window->touchEnded(1, {140, 125});
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"began 1", "pressed", "moved 1", "pressed moving",
									 "moved 1", "pressed moving", "released 1"}));
	EXPECT_EQ(button->imageView()->image()->name, "button");

	// A finger that slides off the button still belongs to it.
	delegate->reports.clear();
	window->touchBegan(1, {120, 120});
	window->touchMoved(1, {400, 300});
	window->touchEnded(1, {400, 300});
	EXPECT_EQ(delegate->reports,
		(std::vector<std::string>{"began 1", "pressed", "moved 1", "pressed moving", "released 1"}));
}

TEST_F(GamepadButtonTest, ACancelledTouchReleasesTheButton)
{
	auto button = Place(MakeButton(15, Mode::normal), Rect(100, 100, 80, 80));
	window->touchBegan(1, {120, 120});
	window->touchCancelled(1);
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"began 1", "pressed", "released 1"}));
	EXPECT_EQ(button->imageView()->image()->name, "kb-button");

	// Also when the button leaves the overlay under the finger.
	delegate->reports.clear();
	window->touchBegan(2, {120, 120});
	button->removeFromSuperview();
	window->touchEnded(2, {120, 120});
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"began 1", "pressed", "released 1"}));

	// A cancelled touch in the editor was no tap: the customise buttons
	// stay hidden.
	auto arranged = Place(MakeButton(3, Mode::arranging), Rect(300, 100, 80, 80));
	window->touchBegan(3, {320, 120});
	window->touchCancelled(3);
	EXPECT_TRUE(arranged->colorCustomizeButton()->isHidden());
	EXPECT_TRUE(arranged->sizeCustomizeButton()->isHidden());
}

TEST_F(GamepadButtonTest, OnlyTheEditorShowsTheCustomiseButtonsAndOnlyWhenTapped)
{
	auto arranged = Place(MakeButton(3, Mode::arranging), Rect(100, 100, 80, 80));
	auto playing = Place(MakeButton(4, Mode::normal), Rect(300, 100, 80, 80));
	auto offered = Place(MakeButton(5, Mode::adding), Rect(500, 100, 80, 80));

	Tap({140, 140});
	EXPECT_FALSE(arranged->colorCustomizeButton()->isHidden());
	EXPECT_FALSE(arranged->sizeCustomizeButton()->isHidden());
	// The arranged button never shows its pressed picture.
	EXPECT_EQ(delegate->pressedPicture, "button");
	Tap({140, 140});
	EXPECT_TRUE(arranged->colorCustomizeButton()->isHidden());
	EXPECT_TRUE(arranged->sizeCustomizeButton()->isHidden());

	for (int taps = 0; taps < 3; taps++)
	{
		Tap({340, 140});
		Tap({540, 140});
	}
	for (const auto& other : {playing, offered})
	{
		EXPECT_TRUE(other->colorCustomizeButton()->isHidden());
		EXPECT_TRUE(other->sizeCustomizeButton()->isHidden());
	}
}

TEST_F(GamepadButtonTest, TheCustomiseButtonsAreHitWhereTheyStickOut)
{
	auto button = Place(MakeButton(3, Mode::arranging), Rect(100, 100, 80, 80));
	// Hanging over the lower corners: 8 points out, 2 up, 30 square.
	EXPECT_EQ(button->colorCustomizeButton()->frame(), Rect(-8, 48, 30, 30));
	EXPECT_EQ(button->sizeCustomizeButton()->frame(), Rect(58, 48, 30, 30));
	const Point palette{95, 170};
	const Point resize{185, 170};
	// Hidden, they take nothing: the point outside is nobody's but the
	// window's, the one inside is the button's.
	EXPECT_EQ(window->hitTest(palette, nullptr), window.get());
	EXPECT_EQ(window->hitTest({105, 170}, nullptr), button.get());

	Tap({140, 120});
	EXPECT_EQ(window->hitTest(palette, nullptr), button->colorCustomizeButton().get());
	EXPECT_EQ(window->hitTest(resize, nullptr), button->sizeCustomizeButton().get());
	EXPECT_EQ(window->hitTest({105, 170}, nullptr), button->colorCustomizeButton().get());
	Tap(palette);
	EXPECT_EQ(delegate->reports.back(), "palette");

	// An invisible button is hit nowhere, its shown customise buttons
	// included.
	button->setHidden(true);
	EXPECT_EQ(window->hitTest(palette, nullptr), window.get());
}

TEST_F(GamepadButtonTest, TheSizeButtonCyclesAFramePlacedButtonAboutItsCentre)
{
	auto button = Place(MakeButton(0, Mode::arranging), Rect(100, 100, 80, 80));
	Tap({140, 140});
	const Point centre = button->center();
	for (double side : {120.0, 50.0, 80.0})
	{
		window->layoutIfNeeded();
		const auto& resize = button->sizeCustomizeButton();
		Tap(InWindow(*resize, resize->bounds().center()));
		EXPECT_EQ(button->frame().size, (Size{side, side}));
		EXPECT_EQ(button->center(), centre);
	}
	EXPECT_EQ(button->buttonSize(), GamepadButtonSize::medium);
	EXPECT_FALSE(button->widthConstraint()->isActive);

	// A button laid out by constraints keeps its size.
	auto constrained = MakeButton(1, Mode::arranging);
	constrained->setButtonSize(GamepadButtonSize::large);
	constrained->applyButtonSize();
	EXPECT_EQ(constrained->bounds().size, (Size{80, 80}));
	EXPECT_TRUE(constrained->widthConstraint()->isActive);
}

TEST_F(GamepadButtonTest, TheColourTintsPictureAndLabel)
{
	auto button = Place(MakeButton(2, Mode::normal), Rect(100, 100, 80, 80));
	CustomizableColor& colourable = *button;
	EXPECT_EQ(colourable.customizedColor(), std::nullopt);
	EXPECT_EQ(button->imageView()->tintColor(), Color::gray());
	EXPECT_EQ(button->buttonLabel()->textColor(), Color::gray());

	const Color green{0, 1, 0, 1};
	colourable.setCustomizedColor(green);
	EXPECT_EQ(button->imageView()->tintColor(), green);
	EXPECT_EQ(button->buttonLabel()->textColor(), green);
	colourable.setCustomizedColor(std::nullopt);
	EXPECT_EQ(button->imageView()->tintColor(), Color::gray());
	EXPECT_EQ(button->buttonLabel()->textColor(), Color::gray());

	testsupport::RecordingPainter painter;
	window->paint(painter);
	ASSERT_NE(painter.image("button"), nullptr);
	EXPECT_EQ(painter.image("button")->tint, Color::gray());
	EXPECT_EQ(painter.image("button")->rect, Rect(100, 100, 80, 80));
	ASSERT_NE(painter.text("X"), nullptr);
	EXPECT_EQ(painter.text("X")->color, Color::gray());
	// The hidden customise buttons are not drawn.
	EXPECT_EQ(painter.image("paintpalette"), nullptr);
}

TEST_F(GamepadButtonTest, WithoutDelegateOrTouchesOnlyThePictureChanges)
{
	auto button = Place(MakeButton(0, Mode::normal), Rect(100, 100, 80, 80));
	button->touchesBegan({}, nullptr);
	button->touchesMoved({}, nullptr);
	button->touchesEnded({}, nullptr);
	button->touchesCancelled({}, nullptr);
	EXPECT_TRUE(delegate->reports.empty());
	EXPECT_EQ(button->imageView()->image()->name, "button");

	delegate.reset();
	window->touchBegan(1, {120, 120});
	EXPECT_EQ(button->imageView()->image()->name, "button-pressed");
	window->touchEnded(1, {120, 120});
	EXPECT_EQ(button->imageView()->image()->name, "button");
}

TEST(MakeControlView, TheDPadOrAPlayingButtonTaggedWithItsControl)
{
	for (int64_t control : {0, 7, 12, 15, 91, 500})
	{
		std::shared_ptr<AlignableView> view = makeControlView(GamepadControl(control));
		EXPECT_EQ(view->tag(), control);
		EXPECT_FALSE(view->placedByFrame());
		if (control == 12)
		{
			auto dPad = std::dynamic_pointer_cast<DPadView>(view);
			ASSERT_NE(dPad, nullptr);
			EXPECT_EQ(dPad->customizedColor(), std::nullopt);
			EXPECT_EQ(dPad->delegate().lock(), nullptr);
			continue;
		}
		auto button = std::dynamic_pointer_cast<GamepadButtonView>(view);
		ASSERT_NE(button, nullptr);
		EXPECT_EQ(button->operationMode(), Mode::normal);
		EXPECT_EQ(button->delegate().lock(), nullptr);
	}
}

}
