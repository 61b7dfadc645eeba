#include "views/shape_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr std::string_view PressedSuffix = "-pressed";

Point Along(Point from, Point to, double fraction)
{
	return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
}

std::vector<Point> EllipseOutline(const Rect& rect, int segments)
{
	std::vector<Point> outline;
	outline.reserve(size_t(segments));
	const Point centre = rect.center();
	const double rx = rect.size.width / 2, ry = rect.size.height / 2;
	for (int i = 0; i < segments; i++)
	{
		const double angle = 2 * std::numbers::pi * i / segments;
		outline.push_back({centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle)});
	}
	return outline;
}

// A point of the rectangle by fractions of its sides.
Point At(const Rect& rect, double fx, double fy)
{
	return {rect.minX() + rect.size.width * fx, rect.minY() + rect.size.height * fy};
}

// The largest square centred in the rectangle: symbols keep their shape.
Rect CentredSquare(const Rect& rect)
{
	const double side = std::min(std::abs(rect.size.width), std::abs(rect.size.height));
	const Point centre = rect.center();
	return Rect(centre.x - side / 2, centre.y - side / 2, side, side);
}

bool EndsWith(const std::string& text, std::string_view suffix)
{
	return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}

std::vector<Point> RoundedRectOutline(const Rect& rect, double radius, int cornerSegments)
{
	const double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
	const double r = std::clamp(radius, 0.0, std::min(x1 - x0, y1 - y0) / 2);
	if (r <= 0 || cornerSegments < 1)
		return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
	// Corner centres clockwise from the top left, each with the angle its
	// quarter starts at (y grows downwards).
	const Point centres[] = {{x0 + r, y0 + r}, {x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}};
	std::vector<Point> outline;
	outline.reserve(size_t(4 * (cornerSegments + 1)));
	for (int corner = 0; corner < 4; corner++)
	{
		const double start = std::numbers::pi * (1 + corner * 0.5);
		for (int i = 0; i <= cornerSegments; i++)
		{
			const double angle = start + std::numbers::pi / 2 * i / cornerSegments;
			outline.push_back({centres[corner].x + r * std::cos(angle), centres[corner].y + r * std::sin(angle)});
		}
	}
	return outline;
}

std::vector<std::pair<Point, Point>> DashedStretches(Point from, Point to, const std::vector<double>& pattern,
	double phase)
{
	const double length = std::hypot(to.x - from.x, to.y - from.y);
	double period = 0;
	for (double part : pattern)
		period += std::max(part, 0.0);
	if (pattern.empty() || period <= 0 || length <= 0)
		return {{from, to}};
	std::vector<std::pair<Point, Point>> stretches;
	// Where the line starts within the pattern.
	double offset = std::fmod(phase, period);
	if (offset < 0)
		offset += period;
	size_t index = 0;
	while (offset >= std::max(pattern[index], 0.0))
	{
		offset -= std::max(pattern[index], 0.0);
		index = (index + 1) % pattern.size();
	}
	double position = 0;
	while (position < length)
	{
		const double part = std::max(pattern[index], 0.0) - offset;
		offset = 0;
		const double end = std::min(position + part, length);
		if (index % 2 == 0 && end > position)
			stretches.push_back({Along(from, to, position / length), Along(from, to, end / length)});
		position = end;
		index = (index + 1) % pattern.size();
	}
	return stretches;
}

Color ShapePainter::pressedColor(const Color& color)
{
	return {color.red * 2 / 3, color.green * 2 / 3, color.blue * 2 / 3, color.alpha};
}

void ShapePainter::fillPolygon(const std::vector<Point>& outline, const Color& color, const PaintState& state)
{
	// Every outline drawn here is convex: a fan from its first corner.
	if (outline.size() < 3 || color.alpha <= 0 || state.alpha <= 0)
		return;
	std::vector<Point> corners;
	corners.reserve((outline.size() - 2) * 3);
	for (size_t i = 1; i + 1 < outline.size(); i++)
		corners.insert(corners.end(), {outline[0], outline[i], outline[i + 1]});
	fillTriangles(corners, color, state);
}

void ShapePainter::strokeSegment(Point from, Point to, double width, const Color& color, const PaintState& state)
{
	const double length = std::hypot(to.x - from.x, to.y - from.y);
	if (length <= 0 || width <= 0)
		return;
	const double nx = -(to.y - from.y) / length * width / 2, ny = (to.x - from.x) / length * width / 2;
	fillPolygon({{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
		color, state);
}

void ShapePainter::fillRect(const Rect& rect, const Color& color, const PaintState& state)
{
	fillPolygon(RoundedRectOutline(rect, 0, 0), color, state);
}

void ShapePainter::fillEllipse(const Rect& rect, const Color& color, const PaintState& state)
{
	fillPolygon(EllipseOutline(rect, circleSegments), color, state);
}

void ShapePainter::fillRoundedRect(const Rect& rect, double radius, const Color& color, const PaintState& state)
{
	fillPolygon(RoundedRectOutline(rect, radius, circleSegments / 4), color, state);
}

void ShapePainter::strokeRoundedRect(const Rect& rect, double radius, double width, const Color& color,
	const PaintState& state)
{
	const Rect inner(rect.minX() + width / 2, rect.minY() + width / 2, std::abs(rect.size.width) - width,
		std::abs(rect.size.height) - width);
	const std::vector<Point> outline = RoundedRectOutline(inner, std::max(radius - width / 2, 0.0), circleSegments / 4);
	for (size_t i = 0; i < outline.size(); i++)
		strokeSegment(outline[i], outline[(i + 1) % outline.size()], width, color, state);
}

void ShapePainter::strokeEllipse(const Rect& rect, double width, const Color& color, const PaintState& state)
{
	const Rect inner(rect.minX() + width / 2, rect.minY() + width / 2, std::abs(rect.size.width) - width,
		std::abs(rect.size.height) - width);
	const std::vector<Point> outline = EllipseOutline(inner, circleSegments);
	for (size_t i = 0; i < outline.size(); i++)
		strokeSegment(outline[i], outline[(i + 1) % outline.size()], width, color, state);
}

void ShapePainter::strokeLine(Point from, Point to, const StrokeStyle& style, const PaintState& state)
{
	for (const auto& [start, end] : DashedStretches(from, to, style.dashPattern, style.dashPhase))
		strokeSegment(start, end, style.width, style.color, state);
}

bool ShapePainter::hasShape(const Image& image)
{
	static const char* const pictures[] = {"button", "kb-button", "dPad-None", "dPad-Up", "dPad-Down", "dPad-Left",
		"dPad-Right", "dPad-UpLeft", "dPad-UpRight", "dPad-DownLeft", "dPad-DownRight"};
	static const char* const symbols[] = {"circle", "checkmark.circle.fill", "chevron.left.circle",
		"chevron.right.circle", "arrow.up", "arrow.down", "arrow.left", "arrow.right", "paintpalette",
		"arrow.up.right.and.arrow.down.left.rectangle", "circle.righthalf.filled", "shift", "shift.fill", "delete.left",
		"delete.left.fill", "gear", "keyboard.fill", "gamecontroller.fill", "escape",
		"arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"};
	std::string name = image.name;
	if (image.kind == Image::Kind::named)
	{
		if (EndsWith(name, PressedSuffix))
			name.resize(name.size() - PressedSuffix.size());
		return std::find(std::begin(pictures), std::end(pictures), name) != std::end(pictures);
	}
	return std::find(std::begin(symbols), std::end(symbols), name) != std::end(symbols);
}

void ShapePainter::drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint,
	const PaintState& state)
{
	if (!hasShape(image))
		return;
	// The pictures are gray and the symbols white until tinted.
	if (image.kind == Image::Kind::named)
		drawPicture(image.name, rect, tint.value_or(Color::gray()), state);
	else
		drawSymbol(image.name, rect, image.multicolor ? Color::white() : tint.value_or(Color::white()), state);
}

void ShapePainter::drawPicture(const std::string& name, const Rect& rect, const Color& tint, const PaintState& state)
{
	const bool pressed = EndsWith(name, PressedSuffix);
	const std::string base = pressed ? name.substr(0, name.size() - PressedSuffix.size()) : name;
	const Color fill = pressed ? pressedColor(tint) : tint;
	const double side = std::min(std::abs(rect.size.width), std::abs(rect.size.height));
	if (base == "button")
	{
		fillEllipse(rect, fill, state);
		strokeEllipse(rect, std::max(side * 0.05, 1.0), pressedColor(fill), state);
		return;
	}
	if (base == "kb-button")
	{
		fillRoundedRect(rect, side * 0.2, fill, state);
		return;
	}
	// The D-pad: a cross of three cells a side, the cells of the direction
	// held darker.
	const std::string direction = base.substr(std::string_view("dPad-").size());
	const double third = 1.0 / 3;
	const double radius = side * 0.06;
	const Rect across = Rect(At(rect, 0, third), Size{rect.size.width, rect.size.height * third});
	const Rect down = Rect(At(rect, third, 0), Size{rect.size.width * third, rect.size.height});
	fillRoundedRect(across, radius, fill, state);
	fillRoundedRect(down, radius, fill, state);
	const Color held = pressedColor(fill);
	const struct
	{
		const char* word;
		double fx, fy;
	} arms[] = {{"Up", third, 0}, {"Down", third, 2 * third}, {"Left", 0, third}, {"Right", 2 * third, third}};
	for (const auto& arm : arms)
		if (direction.find(arm.word) != std::string::npos)
			fillRoundedRect(Rect(At(rect, arm.fx, arm.fy), Size{rect.size.width * third, rect.size.height * third}),
				radius, held, state);
}

void ShapePainter::drawSymbol(const std::string& name, const Rect& area, const Color& color, const PaintState& state)
{
	const Rect box = CentredSquare(area);
	const double side = box.size.width;
	const double line = std::max(side * 0.08, 1.0);
	auto stroke = [&](double x0, double y0, double x1, double y1) {
		strokeSegment(At(box, x0, y0), At(box, x1, y1), line, color, state);
	};
	auto arrow = [&](double dx, double dy) {
		// Shaft from the centre's far side to the tip, and the two barbs.
		const double tipX = 0.5 + dx * 0.4, tipY = 0.5 + dy * 0.4;
		stroke(0.5 - dx * 0.4, 0.5 - dy * 0.4, tipX, tipY);
		stroke(tipX, tipY, tipX - dx * 0.3 - dy * 0.3, tipY - dy * 0.3 - dx * 0.3);
		stroke(tipX, tipY, tipX - dx * 0.3 + dy * 0.3, tipY - dy * 0.3 + dx * 0.3);
	};
	if (name == "circle")
		strokeEllipse(box, line, color, state);
	else if (name == "checkmark.circle.fill")
	{
		fillEllipse(box, color, state);
		const Color mark = Color::black().withAlpha(color.alpha);
		strokeSegment(At(box, 0.28, 0.52), At(box, 0.45, 0.68), line, mark, state);
		strokeSegment(At(box, 0.45, 0.68), At(box, 0.74, 0.34), line, mark, state);
	}
	else if (name == "chevron.left.circle" || name == "chevron.right.circle")
	{
		strokeEllipse(box, line, color, state);
		const double tip = name == "chevron.left.circle" ? 0.38 : 0.62;
		const double back = name == "chevron.left.circle" ? 0.58 : 0.42;
		stroke(back, 0.3, tip, 0.5);
		stroke(tip, 0.5, back, 0.7);
	}
	else if (name == "arrow.up")
		arrow(0, -1);
	else if (name == "arrow.down")
		arrow(0, 1);
	else if (name == "arrow.left")
		arrow(-1, 0);
	else if (name == "arrow.right")
		arrow(1, 0);
	else if (name == "paintpalette")
	{
		strokeEllipse(Rect(At(box, 0.08, 0.15), Size{side * 0.84, side * 0.7}), line, color, state);
		for (const Point dot : {At(box, 0.3, 0.4), At(box, 0.5, 0.3), At(box, 0.7, 0.4)})
			fillEllipse(Rect(dot.x - side * 0.07, dot.y - side * 0.07, side * 0.14, side * 0.14), color, state);
	}
	else if (name == "arrow.up.right.and.arrow.down.left.rectangle")
	{
		strokeRoundedRect(Rect(At(box, 0.05, 0.2), Size{side * 0.9, side * 0.6}), side * 0.1, line, color, state);
		stroke(0.3, 0.68, 0.7, 0.32);
		stroke(0.7, 0.32, 0.52, 0.32);
		stroke(0.7, 0.32, 0.7, 0.48);
	}
	else if (name == "circle.righthalf.filled")
	{
		strokeEllipse(box, line, color, state);
		std::vector<Point> half;
		const Point centre = box.center();
		for (int i = 0; i <= circleSegments / 2; i++)
		{
			const double angle = -std::numbers::pi / 2 + std::numbers::pi * i / (circleSegments / 2);
			half.push_back({centre.x + side / 2 * std::cos(angle), centre.y + side / 2 * std::sin(angle)});
		}
		fillPolygon(half, color, state);
	}
	else if (name == "shift" || name == "shift.fill")
	{
		const std::vector<Point> house = {At(box, 0.5, 0.1), At(box, 0.9, 0.5), At(box, 0.68, 0.5), At(box, 0.68, 0.88),
			At(box, 0.32, 0.88), At(box, 0.32, 0.5), At(box, 0.1, 0.5)};
		if (name == "shift.fill")
		{
			// Not convex: the head and the stem apart.
			fillPolygon({house[0], house[1], house[6]}, color, state);
			fillPolygon({house[2], house[3], house[4], house[5]}, color, state);
		}
		else
			for (size_t i = 0; i < house.size(); i++)
				strokeSegment(house[i], house[(i + 1) % house.size()], line, color, state);
	}
	else if (name == "delete.left" || name == "delete.left.fill")
	{
		const std::vector<Point> key = {At(box, 0.05, 0.5), At(box, 0.32, 0.2), At(box, 0.95, 0.2), At(box, 0.95, 0.8),
			At(box, 0.32, 0.8)};
		const bool filled = name == "delete.left.fill";
		if (filled)
			fillPolygon(key, color, state);
		else
			for (size_t i = 0; i < key.size(); i++)
				strokeSegment(key[i], key[(i + 1) % key.size()], line, color, state);
		const Color cross = filled ? Color::black().withAlpha(color.alpha) : color;
		strokeSegment(At(box, 0.48, 0.36), At(box, 0.76, 0.64), line, cross, state);
		strokeSegment(At(box, 0.76, 0.36), At(box, 0.48, 0.64), line, cross, state);
	}
	else if (name == "gear")
	{
		strokeEllipse(Rect(At(box, 0.2, 0.2), Size{side * 0.6, side * 0.6}), line * 1.5, color, state);
		strokeEllipse(Rect(At(box, 0.4, 0.4), Size{side * 0.2, side * 0.2}), line, color, state);
		for (int tooth = 0; tooth < 8; tooth++)
		{
			const double angle = std::numbers::pi * tooth / 4;
			stroke(0.5 + 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle), 0.5 + 0.46 * std::cos(angle),
				0.5 + 0.46 * std::sin(angle));
		}
	}
	else if (name == "keyboard.fill")
	{
		fillRoundedRect(Rect(At(box, 0.04, 0.22), Size{side * 0.92, side * 0.56}), side * 0.08, color, state);
		const Color key = Color::black().withAlpha(color.alpha);
		for (int row = 0; row < 2; row++)
			for (int column = 0; column < 6; column++)
				fillRect(Rect(At(box, 0.12 + column * 0.13, 0.31 + row * 0.14), Size{side * 0.08, side * 0.08}), key, state);
		fillRect(Rect(At(box, 0.25, 0.61), Size{side * 0.5, side * 0.08}), key, state);
	}
	else if (name == "gamecontroller.fill")
	{
		fillRoundedRect(Rect(At(box, 0.14, 0.3), Size{side * 0.72, side * 0.34}), side * 0.12, color, state);
		fillEllipse(Rect(At(box, 0.04, 0.36), Size{side * 0.3, side * 0.4}), color, state);
		fillEllipse(Rect(At(box, 0.66, 0.36), Size{side * 0.3, side * 0.4}), color, state);
		const Color mark = Color::black().withAlpha(color.alpha);
		strokeSegment(At(box, 0.2, 0.47), At(box, 0.36, 0.47), line, mark, state);
		strokeSegment(At(box, 0.28, 0.39), At(box, 0.28, 0.55), line, mark, state);
		for (const Point dot : {At(box, 0.7, 0.42), At(box, 0.78, 0.5)})
			fillEllipse(Rect(dot.x - side * 0.04, dot.y - side * 0.04, side * 0.08, side * 0.08), mark, state);
	}
	else if (name == "escape")
	{
		// An arrow out of a corner, to the upper left.
		stroke(0.2, 0.2, 0.62, 0.62);
		stroke(0.2, 0.2, 0.48, 0.2);
		stroke(0.2, 0.2, 0.2, 0.48);
		stroke(0.82, 0.38, 0.82, 0.82);
		stroke(0.82, 0.82, 0.38, 0.82);
	}
	else if (name == "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left")
	{
		// Four arrows from the middle out to the corners.
		for (const double dx : {-1.0, 1.0})
			for (const double dy : {-1.0, 1.0})
			{
				const double tipX = 0.5 + dx * 0.4, tipY = 0.5 + dy * 0.4;
				stroke(0.5 + dx * 0.1, 0.5 + dy * 0.1, tipX, tipY);
				stroke(tipX, tipY, tipX - dx * 0.2, tipY);
				stroke(tipX, tipY, tipX, tipY - dy * 0.2);
			}
	}
}
