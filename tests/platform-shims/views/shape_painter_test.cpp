// The triangle painter: the area each shape covers (so a missing corner, a
// wrong radius or a dash out of place shows), and which parts of the
// pictures take the tint and which its pressed shade.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "views/shape_painter.h"

namespace
{

class AreaPainter final : public ShapePainter
{
public:
	struct Fill
	{
		Color color;
		double area;
		Rect bounds;
	};

	void drawText(const std::string&, const Font&, const Color&, const Rect&, TextAlignment, const PaintState&) override {}

	double areaOf(const Color& color) const
	{
		double total = 0;
		for (const Fill& fill : fills)
			if (fill.color == color)
				total += fill.area;
		return total;
	}
	double totalArea() const
	{
		double total = 0;
		for (const Fill& fill : fills)
			total += fill.area;
		return total;
	}

	std::vector<Fill> fills;

protected:
	void fillTriangles(const std::vector<Point>& corners, const Color& color, const PaintState& state) override
	{
		ASSERT_EQ(corners.size() % 3, 0u);
		double area = 0;
		double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
		for (size_t i = 0; i < corners.size(); i += 3)
		{
			const Point a = corners[i], b = corners[i + 1], c = corners[i + 2];
			area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
		}
		for (const Point p : corners)
		{
			x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
			x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
		}
		fills.push_back({color.withAlpha(color.alpha * state.alpha), area, Rect(x0, y0, x1 - x0, y1 - y0)});
	}
};

constexpr Color Red{1, 0, 0, 1};

TEST(ShapePainter, ShapesCoverTheirArea)
{
	const double pi = std::numbers::pi;
	const double ring = ShapePainter::circleSegments;
	// A polygon of n corners on a circle of radius r covers n/2 r^2 sin(2 pi/n).
	auto inscribed = [&](double r, double n) { return n / 2 * r * r * std::sin(2 * pi / n); };
	const struct
	{
		const char* shape;
		std::function<void(ShapePainter&)> draw;
		double area;
	} cases[] = {
		{"rectangle", [](ShapePainter& p) { p.fillRect(Rect(5, 5, 10, 20), Red, {}); }, 200},
		{"rectangle of negative width", [](ShapePainter& p) { p.fillRect(Rect(15, 5, -10, 20), Red, {}); }, 200},
		{"circle", [](ShapePainter& p) { p.fillEllipse(Rect(0, 0, 20, 20), Red, {}); }, inscribed(10, ring)},
		{"rounded rectangle", [](ShapePainter& p) { p.fillRoundedRect(Rect(0, 0, 40, 20), 5, Red, {}); },
			800 - 100 + inscribed(5, ring)},
		{"radius past half the short side", [](ShapePainter& p) { p.fillRoundedRect(Rect(0, 0, 40, 20), 50, Red, {}); },
			800 - 400 + inscribed(10, ring)},
		{"solid line", [](ShapePainter& p) { p.strokeLine({0, 0}, {10, 0}, {Red, 2, {}, 0}, {}); }, 20},
		{"dashed line", [](ShapePainter& p) { p.strokeLine({0, 0}, {0, 10}, {Red, 2, {3, 2}, 0}, {}); }, 12},
		{"dashed line starting in a gap", [](ShapePainter& p) { p.strokeLine({0, 0}, {10, 0}, {Red, 2, {3, 2}, 4}, {}); },
			12},
		{"pattern of no length", [](ShapePainter& p) { p.strokeLine({0, 0}, {10, 0}, {Red, 2, {0, 0}, 0}, {}); }, 20},
		{"invisible", [](ShapePainter& p) { p.fillRect(Rect(0, 0, 10, 10), Red, {0, std::nullopt}); }, 0},
	};
	for (const auto& c : cases)
	{
		AreaPainter painter;
		c.draw(painter);
		EXPECT_NEAR(painter.totalArea(), c.area, 1e-6 * std::max(c.area, 1.0)) << c.shape;
	}
}

TEST(ShapePainter, DashesFollowThePatternAndItsPhase)
{
	using Stretches = std::vector<std::pair<Point, Point>>;
	auto xs = [](const Stretches& stretches) {
		std::vector<std::pair<double, double>> out;
		for (const auto& [from, to] : stretches)
			out.push_back({from.x, to.x});
		return out;
	};
	using Spans = std::vector<std::pair<double, double>>;
	EXPECT_EQ(xs(DashedStretches({0, 0}, {10, 0}, {3, 2}, 0)), (Spans{{0, 3}, {5, 8}}));
	EXPECT_EQ(xs(DashedStretches({0, 0}, {10, 0}, {3, 2}, 4)), (Spans{{1, 4}, {6, 9}}));
	EXPECT_EQ(xs(DashedStretches({0, 0}, {10, 0}, {3, 2}, -1)), (Spans{{1, 4}, {6, 9}}));
	EXPECT_EQ(xs(DashedStretches({10, 0}, {0, 0}, {4, 1}, 0)), (Spans{{10, 6}, {5, 1}}));
	EXPECT_EQ(xs(DashedStretches({0, 0}, {10, 0}, {}, 0)), (Spans{{0, 10}}));
}

TEST(ShapePainter, PicturesTakeTheTintAndThePressedShade)
{
	const Color tint{0.9, 0.3, 0.6, 1};
	const Color shade = ShapePainter::pressedColor(tint);
	const Rect area(0, 0, 90, 90);
	{
		// The D-pad's cross of five cells, the held cells drawn over it.
		AreaPainter painter;
		painter.drawImage(Image::named("dPad-UpLeft"), area, tint, {});
		EXPECT_NEAR(painter.areaOf(shade), 2 * 900, 60);
		ASSERT_EQ(painter.fills.size(), 4u);
		EXPECT_EQ(painter.fills[2].bounds.origin, (Point{30, 0}));
		EXPECT_EQ(painter.fills[3].bounds.origin, (Point{0, 30}));
	}
	for (const char* name : {"button", "kb-button", "dPad-None"})
	{
		AreaPainter idle, pressed;
		idle.drawImage(Image::named(name), area, tint, {});
		pressed.drawImage(Image::named(std::string(name) + "-pressed"), area, tint, {});
		EXPECT_GT(idle.areaOf(tint), 0) << name;
		EXPECT_EQ(pressed.areaOf(tint), 0) << name;
		EXPECT_NEAR(pressed.areaOf(shade), idle.areaOf(tint), 1e-6) << name;
	}
	{
		// Untinted pictures are gray; a symbol keeps its square shape in a
		// wide rectangle.
		AreaPainter painter;
		painter.drawImage(Image::named("kb-button"), Rect(0, 0, 40, 40), std::nullopt, {});
		EXPECT_GT(painter.areaOf(Color::gray()), 0);
		AreaPainter symbol;
		symbol.drawImage(Image::systemSymbol("circle.righthalf.filled"), Rect(0, 0, 100, 20), Red, {});
		for (const auto& fill : symbol.fills)
			EXPECT_GE(fill.bounds.minX(), 40 - 1e-9);
	}
	const struct
	{
		Image image;
		bool known;
	} names[] = {{Image::named("button-pressed"), true}, {Image::named("dPad-DownRight"), true},
		{Image::named("dPad-Sideways"), false}, {Image::named("shift"), false}, {Image::systemSymbol("shift"), true},
		{Image::systemSymbol("gearshape"), false}};
	for (const auto& n : names)
	{
		EXPECT_EQ(ShapePainter::hasShape(n.image), n.known) << n.image.name;
		AreaPainter painter;
		painter.drawImage(n.image, area, tint, {});
		EXPECT_EQ(painter.fills.empty(), !n.known) << n.image.name;
	}
}

}
