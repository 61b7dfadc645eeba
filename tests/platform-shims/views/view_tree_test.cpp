// The view tree's geometry, its changes and hit testing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "views/view.h"
#include "views/window.h"

namespace
{

std::shared_ptr<View> MakeView(const Rect& frame)
{
	return std::make_shared<View>(frame);
}

TEST(ViewGeometry, FrameBoundsAndCentreFollowEachOther)
{
	auto view = MakeView(Rect(10, 20, 80, 40));
	EXPECT_EQ(view->bounds(), Rect(0, 0, 80, 40));
	EXPECT_EQ(view->center(), (Point{50, 40}));

	view->setCenter({100, 100});
	EXPECT_EQ(view->frame(), Rect(60, 80, 80, 40));

	// A transform scales about the centre: the frame spans the scaled
	// bounds, and a frame set through it sets the unscaled size.
	view->setTransform(Transform::scale(2, 2));
	EXPECT_EQ(view->frame(), Rect(20, 60, 160, 80));
	view->setFrame(Rect(0, 0, 100, 50));
	EXPECT_EQ(view->bounds().size, (Size{50, 25}));
	EXPECT_EQ(view->center(), (Point{50, 25}));

	// A frame of negative size counts from its far edge.
	view->setTransform({});
	view->setFrame(Rect(100, 100, -20, -10));
	EXPECT_EQ(view->frame(), Rect(80, 90, 20, 10));
}

TEST(ViewGeometry, PointsConvertThroughScaledAndMovedViews)
{
	auto root = MakeView(Rect(0, 0, 400, 300));
	auto outer = MakeView(Rect(100, 50, 200, 200));
	auto inner = MakeView(Rect(20, 30, 40, 40));
	root->addSubview(outer);
	outer->addSubview(inner);

	EXPECT_EQ(inner->convertTo({0, 0}, nullptr), (Point{120, 80}));
	EXPECT_EQ(inner->convertTo({5, 5}, outer.get()), (Point{25, 35}));
	EXPECT_EQ(outer->convertFrom({0, 0}, inner.get()), (Point{20, 30}));
	EXPECT_EQ(inner->convertFrom({120, 80}, nullptr), (Point{0, 0}));

	// Scaled by 2 about the centre (200, 150) of root coordinates.
	outer->setTransform(Transform::scale(2, 2));
	EXPECT_EQ(outer->convertTo({0, 0}, nullptr), (Point{0, -50}));
	EXPECT_EQ(inner->convertTo({10, 0}, nullptr), (Point{60, 10}));
	EXPECT_EQ(inner->convertFrom({60, 10}, nullptr), (Point{10, 0}));

	// A scrolled superview shows its content moved.
	outer->setTransform({});
	outer->setBounds(Rect(10, 10, 200, 200));
	EXPECT_EQ(inner->convertTo({0, 0}, nullptr), (Point{110, 70}));
}

TEST(ViewTree, AddingMovingAndRemovingSubviews)
{
	auto first = MakeView(Rect(0, 0, 10, 10));
	auto second = MakeView(Rect(0, 0, 10, 10));
	auto child = MakeView(Rect(0, 0, 1, 1));
	auto other = MakeView(Rect(0, 0, 1, 1));
	auto third = MakeView(Rect(0, 0, 1, 1));

	first->addSubview(child);
	first->addSubview(other);
	first->insertSubview(third, 0);
	EXPECT_EQ(first->subviews(), (std::vector<std::shared_ptr<View>>{third, child, other}));

	first->bringSubviewToFront(*third);
	EXPECT_EQ(first->subviews(), (std::vector<std::shared_ptr<View>>{child, other, third}));
	first->insertSubview(third, 1);
	EXPECT_EQ(first->subviews(), (std::vector<std::shared_ptr<View>>{child, third, other}));

	// A view has one superview: adding it elsewhere takes it out first.
	second->addSubview(child);
	EXPECT_EQ(child->superview(), second.get());
	EXPECT_EQ(first->subviews(), (std::vector<std::shared_ptr<View>>{third, other}));

	// A view cannot hold itself or its own superviews.
	child->addSubview(second);
	child->addSubview(child);
	second->addSubview(nullptr);
	EXPECT_TRUE(child->subviews().empty());
	EXPECT_EQ(second->superview(), nullptr);

	other->setTag(7);
	third->setTag(7);
	EXPECT_EQ(first->viewWithTag(7), third.get());
	EXPECT_EQ(first->viewWithTag(8), nullptr);

	third->removeFromSuperview();
	EXPECT_EQ(third->superview(), nullptr);
	EXPECT_EQ(first->viewWithTag(7), other.get());
	EXPECT_TRUE(other->isDescendantOf(*first));
	EXPECT_FALSE(third->isDescendantOf(*first));

	// Subviews held elsewhere outlive their superview without a dangling
	// link to it.
	first.reset();
	EXPECT_EQ(other->superview(), nullptr);
}

TEST(ViewTree, TheWindowIsTheRootOfItsTree)
{
	FakeClock clock;
	auto window = std::make_shared<Window>(Rect(0, 0, 100, 100), clock);
	auto view = MakeView(Rect(0, 0, 10, 10));
	auto child = MakeView(Rect(0, 0, 5, 5));
	view->addSubview(child);
	EXPECT_EQ(child->window(), nullptr);
	window->addSubview(view);
	EXPECT_EQ(child->window(), window.get());
	view->removeFromSuperview();
	EXPECT_EQ(child->window(), nullptr);
}

// A view that also takes points up to 10 beyond its bounds.
class WideView final : public View
{
public:
	using View::View;
	bool pointInside(Point point, const Event*) const override
	{
		return point.x >= -10 && point.y >= -10 && point.x < bounds().width() + 10 && point.y < bounds().height() + 10;
	}
};

TEST(ViewHitTest, FrontmostVisibleInteractiveViewWins)
{
	auto root = MakeView(Rect(0, 0, 200, 200));
	auto back = MakeView(Rect(0, 0, 100, 100));
	auto front = MakeView(Rect(50, 50, 100, 100));
	auto nested = MakeView(Rect(10, 10, 20, 20));
	root->addSubview(back);
	root->addSubview(front);
	front->addSubview(nested);

	struct Case
	{
		Point point;
		View* expected;
	};
	const Case cases[] = {{{10, 10}, back.get()}, {{55, 55}, front.get()}, {{65, 65}, nested.get()},
		{{150, 20}, root.get()}, {{199.5, 199.5}, root.get()}, {{200, 100}, nullptr}, {{-1, 5}, nullptr}};
	for (const Case& c : cases)
		EXPECT_EQ(root->hitTest(c.point, nullptr), c.expected) << c.point.x << "," << c.point.y;

	// Hidden, transparent and non-interactive views pass touches through to
	// what lies beneath, subviews and all.
	front->setHidden(true);
	EXPECT_EQ(root->hitTest({65, 65}, nullptr), back.get());
	front->setHidden(false);
	front->setAlpha(0.005);
	EXPECT_EQ(root->hitTest({65, 65}, nullptr), back.get());
	front->setAlpha(1);
	front->setUserInteractionEnabled(false);
	EXPECT_EQ(root->hitTest({65, 65}, nullptr), back.get());
	front->setUserInteractionEnabled(true);

	// A subview that widens its own hit area is found outside its bounds:
	// the superview does not check its subviews' frames first.
	auto wide = std::make_shared<WideView>(Rect(120, 0, 20, 20));
	root->addSubview(wide);
	EXPECT_EQ(root->hitTest({115, 25}, nullptr), wide.get());
	EXPECT_EQ(root->hitTest({109, 25}, nullptr), root.get());

	// Scaled views are hit where they are shown.
	auto scaled = MakeView(Rect(150, 150, 20, 20));
	root->addSubview(scaled);
	scaled->setTransform(Transform::scale(2, 2));
	EXPECT_EQ(root->hitTest({142, 142}, nullptr), scaled.get());
}

TEST(ViewHitTest, AlphaIsKeptBetweenZeroAndOne)
{
	auto view = MakeView(Rect(0, 0, 1, 1));
	const double cases[][2] = {{0.5, 0.5}, {-1, 0}, {3, 1}, {std::nan(""), 0}};
	for (const auto& c : cases)
	{
		view->setAlpha(c[0]);
		EXPECT_EQ(view->alpha(), c[1]) << c[0];
	}
}

class CountingLayout final : public View
{
public:
	using View::View;
	void layoutSubviews() override { passes++; }
	int passes = 0;
};

TEST(ViewLayout, ASizeChangeOrANewSubviewAsksForOnePass)
{
	auto view = std::make_shared<CountingLayout>(Rect(0, 0, 10, 10));
	view->layoutIfNeeded();
	view->layoutIfNeeded();
	EXPECT_EQ(view->passes, 1);

	view->setCenter({40, 40});
	view->setFrame(Rect(5, 5, 10, 10));
	view->layoutIfNeeded();
	EXPECT_EQ(view->passes, 1);

	view->setFrame(Rect(5, 5, 20, 10));
	view->setBounds(Rect(0, 0, 30, 10));
	view->layoutIfNeeded();
	EXPECT_EQ(view->passes, 2);

	view->addSubview(std::make_shared<View>());
	view->layoutIfNeeded();
	EXPECT_EQ(view->passes, 3);

	// The pass reaches subviews that asked, under a superview that did not.
	auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
	root->addSubview(view);
	root->layoutIfNeeded();
	view->setNeedsLayout();
	root->layoutIfNeeded();
	EXPECT_EQ(view->passes, 4);
}

}
