#include "views/geometry.h"

Rect Rect::intersection(const Rect& other) const
{
	const double left = std::max(minX(), other.minX());
	const double top = std::max(minY(), other.minY());
	const double right = std::min(maxX(), other.maxX());
	const double bottom = std::min(maxY(), other.maxY());
	if (!(right > left && bottom > top))
		return Rect(Point{minX(), minY()}, Size{});
	return Rect(left, top, right - left, bottom - top);
}

Rect Transform::apply(const Rect& rect) const
{
	const Point first = apply(Point{rect.minX(), rect.minY()});
	const Point second = apply(Point{rect.maxX(), rect.maxY()});
	const double left = std::min(first.x, second.x);
	const double top = std::min(first.y, second.y);
	return Rect(left, top, std::max(first.x, second.x) - left, std::max(first.y, second.y) - top);
}

Point Transform::unapply(Point point) const
{
	return {scaleX != 0 ? (point.x - translateX) / scaleX : 0, scaleY != 0 ? (point.y - translateY) / scaleY : 0};
}
