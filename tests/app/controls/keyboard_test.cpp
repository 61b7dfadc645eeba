// The on-screen keyboard's data and views: the four layers, key
// descriptions and sizes, a half's key buttons driven by fingers through a
// window on a fake clock (presses, releases, cancels, the pop-up and where
// it goes, latching modifiers), and the draggable view's snapping.

#include <gtest/gtest.h>

#include "controls/keyboard_layouts.h"
#include "controls/keyboard_views.h"
#include "keyboard_fixture.h"
#include "touch_fixture.h"

namespace
{

std::vector<size_t> RowLengths(const KeyboardRows& rows)
{
	std::vector<size_t> lengths;
	for (const KeyboardRow& row : rows)
		lengths.push_back(row.size());
	return lengths;
}

TEST(KeyboardLayouts, LayersHaveTheirRowsAndEveryCallMakesNewKeys)
{
	const auto left = leftKeyboardModel();
	const auto right = rightKeyboardModel();
	ASSERT_TRUE(left->alternateKeys && right->alternateKeys);
	using Lengths = std::vector<size_t>;
	EXPECT_EQ(RowLengths(left->keys), (Lengths{5, 5, 5, 5, 4}));
	EXPECT_EQ(RowLengths(*left->alternateKeys), (Lengths{2, 5, 5, 3, 4}));
	EXPECT_EQ(RowLengths(right->keys), (Lengths{5, 5, 5, 5, 3}));
	EXPECT_EQ(RowLengths(*right->alternateKeys), (Lengths{5, 5, 5, 5, 1}));
	EXPECT_TRUE(left->isDraggable);
	EXPECT_EQ(left->delegate(), nullptr);
	EXPECT_EQ(left->modifierDelegate(), nullptr);

	const auto again = leftKeyboardModel();
	EXPECT_NE(again, left);
	EXPECT_NE(again->keys[1][0], left->keys[1][0]);
	EXPECT_EQ(again->keys[1][0]->label(), "q");

	const KeyboardKey& fn = *left->keys[4][1];
	EXPECT_EQ(fn.label(), "Fn");
	EXPECT_EQ(fn.keyCode, 9000);
	EXPECT_EQ(fn.keyImageName(), "fn");
	// Both layers' Shift keys share one code and thus one latch.
	EXPECT_EQ(left->keys[4][0]->keyCode, 42);
	EXPECT_EQ((*left->alternateKeys)[4][0]->keyCode, 42);
	EXPECT_NE(dynamic_cast<const SliderKey*>((*left->alternateKeys)[0][1].get()), nullptr);
	EXPECT_EQ((*left->alternateKeys)[3][2]->keyCode, 146);

	// Arrow, then the emoji variation selector.
	const KeyboardKey& up = *(*right->alternateKeys)[2][1];
	EXPECT_EQ(up.label(), "\xE2\xAC\x86\xEF\xB8\x8F");
	EXPECT_EQ(up.keyCode, 200);
	EXPECT_EQ(right->keys[4][2]->keySize(), KeySize::wide);
}

TEST(KeyboardKeys, DescriptionsAndSizes)
{
	EXPECT_EQ(EmulatorKeyboardKey("Space", 57, KeySize::wide, false).description(), "Space (39)");
	EXPECT_EQ(EmulatorKeyboardKey("ESC", 1, KeySize::standard, false).description(), "ESC (01)");
	EXPECT_EQ(EmulatorKeyboardKey("PAGEDWN", 209, KeySize::standard, false).description(), "PAGEDWN (D1)");
	// The adapter reads the label through the key's KeyCoded part.
	const EmulatorKeyboardKey q("q", 16, KeySize::standard, false);
	EXPECT_STREQ(static_cast<const KeyCoded&>(q).keyLabel, "q");

	EXPECT_EQ(KeySizeFromRawValue(1), KeySize::standard);
	EXPECT_EQ(KeySizeFromRawValue(3), KeySize::extraWide);
	for (int bad : {0, 4, -1})
		EXPECT_EQ(KeySizeFromRawValue(bad), std::nullopt) << bad;
}

// One half in the window, with the recording listeners.
class KeyboardViewTest : public TouchFixture
{
protected:
	std::shared_ptr<EmulatorKeyboardView> Half(std::shared_ptr<EmulatorKeyboardViewModel> model, const Rect& frame)
	{
		model->setDelegate(keys);
		model->setModifierDelegate(keys);
		auto half = std::make_shared<EmulatorKeyboardView>();
		half->viewModel = std::move(model);
		half->buildRows();
		return Place(half, frame);
	}
	Point Centre(const KeyboardButton& button) { return InWindow(button, button.bounds().center()); }

	std::shared_ptr<RecordingKeys> keys = std::make_shared<RecordingKeys>();
};

TEST_F(KeyboardViewTest, RowsKeepTheirKeySizes)
{
	auto half = Half(rightKeyboardModel(), Rect(0, 0, 260, 310));
	const KeyboardButton* six = FindKey(*half, "6");
	const KeyboardButton* enter = FindKey(*half->keyRowsStackView(), "RETURN");
	ASSERT_TRUE(six && enter);
	EXPECT_EQ(six->frame(), Rect(0, 0, 40, 45));
	EXPECT_EQ(InWindow(*six, {}), (Point{8, 16}));
	// Alt and tab before it, 8 apart; the last of five rows, 12 apart.
	EXPECT_EQ(InWindow(*enter, {}), (Point{8 + 2 * 48, 16 + 4 * 57}));
	EXPECT_EQ(enter->bounds().size, (Size{80, 45}));
	EXPECT_EQ(half->dragMeView()->frame(), Rect(80, 290, 100, 20));
	// Pictured keys show their symbol, the others their label.
	EXPECT_EQ(FindKey(*half, "BKSPC")->image(), Image::systemSymbol("delete.left"));
	EXPECT_EQ(six->title(), "6");
}

TEST_F(KeyboardViewTest, AKeyGoesDownOnTouchAndUpWhereverTheFingerLifts)
{
	auto half = Half(leftKeyboardModel(), Rect(300, 50, 260, 310));
	KeyboardButton* q = FindKey(*half, "q");
	ASSERT_NE(q, nullptr);
	const Point at = Centre(*q);
	for (const Point lift : {at, Point{at.x + 200, at.y + 100}})
	{
		keys->calls.clear();
		window->touchBegan(1, at);
		EXPECT_EQ(keys->calls, (std::vector<std::string>{"down 16"}));
		EXPECT_EQ(half->pressedKeyViews().size(), 1u);
		EXPECT_EQ(q->transform().scaleX, 1.5);
		EXPECT_EQ(q->transform().translateY, -54);
		EXPECT_EQ(q->backgroundColor(), keyboard_look::keyHighlighted);
		window->touchMoved(1, lift);
		window->touchEnded(1, lift);
		EXPECT_EQ(keys->calls, (std::vector<std::string>{"down 16", "up 16"}));
		EXPECT_TRUE(half->pressedKeyViews().empty());
		EXPECT_TRUE(q->transform().isIdentity());
		EXPECT_EQ(q->backgroundColor(), keyboard_look::keyNormal);
	}

	// The system takes the touch away: the key still comes up.
	keys->calls.clear();
	const size_t panelViews = half->subviews().size();
	window->touchBegan(2, at);
	EXPECT_EQ(half->subviews().size(), panelViews + 1);
	window->cancelAllTouches();
	EXPECT_EQ(keys->calls, (std::vector<std::string>{"down 16", "up 16"}));
	EXPECT_EQ(half->subviews().size(), panelViews);
	EXPECT_TRUE(q->transform().isIdentity());
}

TEST_F(KeyboardViewTest, ThePopUpMovesAwayFromANearEdge)
{
	struct Case
	{
		double windowWidth;
		double keyLeft;
		KeySize size;
		double shift;
	};
	// 905..945 ends beyond 900; 50..90 starts before 100; 5..125 in a
	// window of 130 does both, and the left edge wins.
	const Case cases[] = {{1000, 905, KeySize::standard, -8}, {1000, 50, KeySize::standard, 8},
		{1000, 500, KeySize::standard, 0}, {130, 5, KeySize::extraWide, 24}};
	for (const Case& c : cases)
	{
		window = std::make_shared<Window>(Rect(0, 0, c.windowWidth, 400), clock);
		KeyboardRows rows = {{std::make_shared<EmulatorKeyboardKey>("k", 37, c.size, false)}};
		// Keys sit 8 points inside the panel.
		auto half = Half(std::make_shared<EmulatorKeyboardViewModel>(std::move(rows), std::nullopt),
			Rect(c.keyLeft - 8, 100, 260, 310));
		KeyboardButton* key = FindKey(*half, "k");
		ASSERT_NE(key, nullptr);
		ASSERT_EQ(InWindow(*key, {}).x, c.keyLeft);
		window->touchBegan(1, Centre(*key));
		EXPECT_EQ(key->transform().translateX, c.shift) << c.keyLeft << " in " << c.windowWidth;
		window->touchEnded(1, Centre(*key));
	}
}

TEST_F(KeyboardViewTest, TouchTargetReachesBeyondTheKey)
{
	KeyboardButton button(std::make_shared<EmulatorKeyboardKey>("q", 16, KeySize::standard, false));
	button.setFrame(Rect(0, 0, 40, 45));
	struct Case
	{
		Point point;
		bool inside;
	};
	const Case cases[] = {{{-9, 20}, true}, {{20, -9}, true}, {{59, 20}, true}, {{20, 64}, true}, {{-11, 20}, false},
		{{20, -11}, false}, {{61, 20}, false}, {{20, 66}, false}};
	for (const Case& c : cases)
		EXPECT_EQ(button.pointInside(c.point, nullptr), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(KeyboardViewTest, ModifiersLatchOnPressAndNothingGoesOutOnLift)
{
	auto half = Half(leftKeyboardModel(), Rect(0, 0, 260, 310));
	KeyboardButton* shift = FindKey(*half, "SHIFT");
	KeyboardButton* q = FindKey(*half, "q");
	ASSERT_TRUE(shift && q);
	Tap(Centre(*shift));
	EXPECT_EQ(keys->calls, (std::vector<std::string>{"latch 42"}));
	EXPECT_TRUE(half->pressedKeyViews().empty()) << "modifiers do not pop up";
	EXPECT_TRUE(shift->isSelected());
	EXPECT_EQ(shift->shownImage(), Image::systemSymbol("shift.fill"));
	EXPECT_EQ(shift->backgroundColor(), keyboard_look::keySelected);

	Tap(Centre(*q));
	Tap(Centre(*shift));
	EXPECT_EQ(keys->calls, (std::vector<std::string>{"latch 42", "down 16", "up 16", "unlatch 42"}));
	EXPECT_FALSE(shift->isSelected());
	EXPECT_EQ(shift->shownImage(), Image::systemSymbol("shift"));
}

TEST_F(KeyboardViewTest, WithoutListenersPressesAndSlidesDoNothing)
{
	auto half = Half(leftKeyboardModel(), Rect(0, 0, 260, 310));
	const auto model = half->viewModel;
	keys.reset();
	ASSERT_EQ(model->delegate(), nullptr);
	half->toggleKeyRows();
	for (const char* label : {"q", "SHIFT", "Fn", "ESC"})
	{
		KeyboardButton* key = FindKey(*half, label);
		ASSERT_NE(key, nullptr) << label;
		const Point at = Centre(*key);
		window->touchBegan(1, at);
		window->touchEnded(1, at);
		window->touchBegan(2, at);
		window->cancelAllTouches();
		EXPECT_FALSE(key->isSelected());
	}
	Slider* slider = FindView<Slider>(*half->alternateKeyRowsStackView());
	ASSERT_NE(slider, nullptr);
	window->touchBegan(3, InWindow(*slider, {1, 5}));
	window->touchEnded(3, InWindow(*slider, {1, 5}));
	EXPECT_EQ(half->alpha(), 1.0) << "no owner to set it";
}

class DraggableTest : public TouchFixture
{
protected:
	// Drags the view's centre by the offset, in steps, and lets go.
	void Drag(const View& view, Point by)
	{
		const Point from = InWindow(view, view.bounds().center());
		window->touchBegan(1, from);
		for (int step = 1; step <= 4; step++)
		{
			clock.advance(0.01);
			window->touchMoved(1, Point{from.x + by.x * step / 4, from.y + by.y * step / 4});
		}
		window->touchEnded(1, Point{from.x + by.x, from.y + by.y});
	}
};

TEST_F(DraggableTest, SnapsOntoASiblingsCentreLineWithinTenPoints)
{
	window = std::make_shared<Window>(Rect(0, 0, 400, 400), clock);
	auto sibling = std::make_shared<View>(Rect(80, 80, 40, 40));
	window->addSubview(sibling);
	struct Case
	{
		double releasedFromLine;
		double expectedX;
	};
	for (const Case& c : {Case{9, 100}, Case{11, 111}, Case{-9, 100}})
	{
		auto dragged = std::make_shared<DraggableView>(Rect(275, 275, 50, 50));
		window->addSubview(dragged);
		// To x = 100 + offset, y = 250: far from the sibling's row, the
		// window's middle and where it started.
		Drag(*dragged, Point{100 + c.releasedFromLine - 300, -50});
		EXPECT_EQ(dragged->center(), (Point{c.expectedX, 250})) << c.releasedFromLine;
		EXPECT_EQ(dragged->horizontalGuide->superview(), nullptr) << "guides go on release";
		EXPECT_EQ(dragged->verticalGuide->superview(), nullptr);
		dragged->removeFromSuperview();
	}
}

TEST_F(DraggableTest, GuidesShowWhileDraggingNearALine)
{
	window = std::make_shared<Window>(Rect(0, 0, 400, 400), clock);
	window->addSubview(std::make_shared<View>(Rect(80, 80, 40, 40)));
	auto dragged = std::make_shared<DraggableView>(Rect(275, 275, 50, 50));
	window->addSubview(dragged);
	window->touchBegan(1, {300, 300});
	window->touchMoved(1, {260, 300});
	window->touchMoved(1, {105, 250});
	ASSERT_NE(dragged->verticalGuide, nullptr);
	EXPECT_EQ(dragged->verticalGuide->superview(), window.get());
	EXPECT_FALSE(dragged->verticalGuide->isHidden());
	EXPECT_EQ(dragged->verticalGuide->frame().origin.x, 99);
	EXPECT_TRUE(dragged->horizontalGuide->isHidden());
	// A cancelled drag goes back to where it began.
	window->cancelAllTouches();
	EXPECT_EQ(dragged->center(), (Point{300, 300}));
	EXPECT_EQ(dragged->verticalGuide->superview(), nullptr);
}

}
