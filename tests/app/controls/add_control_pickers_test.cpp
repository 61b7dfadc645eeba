// The add panels on an 844 x 390 window: the gamepad set's layout, what
// each release chooses, the switch to the keyboard set and back, its keys
// and sideways scrolling, and "Close".

#include <gtest/gtest.h>

#include "controls/add_control_pickers.h"
#include "touch_fixture.h"

namespace
{

class AddPickerTest : public TouchFixture
{
protected:
	void SetUp() override
	{
		picker->didSelectControlClosure = [this](GamepadControl control) { chosen.push_back(control); };
		picker->didCloseClosure = [this] { closed++; };
		Place(picker->view(), window->bounds());
	}

	static Point Centre(const View& view) { return view.convertTo(view.bounds().center(), nullptr); }

	std::shared_ptr<AddGamepadControlViewController> picker = std::make_shared<AddGamepadControlViewController>();
	std::vector<int64_t> chosen;
	int closed = 0;
};

TEST_F(AddPickerTest, TheGamepadSetIsLaidOutLikeAGamepad)
{
	struct Expected
	{
		int64_t control;
		Rect frame;
	};
	const Expected expected[] = {
		{12, {24, 192, 150, 150}}, {0, {734, 227, 80, 80}}, {1, {678, 283, 80, 80}}, {2, {678, 171, 80, 80}},
		{3, {622, 227, 80, 80}}, {4, {8, 128, 80, 80}}, {6, {8, 40, 80, 80}}, {5, {756, 128, 80, 80}},
		{7, {756, 40, 80, 80}}, {10, {210, 302, 80, 80}}, {11, {550, 302, 80, 80}}, {13, {210, 214, 80, 80}},
		{14, {550, 214, 80, 80}},
	};
	for (const Expected& e : expected)
	{
		ASSERT_NE(picker->control(e.control), nullptr) << e.control;
		EXPECT_EQ(picker->control(e.control)->frame(), e.frame) << e.control;
	}
	EXPECT_EQ(picker->instructionsLabel()->text(), "Tap a button or D-Pad\nto add it to your touch controls.");
	EXPECT_EQ(picker->instructionsLabel()->frame().origin.y, 36);
	EXPECT_DOUBLE_EQ(picker->instructionsLabel()->frame().midX(), 422);
	EXPECT_EQ(picker->closeButton()->title(), "Close");
	EXPECT_DOUBLE_EQ(picker->closeButton()->frame().minY(), picker->instructionsLabel()->frame().maxY() + 32);
	EXPECT_EQ(picker->keyboardButton()->frame().origin.x, 4);
	EXPECT_DOUBLE_EQ(picker->keyboardButton()->frame().maxY(), 386);
	EXPECT_TRUE(picker->keyboardView()->isHidden());
}

TEST_F(AddPickerTest, ReleasesChooseAndNothingElseDoes)
{
	auto dPad = picker->control(12);
	// Down on a corner cell, slid over the pad: nothing yet.
	const Point corner = InWindow(*dPad, {10, 140});
	window->touchBegan(1, corner);
	window->touchMoved(1, InWindow(*dPad, {140, 75}));
	EXPECT_TRUE(chosen.empty());
	window->touchEnded(1, InWindow(*dPad, {140, 75}));
	EXPECT_EQ(chosen, std::vector<int64_t>{12});

	// The same button twice chooses twice.
	Tap(Centre(*picker->control(13)));
	Tap(Centre(*picker->control(13)), 2);
	EXPECT_EQ(chosen, (std::vector<int64_t>{12, 13, 13}));
	// A touch the system takes away chooses nothing.
	window->touchBegan(3, Centre(*picker->control(0)));
	window->cancelAllTouches();
	EXPECT_EQ(chosen.size(), 3u);

	Tap(Centre(*picker->closeButton()));
	EXPECT_EQ(closed, 1);
	EXPECT_EQ(chosen.size(), 3u);
}

TEST_F(AddPickerTest, TheKeyboardSetChoosesItsOwnValuesThroughTheGamepadPanel)
{
	Tap(Centre(*picker->keyboardButton()));
	EXPECT_FALSE(picker->keyboardView()->isHidden());
	EXPECT_TRUE(picker->controlsView()->isHidden());
	EXPECT_EQ(picker->keyboardButton()->image(), Image::systemSymbol("gamecontroller.fill"));

	auto keys = picker->keyboardPicker();
	ASSERT_EQ(AddKeyboardButtonViewController::keyRows().size(), 6u);
	size_t total = 0;
	for (const auto& row : AddKeyboardButtonViewController::keyRows())
		total += row.size();
	EXPECT_EQ(total, 77u);
	auto a = keys->key(56);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->buttonName(), "A");
	EXPECT_EQ(a->operationMode(), GamepadButtonTypeOperationMode::adding);
	EXPECT_EQ(a->buttonLabel()->text(), "A");
	EXPECT_EQ(keys->key(82)->buttonLabel()->text(), "↑");
	Tap(Centre(*a));
	EXPECT_EQ(chosen, std::vector<int64_t>{56});

	Tap(Centre(*picker->keyboardButton()));
	EXPECT_TRUE(picker->keyboardView()->isHidden());
	EXPECT_FALSE(picker->controlsView()->isHidden());
	EXPECT_EQ(picker->keyboardButton()->image(), Image::systemSymbol("keyboard.fill"));
}

TEST_F(AddPickerTest, TheKeyRowsScrollSidewaysUnderADragThatChoosesNothing)
{
	// As wide as the editor's panel, narrower than the widest rows.
	picker->view()->setFrame(Rect(0, 0, 660, 345));
	window->layoutIfNeeded();
	picker->keyboardButtonPressed();
	auto scroller = picker->keyboardPicker()->scrollView();
	// Rows 2, 3 and 5 are the widest: 14 keys of 55 points.
	EXPECT_DOUBLE_EQ(scroller->contentWidth(), 14 * 55);
	EXPECT_EQ(scroller->contentOffset(), 0);

	const Point start = Centre(*picker->keyboardPicker()->key(60));
	window->touchBegan(1, start);
	for (int i = 1; i <= 10; i++)
		window->touchMoved(1, {start.x - 30 * i, start.y});
	window->touchEnded(1, {start.x - 300, start.y});
	EXPECT_DOUBLE_EQ(scroller->contentOffset(), 14 * 55 - 660);
	EXPECT_TRUE(chosen.empty());
	// A tap after the scroll lands on the key now under the finger.
	Tap(Centre(*picker->keyboardPicker()->key(88)));
	EXPECT_EQ(chosen, std::vector<int64_t>{88});
}

}
