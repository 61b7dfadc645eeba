// What the window paints: back to front, in window points, with the
// ancestors' opacity and clip, and animations on the window's clock.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/recording_painter.h"
#include "views/button.h"
#include "views/drawing_context.h"
#include "views/image_view.h"
#include "views/label.h"
#include "views/window.h"

namespace
{

using testsupport::PaintCall;
using testsupport::RecordingPainter;

TEST(WindowPainting, ViewsPaintBackToFrontInWindowPoints)
{
	FakeClock clock;
	auto window = std::make_shared<Window>(Rect(0, 0, 400, 300), clock);
	auto panel = std::make_shared<View>(Rect(100, 50, 200, 100));
	panel->setBackgroundColor(Color::black());
	panel->setAlpha(0.5);
	panel->setClipsToBounds(true);
	auto picture = std::make_shared<ImageView>(Rect(10, 10, 40, 40));
	picture->setImage(Image::named("button"));
	picture->setTintColor(Color::gray());
	picture->setAlpha(0.5);
	auto label = std::make_shared<Label>(Rect(0, 0, 200, 100));
	label->setText("SPC");
	label->setFont(Font::named("PerfectDOSVGA437", 24));
	label->setTextAlignment(TextAlignment::center);
	auto hidden = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
	hidden->setImage(Image::named("hidden"));
	hidden->setHidden(true);
	window->addSubview(panel);
	panel->addSubview(picture);
	panel->addSubview(label);
	panel->addSubview(hidden);

	RecordingPainter painter;
	window->paint(painter);
	ASSERT_EQ(painter.calls.size(), 3u);
	const PaintCall& fill = painter.calls[0];
	EXPECT_EQ(fill.kind, PaintCall::Kind::rect);
	EXPECT_EQ(fill.rect, Rect(100, 50, 200, 100));
	EXPECT_EQ(fill.state.alpha, 0.5);
	EXPECT_FALSE(fill.state.clip);

	const PaintCall& image = painter.calls[1];
	EXPECT_EQ(image.image, Image::named("button"));
	EXPECT_EQ(image.rect, Rect(110, 60, 40, 40));
	EXPECT_EQ(image.tint, Color::gray());
	EXPECT_EQ(image.state.alpha, 0.25);
	EXPECT_EQ(image.state.clip, Rect(100, 50, 200, 100));

	const PaintCall& text = painter.calls[2];
	EXPECT_EQ(text.text, "SPC");
	EXPECT_EQ(text.font, Font::named("PerfectDOSVGA437", 24));
	EXPECT_EQ(text.alignment, TextAlignment::center);
	EXPECT_EQ(text.rect, Rect(100, 50, 200, 100));

	// Scaled views paint scaled, text and line widths included.
	panel->setTransform(Transform::scale(2, 2));
	painter.calls.clear();
	window->paint(painter);
	EXPECT_EQ(painter.calls[1].rect, Rect(20, 20, 80, 80));
	EXPECT_EQ(painter.calls[2].font.pointSize, 48);
}

// Draws a dashed line across itself.
class LineView final : public View
{
public:
	using View::View;
	void draw(DrawingContext& context) const override
	{
		context.strokeLine({0, 5}, {bounds().width(), 5}, StrokeStyle{Color::black(), 2, {2, 3}, 1});
	}
};

TEST(WindowPainting, APulseScalesTheDrawingAboutTheCentreOnTheWindowsClock)
{
	FakeClock clock;
	auto window = std::make_shared<Window>(Rect(0, 0, 400, 300), clock);
	auto line = std::make_shared<LineView>(Rect(100, 100, 100, 10));
	window->addSubview(line);
	BasicAnimation pulse;
	pulse.keyPath = "transform.scale";
	pulse.fromValue = 1;
	pulse.toValue = 2;
	pulse.duration = 1;
	pulse.autoreverses = true;
	pulse.repeatCount = BasicAnimation::repeatForever;
	line->addAnimation("pulse", pulse);

	struct Case
	{
		double at;
		double scale;
	};
	// Started when first drawn: up over one second, down over the next.
	const Case cases[] = {{0, 1}, {0.5, 1.5}, {1, 2}, {1.5, 1.5}, {2, 1}, {102.25, 1.25}};
	for (const Case& c : cases)
	{
		clock.advance(c.at - clock.elapsed());
		RecordingPainter painter;
		window->paint(painter);
		ASSERT_EQ(painter.calls.size(), 1u);
		const PaintCall& drawn = painter.calls[0];
		EXPECT_DOUBLE_EQ(drawn.from.x, 150 - 50 * c.scale) << c.at;
		EXPECT_DOUBLE_EQ(drawn.to.x, 150 + 50 * c.scale) << c.at;
		EXPECT_DOUBLE_EQ(drawn.from.y, 105) << c.at;
		EXPECT_DOUBLE_EQ(drawn.stroke.width, 2 * c.scale) << c.at;
		EXPECT_EQ(drawn.stroke.dashPattern, (std::vector<double>{2 * c.scale, 3 * c.scale})) << c.at;
	}
	// The model is not moved: touches still find the view where it is.
	EXPECT_EQ(line->frame(), Rect(100, 100, 100, 10));
}

TEST(Animation, ValuesOverTime)
{
	FakeClock clock;
	const Clock::TimePoint start = clock.now();
	auto at = [&](double seconds) { return start + ToDuration(seconds); };
	struct Case
	{
		const char* name;
		BasicAnimation animation;
		double time;
		std::optional<double> value;
	};
	const BasicAnimation once{"x", 0, 10, 2, false, 1, start};
	const BasicAnimation twice{"x", 0, 10, 2, false, 2, start};
	const BasicAnimation reversing{"x", 0, 10, 2, true, 1, start};
	const BasicAnimation broken{"x", 0, 10, std::nan(""), false, 1, start};
	const BasicAnimation later{"x", 3, 10, 2, false, 1, at(5)};
	const Case cases[] = {
		{"once, halfway", once, 1, 5},
		{"once, over", once, 2, std::nullopt},
		{"twice, second run", twice, 3, 5},
		{"twice, over", twice, 4, std::nullopt},
		{"reversing, on the way back", reversing, 3, 5},
		{"reversing, over", reversing, 4, std::nullopt},
		{"no duration", broken, 0, std::nullopt},
		{"not started yet", later, 1, 3},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.animation.valueAt(at(c.time)), c.value) << c.name;
}

TEST(WindowPainting, AFinishedAnimationLeavesTheModelShowing)
{
	FakeClock clock;
	auto window = std::make_shared<Window>(Rect(0, 0, 100, 100), clock);
	auto view = std::make_shared<LineView>(Rect(0, 0, 10, 10));
	window->addSubview(view);
	view->addAnimation("grow", BasicAnimation{"transform.scale", 1, 3, 0.5, false, 1, std::nullopt});
	RecordingPainter first;
	window->paint(first);
	clock.advance(0.6);
	RecordingPainter second;
	window->paint(second);
	EXPECT_EQ(second.calls[0].to.x, 10);
	EXPECT_EQ(view->animation("grow"), nullptr);
}

TEST(WindowPainting, ButtonsPaintTheirPictureAndTitle)
{
	FakeClock clock;
	auto window = std::make_shared<Window>(Rect(0, 0, 100, 100), clock);
	auto button = std::make_shared<Button>(Rect(10, 10, 30, 30));
	button->setImage(Image::systemSymbol("paintpalette", true));
	button->setTitle("+");
	window->addSubview(button);
	RecordingPainter painter;
	window->paint(painter);
	ASSERT_NE(painter.image("paintpalette"), nullptr);
	EXPECT_TRUE(painter.image("paintpalette")->image.multicolor);
	EXPECT_EQ(painter.image("paintpalette")->image.kind, Image::Kind::systemSymbol);
	ASSERT_NE(painter.text("+"), nullptr);
	EXPECT_EQ(painter.text("+")->rect, Rect(10, 10, 30, 30));
}

}
