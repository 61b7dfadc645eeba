#pragma once
// Points, sizes and rectangles in screen points, and the one kind of
// transform the view tree knows: a scale followed by a translation. The y
// axis grows downwards, as on the device's screen.

#include <algorithm>

struct Point
{
	double x = 0;
	double y = 0;

	Point operator+(Point other) const { return {x + other.x, y + other.y}; }
	Point operator-(Point other) const { return {x - other.x, y - other.y}; }
	bool operator==(const Point&) const = default;
};

struct Size
{
	double width = 0;
	double height = 0;

	bool operator==(const Size&) const = default;
};

struct Rect
{
	Point origin;
	Size size;

	Rect() = default;
	Rect(Point origin, Size size) : origin(origin), size(size) {}
	Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

	double minX() const { return std::min(origin.x, origin.x + size.width); }
	double maxX() const { return std::max(origin.x, origin.x + size.width); }
	double minY() const { return std::min(origin.y, origin.y + size.height); }
	double maxY() const { return std::max(origin.y, origin.y + size.height); }
	double midX() const { return origin.x + size.width / 2; }
	double midY() const { return origin.y + size.height / 2; }
	double width() const { return size.width; }
	double height() const { return size.height; }
	Point center() const { return {midX(), midY()}; }
	bool isEmpty() const { return !(size.width > 0 && size.height > 0); }

	// The far edges lie outside, so rectangles that touch share no point.
	bool contains(Point point) const
	{
		return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
	}
	// The common part; an empty rectangle at the first one's origin when
	// they do not overlap.
	Rect intersection(const Rect& other) const;

	bool operator==(const Rect&) const = default;
};

// p -> (p.x * scaleX + translateX, p.y * scaleY + translateY).
struct Transform
{
	double scaleX = 1;
	double scaleY = 1;
	double translateX = 0;
	double translateY = 0;

	static Transform scale(double sx, double sy) { return {sx, sy, 0, 0}; }
	static Transform translation(double tx, double ty) { return {1, 1, tx, ty}; }

	Point apply(Point point) const { return {point.x * scaleX + translateX, point.y * scaleY + translateY}; }
	// The rectangle the transformed corners span.
	Rect apply(const Rect& rect) const;
	// The point that apply() maps onto the given one; a zero scale maps
	// everything onto the translation.
	Point unapply(Point point) const;
	// This transform applied after inner.
	Transform after(const Transform& inner) const
	{
		return {scaleX * inner.scaleX, scaleY * inner.scaleY, scaleX * inner.translateX + translateX,
			scaleY * inner.translateY + translateY};
	}
	bool isIdentity() const { return *this == Transform(); }

	bool operator==(const Transform&) const = default;
};
