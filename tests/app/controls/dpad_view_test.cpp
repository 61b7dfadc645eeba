// The D-pad: its cells, what it reports while a finger slides, editing
// mode, and its palette button.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/controls/touch_fixture.h"
#include "controls/dpad_view.h"

namespace
{

class RecordingDPadDelegate final : public DPadDelegate
{
public:
	void dPadDirectionChanged(DPadView&, DPadDirection direction) override
	{
		reports.push_back(std::to_string(int(direction)));
	}
	void dPadReleased(DPadView& dPad) override
	{
		reports.push_back("released");
		EXPECT_EQ(dPad.currentDirection(), DPadCentre);
	}
	void dPadColorCustomizeTapped(DPadView&) override { reports.push_back("palette"); }

	std::vector<std::string> reports;
};

class DPadTest : public TouchFixture
{
protected:
	void SetUp() override
	{
		dPad = Place(std::make_shared<DPadView>(std::nullopt), Rect(100, 100, 150, 150));
		dPad->setDelegate(delegate);
	}

	std::string Picture() const { return dPad->imageView()->image()->name; }

	std::shared_ptr<RecordingDPadDelegate> delegate = std::make_shared<RecordingDPadDelegate>();
	std::shared_ptr<DPadView> dPad;
};

TEST_F(DPadTest, PointsFallIntoNineCellsAndTheBorderIsTheCentre)
{
	struct Case
	{
		Point point;
		DPadDirection cell;
	};
	const Case cases[] = {{{75, 10}, DPadUp}, {{10, 140}, DPadDownLeft}, {{75, 75}, DPadCentre}, {{0, 75}, DPadCentre},
		{{150, 75}, DPadCentre}, {{75, 0}, DPadCentre}, {{75, 150}, DPadCentre}, {{1, 1}, DPadUpLeft},
		{{149.9, 1}, DPadUpRight}, {{10, 75}, DPadLeft}, {{140, 75}, DPadRight}, {{75, 140}, DPadDown},
		{{149.9, 149.9}, DPadDownRight}, {{50, 50}, DPadCentre}, {{49.9, 49.9}, DPadUpLeft}, {{-5, 75}, DPadCentre},
		{{std::nan(""), 75}, DPadCentre}};
	for (const Case& c : cases)
		EXPECT_EQ(dPad->directionForPoint(c.point), c.cell) << c.point.x << "," << c.point.y;

	// A pad of no size has only its centre.
	DPadView empty(std::nullopt);
	empty.setBounds(Rect());
	EXPECT_EQ(empty.directionForPoint({0, 0}), DPadCentre);
}

TEST_F(DPadTest, SlidingReportsEachNewCellAndLiftingReleases)
{
	window->touchBegan(1, {175, 110});
	EXPECT_EQ(Picture(), "dPad-Up");
	window->touchMoved(1, {180, 115});
	window->touchMoved(1, {240, 110});
	EXPECT_EQ(Picture(), "dPad-UpRight");
	window->touchMoved(1, {175, 110});
	window->touchEnded(1, {175, 110});
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"1", "2", "1", "released"}));
	EXPECT_EQ(Picture(), "dPad-None");
	EXPECT_EQ(dPad->currentDirection(), DPadCentre);
}

TEST_F(DPadTest, SlidingOffThePadIsTheCentreWithoutARelease)
{
	window->touchBegan(1, {110, 175});
	window->touchMoved(1, {50, 175});
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"3", "4"}));
	EXPECT_EQ(Picture(), "dPad-None");
	EXPECT_EQ(dPad->currentDirection(), DPadCentre);
}

TEST_F(DPadTest, ACancelledTouchReleasesThePad)
{
	window->touchBegan(1, {175, 110});
	window->touchCancelled(1);
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"1", "released"}));
	EXPECT_EQ(Picture(), "dPad-None");
	EXPECT_EQ(dPad->currentDirection(), DPadCentre);

	// Editing: a cancelled touch was no tap, the palette stays hidden.
	dPad->setAnimated(false);
	window->touchBegan(2, {175, 110});
	window->touchCancelled(2);
	EXPECT_TRUE(dPad->colorCustomizeButton()->isHidden());
}

TEST_F(DPadTest, WhileEditingATapTogglesThePaletteAndThePictureStaysIdle)
{
	dPad->setAnimated(false);
	Tap({175, 110});
	EXPECT_FALSE(dPad->colorCustomizeButton()->isHidden());
	EXPECT_EQ(Picture(), "dPad-None");
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"1", "released"}));
	Tap({175, 110});
	EXPECT_TRUE(dPad->colorCustomizeButton()->isHidden());
}

TEST_F(DPadTest, ThePaletteButtonAndTheCellBeneathIt)
{
	// 20 square, 14 in from the left and 8 up from the bottom.
	EXPECT_EQ(dPad->colorCustomizeButton()->frame(), Rect(14, 122, 20, 20));
	const Point onPalette{120, 230};
	// Hidden, it leaves the lower left cell to the finger.
	EXPECT_EQ(window->hitTest(onPalette, nullptr), dPad.get());
	window->touchBegan(1, onPalette);
	window->touchEnded(1, onPalette);
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"6", "released"}));

	delegate->reports.clear();
	dPad->colorCustomizeButton()->setHidden(false);
	Tap(onPalette);
	EXPECT_EQ(delegate->reports, (std::vector<std::string>{"palette"}));
}

TEST_F(DPadTest, PicturesAndColour)
{
	const std::pair<int, const char*> pictures[] = {{0, "dPad-UpLeft"}, {1, "dPad-Up"}, {2, "dPad-UpRight"},
		{3, "dPad-Left"}, {4, "dPad-None"}, {5, "dPad-Right"}, {6, "dPad-DownLeft"}, {7, "dPad-Down"},
		{8, "dPad-DownRight"}, {9, "dPad-None"}, {-1, "dPad-None"}};
	for (const auto& [direction, picture] : pictures)
		EXPECT_EQ(DPadView::dPadImage(DPadDirection(direction)), picture) << direction;

	EXPECT_EQ(dPad->imageView()->tintColor(), Color::gray());
	const Color red{1, 0, 0, 1};
	auto coloured = std::make_shared<DPadView>(red);
	EXPECT_EQ(coloured->imageView()->tintColor(), red);
	EXPECT_EQ(coloured->bounds().size, (Size{150, 150}));
	EXPECT_FALSE(coloured->placedByFrame());
	coloured->setCustomizedColor(std::nullopt);
	EXPECT_EQ(coloured->imageView()->tintColor(), Color::gray());

	// No delegate: the pad still follows the finger.
	delegate.reset();
	window->touchBegan(1, {110, 175});
	EXPECT_EQ(dPad->currentDirection(), DPadLeft);
	EXPECT_EQ(Picture(), "dPad-Left");
	window->touchEnded(1, {110, 175});
	EXPECT_EQ(dPad->currentDirection(), DPadCentre);
	dPad->touchesBegan({}, nullptr);
	dPad->touchesEnded({}, nullptr);
	EXPECT_EQ(dPad->currentDirection(), DPadCentre);
}

}
