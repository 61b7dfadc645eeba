// The layout editor's guide lines: where they show, the snap on release,
// and the dotted line's crawl on the window's clock.

#include <gtest/gtest.h>

#include <vector>

#include "app/controls/touch_fixture.h"
#include "controls/alignment_guides.h"
#include "support/recording_painter.h"

namespace
{

class GuidesTest : public TouchFixture
{
protected:
	// A control of 80 x 80 about the centre.
	std::shared_ptr<AlignableView> Control(Point centre)
	{
		return Place(std::make_shared<AlignableView>(), Rect(centre.x - 40, centre.y - 40, 80, 80));
	}

	std::vector<View*> All() const
	{
		std::vector<View*> list;
		for (const auto& view : window->subviews())
		{
			if (dynamic_cast<AlignableView*>(view.get()) != nullptr)
				list.push_back(view.get());
		}
		return list;
	}
};

TEST_F(GuidesTest, SetupPutsFreshGuidesThroughTheCentreAcrossTheSuperview)
{
	auto dragged = Control({200, 100});
	const auto before = dragged->horizontalGuide();
	dragged->setupGuides();
	EXPECT_NE(dragged->horizontalGuide(), before);
	EXPECT_EQ(dragged->horizontalGuide()->frame(), Rect(0, 99, 844, 2));
	EXPECT_EQ(dragged->verticalGuide()->frame(), Rect(199, 0, 2, 390));
	EXPECT_EQ(dragged->horizontalGuide()->orientation(), DottedLineView::Orientation::horizontal);
	EXPECT_EQ(dragged->verticalGuide()->orientation(), DottedLineView::Orientation::vertical);
	EXPECT_EQ(dragged->horizontalGuide()->superview(), window.get());
	EXPECT_EQ(dragged->verticalGuide()->superview(), window.get());
	EXPECT_FALSE(dragged->horizontalGuide()->isHidden());

	// Without a superview there is nothing to lay them across.
	AlignableView loose;
	const auto kept = loose.verticalGuide();
	loose.setupGuides();
	EXPECT_EQ(loose.verticalGuide(), kept);
}

TEST_F(GuidesTest, GuidesShowThroughTheLastControlInReachAndTheDropSnapsOntoIt)
{
	struct Case
	{
		const char* name;
		Point dragged;
		std::vector<Point> others;
		bool horizontal, vertical;
		// Guide positions; none when hidden.
		std::optional<double> guideY, guideX;
		Point snapped;
	};
	const Case cases[] = {
		{"exactly 10 apart in y", {300, 110}, {{500, 100}}, true, true, std::nullopt, std::nullopt, {300, 110}},
		{"9 apart in y", {300, 109}, {{500, 100}}, true, true, 99, std::nullopt, {300, 100}},
		{"only the dragged one", {300, 100}, {}, true, true, std::nullopt, std::nullopt, {300, 100}},
		{"horizontal switched off", {303, 104}, {{300, 100}}, false, true, std::nullopt, 299, {300, 104}},
		{"vertical switched off", {303, 104}, {{300, 100}}, true, false, 99, std::nullopt, {303, 100}},
		{"both in reach", {303, 104}, {{300, 100}}, true, true, 99, 299, {300, 100}},
		{"the later of two wins", {300, 105}, {{500, 100}, {600, 108}}, true, true, 107, std::nullopt, {300, 108}},
		// The guide compares with where the control is, each snap with where
		// the earlier ones moved it.
		{"the snap measures from where it moved", {300, 105}, {{600, 112}, {500, 119}}, true, true, 111,
			std::nullopt, {300, 119}},
	};
	for (const Case& c : cases)
	{
		for (const auto& view : std::vector<std::shared_ptr<View>>(window->subviews()))
			view->removeFromSuperview();
		std::vector<std::shared_ptr<AlignableView>> others;
		for (Point centre : c.others)
			others.push_back(Control(centre));
		auto dragged = Control(c.dragged);
		dragged->setupGuides();
		dragged->showGuides(All(), c.horizontal, c.vertical);
		EXPECT_EQ(dragged->horizontalGuide()->isHidden(), !c.guideY) << c.name;
		EXPECT_EQ(dragged->verticalGuide()->isHidden(), !c.guideX) << c.name;
		if (c.guideY)
		{
			EXPECT_EQ(dragged->horizontalGuide()->frame().origin.y, *c.guideY) << c.name;
		}
		if (c.guideX)
		{
			EXPECT_EQ(dragged->verticalGuide()->frame().origin.x, *c.guideX) << c.name;
		}
		dragged->snapToGuides(All(), c.horizontal, c.vertical);
		EXPECT_EQ(dragged->center(), c.snapped) << c.name;
	}

	// An empty list hides both.
	auto alone = Control({100, 100});
	alone->setupGuides();
	alone->showGuides({}, true, true);
	EXPECT_TRUE(alone->horizontalGuide()->isHidden());
	EXPECT_TRUE(alone->verticalGuide()->isHidden());
}

TEST_F(GuidesTest, TheDottedLineCrawlsAlongItsMiddleOnceASecond)
{
	auto line = Place(std::make_shared<DottedLineView>(Rect(0, 0, 300, 2)), Rect(0, 100, 300, 2));
	line->drawDottedLine();
	struct Case
	{
		double at;
		double phase;
	};
	const Case cases[] = {{0, 0}, {0.5, 2.5}, {0.9, 4.5}, {1.0, 0}, {1.2, 1}, {60.5, 2.5}};
	for (const Case& c : cases)
	{
		clock.advance(c.at - clock.elapsed());
		testsupport::RecordingPainter painter;
		window->paint(painter);
		ASSERT_EQ(painter.calls.size(), 1u);
		const testsupport::PaintCall& drawn = painter.calls[0];
		EXPECT_EQ(drawn.from, (Point{0, 101}));
		EXPECT_EQ(drawn.to, (Point{300, 101}));
		EXPECT_EQ(drawn.stroke.width, 2);
		EXPECT_EQ(drawn.stroke.color, Color::systemGray());
		EXPECT_EQ(drawn.stroke.dashPattern, (std::vector<double>{2, 3}));
		EXPECT_NEAR(drawn.stroke.dashPhase, c.phase, 1e-9) << c.at;
	}

	// The line stays where it was laid down until it is drawn again.
	line->setFrame(Rect(0, 0, 2, 200));
	line->setOrientation(DottedLineView::Orientation::vertical);
	EXPECT_EQ(line->lineEnd(), (Point{300, 1}));
	line->drawDottedLine();
	EXPECT_EQ(line->lineStart(), (Point{1, 0}));
	EXPECT_EQ(line->lineEnd(), (Point{1, 200}));
}

}
